/*
 * Data-driven Qt tests of the TSetupDM delete methods, each case run against a fresh
 * SetupTestCompany. A table name picks the delete method from a map of member pointers, so one
 * test body covers clients, employees, vendors, jobs, task codes, client types, currencies, bank
 * accounts, expense codes and contacts. Three scenarios are checked. A record still used elsewhere
 * is refused with an exact AppError message and left unchanged. An unused record is removed
 * together with its phone rows. A delete that fails, through a database trigger or another user's
 * row lock, leaves the record and its phones as they were.
 */
#include "TestEngine.h"
#include "SetupTestCompany.h"
#include "platform/core/Errors.h"
#include "platform/db/RecordLock.h"

#include <QtTest>

namespace {

using DeleteOp = void (TSetupDM::*)(qint64, const QString &);

// Maps a data-row table name to the TSetupDM delete method that handles it, so each test body
// calls the right method through a single member-pointer call.
DeleteOp deleteOp(const QString &name)
{
    // Function-local static, so the table is built once on first use and shared by every test row.
    static const QHash<QString, DeleteOp> ops = {
        {"Clients", &TSetupDM::DeleteClient},         {"Employee", &TSetupDM::DeleteEmployee},
        {"Vendors", &TSetupDM::DeleteVendor},         {"Jobs", &TSetupDM::DeleteJob},
        {"TaskCode", &TSetupDM::DeleteTaskCode},      {"CltTypes", &TSetupDM::DeleteClientType},
        {"Currency", &TSetupDM::DeleteCurrency},      {"BankAcct", &TSetupDM::DeleteBankAccount},
        {"ExpCodes", &TSetupDM::DeleteExpenseCode},   {"InvTypes", &TSetupDM::DeleteInvoiceType},
        {"Contacts", &TSetupDM::DeleteContact},
    };
    // QHash::value returns a default-constructed, null member pointer for a name not in the map,
    // so every table named in the data rows must appear above.
    return ops.value(name);
}

// Builds the message expected when the row is locked by another user, e.g. ("Tom Harrow",
// "Contact") gives the name, a CR-LF, then "Another user may have already deleted this Contact.".
QString deleteFailure(const QString &name, const QString &what)
{
    return "An error occurred Deleting: " + name + "\r\nAnother user may have already deleted this " + what + ".";
}

} // namespace

// Qt Test fixture: each private slot with a _data twin runs once per row its _data slot adds, with
// columns read back through QFETCH.
class TestSetupDMDeletes : public QObject
{
    Q_OBJECT
private slots:
    void rowInUseIsRefused_data();
    void rowInUseIsRefused();
    void unusedRowIsDeletedWithItsPhones_data();
    void unusedRowIsDeletedWithItsPhones();
    void failedDeleteKeepsTheRecordAndItsPhones_data();
    void failedDeleteKeepsTheRecordAndItsPhones();
};

