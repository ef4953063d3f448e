/*
 * Checks that the sample company data loads as expected: row counts and IDs per table, client
 * settings, invoice totals, receivables, payments, time logs and billing columns. Most cases read
 * one shared company that initTestCase loads once through SampleCompany and never change it. Cases
 * that must change or break data build their own company: EmptyCompany gives a folder with every
 * table created and nothing loaded, and TestEnv plus SampleCompany give a fresh loaded copy. The
 * count, sum and ids helpers turn single SQL results into numbers, money and ID lists so each
 * check is one comparison.
 */
#include "TestEngine.h"
#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Schema.h"

#include <QtTest>
#include <memory>

using namespace db;

namespace {

// Turns decimal text such as "1262.50" into Money for the data tables. Bad text aborts the whole
// run through qFatal, so a typo in a table row cannot become a quiet zero.
Money money(const char *decimal)
{
    Money m;
    if (!Money::fromDecimalText(QString::fromLatin1(decimal), &m))
        qFatal("bad amount %s", decimal);
    return m;
}

// Returns the first value of the query as a 64-bit count. Callers pass plain SQL with ?
// placeholders bound from params.
qint64 count(Database &db, const QString &sql, const QVariantList &params = {})
{
    return db.scalar(sql, params).toLongLong();
}

// Sum of a money column as stored (ten-thousandths), 0 when no row matches.
Money sum(Database &db, const QString &sql, const QVariantList &params = {})
{
    return Money::fromRaw(db.scalar(sql, params).toLongLong());
}

// Lists every ID of a table in ascending order. The table name goes through quoteIdentifier
// because it is pasted into the SQL text, not bound as a parameter.
QList<int> ids(Database &db, const QString &table)
{
    QList<int> out;
    for (const Record &r : db.query(QString("SELECT ID FROM %1 ORDER BY ID").arg(db::quoteIdentifier(table))))
        out << r.id("ID");
    return out;
}

// Rows a fully loaded sample company holds, per table.
const QMap<QString, int> &sampleCounts()
{
    // Built once on first use and shared by rowCounts_data, failingTableStopsTheLoad and
    // loadingTwiceFailsAtTheFirstTable. rowCounts_data requires an entry here for every table in
    // the schema.
    static const QMap<QString, int> counts{
        {"ArActy", 7},   {"ArOpen", 2},   {"ArPymt", 3},    {"BankAcct", 1}, {"Checks", 0},   {"ChkDedct", 0},
        {"Clients", 6},  {"CltPhone", 8}, {"CltTypes", 8},  {"ConPhone", 2}, {"Contacts", 2}, {"Currency", 1},
        {"Deducts", 0},  {"Defaults", 1}, {"Employee", 2},  {"ExpCodes", 14}, {"Expenses", 3}, {"InvCmts", 0},
        {"InvDtl", 0},   {"Invoices", 4}, {"InvTypes", 0},  {"Jobs", 7},     {"Language", 0}, {"MiscInv", 0},
        {"MiscPay", 0},  {"NextNums", 1}, {"TaskCode", 13}, {"TimeLog", 31}, {"Vendors", 2},  {"VenExps", 3},
        {"Version", 1},
    };
    return counts;
}

// The sample tables in the order they are loaded.
const QStringList kLoadOrder{"ArActy",   "ArOpen",   "ArPymt",   "BankAcct", "Clients",  "CltPhone", "CltTypes",
                             "ConPhone", "Contacts", "Employee", "ExpCodes", "Expenses", "Invoices", "Jobs",
                             "NextNums", "TaskCode", "TimeLog",  "Vendors",  "VenExps"};

// A data folder with every table created and nothing loaded yet.
struct EmptyCompany
{
    // Declared first so the temporary environment exists before the database is placed in it.
    TestEnv env;
    FolderDatabase database{datafiles::companyDataFileName()};
    // Holds a reference to database, so it must stay declared after it: members are built in
    // declaration order.
    TCreateDM dm{database};

    // Creates the Data1 folder and then every table in it, so a test can seed rows before calling
    // LoadSampleData.
    EmptyCompany()
    {
        dm.CreateDataFolder(env.path("Data1"));
        dm.CreateAllTables();
    }
    Database &db() { return database.db(); }
};

} // namespace

