/*
 * Qt tests for the row-editing layer: RowEditor's edit, append, post, cancel and remove with row
 * locks and conflict checks, EditBuffer's change handlers, checkStoredRows for comparing many rows
 * with their copies, and RowUpdates for writing many rows at once. Each test builds its own
 * Fixture. The Fixture makes one database file holding one client and opens two connections to it.
 * "mine" is the connection that edits, and "theirs" stands for a second user who reads what was
 * committed or writes around the lock. Lock conflicts are meant to fail fast, so both connections
 * use a short retry session.
 */
#include "TestEngine.h"
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/RowEditor.h"
#include "platform/db/RowUpdates.h"
#include "platform/db/Schema.h"

#include <QtTest>

using namespace db;

namespace {
// Two lock retries 10 ms apart, so every test that expects a LockError gets it after a short wait
// instead of a long one.
Session quickSession()
{
    Session s;
    s.lockRetries = 2;
    s.lockRetryWaitMs = 10;
    return s;
}

// The Clients layout shared by both connections. CltName holds at most 10 characters, which the
// refusal tests depend on: "Acme Widgets Incorporated" (25) is refused and "Acme Widge" (10) is
// stored.
TableDef clientsDef()
{
    TableDef t;
    t.name = "Clients";
    t.columns = {{"ID", ColType::AutoInc}, {"CltName", ColType::Char, 10}, {"Rate", ColType::Money},
                 {"Hours", ColType::Float}, {"Amount", ColType::Money}, {"Notes", ColType::Memo}};
    return t;
}

// A company file with one client, and two users' connections to it.
struct Fixture
{
    TestEnv env;
    TableDef def = clientsDef();
    std::unique_ptr<Database> mine;
    std::unique_ptr<Database> theirs;

    // The table is created and its row inserted through "mine" before "theirs" is opened on the
    // same file, so both connections see client 1. The AutoInc ID of that first row is 1. Its Rate
    // is stored as raw 1250000, which later money results are traced from.
    Fixture()
    {
        mine = testengine::createDatabase(env.path("data.db"), quickSession());
        mine->createTable(def);
        mine->exec("INSERT INTO Clients (CltName, Rate, Hours, Amount, Notes) VALUES ('Acme', 1250000, 2.5, 0, 'x')");
        theirs = testengine::openDatabase(mine->fileName(), quickSession());
    }
    // Reads through the other connection, so it shows what has actually reached the file, never
    // the editor's buffer. It presumes client 1 still exists.
    Record stored() { return *theirs->queryOne("SELECT * FROM Clients WHERE ID = 1"); }
};
} // namespace

class TestRowEdit : public QObject
{
    Q_OBJECT
private slots:
    // With no test server every case in this class is skipped.
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void editLocksUntilPostAndWritesTheChanges();
    void cancelReleasesAndDropsTheChanges();
    void otherWritersAreDetectedOnPost_data();
    void otherWritersAreDetectedOnPost();
    void missingRowCannotBeEdited();
    void appendInsertsAndRefusesTextLongerThanItsColumn();
    void handlersRunOnEveryAssignmentInOrder();
    void handlersThatLoopAreStopped();
    void failedRuleLeavesTheRecordAsItWas();
    void removeRespectsTheLock();
    void postInsideAnOuterTransactionRollsBackWithIt();
    void failedAlongsideStepLeavesTheEditorAsItWas_data();
    void failedAlongsideStepLeavesTheEditorAsItWas();
    void manyRowsAreCheckedAgainstTheirCopies_data();
    void manyRowsAreCheckedAgainstTheirCopies();
    void manyRowsAreWrittenWithTheirValues_data();
    void manyRowsAreWrittenWithTheirValues();
};

