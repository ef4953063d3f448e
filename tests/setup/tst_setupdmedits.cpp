/*
 * Tests the setup data module TSetupDM on a sample company that SetupTestCompany builds fresh in
 * each test. It covers the data sets and filters, edits refused because of another user, the
 * client and contact phone lists, project sums, display texts and the multi-currency check. Most
 * tests take one or two modules from the company with dm(), act through them, then read the
 * database directly to see what was stored. Another user is a second connection from otherUser()
 * or a second module on the same company. The write failures are table-driven: setupWrite
 * describes each write, the _data slot picks which causes apply to it, and
 * failedWriteNamesItsCause prepares the write, brings the cause about, runs it and checks both the
 * message and the rows.
 */
#include "TestEngine.h"
#include "SetupTestCompany.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/RecordLock.h"

#include <QtTest>

namespace {

// A write of the reference data module that reports its failures in its own
// words: how to get it ready, the write itself, the table it writes (whose
// rows must be as before after a failure), its text for another user's
// doing, and what another user does to cause it.
struct SetupWrite
{
    // Full message expected when another user causes the failure; its first line is also the
    // headline every other cause must start with.
    QString ownText;
    // Table whose rows are read before and after the write and must match.
    QString table;
    QString refusedTiming; // a trigger that refuses the write
    // Runs before the cause is brought about; empty where the write needs nothing set up, as for
    // the client-phones delete.
    std::function<void(TSetupDM &)> prepare;
    std::function<void(TSetupDM &)> run;
    QString otherLocks; // "Table:id" another editor holds, or
    QString otherRuns;  // a statement another user runs after `prepare`
};

// Looks a write up by its row name; an unknown name gives an empty SetupWrite whose run is empty,
// which the _data slot catches with QVERIFY(w.run).
SetupWrite setupWrite(const QString &name)
{
    // Fills the in-memory list with two numbers, so a save has rows to insert for the insert
    // triggers to refuse.
    const auto typedPhones = [](TSetupDM &dm) {
        for (const char *number : {"555-0190", "555-0191"}) {
            Record r = dm.PhonesMem.newRecord();
            r.setValue("PhoneNo", number);
            dm.PhonesMem.append(r);
        }
    };
    if (name == "save a client's phones")
        return {"An error occurred saving Client Phone numbers.", "CltPhone", "BEFORE INSERT ON CltPhone", typedPhones,
                [](TSetupDM &dm) { dm.SaveClientPhones(4); }, "CltPhone:7", {}};
    if (name == "save a contact's phones")
        return {"An error occurred saving Contact Phone numbers.", "ConPhone", "BEFORE INSERT ON ConPhone", typedPhones,
                [](TSetupDM &dm) { dm.SaveContactPhones(1); }, {}, {}};
    if (name == "delete a client's phones")
        return {"An error occurred deleting Phones for Client: Midland\r\n"
                "Another user may have already deleted the Client Phone Numbers.",
                "CltPhone", "BEFORE DELETE ON CltPhone", {},
                [](TSetupDM &dm) { dm.DeleteClientPhones(4, "Midland"); }, {}, {}};
    // The list is loaded first, because a single-phone delete is refused while no list is loaded,
    // as deletingOnePhone shows.
    if (name == "delete one phone")
        return {"An error occurred Deleting: GARY'S CELL\r\nAnother user may have already deleted this Phone number.",
                "CltPhone", "BEFORE DELETE ON CltPhone", [](TSetupDM &dm) { dm.LoadClientPhones(4); },
                [](TSetupDM &dm) { dm.DeleteClientPhone(7, "GARY'S CELL"); }, "CltPhone:7", {}};
    // Edit takes the row itself, so no prepare is needed and the other user's hold on Clients:1 is
    // met at once; with no trigger timing this write gets no database-refusal row.
    if (name == "edit a client")
        return {"An error occurred changing this Client.\r\nSomeone else is probably making changes.", "Clients", {}, {},
                [](TSetupDM &dm) { dm.ClientsTbl.Edit(1); }, "Clients:1", {}};
    if (name == "add a client")
        return {"An error occurred adding this Client.\r\nThis Client may already be on file.", "Clients",
                "BEFORE INSERT ON Clients",
                [](TSetupDM &dm) {
                    dm.ClientsTbl.Append();
                    dm.ClientsTbl.buffer().setValue("CltName", "Lakeside Dental");
                },
                [](TSetupDM &dm) { dm.ClientsTbl.Post(); }, {}, {}};
    // Edit and the buffered change come first, and the other user's UPDATE in otherRuns follows
    // them, so Post finds the row changed under it.
    if (name == "change a task code")
        return {"An error occurred changing this Task Phrase.\r\nThis Phrase may already be on file.\r\n"
                "Or, someone may have already changed it.",
                "TaskCode", "BEFORE UPDATE ON TaskCode",
                [](TSetupDM &dm) {
                    dm.TaskCodesTbl.Edit(1);
                    dm.TaskCodesTbl.buffer().setValue("Descr", "Mine");
                },
                [](TSetupDM &dm) { dm.TaskCodesTbl.Post(); }, {}, "UPDATE TaskCode SET Descr = 'Theirs' WHERE ID = 1"};
    return {};
}

// Gives the part of a message before its first CRLF, or the whole text when it has none.
QString headlineOf(const QString &text)
{
    return text.section("\r\n", 0, 0);
}

} // namespace

