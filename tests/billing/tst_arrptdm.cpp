/*
 * Drives the accounts-receivable report module against an ArFixture database. Each test builds a
 * fresh fixture, may change or add rows with exec or addOpenItem, then gets a module from newDM
 * and checks what its loaders leave in memory tables. BuildAging fills AgingMem and TotalAgingMem
 * by client and bucket, and OpenSummaryArQry returns the open items behind them. SelectActivity,
 * SelectOpenItems and LoadClientPayments fill ArActyQry, CltArOpenQry and CRMem. Passing true to
 * newDM adds Cvt amounts converted at each row's own rate; with false, CvtBalance copies Balance.
 */
#include "TestEngine.h"
#include "ArFixture.h"
#include "RegionalNumbers.h"

#include <QtTest>

class TestArRptDM : public QObject
{
    Q_OBJECT
private slots:
    // Every slot below reads a database through ArFixture, so the whole class goes through this
    // skip check before any test runs.
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void agingBuckets_data();
    void agingBuckets();
    void summaryHasClientRowsThenTotal();
    void creditsReduceTheirOwnBucket();
    void noOpenItemsLeavesAgingEmpty();
    void sameNameClientsStaySeparate();
    void multiCurrencyConvertsAtTheRowsRate();
    void activitySelection_data();
    void activitySelection();
    void openItemsOfOneClient();
    void clientPayments();
    void paymentInTheLocalCurrencyAddsUp();
};

// Bucket columns in age order, so indexes 0 to 3 match the summaryBucket and detailBucket values
// in agingBuckets_data.
static const char *const kBucketFields[] = {"Current", "Days31to60", "Days61to90", "Days91Plus"};

// Each row gives the days from invoice to aging date, the expected bucket index for summary and
// detail, and the expected NoDays. The edges at 30, 60 and 90 are inclusive: 60 days stays in
// bucket 1 and 61 moves to bucket 2.
void TestArRptDM::agingBuckets_data()
{
    QTest::addColumn<int>("daysAfterInvoice"); // aging date minus the invoice date
    QTest::addColumn<int>("summaryBucket");
    QTest::addColumn<int>("detailBucket");
    QTest::addColumn<int>("noDays");
    QTest::newRow("same day") << 0 << 0 << 0 << 0;
    QTest::newRow("30 days") << 30 << 0 << 0 << 30;
    QTest::newRow("31 days") << 31 << 1 << 1 << 31;
    QTest::newRow("60 days") << 60 << 1 << 1 << 60;
    QTest::newRow("61 days") << 61 << 2 << 2 << 61;
    QTest::newRow("90 days") << 90 << 2 << 2 << 90;
    QTest::newRow("91 days") << 91 << 3 << 3 << 91;
    // Dated after the aging date: current and 0 days old in both rules.
    QTest::newRow("item 1 day after the aging date") << -1 << 0 << 0 << 0;
    QTest::newRow("item 45 days after the aging date") << -45 << 0 << 0 << 0;
    QTest::newRow("item 120 days after the aging date") << -120 << 0 << 0 << 0;
}

// Checks that the summary puts each client's whole balance in one bucket and leaves the others
// zero, and that the detail does the same for each item.
void TestArRptDM::agingBuckets()
{
    QFETCH(int, daysAfterInvoice);
    QFETCH(int, summaryBucket);
    QFETCH(int, detailBucket);
    QFETCH(int, noDays);
    ArFixture f;
    auto dm = f.newDM();
    // A negative count puts the aging date before the invoice date; -45 makes the item 45 days in
    // the future, which still counts as current with NoDays 0.
    const QDate agingDate = ArFixture::invoiceDate().addDays(daysAfterInvoice);

    // false asks for no total row, so only the two client rows are expected.
    dm->BuildAging(false, agingDate);
    QCOMPARE(dm->AgingMem.count(), 2);
    // Client 5, "Bluewater Printing", comes ahead of client 1; 1260.00 and 819.65 are their open
    // balances in the fixture.
    const struct { int clt; Money balance; } expected[] = {{5, money("1260.00")}, {1, money("819.65")}};
    for (int i = 0; i < 2; ++i) {
        const db::Row row = dm->AgingMem.at(i);
        QCOMPARE(row.id("CltID"), expected[i].clt);
        for (int b = 0; b < 4; ++b)
            QCOMPARE(row.money(kBucketFields[b]), b == summaryBucket ? expected[i].balance : Money());
        QCOMPARE(row.money("TotalAr"), expected[i].balance);
    }
    QCOMPARE(dm->AgingMem.at(0).text("CltName"), QString("Bluewater Printing"));

    // The detail query takes no date, so the aging date is set on the module before calling it.
    dm->AgingDate = agingDate;
    const db::MemTable &items = dm->OpenSummaryArQry();
    QCOMPARE(items.count(), 2);
    for (const db::Row &r : items) {
        QCOMPARE(r.integer("NoDays"), qint64(noDays));
        for (int b = 0; b < 4; ++b)
            QCOMPARE(r.money(kBucketFields[b]), b == detailBucket ? r.money("Balance") : Money());
    }
}