void TestRowEdit::editLocksUntilPostAndWritesTheChanges()
{
    Fixture f;
    // The editor reads and writes through "mine". Passing the table definition lets it check each
    // text against its column's width on post.
    RowEditor editor(*f.mine, "Clients", &f.def);
    // Taking the row into edit loads its stored values and locks it, and the buffer starts
    // unmodified.
    editor.edit(1);
    QCOMPARE(editor.state(), RowEditor::State::Edit);
    QVERIFY(!editor.buffer().isModified());

    RowEditor other(*f.theirs, "Clients", &f.def);
    // The first of the three messages is the one a LockError carries, as checked below. The other
    // two are left empty.
    other.setMessages({"An error occurred changing this Client.\r\nSomeone else is probably making changes.", {}, {}});
    try {
        other.edit(1);
        QFAIL("a second editor got the row");
    } catch (const LockError &e) {
        QCOMPARE(e.message(), other.messages().locked);
    }
    QVERIFY(!other.isEditing());

    // The field name is matched without regard to case: the value set here as "cltname" is read
    // back below as "CltName".
    editor.buffer().setValue("cltname", "Acme Widgets Incorporated");
    editor.buffer().setValue("Rate", QVariant::fromValue(Money::fromRaw(1500000)));
    QVERIFY(editor.buffer().isModified());
    // A text longer than its column is refused, never cut: nothing is
    // written, and the row stays in edit, locked, with what it was given.
    try {
        // The 25-character name is refused on post, not on assignment. The error names the field
        // as the column declares it.
        editor.post();
        QFAIL("a name longer than its column was stored");
    } catch (const EntryRefusedError &e) {
        QCOMPARE(e.field(), QString("CltName"));
    }
    QCOMPARE(editor.state(), RowEditor::State::Edit);
    QCOMPARE(editor.buffer().text("CltName"), QString("Acme Widgets Incorporated"));
    QCOMPARE(f.stored().text("CltName"), QString("Acme"));
    // A refused post keeps the lock, so the other connection still cannot take the row.
    QVERIFY_THROWS_EXCEPTION(LockError, other.edit(1));
    editor.buffer().setValue("CltName", "Acme Widge");
    // The post succeeds once the name fits, and it returns the row's key, here 1.
    QCOMPARE(editor.post(), 1);
    QCOMPARE(editor.state(), RowEditor::State::Browse);

    // Only CltName and Rate were assigned; Hours and Notes come back as the fixture stored them.
    const Record row = f.stored();
    QCOMPARE(row.text("CltName"), QString("Acme Widge"));
    QCOMPARE(row.money("Rate").raw(), 1500000);
    QCOMPARE(row.real("Hours"), 2.5);
    QCOMPARE(row.text("Notes"), QString("x"));

    other.edit(1); // the lock went with the post
    QCOMPARE(other.buffer().text("CltName"), QString("Acme Widge"));
}

void TestRowEdit::cancelReleasesAndDropsTheChanges()
{
    Fixture f;
    RowEditor editor(*f.mine, "Clients", &f.def);
    // After cancel the buffer holds the stored values again, and the row lock is released.
    editor.edit(1);
    editor.buffer().setValue("CltName", "Other");
    editor.cancel();
    QCOMPARE(editor.buffer().text("CltName"), QString("Acme"));
    QCOMPARE(f.stored().text("CltName"), QString("Acme"));
    RowEditor other(*f.theirs, "Clients", &f.def);
    other.edit(1);
    QVERIFY(other.isEditing());
}

void TestRowEdit::otherWritersAreDetectedOnPost_data()
{
    // The other writer goes round the lock, as a bulk statement does.
    QTest::addColumn<QString>("otherSql");
    QTest::addColumn<int>("expected"); // -1 no conflict, else the Kind
    // The Kind values are carried as ints so that -1 can mean "no conflict" in the same column.
    const int changed = int(ChangedByOtherError::Kind::Changed);
    const int deleted = int(ChangedByOtherError::Kind::Deleted);
    QTest::newRow("same column changed") << "UPDATE Clients SET CltName = 'Theirs'" << changed;
    QTest::newRow("another column changed") << "UPDATE Clients SET Notes = 'their note'" << changed;
    QTest::newRow("set to NULL") << "UPDATE Clients SET Notes = NULL" << changed;
    // Adds one raw unit to Rate. Even the smallest money change must count as a change.
    QTest::newRow("money by one ten-thousandth") << "UPDATE Clients SET Rate = Rate + 1" << changed;
    QTest::newRow("deleted") << "DELETE FROM Clients" << deleted;
    // Writing the same value back leaves every column as it was read, so the post goes through.
    // Conflicts are found by comparing values, not by noticing that a write happened.
    QTest::newRow("written back unchanged") << "UPDATE Clients SET CltName = CltName" << -1;
}

