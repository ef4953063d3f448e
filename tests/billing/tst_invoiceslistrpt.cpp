/*
 * Prints the invoice lists over the sample company's invoices. Each test selects invoices into
 * TInvViewsDM for a date range and sort order, prints with one of the four report forms, and reads
 * every page's texts back from a TCaptureSink. The texts are checked with inOrder: expected
 * strings must occur in sequence, and listed ones must not occur at all. Expected figures and
 * dates first pass through regionalFigures and regionalDigitDates, so the checks match the
 * regional number and date format. Other tests cover wrapping of a long project name,
 * currency-formatted totals, and headings repeated on each page of a long list.
 */
#include "RegionTyping.h"
#include "InvoiceFixture.h"

#include "billing/InvViewsDM.h"
#include "billing/InvoicesListRpt.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/ReportCompany.h"

#include <QtTest>

// The printed invoice lists over the sample company's December invoices
// 5007-5010, each member handed the data module the way the Invoices view
// hands it over.
class TestInvoicesListRpt : public QObject
{
    Q_OBJECT
private slots:
    void printsGroupsAndTotals_data();
    void printsGroupsAndTotals();
    void longProjectNameWraps();
    void multiCurrencyTotalsCarryTheBaseTemplate();
    void projectNameAgainAtEachPageTop();
};

namespace {
// Each expected text is searched for starting just after the previous match, so expected must be a
// subsequence of texts; repeats need repeated occurrences. For texts {A, B, A} and expected {A,
// A}, the matches fall at 0 and then 2. The first text not found goes into *missing.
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

// sortBy 0 to 2 pick their own forms; 3 and any other value give the client, project and date
// form.
std::unique_ptr<TInvoicesListRpt> member(int sortBy)
{
    switch (sortBy) {
    case 0: return std::make_unique<TInvoicesByDateRptForm>();
    case 1: return std::make_unique<TInvoicesByNoRptForm>();
    case 2: return std::make_unique<TInvoicesByClientDateRptForm>();
    default: return std::make_unique<TInvoicesByClientJobRptForm>();
    }
}

// Every text of every page of the last report.
QStringList allTexts(const TCaptureSink &sink)
{
    QStringList all;
    // Pages are numbered from 1 to pageCount inclusive.
    for (int p = 1; p <= sink.last().pageCount; ++p)
        all += sink.last().texts(p);
    return all;
}
} // namespace