// With totals on, a third row named "TOTAL:" with a null client id sums the client rows: 1260.00 +
// 819.65 = 2079.65, all in Days31to60. The text columns come formatted the way regional() formats
// them.
void TestArRptDM::summaryHasClientRowsThenTotal()
{
    ArFixture f;
    auto dm = f.newDM();
    dm->BuildAging(true, QDate(2009, 2, 1)); // 41 days after the invoices
    QCOMPARE(dm->AgingMem.count(), 3);
    const db::Row total = dm->AgingMem.at(2);
    QCOMPARE(total.text("CltName"), QString("TOTAL:"));
    QVERIFY(total.isNull("CltID"));
    QCOMPARE(total.money("Days31to60"), money("2079.65"));
    QCOMPARE(total.text("TotalArStr"), regional("2,079.65"));
    QCOMPARE(total.text("CurrentStr"), regional("0.00"));
    QCOMPARE(dm->AgingMem.at(0).text("Days31to60Str"), regional("1,260.00"));
    QCOMPARE(dm->AgingMem.at(1).text("TotalArStr"), regional("819.65"));
    // The grand total is also kept as a single row in TotalAgingMem, and the BuildingAging flag is
    // down once the build returns.
    QCOMPARE(dm->TotalAgingMem.count(), 1);
    QCOMPARE(dm->TotalAgingMem.at(0).money("TotalAr"), money("2079.65"));
    QVERIFY(!dm->BuildingAging);

    // Rebuilding without totals drops the total row from AgingMem, yet TotalAgingMem still holds
    // its one row.
    dm->BuildAging(false, QDate(2009, 2, 1));
    QCOMPARE(dm->AgingMem.count(), 2);
    QCOMPARE(dm->TotalAgingMem.count(), 1);
}

// A credit of -1260.00 dated 121 days before the aging date lands in Days91Plus while the invoice
// stays in Current. Client 5's total nets to zero, and the grand total is left with client 1's
// 819.65.
void TestArRptDM::creditsReduceTheirOwnBucket()
{
    ArFixture f;
    f.addOpenItem(5, QDate(2008, 9, 1), "-1260.00", 1, 1.0, 2);
    auto dm = f.newDM();
    dm->BuildAging(false, QDate(2008, 12, 31));
    const db::Row blue = dm->AgingMem.at(0);
    QCOMPARE(blue.id("CltID"), 5);
    QCOMPARE(blue.money("Current"), money("1260.00"));
    QCOMPARE(blue.money("Days91Plus"), money("-1260.00"));
    QCOMPARE(blue.money("TotalAr"), Money());
    QCOMPARE(blue.text("TotalArStr"), regional("0.00"));
    QCOMPARE(dm->TotalAgingMem.at(0).money("TotalAr"), money("819.65"));
}

// With every balance set to zero, no client row and no total row appear, even though totals were
// asked for.
void TestArRptDM::noOpenItemsLeavesAgingEmpty()
{
    ArFixture f;
    f.db().exec("UPDATE ArOpen SET Balance = 0");
    auto dm = f.newDM();
    dm->BuildAging(true, QDate(2009, 1, 1));
    QVERIFY(dm->AgingMem.isEmpty());
    QVERIFY(dm->TotalAgingMem.isEmpty());
}