void TestRowEdit::otherWritersAreDetectedOnPost()
{
    QFETCH(QString, otherSql);
    QFETCH(int, expected);
    Fixture f;
    RowEditor editor(*f.mine, "Clients", &f.def);
    // The second message goes with a changed row and the third with a deleted one.
    editor.setMessages({{}, "Another user has Changed this entry.", "Gone."});
    editor.edit(1);
    editor.buffer().setValue("CltName", "Mine");
    // The other connection writes with a plain statement, so the row lock the editor holds does
    // not stop it.
    f.theirs->exec(otherSql);
    // A snapshot taken before the post, used below to show that a refused post wrote nothing.
    const auto before = f.theirs->query("SELECT * FROM Clients");

    if (expected < 0) {
        editor.post();
        QCOMPARE(f.stored().text("CltName"), QString("Mine"));
        return;
    }
    try {
        editor.post();
        QFAIL("the post went through");
    } catch (const ChangedByOtherError &e) {
        QCOMPARE(int(e.kind()), expected);
        QCOMPARE(e.message(), expected == int(ChangedByOtherError::Kind::Deleted) ? QString("Gone.")
                                                                                  : QString("Another user has Changed this entry."));
    }
    // Whatever the conflict, the refused post left the table exactly as the other writer made it.
    QCOMPARE(f.theirs->query("SELECT * FROM Clients"), before);
    // Still editing with what was typed, still holding the row.
    QCOMPARE(editor.state(), RowEditor::State::Edit);
    QCOMPARE(editor.buffer().text("CltName"), QString("Mine"));
    RowEditor other(*f.theirs, "Clients", &f.def);
    QVERIFY_THROWS_EXCEPTION(LockError, other.edit(1));
    editor.cancel();
    // Once cancel releases the lock, a changed row can be taken by the other editor. A deleted row
    // cannot be edited at all, as missingRowCannotBeEdited shows, so that step is skipped for it.
    if (expected == int(ChangedByOtherError::Kind::Changed))
        other.edit(1);
}

void TestRowEdit::missingRowCannotBeEdited()
{
    Fixture f;
    RowEditor editor(*f.mine, "Clients", &f.def);
    try {
        // A key with no row is reported as the Deleted kind of ChangedByOtherError, the same as a
        // row removed by someone else.
        editor.edit(99);
        QFAIL("a missing row went into edit");
    } catch (const ChangedByOtherError &e) {
        QCOMPARE(e.kind(), ChangedByOtherError::Kind::Deleted);
    }
    QVERIFY(!editor.isEditing());
    // Taking the lock for key 99 from the other connection succeeds, which shows the failed edit
    // did not leave that key locked.
    RecordLock lock = RecordLock::row(*f.theirs, "Clients", 99); // not left locked
    QVERIFY(lock.isHeld());
}

void TestRowEdit::appendInsertsAndRefusesTextLongerThanItsColumn()
{
    Fixture f;
    RowEditor editor(*f.mine, "Clients", &f.def);
    // Append puts the editor in Insert with a buffer whose fields are the definition's columns in
    // their order.
    editor.append();
    QCOMPARE(editor.state(), RowEditor::State::Insert);
    QCOMPARE(editor.buffer().fieldNames(), f.def.columnNames());
    editor.buffer().setValue("CltName", "Brand New Client Ltd");
    editor.buffer().setValue("Hours", 1.25);
    // The 20-character name is refused. The editor stays in Insert and no row is added, so the
    // count stays at the fixture's single client.
    QVERIFY_THROWS_EXCEPTION(EntryRefusedError, editor.post());
    QCOMPARE(editor.state(), RowEditor::State::Insert);
    QCOMPARE(f.theirs->scalar("SELECT count(*) FROM Clients").toInt(), 1);
    // Exactly 10 characters including the trailing blank. It is stored and read back unchanged, so
    // trailing blanks are neither trimmed nor counted against the width.
    editor.buffer().setValue("CltName", "Brand New ");
    const qint64 id = editor.post();
    // The post returns the new AutoInc key, 2, and writes it back into the buffer's ID field.
    QCOMPARE(id, 2);
    QCOMPARE(editor.buffer().integer("ID"), 2);
    QCOMPARE(editor.buffer().text("CltName"), QString("Brand New "));
    const auto row = f.theirs->queryOne("SELECT * FROM Clients WHERE ID = 2");
    QVERIFY(row);
    QCOMPARE(row->text("CltName"), QString("Brand New "));
    // A column never assigned during the insert is stored as NULL.
    QVERIFY(row->isNull("Rate"));

    editor.append();
    // Cancelling an append writes nothing, so the count stays at 2.
    editor.cancel();
    QCOMPARE(f.theirs->scalar("SELECT count(*) FROM Clients").toInt(), 2);
}

