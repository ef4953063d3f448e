/*
 * Checks the company schema two ways: the 31 table definitions in companySchema() against counts
 * and names written out here, and the SQLite tables TCreateDM builds against those definitions,
 * column by column and index by index. initTestCase creates one company that the read-only tests
 * share; textColumnsKeepTheirText writes to it only inside a transaction it never commits. Tests
 * that rebuild tables, plant a clashing object or expect a creation to fail each build their own
 * Company. For failures the tests check four things: the message, that no transaction is left
 * open, which tables exist, and that the failed table left no indexes behind.
 */
#include "TestEnv.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"

#include <QtTest>
#include <functional>

using namespace db;

namespace {

// How each logical type must be declared in SQLite, written out here rather
// than taken from the code under test.
QString expectedSqlType(ColType t)
{
    // A ColType not listed here falls through to the empty return, so its column can never match
    // the type SQLite reports and createdTableMatchesRegistry fails for it.
    switch (t) {
    case ColType::AutoInc:
    case ColType::Integer:
    case ColType::Money:
    case ColType::Boolean: return "INTEGER";
    case ColType::Float: return "REAL";
    case ColType::Date:
    case ColType::Time:
    case ColType::Timestamp:
    case ColType::Char:
    case ColType::Memo: return "TEXT";
    }
    return {};
}

// Derived from expectedSqlType, so Date, Time, Timestamp, Char and Memo count as text and every
// integer or real type does not.
bool storedAsText(ColType t)
{
    return expectedSqlType(t) == "TEXT";
}

// A company data folder in a fresh program folder.
struct Company
{
    TestEnv env;
    FolderDatabase folder{datafiles::companyDataFileName()};
    // Members are built in declaration order, so env exists before folder, and folder before dm,
    // which is given folder.
    TCreateDM dm{folder};