void TestInvoicesListRpt::printsGroupsAndTotals_data()
{
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<bool>("empty");
    QTest::addColumn<QStringList>("expected");
    QTest::addColumn<QStringList>("absent");
    const QString fin = "Final Totals:";
    // The page headings are drawn last.
    QTest::newRow("by date: a totals line closes each date")
        << 0 << false
        << QStringList{"Date", "Invoice No.", "Client", "Project", "12/01/2008", "5007", "Midland Parts Distributors",
                       "500.00", "12/22/2008", "5008", "5009", "5010", "3,943.75", "398.40", "0.00", "4,342.15",
                       "2,079.65", fin, "4,443.75", "398.40", "0.00", "4,842.15", "2,079.65", "INVOICES (BY DATE)"}
        << QStringList{"Project Totals:", "Client: Harbor Lumber & Supply"};
    QTest::newRow("by number")
        << 1 << false
        << QStringList{"Invoice No.", "Date", "5007", "5008", "5009", "5010", fin, "4,443.75", "398.40", "0.00",
                       "4,842.15", "2,079.65", "INVOICES (BY INVOICE NUMBER)"}
        << QStringList{"Project Totals:", "Client: Harbor Lumber & Supply"};
    QTest::newRow("by client and date")
        << 2 << false
        << QStringList{"Client: Bluewater Printing", "5010", "Totals for Bluewater Printing:",
                       "Client: Harbor Lumber & Supply", "5008", "5009", "Totals for Harbor Lumber & Supply:",
                       "2,683.75", "398.40", "0.00", "3,082.15", "819.65", "Client: Midland Parts Distributors",
                       "5007", "Monthly Support Agreement", "Totals for Midland Parts Distributors:", fin, "4,842.15",
                       "INVOICES (BY CLIENT/DATE)"}
        << QStringList{"Project Totals:"};
    QTest::newRow("by client, project and date: a single invoice still has its totals")
        << 3 << false
        << QStringList{"Project", "Expenses /", "Misc.", "Client: Bluewater Printing", "Press Scheduling System",
                       "5010", "Project Totals:", "Totals for Bluewater Printing:", "Client: Harbor Lumber & Supply",
                       "Contractor Web Ordering", "5008", "Project Totals:", "1,262.50", "Inventory Control System",
                       "5009", "Project Totals:", "1,819.65", "Totals for Harbor Lumber & Supply:", "3,082.15",
                       "Client: Midland Parts Distributors", "5007", "Project Totals:",
                       "Totals for Midland Parts Distributors:", fin, "4,842.15", "2,079.65",
                       "INVOICES (BY CLIENT/PROJECT/DATE)"}
        << QStringList{};
    // An empty list sorted by number still prints its column headings and a zero final line. The
    // other sorts print only the page heading.
    QTest::newRow("empty by number: headings and zero totals")
        << 1 << true << QStringList{"Invoice No.", fin, "0.00", "0.00", "0.00", "0.00", "0.00"} << QStringList{};
    for (int sortBy : {0, 2, 3})
        QTest::addRow("empty, sort %d: page headings only", sortBy)
            << sortBy << true << QStringList{"Page 1 of 1"} << QStringList{"Invoice No.", fin, "0.00"};
}