void TestRowEdit::handlersRunOnEveryAssignmentInOrder()
{
    Fixture f;
    RowEditor editor(*f.mine, "Clients", &f.def);
    EditBuffer &b = editor.buffer();
    QStringList log;
    // Amount follows hours and rate, as a data module's rules would have it.
    auto recompute = [&b](const QString &) {
        b.setValue("Amount", QVariant::fromValue(Money::fromDouble(b.real("Hours") * b.money("Rate").toDouble())));
    };
    // Handlers for one field run in the order they were registered. A handler for "" runs on every
    // field, in its place in that order. "hours" below shows that field names are matched without
    // regard to case.
    b.onChange("Hours", [&log](const QString &f) { log << "first " + f; });
    b.onChange("Hours", recompute);
    b.onChange("", [&log](const QString &f) { log << "any " + f; });
    b.onChange("Rate", recompute);
    b.onChange("hours", [&log](const QString &f) { log << "last " + f; });

    editor.edit(1);
    QVERIFY(log.isEmpty()); // reading is not assigning
    // 2.5 is already the stored Hours, yet every handler runs. The Amount set by recompute fires
    // its own "any" handler before the remaining Hours handlers go on. That gives the order first,
    // any Amount, any Hours, last.
    b.setValue("Hours", 2.5); // the same value: the handlers still run
    QCOMPARE(log, QStringList({"first Hours", "any Amount", "any Hours", "last Hours"}));
    QCOMPARE(b.money("Amount").raw(), 3125000);
    QVERIFY(b.isModified());
    // Hours was given the value it already had, so it is not listed as changed. Only Amount is
    // listed, and that alone makes the buffer modified.
    QCOMPARE(b.changedFields(), QStringList({"Amount"}));

    log.clear();
    // For Rate, the catch-all was registered before Rate's recompute, so it logs first. Then
    // recompute sets Amount to 2.5 × 100 = 250 units.
    b.setValue("Rate", QVariant::fromValue(Money::fromUnits(100)));
    QCOMPARE(log, QStringList({"any Rate", "any Amount"}));
    QCOMPARE(b.money("Amount"), Money::fromUnits(250));
    // Assigning a field the buffer does not have throws DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, b.setValue("NoSuchField", 1));
    editor.post();
    QCOMPARE(f.stored().money("Amount"), Money::fromUnits(250));
}

void TestRowEdit::handlersThatLoopAreStopped()
{
    // A buffer on its own, over a record with only the field names A and B.
    EditBuffer b(Record(QStringList{"A", "B"}));
    b.onChange("A", [&b](const QString &) { b.setValue("B", 1); });
    b.onChange("B", [&b](const QString &) { b.setValue("A", 2); });
    // A's handler sets B and B's handler sets A, so they would go on forever. The buffer stops the
    // loop by throwing DbError.
    QVERIFY_THROWS_EXCEPTION(DbError, b.setValue("A", 0));
    b.clearHandlers();
    // After clearHandlers the same buffer takes assignments normally.
    b.setValue("A", 5); // the buffer is usable afterwards
    QCOMPARE(b.integer("A"), 5);
}