// Read-only checks use the shared loaded company. Any case that writes builds its own company so
// the shared data stays as loaded.
class TestSampleData : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();

    void createDataFolder_data();
    void createDataFolder();
    void rowCounts_data();
    void rowCounts();
    void clients_data();
    void clients();
    void invoiceFigures_data();
    void invoiceFigures();
    void paymentsMatchTheirApplications();
    void timeLogs();
    void billableRowsAreConsistent_data();
    void billableRowsAreConsistent();
    void flagsAreFalseNotNull_data();
    void flagsAreFalseNotNull();
    void failingFlagGroupIsSkippedQuietly();
    void textsFitTheirColumns();
    void nextIdsAfterLoad();
    void projectFill_data();
    void projectFill();
    void failingTableStopsTheLoad_data();
    void failingTableStopsTheLoad();
    void loadingTwiceFailsAtTheFirstTable();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<SampleCompany> m_sample; // read-only for the tests that share it
    // Only valid after initTestCase has built m_sample.
    Database &db() { return m_sample->db(); }
};

void TestSampleData::initTestCase()
{
    KORVEL_SKIP_WITHOUT_TEST_SERVER();
    m_env = std::make_unique<TestEnv>();
    m_sample = std::make_unique<SampleCompany>(m_env->home());
}

// The sample is released before the environment because it was built on the environment's home
// folder.
void TestSampleData::cleanupTestCase()
{
    m_sample.reset();
    m_env.reset();
}

// The first two rows use the same folder name and differ only in whether the folder exists
// beforehand. The third names a folder whose parent does not exist.
void TestSampleData::createDataFolder_data()
{
    QTest::addColumn<QString>("folder");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<bool>("connects");
    QTest::newRow("new folder") << "Data7" << false << true;
    QTest::newRow("folder already there") << "Data7" << true << true;
    QTest::newRow("parent missing") << "NoSuchParent/Data7" << false << false;
}

void TestSampleData::createDataFolder()
{
    QFETCH(QString, folder);
    QFETCH(bool, exists);
    QFETCH(bool, connects);
    TestEnv env;
    FolderDatabase database(datafiles::companyDataFileName());
    TCreateDM dm(database);
    // Connected elsewhere first: the command must move the database, not keep it.
    QDir(env.home()).mkdir("Old");
    // The database starts out connected in Old, so a later check can show that the Version table
    // landed only in the new folder.
    database.createInFolder(env.path("Old"));
    const QString path = env.path(folder);
    if (exists)
        QVERIFY(QDir().mkdir(path));

    // When the parent folder is missing, the call must throw DbError and leave no folder behind.
    if (!connects) {
        QVERIFY_THROWS_EXCEPTION(DbError, dm.CreateDataFolder(path));
        QVERIFY(!QFileInfo::exists(path));
        return;
    }
    dm.CreateDataFolder(path);
    QVERIFY(QFileInfo(path).isDir());
    QCOMPARE(database.folder(), path);
    // Written after the move so the table shows where the database now writes.
    dm.CreateVersionTable();
    QVERIFY(QFileInfo::exists(datafiles::companyDataFile(path)));
    QVERIFY(Database::open(datafiles::companyDataFile(path))->tableExists("Version"));
    QVERIFY(!Database::open(datafiles::companyDataFile(env.path("Old")))->tableExists("Version"));
}

void TestSampleData::rowCounts_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("rows");
    QTest::addColumn<QList<int>>("keys"); // empty: not checked
    const QMap<QString, QList<int>> keys{
        {"CltTypes", {2, 3, 4, 6, 7, 8, 9, 10}},
        {"TaskCode", {1, 2, 3, 5, 6, 7, 8, 9, 10, 11, 12, 13, 14}},
        {"Jobs", {1, 3, 4, 5, 6, 7, 8}},
        {"TimeLog", {1, 2, 3, 4, 5, 6, 7, 8, 9, 11, 12, 13, 14, 16, 17, 18,
                     19, 20, 21, 22, 23, 24, 25, 26, 27, 28, 30, 31, 32, 33, 36}},
        {"ArOpen", {3, 4}},
    };
    // Builds one row per table in the schema. A table with no sampleCounts entry fails the data
    // function and names that table.
    for (const db::TableDef &t : companySchema().tables()) {
        QVERIFY2(sampleCounts().contains(t.name), qPrintable(t.name));
        QTest::newRow(qPrintable(t.name)) << t.name << sampleCounts().value(t.name) << keys.value(t.name);
    }
}

void TestSampleData::rowCounts()
{
    QFETCH(QString, table);
    QFETCH(int, rows);
    QFETCH(QList<int>, keys);
    // The table name is quoted because it is pasted into the SQL text.
    QCOMPARE(count(db(), QString("SELECT count(*) FROM %1").arg(db::quoteIdentifier(table))), rows);
    if (!keys.isEmpty())
        QCOMPARE(ids(db(), table), keys);
}

