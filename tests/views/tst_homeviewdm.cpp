/*
 * Checks the figures the client home view builds (unbilled time, time billed in a date range and
 * open A/R per client, plus a total row) against the sample company and against rows each case
 * adds for itself. Most cases call BuildClientHomeView on a TViewsDM and read rows back from
 * CltHomeMem by client id. Some cases build the view model from the company object, others from
 * the database and a hand-made AcctContext. Rows a case adds are dated 2030 or later or given IDs
 * above 800, so cleanup can remove them after each case while the 2008 sample data stays as it is.
 */
#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/ConvertDM.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"
#include "views/ViewsDM.h"

#include <QtTest>

// The client home view's figures over the sample company (time logged
// August to December 2008) and over a few rows of our own.
class TestHomeViewDM : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void sampleFiguresPerClient_data();
    void sampleFiguresPerClient();
    void totalRowSumsTheClients();
    void rangeMovesOnlyBilledTime();
    void multiCurrencyConvertsEachItem_data();
    void multiCurrencyConvertsEachItem();
    void unsetBilledMarkCountsAsUnbilled();
    void openItemsComingToNothingShowZero_data();
    void openItemsComingToNothingShowZero();
    void ratesAreRealNumbers();
    void noClientsLeavesOnlyTheTotal();
    void sameFiguresWithAndWithoutUnbilledIndex_data();
    void sameFiguresWithAndWithoutUnbilledIndex();

private:
    db::Database &db() { return m_kv->KVAcctDatabase.db(); }
    // Builds the accounting context from the company, then forces the multi-currency switch and
    // empty settings. Cases can then run both currency modes on the same file without touching the
    // company's flag.
    AcctContext context(bool multi) const
    {
        AcctContext c = AcctContext::from(*m_kv);
        c.multiCurrency = multi;
        // Made for the case by hand: it does not follow the company's
        // settings as they change in the file.
        c.settings = SettingsSource();
        return c;
    }
    // Index of the client's row in the last built view, found by CltId; a negative result means
    // the client has no row.
    int row(const TViewsDM &dm, int cltId) const
    {
        return dm.CltHomeMem.locate({QStringLiteral("CltId")}, {cltId});
    }
    // Adds an active client and returns the ID the database gives it. Cases use it for the client
    // whose rows they add, so no sample client's figures change.
    int client(const QString &name)
    {
        Record r;
        r.setValue("CltName", name);
        r.setValue("Active", true);
        return int(db().insert("Clients", r));
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kv;
};

void TestHomeViewDM::initTestCase()
{
    korvel::initCoreResources();
    m_env = std::make_unique<TestEnv>();
    m_kv = std::make_unique<TKVAcctDM>();
    installFirstCompany(*m_kv, true);
}

// Runs after every case and removes only what cases add: time and open items dated 2030 or later,
// and clients and currencies numbered above 801. The sample company's 2008 rows and low IDs stay
// for the next case.
void TestHomeViewDM::cleanup()
{
    db().exec("DELETE FROM TimeLog WHERE LogDate >= '2030-01-01'");
    db().exec("DELETE FROM ArOpen WHERE TransDate >= '2030-01-01'");
    db().exec("DELETE FROM Clients WHERE ID > 800");
    db().exec("DELETE FROM Currency WHERE ID > 800");
}

void TestHomeViewDM::sampleFiguresPerClient_data()
{
    QTest::addColumn<int>("cltId");
    QTest::addColumn<QVariant>("wip");
    QTest::addColumn<QVariant>("billed");
    QTest::addColumn<QVariant>("ar");
    // amounts in ten-thousandths; an invalid QVariant is an empty field
    const QVariant none;
    // Client 1 has all three figures. Client 5 has A/R equal to its billed amount. Client 4 is
    // fully paid, so A/R stays empty and is not zero. Client 2 has only unbilled time. Client 6
    // has no row under any field.
    QTest::newRow("1 billed and open") << 1 << QVariant(4312500) << QVariant(26837500) << QVariant(8196500);
    QTest::newRow("5 billed in full, all open") << 5 << QVariant(5937500) << QVariant(12600000) << QVariant(12600000);
    QTest::newRow("4 billed, paid") << 4 << QVariant(2100000) << QVariant(5000000) << none;
    QTest::newRow("2 only unbilled") << 2 << QVariant(9250000) << none << none;
    QTest::newRow("6 nothing at all") << 6 << none << none << none;
}

