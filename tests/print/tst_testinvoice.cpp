/*
 * Checks the test invoice that TTestXPosForm prints. While PrintTestInvoice runs, a TCaptureSink
 * is alive, and each report it records keeps its drawn items page by page, in inches and points.
 * Most tests read texts, lines, fonts and places from that record. The last test instead has the
 * sink hand the report to a preview form, grabs its page image, and routes page 1 to a PDF through
 * a replaced print-dialog runner. It then rasterises that PDF with pdftoppm at the preview's scale
 * and compares rule widths pixel by pixel.
 */
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintFonts.h"
#include "platform/print/PrintObject.h"
#include "print/forms/PreviewForm.h"
#include "print/forms/PrintReport.h"
#include "print/forms/TestXPosForm.h"
#include "TestEnv.h"

#include <QComboBox>
#include <QPrinter>
#include <QProcess>
#include <QtTest>

class TestTestInvoice : public QObject
{
    Q_OBJECT
private slots:
    void twoEqualPagesWithoutNumbersOrDate();
    void everyTextIsInTheInvoiceFont_data();
    void everyTextIsInTheInvoiceFont();
    void companyLabelsReplaceTheBuiltInTexts();
    void rulesAreAsThickOnPaperAsInThePreview_data();
    void rulesAreAsThickOnPaperAsInThePreview();
};

namespace {
// Keeps drawing order, so indices into the result, such as texts[2] below, follow the order in
// which the form draws.
QVector<TDrawnItem> itemsOf(const QVector<TDrawnItem> &items, TDrawnItem::Kind kind)
{
    QVector<TDrawnItem> out;
    for (const TDrawnItem &i : items)
        if (i.kind == kind)
            out.append(i);
    return out;
}
// How many dark pixels a rule takes across, looked for within a quarter
// inch of where it should be: down the column at x for a horizontal rule,
// along the row at y for a vertical one.
int ruleThickness(const QImage &image, double dpi, double xInches, double yInches, bool horizontalRule)
{
    // Inches become pixels at the image's dpi, rounded. For example, 0.25 in at 96 dpi is pixel
    // 24, and the reach is dpi/4 truncated, so 24 pixels each way and 49 probed in all.
    const int x = int(std::lround(xInches * dpi)), y = int(std::lround(yInches * dpi));
    const int reach = int(dpi / 4);
    int dark = 0;
    for (int d = -reach; d <= reach; ++d) {
        const QPoint p = horizontalRule ? QPoint(x, y + d) : QPoint(x + d, y);
        // Points off the image are skipped, and a gray value under 128 counts as dark. Every dark
        // pixel in the window counts, connected or not.
        if (image.valid(p) && qGray(image.pixel(p)) < 128)
            ++dark;
    }
    return dark;
}
} // namespace

void TestTestInvoice::twoEqualPagesWithoutNumbersOrDate()
{
    TCaptureSink sink;
    TTestXPosForm form(QStringLiteral("Arial"), TLanguageMem());
    form.PrintTestInvoice();

    // One PrintTestInvoice call must give exactly one two-page report that is not marked printed.
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    QCOMPARE(r.pageCount, 2);
    QVERIFY(!r.printed);
    // The exact list on each page also shows that no page number or date text is drawn.
    const QStringList expected{"INVOICE", "Invoice No.:", "Body(9pt) - X=2.0 / Y=8.0",
                               "Body/Bold(10pt) - X=4.25 / Y=6.125"};
    for (int page = 1; page <= 2; ++page) {
        QCOMPARE(r.texts(page), expected);
        // texts() takes the one-based page, while drawn is indexed from zero.
        const QVector<TDrawnItem> lines = itemsOf(r.drawn[page - 1], TDrawnItem::Line);
        QCOMPARE(lines.size(), 6);
        // The box and the two rules, at their places in inches.
        const QList<QRectF> expectedLines{{QPointF(3.5, 7.25), QPointF(5.0, 7.25)}, {QPointF(3.5, 7.25), QPointF(3.5, 8.5)},
                                          {QPointF(3.5, 8.5), QPointF(5.0, 8.5)},   {QPointF(5.0, 7.25), QPointF(5.0, 8.5)},
                                          {QPointF(0.125, 0.25), QPointF(2.0, 0.25)},
                                          {QPointF(0.125, 10.75), QPointF(2.0, 10.75)}};
        // Each QRectF only holds a start point (left, top) and an end point (right, bottom). Each
        // end may be off by under 0.02 in, and lines are matched in drawing order.
        for (int i = 0; i < 6; ++i) {
            const QRectF &e = expectedLines[i];
            QVERIFY2(qAbs(lines[i].x - e.left()) < 0.02 && qAbs(lines[i].y - e.top()) < 0.02
                         && qAbs(lines[i].x2 - e.right()) < 0.02 && qAbs(lines[i].y2 - e.bottom()) < 0.02,
                     qPrintable(lines[i].toString()));
        }
        const QVector<TDrawnItem> texts = itemsOf(r.drawn[page - 1], TDrawnItem::Text);
        // Items 2 and 3 are the two sample body texts, and their x must match the X written in
        // their own captions.
        QVERIFY(qAbs(texts[2].x - 2.0) < 0.02);
        QVERIFY(qAbs(texts[3].x - 4.25) < 0.02);
        QVERIFY(texts[0].y < texts[1].y);
        // The heading is 14 pt bold, while the body sample is 9 pt and not bold.
        QCOMPARE(texts[0].size, 14.0);
        QVERIFY(texts[0].style.testFlag(fsBold));
        QCOMPARE(texts[2].size, 9.0);
        QVERIFY(!texts[2].style.testFlag(fsBold));
        // The heading texts end at the same right edge.
        QVERIFY(qAbs(texts[0].right() - texts[1].right()) < 0.02);
    }
}