void TestRowEdit::failedRuleLeavesTheRecordAsItWas()
{
    Fixture f;
    RowEditor editor(*f.mine, "Clients", &f.def);
    EditBuffer &b = editor.buffer();
    // Amount follows hours times rate; hours too large for any amount make
    // the rule fail half-way, after the hours were assigned.
    b.onChange("Hours", [&b](const QString &) {
        b.setValue("Amount", QVariant::fromValue(Money::fromDouble(b.real("Hours") * b.money("Rate").toDouble())));
    });
    editor.edit(1);
    QVERIFY(!b.isModified());
    QVERIFY_THROWS_EXCEPTION(MoneyRangeError, b.setValue("Hours", 1e15));
    // Although Hours was assigned before its handler failed, the whole assignment is undone: Hours
    // is back to 2.5, Amount is unchanged, and nothing counts as modified.
    QCOMPARE(b.real("Hours"), 2.5);
    QCOMPARE(b.money("Amount"), Money());
    QVERIFY(!b.isModified());
    QVERIFY(b.changedFields().isEmpty());

    // 4 × 125 = 500 units, so this assignment and its rule both complete.
    b.setValue("Hours", 4.0); // a value that fits goes through as ever
    QCOMPARE(b.money("Amount"), Money::fromUnits(500));
    editor.post();
    QCOMPARE(f.stored().real("Hours"), 4.0);
}

void TestRowEdit::removeRespectsTheLock()
{
    Fixture f;
    RowEditor editor(*f.mine, "Clients", &f.def);
    editor.edit(1);
    RowEditor other(*f.theirs, "Clients", &f.def);
    // Remove needs the row lock too, so it fails while the other editor holds the row.
    QVERIFY_THROWS_EXCEPTION(LockError, other.remove(1));
    QCOMPARE(f.stored().text("CltName"), QString("Acme"));
    editor.cancel();
    // With the lock free, remove returns true when a row was deleted and false when there was no
    // row left to delete.
    QVERIFY(other.remove(1));
    QVERIFY(!other.remove(1));
}

void TestRowEdit::postInsideAnOuterTransactionRollsBackWithIt()
{
    Fixture f;
    {
        // The transaction is destroyed without a commit. Both posts inside it, the edit and the
        // append, join it and are rolled back with it.
        Transaction tx(*f.mine);
        RowEditor editor(*f.mine, "Clients", &f.def);
        editor.edit(1);
        editor.buffer().setValue("CltName", "Inside");
        editor.post();
        editor.append();
        editor.buffer().setValue("CltName", "New");
        editor.post();
    }
    QCOMPARE(f.stored().text("CltName"), QString("Acme"));
    QCOMPARE(f.theirs->scalar("SELECT count(*) FROM Clients").toInt(), 1);
}

void TestRowEdit::failedAlongsideStepLeavesTheEditorAsItWas_data()
{
    QTest::addColumn<bool>("adding");
    QTest::newRow("changed row") << false;
    QTest::newRow("new row") << true;
}

