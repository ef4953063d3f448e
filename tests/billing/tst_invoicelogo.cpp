/*
 * Tests the size and placement of the logo on printed invoices and account statements.
 * TInvoiceLogo::PrintedSize is checked directly against sizes in inches. Then a posted invoice and
 * the statements are printed into a TCaptureSink, and pageTop picks the logo graphic and the
 * heading positions out of each captured page. writeLogo has to put InvLogo.bmp into the folder
 * the printing reads before anything is printed, and the sink has to exist before printing so that
 * it captures the pages.
 */
#include "SampleCompany.h"
#include "ArFixture.h"
#include "TestEnv.h"
#include "app/CompanyFiles.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "billing/ArContext.h"
#include "billing/ArStatements.h"
#include "billing/InvoiceLogo.h"
#include "billing/InvoicePrinting.h"
#include "platform/core/RegionalSettings.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PageDump.h"
#include "platform/print/PrintObject.h"

#include <QDir>
#include <QImage>
#include <QtTest>

// The logo on invoices and statements: fitted into its 125 x 125 pixel box
// with "Shrink / Stretch to Fit", its own size without, and never over the
// company heading printed beside it.
namespace {

// At 96 pixels per inch this is about 1.302 in, and own-size sizes use the same scale: 240 px is
// 2.5 in.
const double kBox = 125.0 / 96.0; // inches

// A QVERIFY failing here only returns from this helper, so the calling test goes on to print
// without a logo file.
void writeLogo(const QString &folder, QSize size)
{
    QImage logo(size, QImage::Format_RGB888);
    logo.fill(Qt::darkBlue);
    QVERIFY(QDir().mkpath(folder));
    QVERIFY(logo.save(QDir(folder).filePath("InvLogo.bmp"), "BMP"));
}

struct PageTop
{
    const TDrawnItem *logo = nullptr;
    // The start value of 99 in is larger than any position on the page, so std::min replaces it
    // with the first real match.
    double headingLeft = 99; // where the leftmost company heading line begins
    double headingTop = 99;
    double clientTop = 99;   // "To:"
};

// The logo and the heading lines of a page: the texts centred in the
// upper part of the page above the client block.
PageTop pageTop(const QVector<TDrawnItem> &items, const QStringList &heading)
{
    PageTop top;
    for (const TDrawnItem &i : items) {
        // If a page draws more than one graphic, the last one found is kept.
        if (i.kind == TDrawnItem::Graphic)
            top.logo = &i;
        else if (i.kind == TDrawnItem::Text && heading.contains(i.text.trimmed())) {
            top.headingLeft = std::min(top.headingLeft, i.x);
            top.headingTop = std::min(top.headingTop, i.y);
        } else if (i.kind == TDrawnItem::Text && i.text == "To:")
            top.clientTop = std::min(top.clientTop, i.y);
    }
    return top;
}

} // namespace

class TestInvoiceLogo : public QObject
{
    Q_OBJECT
private slots:
    void printedSize_data();
    void printedSize();
    void invoiceLogo_data();
    void invoiceLogo();
    void statementLogo_data();
    void statementLogo();
};