void TestSampleData::clients_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("type");
    QTest::addColumn<double>("rate");
    QTest::addColumn<bool>("needsProjects");
    QTest::addColumn<bool>("printsProject");
    QTest::newRow("1") << 1 << 4 << 90.0 << false << true;
    QTest::newRow("2") << 2 << 3 << 100.0 << true << true;
    QTest::newRow("3") << 3 << 4 << 110.0 << false << true;
    QTest::newRow("4") << 4 << 6 << 75.0 << true << true;
    QTest::newRow("5") << 5 << 2 << 100.0 << false << false;
    QTest::newRow("6") << 6 << 10 << 80.0 << true << true;
}

void TestSampleData::clients()
{
    QFETCH(int, id);
    QFETCH(int, type);
    QFETCH(double, rate);
    QFETCH(bool, needsProjects);
    QFETCH(bool, printsProject);
    const auto c = db().queryOne("SELECT * FROM Clients WHERE ID = ?", {id});
    QVERIFY(c);
    QCOMPARE(c->id("CltTypeID"), type);
    QCOMPARE(count(db(), "SELECT count(*) FROM CltTypes WHERE ID = ?", {type}), 1);
    QCOMPARE(c->real("BillingRate"), rate);
    QCOMPARE(c->flag("JobsRequired"), needsProjects);
    QCOMPARE(c->flag("PoNumbersRequired"), needsProjects);
    QCOMPARE(c->flag("PrintJobNameOnInvoice"), printsProject);
    QVERIFY(c->flag("Active"));
    QVERIFY(!c->flag("Taxable"));
    QCOMPARE(c->integer("RoundingFlag"), 4);
    QCOMPARE(c->integer("DefaultCurrencyId"), 1);
    const auto defaults = db().queryOne("SELECT * FROM Defaults WHERE ID = 1");
    QCOMPARE(c->text("InvoiceTermsPhrase1"), defaults->text("InvoiceTermsPhrase1"));
    QCOMPARE(c->text("InvoiceTermsPhrase2"), defaults->text("InvoiceTermsPhrase2"));
    QCOMPARE(!c->text("LoginId").isEmpty(), id == 1);
}

void TestSampleData::invoiceFigures_data()
{
    QTest::addColumn<int>("id");
    QTest::addColumn<int>("invNo");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<int>("client");
    QTest::addColumn<int>("project");
    QTest::addColumn<int>("logs");
    QTest::addColumn<double>("hours");
    QTest::addColumn<Money>("time");
    QTest::addColumn<Money>("expenses");
    QTest::addColumn<Money>("total");
    QTest::addColumn<Money>("balance");
    const QDate dec22(2008, 12, 22);
    // Each row is traceable: time plus expenses gives the total, for example 1443.75 + 375.90 =
    // 1819.65 for 5009. The balance is what is still owed: 1819.65 - 819.65 leaves 1000.00 already
    // paid.
    QTest::newRow("5007") << 1 << 5007 << QDate(2008, 12, 1) << 4 << 7 << 1 << 1.0 << money("500.00") << money("0")
                          << money("500.00") << money("0");
    QTest::newRow("5008") << 2 << 5008 << dec22 << 1 << 3 << 6 << 15.5 << money("1240.00") << money("22.50")
                          << money("1262.50") << money("0");
    QTest::newRow("5009") << 3 << 5009 << dec22 << 1 << 1 << 6 << 19.25 << money("1443.75") << money("375.90")
                          << money("1819.65") << money("819.65");
    QTest::newRow("5010") << 4 << 5010 << dec22 << 5 << 8 << 4 << 15.75 << money("1260.00") << money("0")
                          << money("1260.00") << money("1260.00");
}