void TestHomeViewDM::sampleFiguresPerClient()
{
    TViewsDM dm(*m_kv);
    dm.BuildClientHomeView(true, QDate(2008, 8, 1), QDate(2008, 12, 31));
    QFETCH(int, cltId);
    QFETCH(QVariant, wip);
    QFETCH(QVariant, billed);
    QFETCH(QVariant, ar);
    const int at = row(dm, cltId);
    QVERIFY(at >= 0);
    const Record r = dm.CltHomeMem.at(at).toRecord();
    QCOMPARE(r.text("CltName"), db().scalar("SELECT CltName FROM Clients WHERE ID = ?", {cltId}).toString());
    // An invalid expectation means the field must be null, not zero. Otherwise the raw
    // ten-thousandths must match exactly, so a rounding difference of one unit fails.
    const auto check = [&](const char *field, const QVariant &expected) {
        if (!expected.isValid())
            QVERIFY2(r.isNull(field), field);
        else
            QCOMPARE(r.money(field).raw(), expected.toLongLong());
    };
    check("WipAmt", wip);
    check("AmtBilled", billed);
    check("ArBalance", ar);
}

void TestHomeViewDM::totalRowSumsTheClients()
{
    TViewsDM dm(*m_kv);
    dm.BuildClientHomeView(true, QDate(2008, 8, 1), QDate(2008, 12, 31));
    // Counts every client, active or not, because the view is expected to list each one.
    const int clients = db().scalar("SELECT COUNT(*) FROM Clients").toInt();
    // One row per client plus the total row, which comes last at index clients.
    QCOMPARE(dm.CltHomeMem.count(), clients + 1);
    const Record total = dm.CltHomeMem.at(clients).toRecord();
    QCOMPARE(total.text("CltName"), QString("TOTAL ALL CLIENTS   "));
    QVERIFY(total.isNull("CltId"));
    // Each field of the total must equal the sum of the client rows above it. The sum must be
    // non-zero, so an all-empty view cannot pass by summing nothing.
    for (const char *f : {"WipAmt", "AmtBilled", "ArBalance"}) {
        Money sum;
        for (int i = 0; i < clients; ++i)
            sum += dm.CltHomeMem.at(i).money(f);
        QCOMPARE(total.money(f), sum);
        QVERIFY2(sum != Money(), f);
    }
    // Without the total row, only the clients by name.
    dm.BuildClientHomeView(false, QDate(2008, 8, 1), QDate(2008, 12, 31));
    // With the total off there is one row per client, and the rows are sorted ascending by name.
    QCOMPARE(dm.CltHomeMem.count(), clients);
    for (int i = 1; i < clients; ++i)
        QVERIFY(dm.CltHomeMem.at(i - 1).text("CltName") <= dm.CltHomeMem.at(i).text("CltName"));
}

// Billed time counts by the day it was worked, whatever the invoice date;
// unbilled time counts whatever its date.
void TestHomeViewDM::rangeMovesOnlyBilledTime()
{
    // The new client isolates the range rule from the sample figures. Every row has the same
    // DateBilled, so only LogDate can decide the range.
    const int c = client("Zeta Range Co");
    const auto log = [&](const char *day, qint64 amount, bool billed) {
        db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, AmtBilled, Billed, DateBilled, "
                  "BillingCurrencyId, BillingExchangeRate) VALUES (1, ?, 0, ?, ?, ?, '2031-09-30', 1, 1.0)",
                  {c, QString(day), amount, billed});
    };
    // For 1 to 31 March 2031, both end days count: 100.00 + 2.00 gives 1020000 raw. The 1 April
    // row is outside the range. The unbilled 2030 row counts whatever the range.
    log("2031-03-01", 1000000, true);
    log("2031-03-31", 20000, true);
    log("2031-04-01", 3000000, true);
    log("2030-01-05", 4000000, false);
    TViewsDM dm(*m_kv);
    dm.BuildClientHomeView(true, QDate(2031, 3, 1), QDate(2031, 3, 31));
    Record r = dm.CltHomeMem.at(row(dm, c)).toRecord();
    QCOMPARE(r.money("AmtBilled"), Money::fromRaw(1020000));
    QCOMPARE(r.money("WipAmt"), Money::fromRaw(4000000));
    QVERIFY(r.isNull("ArBalance"));

    // A one-day range takes only the 1 April billed row, 300.00. Unbilled time stays at 400.00.
    dm.BuildClientHomeView(true, QDate(2031, 4, 1), QDate(2031, 4, 1));
    r = dm.CltHomeMem.at(row(dm, c)).toRecord();
    QCOMPARE(r.money("AmtBilled"), Money::fromRaw(3000000));
    QCOMPARE(r.money("WipAmt"), Money::fromRaw(4000000));

    // No billed time in January 2032 leaves AmtBilled null, but the client still has a row.
    dm.BuildClientHomeView(true, QDate(2032, 1, 1), QDate(2032, 1, 31));
    QVERIFY(dm.CltHomeMem.at(row(dm, c)).isNull("AmtBilled"));
}