// Fitting scales the longer side to the box: 240 × 120 becomes kBox × kBox/2, and 60 × 240 becomes
// kBox/4 × kBox. Own size is pixels / 96, clamped to the room with the shape kept: 240 × 120 in a
// room 2.0 wide becomes 2.0 × 1.0. No room or no picture gives an empty size.
void TestInvoiceLogo::printedSize_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<QSizeF>("room");
    QTest::addColumn<QSizeF>("printed");
    const QSizeF plenty(5, 5);
    QTest::newRow("wide, fitted") << QSize(240, 120) << true << plenty << QSizeF(kBox, kBox / 2);
    QTest::newRow("tall, fitted") << QSize(60, 240) << true << plenty << QSizeF(kBox / 4, kBox);
    QTest::newRow("small, stretched to the box") << QSize(50, 50) << true << plenty << QSizeF(kBox, kBox);
    QTest::newRow("own size") << QSize(240, 120) << false << plenty << QSizeF(2.5, 1.25);
    QTest::newRow("own size, small") << QSize(48, 24) << false << plenty << QSizeF(0.5, 0.25);
    QTest::newRow("own size, too wide for the room")
        << QSize(240, 120) << false << QSizeF(2.0, 5) << QSizeF(2.0, 1.0);
    QTest::newRow("own size, too tall for the room")
        << QSize(120, 240) << false << QSizeF(5, 1.5) << QSizeF(0.75, 1.5);
    QTest::newRow("fitted, room narrower than the box")
        << QSize(240, 120) << true << QSizeF(1.0, 5) << QSizeF(1.0, 0.5);
    QTest::newRow("no room") << QSize(240, 120) << false << QSizeF(0, 1) << QSizeF();
    QTest::newRow("no picture") << QSize() << true << plenty << QSizeF();
}

void TestInvoiceLogo::printedSize()
{
    QFETCH(QSize, pixels);
    QFETCH(bool, fit);
    QFETCH(QSizeF, room);
    QFETCH(QSizeF, printed);
    const QSizeF size = TInvoiceLogo::PrintedSize(pixels, fit, room);
    // The message shows the actual size when the check fails.
    QVERIFY2(qAbs(size.width() - printed.width()) < 1e-9 && qAbs(size.height() - printed.height()) < 1e-9,
             qPrintable(QStringLiteral("%1 x %2").arg(size.width()).arg(size.height())));
}

void TestInvoiceLogo::invoiceLogo_data()
{
    QTest::addColumn<QSize>("pixels");
    QTest::addColumn<bool>("fit");
    QTest::addColumn<QString>("coName");
    QTest::addColumn<QString>("address");
    // A short name and address leave enough room for the logo's own size, while the sample
    // company's street line or a wide name forces it to shrink.
    QTest::addColumn<QSizeF>("printed"); // empty: shrunk to the room left of the heading
    const QString sample = "Harbor Light Consulting";
    const QString street = "1200 Commerce Street, Suite 400"; // the sample company's
    const QString wide = "Harbor Light Consulting and Engineering Services";
    QTest::newRow("240 x 120, fitted") << QSize(240, 120) << true << sample << street << QSizeF(kBox, kBox / 2);
    QTest::newRow("50 x 50, stretched") << QSize(50, 50) << true << sample << street << QSizeF(kBox, kBox);
    QTest::newRow("240 x 120, own size") << QSize(240, 120) << false << "Lyle & Co" << "2 Elm St" << QSizeF(2.5, 1.25);
    // At its own size it would reach into the street line: it is shrunk.
    QTest::newRow("240 x 120, own size beside the address") << QSize(240, 120) << false << sample << street
                                                            << QSizeF();
    QTest::newRow("fitted beside a wide name") << QSize(240, 120) << true << wide << street << QSizeF();
}