class TestSetupDMEdits : public QObject
{
    Q_OBJECT
private slots:
    void everyDataSetReadsTheSampleCompany();
    void filterAndOrder();
    void saveAfterAnotherUsersChangeIsRefused_data();
    void saveAfterAnotherUsersChangeIsRefused();
    void rowHeldByAnotherEditorIsRefused_data();
    void rowHeldByAnotherEditorIsRefused();
    void rejectedInsertGetsTheTableMessage();
    void textLongerThanItsColumnIsRefused();
    void phoneListIsReplacedWhole();
    void failedPhoneSaveKeepsTheStoredPhones_data();
    void failedPhoneSaveKeepsTheStoredPhones();
    void deletingOnePhone();
    void failedWriteNamesItsCause_data();
    void failedWriteNamesItsCause();
    void cleanupTestCase();
    void projectRules_data();
    void projectRules();
    void projectList();
    void projectDateMasks();
    void displayTexts_data();
    void displayTexts();
    void multiCurrencyLock_data();
    void multiCurrencyLock();

private:
    // A company of the sample on a server of the test's own, which the
    // server-away rows stop under it; made by the first of them.
    struct StoppableCompany
    {
        // Private server the company lives on; the server-away rows stop it and resume it.
        testengine::PrivateCluster cluster;
        std::unique_ptr<TestEnv> env;
        // Account module on that company; each server-away row makes its TSetupDM on it.
        std::unique_ptr<TKVAcctDM> kv;
    };
    // Null until stoppableCompany succeeds; it lives across rows until cleanupTestCase.
    std::unique_ptr<StoppableCompany> m_stoppable;
    StoppableCompany *stoppableCompany();
};

// Each named table must give as many rows as its database table holds, counting only Active = 1
// rows when it is filtered, and every declared field must be in the first row; each query must
// return rows that carry all of its fields.
void TestSetupDMEdits::everyDataSetReadsTheSampleCompany()
{
    SetupTestCompany c;
    auto dm = c.dm();
    // SelectJobs runs first so SelectJobsQry has rows to check; false takes closed projects too,
    // as projectList shows.
    dm->SelectJobs(false);
    for (const char *name : {"ClientsTbl", "CltPhonesTbl", "ContactsTbl", "ConPhonesTbl", "EmployeeTbl", "VendorsTbl",
                             "CltTypesTbl", "TaskCodesTbl", "ExpCodesTbl", "JobsTbl", "CurrencyTbl", "BankAcctTbl",
                             "InvTypesTbl", "NextNumsTbl"}) {
        SetupTable *t = dm->Table(name);
        // Table gives null for a name it lacks; the name is then the failure text.
        QVERIFY2(t, name);
        const RecordSet rows = t->rows();
        QCOMPARE(rows.size(), int(c.count("SELECT COUNT(*) FROM " + t->tableName()
                                         + (t->isFiltered() ? " WHERE Active = 1" : ""))));
        for (const FieldInfo &f : t->fields())
            QVERIFY2(rows.isEmpty() || rows.first().contains(f.name), qPrintable(QString(name) + "." + f.name));
    }
    for (const char *name : {"SelectContactsQry", "SelectJobsQry", "BankAcctQry"}) {
        SetupQuery *q = dm->Query(name);
        const RecordSet rows = q->rows();
        QVERIFY2(!rows.isEmpty(), name);
        for (const FieldInfo &f : q->fields())
            QVERIFY2(rows.first().contains(f.name), qPrintable(QString(name) + "." + f.name));
    }
}

// The employee list starts filtered to active rows: with one of two made inactive it shows one,
// and unfiltered it shows two.
void TestSetupDMEdits::filterAndOrder()
{
    SetupTestCompany c;
    c.db().exec("UPDATE Employee SET Active = 0 WHERE ID = 2");
    auto dm = c.dm();
    QCOMPARE(dm->EmployeeTbl.rows().size(), 1);
    dm->EmployeeTbl.setFiltered(false);
    QCOMPARE(dm->EmployeeTbl.rows().size(), 2);

    // This change comes after the module was made; the client list starts unfiltered, so the
    // client still counts among the six, and the filtered rows read after setFiltered leave it out
    // and come ordered by name.
    c.db().exec("UPDATE Clients SET Active = 0 WHERE ID = 3");
    QCOMPARE(dm->ClientsTbl.rows().size(), 6);
    dm->ClientsTbl.setFiltered(true);
    QStringList names;
    for (const Record &r : dm->ClientsTbl.rows())
        names << r.text("CltName");
    QCOMPARE(names, QStringList({"Bluewater Printing", "Harbor Lumber & Supply", "Midland Parts Distributors",
                                 "Town of Easton Public Works", "Whitfield & Kerr CPAs"}));
}