// Two clients share one name here, yet the summary gives each its own row, ordered by id within
// the name. Client 1 has 819.65 + 5.00 = 824.65, client 5 has 1260.00 + 10.00 = 1270.00, and the
// total is 2094.65.
void TestArRptDM::sameNameClientsStaySeparate()
{
    ArFixture f;
    f.db().exec("UPDATE Clients SET CltName = 'Bluewater Printing' WHERE ID = 1");
    // Interleaved by date: 1 and 5 on the 22nd, 5 on the 23rd, 1 on the 24th.
    f.addOpenItem(5, QDate(2008, 12, 23), "10.00");
    f.addOpenItem(1, QDate(2008, 12, 24), "5.00");
    auto dm = f.newDM();
    dm->BuildAging(true, QDate(2008, 12, 31));
    // One row a client, by name and then id; the total row last.
    QCOMPARE(dm->AgingMem.count(), 3);
    QCOMPARE(dm->AgingMem.at(0).id("CltID"), 1);
    QCOMPARE(dm->AgingMem.at(0).money("TotalAr"), money("824.65"));
    QCOMPARE(dm->AgingMem.at(1).id("CltID"), 5);
    QCOMPARE(dm->AgingMem.at(1).money("TotalAr"), money("1270.00"));
    QCOMPARE(dm->AgingMem.at(2).money("TotalAr"), money("2094.65"));

    // The detail walks them the same way: each client's items together.
    dm->AgingDate = QDate(2008, 12, 31);
    QList<int> clients;
    for (const db::Row &r : dm->OpenSummaryArQry())
        clients << r.id("CltId");
    QCOMPARE(clients, QList<int>({1, 1, 5, 5}));

    // And the activity: by name, client, then order of entry.
    dm->SelectActivity(0, QDate(2008, 12, 1), QDate(2008, 12, 31));
    QList<int> ids;
    for (const db::Row &r : dm->ArActyQry)
        ids << r.id("ID");
    QCOMPARE(ids, QList<int>({3, 4, 6, 7, 5, 1, 2}));
}

// Adds a second currency whose table rate is 9.0, plus a 100.00 euro item for client 5 at the
// row's own rate of 1.33335, then turns conversion on.
void TestArRptDM::multiCurrencyConvertsAtTheRowsRate()
{
    ArFixture f;
    f.db().exec("INSERT INTO Currency (ID, Descr, Symbol, InvDescr, ExchangeRate, BaseCurrencyFlag, CurrencySymbol) "
                "VALUES (2, 'Euro', 'EUR', 'Euros', 9.0, 0, '')");
    f.db().exec("UPDATE Currency SET CurrencySymbol = '$%' WHERE ID = 1");
    f.addOpenItem(5, QDate(2008, 12, 22), "100.00", 2, 1.33335);
    auto dm = f.newDM(true);
    dm->BuildAging(false, QDate(2008, 12, 31));
    // 133.335 rounded half away from zero; the table's rate of 9 is not used.
    QCOMPARE(dm->AgingMem.at(0).money("Current"), money("1393.34"));
    QCOMPARE(dm->AgingMem.at(0).text("CurrentStr"), regional("$1,393.34"));

    dm->AgingDate = QDate(2008, 12, 31);
    // A client id limits the detail to that client's two items, with the euro item second. Balance
    // keeps the foreign amount, while the Cvt columns carry 133.34.
    const db::MemTable &items = dm->OpenSummaryArQry(5);
    QCOMPARE(items.count(), 2);
    const db::Row euro = items.at(1);
    QCOMPARE(euro.text("CurrencyCode"), QString("EUR"));
    QCOMPARE(euro.text("CurrencyInvDescr"), QString("Euros"));
    QCOMPARE(euro.money("CvtBalance"), money("133.34"));
    QCOMPARE(euro.money("CvtCurrent"), money("133.34"));
    QCOMPARE(euro.money("Balance"), money("100.00"));

    // The switch off: twins are copies.
    auto plain = f.newDM(false);
    plain->AgingDate = QDate(2008, 12, 31);
    // With conversion off, the euro item's CvtBalance is just its 100.00 balance.
    QCOMPARE(plain->OpenSummaryArQry(5).at(1).money("CvtBalance"), money("100.00"));
}