// Each case gives the sample company one more row that uses the record (or
// relies on what the sample already holds) and expects the refusal.
void TestSetupDMDeletes::rowInUseIsRefused_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("name");
    // SQL run on the sample company before the delete, adding the row that makes the record in
    // use; empty when the sample data already uses it.
    QTest::addColumn<QString>("use");
    QTest::addColumn<QString>("message");

    // Client 1 has A/R, invoices and time logs in the sample, so expecting the A/R message pins
    // A/R as the first check made.
    const QString client = "There are %1 for this Client.  Cannot delete this Client.";
    // Client 6 is used by nothing in the sample.
    QTest::newRow("client: A/R, the first check, before invoices and time logs")
        << "Clients" << qint64(1) << "Harbor Lumber & Supply" << "" << client.arg("Accounts Receivable transactions");
    QTest::newRow("client: time logs") << "Clients" << qint64(2) << "Whitfield & Kerr CPAs" << ""
                                       << client.arg("Time Logs");
    QTest::newRow("client: invoices") << "Clients" << qint64(6) << "Town" << "INSERT INTO Invoices (CltId) VALUES (6)"
                                      << client.arg("Invoices");
    QTest::newRow("client: expenses") << "Clients" << qint64(6) << "Town" << "INSERT INTO Expenses (CltId) VALUES (6)"
                                      << client.arg("Expenses");
    QTest::newRow("client: jobs") << "Clients" << qint64(6) << "Town" << "INSERT INTO Jobs (CltId) VALUES (6)"
                                  << client.arg("Jobs");
    QTest::newRow("client: contacts") << "Clients" << qint64(6) << "Town"
                                      << "INSERT INTO Contacts (ClientId) VALUES (6)" << client.arg("Contacts");

    const QString employee = "There are %1 for this Employee.  Cannot delete this Employee.";
    QTest::newRow("employee: checks of type 1") << "Employee" << qint64(2) << "Marco Reyes"
                                                << "INSERT INTO Checks (EmpID, TypeCheck) VALUES (2, 1)"
                                                << employee.arg("Checks");
    // A type 2 check for employee 2 does not change the outcome: the refusal still names Time Logs
    // from the sample, showing employees are guarded only by type 1 checks.
    QTest::newRow("employee: vendor checks do not count") << "Employee" << qint64(2) << "Marco Reyes"
                                                          << "INSERT INTO Checks (EmpID, TypeCheck) VALUES (2, 2)"
                                                          << employee.arg("Time Logs");
    // Employee 3 does not exist in the sample, so the script creates it before adding an expense
    // that uses it.
    QTest::newRow("employee: expenses") << "Employee" << qint64(3) << "New"
                                        << "INSERT INTO Employee (ID) VALUES (3); "
                                           "INSERT INTO Expenses (EmpId) VALUES (3)"
                                        << employee.arg("Expenses");

    const QString vendor = "There are %1 for this Vendor.  Cannot delete this Vendor.";
    QTest::newRow("vendor: checks of type 2") << "Vendors" << qint64(1) << "Tech Depot"
                                              << "INSERT INTO Checks (EmpID, TypeCheck) VALUES (1, 2)"
                                              << vendor.arg("Checks");
    QTest::newRow("vendor: purchases") << "Vendors" << qint64(2) << "Office Outlet Stores" << ""
                                       << vendor.arg("Expenses");

    const QString job = "There are %1 for this Job.  Cannot delete this Job.";
    QTest::newRow("job: time logs") << "Jobs" << qint64(1) << "Inventory Control System" << "" << job.arg("Time Logs");
    // Job 20 is created under client 6 so that only the inserted expense can be what blocks the
    // delete.
    QTest::newRow("job: expenses") << "Jobs" << qint64(20) << "New"
                                   << "INSERT INTO Jobs (ID, CltID) VALUES (20, 6); "
                                      "INSERT INTO Expenses (JobId) VALUES (20)"
                                   << job.arg("Expenses");

    QTest::newRow("task code: time logs")
        << "TaskCode" << qint64(1) << "Programming" << ""
        << "There are Time Logs for this Task Code.  Cannot delete this Task Code.";
    QTest::newRow("client type: clients")
        << "CltTypes" << qint64(4) << "Building Materials" << ""
        << "There are Clients using this Client Type.  Cannot delete this Client Type.";

    // Currency 2 is used by one row of one kind in each case.
    const QString currency = "There are %1 using this Currency.  Cannot delete this Currency.";
    // Prefixed to each use below so currency 2 exists before one row of a single kind references
    // it.
    const QString add2 = "INSERT INTO Currency (ID, Descr) VALUES (2, 'Euro'); ";
    const struct
    {
        const char *tag;
        const char *use;
        const char *what;
    } currencyUses[] = {
        {"clients", "INSERT INTO Clients (DefaultCurrencyId) VALUES (2)", "Clients"},
        {"employees", "INSERT INTO Employee (DefaultCurrencyId) VALUES (2)", "Employees"},
        {"vendors", "INSERT INTO Vendors (DefaultCurrencyId) VALUES (2)", "Vendors"},
        {"bank accounts", "INSERT INTO BankAcct (CurrencyId) VALUES (2)", "Bank Accounts"},
        {"A/R", "INSERT INTO ArActy (CurrencyId) VALUES (2)", "A/R transaction"},
        {"invoices", "INSERT INTO Invoices (CurrencyId) VALUES (2)", "Invoices"},
        {"checks", "INSERT INTO Checks (CurrencyId) VALUES (2)", "Checks"},
        {"projects", "INSERT INTO Jobs (CurrencyId) VALUES (2)", "Projects"},
        {"expense billing", "INSERT INTO Expenses (BillingCurrencyId) VALUES (2)", "Expenses"},
        {"expense payment", "INSERT INTO Expenses (PaymentCurrencyId) VALUES (2)", "Expenses"},
        {"time log billing", "INSERT INTO TimeLog (BillingCurrencyId) VALUES (2)", "Time Logs"},
        {"time log payment", "INSERT INTO TimeLog (PaymentCurrencyId) VALUES (2)", "Time Logs"},
        {"purchase billing", "INSERT INTO VenExps (BillingCurrencyId) VALUES (2)", "Vendor Expenses"},
        {"purchase payment", "INSERT INTO VenExps (PaymentCurrencyId) VALUES (2)", "Vendor Expenses"},
    };
    // Adds one row per entry, fourteen in all, tagged e.g. "currency: checks"; the expected text
    // comes from the entry's what field.
    for (const auto &u : currencyUses)
        QTest::newRow(qPrintable(QString("currency: ") + u.tag))
            << "Currency" << qint64(2) << "Euro" << add2 + u.use << currency.arg(u.what);

    // Unlike the other tables, bank account refusals quote the account name and say "Account"
    // rather than the table's own noun.
    QTest::newRow("bank account: A/R")
        << "BankAcct" << qint64(1) << "Main Street Bank - Operating" << ""
        << "There are A/R Transactions for \"Main Street Bank - Operating\".  Cannot delete this Account.";
    QTest::newRow("bank account: checks")
        << "BankAcct" << qint64(2) << "Savings"
        << "INSERT INTO BankAcct (ID, AcctName) VALUES (2, 'Savings'); INSERT INTO Checks (BankID) VALUES (2)"
        << "There are Check Transactions for \"Savings\".  Cannot delete this Account.";
}