void TestHomeViewDM::multiCurrencyConvertsEachItem_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<qint64>("wip");
    QTest::addColumn<qint64>("billed");
    QTest::addColumn<qint64>("ar");
    // unbilled 100.00 in a currency at 1.25 today, 100.00 in a currency no
    // longer in the table; billed 100.00 stored at 1.5 and three times 0.005
    // at 1.5 (0.0075 each, rounded to 0.01 before it is summed);
    // an open item of 10.00 stored at 2.0
    QTest::newRow("multi-currency") << true << qint64(2250000) << qint64(1500000 + 300) << qint64(200000);
    QTest::newRow("single currency") << false << qint64(2000000) << qint64(1000000 + 150) << qint64(100000);
}

void TestHomeViewDM::multiCurrencyConvertsEachItem()
{
    QFETCH(bool, multi);
    QFETCH(qint64, wip);
    QFETCH(qint64, billed);
    QFETCH(qint64, ar);
    const int c = client("Zeta Currency Co");
    const auto log = [&](qint64 amount, bool isBilled, int currencyId, double rate) {
        db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, AmtBilled, Billed, BillingCurrencyId, "
                  "BillingExchangeRate) VALUES (1, ?, 0, '2031-03-05', ?, ?, ?, ?)",
                  {c, amount, isBilled, currencyId, rate});
    };
    // Unbilled rows carry rate 1.1. The expected figures show that the stored rate is ignored for
    // them: currency 70 uses the context's 1.25, and currency 99, which is not in the context,
    // counts at 1.
    log(1000000, false, 70, 1.1);
    log(1000000, false, 99, 1.1);
    log(1000000, true, 70, 1.5);
    for (int i = 0; i < 3; ++i)
        log(50, true, 70, 1.5);
    db().exec("INSERT INTO ArOpen (CltId, TransDate, TypeTrans, DocNo, Amt, Balance, CurrencyId, ExchangeRate) "
              "VALUES (?, '2031-03-05', 1, '009999', 100000, 100000, 70, 2.0)",
              {c});
    // The context's currency list holds only currency 70. Its rate therefore comes from this case
    // and not from the company's currency table.
    AcctContext ctx = context(multi);
    CurrencyInfo cur;
    cur.id = 70;
    cur.exchangeRate = 1.25;
    ctx.currencies = {cur};
    TViewsDM dm(db(), ctx);
    dm.BuildClientHomeView(true, QDate(2031, 3, 1), QDate(2031, 3, 31));
    const Record r = dm.CltHomeMem.at(row(dm, c)).toRecord();
    QCOMPARE(r.money("WipAmt").raw(), wip);
    QCOMPARE(r.money("AmtBilled").raw(), billed);
    QCOMPARE(r.money("ArBalance").raw(), ar);
}

// A time log whose billed mark was never set is unbilled work, as in every
// other unbilled figure of the program.
void TestHomeViewDM::unsetBilledMarkCountsAsUnbilled()
{
    TViewsDM dm(*m_kv);
    dm.BuildClientHomeView(false, QDate(2008, 8, 1), QDate(2008, 12, 31));
    // Client 1 must have non-zero unbilled time in the sample range, as checked at the end, or the
    // comparison would prove nothing.
    const Money before = dm.CltHomeMem.at(row(dm, 1)).money("WipAmt");
    const QVariant id = db().scalar("SELECT ID FROM TimeLog WHERE CltID = 1 AND Billed = 0 LIMIT 1");
    // One unbilled row of client 1 loses its billed mark. Unbilled time must not change when
    // Billed is NULL instead of 0.
    db().exec("UPDATE TimeLog SET Billed = NULL WHERE ID = ?", {id});
    dm.BuildClientHomeView(false, QDate(2008, 8, 1), QDate(2008, 12, 31));
    const Money after = dm.CltHomeMem.at(row(dm, 1)).money("WipAmt");
    // The mark is restored before the comparison. A failing QCOMPARE returns at once, and without
    // this the changed row would reach later cases.
    db().exec("UPDATE TimeLog SET Billed = 0 WHERE ID = ?", {id});
    QCOMPARE(after, before);
    QVERIFY(before != Money());
}