// A client id of 0 or below selects every client. from and thru are both inclusive, as the one-day
// ranges show.
void TestArRptDM::activitySelection_data()
{
    QTest::addColumn<int>("cltId");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("thru");
    QTest::addColumn<QList<int>>("ids");
    // Bluewater Printing, Harbor Lumber & Supply, Midland Parts Distributors.
    QTest::newRow("all clients, by name then entry") << 0 << QDate(2008, 1, 1) << QDate(2008, 12, 31)
                                                     << QList<int>{5, 3, 4, 6, 7, 1, 2};
    QTest::newRow("negative id means all") << -1 << QDate(2008, 12, 15) << QDate(2008, 12, 15)
                                           << QList<int>{2};
    QTest::newRow("one client, both ends included") << 1 << QDate(2008, 12, 22) << QDate(2008, 12, 22)
                                                    << QList<int>{3, 4, 6, 7};
    // A range with no activity gives an empty list.
    QTest::newRow("nothing in range") << 4 << QDate(2009, 1, 1) << QDate(2009, 1, 31) << QList<int>{};
}

void TestArRptDM::activitySelection()
{
    QFETCH(int, cltId);
    QFETCH(QDate, from);
    QFETCH(QDate, thru);
    QFETCH(QList<int>, ids);
    ArFixture f;
    auto dm = f.newDM();
    dm->SelectActivity(cltId, from, thru);
    QList<int> got;
    for (const db::Row &r : dm->ArActyQry)
        got << r.id("ID");
    QCOMPARE(got, ids);
    // In every range here, type 2 rows read "Payment" and each other row reads "Invoice".
    for (const db::Row &r : dm->ArActyQry)
        QCOMPARE(r.text("TypeTransDescr"), r.id("TypeTrans") == 2 ? QString("Payment") : QString("Invoice"));
}

// The zero-balance item added here is left out, so the list holds the fixture's invoice and the
// -5.00 credit, with the credit first. Its type 7 has no description, so TypeTransDescr is empty.
void TestArRptDM::openItemsOfOneClient()
{
    ArFixture f;
    f.addOpenItem(1, QDate(2008, 12, 1), "0.00");
    f.addOpenItem(1, QDate(2008, 12, 1), "-5.00", 1, 1.0, 7);
    auto dm = f.newDM();
    dm->SelectOpenItems(1);
    QCOMPARE(dm->CltArOpenQry.count(), 2);
    QCOMPARE(dm->CltArOpenQry.at(0).money("Balance"), money("-5.00"));
    QCOMPARE(dm->CltArOpenQry.at(0).text("TypeTransDescr"), QString());
    QCOMPARE(dm->CltArOpenQry.at(1).text("DocNo"), QString("005009"));
    QCOMPARE(dm->CltArOpenQry.at(1).text("TypeTransDescr"), QString("Invoice"));
    QCOMPARE(dm->CltArOpenQry.at(1).text("CurrencyCode"), QString("USD"));
    // Unlike SelectActivity, id 0 here selects nothing, and the earlier result is cleared.
    dm->SelectOpenItems(0);
    QVERIFY(dm->CltArOpenQry.isEmpty());
}

// Loads the month's payments into CRMem, sorted by bank, currency, then date, and checks a
// discounted row whose Cvt amounts equal the originals. It then re-sorts by client name and shows
// that a month without payments empties the table.
void TestArRptDM::clientPayments()
{
    ArFixture f;
    f.db().exec("UPDATE ArActy SET DiscAmt = 100000 WHERE ID = 6");
    auto dm = f.newDM();
    dm->LoadClientPayments(QDate(2008, 12, 1), QDate(2008, 12, 31));
    QCOMPARE(dm->CRMem.count(), 3);
    // Bank, currency, date: the check of the 15th first.
    QCOMPARE(dm->CRMem.at(0).id("ID"), 2);
    const db::Row discounted = dm->CRMem.at(1);
    QCOMPARE(discounted.id("ID"), 6);
    QCOMPARE(discounted.text("AcctName"), QString("Main Street Bank - Operating"));
    QCOMPARE(discounted.money("AdjAmt"), money("72.50"));
    QCOMPARE(discounted.money("CvtAdjAmt"), money("72.50"));
    QCOMPARE(discounted.money("ArAmt"), money("1262.50"));
    QCOMPARE(discounted.money("CvtArAmt"), money("1262.50"));
    QCOMPARE(discounted.money("CvtCashAmt"), money("1200.00"));

    // With 1, the rows are ordered by client name, Harbor first and Midland last.
    dm->SortClientPayments(1);
    QCOMPARE(dm->CRMem.at(0).text("CltName"), QString("Harbor Lumber & Supply"));
    QCOMPARE(dm->CRMem.at(2).text("CltName"), QString("Midland Parts Distributors"));

    // Loading again replaces the earlier rows rather than adding to them.
    dm->LoadClientPayments(QDate(2009, 1, 1), QDate(2009, 1, 31));
    QVERIFY(dm->CRMem.isEmpty());
}