// A row written or deleted by someone else while we had it in edit is never
// overwritten: the post is refused with the table's message, or with the
// layer's where the table has none (empty message below).
void TestSetupDMEdits::saveAfterAnotherUsersChangeIsRefused_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("field");
    QTest::addColumn<bool>("otherDeletes");
    QTest::addColumn<QString>("message");

    const QString client = "An error occurred changing this Client.\r\nThis Client may already be on file.\r\n"
                           "Or, someone may have already changed it.";
    QTest::newRow("client changed") << "ClientsTbl" << "CltName" << false << client;
    QTest::newRow("client deleted") << "ClientsTbl" << "CltName" << true << client;
    QTest::newRow("employee") << "EmployeeTbl" << "EmpName" << false
                              << "An error occurred changing this Employee.\r\nThis Employee may already be on "
                                 "file.\r\nOr, someone may have already changed it.";
    QTest::newRow("vendor") << "VendorsTbl" << "VenName" << false
                            << "An error occurred changing this Vendor.\r\nThis Vendor may already be on file.\r\n"
                               "Or, someone may have already changed it.";
    QTest::newRow("task code") << "TaskCodesTbl" << "Descr" << false
                               << "An error occurred changing this Task Phrase.\r\nThis Phrase may already be on "
                                  "file.\r\nOr, someone may have already changed it.";
    QTest::newRow("expense code") << "ExpCodesTbl" << "Descr" << true
                                  << "An error occurred changing this Expense Code.\r\nThis Phrase may already be on "
                                     "file.\r\nOr, someone may have already changed it.";
    QTest::newRow("project") << "JobsTbl" << "JobName" << false << "";
    QTest::newRow("contact") << "ContactsTbl" << "ContactName" << false << "";
    QTest::newRow("currency") << "CurrencyTbl" << "Descr" << true << "";
}

// Edit and a buffered change come first, then the other connection updates or deletes row 1, and
// only then is Post called, so it must find the row changed and throw ChangedByOtherError.
void TestSetupDMEdits::saveAfterAnotherUsersChangeIsRefused()
{
    QFETCH(QString, component);
    QFETCH(QString, field);
    QFETCH(bool, otherDeletes);
    QFETCH(QString, message);

    SetupTestCompany c;
    auto dm = c.dm();
    SetupTable &t = *dm->Table(component);
    t.Edit(1);
    t.buffer().setValue(field, "Mine");

    // A second connection to the same company acts as the other user.
    auto other = c.otherUser();
    const QString table = t.tableName();
    if (otherDeletes)
        other->exec("DELETE FROM " + table + " WHERE ID = 1");
    else
        other->exec("UPDATE " + table + " SET " + field + " = 'Theirs' WHERE ID = 1");

    try {
        t.Post();
        QFAIL("the post overwrote another user's work");
    } catch (const ChangedByOtherError &e) {
        // The kind must match what the other user did: an UPDATE gives Changed, a DELETE gives
        // Deleted.
        QCOMPARE(e.kind(), otherDeletes ? ChangedByOtherError::Kind::Deleted : ChangedByOtherError::Kind::Changed);
        // Rows with an empty message get the layer's own text, which is not pinned here.
        if (!message.isEmpty())
            QCOMPARE(e.message(), message);
    }
    // After Cancel the stored value must still be the other user's: 'Theirs', or no row at all,
    // which scalar gives as an empty QVariant.
    t.Cancel();
    const QVariant stored = c.db().scalar("SELECT " + field + " FROM " + table + " WHERE ID = 1");
    QCOMPARE(stored, otherDeletes ? QVariant() : QVariant("Theirs"));
}

void TestSetupDMEdits::rowHeldByAnotherEditorIsRefused_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("message");
    QTest::newRow("client") << "ClientsTbl"
                            << "An error occurred changing this Client.\r\nSomeone else is probably making changes.";
    QTest::newRow("project") << "JobsTbl"
                             << "An error occurred changing this Job.\r\nSomeone else is probably making changes.";
    QTest::newRow("client type") << "CltTypesTbl"
                                 << "An error occurred changing this Client Type.\r\nSomeone else is probably making "
                                    "changes.";
}

// Two modules on one company: the first one's Edit holds the row, so the second one's Edit throws
// LockError with the table's text; after the first cancels, the same Edit succeeds, which shows
// Cancel gives the row back.
void TestSetupDMEdits::rowHeldByAnotherEditorIsRefused()
{
    QFETCH(QString, component);
    QFETCH(QString, message);

    SetupTestCompany c;
    auto first = c.dm();
    auto second = c.dm();
    // The row is taken from what the table shows, not from a fixed ID.
    const qint64 id = first->Table(component)->rows().first().integer("ID");
    first->Table(component)->Edit(id);
    try {
        second->Table(component)->Edit(id);
        QFAIL("two editors held one row");
    } catch (const LockError &e) {
        QCOMPARE(e.message(), message);
    }
    first->Table(component)->Cancel();
    second->Table(component)->Edit(id);
    QVERIFY(second->Table(component)->isEditing());
}

