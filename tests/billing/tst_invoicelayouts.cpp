#include "SampleCompany.h"
#include "Clicks.h"
#include "FigureLines.h"
#include "PageCheck.h"
#include "QueuePrinter.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "billing/InvoicePrinting.h"
#include "billing/InvoiceScreenContext.h"
#include "billing/forms/CreateInvoiceByTaskDateForm.h"
#include "billing/forms/PrintInvoiceForm.h"
#include "platform/core/Formats.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintFonts.h"
#include "platform/print/PrintObject.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "print/forms/PreviewForm.h"
#include "setup/SetupDM.h"

#include <QFontMetricsF>
#include <QImage>
#include <QProcess>
#include <QToolButton>
#include <QtTest>

namespace {

QVariant money(const char *text)
{
    Money m;
    Money::fromDecimalText(QString::fromLatin1(text).remove(QLatin1Char(',')), &m);
    return QVariant::fromValue(m);
}

// The sample company opened as the program opens it, with invoices and
// billed items made straight in its tables.
struct LayoutFixture
{
    TestEnv env;
    TKVAcctDM kv;
    ScopedRegionalSettings regional{RegionalSettings()};
    TCaptureSink sink;

    LayoutFixture() { installFirstCompany(kv, true); }
    db::Database &db() { return kv.KVAcctDatabase.db(); }

    int addInvoice(int type, const char *invAmt, const char *taxAmt = "0", const QString &comments = QString(),
                   int currencyId = 1)
    {
        Record r;
        r.setValue("InvNo", 7100 + int(db().scalar("SELECT COUNT(*) FROM Invoices").toInt()));
        r.setValue("InvDate", QDate(2009, 2, 20));
        r.setValue("TypeInvoice", type);
        r.setValue("CltId", 1);
        r.setValue("InvAmt", money(invAmt));
        r.setValue("TaxAmt", money(taxAmt));
        r.setValue("InvCmts", comments.isNull() ? QVariant() : QVariant(comments));
        r.setValue("CurrencyId", currencyId);
        r.setValue("InvoiceTermsPhrase1", "Net 30 days");
        r.setValue("InvoiceTermsPhrase2", "Thank you");
        return int(db().insert("Invoices", r));
    }
    // An unbilled time log without a task for client 1 on project 1, in
    // December 2008.
    int addUnbilledWithoutTask(int day, double hours, double rate, const char *amt, const QString &descr)
    {
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", 1);
        r.setValue("JobID", 1);
        r.setValue("TaskID", 0);
        r.setValue("LogDate", QDate(2008, 12, day));
        r.setValue("Descr", descr);
        for (const char *h : {"NoHours", "NoHoursBilled"})
            r.setValue(h, hours);
        for (const char *field : {"BillingRate", "RateBilled"})
            r.setValue(field, rate);
        for (const char *a : {"BillingAmt", "AmtBilled"})
            r.setValue(a, money(amt));
        r.setValue("BillingCurrencyId", 1);
        r.setValue("BillingExchangeRate", 1.0);
        r.setValue("Billed", false);
        return int(db().insert("TimeLog", r));
    }
    // A billed time log (table TimeLog) or expense (Expenses, VenExps).
    int billed(const QString &table, int invId, int jobId, int day, double units, double rate, const char *amt,
               int taskId = 1, const char *tax = "0", const QString &descr = QStringLiteral("Work"))
    {
        const bool log = table == QLatin1String("TimeLog");
        Record r;
        if (table != QLatin1String("VenExps"))
            r.setValue("EmpId", 1);
        else
            r.setValue("VenId", 1);
        r.setValue("CltId", 1);
        r.setValue("JobId", jobId);
        r.setValue(log ? "LogDate" : "ExpDate", QDate(2009, 2, day));
        r.setValue("Descr", descr);
        r.setValue(log ? "NoHoursBilled" : "NoUnitsBilled", units);
        r.setValue("RateBilled", rate);
        r.setValue("AmtBilled", money(amt));
        r.setValue("TaxAmtBilled", money(tax));
        r.setValue("InvID", invId);
        r.setValue("Billed", true);
        if (log)
            r.setValue("TaskId", taskId);
        return int(db().insert(table, r));
    }

    // Every text of the last report, page after page.
    QStringList texts() const
    {
        QStringList all;
        for (int p = 1; p <= sink.last().pageCount; ++p)
            all << sink.last().texts(p);
        return all;
    }
};

// Whether `expected` appears in `texts` in this order (other texts between).
bool inOrder(const QStringList &texts, const QStringList &expected, QString *missing)
{
    int at = 0;
    for (const QString &e : expected) {
        at = int(texts.indexOf(e, at));
        if (at < 0) {
            *missing = e;
            return false;
        }
        ++at;
    }
    return true;
}

#define QVERIFY_IN_ORDER(texts, expected)                                                                    \
    do {                                                                                                     \
        QString missing;                                                                                     \
        QVERIFY2(inOrder(texts, expected, &missing), qPrintable("missing or out of order: " + missing        \
                                                                 + "\n" + (texts).join(" | ")));             \
    } while (0)

// `count` words of running text ending in `last`; a sentence break now and
// then, and a paragraph break twice, as typed descriptions have them.
QString longText(int count, const QString &first, const QString &last)
{
    static const char *const words[] = {"counted", "the", "stock", "in", "aisle", "seven", "and", "checked",
                                        "each", "bin", "against", "the", "reorder", "sheet", "before", "closing"};
    QStringList out{first};
    for (int i = 1; i < count - 1; ++i) {
        QString w = QString::fromLatin1(words[i % 16]);
        if (i % 23 == 0)
            w += QLatin1Char('.');
        out << w;
        if (i == count / 3 || i == 2 * count / 3)
            out.last() += QStringLiteral("\r\n");
    }
    out << last;
    return out.join(QLatin1Char(' ')).replace(QStringLiteral("\r\n "), QStringLiteral("\r\n"));
}

// The two invoice types that sum time by task, as rows of a test's data.
void addTaskLayouts()
{
    QTest::addColumn<int>("type");
    QTest::newRow("by task and date") << 22;
    QTest::newRow("by task") << 23;
}

// The 96-dpi layout the reports measure their texts on.
QPaintDevice *layoutDevice()
{
    static QImage device = [] {
        QImage i(1, 1, QImage::Format_RGB32);
        i.setDotsPerMeterX(int(TPrintObject::ScreenDpi / 0.0254 + 0.5));
        i.setDotsPerMeterY(int(TPrintObject::ScreenDpi / 0.0254 + 0.5));
        return i;
    }();
    return &device;
}

// How far below its top a text of the drawn font reaches, in inches.
double textHeight(const TDrawnItem &item)
{
    return QFontMetricsF(MakePrintFont(item.family, int(item.size), item.style), layoutDevice()).height()
        / TPrintObject::ScreenDpi;
}

// The company's invoice labels in one of the shipped languages.
void useLabelsOf(TKVAcctDM &kv, int languageId)
{
    TSetupDM setup(kv);
    setup.LoadInvoiceLabels(languageId);
    setup.LoadLanguageTemplate(languageId);
    setup.CopyTemplateToInvoiceLabels();
    setup.SaveInvoiceLabels();
}

} // namespace