    // The folder's file is created in the test home only after all three members exist; tables are
    // not made until a Create call on dm.
    Company() { folder.createInFolder(env.home()); }
    Database &db() { return folder.db(); }
    bool isTable(const QString &name)
    {
        // Counts only rows of type 'table', so a view planted under a table's name makes this
        // false.
        return db().scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ?", {name}).toInt() == 1;
    }
    // The table name is double-quoted into the SQL text, not bound as a parameter.
    int rows(const QString &table) { return db().scalar(QString("SELECT count(*) FROM \"%1\"").arg(table)).toInt(); }
};

using CreateOp = void (TCreateDM::*)();

// The create operations by the table each one is meant to make, in order.
const QVector<QPair<QString, CreateOp>> &createOperations()
{
    // Built once, in registry order: eachOperationCreatesItsOwnTable compares the tables in
    // creation order with this list, so the order here must match companySchema().tables().
    static const QVector<QPair<QString, CreateOp>> ops{
        {"ArActy", &TCreateDM::CreateArActyTable},     {"ArOpen", &TCreateDM::CreateArOpenTable},
        {"ArPymt", &TCreateDM::CreateArPymtTable},     {"BankAcct", &TCreateDM::CreateBankAcctTable},
        {"Checks", &TCreateDM::CreateChecksTable},     {"ChkDedct", &TCreateDM::CreateChkDedctTable},
        {"Clients", &TCreateDM::CreateClientsTable},   {"CltPhone", &TCreateDM::CreateCltPhoneTable},
        {"CltTypes", &TCreateDM::CreateCltTypesTable}, {"ConPhone", &TCreateDM::CreateConPhoneTable},
        {"Contacts", &TCreateDM::CreateContactsTable}, {"Currency", &TCreateDM::CreateCurrencyTable},
        {"Deducts", &TCreateDM::CreateDeductsTable},   {"Defaults", &TCreateDM::CreateDefaultsTable},
        {"Employee", &TCreateDM::CreateEmployeeTable}, {"ExpCodes", &TCreateDM::CreateExpCodesTable},
        {"Expenses", &TCreateDM::CreateExpensesTable}, {"InvCmts", &TCreateDM::CreateInvCmtsTable},
        {"InvDtl", &TCreateDM::CreateInvDtlTable},     {"Invoices", &TCreateDM::CreateInvoicesTable},
        {"InvTypes", &TCreateDM::CreateInvTypesTable}, {"Jobs", &TCreateDM::CreateJobsTable},
        {"Language", &TCreateDM::CreateLanguageTable}, {"MiscInv", &TCreateDM::CreateMiscInvTable},
        {"MiscPay", &TCreateDM::CreateMiscPayTable},   {"NextNums", &TCreateDM::CreateNextNumsTable},
        {"TaskCode", &TCreateDM::CreateTaskCodeTable}, {"TimeLog", &TCreateDM::CreateTimeLogTable},
        {"Vendors", &TCreateDM::CreateVendorsTable},   {"VenExps", &TCreateDM::CreateVenExpsTable},
        {"Version", &TCreateDM::CreateVersionTable},
    };
    return ops;
}

// Returns an empty string when the call raises nothing. Only AppError is caught; any other
// exception escapes and fails the test.
QString failMessageOf(const std::function<void()> &call)
{
    try {
        call();
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

class TestSchema : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();

    void registryAnchors_data();
    void registryAnchors();
    void registryConventions();

    void createdTableMatchesRegistry_data();
    void createdTableMatchesRegistry();
    void newCompanyHoldsOnlySeedRows();
    void recreatingErasesRows();
    void textColumnsKeepTheirText();

    void failingCreateRaisesOnlyItsMessage_data();
    void failingCreateRaisesOnlyItsMessage();
    void failedRecreateKeepsTheOldTable();
    void eachOperationCreatesItsOwnTable();

private:
    // Made and filled by initTestCase before any test slot runs; the tests that use it must leave
    // it as created.
    std::unique_ptr<Company> m_created;
};

void TestSchema::initTestCase()
{
    m_created = std::make_unique<Company>();
    // Every table of the shared company exists from here on; newCompanyHoldsOnlySeedRows relies on
    // nothing else having written to it.
    m_created->dm.CreateAllTables();
}

void TestSchema::registryAnchors_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<int>("columns");
    QTest::addColumn<QString>("lastColumn");
    QTest::addColumn<int>("indexes");
    QTest::addColumn<int>("userMajorVersion");
    QTest::addColumn<int>("position");
    QTest::addColumn<QString>("failMessage");
    // Captured by reference and incremented once per row call, so a row's position is its order of
    // appearance: ArActy 0, ArOpen 1, … Version 30.
    int position = 0;
    // The message is built from the last argument, e.g. "Currency (currency.dat)" gives "Could not
    // create the Currency (currency.dat) Table".
    auto row = [&](const char *t, int cols, const char *last, int idx, int umv, const char *what) {
        QTest::newRow(t) << QString(t) << cols << QString(last) << idx << umv << position++
                         << QString("Could not create the %1 Table").arg(what);
    };
    // Counted by hand, in creation order.
    row("ArActy", 20, "ExchangeRate", 6, 0, "A/R Activity (aracty.dat)");
    row("ArOpen", 21, "ExchangeRate", 6, 0, "A/R Unpaid (aropen.dat)");
    row("ArPymt", 11, "Cleared", 3, 0, "A/R Payments (arpymt.dat)");
    row("BankAcct", 4, "CurrencyId", 2, 0, "Bank Accounts (bankacct.dat)");
    row("Checks", 21, "MiscPayAmt", 5, 0, "Checks (checks.dat)");
    row("ChkDedct", 8, "ExchangeRate", 3, 0, "Check Deductions (chkdedct.dat)");
    row("Clients", 32, "InvoiceTermsPhrase2", 5, 0, "Clients (clients.dat)");
    row("CltPhone", 4, "PhoneNo", 2, 0, "Clients Phones (cltphone.dat)");
    row("CltTypes", 3, "Descr", 2, 0, "Client Types (clttypes.dat)");
    row("ConPhone", 4, "PhoneNo", 2, 0, "Contacts Phones (conphone.dat)");
    row("Contacts", 15, "Comments", 4, 0, "Contacts (contacts.dat)");
    row("Currency", 7, "CurrencySymbol", 1, 1, "Currency (currency.dat)");
    row("Deducts", 3, "Descr", 2, 0, "Employee Deductions (deducts.dat)");
    row("Defaults", 8, "InvoiceFontName", 0, 1, "Defaults (defaults.dat)");
    row("Employee", 21, "DefaultCurrencyId", 3, 0, "Employees (employee.dat)");
    row("ExpCodes", 8, "FlatRate", 3, 0, "Expense Codes (expcodes.dat)");
    row("Expenses", 42, "DontShowOnInvoice", 9, 0, "Expenses (expenses.dat)");
    row("InvCmts", 4, "Comments", 1, 1, "Invoices Comments (invcmts.dat)");
    row("InvDtl", 10, "TaxAmtBilled", 1, 1, "Invoices Detail (invdtl.dat)");
    row("Invoices", 30, "InvoiceTermsPhrase2", 5, 1, "Invoices (invoices.dat)");
    row("InvTypes", 3, "InvoiceDescr", 1, 1, "Invoice Types (invtypes.dat)");
    row("Jobs", 22, "InvoiceTermsPhrase2", 4, 0, "Jobs (jobs.dat)");
    row("Language", 8, "MaxWidth", 0, 1, "Languages (language.dat)");
    row("MiscInv", 15, "BillingExchangeRate", 4, 1, "Misc. Invoice Detail (miscinv.dat)");
    row("MiscPay", 11, "PaymentExchangeRate", 3, 1, "Misc. Payments Detail (miscpay.dat)");
    row("NextNums", 3, "NextInvNo", 0, 0, "Next Invoice Number (nextnums.dat)");
    row("TaskCode", 10, "UseAsDefaultDescr", 3, 0, "Task Codes (taskcode.dat)");
    row("TimeLog", 55, "EndTime5", 10, 0, "Time Logs (timelog.dat)");
    row("Vendors", 21, "DefaultCurrencyId", 3, 1, "Vendors (vendors.dat)");
    row("VenExps", 41, "DontShowOnInvoice", 9, 1, "Vendor Expenses (venexps.dat)");
    row("Version", 2, "VersionNo", 0, 1, "Version (version.dat)");
}

void TestSchema::registryAnchors()
{
    QFETCH(QString, table);
    QFETCH(int, columns);
    QFETCH(QString, lastColumn);
    QFETCH(int, indexes);
    QFETCH(int, userMajorVersion);
    QFETCH(int, position);
    QFETCH(QString, failMessage);

    const QVector<TableDef> &tables = companySchema().tables();
    // Checked before indexing so that a registry of a different length fails here, not on
    // tables[position].
    QCOMPARE(tables.size(), 31);
    const TableDef &t = tables[position];
    QCOMPARE(t.name, table);
    QCOMPARE(t.columns.size(), columns);
    QCOMPARE(t.columns.last().name, lastColumn);
    QCOMPARE(t.indexes.size(), indexes);
    QCOMPARE(t.userMajorVersion, userMajorVersion);
    QCOMPARE(t.createFailMessage, failMessage);
}

void TestSchema::registryConventions()
{
    const Schema &s = companySchema();
    int withOriginalId = 0;
    for (const TableDef &t : s.tables()) {
        // Each table starts with an AutoInc column named ID, and no later column is AutoInc.
        QCOMPARE(t.columns.first().name, QString("ID"));
        QCOMPARE(t.columns.first().type, ColType::AutoInc);
        for (const ColumnDef &c : t.columns.mid(1))
            QVERIFY2(c.type != ColType::AutoInc, qPrintable(t.name + "." + c.name));
        // A width is set exactly on Char columns: a Char with width 0, or a non-Char with a width,
        // fails.
        for (const ColumnDef &c : t.columns)
            QCOMPARE(c.width > 0, c.type == ColType::Char);
        // Each column an index names must exist in its table; the failure text names table, index
        // and column.
        for (const IndexDef &ix : t.indexes)
            for (const QString &c : ix.columns())
                QVERIFY2(t.column(c), qPrintable(t.name + "_" + ix.name + " " + c));
        // Tables whose second column is OriginalID must have it as their first index, except
        // NextNums, which must not; exactly 21 tables have such a column.
        if (t.columns.size() > 1 && t.columns[1].name == "OriginalID") {
            ++withOriginalId;
            // The isEmpty test guards tables with no indexes, where first() would be invalid.
            const bool indexed = !t.indexes.isEmpty() && t.indexes.first().column == "OriginalID";
            QCOMPARE(indexed, t.name != "NextNums");
        }
    }
    QCOMPARE(withOriginalId, 21);

    // The one tax amount held as a float.
    for (const TableDef &t : s.tables())
        for (const ColumnDef &c : t.columns)
            if (c.name.startsWith("TaxAmt") || c.name.endsWith("TaxAmt"))
                QCOMPARE(c.type, t.name == "InvDtl" ? ColType::Float : ColType::Money);

    // Exact names, widths and letter case where they are easy to get wrong.
    const TableDef &timeLog = s.require("TimeLog");
    // Index 53 is the 54th of TimeLog's 55 columns, so StartTime5 sits just before EndTime5, the
    // last column checked in registryAnchors.
    QCOMPARE(timeLog.columns[53].name, QString("StartTime5"));
    QCOMPARE(timeLog.columns[53].type, ColType::Time);
    QCOMPARE(timeLog.columns[10].type, ColType::Memo); // Descr
    QCOMPARE(s.require("Expenses").column("CltId")->name, QString("CltId"));
    // The index is named DeductId while the column it covers is spelled DeductID; both spellings
    // are pinned.
    QCOMPARE(s.require("ChkDedct").indexes[2].name, QString("DeductId"));
    QCOMPARE(s.require("ChkDedct").indexes[2].column, QString("DeductID"));
    QCOMPARE(s.require("Defaults").column("InvoiceFontName")->width, 128);
    QCOMPARE(s.require("ExpCodes").column("Taxable")->width, 1);
    QCOMPARE(s.require("InvCmts").column("Comments")->type, ColType::Memo);
    QCOMPARE(s.require("Invoices").column("Balance")->type, ColType::Money);

    // Only the client's kept password is secret.
    QStringList secret;
    for (const TableDef &t : s.tables())
        for (const ColumnDef &c : t.columns)
            if (c.secret)
                secret << t.name + "." + c.name;
    QCOMPARE(secret, QStringList{"Clients.LoginPassword"});

    QCOMPARE(companyDataVersion(), QString("1.7.0"));
}

void TestSchema::createdTableMatchesRegistry_data()
{
    QTest::addColumn<QString>("table");
    for (const TableDef &t : companySchema().tables())
        QTest::newRow(qPrintable(t.name)) << t.name;
}

void TestSchema::createdTableMatchesRegistry()
{
    QFETCH(QString, table);
    const TableDef &t = companySchema().require(table);
    Database &db = m_created->db();

    // Ordered by cid, the columns come back in declaration order and are compared with the
    // registry by position.
    const RecordSet cols = db.query("SELECT name, type, pk FROM pragma_table_info(?) ORDER BY cid", {table});
    QCOMPARE(cols.size(), t.columns.size());
    for (int i = 0; i < cols.size(); ++i) {
        const ColumnDef &c = t.columns[i];
        QCOMPARE(cols[i].text("name"), c.name);
        QCOMPARE(cols[i].text("type"), expectedSqlType(c.type));
        // pk is 1 only for the AutoInc column, so ID is the sole primary key.
        QCOMPARE(cols[i].integer("pk"), c.type == ColType::AutoInc ? 1 : 0);
    }

    QStringList expected;
    // Each index is described as "<table>_<name>(<col>,<col>)", with " WHERE <clause>" appended
    // for a partial index, the same form the actual list is built in below.
    for (const IndexDef &ix : t.indexes)
        expected << table + "_" + ix.name + "(" + ix.columns().join(",") + ")" +
                        (ix.where.isEmpty() ? QString() : " WHERE " + ix.where);
    QStringList actual;
    // "unique" is quoted because it is an SQL keyword, and renamed to uniq for the Record lookup.
    const RecordSet indexes =
        db.query("SELECT name, \"unique\" AS uniq, partial FROM pragma_index_list(?) ORDER BY name", {table});
    for (const Record &ix : indexes) {
        // No index the schema makes is unique.
        QVERIFY(!ix.flag("uniq"));
        QStringList on;
        for (const Record &c : db.query("SELECT name FROM pragma_index_info(?) ORDER BY seqno", {ix.text("name")}))
            on << c.text("name");
        QString where;
        // For a partial index, the WHERE clause is cut from the stored CREATE INDEX text, from "
        // WHERE " to the end, so ix.where must match that text exactly.
        if (ix.flag("partial")) {
            const QString sql =
                db.scalar("SELECT sql FROM sqlite_master WHERE type = 'index' AND name = ?", {ix.text("name")}).toString();
            where = sql.mid(sql.indexOf(" WHERE "));
        }
        actual << ix.text("name") + "(" + on.join(",") + ")" + where;
    }
    // The actual list is ordered by name in SQL; sorting the expected one lets the two be compared
    // element by element.
    expected.sort();
    QCOMPARE(actual, expected);

    // The autoincrement id behaves as a row identity.
    QCOMPARE(db.scalar("SELECT count(*) FROM sqlite_master WHERE type = 'table' AND name = ? AND sql LIKE "
                       "'%AUTOINCREMENT%'",
                       {table})
                 .toInt(),
             1);
}

void TestSchema::newCompanyHoldsOnlySeedRows()
{
    Company &c = *m_created;
    // Only these three tables are seeded, each with exactly one row; every other table must be
    // empty.
    const QStringList seeded{"Currency", "Defaults", "Version"};
    for (const TableDef &t : companySchema().tables())
        QCOMPARE(c.rows(t.name), seeded.contains(t.name) ? 1 : 0);

    const auto currency = c.db().queryOne("SELECT * FROM Currency");
    QCOMPARE(currency->id("ID"), 1);
    QCOMPARE(currency->text("Descr"), QString("U.S. Dollars"));
    QCOMPARE(currency->text("Symbol"), QString("USD"));
    QCOMPARE(currency->text("InvDescr"), QString("U.S. Dollars"));
    QCOMPARE(currency->real("ExchangeRate"), 1.0);
    QVERIFY(currency->flag("BaseCurrencyFlag"));
    QCOMPARE(currency->text("CurrencySymbol"), QString());

    const auto defaults = c.db().queryOne("SELECT * FROM Defaults");
    QCOMPARE(defaults->id("ID"), 1);
    // Checked for null separately, because a null MultiCurrencyFlag could also read back as false
    // from flag().
    QVERIFY(!defaults->isNull("MultiCurrencyFlag"));
    QVERIFY(!defaults->flag("MultiCurrencyFlag"));
    QCOMPARE(defaults->integer("InvoiceType"), 0);
    QCOMPARE(defaults->text("InvoiceTermsPhrase1"), QString("ALL Invoices are due upon Receipt"));
    QCOMPARE(defaults->text("InvoiceTermsPhrase2"), QString("Thank you for your business !!"));
    QVERIFY(!defaults->flag("TrackStartStopTimes"));
    QVERIFY(!defaults->flag("ShowStartStopTimesOnInvoice"));
    QCOMPARE(defaults->text("InvoiceFontName"), QString("Arial"));

    const auto version = c.db().queryOne("SELECT * FROM Version");
    QCOMPARE(version->id("ID"), 1);
    QCOMPARE(version->text("VersionNo"), QString("1.7.0"));
}

void TestSchema::recreatingErasesRows()
{
    // A company of its own, since a second CreateAllTables erases rows the shared company must
    // keep.
    Company c;
    c.dm.CreateAllTables();
    Record client;
    client.setValue("CltName", "Acme");
    c.db().insert("Clients", client);
    c.db().insert("Clients", client);
    Record currency;
    currency.setValue("Descr", "Euro");
    // Currency already holds its seed row with ID 1, so the Euro row gets 2.
    QCOMPARE(c.db().insert("Currency", currency), 2);
    Record next;
    next.setValue("NextInvNo", 5010);
    c.db().insert("NextNums", next);

    // Running CreateAllTables again rebuilds every table, so the Clients and NextNums rows added
    // above are gone.
    c.dm.CreateAllTables();
    QCOMPARE(c.rows("Clients"), 0);
    QCOMPARE(c.rows("NextNums"), 0);
    // Currency is reseeded, holding its one U.S. Dollars row again.
    QCOMPARE(c.rows("Currency"), 1);
    QCOMPARE(c.db().scalar("SELECT Descr FROM Currency").toString(), QString("U.S. Dollars"));
    // A rebuilt table numbers its rows from the start again.
    QCOMPARE(c.db().insert("Clients", client), 1);
    // Clients starts again at 1 and Currency at 2, right after its seed row, so the rebuilt
    // tables' key counters were reset too.
    QCOMPARE(c.db().insert("Currency", currency), 2);
}

void TestSchema::textColumnsKeepTheirText()
{
    // Numeric affinity would turn "0012" into 12 and lose the leading zeros.
    Database &db = m_created->db();
    // Never committed: the rows inserted below go away with tx, leaving the shared company as
    // initTestCase made it.
    Transaction tx(db);
    for (const TableDef &t : companySchema().tables()) {
        Record r;
        for (const ColumnDef &c : t.columns)
            if (storedAsText(c.type))
                r.setValue(c.name, QString("0012"));
        // Skips a table that has no text column to test.
        if (r.count() == 0)
            continue;
        const qint64 id = db.insert(t.name, r);
        for (const ColumnDef &c : t.columns) {
            if (!storedAsText(c.type))
                continue;
            const auto back = db.queryOne(
                QString("SELECT typeof(\"%1\") AS kind, \"%1\" AS v FROM \"%2\" WHERE ID = ?").arg(c.name, t.name), {id});
            // Type and value are compared as one string, so a failure shows both; "integer 12"
            // would mean the leading zeros were lost.
            QCOMPARE(back->text("kind") + " " + back->text("v"), QString("text 0012"));
        }
    }
    // Rolled back: the shared company stays as it was created.
}

void TestSchema::failingCreateRaisesOnlyItsMessage_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QStringList>("blocker");
    // An index name clash fails after the table itself has been made; a view
    // of the same name fails on the drop.
    QTest::newRow("index name taken, mid-table")
        << "Clients" << QStringList{"CREATE TABLE Blocker (x INTEGER)", "CREATE INDEX Clients_CltName ON Blocker (x)"};
    // A clash on the last index that TimeLog creates, so every earlier step of that table
    // succeeds.
    QTest::newRow("index name taken, last index")
        << "TimeLog" << QStringList{"CREATE TABLE Blocker (x INTEGER)", "CREATE INDEX TimeLog_CheckID ON Blocker (x)"};
    QTest::newRow("view of that name") << "Currency" << QStringList{"CREATE VIEW Currency AS SELECT 1 AS ID"};
    // Version is the last table in creation order, so every other table is made before the
    // failure.
    QTest::newRow("last table") << "Version" << QStringList{"CREATE VIEW Version AS SELECT 1 AS ID"};
}