void TestSetupDMEdits::rejectedInsertGetsTheTableMessage()
{
    SetupTestCompany c;
    // The trigger refuses every insert into Clients with the text no; the message must then end ":
    // no." and the row must not be stored.
    testengine::addFailingTrigger(c.db(), "NoNewClients", "BEFORE INSERT ON Clients", {}, "no");
    auto dm = c.dm();
    dm->ClientsTbl.Append();
    dm->ClientsTbl.buffer().setValue("CltName", "New Client");
    try {
        dm->ClientsTbl.Post();
        QFAIL("the insert went through");
    } catch (const AppError &e) {
        // The table's first line, then the database's own words: the row is
        // not said to be on file when the database refused it.
        QVERIFY2(e.message().startsWith("An error occurred adding this Client.\r\n") && e.message().endsWith(": no.")
                     && !e.message().contains("on file"),
                 qPrintable(e.message()));
    }
    QCOMPARE(c.count("SELECT COUNT(*) FROM Clients WHERE CltName = 'New Client'"), qint64(0));
}

void TestSetupDMEdits::textLongerThanItsColumnIsRefused()
{
    SetupTestCompany c;
    auto dm = c.dm();
    const QString longText(60, 'x');
    // Gives the field named by EntryRefusedError, or (stored) when Post throws nothing, so a
    // silent save shows up as a mismatch rather than a crash.
    const auto refusedField = [](SetupTable &t) {
        try {
            t.Post();
        } catch (const EntryRefusedError &e) {
            return e.field();
        }
        return QStringLiteral("(stored)");
    };

    // Never cut without a word: refused, nothing written, the row still in
    // edit with what it was given.
    const QString name = c.db().scalar("SELECT CltName FROM Clients WHERE ID = 1").toString();
    dm->ClientsTbl.Edit(1);
    dm->ClientsTbl.buffer().setValue("CltName", longText);
    QCOMPARE(refusedField(dm->ClientsTbl), QString("CltName"));
    QCOMPARE(c.db().scalar("SELECT CltName FROM Clients WHERE ID = 1").toString(), name);
    QVERIFY(dm->ClientsTbl.isEditing());
    QCOMPARE(dm->ClientsTbl.buffer().text("CltName"), longText);
    // Cut to 40 characters the same edit posts, so the row was left usable after the refusal and
    // CltName takes 40.
    dm->ClientsTbl.buffer().setValue("CltName", longText.left(40));
    dm->ClientsTbl.Post();
    QCOMPARE(c.db().scalar("SELECT CltName FROM Clients WHERE ID = 1").toString(), longText.left(40));

    // Counted before the append, so a refused append can be shown to add no row.
    const int types = c.db().scalar("SELECT COUNT(*) FROM CltTypes").toInt();
    dm->CltTypesTbl.Append();
    dm->CltTypesTbl.buffer().setValue("Descr", longText);
    QCOMPARE(refusedField(dm->CltTypesTbl), QString("Descr"));
    QCOMPARE(c.db().scalar("SELECT COUNT(*) FROM CltTypes").toInt(), types);
    // Cancel drops the refused append so the module is not left inserting.
    dm->CltTypesTbl.Cancel();

    // The phone list is filled from a sheet that takes no longer a number;
    // a list given one by other means is fitted to the column.
    Record phone = dm->PhonesMem.newRecord();
    phone.setValue("PhoneNo", longText);
    dm->PhonesMem.append(phone);
    dm->SaveClientPhones(6);
    // The 60 characters come back as the first 40, the PhoneNo width.
    QCOMPARE(c.db().scalar("SELECT PhoneNo FROM CltPhone WHERE CltID = 6").toString(), longText.left(40));
}

void TestSetupDMEdits::phoneListIsReplacedWhole()
{
    SetupTestCompany c;
    auto dm = c.dm();
    // Client 4 has three phones, and the first in the list is ID 6; loading client 3 afterwards
    // adds its two, giving five.
    dm->LoadClientPhones(4);
    QCOMPARE(dm->PhonesMem.count(), 3);
    QCOMPARE(dm->PhonesMem.at(0).text("PhoneNo"), "(413) 555-0145 WAREHOUSE MAIN");
    QCOMPARE(dm->PhonesMem.at(0).integer("ID"), 6);
    // Loading again adds to what is there.
    dm->LoadClientPhones(3);
    QCOMPARE(dm->PhonesMem.count(), 5);

    // The save replaces the client's stored phones with the list: the blank entry is left out, the
    // leading space of the third is kept, and the list is empty afterwards.
    dm->PhonesMem.clear();
    for (const char *number : {"555-0101", "    ", " 555-0102"}) {
        Record r = dm->PhonesMem.newRecord();
        r.setValue("PhoneNo", number);
        dm->PhonesMem.append(r);
    }
    dm->SaveClientPhones(4);
    QVERIFY(dm->PhonesMem.isEmpty());
    const RecordSet stored = c.db().query("SELECT PhoneNo FROM CltPhone WHERE CltID = 4 ORDER BY ID");
    QCOMPARE(stored.size(), 2);
    QCOMPARE(stored.at(0).text("PhoneNo"), "555-0101");
    QCOMPARE(stored.at(1).text("PhoneNo"), " 555-0102");
    // Client 3's two phones are untouched by a save for client 4.
    QCOMPARE(c.count("SELECT COUNT(*) FROM CltPhone WHERE CltID = 3"), qint64(2));

    // Loading contact 1 and saving it for contact 2 copies its one phone, and the count shows
    // contact 2 ends with exactly that one.
    dm->LoadContactPhones(1);
    QCOMPARE(dm->PhonesMem.count(), 1);
    dm->SaveContactPhones(2);
    QCOMPARE(c.db().scalar("SELECT PhoneNo FROM ConPhone WHERE ContactId = 2").toString(),
             "(603) 555-0195 LINDA'S DIRECT LINE");
    QCOMPARE(c.count("SELECT COUNT(*) FROM ConPhone WHERE ContactId = 2"), qint64(1));
}