void TestSampleData::invoiceFigures()
{
    QFETCH(int, id);
    QFETCH(int, invNo);
    QFETCH(QDate, date);
    QFETCH(int, client);
    QFETCH(int, project);
    QFETCH(int, logs);
    QFETCH(double, hours);
    QFETCH(Money, time);
    QFETCH(Money, expenses);
    QFETCH(Money, total);
    QFETCH(Money, balance);

    const auto inv = db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {id});
    QVERIFY(inv);
    QCOMPARE(inv->integer("InvNo"), invNo);
    QCOMPARE(inv->date("InvDate"), date);
    QCOMPARE(inv->id("CltId"), client);
    QCOMPARE(inv->id("JobId"), project);
    QCOMPARE(inv->integer("TypeInvoice"), 3);
    QCOMPARE(inv->money("TimeLogAmt"), time);
    QCOMPARE(inv->money("ExpensesAmt"), expenses);
    QCOMPARE(inv->money("InvAmt"), total);
    // Checks that the stored total equals the stored parts, as well as matching the expected
    // figure.
    QCOMPARE(inv->money("TimeLogAmt") + inv->money("ExpensesAmt"), total);
    QCOMPARE(inv->money("TaxAmt"), Money());
    QCOMPARE(inv->money("Balance"), balance);
    QVERIFY(!inv->flag("Voided"));
    // Invoice and receivable rows both hold this fixed date. The same value is checked again on
    // the activity row below.
    QCOMPARE(inv->date("DueDate"), QDate(1899, 12, 30));

    // The billed lines add up to the invoice.
    const QString billed = "FROM %1 WHERE InvID = ? AND Billed = 1";
    // The four invoices take 1 + 6 + 6 + 4 = 17 billed log rows, which matches the count in
    // timeLogs.
    QCOMPARE(count(db(), "SELECT count(*) " + billed.arg("TimeLog"), {id}), logs);
    QCOMPARE(db().scalar("SELECT sum(NoHoursBilled) " + billed.arg("TimeLog"), {id}).toDouble(), hours);
    QCOMPARE(sum(db(), "SELECT sum(AmtBilled) " + billed.arg("TimeLog"), {id}), time);
    QCOMPARE(sum(db(), "SELECT sum(AmtBilled) " + billed.arg("Expenses"), {id})
                 + sum(db(), "SELECT sum(AmtBilled) " + billed.arg("VenExps"), {id}),
             expenses);
    // Lines billed elsewhere than their client or project would be billed to the wrong firm.
    QCOMPARE(count(db(), "SELECT count(*) FROM TimeLog WHERE InvID = ? AND (CltID <> ? OR JobID <> ?)",
                   {id, client, project}),
             0);
    // Expense rows must also carry the invoice date as DateBilled. Time logs are not checked this
    // way, because timeLogs shows their DateBilled is a different day.
    for (const char *table : {"Expenses", "VenExps"}) {
        QCOMPARE(count(db(), QString("SELECT count(*) FROM %1 WHERE InvID = ? AND (CltId <> ? OR JobId <> ? "
                                     "OR DateBilled <> ?)").arg(table),
                       {id, client, project, date}),
                 0);
    }

    // Receivables: the activity of the invoice nets to its balance, and an
    // open item exists exactly while something is owed.
    const QString docNo = QString::number(invNo).rightJustified(6, '0');
    // The invoice's own activity row, type 1. DocNo is the invoice number padded to six digits, so
    // 5007 becomes "005007".
    const auto own = db().queryOne("SELECT * FROM ArActy WHERE TypeTrans = 1 AND ApplyToID = ?", {id});
    QVERIFY(own);
    QCOMPARE(own->money("Amt"), total);
    QCOMPARE(own->text("DocNo"), docNo);
    QCOMPARE(own->text("ApplyToNo"), docNo);
    QCOMPARE(own->id("CltID"), client);
    QCOMPARE(own->date("TransDate"), date);
    QCOMPARE(own->date("DueDate"), QDate(1899, 12, 30));
    // The invoice's row and every payment row applied to it sum to the balance. For 5009 that is
    // 1819.65 minus the 1000.00 paid, leaving 819.65. A sum over no rows is 0.
    QCOMPARE(sum(db(), "SELECT sum(Amt) FROM ArActy WHERE ApplyToType = 1 AND ApplyToID = ?", {id}), balance);
    const RecordSet open = db().query("SELECT * FROM ArOpen WHERE ApplyToID = ?", {id});
    // Invoices 5007 and 5008 have a zero balance and so no open item. 5009 and 5010 have one each,
    // which agrees with the two ArOpen rows, IDs 3 and 4.
    if (balance.isZero()) {
        QCOMPARE(open.size(), 0);
    } else {
        QCOMPARE(open.size(), 1);
        QCOMPARE(open[0].money("Amt"), total);
        QCOMPARE(open[0].money("Balance"), balance);
        QCOMPARE(open[0].text("DocNo"), docNo);
        QCOMPARE(open[0].id("CltID"), client);
        QCOMPARE(open[0].integer("TypeTrans"), 1);
    }
}