class TestInvoiceLayouts : public QObject
{
    Q_OBJECT
private slots:
    void sampleInvoicePrintsWhole();
    void labelsInASecondLanguage();
    void taxedInvoiceSpeaksOneLanguage_data();
    void taxedInvoiceSpeaksOneLanguage();
    void datesInTheRegionsMonthNames();
    void taxAndCurrency_data();
    void taxAndCurrency();
    void whereTheProjectIsNamed_data();
    void whereTheProjectIsNamed();
    void longInvoiceRepeatsThePageTop();
    void multiProjectGroupsWithTotals();
    void byTaskAndDateSumsTheHours();
    void byTaskLeavesOutDatesAndTaskTotals();
    void timeWithoutTaskStandsUnderItsOwnDescription_data();
    void timeWithoutTaskStandsUnderItsOwnDescription();
    void timeWithoutTaskIsShownTickedBilledAndPrinted_data();
    void timeWithoutTaskIsShownTickedBilledAndPrinted();
    void timeWithNeitherTaskNorDescriptionIsLabelled_data();
    void timeWithNeitherTaskNorDescriptionIsLabelled();
    void ratePrintedAsUsed();
    void hoursPrintedAsUsedMultiplyOut_data();
    void hoursPrintedAsUsedMultiplyOut();
    void summedLinesMultiplyOut_data();
    void summedLinesMultiplyOut();
    void commentsOnlyInvoice();
    void missingInvoiceIsReported();
    void pdfReadsBack();
    void everyLayoutPrintsWholeOnAnA4Queue_data();
    void everyLayoutPrintsWholeOnAnA4Queue();
    void longBlocksPrintWhole_data();
    void longBlocksPrintWhole();
    void unbrokenDescriptionWrapsOnceAtItsColumn();
    void longTotalLabelKeepsItsGapBeforeBillions();
};

void TestInvoiceLayouts::sampleInvoicePrintsWhole()
{
    LayoutFixture f;
    QVERIFY(PrintPostedInvoice(f.kv, 3)); // invoice 5009, project invoice (type 3)
    const TCaptureSink::Report &rep = f.sink.last();
    QCOMPARE(rep.pageCount, 1);
    QCOMPARE(rep.title, QString("INVOICE 5009")); // named from its title and number
    QVERIFY_IN_ORDER(f.texts(),
                     QStringList({"HARBOR LIGHT CONSULTING", "1200 COMMERCE STREET, SUITE 400 ", "To:",
                                  "Harbor Lumber & Supply", "1420 Wharf Road", "INVOICE", "Invoice No.: 5009",
                                  "Invoice Date: 22-Dec-2008", "Page: 1", "Phone: (513) 555-0142", "U.S. Dollars",
                                  "Project: Inventory Control System", "Date", "Description", "Hours", "Rate",
                                  "Amount", "HOURS:", "05-Nov-2008", "Designed the stock and reorder tables.",
                                  "4.00", "75.00", "300.00", "11-Dec-2008", "206.25", "1,443.75", "EXPENSES:",
                                  "Mileage to Port Alden, 120 miles.", "120.00", "0.30", "36.00", "50.90",
                                  "PURCHASES:", "300.00", "325.00", "COMMENTS:",
                                  "Includes the label stock and bar code software bought", "for the yard.",
                                  "Total Due", "1,819.65", "         U.S. Dollars",
                                  "ALL Invoices are due upon Receipt"}));
    for (const char *absent : {"Sub Total:", "Tax:", "**", "** denotes a Taxable Item"})
        QVERIFY2(!f.texts().contains(absent), qPrintable(absent));
    // The logo of the data folder at the top left, the company name bold 14 pt.
    bool logo = false;
    for (const TDrawnItem &i : rep.drawn.value(0)) {
        if (i.kind == TDrawnItem::Graphic)
            logo = qAbs(i.x - 0.25) < 0.01 && qAbs(i.y - 0.25) < 0.01;
        if (i.text == "HARBOR LIGHT CONSULTING")
            QVERIFY(i.size == 14 && i.style.testFlag(fsBold));
        if (i.text == "Total Due")
            QVERIFY(i.y > 9.0 && i.y < 9.4); // the totals start at 9 in, however short the body
    }
    QVERIFY(logo);
}

void TestInvoiceLayouts::labelsInASecondLanguage()
{
    LayoutFixture f;
    useLabelsOf(f.kv, 2); // French
    QVERIFY(PrintPostedInvoice(f.kv, 3));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"HARBOR LIGHT CONSULTING", "Client :", "FACTURE", "N° de facture : 5009",
                                         "Date de facture : 22-Dec-2008", "Page : 1", "Téléphone : (513) 555-0142",
                                         "Projet : Inventory Control System", "Date", "Description", "Heures",
                                         "Taux", "Montant", "HEURES :", "FRAIS :", "ACHATS :", "COMMENTAIRES :",
                                         "Total à payer :", "1,819.65"}));
    QVERIFY(!texts.contains("INVOICE"));
    QVERIFY(!texts.contains("To:"));
}

// A taxed invoice on every layout prints the client label, the subtotal,
// the tax and the taxable item's note from the company's label set; a set
// holding the English texts prints the invoice exactly as one without them.
void TestInvoiceLayouts::taxedInvoiceSpeaksOneLanguage_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("languageId");
    QTest::addColumn<QStringList>("expected"); // labels 6, 18, 19 and 21 as printed
    const QStringList english{"To:", "Sub Total:", "Tax:", "** denotes a Taxable Item"};
    const std::pair<const char *, int> layouts[] = {{"standard", 1}, {"several projects", 20},
                                                    {"by task and date", 22}, {"by task", 23}};
    for (const auto &[name, type] : layouts) {
        QTest::addRow("%s, English", name) << type << 1 << english;
        QTest::addRow("%s, French", name)
            << type << 2 << QStringList{"Client :", "SOUS-TOTAL :", "TAXE :", "** Article taxable"};
        QTest::addRow("%s, German", name)
            << type << 3 << QStringList{"Kunde:", "ZWISCHENSUMME:", "STEUER:", "** Steuerpflichtiger Posten"};
    }
}