void TestSetupDMEdits::failedPhoneSaveKeepsTheStoredPhones_data()
{
    QTest::addColumn<bool>("contact");
    QTest::addColumn<QString>("message");
    // The module's words, then the database's.
    QTest::newRow("client") << false << "An error occurred saving Client Phone numbers.\r\n";
    QTest::newRow("contact") << true << "An error occurred saving Contact Phone numbers.\r\n";
}

void TestSetupDMEdits::failedPhoneSaveKeepsTheStoredPhones()
{
    QFETCH(bool, contact);
    QFETCH(QString, message);

    SetupTestCompany c;
    const QString table = contact ? "ConPhone" : "CltPhone";
    // The second new number is refused, after the old ones were removed.
    testengine::addFailingTrigger(c.db(), "OneOnly", "BEFORE INSERT ON " + table, "NEW.PhoneNo = 'two'", "no");
    // The whole table is read before the save and compared after it, so the old rows that were
    // removed before the refused insert must be back.
    const RecordSet before = c.db().query("SELECT * FROM " + table + " ORDER BY ID");

    auto dm = c.dm();
    for (const char *number : {"one", "two"}) {
        Record r = dm->PhonesMem.newRecord();
        r.setValue("PhoneNo", number);
        dm->PhonesMem.append(r);
    }
    try {
        // The save is for ID 1 in either table.
        contact ? dm->SaveContactPhones(1) : dm->SaveClientPhones(1);
        QFAIL("the save went through");
    } catch (const AppError &e) {
        QVERIFY2(e.message().startsWith(message) && e.message().endsWith(": no."), qPrintable(e.message()));
    }
    // The list is emptied even though the save failed.
    QVERIFY(dm->PhonesMem.isEmpty());
    QCOMPARE(c.db().query("SELECT * FROM " + table + " ORDER BY ID"), before);
}

void TestSetupDMEdits::deletingOnePhone()
{
    SetupTestCompany c;
    auto dm = c.dm();
    const QString failure = "An error occurred Deleting: GARY'S CELL\r\n"
                            "Another user may have already deleted this Phone number.";
    try {
        dm->DeleteClientPhone(7, "GARY'S CELL");
        QFAIL("deleted without a phone list");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), failure);
    }
    // The refused delete leaves row 7 stored.
    QCOMPARE(c.count("SELECT COUNT(*) FROM CltPhone WHERE ID = 7"), qint64(1));

    // With client 4's list loaded the delete removes row 7 from the table and from the list,
    // taking the list from 3 rows to 2.
    dm->LoadClientPhones(4);
    dm->DeleteClientPhone(7, "GARY'S CELL");
    QCOMPARE(c.count("SELECT COUNT(*) FROM CltPhone WHERE ID = 7"), qint64(0));
    QCOMPARE(dm->PhonesMem.count(), 2);
    // locate gives -1 where no row matches.
    QCOMPARE(dm->PhonesMem.locate({"ID"}, {7}), -1);

    // A number typed but never stored only leaves the list.
    Record typed = dm->PhonesMem.newRecord();
    typed.setValue("PhoneNo", "new");
    dm->PhonesMem.append(typed);
    // ID 0 marks the typed entry: it leaves the list, so the list is 2 again after the add, and
    // the ConPhone count of 2 shows no stored phone was deleted.
    dm->DeleteContactPhone(0, "new", 2);
    QCOMPARE(dm->PhonesMem.count(), 2);
    QCOMPARE(c.count("SELECT COUNT(*) FROM ConPhone"), qint64(2));
}

// A write that fails says why: another user's doing in the module's own
// words, anything else with the first line of them and then what happened,
// never blaming another user for what a database, a lock file or a server
// did. Nothing is written either way.
void TestSetupDMEdits::failedWriteNamesItsCause_data()
{
    QTest::addColumn<QString>("write");
    QTest::addColumn<QString>("cause");
    for (const char *write : {"save a client's phones", "save a contact's phones", "delete a client's phones",
                              "delete one phone", "edit a client", "add a client", "change a task code"}) {
        const SetupWrite w = setupWrite(write);
        QVERIFY(w.run);
        const auto row = [&](const char *cause) {
            QTest::addRow("%s: %s", write, cause) << QString(write) << QString(cause);
        };
        // A write gets one row for each cause it can meet. For example, edit a client names a lock
        // and no trigger timing, so off a server it gets another user and lock file unusable, but
        // no database refusal.
        if (!w.otherLocks.isEmpty() || !w.otherRuns.isEmpty())
            row("another user");
        if (!w.refusedTiming.isEmpty())
            row("refused by the database");
        // A lock file this account cannot open: a directory stands in its
        // way, which even the superuser cannot open for writing.
        if (!w.otherLocks.isEmpty() && !testengine::onServer())
            row("lock file unusable");
        // Server-away rows are added only when running on a server, and they skip at run time if
        // the private server cannot be had.
        if (testengine::onServer())
            row("server away");
    }
}