// A check in euros at 1.10 applied as 1,392.45 cash, 10.05 discount and
// 264.55 adjustment: each converted on its own (1,531.70, 11.06, 291.01),
// the amount taken off the account is their sum in the local currency too,
// 1,833.77, where 1,667.05 converted on its own would be 1,833.76.
void TestArRptDM::paymentInTheLocalCurrencyAddsUp()
{
    // Inserts one euro payment at 1.10, the same as the table's rate, then reads it back through
    // both loaders with conversion on.
    ArFixture f;
    f.db().exec("INSERT INTO Currency (ID, Descr, Symbol, InvDescr, ExchangeRate, BaseCurrencyFlag, CurrencySymbol) "
                "VALUES (2, 'Euro', 'EUR', 'Euros', 1.10, 0, '')");
    Record r;
    r.setValue("ArPaymentID", 90);
    r.setValue("BankID", 1);
    r.setValue("CltID", 1);
    r.setValue("TransDate", QDate(2009, 1, 9));
    r.setValue("TypeTrans", 2);
    r.setValue("DocNo", "4410");
    r.setValue("ApplyToNo", "005009");
    r.setValue("ApplyToType", 1);
    r.setValue("Amt", QVariant::fromValue(money("-1667.05")));
    r.setValue("CashAmt", QVariant::fromValue(money("1392.45")));
    r.setValue("DiscAmt", QVariant::fromValue(money("10.05")));
    r.setValue("AdjAmt", QVariant::fromValue(money("264.55")));
    r.setValue("CurrencyId", 2);
    r.setValue("ExchangeRate", 1.10);
    // insert returns the new row's id, which the activity check below matches.
    const int id = int(f.db().insert("ArActy", r));
    auto dm = f.newDM(true);

    dm->LoadClientPayments(QDate(2009, 1, 1), QDate(2009, 1, 31));
    QCOMPARE(dm->CRMem.count(), 1);
    const db::Row p = dm->CRMem.at(0);
    // 1,667.05 x 1.10 = 1,833.755: the payment's one local figure is
    // 1,833.76, where its parts converted each (1,531.70 + 11.06 + 291.01)
    // come to 1,833.77; the largest part gives the cent back.
    QCOMPARE(p.money("CvtCashAmt"), money("1531.69"));
    // CRMem shows discount and adjustment together: 11.06 + 291.01 = 302.07, and 1531.69 + 302.07
    // = 1833.76.
    QCOMPARE(p.money("CvtAdjAmt"), money("302.07"));
    QCOMPARE(p.money("CvtArAmt"), money("1833.76"));
    QCOMPARE(p.money("CvtAmt"), money("-1833.76"));

    // The activity view keeps discount and adjustment apart but shows the same reduced cash
    // figure, so its parts also add up to 1833.76.
    dm->SelectActivity(1, QDate(2009, 1, 1), QDate(2009, 1, 31));
    QCOMPARE(dm->ArActyQry.count(), 1);
    const db::Row a = dm->ArActyQry.at(0);
    QCOMPARE(a.id("ID"), id);
    QCOMPARE(a.money("CvtCashAmt"), money("1531.69"));
    QCOMPARE(a.money("CvtDiscAmt"), money("11.06"));
    QCOMPARE(a.money("CvtAdjAmt"), money("291.01"));
    QCOMPARE(a.money("CvtAmt"), money("-1833.76"));
}

QTEST_GUILESS_MAIN(TestArRptDM)
#include "tst_arrptdm.moc"