void TestInvoiceLayouts::taxedInvoiceSpeaksOneLanguage()
{
    QFETCH(int, type);
    QFETCH(int, languageId);
    QFETCH(QStringList, expected);
    LayoutFixture f;
    useLabelsOf(f.kv, languageId);
    const int inv = f.addInvoice(type, "1250.00", "250.00");
    f.billed("TimeLog", inv, 1, 2, 10, 125, "1250.00", 1, "250.00");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report printed = f.sink.last();
    const QStringList faults = PrintedPageFaults(printed);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    const QVector<TDrawnItem> &page = printed.drawn.constLast();
    const auto textAt = [&page](const QString &text) -> const TDrawnItem * {
        for (const TDrawnItem &i : page)
            if (i.kind == TDrawnItem::Text && i.text == text)
                return &i;
        return nullptr;
    };
    // Each label where it belongs: the client's name beside "To:", the
    // subtotal and the tax beside their figures, the note under the total.
    const std::pair<QString, QString> beside[] = {
        {expected[0], "Harbor Lumber & Supply"}, {expected[1], "1,250.00"}, {expected[2], "250.00"}};
    for (const auto &[label, right] : beside) {
        const TDrawnItem *l = textAt(label);
        QVERIFY2(l, qPrintable(label + " is not printed: " + f.texts().join(" | ")));
        bool found = false;
        for (const TDrawnItem &i : page)
            found = found || (i.kind == TDrawnItem::Text && i.text == right && qAbs(i.y - l->y) < 0.05 && i.x > l->x2);
        QVERIFY2(found, qPrintable(label + " has no " + right + " beside it"));
    }
    const TDrawnItem *note = textAt(expected[3]);
    QVERIFY2(note, qPrintable(expected[3]));
    QVERIFY(note->y > textAt(expected[2])->y);
    if (languageId != 1) {
        for (const char *english : {"To:", "Sub Total:", "Tax:", "** denotes a Taxable Item", "Client:", "SUB TOTAL:",
                                       "TAX:", "Taxable Item"})
            QVERIFY2(!f.texts().contains(english), english);
        return;
    }
    // The English set prints what an invoice without those labels prints.
    QStringList withSet;
    for (const QVector<TDrawnItem> &p : printed.drawn)
        withSet << DumpDrawn(p);
    f.db().exec("DELETE FROM Language WHERE LabelId IN (6, 18, 19, 21)");
    f.kv.LoadLanguageMem();
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    QStringList builtIn;
    for (const QVector<TDrawnItem> &p : f.sink.last().drawn)
        builtIn << DumpDrawn(p);
    QCOMPARE(withSet, builtIn);
}

// Printed in a German region, every date of the invoice stands where it
// stands in an English one, with the German month ("22-Dez-2008").
void TestInvoiceLayouts::datesInTheRegionsMonthNames()
{
    LayoutFixture f;
    QVERIFY(PrintPostedInvoice(f.kv, 3));
    const TCaptureSink::Report english = f.sink.last();
    {
        ScopedRegionalSettings german(RegionalSettings::fromLocale(QLocale("de_DE")));
        QVERIFY(PrintPostedInvoice(f.kv, 3));
    }
    QVERIFY(f.sink.last().texts(1).contains("Invoice Date: 22-Dez-2008"));
    int dates = 0;
    const QStringList faults = DatesInRegionFaults(english, f.sink.last(), "Dez", "Nov", &dates);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY2(dates >= 3, qPrintable(QString::number(dates)));
}

void TestInvoiceLayouts::taxAndCurrency_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("taxed");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    QTest::newRow("no tax") << false << false << QStringList({"Total Due", "110.00", "         U.S. Dollars"})
                            << QStringList({"Sub Total:", "Tax:", "**", "** denotes a Taxable Item", "USD"});
    QTest::newRow("tax") << false << true
                         << QStringList({"**", "Sub Total:", "110.00", "Tax:", "5.50", "Total Due", "115.50",
                                         "** denotes a Taxable Item"})
                         << QStringList({"USD"});
    QTest::newRow("multi-currency: the invoice's own currency")
        << true << false << QStringList({"Canadian Dollars", "Total Due", "110.00", "CAD", "         Canadian Dollars"})
        << QStringList({"U.S. Dollars"});
}

void TestInvoiceLayouts::taxAndCurrency()
{
    QFETCH(bool, multi);
    QFETCH(bool, taxed);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    LayoutFixture f;
    f.db().exec("INSERT INTO Currency (ID, Descr, Symbol, InvDescr, ExchangeRate) "
                "VALUES (70, 'Canada', 'CAD', 'Canadian Dollars', 0.8)");
    f.kv.LoadCurrencyMem();
    f.kv.MultiCurrencyFlag = multi;
    const int inv = f.addInvoice(9, "110.00", taxed ? "5.50" : "0", QString(), multi ? 70 : 1);
    f.billed("TimeLog", inv, 1, 2, 1, 100, "100.00", 1, taxed ? "5.50" : "0");
    f.billed("Expenses", inv, 1, 3, 1, 10, "10.00");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, expected);
    for (const QString &a : absent)
        QVERIFY2(!texts.contains(a), qPrintable(a));
}

void TestInvoiceLayouts::whereTheProjectIsNamed_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("projectLines");
    QTest::newRow("1: under each line with a project") << 1 << 2;
    QTest::newRow("3: at the page top") << 3 << 1;
    QTest::newRow("9: nowhere") << 9 << 0;
}

void TestInvoiceLayouts::whereTheProjectIsNamed()
{
    QFETCH(int, type);
    QFETCH(int, projectLines);
    LayoutFixture f;
    const int inv = f.addInvoice(type, "30.00");
    f.billed("TimeLog", inv, 1, 2, 1, 10, "10.00");
    f.billed("TimeLog", inv, 0, 3, 1, 10, "10.00"); // no project: no project line
    f.billed("VenExps", inv, 1, 4, 1, 10, "10.00");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    QCOMPARE(int(f.texts().count("Project: Inventory Control System")), projectLines);
}

void TestInvoiceLayouts::longInvoiceRepeatsThePageTop()
{
    LayoutFixture f;
    const int inv = f.addInvoice(1, "400.00");
    for (int i = 0; i < 40; ++i)
        f.billed("TimeLog", inv, 1, 1 + i % 28, 1, 10, "10.00", 1, "0",
                 QStringLiteral("Line %1 with a description long enough to take a second printed line "
                                "in the narrow description column")
                     .arg(i + 1));
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report &rep = f.sink.last();
    QVERIFY(rep.pageCount >= 3);
    for (int p = 1; p <= rep.pageCount; ++p) {
        const QStringList page = rep.texts(p);
        QVERIFY_IN_ORDER(page, QStringList({"HARBOR LIGHT CONSULTING", "Harbor Lumber & Supply", "INVOICE",
                                            QString("Page: %1").arg(p), "Date", "Amount"}));
        // Nothing runs past the detail bottom.
        for (const TDrawnItem &i : rep.drawn.value(p - 1))
            QVERIFY2(i.y < 10.5, qPrintable(i.toString()));
    }
    QVERIFY(rep.texts(rep.pageCount).contains("400.00"));
    QVERIFY(rep.texts(rep.pageCount).contains("Total Due"));
    QCOMPARE(int(f.texts().filter(QRegularExpression("^Line \\d+ with")).size()), 40);
}