void TestSetupDMEdits::failedWriteNamesItsCause()
{
    QFETCH(QString, write);
    QFETCH(QString, cause);
    const SetupWrite w = setupWrite(write);

    // The company is either a fresh local one or the shared stoppable one; data points at
    // whichever database the write goes to.
    std::unique_ptr<SetupTestCompany> local;
    StoppableCompany *stoppable = nullptr;
    std::unique_ptr<TSetupDM> dm;
    db::Database *data = nullptr;
    if (cause == "server away") {
        stoppable = stoppableCompany();
        if (!stoppable)
            QSKIP("no server of the test's own");
        dm = std::make_unique<TSetupDM>(*stoppable->kv);
        data = &stoppable->kv->KVAcctDatabase.db();
    } else {
        local = std::make_unique<SetupTestCompany>();
        dm = local->dm();
        data = &local->db();
    }
    // Rows read before anything happens; at the end they must match, unless the other user's own
    // statement changed them.
    const QString rowsSql = "SELECT * FROM " + w.table + " ORDER BY ID";
    const RecordSet before = data->query(rowsSql);
    QVERIFY(!before.isEmpty());
    // prepare runs before the cause, so otherRuns lands after Edit, and the other user's lock
    // comes after the phone list is loaded.
    if (w.prepare)
        w.prepare(*dm);

    std::unique_ptr<db::Database> other;
    db::RecordLock othersLock;
    if (cause == "another user") {
        // otherUser comes only from the local company; the another-user cause is never paired with
        // server away.
        other = local->otherUser();
        // otherLocks is split at its colon: Clients:1 holds row 1 of Clients.
        if (!w.otherLocks.isEmpty())
            othersLock = db::RecordLock::row(*other, w.otherLocks.section(':', 0, 0),
                                             w.otherLocks.section(':', 1).toLongLong());
        else
            other->exec(w.otherRuns);
    } else if (cause == "refused by the database") {
        testengine::addFailingTrigger(*data, "RefusedHere", w.refusedTiming, {}, "refused for this test");
    } else if (cause == "lock file unusable") {
        // Removed first so that mkdir does not fail because a lock file is already there.
        const QString lockFile = db::RecordLock::lockFilePath(data->fileName());
        QFile::remove(lockFile);
        QVERIFY(QDir().mkdir(lockFile));
    } else {
        // Server away is the only cause left, and stoppable is set for it.
        QVERIFY(stoppable->cluster.stop());
    }

    QString message;
    bool program = false; // raised as the program's own error
    bool otherUsers = false;
    try {
        w.run(*dm);
    } catch (const AppError &e) {
        // AppError is raised as the program's own error; a cast to OtherUserError tells another
        // user's doing from other causes.
        message = e.message();
        program = true;
        otherUsers = dynamic_cast<const OtherUserError *>(&e);
    } catch (const KorvelError &e) {
        // Another user's lock or change, raised as the layer's kind.
        message = e.message();
        otherUsers = dynamic_cast<const LockError *>(&e) || dynamic_cast<const ChangedByOtherError *>(&e);
    }
    // Resumed before any check that could end the test, so the shared server is up again for later
    // rows.
    if (stoppable)
        QVERIFY(stoppable->cluster.resume());
    QVERIFY2(!message.isEmpty(), "the write went through");

    if (cause == "another user") {
        QVERIFY(otherUsers);
        QCOMPARE(message, w.ownText);
    } else {
        // The cause text expected for each cause; server away is the last branch.
        const QString why = cause == "refused by the database" ? "refused for this test"
                             : cause == "lock file unusable"    ? "cannot be opened for writing"
                                                                : "cannot be reached; nothing was saved";
        QVERIFY2(program && !otherUsers, qPrintable(message));
        // The message must start with the write's own first line and a CRLF, then name the cause.
        QVERIFY2(message.startsWith(headlineOf(w.ownText) + "\r\n") && message.contains(why), qPrintable(message));
        for (const char *blame : {"another user", "someone else", "already on file"})
            QVERIFY2(!message.contains(blame, Qt::CaseInsensitive), qPrintable(message));
        // The statement goes to the debug log, never into the message.
        for (const char *sql : {"INSERT", "DELETE", "UPDATE", "SELECT"})
            QVERIFY2(!message.contains(sql), qPrintable(message));
    }
    // The module is destroyed before the rows are read again.
    dm.reset();
    // Only another user's otherRuns statement changes the rows, so that pairing alone skips the
    // comparison.
    if (w.otherRuns.isEmpty() || cause != "another user")
        QCOMPARE(data->query(rowsSql), before);
}