void TestHomeViewDM::openItemsComingToNothingShowZero_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QList<qint64>>("balances");
    QTest::addColumn<bool>("empty");
    for (const bool multi : {false, true}) {
        const char *kind = multi ? "multi-currency" : "single currency";
        // A settled item is stored with a non-zero amount and a zero balance, so only the balance
        // comes to nothing.
        QTest::addRow("%s: a settled item", kind) << multi << QList<qint64>{0} << false;
        // Two items whose balances cancel: 125.00 and -125.00 sum to 0.
        QTest::addRow("%s: invoice and credit", kind) << multi << QList<qint64>{1250000, -1250000} << false;
        QTest::addRow("%s: no open items", kind) << multi << QList<qint64>{} << true;
    }
}

// A client with open items shows their balance even when it is nothing; only
// a client without any keeps the field empty.
void TestHomeViewDM::openItemsComingToNothingShowZero()
{
    QFETCH(bool, multi);
    QFETCH(QList<qint64>, balances);
    QFETCH(bool, empty);
    const int c = client("Zeta Settled Co");
    // A zero balance gets Amt 50.00. Any other balance is stored with Amt equal to Balance.
    for (qint64 b : balances)
        db().exec("INSERT INTO ArOpen (CltId, TransDate, TypeTrans, DocNo, Amt, Balance, CurrencyId, ExchangeRate) "
                  "VALUES (?, '2031-03-05', 1, '009998', ?, ?, 1, 1.0)",
                  {c, b == 0 ? 500000 : b, b});
    TViewsDM dm(db(), context(multi));
    dm.BuildClientHomeView(true, QDate(2031, 3, 1), QDate(2031, 3, 31));
    const Record r = dm.CltHomeMem.at(row(dm, c)).toRecord();
    QCOMPARE(r.isNull("ArBalance"), empty);
    // Null or zero, the balance reads as zero Money, so only the isNull check above tells the two
    // cases apart.
    QCOMPARE(r.money("ArBalance"), Money());
    // The sample's own balances are untouched: the total is theirs.
    QCOMPARE(dm.CltHomeMem.at(dm.CltHomeMem.count() - 1).money("ArBalance"), Money::fromRaw(20796500));
}

// Exchange rates are read as the real numbers they are, from the currency
// table and from each item: 1,000.00 at 1.234567 is 1,234.57, where a rate
// cut to four decimals would give 1,234.60.
void TestHomeViewDM::ratesAreRealNumbers()
{
    db().exec("INSERT INTO Currency (ID, Descr, Symbol, ExchangeRate) VALUES (870, 'Six Places', 'SIX', 1.234567)");
    // The currency is in the loaded currencies only while the context is taken. It is then removed
    // from the table and the memory reloaded, so the figures below have to take the rate from the
    // context.
    m_kv->LoadCurrencyMem();
    const AcctContext ctx = context(true);
    db().exec("DELETE FROM Currency WHERE ID = 870");
    m_kv->LoadCurrencyMem();
    const int c = client("Zeta Rate Co");
    const auto log = [&](bool billed, double rate) {
        db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, AmtBilled, Billed, BillingCurrencyId, "
                  "BillingExchangeRate) VALUES (1, ?, 0, '2031-03-05', 10000000, ?, 870, ?)",
                  {c, billed, rate});
    };
    // 1,000.00 unbilled × 1.234567 = 1,234.567, which rounds to 1,234.57, or 12345700 raw. The
    // same figure is expected from the billed row and the open item, which each carry the rate
    // themselves.
    log(false, 1.0);      // at the currency's rate today
    log(true, 1.234567);  // at the rate stored when billed
    db().exec("INSERT INTO ArOpen (CltId, TransDate, TypeTrans, DocNo, Amt, Balance, CurrencyId, ExchangeRate) "
              "VALUES (?, '2031-03-05', 1, '009997', 10000000, 10000000, 870, 1.234567)",
              {c});
    TViewsDM dm(db(), ctx);
    dm.BuildClientHomeView(false, QDate(2031, 3, 1), QDate(2031, 3, 31));
    const Record r = dm.CltHomeMem.at(row(dm, c)).toRecord();
    for (const char *f : {"WipAmt", "AmtBilled", "ArBalance"})
        QCOMPARE(r.money(f), Money::fromRaw(12345700));
}