void TestInvoiceLayouts::multiProjectGroupsWithTotals()
{
    LayoutFixture f;
    const int inv = f.addInvoice(20, "175.00");
    f.billed("TimeLog", inv, 0, 2, 1, 10, "10.00", 1, "0", "Without project");
    f.billed("TimeLog", inv, 3, 3, 2, 20, "40.00", 1, "0", "Web hours");
    f.billed("VenExps", inv, 3, 4, 1, 25, "25.00", 1, "0", "Web purchase");
    f.billed("Expenses", inv, 1, 5, 1, 100, "100.00", 1, "0", "Inventory expense");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"HOURS:", "Without project", "10.00", "10.00", "Project Total:", "10.00",
                                         "Project: Contractor Web Ordering", "HOURS:", "Web hours", "2.00", "20.00",
                                         "40.00", "40.00", "PURCHASES:", "Web purchase", "25.00", "Project Total:",
                                         "65.00", "Project: Inventory Control System", "EXPENSES:",
                                         "Inventory expense", "100.00", "Project Total:", "100.00", "Total Due",
                                         "175.00"}));
    QCOMPARE(int(texts.count("Project Total:")), 3);
    QCOMPARE(int(texts.count("Project: Contractor Web Ordering")), 1); // never at the page top
}

void TestInvoiceLayouts::byTaskAndDateSumsTheHours()
{
    LayoutFixture f;
    const int inv = f.addInvoice(22, "296.00", "0.50");
    f.billed("TimeLog", inv, 1, 2, 1, 50, "50.00", 1);
    f.billed("TimeLog", inv, 1, 2, 2, 50, "100.00", 1, "0.50"); // same task, day and rate: one line
    f.billed("TimeLog", inv, 1, 3, 1, 50, "50.00", 1);
    f.billed("TimeLog", inv, 1, 4, 1, 60, "60.00", 2);          // Design: a single line, no total
    f.billed("TimeLog", inv, 1, 5, 1, 30, "30.00", 0, "0", "Site visit"); // no task: its own description
    f.billed("Expenses", inv, 1, 6, 1, 6, "6.00", 0, "0", "Parking");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"Project: Inventory Control System", "Description", "Date", "HOURS:",
                                         "Site visit", "05-Feb-2009", "1.00", "30.00", "30.00", "Design",
                                         "04-Feb-2009", "60.00",
                                         "Programming", "02-Feb-2009", "3.00", "50.00", "150.00", "**",
                                         "Programming", "03-Feb-2009", "50.00", "Total for Programming:  ", "200.00",
                                         "Total for HOURS:  ", "290.00", "EXPENSES:", "06-Feb-2009", "Parking",
                                         "6.00", "Total Due", "296.50"}));
    QCOMPARE(int(texts.filter("Total for").size()), 2);
    QVERIFY(!texts.contains("Work")); // the texts of time logs with a task are not listed
}

void TestInvoiceLayouts::byTaskLeavesOutDatesAndTaskTotals()
{
    LayoutFixture f;
    const int inv = f.addInvoice(23, "260.00");
    f.billed("TimeLog", inv, 1, 2, 1, 50, "50.00", 1);
    f.billed("TimeLog", inv, 1, 2, 2, 50, "100.00", 1);
    f.billed("TimeLog", inv, 1, 3, 1, 50, "50.00", 1);
    f.billed("TimeLog", inv, 1, 4, 1, 60, "60.00", 2);
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"Project: Inventory Control System", "HOURS:", "Design", "60.00",
                                         "Programming", "3.00", "150.00", "Programming", "50.00", "260.00",
                                         "Total Due", "260.00"}));
    QVERIFY(texts.filter("Total for").isEmpty());
    QVERIFY(texts.filter(QRegularExpression("^\\d\\d-Feb-2009$")).isEmpty());
}

void TestInvoiceLayouts::timeWithoutTaskStandsUnderItsOwnDescription_data()
{
    addTaskLayouts();
}

void TestInvoiceLayouts::timeWithoutTaskStandsUnderItsOwnDescription()
{
    // Time with no task, with a task code since deleted, and with a task
    // code without a description: each log a line of its own under its own
    // description (a long one wrapped under it), even two of one day and
    // rate; no total names no task.
    QFETCH(int, type);
    LayoutFixture f;
    const int unnamedTask = int(f.db().insert("TaskCode", [] {
        Record r;
        r.setValue("Descr", QString());
        return r;
    }()));
    const QString visit = QStringLiteral("Site visit to the Alden warehouse to count the bins of aisles seven "
                                         "and eight");
    const int inv = f.addInvoice(type, "295.00");
    f.billed("TimeLog", inv, 1, 2, 1, 40, "40.00", 0, "0", visit);
    f.billed("TimeLog", inv, 1, 3, 1, 40, "40.00", 999, "0", "Phone call");
    f.billed("TimeLog", inv, 1, 4, 1, 40, "40.00", 0, "0", "Stock count");
    f.billed("TimeLog", inv, 1, 4, 2, 40, "80.00", 0, "0", "Stock count");
    f.billed("TimeLog", inv, 1, 5, 1, 45, "45.00", unnamedTask, "0", "Label printing");
    f.billed("TimeLog", inv, 1, 6, 1, 25, "25.00", 1);
    f.billed("TimeLog", inv, 1, 7, 1, 25, "25.00", 1);
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report &rep = f.sink.last();
    QCOMPARE(PrintedPageFaults(rep), QStringList());

    // Each label on the line of its amount.
    QStringList lines;
    for (const TDrawnItem &label : rep.drawn.value(0)) {
        if (label.x > 3.0 || !QStringList({"Site visit", "Phone call", "Stock count", "Label printing",
                                           "Programming"}).contains(label.text.section(' ', 0, 1)))
            continue;
        // The rightmost figure of the line.
        QString amount;
        double at = 0;
        for (const TDrawnItem &i : rep.drawn.value(0))
            if (qAbs(i.y - label.y) < 0.01 && i.x > at && i.text.contains(QRegularExpression("^[\\d,]+\\.\\d\\d$")))
                amount = i.text, at = i.x;
        lines << label.text + " = " + amount;
    }
    // In the order of each layout: by task, date and rate; by task and rate.
    const QString visitLine = "Site visit to the Alden warehouse to count the bins of = 40.00";
    QCOMPARE(lines, type == 22 ? QStringList({visitLine, "Phone call = 40.00", "Stock count = 40.00",
                                              "Stock count = 80.00", "Label printing = 45.00",
                                              "Programming = 25.00", "Programming = 25.00"})
                               : QStringList({visitLine, "Stock count = 40.00", "Stock count = 80.00",
                                              "Phone call = 40.00", "Label printing = 45.00",
                                              "Programming = 25.00", "Programming = 25.00"}));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"Site visit to the Alden warehouse to count the bins of",
                                         "aisles seven and eight", "Phone call"}));
    QCOMPARE(texts.filter("Total for"), type == 22 ? QStringList({"Total for Programming:  ", "Total for HOURS:  "})
                                                   : QStringList());
    QVERIFY(texts.contains("295.00"));
}

