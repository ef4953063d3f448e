/*
 * Tests TInvViewsDM, which lists the invoices of a date range with display totals, converted per
 * currency when that is on, and builds the company's unbilled work. It also tests TMastersDM's
 * client list. The module takes the company database and a BillingContext: fromCompany reads it
 * from the fixture database, while multiCurrency builds one by hand. SelectInvoices fills
 * InvListMem and BuildUnbilledWork fills WorkDtlMem. Each test edits the InvoiceFixture data with
 * SQL first, then checks the order and fields of those rows.
 */
#include "TestEngine.h"
#include "InvoiceFixture.h"
#include "RegionalNumbers.h"

#include "billing/InvViewsDM.h"
#include "billing/MastersDM.h"

#include <QtTest>

// The invoice list of a date range and the company's unbilled work.
class TestInvViewsDM : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void selectInvoices_data();
    void selectInvoices();
    void invoiceTotalsSingleCurrency();
    void invoiceLocalAmountsMultiCurrency();
    void unbilledWorkOrderAndNames();
    void unbilledItemsAlikeGoByEmployeeThenAsEntered();
    void unbilledWorkConversion_data();
    void unbilledWorkConversion();
    void clientList_data();
    void clientList();
};

namespace {

QList<int> invoiceNumbers(const TInvViewsDM &dm)
{
    // Collects the InvNo of each listed row, in list order.
    QList<int> nos;
    for (const db::Row &r : dm.InvListMem)
        nos << r.id(QStringLiteral("InvNo"));
    return nos;
}

BillingContext multiCurrency()
{
    BillingContext ctx;
    ctx.multiCurrency = true;
    ctx.baseCurrencyId = 1;
    // The true flag is set only on currency 1, the baseCurrencyId; currency 3's 0.0 rate drives
    // the rate-0 conversion case.
    ctx.CurrencyMem << BillingCurrency{1, "Dollar", "USD", "", 1.0, true, "$%"}
                    << BillingCurrency{2, "Euro", "EUR", "", 1.5, false, "E%"}
                    << BillingCurrency{3, "Broken", "BRK", "", 0.0, false, ""};
    return ctx;
}

} // namespace

void TestInvViewsDM::selectInvoices_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("thru");
    QTest::addColumn<int>("cltId");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QList<int>>("expected");
    const QDate dec1(2008, 12, 1), dec22(2008, 12, 22), dec31(2008, 12, 31);
    QTest::newRow("by date") << dec1 << dec31 << 0 << "Invoices.InvDate, Invoices.InvNo"
                             << QList<int>{5007, 5008, 5009, 5010};
    // Sorting by client name puts 5010 first and 5007 last, the reverse of their date order.
    QTest::newRow("by client name") << dec1 << dec31 << 0 << "Clients.CltName, Invoices.InvDate, Invoices.InvNo"
                                    << QList<int>{5010, 5008, 5009, 5007};
    // Client 1 limits the list to its two invoices; 0 means all clients.
    QTest::newRow("one client") << dec1 << dec31 << 1 << "Invoices.InvNo" << QList<int>{5008, 5009};
    // A one-day range includes invoices dated on both of its ends.
    QTest::newRow("both ends included") << dec22 << dec22 << 0 << "Invoices.InvNo" << QList<int>{5008, 5009, 5010};
    QTest::newRow("range without invoices") << QDate(2009, 1, 1) << QDate(2009, 1, 31) << 0 << "Invoices.InvNo"
                                            << QList<int>{};
}