void TestInvoicesListRpt::printsGroupsAndTotals()
{
    QFETCH(int, sortBy);
    QFETCH(bool, empty);
    QFETCH(QStringList, expected);
    QFETCH(QStringList, absent);
    expected = regionalDigitDates(regionalFigures(expected));
    absent = regionalDigitDates(regionalFigures(absent));
    InvoiceFixture f;
    TInvViewsDM views(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    // January 2010 has no invoices. The range runs for one calendar month: from + 1 month - 1 day,
    // so 12/01/2008 to 12/31/2008.
    const QDate from = empty ? QDate(2010, 1, 1) : QDate(2008, 12, 1);
    views.SelectInvoices(0, TInvViewsDM::InvoiceListOrder(sortBy), from, from.addMonths(1).addDays(-1));
    TCaptureSink sink;
    auto form = member(sortBy);
    // invokeMethod returns false if the form has no invokable PrintReport taking a QObject *,
    // which fails the test.
    QVERIFY(QMetaObject::invokeMethod(form.get(), "PrintReport", Q_ARG(QObject *, &views)));
    QCOMPARE(sink.reports.size(), 1);
    // Named from its title, as the print dialog offers it.
    const char *const titles[] = {"INVOICES (BY DATE)", "INVOICES (BY INVOICE NUMBER)", "INVOICES (BY CLIENT/DATE)",
                                  "INVOICES (BY CLIENT/PROJECT/DATE)"};
    QCOMPARE(sink.last().title, QString(titles[sortBy]));
    const QStringList texts = allTexts(sink);
    QString missing;
    QVERIFY2(inOrder(texts, expected, &missing), qPrintable(missing + " in " + texts.join('|')));
    for (const QString &a : absent)
        QVERIFY2(!texts.contains(a), qPrintable(a));
}

void TestInvoicesListRpt::longProjectNameWraps()
{
    InvoiceFixture f;
    const QString longName = "Warehouse shelving replacement and inventory system migration for the north annex";
    // Renames the project on invoice 5007 to a name too long for its column.
    f.db().exec("UPDATE Jobs SET JobName = ? WHERE ID = (SELECT JobId FROM Invoices WHERE InvNo = 5007)", {longName});
    TInvViewsDM views(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    views.SelectInvoices(0, TInvViewsDM::InvoiceListOrder(3), QDate(2008, 12, 1), QDate(2008, 12, 31));
    TCaptureSink sink;
    TInvoicesByClientJobRptForm form;
    form.PrintReport(views);
    const QStringList texts = allTexts(sink);
    QVERIFY(!texts.contains(longName));
    QStringList pieces;
    // Only texts longer than 3 characters that occur inside the name count as pieces, so short
    // texts do not match it by chance. Joining the pieces with spaces must give back the whole
    // name, so the wrap breaks at spaces and drops no word.
    for (const QString &t : texts)
        if (longName.contains(t) && t.size() > 3)
            pieces << t;
    QVERIFY2(pieces.size() >= 2, qPrintable(pieces.join('|')));
    QCOMPARE(pieces.join(' '), longName);
}

void TestInvoicesListRpt::multiCurrencyTotalsCarryTheBaseTemplate()
{
    InvoiceFixture f;
    BillingContext ctx = BillingContext::fromCompany(f.db());
    ctx.multiCurrency = true;
    ctx.CurrencyMem.clear();
    // A single base currency whose template is "US$ %". The totals below show % replaced by the
    // figure, and the bare 4,842.15 must then be gone.
    ctx.CurrencyMem << BillingCurrency{ctx.baseCurrencyId, "Dollar", "USD", "", 1.0, true, "US$ %"};
    TInvViewsDM views(f.company.companyDatabase(), ctx);
    views.SelectInvoices(0, TInvViewsDM::InvoiceListOrder(1), QDate(2008, 12, 1), QDate(2008, 12, 31));
    TCaptureSink sink;
    TInvoicesByNoRptForm form;
    form.PrintReport(views);
    const QStringList texts = allTexts(sink);
    QString missing;
    QVERIFY2(inOrder(texts, regionalFigures({"Final Totals:", "US$ 4,443.75", "US$ 398.40", "US$ 0.00", "US$ 4,842.15", "US$ 2,079.65"}),
                     &missing),
             qPrintable(missing + " in " + texts.join('|')));
    QVERIFY(!texts.contains(regionalFigures("4,842.15")));
}

void TestInvoicesListRpt::projectNameAgainAtEachPageTop()
{
    InvoiceFixture f;
    TInvViewsDM views(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    views.SelectInvoices(0, TInvViewsDM::InvoiceListOrder(3), QDate(2008, 12, 1), QDate(2008, 12, 1));
    QCOMPARE(views.InvListMem.count(), 1); // 5007, 500.00
    const Record invoice = views.InvListMem.at(0).toRecord();
    // Copies invoice 5007 to 80 rows in all, enough for at least two pages.
    for (int i = 0; i < 79; ++i)
        views.InvListMem.append(invoice);
    TCaptureSink sink;
    TInvoicesByClientJobRptForm form;
    form.PrintReport(views);
    const TCaptureSink::Report &r = sink.last();
    QVERIFY(r.pageCount >= 2);
    int invoices = 0;
    for (int p = 1; p <= r.pageCount; ++p) {
        const QStringList texts = r.texts(p);
        invoices += int(texts.count("5007"));
        // Each page shows the project name exactly once, along with the client line and column
        // headings.
        QCOMPARE(texts.count("Monthly Support Agreement"), 1);
        QVERIFY(texts.contains("Client: Midland Parts Distributors"));
        QVERIFY(texts.contains("Invoice No."));
    }
    QCOMPARE(invoices, 80);
    const QStringList last = r.texts(r.pageCount);
    // The project total prints once, on the last page, as 80 × 500.00 = 40,000.00.
    QCOMPARE(last.count("Project Totals:"), 1);
    QVERIFY(last.contains(regionalFigures("40,000.00")));
}

QTEST_MAIN(TestInvoicesListRpt)
#include "tst_invoiceslistrpt.moc"