void TestInvoiceLayouts::timeWithoutTaskIsShownTickedBilledAndPrinted_data()
{
    addTaskLayouts();
}

void TestInvoiceLayouts::timeWithoutTaskIsShownTickedBilledAndPrinted()
{
    // A person makes the invoice of project 1 (its unbilled logs 32 of
    // Programming, 33 of Design) with two logs without a task: both are on
    // the screen under their own descriptions; the one ticked out is not
    // billed, the other is posted and printed under its description.
    QFETCH(int, type);
    const bool byDate = type == 22;
    LayoutFixture f;
    const auto unbilled = [&](int day, double hours, const char *amt, const QString &descr) {
        return f.addUnbilledWithoutTask(day, hours, 70.0, amt, descr);
    };
    const int visit = unbilled(19, 2, "140.00", "Site visit");
    const int call = unbilled(22, 1.5, "105.00", "Phone call");
    ui::ScriptedMessages messages;
    QStringList shown;
    QString total;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *screen = qobject_cast<TInvoicePreviewForm *>(d);
        if (!screen)
            return int(QDialog::Rejected);
        screen->show();
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(screen));
            int callRow = -1;
            for (int r = 0; r < screen->rowCount(); ++r) {
                shown << screen->cellText(r, 2) + "|" + screen->cellText(r, 6);
                if (screen->cellText(r, 2) == "Phone call")
                    callRow = r;
            }
            QVERIFY(callRow >= 0 && screen->rowIncluded(callRow));
            QVERIFY(clicks::clickCell(screen->DataGrid, callRow, 0));
            QVERIFY(!screen->rowIncluded(callRow));
            for (int r = 0; r < screen->rowCount(); ++r)
                if (screen->cellText(r, 2) == "Total to Bill  ")
                    total = screen->cellText(r, 6);
            QVERIFY(clicks::click(screen->OkBtn));
        }();
        if (screen->isVisible())
            screen->done(QDialog::Rejected);
        return screen->result();
    });
    TCreateInvoiceByTaskDateForm screen(InvoiceScreenContext::from(f.kv));
    if (byDate)
        screen.ShowByTaskDate(1, 1, QDate(2009, 1, 5), QDate(), false);
    else
        screen.ShowByTask(1, 1, QDate(2009, 1, 5), QDate(), false);
    QCOMPARE(shown.mid(0, 4), QStringList({"    Hours:|", "Site visit|140.00", "Phone call|105.00", "Design|168.75"}));
    QVERIFY(shown.filter(QRegularExpression("^Total for :")).isEmpty());
    QCOMPARE(total, QString("571.25"));

    // Posted: what was shown ticked, and only that.
    const int inv = screen.postedInvoiceId();
    QVERIFY(inv > 0);
    QCOMPARE(f.db().scalar("SELECT InvAmt FROM Invoices WHERE ID = ?", {inv}).toLongLong(),
             money("571.25").value<Money>().raw());
    QCOMPARE(f.db().scalar("SELECT TypeInvoice FROM Invoices WHERE ID = ?", {inv}).toInt(), type);
    QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM TimeLog WHERE InvID = ? AND Billed = 1", {inv}).toInt(), 3);
    QCOMPARE(f.db().scalar("SELECT InvID FROM TimeLog WHERE ID = ?", {visit}).toInt(), inv);
    QCOMPARE(f.db().scalar("SELECT COALESCE(Billed, 0) FROM TimeLog WHERE ID = ?", {call}).toInt(), 0);

    // Printed under its own description, on the line of its amount.
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report &rep = f.sink.last();
    QCOMPARE(PrintedPageFaults(rep), QStringList());
    const QVector<TDrawnItem> page = rep.drawn.value(0);
    const auto label = std::find_if(page.cbegin(), page.cend(), [](const TDrawnItem &i) { return i.text == "Site visit"; });
    QVERIFY(label != page.cend());
    QVERIFY(std::any_of(page.cbegin(), page.cend(),
                        [&](const TDrawnItem &i) { return i.text == "140.00" && qAbs(i.y - label->y) < 0.01; }));
    const QStringList texts = f.texts();
    QVERIFY(!texts.contains("Phone call"));
    QVERIFY(texts.filter(QRegularExpression("^Total for :")).isEmpty());
    QVERIFY(texts.contains("571.25"));
}

void TestInvoiceLayouts::timeWithNeitherTaskNorDescriptionIsLabelled_data()
{
    addTaskLayouts();
}

void TestInvoiceLayouts::timeWithNeitherTaskNorDescriptionIsLabelled()
{
    // Two logs without a task, the second without a description either:
    // on the screen it reads "(no description)", on paper the time
    // section's own label, on a line of its own below the first.
    QFETCH(int, type);
    LayoutFixture f;
    f.db().exec("UPDATE TimeLog SET Billed = 1 WHERE CltID = 1"); // only these two to bill
    const auto unbilled = [&](int day, const QString &descr) {
        return f.addUnbilledWithoutTask(day, 0.5, 75.5897, "37.79", descr);
    };
    unbilled(19, "No task work on the gate");
    unbilled(20, QString());
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *screen = qobject_cast<TInvoicePreviewForm *>(d);
        if (!screen)
            return int(QDialog::Rejected);
        screen->show();
        [&] {
            QVERIFY(QTest::qWaitForWindowExposed(screen));
            for (int r = 0; r < screen->rowCount(); ++r)
                shown << screen->cellText(r, 2) + "|" + screen->cellText(r, 6);
            QVERIFY(clicks::click(screen->OkBtn));
        }();
        if (screen->isVisible())
            screen->done(QDialog::Rejected);
        return screen->result();
    });
    TCreateInvoiceByTaskDateForm screen(InvoiceScreenContext::from(f.kv));
    if (type == 22)
        screen.ShowByTaskDate(1, 1, QDate(2009, 1, 5), QDate(), false);
    else
        screen.ShowByTask(1, 1, QDate(2009, 1, 5), QDate(), false);
    QCOMPARE(shown.mid(0, 3), QStringList({"    Hours:|", "No task work on the gate|37.79", "(no description)|37.79"}));
    const int inv = screen.postedInvoiceId();
    QVERIFY(inv > 0);

    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report &rep = f.sink.last();
    const QStringList faults = PrintedPageFaults(rep);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    const QVector<TDrawnItem> page = rep.drawn.value(0);
    QVector<const TDrawnItem *> amounts;
    for (const TDrawnItem &i : page)
        if (i.text == "37.79")
            amounts << &i;
    QCOMPARE(amounts.size(), 2);
    const auto labelOf = [&page](const TDrawnItem *amount) -> const TDrawnItem * {
        for (const TDrawnItem &i : page)
            if (i.kind == TDrawnItem::Text && qAbs(i.y - amount->y) < 0.01 && i.x < 1.0 && !i.text.trimmed().isEmpty())
                return &i;
        return nullptr;
    };
    const TDrawnItem *first = labelOf(amounts[0]), *second = labelOf(amounts[1]);
    QVERIFY(first && second);
    QCOMPARE(first->text, QString("No task work on the gate"));
    QCOMPARE(second->text, QString("HOURS:"));
    // Half a line at least between the two: the second is not read as the
    // first one's next line.
    QVERIFY2(second->y - first->y2 >= (first->y2 - first->y) / 2 - 1e-6,
             qPrintable(first->toString() + " / " + second->toString()));
}