void TestTestInvoice::everyTextIsInTheInvoiceFont_data()
{
    QTest::addColumn<QString>("font");
    QTest::newRow("Arial") << "Arial";
    QTest::newRow("Times New Roman") << "Times New Roman";
    QTest::newRow("Courier New") << "Courier New";
}

void TestTestInvoice::everyTextIsInTheInvoiceFont()
{
    QFETCH(QString, font);
    TCaptureSink sink;
    TTestXPosForm form(font, TLanguageMem());
    form.PrintTestInvoice();
    // The check is against the family MakePrintFont resolves, not the requested name, so a
    // substituted font still passes as long as every text uses it.
    const QString family = MakePrintFont(font, 10, {}).family();
    for (const QVector<TDrawnItem> &page : sink.last().drawn)
        for (const TDrawnItem &t : itemsOf(page, TDrawnItem::Text))
            QCOMPARE(t.family, family);
}

void TestTestInvoice::companyLabelsReplaceTheBuiltInTexts()
{
    TLanguageMem labels;
    TLanguageRow title;
    title.LabelId = 1;
    title.Caption = QStringLiteral("FACTURE");
    labels.append(title);
    TCaptureSink sink;
    TTestXPosForm form(QStringLiteral("Arial"), labels);
    form.PrintTestInvoice();
    // A language row with LabelId 1 replaces only the heading. The second label keeps its built-in
    // text, and page 2 gets the replacement too.
    QCOMPARE(sink.last().texts(1).mid(0, 2), (QStringList{"FACTURE", "Invoice No.:"}));
    QCOMPARE(sink.last().texts(2).value(0), QStringLiteral("FACTURE"));
}

void TestTestInvoice::rulesAreAsThickOnPaperAsInThePreview_data()
{
    QTest::addColumn<int>("zoomItem");
    QTest::newRow("100 %") << 4;
    QTest::newRow("120 %") << 6;
}

void TestTestInvoice::rulesAreAsThickOnPaperAsInThePreview()
{
    QFETCH(int, zoomItem);
    TestEnv env;
    const QString pdf = env.path("test-invoice.pdf");
    // The print button's dialog sends page 1 to a PDF (a 1200-dpi device).
    const TPrintDialogRunner previous =
        SetPrintDialogRunner([&](QPrinter &printer, int, int, int *from, int *to, QWidget *) {
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(pdf);
            *from = *to = 1;
            // Returning true accepts the dialog, and setting from and to both to 1 limits the
            // output to page 1.
            return true;
        });
    QImage preview;
    TCaptureSink sink;
    sink.onReport = [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        // The zoom must be chosen before PageImage, so the grabbed image is at the zoom under
        // test.
        form.findChild<QComboBox *>("ZoomFactor")->setCurrentIndex(zoomItem);
        preview = form.PageImage();
        QTest::keyClick(&form, Qt::Key_F9);
    };
    TTestXPosForm form(QStringLiteral("Arial"), TLanguageMem());
    form.PrintTestInvoice();
    // Restores the earlier runner so later code is not sent to this PDF.
    SetPrintDialogRunner(previous);

    // The PDF is rendered at the preview's own scale.
    const double dpi = TPrintObject::ScreenDpi * TPreviewForm::ZoomFactors[zoomItem] / 100.0;
    QProcess render;
    // With -singlefile, pdftoppm writes env.path("paper") plus ".pgm", which is read below.
    render.start("pdftoppm", {"-r", QString::number(dpi), "-f", "1", "-l", "1", "-gray", "-singlefile", pdf,
                              env.path("paper")});
    QVERIFY2(render.waitForFinished(60000) && render.exitCode() == 0, "pdftoppm (poppler-utils) is needed");
    const QImage paper(env.path("paper.pgm"));
    QVERIFY(!paper.isNull());
    // Widths within 1 px show that both images share one scale before any rule is compared.
    QVERIFY2(qAbs(paper.width() - preview.width()) <= 1, qPrintable(QString("%1 %2").arg(paper.width()).arg(preview.width())));

    // Width 3 is 3/96 in wherever it is drawn.
    const double expected = 3.0 / TPrintObject::ScreenDpi * dpi;
    struct Probe
    {
        const char *what;
        double x, y;
        bool horizontal;
    };
    // Horizontal rules are probed down a column and the box side along a row. y 7.9 lies between
    // the box's top at 7.25 and its bottom at 8.5.
    for (const Probe &p : {Probe{"top rule", 1.0, 0.25, true}, Probe{"bottom rule", 1.0, 10.75, true},
                           Probe{"box top", 4.25, 7.25, true}, Probe{"box left side", 3.5, 7.9, false}}) {
        const int onScreen = ruleThickness(preview, dpi, p.x, p.y, p.horizontal);
        const int onPaper = ruleThickness(paper, dpi, p.x, p.y, p.horizontal);
        const QString seen = QString("%1: preview %2 px, PDF %3 px, expected %4").arg(p.what).arg(onScreen).arg(onPaper).arg(expected);
        // Each probe must agree within 1 px between preview and PDF, and within 1 px of the
        // expected width.
        QVERIFY2(qAbs(onScreen - onPaper) <= 1, qPrintable(seen));
        QVERIFY2(qAbs(onScreen - expected) <= 1, qPrintable(seen));
    }
}

QTEST_MAIN(TestTestInvoice)
#include "tst_testinvoice.moc"