// Builds the shared company once and caches it. On failure it returns null and caches nothing, so
// a later row tries again.
TestSetupDMEdits::StoppableCompany *TestSetupDMEdits::stoppableCompany()
{
    if (m_stoppable)
        return m_stoppable.get();
    auto s = std::make_unique<StoppableCompany>();
    // With no server the cluster's reason is logged and the row skips.
    if (!s->cluster.server()) {
        qWarning() << s->cluster.why();
        return nullptr;
    }
    const db::ServerInfo &server = *s->cluster.server();
    // The environment gets the server's section before TKVAcctDM is made and the first company is
    // created with its sample.
    s->env = std::make_unique<TestEnv>(TestEnv::Where::Local);
    if (!s->env->addServerSection(server))
        return nullptr;
    s->kv = std::make_unique<TKVAcctDM>();
    TCompanyDM(*s->kv).CreateFirstCompany(true, QDate(2026, 6, 15));
    // The cluster acknowledges commits before their log is written; one
    // write that waits for it makes the sample outlive the immediate stops.
    db::Database &d = s->kv->KVAcctDatabase.db();
    d.exec("SET synchronous_commit = on");
    d.exec("UPDATE Clients SET CltName = CltName WHERE ID = 1");
    m_stoppable = std::move(s);
    return m_stoppable.get();
}

// Drops the shared company after the last row.
void TestSetupDMEdits::cleanupTestCase()
{
    m_stoppable.reset();
}

void TestSetupDMEdits::projectRules_data()
{
    QTest::addColumn<double>("projectRate");
    QTest::addColumn<double>("expectedRate");
    QTest::newRow("no rate of its own takes the client's") << 0.0 << 110.0;
    QTest::newRow("its own rate stays") << 95.5 << 95.5;
}

// A new project for client 3 with rate 0 takes the client's 110: 10 hours give BillingAmt 1100
// and, with 50 of expenses, TotalAmt 1150; at its own 95.5 they are 955 and 1005.
void TestSetupDMEdits::projectRules()
{
    QFETCH(double, projectRate);
    QFETCH(double, expectedRate);

    SetupTestCompany c;
    auto dm = c.dm();
    dm->JobsTbl.Append();
    db::EditBuffer &job = dm->JobsTbl.buffer();
    job.setValue("BillingRate", projectRate);
    job.setValue("CltID", 3);
    QCOMPARE(job.real("BillingRate"), expectedRate);
    job.setValue("NoHours", 10.0);
    QCOMPARE(job.money("BillingAmt"), Money::fromDouble(10 * expectedRate));
    job.setValue("ExpenseAmt", QVariant::fromValue(Money::fromUnits(50)));
    QCOMPARE(dm->JobsTbl.current().money("TotalAmt"), Money::fromDouble(10 * expectedRate + 50));

    // The budget keeps the ten-thousandths; it is not rounded to cents.
    job.setValue("BillingRate", 10.0002);
    job.setValue("NoHours", 0.5);
    // 10.0002 × 0.5 = 5.0001, which is raw 50001 in ten-thousandths, not rounded to 5.00.
    QCOMPARE(job.money("BillingAmt"), Money::fromRaw(50001));

    job.setValue("JobName", "New Project");
    // Post gives the new row's ID, used to read the stored row back; TotalAmt keeps 5.0001 plus
    // 50.
    const qint64 id = dm->JobsTbl.Post();
    const Record stored = *dm->JobsTbl.row(id);
    QCOMPARE(stored.money("TotalAmt"), Money::fromRaw(50001) + Money::fromUnits(50));
}

void TestSetupDMEdits::projectList()
{
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    // Project 3 is closed, project 4 has Closed NULL, and project 30 has no time logged. The open
    // list leaves out only 3, so NULL counts as open, giving 7 of the 8.
    c.db().exec("UPDATE Jobs SET Closed = 1 WHERE ID = 3");
    c.db().exec("UPDATE Jobs SET Closed = NULL WHERE ID = 4");
    c.db().exec("INSERT INTO Jobs (ID, CltID, JobName, BillingAmt) VALUES (30, 6, 'No Work Yet', 10000000)");
    auto dm = c.dm();

    // Keyed by JobID so rows are found whatever their order.
    auto byJob = [](const RecordSet &rows) {
        QHash<qint64, Record> out;
        for (const Record &r : rows)
            out.insert(r.integer("JobID"), r);
        return out;
    };
    const auto open = byJob(dm->SelectJobs(true));
    QVERIFY(!open.contains(3));
    QVERIFY(open.contains(4));
    QCOMPARE(open.size(), 7);

    const auto all = byJob(dm->SelectJobs(false));
    QCOMPARE(all.size(), 8);
    const FieldInfo *closed = dm->SelectJobsQry.field("Closed");
    QCOMPARE(closed->displayText(all[3].value("Closed")), "Yes");
    QCOMPARE(all[3].text("CltName"), "Harbor Lumber & Supply");
    // AmtBilled is the sum of the project's time log, compared as raw money.
    QCOMPARE(all[1].money("AmtBilled"), Money::fromRaw(c.count("SELECT SUM(AmtBilled) FROM TimeLog WHERE JobID = 1")));
    QVERIFY(all[30].isNull("AmtBilled"));
    // 10000000 raw ten-thousandths is 1000, shown by this field as 1,000.
    QCOMPARE(dm->SelectJobsQry.field("BillingAmt")->displayText(all[30].value("BillingAmt")), "1,000");
}