void TestInvoiceLayouts::ratePrintedAsUsed()
{
    // The rate and the units an amount was worked out from, as many
    // decimals as they have: 120 miles at 0.305 are 36.60, which 0.31 would
    // not give; 2.3457 units at 100 are 234.57, which 2.35 would not give.
    LayoutFixture f;
    const int inv = f.addInvoice(1, "369.97");
    f.billed("TimeLog", inv, 1, 2, 8, 12.35, "98.80");
    f.billed("Expenses", inv, 1, 3, 120, 0.305, "36.60", 0, "0", "Mileage");
    f.billed("VenExps", inv, 1, 4, 2.3457, 100, "234.57", 0, "0", "Cable");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"8.00", "12.35", "98.80", "Mileage", "120.00", "0.305", "36.60", "Cable",
                                         "2.3457", "100.00", "234.57"}));
    QVERIFY(!texts.contains("0.31"));
    QVERIFY(!texts.contains("2.35"));
    QCOMPARE(PrintedPageFaults(f.sink.last()), QStringList());
}

void TestInvoiceLayouts::hoursPrintedAsUsedMultiplyOut_data()
{
    QTest::addColumn<int>("type");
    QTest::newRow("by date") << 1;
    QTest::newRow("one project") << 3;
    QTest::newRow("all projects") << 20;
    QTest::newRow("all projects, subtotals") << 21;
    QTest::newRow("by task and date") << 22;
    QTest::newRow("by task") << 23;
}

void TestInvoiceLayouts::hoursPrintedAsUsedMultiplyOut()
{
    // Hours kept as worked out (a minute, 8 h 10 min, 1 h 5 min, typed
    // 1.234, half an hour) print with the fewest decimals at which the
    // line's hours times its rate is its amount to the cent: four where they
    // do, up to six where four would miss a cent, and a leading zero below
    // one. Tasks and days differ wherever a layout would put two logs on one
    // line.
    QFETCH(int, type);
    LayoutFixture f;
    QVector<FigureLine> lines = FigureLines();
    lines << FigureLine{1.234, 75, "92.55", "1.234"} << FigureLine{0.5, 0.67, "0.34", "0.50"};
    Money total;
    QStringList shown, expected;
    for (const FigureLine &l : lines) {
        total += money(l.amount).value<Money>();
        if (!shown.contains(l.shown))
            shown << l.shown;
        expected << QStringLiteral("%1 x %2 = %3").arg(l.shown, FormatRate(l.rate), l.amount);
    }
    expected.sort();
    const int inv = f.addInvoice(type, qPrintable(total.toPlainText()));
    for (int i = 0; i < lines.size(); ++i)
        f.billed("TimeLog", inv, 1, 2 + i, lines[i].hours, lines[i].rate, lines[i].amount, 1 + i % 2);
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    QStringList faults;
    const QStringList printed = CheckedFigureLines(f.sink.last(), shown, &faults);
    QCOMPARE(faults, QStringList());
    QCOMPARE(printed, expected);
    for (const char *rounded : {"8.17", "0.02", "1.08", "1.23", ".50", ".67"})
        QVERIFY2(!f.texts().contains(rounded), rounded);
    QVERIFY(f.texts().contains(FormatAmount(total)));
    QCOMPARE(PrintedPageFaults(f.sink.last()), QStringList());
}

void TestInvoiceLayouts::summedLinesMultiplyOut_data()
{
    addTaskLayouts();
}

void TestInvoiceLayouts::summedLinesMultiplyOut()
{
    // Logs of one task, day and rate print as one line while its hours
    // times its rate is its amount: two hours at 50.00 are 100.00, but two
    // logs of 1 h 5 min at 40.00 bill 43.33 each, 86.66, where 2.1667 hours
    // give 86.67, so they stand on lines of their own.
    QFETCH(int, type);
    LayoutFixture f;
    const int inv = f.addInvoice(type, "186.66");
    f.billed("TimeLog", inv, 1, 2, 1, 50, "50.00", 1);
    f.billed("TimeLog", inv, 1, 2, 1, 50, "50.00", 1);
    f.billed("TimeLog", inv, 1, 3, 13.0 / 12, 40, "43.33", 1);
    f.billed("TimeLog", inv, 1, 3, 13.0 / 12, 40, "43.33", 1);
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    QStringList faults;
    const QStringList printed = CheckedFigureLines(f.sink.last(), {"2.00", "1.0833", "2.1667"}, &faults);
    QCOMPARE(faults, QStringList());
    QCOMPARE(printed, QStringList({"1.0833 x 40.00 = 43.33", "1.0833 x 40.00 = 43.33", "2.00 x 50.00 = 100.00"}));
    QVERIFY(f.texts().contains("186.66"));
}

void TestInvoiceLayouts::commentsOnlyInvoice()
{
    LayoutFixture f;
    const int inv = f.addInvoice(1, "0", "0", "Voided: billed to the wrong client.");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report &rep = f.sink.last();
    QCOMPARE(rep.pageCount, 1);
    QVERIFY_IN_ORDER(f.texts(), QStringList({"HARBOR LIGHT CONSULTING", "INVOICE", "Amount", "COMMENTS:",
                                             "Voided: billed to the wrong client.", "Total Due", "0.00"}));
    // The heading stands below the page top, not over the company block.
    for (const TDrawnItem &i : rep.drawn.value(0))
        if (i.text == "COMMENTS:")
            QVERIFY(i.y > 2.5);
}

