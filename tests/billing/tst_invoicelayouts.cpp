#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "billing/InvoicePrinting.h"
#include "billing/forms/PrintInvoiceForm.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "print/CaptureSink.h"
#include "print/PrintObject.h"
#include "setup/SetupDM.h"

#include <QProcess>
#include <QtTest>

namespace {

QVariant money(const char *text)
{
    Money m;
    Money::fromDecimalText(QString::fromLatin1(text), &m);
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

    LayoutFixture() { TCompanyDM(kv).CreateFirstCompany(true); }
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

} // namespace

class TestInvoiceLayouts : public QObject
{
    Q_OBJECT
private slots:
    void sampleInvoicePrintsWhole();
    void labelsInASecondLanguage();
    void taxAndCurrency_data();
    void taxAndCurrency();
    void whereTheProjectIsNamed_data();
    void whereTheProjectIsNamed();
    void longInvoiceRepeatsThePageTop();
    void multiProjectGroupsWithTotals();
    void byTaskAndDateSumsTheHours();
    void byTaskLeavesOutDatesAndTaskTotals();
    void commentsOnlyInvoice();
    void missingInvoiceIsReported();
    void pdfReadsBack();
};

void TestInvoiceLayouts::sampleInvoicePrintsWhole()
{
    LayoutFixture f;
    QVERIFY(PrintPostedInvoice(f.kv, 3)); // invoice 5009, project invoice (type 3)
    const TCaptureSink::Report &rep = f.sink.last();
    QCOMPARE(rep.pageCount, 1);
    QCOMPARE(rep.title, QString("Korvel Project Billing"));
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
    TSetupDM setup(f.kv);
    setup.LoadInvoiceLabels(2);
    setup.LoadLanguageTemplate(2); // French
    setup.CopyTemplateToInvoiceLabels();
    setup.SaveInvoiceLabels();
    QVERIFY(PrintPostedInvoice(f.kv, 3));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"HARBOR LIGHT CONSULTING", "To:", "FACTURE", "N° de facture : 5009",
                                         "Date de facture : 22-Dec-2008", "Page : 1", "Téléphone : (513) 555-0142",
                                         "Projet : Inventory Control System", "Date", "Description", "Heures",
                                         "Taux", "Montant", "HEURES :", "FRAIS :", "ACHATS :", "COMMENTAIRES :",
                                         "Total à payer :", "1,819.65"}));
    QVERIFY(!texts.contains("INVOICE"));
    QVERIFY(!texts.contains("Client :")); // the client block keeps its fixed "To:"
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
    f.billed("TimeLog", inv, 1, 5, 1, 30, "30.00", 0);          // no task
    f.billed("Expenses", inv, 1, 6, 1, 6, "6.00", 0, "0", "Parking");
    QVERIFY(PrintPostedInvoice(f.kv, inv));
    const QStringList texts = f.texts();
    QVERIFY_IN_ORDER(texts, QStringList({"Project: Inventory Control System", "Description", "Date", "HOURS:",
                                         "05-Feb-2009", "1.00", "30.00", "30.00", "Design", "04-Feb-2009", "60.00",
                                         "Programming", "02-Feb-2009", "3.00", "50.00", "150.00", "**",
                                         "Programming", "03-Feb-2009", "50.00", "Total for Programming:  ", "200.00",
                                         "Total for HOURS:  ", "290.00", "EXPENSES:", "06-Feb-2009", "Parking",
                                         "6.00", "Total Due", "296.50"}));
    QCOMPARE(int(texts.filter("Total for").size()), 2);
    QVERIFY(!texts.contains("Work")); // the time logs' own texts are not listed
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

QTEST_MAIN(TestInvoiceLayouts)
#include "tst_invoicelayouts.moc"