void TestSampleData::paymentsMatchTheirApplications()
{
    // Each check's cash is what its activity rows applied; each row takes off
    // its cash, discount and adjustment.
    const RecordSet checks = db().query("SELECT * FROM ArPymt ORDER BY ID");
    // The lists below are indexed in ID order: check i holds amounts[i] and clients[i].
    QCOMPARE(checks.size(), 3);
    const QList<Money> amounts{money("500.00"), money("1200.00"), money("1000.00")};
    const QList<int> clients{4, 1, 1};
    for (int i = 0; i < checks.size(); ++i) {
        const Record &c = checks[i];
        QCOMPARE(c.money("Amt"), amounts[i]);
        QCOMPARE(c.id("CltId"), clients[i]);
        QVERIFY(!c.flag("Voided"));
        // Each check has exactly one activity row of type 2, so the cash on that row equals the
        // check amount.
        const RecordSet rows = db().query("SELECT * FROM ArActy WHERE ArPaymentID = ?", {c.id("ID")});
        QCOMPARE(rows.size(), 1);
        const Record &a = rows[0];
        QCOMPARE(a.integer("TypeTrans"), 2);
        QCOMPARE(a.text("DocNo"), c.text("CheckNo"));
        QCOMPARE(a.id("CltID"), c.id("CltId"));
        QCOMPARE(a.id("BankID"), 1);
        QCOMPARE(a.money("CashAmt"), c.money("Amt"));
        // The applied amount is negative. For example, a row with 1200.00 cash, no discount and a
        // 62.50 adjustment holds -1262.50.
        QCOMPARE(a.money("Amt"), -(a.money("CashAmt") + a.money("DiscAmt") + a.money("AdjAmt")));
    }
    // 62.50 is the only adjustment in the sample. 1200.00 + 62.50 equals invoice 5008's total of
    // 1262.50.
    QCOMPARE(sum(db(), "SELECT sum(AdjAmt) FROM ArActy"), money("62.50"));
    QCOMPARE(count(db(), "SELECT count(*) FROM ArActy WHERE AdjAmt <> 0 AND AdjComments <> ''"), 1);
    // Everything still owed is on the open items, and the next invoice follows the last.
    QCOMPARE(sum(db(), "SELECT sum(Balance) FROM ArOpen"), sum(db(), "SELECT sum(Balance) FROM Invoices"));
    // NextNums holds the same number as the highest invoice, 5010, not one past it. Both are
    // pinned here.
    QCOMPARE(db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5010);
    QCOMPARE(db().scalar("SELECT max(InvNo) FROM Invoices").toInt(), 5010);
}

void TestSampleData::timeLogs()
{
    // The TimeLog rows fall into three kinds: 17 billed, 11 unbilled with InvID 0 and 3 unbilled
    // with InvID NULL. 17 + 11 + 3 = 31, every row in the table.
    QCOMPARE(count(db(), "SELECT count(*) FROM TimeLog WHERE Billed = 1 AND InvID BETWEEN 1 AND 4 "
                         "AND DateBilled = '2008-10-08'"),
             17);
    QCOMPARE(count(db(), "SELECT count(*) FROM TimeLog WHERE Billed = 0 AND InvID = 0 AND DateBilled IS NULL"), 11);
    // These three rows have InvID NULL rather than 0, which projectFill's no-billed-line case
    // relies on.
    QCOMPARE(count(db(), "SELECT count(*) FROM TimeLog WHERE Billed = 0 AND InvID IS NULL AND DateBilled IS NULL"), 3);
    QCOMPARE(db().scalar("SELECT min(LogDate) FROM TimeLog").toString(), QString("2008-11-03"));
    QCOMPARE(db().scalar("SELECT max(LogDate) FROM TimeLog").toString(), QString("2008-12-20"));
    QCOMPARE(count(db(), "SELECT count(*) FROM TimeLog WHERE RoundingFlag <> 4 OR Paid <> 0 "
                         "OR EmpRate < 35 OR EmpRate > 45"),
             0);

    // Log 36 is the only flat-rate or non-hourly row. Its amount is 1 hour × 500.00 = 500.00,
    // which matches invoice 5007's time.
    const auto monthly = db().queryOne("SELECT * FROM TimeLog WHERE ID = 36");
    QVERIFY(monthly);
    QCOMPARE(monthly->id("TaskID"), 14);
    QCOMPARE(monthly->id("JobID"), 7);
    QCOMPARE(monthly->real("NoHours"), 1.0);
    QCOMPARE(monthly->real("BillingRate"), 500.0);
    QCOMPARE(monthly->money("BillingAmt"), money("500.00"));
    QVERIFY(monthly->flag("FlatRate"));
    QVERIFY(monthly->flag("NonHourly"));
    QCOMPARE(count(db(), "SELECT count(*) FROM TimeLog WHERE NonHourly = 1 OR FlatRate = 1"), 1);

    // The rate comes from the task when it has one, else the project, else the client.
    QCOMPARE(count(db(), "SELECT count(*) FROM TimeLog t JOIN Clients c ON c.ID = t.CltID "
                         "LEFT JOIN Jobs j ON j.ID = t.JobID JOIN TaskCode k ON k.ID = t.TaskID "
                         "WHERE t.BillingRate <> CASE WHEN k.Rate > 0 THEN k.Rate "
                         "WHEN j.BillingRate > 0 THEN j.BillingRate ELSE c.BillingRate END"),
             0);
    // Each log's project must belong to the same client as the log.
    QCOMPARE(count(db(), "SELECT count(*) FROM TimeLog t JOIN Jobs j ON j.ID = t.JobID WHERE j.CltID <> t.CltID"), 0);
}