void TestRowEdit::failedAlongsideStepLeavesTheEditorAsItWas()
{
    QFETCH(bool, adding);
    Fixture f;
    // A side table for the alongside step to write into, on the same connection as the editor.
    f.mine->exec("CREATE TABLE Notes (ClientID INTEGER, Note TEXT)");
    RowEditor editor(*f.mine, "Clients", &f.def);
    if (adding)
        editor.append();
    else
        editor.edit(1);
    editor.buffer().setValue("CltName", "Together");
    // The alongside step receives the row's key. Its first insert succeeds and its second, with a
    // NULL note, is refused by the trigger. So a half-done step must be undone together with the
    // row.
    const auto writeNote = [&](qint64 key) {
        f.mine->exec("INSERT INTO Notes (ClientID, Note) VALUES (?, 'n')", {key});
        f.mine->exec("INSERT INTO Notes (ClientID, Note) VALUES (?, ?)", {key, QVariant()});
    };
    // The trigger fails any insert whose Note is NULL.
    testengine::addFailingTrigger(*f.mine, "NoEmptyNotes", "BEFORE INSERT ON Notes", "NEW.Note IS NULL", "refused");
    // The failing post leaves no row, no note and no change to the editor. The editor keeps its
    // state, its buffer and, for an edited row, its lock.
    QVERIFY_THROWS_EXCEPTION(DbError, editor.post(writeNote));
    // Neither the row nor the note is stored; the editor still holds the row
    // as entered, and its lock.
    QCOMPARE(f.theirs->scalar("SELECT count(*) FROM Clients WHERE CltName = 'Together'").toInt(), 0);
    QCOMPARE(f.theirs->scalar("SELECT count(*) FROM Notes").toInt(), 0);
    QCOMPARE(editor.state(), adding ? RowEditor::State::Insert : RowEditor::State::Edit);
    QCOMPARE(editor.buffer().text("CltName"), QString("Together"));
    QVERIFY(editor.buffer().isModified());
    if (!adding) {
        RowEditor other(*f.theirs, "Clients", &f.def);
        QVERIFY_THROWS_EXCEPTION(LockError, other.edit(1));
    }

    testengine::dropTrigger(*f.mine, "NoEmptyNotes", "Notes");
    // With the trigger gone the same post succeeds. The key it returns is the one the step used,
    // so both notes are found under it.
    const qint64 key = editor.post(writeNote);
    QCOMPARE(editor.state(), RowEditor::State::Browse);
    QCOMPARE(f.theirs->scalar("SELECT count(*) FROM Clients WHERE CltName = 'Together'").toInt(), 1);
    QCOMPARE(f.theirs->scalar("SELECT count(*) FROM Notes WHERE ClientID = ?", {key}).toInt(), 2);
    // Adding makes a second client, while editing changes the only one.
    QCOMPARE(f.theirs->scalar("SELECT count(*) FROM Clients").toInt(), adding ? 2 : 1);
}

void TestRowEdit::manyRowsAreCheckedAgainstTheirCopies_data()
{
    // What the other user does to client 601 (whose Notes are NULL) after
    // the rows were read, and how 601 stands then (-1: gone).
    // Each change once with the rows read as they are, and once with each
    // row's text as well (on a server that text is then all that is read
    // back and compared).
    QTest::addColumn<QString>("change");
    QTest::addColumn<int>("standing");
    QTest::addColumn<bool>("withText");
    // Each case gives a row name, the statement run by the other user, and the standing expected
    // for client 601 afterwards.
    const struct
    {
        const char *name;
        const char *change;
        int standing;
    } cases[] = {
        {"nothing", "", int(RowStanding::Unchanged)},
        {"a value", "UPDATE Clients SET Hours = 3 WHERE ID = 601", int(RowStanding::Changed)},
        {"a real in its last digit", "UPDATE Clients SET Hours = 601.0000000000001 WHERE ID = 601",
         int(RowStanding::Changed)},
        {"a NULL given a value", "UPDATE Clients SET Notes = 'new' WHERE ID = 601", int(RowStanding::Changed)},
        {"a value made NULL", "UPDATE Clients SET CltName = NULL WHERE ID = 601", int(RowStanding::Changed)},
        {"empty text for NULL", "UPDATE Clients SET Notes = '' WHERE ID = 601", int(RowStanding::Changed)},
        {"the same again", "UPDATE Clients SET Hours = 601 WHERE ID = 601", int(RowStanding::Unchanged)},
        {"deleted", "DELETE FROM Clients WHERE ID = 601", -1},
    };
    // Every case appears twice, read plainly and read with each row's text, giving 16 rows in all.
    for (bool withText : {false, true})
        for (const auto &c : cases)
            QTest::newRow(qPrintable(QString::fromLatin1(c.name) + (withText ? ", read with its text" : "")))
                << QString::fromLatin1(c.change) << c.standing << withText;
}