void TestSchema::failingCreateRaisesOnlyItsMessage()
{
    QFETCH(QString, table);
    QFETCH(QStringList, blocker);

    Company c;
    // The blockers are run on a company with no tables yet, before any creation.
    for (const QString &sql : blocker)
        c.db().exec(sql);

    QCOMPARE(failMessageOf([&] { c.dm.CreateAllTables(); }), companySchema().require(table).createFailMessage);
    // The failed creation must not leave a transaction open on the connection.
    QVERIFY(!c.db().inTransaction());

    // The creations stop at that table: those before it are made, it and those
    // after it are not, and nothing of it is left half-made.
    const QVector<TableDef> &tables = companySchema().tables();
    bool reached = false;
    // reached turns true at the failing table and stays true. For Currency at position 11, the 11
    // tables before it must exist and it and the 19 after it must not.
    for (const TableDef &t : tables) {
        reached = reached || t.name == table;
        QVERIFY2(c.isTable(t.name) == !reached, qPrintable(t.name));
    }
    // Counts indexes attached to the failing table, checking that no part of it survives.
    QCOMPARE(c.db().scalar("SELECT count(*) FROM sqlite_master WHERE type = 'index' AND tbl_name = ?", {table}).toInt(),
             0);

    // Every other table still creates; this one still fails the same way.
    for (const auto &[name, op] : createOperations()) {
        // Run one operation at a time, every table except the blocked one now creates; the blocked
        // one fails again with its own message.
        const QString message = failMessageOf([&] { (c.dm.*op)(); });
        QCOMPARE(message, name == table ? companySchema().require(table).createFailMessage : QString());
        // A view under the table's name does not count as a table, so isTable stays false for the
        // blocked one.
        QCOMPARE(c.isTable(name), name != table);
    }
}