void TestInvoiceLayouts::missingInvoiceIsReported()
{
    LayoutFixture f;
    const int blank = f.addInvoice(1, "0");
    ui::ScriptedMessages messages;
    auto *form = new TPrintInvoiceForm(f.kv);
    QVERIFY(!form->PrintInvoice(blank));
    QCOMPARE(messages.last().text, QString("Invoice 7104 was not found."));
    QCOMPARE(messages.last().title, QString("Error"));
    QVERIFY(f.sink.reports.isEmpty());

    auto *again = new TPrintInvoiceForm(f.kv);
    again->setProperty("InvoiceId", 3);
    QVERIFY(again->Preview());
    QCOMPARE(f.sink.reports.size(), 1);
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestInvoiceLayouts::pdfReadsBack()
{
    LayoutFixture f;
    const QString pdf = f.env.path("invoice.pdf");
    f.sink.onReport = [&](TPrintObject &prn) { QVERIFY(prn.WritePdf(pdf)); };
    QVERIFY(PrintPostedInvoice(f.kv, 3));
    QProcess p;
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished());
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    for (const char *s : {"HARBOR LIGHT CONSULTING", "Invoice No.: 5009", "Harbor Lumber & Supply", "1,443.75",
                          "50.90", "325.00", "Total Due", "1,819.65"})
        QVERIFY2(text.contains(QString::fromUtf8(s)), s);
}

void TestInvoiceLayouts::everyLayoutPrintsWholeOnAnA4Queue_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<bool>("letterTaken"); // the queue takes Letter besides its A4
    for (const auto &[name, type] : {std::pair{"by date", 1}, std::pair{"one project", 3}, std::pair{"all projects", 20},
                                     std::pair{"by task and date", 22}, std::pair{"by task", 23}}) {
        QTest::addRow("%s, A4 by default", name) << type << true;
        QTest::addRow("%s, A4 alone", name) << type << false;
    }
}

// Print Invoice, then Print in its preview, to a queue whose default paper
// is A4 (which the print dialog leaves on the printer): the job is the
// Letter page the invoice was laid out on, or, on a queue with no Letter,
// that page fitted into the part of its A4 the printer prints on; either
// way whole, every word of the page on the paper, the invoice number and
// the page number at the right edge printed.
void TestInvoiceLayouts::everyLayoutPrintsWholeOnAnA4Queue()
{
    QFETCH(int, type);
    QFETCH(bool, letterTaken);
    LayoutFixture f;
    const int inv = f.addInvoice(type, "1,443.75", "0", "Paid by transfer, please quote the invoice number.");
    f.billed("TimeLog", inv, 1, 2, 7.5, 95, "712.50", 1, "0", "Survey of the north yard");
    f.billed("TimeLog", inv, 1, 3, 7.25, 95, "688.75", 2, "0", "Drawings for the loading dock");
    f.billed("Expenses", inv, 1, 4, 1, 42.5, "42.50", 0, "0", "Site visit mileage");
    const QString number = f.db().scalar("SELECT InvNo FROM Invoices WHERE ID = ?", {inv}).toString();
    QList<QPageSize> papers{QPageSize(QPageSize::A4)};
    if (letterTaken)
        papers << QPageSize(QPageSize::Letter) << QPageSize(QPageSize::Legal);
    TestPrintQueue queue(QPageSize(QPageSize::A4), papers, QMarginsF(12, 12, 12, 12));
    f.sink.onReport = [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *print = form.findChild<QToolButton *>("PrintBtn");
        QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
    };
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    QCOMPARE(queue.dialogs, 1);
    QCOMPARE(queue.jobs.size(), 1);
    const TestPrintQueue::Job &job = queue.jobs.first();
    QCOMPARE(job.option("media"), letterTaken ? QByteArray("Letter") : QByteArray("A4"));
    QList<QStringList> texts;
    for (int p = 1; p <= f.sink.last().pageCount; ++p)
        texts << f.sink.last().texts(p);
    QVERIFY(texts.first().join(' ').contains(number));
    const QSizeF paper = letterTaken ? QSizeF(612, 792) : QSizeF(595.276, 841.89);
    // On Letter the page prints as laid out (its page top reaches 0.15 in
    // from the right edge); fitted onto A4 it lies inside what the printer
    // prints on.
    const QStringList faults = JobFaults(job.file, paper, letterTaken ? QMarginsF() : queue.unprintable, texts);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    const PdfPages pdf = ReadPdfWords(job.file);
    const auto word = [&pdf](const QString &text) {
        return std::find_if(pdf.words.begin(), pdf.words.end(), [&text](const PdfWord &w) { return w.text == text; });
    };
    // "Invoice No.:" with its number beside it on the right.
    const auto no = word("No.:"), printedNumber = word(number);
    QVERIFY(no != pdf.words.end() && printedNumber != pdf.words.end());
    QVERIFY(printedNumber->box.left() > no->box.right());
    QVERIFY(qAbs(printedNumber->box.center().y() - no->box.center().y()) < 2);
}

void TestInvoiceLayouts::longBlocksPrintWhole_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("longItem"); // the table of the item with the long description
    QTest::addColumn<QStringList>("subtotals");
    QTest::newRow("by date") << 1 << "TimeLog" << QStringList({"300.00", "47.50", "45.25"});
    QTest::newRow("one project") << 3 << "TimeLog" << QStringList({"300.00", "47.50", "45.25"});
    QTest::newRow("all projects") << 20 << "TimeLog" << QStringList({"300.00", "47.50", "45.25", "392.75"});
    QTest::newRow("by task and date") << 22 << "Expenses" << QStringList({"300.00", "47.50", "45.25"});
    QTest::newRow("by task") << 23 << "Expenses" << QStringList({"300.00", "47.50", "45.25"});
}