void TestSampleData::billableRowsAreConsistent_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("quantity");
    QTest::addColumn<QString>("payPrefix");
    QTest::newRow("TimeLog") << "TimeLog" << "NoHours" << "Emp";
    QTest::newRow("Expenses") << "Expenses" << "NoUnits" << "Emp";
    QTest::newRow("VenExps") << "VenExps" << "NoUnits" << "Ven";
}

void TestSampleData::billableRowsAreConsistent()
{
    QFETCH(QString, table);
    QFETCH(QString, quantity);
    QFETCH(QString, payPrefix);
    // The payment-side column names differ per table. TimeLog uses EmpNoHours and EmpHoursPaid,
    // Expenses uses EmpUnits and EmpUnitsPaid, and VenExps uses VenUnits and VenUnitsPaid.
    const QString payQty = table == "TimeLog" ? "EmpNoHours" : payPrefix + "Units";
    const QString paidQty = table == "TimeLog" ? "EmpHoursPaid" : payPrefix + "UnitsPaid";
    const RecordSet rows = db().query(QString("SELECT * FROM %1").arg(table));
    QVERIFY(!rows.isEmpty());
    for (const Record &r : rows) {
        const QByteArray where = QString("%1 %2").arg(table).arg(r.id("ID")).toLatin1();
        // The amount is quantity × rate rounded to cents, compared as Money. For example, 1.0 ×
        // 500.0 gives 500.00.
        const Money amt = Money::fromDouble(r.real(quantity) * r.real("BillingRate")).rounded(2);
        QVERIFY2(r.money("BillingAmt") == amt, where.constData());
        QVERIFY2(r.real(quantity + "Billed") == r.real(quantity), where.constData());
        QVERIFY2(r.real("RateBilled") == r.real("BillingRate"), where.constData());
        QVERIFY2(r.money("AmtBilled") == r.money("BillingAmt"), where.constData());
        QVERIFY2(r.money("TaxAmtBilled") == r.money("BillingTaxAmt"), where.constData());
        // The pay side is rebuilt the same way, from the payment quantity and the employee or
        // vendor rate.
        const Money pay = Money::fromDouble(r.real(payQty) * r.real(payPrefix + "Rate")).rounded(2);
        QVERIFY2(r.money(payPrefix + "Amt") == pay, where.constData());
        // Amount paid and quantity paid must equal what is payable, even though Paid is false.
        QVERIFY2(r.money(payPrefix + "AmtPaid") == pay && r.real(paidQty) == r.real(payQty), where.constData());
        QVERIFY2(!r.flag("Paid"), where.constData());
        QVERIFY2(r.integer("BillingCurrencyId") == 1 && r.real("BillingExchangeRate") == 1.0, where.constData());
        QVERIFY2(r.integer("PaymentCurrencyId") == 1 && r.real("PaymentExchangeRate") == 1.0, where.constData());
    }
}

void TestSampleData::flagsAreFalseNotNull_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("TimeLog") << "TimeLog";
    QTest::newRow("Expenses") << "Expenses";
    QTest::newRow("VenExps") << "VenExps";
}

void TestSampleData::flagsAreFalseNotNull()
{
    QFETCH(QString, table);
    QVERIFY(count(db(), QString("SELECT count(*) FROM %1").arg(table)) > 0);
    // IS DISTINCT FROM 0 counts NULL as well as non-zero values, so a flag left NULL fails just
    // like one set to 1.
    QCOMPARE(count(db(), QString("SELECT count(*) FROM %1 WHERE NonBillable IS DISTINCT FROM 0 OR DontShowOnInvoice IS DISTINCT FROM 0")
                             .arg(table)),
             0);
}

void TestSampleData::failingFlagGroupIsSkippedQuietly()
{
    EmptyCompany company;
    // The trigger refuses any update of NonBillable on Expenses, which makes just that table's
    // flag step fail.
    testengine::addFailingTrigger(company.db(), "NoFlagChange", "BEFORE UPDATE OF NonBillable ON Expenses", {},
                                  "refused");
    // Called outside any try block, so a thrown error here fails the test: the failure must not
    // reach the caller.
    company.dm.LoadSampleData();
    // The failing group stops before its second statement; the others run.
    QCOMPARE(count(company.db(), "SELECT count(*) FROM Expenses WHERE NonBillable IS NULL AND DontShowOnInvoice IS NULL"),
             3);
    // The other tables still get both flags set to 0 despite the Expenses failure.
    for (const char *table : {"TimeLog", "VenExps"})
        QCOMPARE(count(company.db(), QString("SELECT count(*) FROM %1 WHERE NonBillable IS DISTINCT FROM 0 "
                                             "OR DontShowOnInvoice IS DISTINCT FROM 0").arg(table)),
                 0);
}