// A writer of many rows reads them again in a few statements and compares
// each with its copy, as a post does.
void TestRowEdit::manyRowsAreCheckedAgainstTheirCopies()
{
    QFETCH(QString, change);
    QFETCH(int, standing);
    QFETCH(bool, withText);
    Fixture f;
    {
        Transaction tx(*f.mine);
        // Clients 2 to 1200 are inserted in one transaction. Rate is i × 100, Hours is i, and
        // Notes is NULL for odd i and "even" for even i. So client 601 has Hours 601 and NULL
        // Notes, client 1200 has "even", and client 1199 has NULL.
        for (int i = 2; i <= 1200; ++i)
            f.mine->exec("INSERT INTO Clients (CltName, Rate, Hours, Notes) VALUES (?, ?, ?, ?)",
                         {QString("Client %1").arg(i), i * 100, double(i), i % 2 ? QVariant() : QVariant("even")});
        tx.commit();
    }
    QHash<qint64, Record> asRead;
    QList<qint64> ids;
    // The term may be empty. In that case the rows are read plainly even when withText is set, and
    // the expectations below allow for that.
    const QString text = storedRowTerm(*f.mine, "Clients");
    for (const Record &r : f.mine->query(withText && !text.isEmpty() ? "SELECT Clients.*, " + text + " FROM Clients"
                                                                      : QString("SELECT * FROM Clients")))
        asRead.insert(r.integer("ID"), r);
    for (qint64 id = 1; id <= 1200; ++id)
        ids << id;
    // Asking for a key that never existed must not put it in the result.
    ids << 5000; // never there
    if (!change.isEmpty())
        f.theirs->exec(change);
    // Client 7's copy has a column named otherwise: no longer the same row.
    Record renamed;
    // Column 2 of the copy is Rate. Renaming it to Fee while keeping every value makes the copy
    // describe a different row.
    for (int i = 0; i < asRead[7].count(); ++i)
        renamed.setValue(i == 2 ? QString("Fee") : asRead[7].fieldName(i), asRead[7].value(i));
    asRead[7] = renamed;

    // The callback supplies each key's copy, or nullptr where there is nothing to compare with.
    // The last argument names the columns whose current values come back in each entry's values.
    const auto rows = checkStoredRows(*f.mine, "Clients", "ID", ids, [&](qint64 id) -> const Record * {
        if (id == 9)
            return nullptr; // nothing to compare with: only its presence counts
        const auto it = asRead.constFind(id);
        return it == asRead.cend() ? nullptr : &*it;
    }, {"CltName", "Notes"});
    // A deleted 601 drops out of the result, so it holds 1199 rows instead of 1200. The missing
    // key 5000 is never included.
    QCOMPARE(rows.size(), standing < 0 ? 1199 : 1200);
    QVERIFY(!rows.contains(5000));
    QCOMPARE(rows.contains(601), standing >= 0);
    if (standing >= 0)
        QCOMPARE(int(rows[601].standing), standing);
    // Read with its text, a copy is that text: the names beside it are not compared.
    QCOMPARE(rows[7].standing, withText && !text.isEmpty() ? RowStanding::Unchanged : RowStanding::Changed);
    QCOMPARE(rows[9].standing, RowStanding::Unchanged);
    for (qint64 id : {qint64(1), qint64(2), qint64(599), qint64(1200)})
        QCOMPARE(rows[id].standing, RowStanding::Unchanged);
    // Values come back in the order CltName, Notes, matching the even and odd Notes pattern of the
    // insert loop.
    QCOMPARE(rows[1200].values, (QVariantList{"Client 1200", "even"}));
    QCOMPARE(rows[1199].values, (QVariantList{"Client 1199", QVariant()}));
}

void TestRowEdit::manyRowsAreWrittenWithTheirValues_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    // Each helper adds a row that sets one column, Notes, Hours or Rate, to the given value, which
    // may be NULL.
    const auto text = [](const char *name, const QString &value) {
        QTest::newRow(name) << QStringLiteral("Notes") << QVariant(value);
    };
    text("a quote", QStringLiteral("It's"));
    text("a backslash", QStringLiteral("C:\\new\\"));
    text("a comma", QStringLiteral("one, two"));
    text("braces", QStringLiteral("{1,2}"));
    text("a lone brace", QStringLiteral("}"));
    text("double quotes", QStringLiteral("say \"hi\""));
    text("backslash before a quote", QStringLiteral("\\\""));
    text("the word NULL", QStringLiteral("NULL"));
    text("empty", QString(""));
    text("blanks around", QStringLiteral("  padded  "));
    text("lines", QStringLiteral("one\ntwo\r\n"));
    text("markers", QStringLiteral("? $1 :x -- /*"));
    text("beyond Latin", QStringLiteral("\u00fc\u20ac \U0001F600"));
    QTest::newRow("text NULL") << QStringLiteral("Notes") << QVariant();
    const auto real = [](const char *name, double value) {
        QTest::newRow(name) << QStringLiteral("Hours") << QVariant(value);
    };
    real("a real's last digit", 0.1 + 0.2);
    real("a third", 1.0 / 3);
    real("tiny", 1e-300);
    real("huge", -1.7976931348623157e308);
    real("many digits", 123456789.12345679);
    QTest::newRow("real NULL") << QStringLiteral("Hours") << QVariant();
    const auto amount = [](const char *name, qint64 value) {
        QTest::newRow(name) << QStringLiteral("Rate") << QVariant(value);
    };
    // Rate rows hold raw amounts; the extremes of qint64 must arrive unchanged.
    amount("the highest amount", std::numeric_limits<qint64>::max());
    amount("the lowest amount", std::numeric_limits<qint64>::min());
    amount("a negative amount", -12345);
    QTest::newRow("amount NULL") << QStringLiteral("Rate") << QVariant();
}