// A description of some 1,500 words and comments of some 1,200 run over
// several pages: every line of them, and every subtotal after them, is on
// paper, each page under its own page top.
void TestInvoiceLayouts::longBlocksPrintWhole()
{
    QFETCH(int, type);
    QFETCH(QString, longItem);
    QFETCH(QStringList, subtotals);
    LayoutFixture f;
    const QString comments = longText(1200, "Remarks", "Commentsend");
    const QString descr = longText(1500, "Started", "Descriptionend");
    const int inv = f.addInvoice(type, "392.75", "3.93", comments);
    const bool longLog = longItem == "TimeLog";
    f.billed("TimeLog", inv, 1, 2, 1, 100, "100.00", 1, "0", longLog ? descr : "Short hours");
    f.billed("TimeLog", inv, 1, 3, 2, 100, "200.00", 2, "0", "More hours");
    f.billed("Expenses", inv, 1, 4, 3, 12.5, "37.50", 0, "0", longLog ? "Mileage" : descr);
    f.billed("Expenses", inv, 1, 5, 1, 10, "10.00", 0, "0", "Parking");
    f.billed("VenExps", inv, 1, 6, 2, 20, "40.00", 0, "0", "Label stock");
    f.billed("VenExps", inv, 1, 7, 1, 5.25, "5.25", 0, "0", "Toner");
    const QString pdf = f.env.path("long.pdf");
    f.sink.onReport = [&](TPrintObject &prn) { QVERIFY(prn.WritePdf(pdf)); };
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report &rep = f.sink.last();
    QVERIFY2(rep.pageCount >= 4, qPrintable(QString::number(rep.pageCount)));

    for (int p = 1; p <= rep.pageCount; ++p) {
        const QStringList page = rep.texts(p);
        QVERIFY_IN_ORDER(page, QStringList({"HARBOR LIGHT CONSULTING", "Harbor Lumber & Supply", "INVOICE",
                                            QString("Page: %1").arg(p), "Amount"}));
        // A project heading always names its project.
        QVERIFY2(page.filter(QRegularExpression("^Project:\\s*$")).isEmpty(), qPrintable(page.join(" | ")));
        // The body ends at the foot of the detail area (10.5 in); the totals
        // block of the last page, from 9 in down, within a printer's quarter
        // inch of the sheet's bottom edge.
        const double bottom = p < rep.pageCount ? 10.5 : 11.0 - 0.25;
        for (const TDrawnItem &i : rep.drawn.value(p - 1))
            if (i.kind == TDrawnItem::Text)
                QVERIFY2(i.y + textHeight(i) <= bottom + 1e-6, qPrintable(QString("page %1: ").arg(p) + i.toString()));
    }
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"COMMENTS:", "Sub Total:", "392.75", "Tax:", "3.93", "Total Due", "396.68"}));
    QVERIFY(texts.filter("Commentsend").size() == 1);
    QVERIFY(texts.filter("Descriptionend").size() == 1);

    QProcess pdftotext;
    pdftotext.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(pdftotext.waitForFinished());
    const QString text = QString::fromUtf8(pdftotext.readAllStandardOutput());
    for (const QString &s : QStringList({"Started", "Descriptionend", "Remarks", "Commentsend", "Total Due", "396.68"})
                                + subtotals)
        QVERIFY2(text.contains(s), qPrintable(s));
    // Every word of both texts is printed, in order.
    QStringList printed = text.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
    for (const QString &whole : {descr, comments}) {
        const QStringList words = whole.split(QRegularExpression("\\s+"), Qt::SkipEmptyParts);
        int at = int(printed.indexOf(words.first()));
        QVERIFY(at >= 0);
        for (const QString &w : words) {
            at = int(printed.indexOf(w, at));
            QVERIFY2(at >= 0, qPrintable("missing: " + w));
        }
    }
}

// A description of one unbroken run of wide letters, longer than two
// lines of its column in the grid by task and date: broken where the column
// ends, every line but the last as full as the first, no stub of a few
// letters between them, and none of it under the date beside it.
void TestInvoiceLayouts::unbrokenDescriptionWrapsOnceAtItsColumn()
{
    LayoutFixture f;
    const QString descr = QString("WM").repeated(45);
    const int inv = f.addInvoice(22, "16.00");
    f.billed("TimeLog", inv, 1, 2, 1, 10, "10.00", 1);
    f.billed("Expenses", inv, 1, 6, 1, 6, "6.00", 0, "0", descr);
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report &rep = f.sink.last();
    QCOMPARE(PrintedPageFaults(rep), QStringList());
    QVector<TDrawnItem> lines;
    const TDrawnItem *date = nullptr;
    for (const TDrawnItem &i : rep.drawn.value(0)) {
        if (i.kind != TDrawnItem::Text)
            continue;
        if (!i.text.isEmpty() && QString(i.text).remove('W').remove('M').isEmpty())
            lines << i;
        if (i.text == "06-Feb-2009")
            date = &i;
    }
    QVERIFY(date);
    QStringList texts;
    for (const TDrawnItem &l : lines)
        texts << l.text;
    QCOMPARE(texts.join(QString()), descr);
    QVERIFY2(lines.size() >= 3, qPrintable(texts.join(" | ")));
    for (qsizetype k = 0; k < lines.size(); ++k) {
        const TDrawnItem &l = lines.at(k);
        QCOMPARE(l.x, lines.first().x);
        if (k + 1 < lines.size())
            QVERIFY2(l.text.size() == lines.first().text.size(), qPrintable(texts.join(" | ")));
        else
            QVERIFY2(l.text.size() <= lines.first().text.size(), qPrintable(texts.join(" | ")));
        QVERIFY2(l.right() < date->x, qPrintable(l.toString() + " reaches " + date->toString()));
    }
}

// "Fälliger Betrag:" before a total in the billions: the label keeps the
// layout's column gap (an X of the body font) before the amount, on every
// line of the totals, and nothing overlaps.
void TestInvoiceLayouts::longTotalLabelKeepsItsGapBeforeBillions()
{
    LayoutFixture f;
    useLabelsOf(f.kv, 3); // German
    const int inv = f.addInvoice(22, "1234568330.12", "1234567.89");
    f.billed("TimeLog", inv, 1, 2, 1, 1234568330.12, "1234568330.12", 1, "1234567.89");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const TCaptureSink::Report &rep = f.sink.last();
    const QStringList faults = PrintedPageFaults(rep);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join("\n")));
    const double gap = QFontMetricsF(MakePrintFont("Lucida Console", 12, {}), layoutDevice()).horizontalAdvance("X")
                       / TPrintObject::ScreenDpi;
    const QVector<TDrawnItem> &page = rep.drawn.value(rep.pageCount - 1);
    int checked = 0;
    for (const QString &label : {QString("ZWISCHENSUMME:"), QString("STEUER:"), QString("Fälliger Betrag:")}) {
        const auto at = std::find_if(page.cbegin(), page.cend(), [&](const TDrawnItem &i) { return i.text == label; });
        QVERIFY2(at != page.cend(), qPrintable(label));
        for (const TDrawnItem &i : page) {
            if (i.kind != TDrawnItem::Text || &i == &*at || qAbs(i.y - at->y) > 0.01)
                continue;
            // Texts stand on whole pixels of the 96-dpi layout.
            QVERIFY2(i.x - at->right() >= gap - 1.0 / TPrintObject::ScreenDpi,
                     qPrintable(QString("%1 then %2: a gap of %3 in").arg(at->toString(), i.toString()).arg(i.x - at->right())));
            ++checked;
        }
    }
    QCOMPARE(checked, 3);
}

QTEST_MAIN(TestInvoiceLayouts)
#include "tst_invoicelayouts.moc"