void TestSampleData::textsFitTheirColumns()
{
    // The loader stores the rows as given; a text longer than its column
    // would be cut by the first save through an editor.
    for (const db::TableDef &t : companySchema().tables()) {
        for (const db::ColumnDef &c : t.columns) {
            // Only Char columns have a width to check.
            if (c.type != ColType::Char)
                continue;
            // coalesce turns the NULL max of an empty table, such as Checks, into 0 so the
            // comparison still holds.
            const int longest =
                db().scalar(QString("SELECT coalesce(max(length(%1)), 0) FROM %2").arg(db::quoteIdentifier(c.name), db::quoteIdentifier(t.name))).toInt();
            QVERIFY2(longest <= c.width, qPrintable(t.name + "." + c.name));
        }
    }
}

void TestSampleData::nextIdsAfterLoad()
{
    TestEnv env;
    SampleCompany sample(env.home());
    Record log;
    log.setValue("EmpID", 1);
    // The highest loaded TimeLog ID is 36, so the next insert gets 37. Counting rows would give
    // 32, since the table holds 31 rows with gaps.
    QCOMPARE(sample.db().insert("TimeLog", log), 37);
    Record task;
    task.setValue("Descr", "Testing");
    // TaskCode's IDs run up to 14 across 13 rows, so the next one is 15.
    QCOMPARE(sample.db().insert("TaskCode", task), 15);
}

void TestSampleData::projectFill_data()
{
    QTest::addColumn<QStringList>("changes");
    QTest::addColumn<QList<int>>("projects"); // of invoices 1 to 4 after the fill

    // Invoices 1 to 4 keep their loaded projects 7, 3, 1 and 8 when the fill runs again.
    QTest::newRow("as loaded") << QStringList{} << QList<int>{7, 3, 1, 8};
    // Invoice types 1 and 20 end with project 0, so the fill overwrites the 99 set here as well as
    // filling empty projects.
    QTest::newRow("other kinds get none")
        << QStringList{"UPDATE Invoices SET TypeInvoice = 1, JobId = 99 WHERE ID = 1",
                       "UPDATE Invoices SET TypeInvoice = 20, JobId = 99 WHERE ID = 4"}
        << QList<int>{0, 3, 1, 0};
    // A type-4 invoice with its project cleared is filled back to 3, the same as before.
    QTest::newRow("taxable kind 4") << QStringList{"UPDATE Invoices SET TypeInvoice = 4, JobId = 0 WHERE ID = 2"}
                                    << QList<int>{7, 3, 1, 8};
    // Invoice 3 takes project 5 from log 3, not 6 from log 27, so the lowest log ID decides.
    QTest::newRow("first log by id wins")
        << QStringList{"UPDATE TimeLog SET JobID = 5 WHERE ID = 3", "UPDATE TimeLog SET JobID = 6 WHERE ID = 27"}
        << QList<int>{7, 3, 5, 8};
    // With invoice 3's logs detached, employee expense 1 (project 4) wins over the vendor expenses
    // set to project 6.
    QTest::newRow("then employee expenses")
        << QStringList{"UPDATE TimeLog SET InvID = 0 WHERE InvID = 3", "UPDATE Expenses SET JobId = 4 WHERE ID = 1",
                       "UPDATE VenExps SET JobId = 6 WHERE InvID = 3"}
        << QList<int>{7, 3, 4, 8};
    // With invoice 2's logs detached, its vendor expense supplies project 6.
    QTest::newRow("then vendor expenses")
        << QStringList{"UPDATE TimeLog SET InvID = 0 WHERE InvID = 2", "UPDATE VenExps SET JobId = 6 WHERE ID = 3"}
        << QList<int>{7, 6, 1, 8};
    // Setting InvID to NULL removes invoice 4's billed logs, and it has no expenses, so its
    // project becomes 0.
    QTest::newRow("no billed line") << QStringList{"UPDATE TimeLog SET InvID = NULL WHERE InvID = 4"}
                                    << QList<int>{7, 3, 1, 0};
}

void TestSampleData::projectFill()
{
    QFETCH(QStringList, changes);
    QFETCH(QList<int>, projects);
    TestEnv env;
    SampleCompany sample(env.home());
    for (const QString &sql : changes)
        sample.db().exec(sql);
    // Runs the fill alone on the changed copy, without reloading the sample.
    TCreateDM(sample.companyDatabase()).FillInvoiceProjects();
    QList<int> got;
    for (const Record &r : sample.db().query("SELECT JobId FROM Invoices ORDER BY ID"))
        got << r.id("JobId");
    QCOMPARE(got, projects);
}