void TestSetupDMDeletes::rowInUseIsRefused()
{
    QFETCH(QString, table);
    QFETCH(qint64, id);
    QFETCH(QString, name);
    QFETCH(QString, use);
    QFETCH(QString, message);

    // A new company per row, so the rows written by one case never reach another.
    SetupTestCompany c;
    c.db().execScript(use);
    // Snapshot of the whole record, compared after the refused call to prove no column changed.
    const RecordSet before = c.db().query("SELECT * FROM " + table + " WHERE ID = ?", {id});
    QCOMPARE(before.size(), 1);
    // Phone count taken so the test can prove a refused delete did not remove CltPhone rows first.
    const qint64 phones = c.count("SELECT COUNT(*) FROM CltPhone");

    auto dm = c.dm();
    try {
        (dm.get()->*deleteOp(table))(id, name);
        // Reached only when the delete returned normally; a refusal must throw.
        QFAIL("the delete was not refused");
    } catch (const AppError &e) {
        // The message must match exactly, including which use is named when several exist.
        QCOMPARE(e.message(), message);
    }
    // The record must be byte-for-byte what it was before the attempt.
    QCOMPARE(c.db().query("SELECT * FROM " + table + " WHERE ID = ?", {id}), before);
    QCOMPARE(c.count("SELECT COUNT(*) FROM CltPhone"), phones);
}

void TestSetupDMDeletes::unusedRowIsDeletedWithItsPhones_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("id");
    // SQL run before the delete to add phones or a record not in the sample.
    QTest::addColumn<QString>("setup");
    // Table and key column holding the record's phones; both empty when the case has no phone
    // check.
    QTest::addColumn<QString>("phoneTable");
    QTest::addColumn<QString>("phoneKey");
    QTest::addColumn<qint64>("rowsLeft");

    QTest::newRow("client with phones")
        << "Clients" << qint64(6) << "INSERT INTO CltPhone (CltID, PhoneNo) VALUES (6, 'a'), (6, 'b')" << "CltPhone"
        << "CltID" << qint64(0);
    // Contact 2 already has phones in the sample, so no setup is needed.
    QTest::newRow("contact with phones") << "Contacts" << qint64(2) << "" << "ConPhone" << "ContactId" << qint64(0);
    // Only checks of type 2 keep a vendor.
    QTest::newRow("vendor with employee checks")
        << "Vendors" << qint64(3) << "INSERT INTO Vendors (ID) VALUES (3); INSERT INTO Checks (EmpID, TypeCheck) VALUES (3, 1)"
        << "" << "" << qint64(0);
    // Expense code 13 is deleted with no usage check at all.
    QTest::newRow("expense code, no guard") << "ExpCodes" << qint64(13) << "" << "" << "" << qint64(0);
    // Deleting a key that does not exist must return quietly and change no row count.
    QTest::newRow("missing key: nothing happens") << "Clients" << qint64(99) << "" << "" << "" << qint64(0);
}