void TestHomeViewDM::noClientsLeavesOnlyTheTotal()
{
    db::Transaction t(db()); // rolled back: the sample clients come back
    db().exec("DELETE FROM Clients");
    TViewsDM dm(*m_kv);
    dm.BuildClientHomeView(true, QDate(2008, 8, 1), QDate(2008, 12, 31));
    // With no clients, only the total row remains, and each of its amounts is zero Money.
    QCOMPARE(dm.CltHomeMem.count(), 1);
    QCOMPARE(dm.CltHomeMem.at(0).text("CltName"), QString("TOTAL ALL CLIENTS   "));
    for (const char *f : {"WipAmt", "AmtBilled", "ArBalance"})
        QCOMPARE(dm.CltHomeMem.at(0).money(f), Money());
}

void TestHomeViewDM::sameFiguresWithAndWithoutUnbilledIndex_data()
{
    QTest::addColumn<bool>("multi");
    QTest::newRow("single currency") << false;
    QTest::newRow("multi-currency") << true;
}

// The unbilled are read through an index of their own where the company has
// it (made new, or brought up to date), through the Billed index where it
// has not (a company made before it): every figure the same, a billed mark
// never set still unbilled.
void TestHomeViewDM::sameFiguresWithAndWithoutUnbilledIndex()
{
    QFETCH(bool, multi);
    const int c = client("Zeta Index Co");
    const auto log = [&](qint64 amount, const QVariant &billed, int currencyId, double rate) {
        db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, AmtBilled, Billed, BillingCurrencyId, "
                  "BillingExchangeRate) VALUES (1, ?, 0, '2031-03-05', ?, ?, ?, ?)",
                  {c, amount, billed, currencyId, rate});
    };
    // Two 100.00 rows and one 3.00 row with no billed mark, all in currency 70, plus a 5.00 row in
    // currency 1. The billed 200.00 row must not count as unbilled.
    log(1000000, 0, 70, 1.1);
    log(1000000, 0, 70, 1.1);
    log(30000, QVariant(), 70, 1.1);   // never marked
    log(50000, 0, 1, 1.0);
    log(2000000, 1, 70, 1.5);
    AcctContext ctx = context(multi);
    CurrencyInfo cur;
    cur.id = 70;
    cur.exchangeRate = 1.25;
    ctx.currencies.append(cur);
    // Renders every row of a view over a range wide enough for both the sample and the new rows.
    // This lets the three index states below be compared as whole text.
    const auto figures = [&] {
        TViewsDM dm(db(), ctx);
        dm.BuildClientHomeView(true, QDate(2008, 8, 1), QDate(2031, 12, 31));
        QStringList rows;
        for (int i = 0; i < dm.CltHomeMem.count(); ++i) {
            const db::Row r = dm.CltHomeMem.at(i);
            rows << QStringLiteral("%1 %2 %3 %4")
                        .arg(r.text("CltName"), r.text("WipAmt"), r.text("AmtBilled"), r.text("ArBalance"));
        }
        return rows;
    };
    const QString index = db::sqliteIndexName("TimeLog", "Unbilled");
    const auto hasIndex = [&] { return db().indexNames("TimeLog").contains(index, Qt::CaseInsensitive); };

    // A company made new has the unbilled index, so the first figures are read through it.
    QVERIFY(hasIndex());
    const QStringList made = figures();
    TViewsDM dm(db(), ctx);
    dm.BuildClientHomeView(false, QDate(2031, 3, 1), QDate(2031, 3, 31));
    // 2,030,000 unbilled at 1.25 (at 1 in one currency) and 5.00 at 1.
    QCOMPARE(dm.CltHomeMem.at(row(dm, c)).money("WipAmt").raw(), multi ? 2537500 + 50000 : 2080000);

    // Without the index, the view must fall back to another way of reading unbilled time and still
    // give the same text for every row.
    db().exec(QStringLiteral("DROP INDEX %1").arg(db::quoteIdentifier(index)));
    QVERIFY(!hasIndex());
    QCOMPARE(figures(), made);

    // Marks the file as an older version so that Upgrade runs its conversion. The conversion has
    // to recreate the index, and the figures must not change.
    db().exec("UPDATE Version SET VersionNo = '1.6.0'");
    TConvertDM(m_kv->KVAcctDatabase).Upgrade();
    QVERIFY(hasIndex());
    QCOMPARE(figures(), made);
}

QTEST_GUILESS_MAIN(TestHomeViewDM)
#include "tst_homeviewdm.moc"