// With a US short date format, the three project date fields get an edit mask when the context
// asks for one and none otherwise.
void TestSetupDMEdits::projectDateMasks()
{
    RegionalSettings us;
    us.shortDateFormat = "M/d/yyyy";
    ScopedRegionalSettings regional{us};
    SetupTestCompany c;
    SetupContext context = c.context();
    context.dateMask = true;
    TSetupDM masked(context);
    context.dateMask = false;
    TSetupDM typed(context);
    for (const char *field : {"RequestDate", "StartDate", "CompletionDate"}) {
        QCOMPARE(masked.JobsTbl.field(field)->editMask, "!99/99/0000;1;_");
        QCOMPARE(typed.JobsTbl.field(field)->editMask, "");
    }
}

void TestSetupDMEdits::displayTexts_data()
{
    QTest::addColumn<QString>("component");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");

    QTest::newRow("client rate") << "ClientsTbl" << "BillingRate" << QVariant(1234.5) << "1,234.50";
    QTest::newRow("client password") << "ClientsTbl" << "LoginPassword" << QVariant("secret") << "******";
    QTest::newRow("client taxable") << "ClientsTbl" << "Taxable" << QVariant(0) << "No";
    // A rate shows the decimals it is used with.
    QTest::newRow("employee rate") << "EmployeeTbl" << "HourlyRate" << QVariant(2.675) << "2.675";
    QTest::newRow("project date") << "JobsTbl" << "StartDate" << QVariant("2008-03-01") << "01-Mar-2008";
    QTest::newRow("project hours") << "JobsTbl" << "NoHours" << QVariant(12345.5) << "12,345.50";
    // Budgets are raw ten-thousandths: -12345 is -1.2345, shown as -1.23.
    QTest::newRow("project budget") << "JobsTbl" << "BillingAmt" << QVariant(qint64(-12345)) << "-1.23";
    // Exchange rates show eight decimals.
    QTest::newRow("exchange rate") << "CurrencyTbl" << "ExchangeRate" << QVariant(1.5) << "1.50000000";
    QTest::newRow("local currency") << "CurrencyTbl" << "BaseCurrencyFlag" << QVariant(1) << "Yes";
    // The bank query shows four: 0.98765 gives 0.9877.
    QTest::newRow("bank rate") << "BankAcctQry" << "ExchangeRate" << QVariant(0.98765) << "0.9877";
    // A null value shows as empty text.
    QTest::newRow("empty") << "ClientsTbl" << "BillingRate" << QVariant() << "";
}

void TestSetupDMEdits::displayTexts()
{
    QFETCH(QString, component);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);

    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    auto dm = c.dm();
    // A name that Table does not find is looked up with Query, as for BankAcctQry.
    const FieldInfo *f = dm->Table(component) ? dm->Table(component)->field(field) : dm->Query(component)->field(field);
    QVERIFY(f);
    QCOMPARE(f->displayText(stored), text);
}

void TestSetupDMEdits::multiCurrencyLock_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("canClear");

    QTest::newRow("sample company, one currency") << "" << true;
    QTest::newRow("no transactions at all")
        << "DELETE FROM ArActy; DELETE FROM Invoices; DELETE FROM TimeLog; DELETE FROM Expenses; DELETE FROM VenExps"
        << true;
    QTest::newRow("currency 0 does not count") << "INSERT INTO ArActy (CurrencyID) VALUES (0)" << true;
    QTest::newRow("time logs bill in 1, pay in 1 and 2") << "UPDATE TimeLog SET PaymentCurrencyID = 2 WHERE ID = 1"
                                                         << false;
    QTest::newRow("A/R in two currencies") << "INSERT INTO ArActy (CurrencyID) VALUES (2)" << false;
    QTest::newRow("checks in two currencies") << "INSERT INTO Checks (CurrencyID) VALUES (1), (2)" << false;
    QTest::newRow("invoices in two currencies") << "INSERT INTO Invoices (CurrencyID) VALUES (2)" << false;
    QTest::newRow("expenses billed in two") << "INSERT INTO Expenses (BillingCurrencyID) VALUES (2)" << false;
    QTest::newRow("purchases paid in two")
        << "INSERT INTO VenExps (BillingCurrencyID, PaymentCurrencyID) VALUES (1, 2)" << false;
}

void TestSetupDMEdits::multiCurrencyLock()
{
    QFETCH(QString, change);
    QFETCH(bool, canClear);

    SetupTestCompany c;
    // Each row's script runs first, and an empty script leaves the sample as it is; any use of a
    // second currency must make clearing impossible, while currency 0 does not count.
    c.db().execScript(change);
    QCOMPARE(TCompanyDM::CanClearMultiCurrency(c.db()), canClear);
}

QTEST_GUILESS_MAIN(TestSetupDMEdits)
#include "tst_setupdmedits.moc"