void TestSetupDMDeletes::unusedRowIsDeletedWithItsPhones()
{
    QFETCH(QString, table);
    QFETCH(qint64, id);
    QFETCH(QString, setup);
    QFETCH(QString, phoneTable);
    QFETCH(QString, phoneKey);

    SetupTestCompany c;
    c.db().execScript(setup);
    // Row count before the call, to prove exactly one row, or none for a missing key, disappears.
    const qint64 rows = c.count("SELECT COUNT(*) FROM " + table);
    // False for id 99, where the expected drop in rows becomes zero.
    const bool existed = c.count("SELECT COUNT(*) FROM " + table + " WHERE ID = ?", {id}) == 1;
    // Phones of every other client, which the delete must not touch, e.g. the sample's own
    // CltPhone rows when client 6 goes.
    const qint64 otherPhones = c.count("SELECT COUNT(*) FROM CltPhone WHERE CltID <> ?", {id});

    auto dm = c.dm();
    (dm.get()->*deleteOp(table))(id, "name");

    QCOMPARE(c.count("SELECT COUNT(*) FROM " + table + " WHERE ID = ?", {id}), qint64(0));
    QCOMPARE(c.count("SELECT COUNT(*) FROM " + table), rows - (existed ? 1 : 0));
    // Skipped when the case names no phone table.
    if (!phoneTable.isEmpty())
        QCOMPARE(c.count("SELECT COUNT(*) FROM " + phoneTable + " WHERE " + phoneKey + " = ?", {id}), qint64(0));
    QCOMPARE(c.count("SELECT COUNT(*) FROM CltPhone WHERE CltID <> ?", {id}), otherPhones);
}

// The record goes with its phones or not at all: a delete that fails after
// the phones were removed must bring them back.
void TestSetupDMDeletes::failedDeleteKeepsTheRecordAndItsPhones_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<qint64>("id");
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("phoneTable");
    QTest::addColumn<QString>("phoneKey");
    QTest::addColumn<bool>("lockedByOther");
    QTest::addColumn<QString>("message");

    // A failure of the database is told as what it is, never as another user.
    QTest::newRow("client, the row refused by the database")
        << "Clients" << qint64(6) << "Town of Easton" << "CltPhone" << "CltID" << false
        << "An error occurred Deleting: Town of Easton\r\n*: kept.";
    QTest::newRow("client, edited by another user")
        << "Clients" << qint64(6) << "Town of Easton" << "CltPhone" << "CltID" << true
        << deleteFailure("Town of Easton", "Client");
    QTest::newRow("contact, the row refused by the database")
        << "Contacts" << qint64(2) << "Tom Harrow" << "ConPhone" << "ContactId" << false
        << "An error occurred Deleting: Tom Harrow\r\n*: kept.";
    QTest::newRow("contact, edited by another user")
        << "Contacts" << qint64(2) << "Tom Harrow" << "ConPhone" << "ContactId" << true
        << deleteFailure("Tom Harrow", "Contact");
}

void TestSetupDMDeletes::failedDeleteKeepsTheRecordAndItsPhones()
{
    QFETCH(QString, table);
    QFETCH(qint64, id);
    QFETCH(QString, name);
    QFETCH(QString, phoneTable);
    QFETCH(QString, phoneKey);
    QFETCH(bool, lockedByOther);
    QFETCH(QString, message);

    SetupTestCompany c;
    // Two phones for the record, so a delete that removes phones before failing would visibly lose
    // them.
    c.db().exec("INSERT INTO " + phoneTable + " (" + phoneKey + ", PhoneNo) VALUES (?, 'a'), (?, 'b')", {id, id});
    // Declared outside the branch so a lock taken by the other user is held until the test ends,
    // through the delete call.
    db::RecordLock othersLock;
    if (lockedByOther)
        othersLock = db::RecordLock::row(*c.otherUser(), table, id);
    else
        testengine::addFailingTrigger(c.db(), "KeepRow", "BEFORE DELETE ON " + table, {}, "kept");
    // Ordered full snapshot of the phone table, so restored phones must return with the same IDs
    // and values.
    const RecordSet phonesBefore = c.db().query("SELECT * FROM " + phoneTable + " ORDER BY ID");

    auto dm = c.dm();
    try {
        (dm.get()->*deleteOp(table))(id, name);
        QFAIL("the delete went through");
    } catch (const AppError &e) {
        // "*" stands for the database's own words.
        const QString ahead = message.section('*', 0, 0);
        // Text after the first '*', here ": kept.", so the database's wording may vary in between.
        const QString after = message.section('*', 1);
        // With a wildcard, a database failure must also not be reported as another user's doing;
        // without one the message must match exactly.
        QVERIFY2(message.contains('*') ? e.message().startsWith(ahead) && e.message().endsWith(after)
                                           && !e.message().contains("Another user")
                                       : e.message() == message,
                 qPrintable(e.message()));
    }
    // The record must still exist after either kind of failure.
    QCOMPARE(c.count("SELECT COUNT(*) FROM " + table + " WHERE ID = ?", {id}), qint64(1));
    QCOMPARE(c.db().query("SELECT * FROM " + phoneTable + " ORDER BY ID"), phonesBefore);
}

QTEST_GUILESS_MAIN(TestSetupDMDeletes)
#include "tst_setupdmdeletes.moc"