void TestSchema::failedRecreateKeepsTheOldTable()
{
    Company c;
    c.dm.CreateAllTables();
    Record client;
    client.setValue("CltName", "Acme");
    c.db().insert("Clients", client);
    // The rebuild gets past dropping and creating the table, then fails on
    // its last index.
    c.db().exec("DROP INDEX Clients_Active");
    c.db().exec("CREATE TABLE Blocker (x INTEGER)");
    c.db().exec("CREATE INDEX Clients_Active ON Blocker (x)");
    QCOMPARE(failMessageOf([&] { c.dm.CreateClientsTable(); }),
             QString("Could not create the Clients (clients.dat) Table"));
    // The failed rebuild leaves the old Clients table as it was: its one row, its 32 columns, and
    // its indexes.
    QCOMPARE(c.rows("Clients"), 1);
    QCOMPARE(c.db().scalar("SELECT CltName FROM Clients").toString(), QString("Acme"));
    QCOMPARE(c.db().columnNames("Clients").size(), 32);
    // Clients has 5 indexes in the registry; one was dropped above, leaving 4.
    QCOMPARE(c.db().scalar("SELECT count(*) FROM pragma_index_list('Clients')").toInt(), 4);
}

void TestSchema::eachOperationCreatesItsOwnTable()
{
    // One create operation per registry table, and no more.
    QCOMPARE(createOperations().size(), companySchema().tables().size());
    Company c;
    // Grows by one name per operation, in creation order.
    QStringList made;
    for (const auto &[name, op] : createOperations()) {
        (c.dm.*op)();
        // Tables are read ordered by rowid, which is their creation order in sqlite_master.
        QStringList now;
        // The file's own bookkeeping (which tables were written) is no
        // company table.
        for (const Record &r : c.db().query("SELECT name FROM sqlite_master WHERE type = 'table' AND name NOT IN "
                                            "('sqlite_sequence', 'korvel_table_changes') ORDER BY rowid"))
            now << r.text("name");
        made << name;
        // After the k-th operation exactly the first k names exist, so each operation makes its
        // own table and none other.
        QCOMPARE(now, made);
        // The created table's columns match the registry's names in order.
        QCOMPARE(c.db().columnNames(name), companySchema().require(name).columnNames());
    }
}

// Runs the tests with a QCoreApplication; none of them creates a widget.
QTEST_GUILESS_MAIN(TestSchema)
#include "tst_schema.moc"