void TestInvoiceLogo::invoiceLogo()
{
    QFETCH(QSize, pixels);
    QFETCH(bool, fit);
    QFETCH(QString, coName);
    QFETCH(QString, address);
    QFETCH(QSizeF, printed);
    TestEnv env;
    TKVAcctDM kv;
    ScopedRegionalSettings regional{RegionalSettings()};
    TCaptureSink sink;
    // The company is installed before the logo is written, because filesFolder is taken from it.
    installFirstCompany(kv, true);
    writeLogo(companyfiles::filesFolder(kv), pixels);
    kv.LogoShrink = fit;
    kv.CoName = coName;
    kv.Addr1 = address;

    // The logo is checked on the first captured page only. If there is none, value returns an
    // empty list and the QVERIFY on top.logo fails.
    QVERIFY(PrintPostedInvoice(kv, 3));
    // The heading texts are upper-cased to match the way the heading is printed.
    const PageTop top = pageTop(sink.last().drawn.value(0), {coName.toUpper(), kv.Addr1.toUpper(), kv.Addr2.toUpper(), kv.Addr3.toUpper()});
    QVERIFY(top.logo);
    const TDrawnItem &logo = *top.logo;
    // The logo starts in the page's top-left corner at 0.25 in.
    QCOMPARE(logo.x, 0.25);
    QCOMPARE(logo.y, 0.25);
    const double w = logo.x2 - logo.x;
    const double h = logo.y2 - logo.y;
    if (!printed.isEmpty()) {
        QVERIFY2(qAbs(w - printed.width()) < 0.02 && qAbs(h - printed.height()) < 0.02,
                 qPrintable(QStringLiteral("%1 x %2 in").arg(w).arg(h)));
    }
    if (fit)
        QVERIFY(w <= kBox + 0.01 && h <= kBox + 0.01);
    // Its shape kept (to the pixel), clear of the heading and the client block.
    QVERIFY2(qAbs(w - h * pixels.width() / pixels.height()) <= 1.5 / 96,
             qPrintable(QStringLiteral("%1 x %2 in").arg(w).arg(h)));
    // It must not shrink below half an inch, even when it is squeezed to clear the heading.
    QVERIFY(w > 0.5); // still a logo
    QVERIFY2(logo.x2 < top.headingLeft, qPrintable(QStringLiteral("logo to %1, heading from %2").arg(logo.x2).arg(top.headingLeft)));
    QVERIFY(logo.y2 < top.clientTop);
}

void TestInvoiceLogo::statementLogo_data()
{
    QTest::addColumn<bool>("fit");
    QTest::addColumn<QSizeF>("printed");
    QTest::newRow("fitted") << true << QSizeF(kBox, kBox / 2);
    QTest::newRow("own size") << false << QSizeF(2.5, 1.25);
}

void TestInvoiceLogo::statementLogo()
{
    QFETCH(bool, fit);
    QFETCH(QSizeF, printed);
    ArFixture f;
    // Name, address, data folder and shrink setting are set on the context before printing, and
    // the logo is written into that data folder.
    ArContext ctx = ArContext::fromCompany(f.company.companyDatabase());
    ctx.coName = "Sample Co";
    ctx.addr[0] = "1 Main Street";
    ctx.dataFolder = f.env.path("logo");
    ctx.logoShrink = fit;
    QVERIFY(QDir().mkpath(ctx.dataFolder));
    writeLogo(ctx.dataFolder, QSize(240, 120));
    TCaptureSink sink;
    TPrintObject prn;
    prn.Preview = true;
    TArStatements(ctx).PrintStatements(prn, QDate(2008, 12, 31), 0);
    QVERIFY(sink.last().pageCount >= 1);
    // Every page of the statements must carry the logo, clear of the heading and the client block.
    for (int page = 0; page < sink.last().pageCount; ++page) {
        const PageTop top = pageTop(sink.last().drawn.value(page), {"SAMPLE CO", "1 MAIN STREET"});
        QVERIFY(top.logo);
        const double w = top.logo->x2 - top.logo->x;
        const double h = top.logo->y2 - top.logo->y;
        // Fitted, it fills the box; at its own size it may still be shrunk
        // (shape kept) into the room the statement's centred heading leaves.
        if (fit)
            QVERIFY2(qAbs(w - printed.width()) < 0.02 && qAbs(h - printed.height()) < 0.02,
                     qPrintable(QStringLiteral("%1 x %2 in").arg(w).arg(h)));
        else
            QVERIFY2(w <= printed.width() + 0.02 && w > kBox && qAbs(w - 2 * h) <= 1.5 / 96,
                     qPrintable(QStringLiteral("%1 x %2 in").arg(w).arg(h)));
        QVERIFY(top.logo->x2 < top.headingLeft);
        QVERIFY(top.logo->y2 < top.clientTop);
    }
}

QTEST_MAIN(TestInvoiceLogo)
#include "tst_invoicelogo.moc"