void TestInvViewsDM::selectInvoices()
{
    QFETCH(QDate, from);
    QFETCH(QDate, thru);
    QFETCH(int, cltId);
    QFETCH(QString, orderBy);
    QFETCH(QList<int>, expected);
    InvoiceFixture f;
    TInvViewsDM dm(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    dm.SelectInvoices(cltId, orderBy, from, thru);
    QCOMPARE(invoiceNumbers(dm), expected);
}

void TestInvViewsDM::invoiceTotalsSingleCurrency()
{
    InvoiceFixture f;
    // A client that is gone still lists its invoice, without a name; the
    // voided one stays in the list.
    f.db().exec("UPDATE Invoices SET CltId = 99, TaxAmt = 12345, Balance = 12345678900 WHERE InvNo = 5010");
    f.db().exec("UPDATE Invoices SET Voided = 1 WHERE InvNo = 5007");
    TInvViewsDM dm(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    dm.SelectInvoices(0, "Invoices.InvNo", QDate(2008, 12, 1), QDate(2008, 12, 31));
    QCOMPARE(dm.InvListMem.count(), 4);
    const db::Row r5007 = dm.InvListMem.at(0);
    QVERIFY(r5007.flag("Voided"));
    const db::Row r5009 = dm.InvListMem.at(2);
    QCOMPARE(r5009.text("CltName"), QString("Harbor Lumber & Supply"));
    // InvTotal is 5009's full amount, while CvtBalance shows the 819.65 still owed.
    QCOMPARE(r5009.money("InvTotal"), f.money("1819.65"));
    QCOMPARE(r5009.money("CvtBalance"), f.money("819.65"));
    QCOMPARE(r5009.text("CvtBalanceStr"), regional("819.65"));
    // In single-currency mode no currency code is shown.
    QCOMPARE(r5009.text("CurrencyCode"), QString());
    const db::Row r5010 = dm.InvListMem.at(3);
    QCOMPARE(r5010.text("CltName"), QString());
    // The total keeps the unrounded tax (1260.00 + 1.2345), while the tax string shows it rounded
    // to 1.23.
    QCOMPARE(r5010.money("InvTotal"), f.money("1261.2345"));
    QCOMPARE(r5010.text("CvtBalanceStr"), regional("1,234,567.89"));
    QCOMPARE(r5010.text("CvtTaxAmtStr"), regional("1.23"));
}

void TestInvViewsDM::invoiceLocalAmountsMultiCurrency()
{
    InvoiceFixture f;
    // The stored rate 1.25 differs from the table's 1.5 for currency 2; the expected figures use
    // 1.25.
    f.db().exec("UPDATE Invoices SET CurrencyId = 2, ExchangeRate = 1.25 WHERE InvNo = 5009");
    // Currency 7 is absent from the context's table.
    f.db().exec("UPDATE Invoices SET CurrencyId = 7 WHERE InvNo = 5010");
    TInvViewsDM dm(f.company.companyDatabase(), multiCurrency());
    dm.SelectInvoices(1, "Invoices.InvNo", QDate(2008, 12, 1), QDate(2008, 12, 31));
    // Client 1's invoices by number are 5008 and 5009, so index 1 is 5009.
    const db::Row r = dm.InvListMem.at(1);
    QCOMPARE(r.text("CurrencyCode"), QString("EUR"));
    // 819.65 x 1.25 = 1024.5625, to the cent.
    QCOMPARE(r.money("CvtBalance"), f.money("1024.56"));
    QCOMPARE(r.text("CvtBalanceStr"), regional("$1,024.56"));
    // The total is the invoice's one local figure, 1,819.65 converted whole
    // (2,274.5625); the time and expenses beside it add up to it, the
    // largest part giving back the cent their own roundings (1,804.6875 and
    // 469.875) put on.
    QCOMPARE(r.money("CvtTimeLogAmt"), f.money("1804.68"));
    QCOMPARE(r.money("CvtExpensesAmt"), f.money("469.88"));
    QCOMPARE(r.money("CvtInvTotal"), f.money("2274.56"));
    // Balance itself stays in the invoice's own figures.
    QCOMPARE(r.money("Balance"), f.money("819.65"));
    // A currency the table lacks keeps the stored rate and names no code.
    dm.SelectInvoices(5, "Invoices.InvNo", QDate(2008, 12, 1), QDate(2008, 12, 31));
    QCOMPARE(dm.InvListMem.at(0).text("CurrencyCode"), QString());
    QCOMPARE(dm.InvListMem.at(0).text("CvtBalanceStr"), regional("$1,260.00"));
}

void TestInvViewsDM::unbilledWorkOrderAndNames()
{
    InvoiceFixture f;
    // Marking all fixture work billed leaves only the rows added below as unbilled.
    f.db().exec("UPDATE TimeLog SET Billed = 1");
    f.db().exec("UPDATE Expenses SET Billed = 1");
    f.db().exec("UPDATE VenExps SET Billed = 1");
    const QDate d(2031, 3, 10);
    const int venExp = f.addExpense("VenExps", 2, 0, d.addDays(-9), 1, 40);
    const int empExp = f.addExpense("Expenses", 2, 0, d.addDays(5), 1, 30);
    const int late = f.addTimeLog(2, 0, d.addDays(3), 1, 100, 2);
    const int early = f.addTimeLog(2, 0, d, 2, 100, 2);
    // An item whose Billed mark was never set is still unbilled work.
    f.db().exec("UPDATE TimeLog SET Billed = NULL WHERE ID = ?", {early});
    // Task 777 has no TaskCode row, so its log shows no task description but keeps its TaskID.
    const int gone = f.addTimeLog(2, 0, d, 1, 50, 777);
    // Job 888 and client 999 are not in the fixture.
    const int lostProject = f.addTimeLog(2, 888, d, 1, 10, 2);
    const int lostClient = f.addTimeLog(999, 0, d, 1, 10, 2);

    TInvViewsDM dm(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    dm.BuildUnbilledWork();
    QStringList rows;
    for (const db::Row &r : dm.WorkDtlMem)
        rows << QStringLiteral("%1 %2 %3|%4|%5|%6")
                    .arg(r.id("ID"))
                    .arg(r.id("TypeRecord"))
                    .arg(r.text("CltName"), r.text("JobName"), r.text("TaskDescr"))
                    .arg(r.id("TaskID"));
    const QString clt = "Whitfield & Kerr CPAs";
    const QString task2 = f.db().scalar("SELECT Descr FROM TaskCode WHERE ID = 2").toString();
    // Traced: the unknown client sorts before Whitfield & Kerr. Within the client, no-project rows
    // come first, with time before the employee expense and then the vendor expense whatever their
    // dates. Time logs go by task description, the empty one for 777 first, then by date, and the
    // unknown-project row is last.
    QCOMPARE(rows, QStringList({
        QStringLiteral("%1 1 <<<UNKNOWN CLIENT>>>||%2|2").arg(lostClient).arg(task2),
        QStringLiteral("%1 1 %2|||777").arg(gone).arg(clt),
        QStringLiteral("%1 1 %2||%3|2").arg(early).arg(clt, task2),
        QStringLiteral("%1 1 %2||%3|2").arg(late).arg(clt, task2),
        QStringLiteral("%1 2 %2|||999999999").arg(empExp).arg(clt),
        QStringLiteral("%1 3 %2|||999999999").arg(venExp).arg(clt),
        QStringLiteral("%1 1 %2|<<<UNKNOWN PROJECT>>>|%3|2").arg(lostProject).arg(clt, task2),
    }));
    // Index 2 is the early log: 2 units at 100 give 200.00.
    const db::Row first = dm.WorkDtlMem.at(2);
    QCOMPARE(first.real("UnitsBilled"), 2.0);
    QCOMPARE(first.money("AmtBilled"), f.money("200"));
    // Initials come from the log's employee, here employee 1; the vendor expense at index 5 has
    // none.
    QCOMPARE(first.text("Initials"), f.db().scalar("SELECT Initials FROM Employee WHERE ID = 1").toString());
    QCOMPARE(dm.WorkDtlMem.at(5).text("Initials"), QString());
}

// Time logs alike in client, project, task, day and text: by employee, then
// in the order they were entered.
void TestInvViewsDM::unbilledItemsAlikeGoByEmployeeThenAsEntered()
{
    InvoiceFixture f;
    f.db().exec("UPDATE TimeLog SET Billed = 1");
    f.db().exec("UPDATE Expenses SET Billed = 1");
    f.db().exec("UPDATE VenExps SET Billed = 1");
    const QDate d(2031, 3, 10);
    // The last argument is the employee: the b logs belong to 2 and the a logs to 1, entered in
    // the order b1, a1, b2, a2.
    const int b1 = f.addTimeLog(2, 0, d, 1, 10, 2, 0.0, 2);
    const int a1 = f.addTimeLog(2, 0, d, 2, 10, 2, 0.0, 1);
    const int b2 = f.addTimeLog(2, 0, d, 3, 10, 2, 0.0, 2);
    const int a2 = f.addTimeLog(2, 0, d, 4, 10, 2, 0.0, 1);
    // Entered later, but never marked: read first through the Billed index.
    f.db().exec("UPDATE TimeLog SET Billed = NULL WHERE ID IN (?, ?)", {a2, b2});
    TInvViewsDM dm(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    dm.BuildUnbilledWork();
    QList<int> ids;
    for (const db::Row &r : dm.WorkDtlMem)
        ids << r.id("ID");
    // Employee 1's logs come first and each pair keeps its entry order, so the result does not
    // follow the order in which rows are read.
    QCOMPARE(ids, QList<int>({a1, a2, b1, b2}));
}

void TestInvViewsDM::unbilledWorkConversion_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("itemCurrency");
    QTest::addColumn<int>("clientCurrency");
    QTest::addColumn<QString>("amount");
    // In single-currency mode the amount is never converted.
    QTest::newRow("single currency") << false << 2 << 1 << "100.00";
    // The item and the client share a currency, so nothing is converted even though the table
    // lacks it.
    QTest::newRow("client's own currency, unknown to the table") << true << 9 << 9 << "100.00";
    // 100 euros at 1.5 become 150.00 in the base currency.
    QTest::newRow("foreign into base") << true << 2 << 1 << "150.00";
    // 100 dollars over the euro's 1.5 is 66.666..., rounded to 66.67.
    QTest::newRow("base into foreign") << true << 1 << 2 << "66.67";
    // A client currency with rate 0 leaves the amount unconverted at 100.00.
    QTest::newRow("client currency rate 0") << true << 2 << 3 << "100.00";
    // An item currency missing from the table also leaves 100.00.
    QTest::newRow("item currency unknown") << true << 8 << 1 << "100.00";
}

void TestInvViewsDM::unbilledWorkConversion()
{
    QFETCH(bool, multi);
    QFETCH(int, itemCurrency);
    QFETCH(int, clientCurrency);
    QFETCH(QString, amount);
    InvoiceFixture f;
    f.db().exec("UPDATE TimeLog SET Billed = 1");
    f.db().exec("UPDATE Expenses SET Billed = 1");
    f.db().exec("UPDATE VenExps SET Billed = 1");
    f.db().exec("UPDATE Clients SET DefaultCurrencyId = ? WHERE ID = 3", {clientCurrency});
    // One expense of 100 for client 3 is the only unbilled item; its currency is set just after.
    const int id = f.addExpense("Expenses", 3, 0, QDate(2031, 1, 1), 1, 100);
    f.db().exec("UPDATE Expenses SET BillingCurrencyId = ? WHERE ID = ?", {itemCurrency, id});
    BillingContext ctx = multiCurrency();
    // Only the multiCurrency switch varies; the currency table is the same in every row.
    ctx.multiCurrency = multi;
    TInvViewsDM dm(f.company.companyDatabase(), ctx);
    dm.BuildUnbilledWork();
    QCOMPARE(dm.WorkDtlMem.count(), 1);
    QCOMPARE(dm.WorkDtlMem.at(0).money("AmtBilled"), f.money(amount.toLatin1().constData()));
}

void TestInvViewsDM::clientList_data()
{
    QTest::addColumn<bool>("withAll");
    QTest::addColumn<bool>("activeOnly");
    QTest::addColumn<bool>("noClients");
    QTest::addColumn<QStringList>("expected");
    // Active-only drops client 3; "< ALL Clients >" with id 0 comes first, then the names in
    // alphabetical order.
    QTest::newRow("active with all") << true << true << false
                                     << QStringList{"< ALL Clients >:0", "Bluewater Printing:5",
                                                    "Harbor Lumber & Supply:1"};
    QTest::newRow("every client") << false << false << false
                                  << QStringList{"Bluewater Printing:5", "Granite Ridge Stone Co.:3",
                                                 "Harbor Lumber & Supply:1"};
    // The ALL entry appears even when there are no clients.
    QTest::newRow("no clients, with all") << true << true << true << QStringList{"< ALL Clients >:0"};
    QTest::newRow("no clients") << false << false << true << QStringList{};
}

void TestInvViewsDM::clientList()
{
    QFETCH(bool, withAll);
    QFETCH(bool, activeOnly);
    QFETCH(bool, noClients);
    QFETCH(QStringList, expected);
    InvoiceFixture f;
    // Leaves clients 1, 3 and 5, or none at all.
    f.db().exec(noClients ? "DELETE FROM Clients" : "DELETE FROM Clients WHERE ID IN (2, 4, 6)");
    // Client 3 becomes the one inactive client.
    f.db().exec("UPDATE Clients SET Active = 0 WHERE ID = 3");
    TMastersDM masters(f.company.companyDatabase());
    TMastersDM::ClientItems items;
    masters.FillClientList(items, withAll, activeOnly);
    QStringList got;
    // Each item is a text and id pair.
    for (const auto &[text, id] : items)
        got << QStringLiteral("%1:%2").arg(text).arg(id);
    QCOMPARE(got, expected);
}

QTEST_GUILESS_MAIN(TestInvViewsDM)
#include "tst_invviewsdm.moc"