// Many rows written at once reach the table with exactly the values given,
// on a server each column's values in one array: no value ends its row or
// runs into the next. The rows go once as value lists (rows 1 to 3) and once
// typed a column at a time (rows 4 to 6), where what one row bound must not
// stay behind for the next.
void TestRowEdit::manyRowsAreWrittenWithTheirValues()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    Fixture f;
    // These rows get keys 2 to 6, so together with the fixture's client there are six rows to
    // write.
    f.mine->exec("INSERT INTO Clients (CltName) VALUES ('B'), ('C'), ('D'), ('E'), ('F')");
    const QStringList fields{"Notes", "Hours", "Rate"};
    // The value between two rows of plain values, and a row of NULLs last.
    QVariantList first{"plain", 1.5, qint64(100)};
    first[fields.indexOf(field)] = value;
    const QList<QVariantList> rows{{"before", 0.5, qint64(-1)}, first, {QVariant(), QVariant(), QVariant()}};
    {
        Transaction tx(*f.mine);
        // Every row is keyed on ID. The extra assignment "Amount = ?" with 7 is applied to each
        // row, as checked below.
        RowUpdates updates(*f.mine, "Clients", "ID",
                           {{"Notes", ColType::Memo}, {"Hours", ColType::Float}, {"Rate", ColType::Money}},
                           "Amount = ?", {qint64(7)});
        // Keys 1 to 3 are given as whole value lists in column order.
        for (int i = 0; i < rows.size(); ++i)
            updates.add(i + 1, rows.at(i));
        // Given in another order than the columns'.
        for (int i = 0; i < rows.size(); ++i) {
            const QVariantList &row = rows.at(i);
            if (row.at(2).isNull())
                updates.setNull(2);
            else
                updates.setMoney(2, Money::fromRaw(row.at(2).toLongLong()));
            if (row.at(0).isNull())
                updates.setNull(0);
            else
                updates.setText(0, row.at(0).toString());
            if (row.at(1).isNull())
                updates.setNull(1);
            else
                updates.setReal(1, row.at(1).toDouble());
            updates.addRow(rows.size() + i + 1);
        }
        // The pending rows are written before the commit.
        updates.flush();
        tx.commit();
    }
    for (int i = 0; i < 2 * rows.size(); ++i) {
        const Record r = *f.theirs->queryOne("SELECT Notes, Hours, Rate, Amount FROM Clients WHERE ID = ?", {i + 1});
        QCOMPARE(r.integer("Amount"), 7);
        for (int c = 0; c < fields.size(); ++c) {
            // i % 3 maps keys 4 to 6 back onto the same three lists as keys 1 to 3.
            const QVariant want = rows.at(i % rows.size()).at(c);
            const QVariant got = r.value(fields.at(c));
            // Whether a value is NULL is compared first. Actual values are compared only where one
            // is expected.
            QVERIFY2(got.isNull() == want.isNull(), qPrintable(QString("row %1, %2").arg(i + 1).arg(fields.at(c))));
            if (!want.isNull())
                QCOMPARE(got, want);
        }
    }
}

QTEST_GUILESS_MAIN(TestRowEdit)
#include "tst_rowedit.moc"