void TestSampleData::failingTableStopsTheLoad_data()
{
    QTest::addColumn<int>("step");
    QTest::addColumn<int>("clashingId");
    QTest::addColumn<QString>("message");
    const QStringList messages{
        "Could not load A/R Activity (aracty.dat) Table",
        "Could not load A/R (aropen.dat) Table",
        "Could not load A/R Payments (arpymt.dat) Table",
        "Could not load Checking Accounts (bankacct.dat) Table",
        "Could not load Clients (clients.dat) Table",
        "Could not load Client Phones (cltphone.dat) Table",
        "Could not load Client Types (clttypes.dat) Table",
        "Could not load Contact Phones (conphone.dat) Table",
        "Could not load Contacts (contacts.dat) Table",
        "Could not load Employees (employee.dat) Table",
        "Could not load Expense Codes (expcodes.dat) Table",
        "Could not load Expenses (expenses.dat) Table",
        "Could not load Invoices (invoices.dat) Table",
        "Could not load Projects (jobs.dat) Table",
        "Could not load Current Invoice Numbers (nextnums.dat) Table",
        "Could not load Task Codes (taskcode.dat) Table",
        "Could not load Time Logs (timelog.dat) Table",
        "Could not load Vendors (vendors.dat) Table",
        "Could not load Vendor Expenses (venexps.dat) Table",
    };
    // A row already holding one of the sample's IDs makes that table's load fail.
    const QMap<QString, int> clash{{"ArOpen", 4}, {"CltTypes", 10}, {"TimeLog", 36}, {"Jobs", 8}};
    // The messages list follows kLoadOrder index by index, so both lists must change together. A
    // table missing from clash clashes on ID 1. The other four use an ID their rowCounts_data key
    // list contains: ArOpen and CltTypes do not load ID 1, and TimeLog and Jobs use their last
    // key.
    for (int i = 0; i < kLoadOrder.size(); ++i)
        QTest::newRow(qPrintable(kLoadOrder[i])) << i << clash.value(kLoadOrder[i], 1) << messages[i];
}

void TestSampleData::failingTableStopsTheLoad()
{
    QFETCH(int, step);
    QFETCH(int, clashingId);
    QFETCH(QString, message);
    EmptyCompany company;
    const QString failing = kLoadOrder[step];
    // Seeds one row holding an ID the sample is about to load, so loading that table fails.
    company.db().exec(QString("INSERT INTO %1 (ID) VALUES (?)").arg(db::quoteIdentifier(failing)), {clashingId});

    // LoadSampleData must throw AppError with the table's message. Returning normally fails the
    // test.
    try {
        company.dm.LoadSampleData();
        QFAIL("the load went through");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), message);
    }
    for (int i = 0; i < kLoadOrder.size(); ++i) {
        const QString &table = kLoadOrder[i];
        // For example, when step 4 (Clients) fails, ArActy to BankAcct are full, Clients keeps
        // only the seeded row and every later table is empty. A failed table therefore keeps none
        // of its sample rows.
        const int expected = i < step ? sampleCounts().value(table) : i == step ? 1 : 0;
        QVERIFY2(count(company.db(), QString("SELECT count(*) FROM %1").arg(db::quoteIdentifier(table))) == expected,
                 qPrintable(table));
    }
    // Nothing after the failing table ran: no project fill, no flag clearing.
    QCOMPARE(count(company.db(), "SELECT count(*) FROM Invoices WHERE JobId <> 0"), 0);
    // Flags that are still NULL show the clearing step never ran.
    QCOMPARE(count(company.db(), "SELECT count(*) FROM TimeLog WHERE NonBillable IS NOT NULL"), 0);
}

void TestSampleData::loadingTwiceFailsAtTheFirstTable()
{
    TestEnv env;
    SampleCompany sample(env.home());
    // Loads again into the already loaded company through a second command object.
    TCreateDM dm(sample.companyDatabase());
    try {
        dm.LoadSampleData();
        QFAIL("the second load went through");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QString("Could not load A/R Activity (aracty.dat) Table"));
    }
    // Every table keeps exactly its loaded count, so the failed second load added and removed
    // nothing.
    for (auto it = sampleCounts().begin(); it != sampleCounts().end(); ++it)
        QVERIFY2(count(sample.db(), QString("SELECT count(*) FROM %1").arg(db::quoteIdentifier(it.key()))) == it.value(),
                 qPrintable(it.key()));
}

// Runs the test class without a GUI application object.
QTEST_GUILESS_MAIN(TestSampleData)
#include "tst_sampledata.moc"
