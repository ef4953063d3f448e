#include "ReadOnlyFolder.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/MemTable.h"
#include "platform/db/Schema.h"
#include "platform/db/Server.h"

#include <QSqlDatabase>
#include <QSqlError>
#include <QSqlQuery>
#include <functional>
#include <vector>

#include <QtTest>

using namespace db;

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void openMissingFileIsAnError();
    void unopenableFilesSayWhy_data();
    void unopenableFilesSayWhy();
    void lostSessionsAreTold_data();
    void lostSessionsAreTold();
    void damagedPageIsToldWithWhatToDo();
    void roundTripsTypedValues();
    void rolledBackTransactionLeavesNothing();
    void nestedTransactionIsASavepoint();
    void splitsScripts();
    void cursorReadsAsRecordsDo();
    void cursorFillsTablesAsRecordsHold();
    void statementRunsOnceForManyRows();
    void datesReadFromTheirText_data();
    void datesReadFromTheirText();
    void serverRefusalsNameTheServer_data();
    void serverRefusalsNameTheServer();
    void sumsOfMoneyStayExact();
    void sumsPastTheMoneyLimitAreRefused_data();
    void sumsPastTheMoneyLimitAreRefused();
    void explicitKeysMoveTheGeneratedOnes();
    void failedTableCreationIsReported_data();
    void failedTableCreationIsReported();
    void writersOfOneCompanyTakeTurns();
    void writesAreCountedByTable();
    void aSaveIsTheOnlyWriteWhenOthersWroteElsewhere();
    void nullsSortFirstOnEitherEngine_data();
    void nullsSortFirstOnEitherEngine();
};

void TestDatabase::initTestCase()
{
    KORVEL_SKIP_WITHOUT_TEST_SERVER();
}

// Cases about a SQLite file's own failures have no server counterpart.
#define SQLITE_FILES_ONLY()                                                    \
    if (testengine::onServer())                                                \
    QSKIP("about SQLite files")

void TestDatabase::openMissingFileIsAnError()
{
    if (testengine::onServer()) {
        // A schema that is not there is not made by opening it.
        const auto s = *testengine::server();
        QVERIFY_THROWS_EXCEPTION(DbError, Database::openServer({s, "never_made_here"}));
        auto probe = testengine::createDatabase("unused");
        QCOMPARE(probe->scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'never_made_here'").toInt(), 0);
        return;
    }
    TestEnv env;
    QVERIFY_THROWS_EXCEPTION(DbError, Database::open(env.path("nothing.db")));
    QVERIFY(!QFile::exists(env.path("nothing.db")));
    QVERIFY_THROWS_EXCEPTION(DbError, Database::create(env.path("no/such/folder.db")));
}

void TestDatabase::unopenableFilesSayWhy_data()
{
    QTest::addColumn<QByteArray>("content"); // empty: a real database in a read-only folder
    QTest::addColumn<int>("reason");
    QTest::newRow("text file") << QByteArray("not a database at all ").repeated(100)
                               << int(DbOpenError::Reason::NotADatabase);
    QTest::newRow("header only") << QByteArray("SQLite format 3\0", 16) + QByteArray(200, '\xff')
                                 << int(DbOpenError::Reason::NotADatabase);
    QTest::newRow("read-only folder") << QByteArray() << int(DbOpenError::Reason::FolderReadOnly);
}

void TestDatabase::unopenableFilesSayWhy()
{
    SQLITE_FILES_ONLY();
    QFETCH(QByteArray, content);
    QFETCH(int, reason);
    TestEnv env;
    const QString folder = env.path("shelf");
    QVERIFY(QDir().mkdir(folder));
    const QString file = folder + "/a.db";
    if (content.isEmpty()) {
        Database::create(file)->exec("CREATE TABLE t (a)");
    } else {
        QFile f(file);
        QVERIFY(f.open(QIODevice::WriteOnly) && f.write(content) == content.size());
    }
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    const QByteArray before = [&] {
        QFile f(file);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }();
    std::optional<ReadOnlyFolder> readOnly;
    if (reason == int(DbOpenError::Reason::FolderReadOnly)) {
        readOnly.emplace(folder);
        if (!readOnly->ok())
            QSKIP(qPrintable("no read-only folder on this machine: " + readOnly->error()));
    }
    try {
        Database::open(file);
        QFAIL("opened");
    } catch (const DbOpenError &e) {
        QCOMPARE(int(e.reason()), reason);
        QCOMPARE(e.path(), reason == int(DbOpenError::Reason::FolderReadOnly) ? folder : file);
        QVERIFY2(e.message().contains(e.path()) && !e.message().contains("prepare"), qPrintable(e.message()));
    }
    QVERIFY_THROWS_EXCEPTION(DbOpenError, Database::create(file));
    QFile f(file);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), before);
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), QStringList{"a.db"});
}

void TestDatabase::roundTripsTypedValues()
{
    TestEnv env;
    auto db = testengine::createDatabase(env.path("a.db"));
    TableDef t;
    t.name = "T";
    t.columns = {{"ID", ColType::AutoInc}, {"Amt", ColType::Money}, {"D", ColType::Date},
                 {"B", ColType::Boolean}, {"Name", ColType::Char, 5}};
    t.indexes = {{"Name", "Name"}};
    db->createTable(t);
    Record r;
    r.setValue("Amt", QVariant::fromValue(Money::fromRaw(12345678901234LL)));
    r.setValue("D", QDate(2008, 3, 1));
    r.setValue("B", true);
    r.setValue("Name", "abcdefgh");
    fitToWidths(t, &r);
    const qint64 id = db->insert("T", r);
    QCOMPARE(id, 1);
    auto back = db->queryOne("SELECT * FROM t WHERE id = ?", {id});
    QVERIFY(back);
    QCOMPARE(back->money("amt").raw(), 12345678901234LL);
    QCOMPARE(back->date("D"), QDate(2008, 3, 1));
    QVERIFY(back->flag("b"));
    QCOMPARE(back->text("NAME"), QString("abcde"));
    db->exec("INSERT INTO T (ID) VALUES (NULL)");
    auto nulls = db->queryOne("SELECT * FROM T WHERE ID = 2");
    QVERIFY(!nulls->flag("B"));
    QCOMPARE(nulls->money("Amt").raw(), 0);
    QVERIFY(!nulls->date("D").isValid());
    QCOMPARE(db->indexNames("T").join(',').toLower(), QString("t_name"));
    QCOMPARE(db->columnNames("t").join(',').toLower(), QString("id,amt,d,b,name"));
    QVERIFY(db->tableExists("t") && !db->tableExists("U"));

    auto reopened = testengine::openDatabase(db->fileName());
    const QVariant sum = reopened->scalar("SELECT sum(Amt) FROM T");
    QCOMPARE(sum.metaType().id(), QMetaType::LongLong);
    QCOMPARE(sum.toLongLong(), 12345678901234LL);
    // Integers and flags read as SQLite gives them, whatever the engine.
    const Record row = *reopened->queryOne("SELECT ID, B, Amt, ID = 1 AS First FROM T WHERE ID = 1");
    for (const char *f : {"ID", "B", "Amt", "First"})
        QVERIFY2(row.value(f).metaType().id() == QMetaType::LongLong, f);
}

void TestDatabase::rolledBackTransactionLeavesNothing()
{
    TestEnv env;
    auto db = testengine::createDatabase(env.path("a.db"));
    db->exec("CREATE TABLE X (v INTEGER)");
    {
        Transaction tx(*db);
        db->exec("INSERT INTO X VALUES (1)");
        db->exec("INSERT INTO X VALUES (2)");
    }
    QCOMPARE(db->scalar("SELECT count(*) FROM X").toInt(), 0);
    QVERIFY(!db->inTransaction());
    {
        Transaction tx(*db);
        db->exec("INSERT INTO X VALUES (1)");
        tx.commit();
    }
    QCOMPARE(db->scalar("SELECT count(*) FROM X").toInt(), 1);
}

void TestDatabase::nestedTransactionIsASavepoint()
{
    TestEnv env;
    auto db = testengine::createDatabase(env.path("a.db"));
    db->exec("CREATE TABLE X (v INTEGER)");
    Transaction outer(*db);
    db->exec("INSERT INTO X VALUES (1)");
    {
        Transaction inner(*db);
        db->exec("INSERT INTO X VALUES (2)");
    }
    outer.commit();
    QCOMPARE(db->scalar("SELECT count(*) FROM X").toInt(), 1);
    QCOMPARE(db->scalar("SELECT max(v) FROM X").toInt(), 1);
}

void TestDatabase::splitsScripts()
{
    const QStringList parts = Database::splitScript(
        "CREATE TABLE a (x TEXT); -- a comment; with a semicolon\nINSERT INTO a VALUES ('x;y');\n\n");
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[1], QString("INSERT INTO a VALUES ('x;y')"));
}

void TestDatabase::serverRefusalsNameTheServer_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("no server there") << "unreachable";
    QTest::newRow("unknown user") << "login";
    QTest::newRow("no such database") << "database";
}

void TestDatabase::serverRefusalsNameTheServer()
{
    if (!testengine::onServer())
        QSKIP("about a server");
    QFETCH(QString, what);
    ServerInfo s = *testengine::server();
    QString expected;
    if (what == "unreachable") {
        TestEnv env; // a socket folder where no server listens
        s.host = env.home();
        expected = "cannot be reached";
    } else if (what == "login") {
        s.user = "nobody_of_korvel";
        expected = "refused the login of user nobody_of_korvel";
    } else {
        s.database = "korvel_no_such_database";
        expected = "does not exist";
    }
    try {
        Database::createServer({s, "refused_company"});
        QFAIL("connected");
    } catch (const DbOpenError &e) {
        QVERIFY2(e.message().contains(expected), qPrintable(e.message()));
        QVERIFY2(e.message().contains(s.displayName()), qPrintable(e.message()));
    }
    // Nothing was made on the real server.
    auto probe = testengine::createDatabase("unused");
    QCOMPARE(probe->scalar("SELECT count(*) FROM pg_namespace WHERE nspname = 'refused_company'").toInt(), 0);
}

namespace {
// A database of the run's engine with a table M of amounts and rates.
std::unique_ptr<Database> moneyTable(TestEnv &env)
{
    auto db = testengine::createDatabase(env.path("a.db"));
    TableDef t;
    t.name = "M";
    t.columns = {{"ID", ColType::AutoInc}, {"Amt", ColType::Money}, {"Rate", ColType::Float}};
    db->createTable(t);
    return db;
}

// moneyTable's with a second table N beside M, for what a write elsewhere
// does to a read of M.
std::unique_ptr<Database> moneyAndOtherTable(TestEnv &env)
{
    auto db = moneyTable(env);
    TableDef n;
    n.name = "N";
    n.columns = {{"ID", ColType::AutoInc}, {"V", ColType::Integer}};
    db->createTable(n);
    return db;
}
} // namespace

void TestDatabase::sumsOfMoneyStayExact()
{
    TestEnv env;
    auto db = moneyTable(env);
    // Past what a double holds exactly, once summed.
    for (qint64 raw : {4503599627370497LL, 4503599627370497LL, 3LL, -1LL})
        db->exec("INSERT INTO M (Amt, Rate) VALUES (?, 0.5)", {raw});
    const Record r = *db->queryOne("SELECT sum(Amt) AS S, sum(Rate) AS R, count(*) AS N FROM M");
    QCOMPARE(r.value("S").metaType().id(), QMetaType::LongLong);
    QCOMPARE(r.value("S").toLongLong(), 9007199254740996LL);
    QCOMPARE(r.money("S").raw(), 9007199254740996LL);
    QCOMPARE(r.real("R"), 2.0);
    QCOMPARE(r.integer("N"), 4);
}

void TestDatabase::sumsPastTheMoneyLimitAreRefused_data()
{
    QTest::addColumn<QString>("sql");
    // Two amounts of 900 trillion: SQLite's SUM refuses the total, the
    // server's is exact past 64 bits; so their sizes added, and by group.
    QTest::newRow("sum") << "SELECT SUM(Amt) FROM M";
    QTest::newRow("sum of sizes") << "SELECT SUM(ABS(Amt)) FROM M";
    QTest::newRow("sum by group") << "SELECT Rate, SUM(Amt) FROM M GROUP BY Rate";
}

// A SUM of money past what an amount holds is refused in the words of
// Money's own arithmetic, on either engine, never read as another amount.
void TestDatabase::sumsPastTheMoneyLimitAreRefused()
{
    QFETCH(QString, sql);
    TestEnv env;
    auto db = moneyTable(env);
    for (int i = 0; i < 2; ++i)
        db->exec("INSERT INTO M (Amt, Rate) VALUES (?, 0.5)", {qint64(9000000000000000000LL)});
    const auto refused = [](const std::function<void()> &read) {
        try {
            read();
        } catch (const MoneyRangeError &e) {
            return e.message().contains("too large");
        }
        return false;
    };
    QVERIFY(refused([&] { db->query(sql); }));
    QVERIFY(refused([&] {
        db::Cursor c(*db, sql);
        while (c.next())
            c.money(sql.contains("GROUP") ? 1 : 0);
    }));
    // One of them alone is summed as it is.
    db->exec("DELETE FROM M WHERE ID = 2");
    QCOMPARE(db->query(sql).first().value(sql.contains("GROUP") ? 1 : 0).toLongLong(), 9000000000000000000LL);
}

void TestDatabase::explicitKeysMoveTheGeneratedOnes()
{
    TestEnv env;
    auto db = testengine::createDatabase(env.path("a.db"));
    TableDef t;
    t.name = "K";
    t.columns = {{"ID", ColType::AutoInc}, {"V", ColType::Integer}};
    db->createTable(t);
    Record given;
    given.setValue("ID", 40);
    given.setValue("V", 1);
    QCOMPARE(db->insert("K", given), 40);
    Record next;
    next.setValue("V", 2);
    QCOMPARE(db->insert("K", next), 41);
    db->exec("DELETE FROM K WHERE ID = 41");
    QCOMPARE(db->insert("K", next), 42); // a key is never given twice
}

void TestDatabase::failedTableCreationIsReported_data()
{
    QTest::addColumn<QStringList>("before");
    QTest::addColumn<bool>("alreadyThere");
    // Each fails on a statement after the first one sent for the table.
    QTest::newRow("index name taken") << QStringList{"CREATE TABLE Other (x INTEGER)", "CREATE INDEX T_ByV ON Other (x)"}
                                      << false;
    QTest::newRow("table there already") << QStringList{"CREATE TABLE T (Old INTEGER)"} << true;
}

void TestDatabase::failedTableCreationIsReported()
{
    QFETCH(QStringList, before);
    QFETCH(bool, alreadyThere);
    TestEnv env;
    const QString location = testengine::createDatabase(env.path("a.db"))->fileName();
    for (const QString &sql : before)
        testengine::openDatabase(location)->exec(sql);
    // A session of its own, which has made no table yet.
    auto db = testengine::openDatabase(location);
    TableDef t;
    t.name = "T";
    t.columns = {{"ID", ColType::AutoInc}, {"V", ColType::Integer}};
    t.indexes = {{"ByV", "V"}};
    QVERIFY_THROWS_EXCEPTION(DbError, db->createTable(t));
    QVERIFY(!db->inTransaction());
    // Nothing of it is left half-made; a table that was there stays as it was.
    QCOMPARE(db->tableExists("T"), alreadyThere);
    if (alreadyThere)
        QCOMPARE(db->columnNames("T").join(',').toLower(), QString("old"));
}

// What an open view's read is good for: a mark of the tables it reads
// vouches while none of them was written, by this connection or another.
void TestDatabase::writesAreCountedByTable()
{
    TestEnv env;
    auto mine = moneyAndOtherTable(env);
    auto theirs = testengine::openDatabase(mine->fileName());
    TablesMark mark = mine->tablesMark({"M"});
    QVERIFY(mark.valid());
    QVERIFY(mine->tablesUnchangedSince(mark));
    // Another table written: M's mark still vouches.
    mine->exec("INSERT INTO N (V) VALUES (1)");
    QVERIFY(mine->tablesUnchangedSince(mark));
    mine->exec("UPDATE M SET Rate = 1");
    QVERIFY(!mine->tablesUnchangedSince(mark));
    mark = mine->tablesMark({"M"});
    // Another connection's commit, on its own or in a transaction: the
    // tables it wrote count, the others not.
    theirs->exec("INSERT INTO N (V) VALUES (2)");
    QVERIFY(mine->tablesUnchangedSince(mark));
    {
        Transaction tx(*theirs);
        theirs->exec("INSERT INTO N (V) VALUES (3)");
        theirs->exec("UPDATE N SET V = V + 1");
        tx.commit();
    }
    QVERIFY(mine->tablesUnchangedSince(mark));
    {
        Transaction tx(*theirs);
        theirs->exec("UPDATE M SET Rate = 2");
        // Rolled back: nothing of it counts.
    }
    QVERIFY(mine->tablesUnchangedSince(mark));
    {
        Transaction tx(*theirs);
        theirs->exec("INSERT INTO N (V) VALUES (4)");
        theirs->exec("UPDATE M SET Rate = 3");
        tx.commit();
    }
    QVERIFY(!mine->tablesUnchangedSince(mark));
    mark = mine->tablesMark({"M"});
    theirs->exec("DELETE FROM M");
    QVERIFY(!mine->tablesUnchangedSince(mark));
    if (!mine->isServer()) {
        // A writer that keeps no counts (the sqlite3 shell, an older
        // program): its commit counts for every table.
        mark = mine->tablesMark({"M"});
        {
            QSqlDatabase shell = QSqlDatabase::addDatabase("QSQLITE", "shell");
            shell.setDatabaseName(mine->fileName());
            QVERIFY(shell.open());
            QVERIFY(QSqlQuery(shell).exec("INSERT INTO N (V) VALUES (5)"));
            shell.close();
        }
        QSqlDatabase::removeDatabase("shell");
        QVERIFY(!mine->tablesUnchangedSince(mark));
        // A table another program made counts for every table.
        mark = mine->tablesMark({"M"});
        theirs->exec("CREATE TABLE P (v INTEGER)");
        QVERIFY(!mine->tablesUnchangedSince(mark));
    }
    // A table made or dropped counts for every table.
    mark = mine->tablesMark({"M"});
    mine->exec("CREATE TABLE O (v INTEGER)");
    QVERIFY(!mine->tablesUnchangedSince(mark));
    if (!mine->isServer())
        return;
    // A schema made before the counts were kept gets them at the first
    // mark a connection asks for; writes count from then on.
    mine->exec("DROP TRIGGER m_count_change ON m");
    mine->exec("DROP TABLE korvel_table_changes");
    auto later = testengine::openDatabase(mine->fileName());
    mark = later->tablesMark({"M"});
    QVERIFY(mark.valid());
    theirs->exec("INSERT INTO M (Amt, Rate) VALUES (1, 1)");
    QVERIFY(!later->tablesUnchangedSince(mark));
    mark = later->tablesMark({"M"});
    theirs->exec("INSERT INTO N (V) VALUES (3)");
    QVERIFY(later->tablesUnchangedSince(mark));
}

// A save put in place in an open view without a read: its writes must be
// the only ones to the view's tables since the view's read. Another
// connection's writes to other tables do not count; to the view's tables,
// before the save or after it, they do, and so does this connection's own
// write outside the save.
void TestDatabase::aSaveIsTheOnlyWriteWhenOthersWroteElsewhere()
{
    TestEnv env;
    auto mine = moneyAndOtherTable(env);
    mine->exec("INSERT INTO M (Amt, Rate) VALUES (1, 1)");
    auto theirs = testengine::openDatabase(mine->fileName());
    const QStringList viewed{"M"};
    // A save as the editors make one: its marks taken inside its transaction.
    const auto save = [&] {
        Transaction tx(*mine);
        WriteSpan w;
        w.before = mine->tablesMark({"M"});
        mine->exec("UPDATE M SET Rate = Rate + 1");
        w.after = mine->tablesMark({"M"});
        tx.commit();
        return w;
    };
    const auto onlyBy = [&](const TablesMark &mark, const WriteSpan &w) {
        return Database::changedOnlyBy(mark, mine->tablesMark(viewed), w);
    };
    TablesMark mark = mine->tablesMark(viewed);
    QVERIFY(onlyBy(mark, save()));
    // Another table written by the other connection, before and after the
    // save, and by this one inside a save of its own.
    mark = mine->tablesMark(viewed);
    theirs->exec("INSERT INTO N (V) VALUES (1)");
    WriteSpan w = save();
    {
        Transaction tx(*theirs);
        theirs->exec("INSERT INTO N (V) VALUES (2)");
        tx.commit();
    }
    QVERIFY(onlyBy(mark, w));
    mark = mine->tablesMark(viewed);
    theirs->exec("UPDATE M SET Amt = 2");
    QVERIFY(!onlyBy(mark, save()));
    mark = mine->tablesMark(viewed);
    w = save();
    theirs->exec("INSERT INTO N (V) VALUES (3)");
    theirs->exec("UPDATE M SET Amt = 3");
    QVERIFY(!onlyBy(mark, w));
    mark = mine->tablesMark(viewed);
    mine->exec("UPDATE M SET Amt = 4");
    QVERIFY(!onlyBy(mark, save()));
    if (!mine->isServer()) {
        // A writer that keeps no counts: its commit may have written any table.
        mark = mine->tablesMark(viewed);
        {
            QSqlDatabase shell = QSqlDatabase::addDatabase("QSQLITE", "shell");
            shell.setDatabaseName(mine->fileName());
            QVERIFY(shell.open());
            QVERIFY(QSqlQuery(shell).exec("INSERT INTO N (V) VALUES (5)"));
            shell.close();
        }
        QSqlDatabase::removeDatabase("shell");
        QVERIFY(!onlyBy(mark, save()));
        // A table made by the other program counts for every table.
        mark = mine->tablesMark(viewed);
        theirs->exec("CREATE TABLE P (v INTEGER)");
        QVERIFY(!onlyBy(mark, save()));
    }
}

void TestDatabase::writersOfOneCompanyTakeTurns()
{
    TestEnv env;
    Session patient;
    patient.busyTimeoutMs = 300;
    auto mine = testengine::createDatabase(env.path("a.db"), patient);
    mine->exec("CREATE TABLE X (v INTEGER)");
    auto theirs = testengine::openDatabase(mine->fileName(), patient);
    {
        Transaction writing(*mine);
        mine->exec("INSERT INTO X VALUES (1)");
        // A second writer waits its turn and then gives up in words: what
        // happened and what to do, never the engine's.
        std::vector<std::function<void()>> writes{[&] { Transaction t(*theirs); }};
        // On a file a statement of its own waits as a transaction does; on a
        // server only for the rows and tables it meets.
        if (!mine->isServer())
            writes.push_back([&] { theirs->exec("INSERT INTO X VALUES (2)"); });
        for (const auto &write : writes) {
            try {
                write();
                QFAIL("written while another writer held the data");
            } catch (const DbError &e) {
                QCOMPARE(e.cause(), DbError::Cause::Busy);
                const QString where = mine->isServer() ? testengine::server()->displayName()
                                                       : "the file " + QDir::toNativeSeparators(mine->fileName());
                QCOMPARE(e.message(), "The data in " + where
                                          + " could not be saved: another program is writing to it at this moment "
                                            "(on this computer or another one). Wait a moment, then try again.");
            }
            QVERIFY(!theirs->inTransaction());
        }
        writing.commit();
    }
    Transaction now(*theirs);
    QCOMPARE(theirs->scalar("SELECT count(*) FROM X").toInt(), 1);
}

void TestDatabase::nullsSortFirstOnEitherEngine_data()
{
    QTest::addColumn<QString>("sql");
    QTest::addColumn<QString>("server");
    QTest::newRow("plain") << "SELECT a FROM t ORDER BY a" << "SELECT a FROM t ORDER BY a NULLS FIRST";
    QTest::newRow("terms and limit") << "SELECT a FROM t ORDER BY a DESC, b.c ASC LIMIT 2"
                                     << "SELECT a FROM t ORDER BY a DESC NULLS LAST, b.c ASC NULLS FIRST LIMIT 2";
    QTest::newRow("in a subquery") << "SELECT * FROM (SELECT a FROM t ORDER BY lower(a, 'x,y')) s WHERE a = 'order by'"
                                   << "SELECT * FROM (SELECT a FROM t ORDER BY lower(a, 'x,y') NULLS FIRST) s WHERE a = 'order by'";
    QTest::newRow("said already") << "SELECT a FROM t ORDER BY a NULLS LAST" << "SELECT a FROM t ORDER BY a NULLS LAST";
    QTest::newRow("none") << "SELECT a FROM t" << "SELECT a FROM t";
}

void TestDatabase::nullsSortFirstOnEitherEngine()
{
    QFETCH(QString, sql);
    QFETCH(QString, server);
    QCOMPARE(serverOrderOfNulls(sql).simplified(), server);
    TestEnv env;
    auto db = testengine::createDatabase(env.path("a.db"));
    db->exec("CREATE TABLE N (v TEXT)");
    db->exec("INSERT INTO N (v) VALUES ('b'), (NULL), ('a')");
    QStringList order;
    for (const Record &r : db->query("SELECT v FROM N ORDER BY v"))
        order << (r.isNull("v") ? "-" : r.text("v"));
    QCOMPARE(order.join(""), QString("-ab"));
    order.clear();
    for (const Record &r : db->query("SELECT v FROM N ORDER BY v DESC"))
        order << (r.isNull("v") ? "-" : r.text("v"));
    QCOMPARE(order.join(""), QString("ba-"));
}

QTEST_GUILESS_MAIN(TestDatabase)
// A statement on a session the server closed fails with the server's code,
// libpq's words or, where the driver found the connection closed, no word
// at all: each is a server out of reach, which users meet as a refusal.
void TestDatabase::lostSessionsAreTold_data()
{
    QTest::addColumn<QString>("code");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("lost");
    QTest::newRow("no word at all") << "" << "" << true;
    QTest::newRow("administrator's shutdown") << "57P01" << "terminating connection due to administrator command" << true;
    QTest::newRow("libpq's words") << "" << "server closed the connection unexpectedly" << true;
    QTest::newRow("a privilege") << "42501" << "permission denied for table timelog" << false;
    QTest::newRow("a statement's fault") << "" << "syntax error at or near \"FORM\"" << false;
    // No server answered a login: the code the login's second try gives.
    QTest::newRow("no server answered") << "08001" << "" << true;
    // The server refused the login: it is there. Its words, in whatever
    // language it speaks, tell nothing.
    QTest::newRow("a refused password") << "28P01"
        << "FATAL:  28P01: Passwort-Authentifizierung für Benutzer »ben« fehlgeschlagen" << false;
    // A full server answered: it is there, and refuses one more session.
    QTest::newRow("full: reserved slots") << "53300"
        << "connection to server on socket \"/tmp/x/.s.PGSQL.5432\" failed: FATAL:  53300: remaining connection "
           "slots are reserved for non-replication superuser connections"
        << false;
    QTest::newRow("full: in German") << "53300" << "FATAL:  53300: tut mir leid, schon zu viele Verbindungen" << false;
    QTest::newRow("full: the login's own limit") << "53300" << "too many connections for role \"anna\"" << false;
}

void TestDatabase::lostSessionsAreTold()
{
    QFETCH(QString, code);
    QFETCH(QString, text);
    QFETCH(bool, lost);
    const QSqlError error(QString(), text, QSqlError::StatementError, code);
    QCOMPARE(db::isConnectionFailure(error), lost);
    QCOMPARE(db::isConnectionLimit(error), QString(QTest::currentDataTag()).startsWith("full"));
}

// A page of the file that no longer reads as a database page: the words
// say the file is damaged and how to put a copy back, never the engine's.
void TestDatabase::damagedPageIsToldWithWhatToDo()
{
    SQLITE_FILES_ONLY();
    TestEnv env;
    const QString file = env.path("a.db");
    {
        auto db = Database::create(file);
        db->exec("CREATE TABLE T (v TEXT)");
        Transaction tx(*db);
        for (int i = 0; i < 400; ++i)
            db->exec("INSERT INTO T (v) VALUES (?)", {QString(200, QChar('a' + i % 26))});
        tx.commit();
    }
    QVERIFY(!QFile::exists(file + "-wal"));
    {
        QFile f(file);
        QVERIFY(f.open(QIODevice::ReadWrite));
        QVERIFY(f.size() > 8 * 4096);
        // A page in the middle of the table's rows.
        QVERIFY(f.seek(5 * 4096));
        QCOMPARE(f.write(QByteArray(4096, '\x5a')), qint64(4096));
    }
    auto db = Database::open(file);
    try {
        db->query("SELECT count(*), max(v) FROM T");
        QFAIL("read a damaged page");
    } catch (const DbError &e) {
        QCOMPARE(e.cause(), DbError::Cause::Damaged);
        QCOMPARE(e.message(), "The data in the file " + QDir::toNativeSeparators(file)
                                  + " could not be read: part of the file is damaged. Put back a copy of it taken "
                                    "before the damage (for a company, the newest backup in its Backup folder; the "
                                    "help topic Backup Data tells how), then open it again.");
    }
}

#include "tst_database.moc"

// A cursor gives every value as a query's Record gives it.
void TestDatabase::cursorReadsAsRecordsDo()
{
    TestEnv env;
    auto db = Database::create(env.path("c.db"));
    db->exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, N INTEGER, R REAL, S TEXT, D TEXT, B INTEGER)");
    db->exec("INSERT INTO T VALUES (1, 42, 2.5, 'Zed', '2008-03-01', 1)");
    db->exec("INSERT INTO T VALUES (2, NULL, NULL, NULL, NULL, NULL)");
    db->exec("INSERT INTO T VALUES (3, '17', 3, 'caf\u00e9', '2008-02-30', 'true')");
    const RecordSet rows = db->query("SELECT * FROM T WHERE ID >= ? ORDER BY ID", {1});
    Cursor c(*db, "SELECT * FROM T WHERE ID >= ? ORDER BY ID", {1});
    QCOMPARE(c.columnCount(), 6);
    QCOMPARE(c.columnOf("s"), 3);
    QCOMPARE(c.columnOf("nothing"), -1);
    int i = 0;
    while (c.next()) {
        const Record &r = rows.at(i++);
        for (int col = 0; col < c.columnCount(); ++col) {
            QVERIFY(Record::sameValue(c.value(col), r.value(col)));
            QCOMPARE(c.isNull(col), r.isNull(r.fieldName(col)));
            QCOMPARE(c.integer(col), r.integer(r.fieldName(col)));
            QCOMPARE(c.real(col), r.real(r.fieldName(col)));
            QCOMPARE(c.text(col), r.text(r.fieldName(col)));
            QCOMPARE(c.money(col), r.money(r.fieldName(col)));
            QCOMPARE(c.flag(col), r.flag(r.fieldName(col)));
            QCOMPARE(c.date(col), r.date(r.fieldName(col)));
        }
    }
    QCOMPARE(i, 3);
    QVERIFY_THROWS_EXCEPTION(DbError, Cursor(*db, "SELECT * FROM Nothing"));
}

// Rows copied from a cursor into a table hold what the same values given
// as the cursor reads them hold: numbers, NULLs, empty and repeated texts,
// texts past the point where a column stops looking for repeats.
void TestDatabase::cursorFillsTablesAsRecordsHold()
{
    TestEnv env;
    auto db = testengine::createDatabase(env.path("f.db"));
    db->exec("CREATE TABLE T (ID INTEGER, N BIGINT, R DOUBLE PRECISION, S TEXT, U TEXT)");
    {
        Transaction tx(*db);
        Statement insert(*db, "INSERT INTO T (ID, N, R, S, U) VALUES (?, ?, ?, ?, ?)");
        const QVariantList names{"Acme", "caf\u00e9 \u4e2d", "", QVariant(), "Acme "};
        for (int i = 0; i < 6000; ++i)
            // S repeats a few texts; U is a new text on most rows, so its
            // column stops keeping one copy of each.
            insert.exec({i, i % 7 == 0 ? QVariant() : QVariant(qint64(i) * 1000000007LL), i % 5 == 0 ? QVariant() : QVariant(i / 4.0),
                         names.at(i % names.size()), i % 9 == 0 ? names.at(i % 5) : QVariant(QStringLiteral("line %1").arg(i / 2))});
        tx.commit();
    }
    const QStringList fields{"ID", "N", "R", "S", "U", "SText", "NText"};
    MemTable copied(fields), given(fields);
    Cursor c(*db, "SELECT ID, N, R, S, U FROM T ORDER BY ID");
    while (c.next()) {
        const int row = copied.appendRow();
        given.appendRow();
        for (int col = 0; col < 5; ++col) {
            c.copyTo(copied, row, col, col);
            given.setValue(row, col, c.value(col));
        }
        c.copyTextTo(copied, row, 5, 3);
        given.setText(row, 5, c.text(3));
        c.copyTextTo(copied, row, 6, 1);
        given.setText(row, 6, c.text(1));
    }
    QCOMPARE(copied.count(), 6000);
    for (int row = 0; row < copied.count(); ++row) {
        for (int f = 0; f < fields.size(); ++f) {
            const QVariant a = copied.valueAt(row, f), b = given.valueAt(row, f);
            if (!Record::sameValue(a, b) || a.metaType() != b.metaType() || a.isNull() != b.isNull())
                QFAIL(qPrintable(QStringLiteral("row %1, %2: %3 (%4) against %5 (%6)")
                                     .arg(row).arg(fields[f], a.toString(), a.metaType().name(), b.toString(),
                                          b.metaType().name())));
        }
    }
    // An empty text stays apart from NULL, on either path.
    QVERIFY(!copied.isNullAt(2, 3));
    QCOMPARE(copied.textAt(2, 3), QString(""));
    QVERIFY(copied.isNullAt(3, 3));
    QCOMPARE(copied.textAt(1, 3), QString("caf\u00e9 \u4e2d"));
}

void TestDatabase::statementRunsOnceForManyRows()
{
    TestEnv env;
    auto db = Database::create(env.path("s.db"));
    db->exec("CREATE TABLE T (ID INTEGER PRIMARY KEY, D TEXT, A INTEGER)");
    {
        Transaction tx(*db);
        Statement insert(*db, "INSERT INTO T (D, A) VALUES (?, ?)");
        for (int i = 0; i < 3; ++i)
            QCOMPARE(insert.exec({QDate(2031, 3, 1 + i), QVariant::fromValue(Money::fromRaw(i * 10000))}), 1);
        Statement update(*db, "UPDATE T SET A = A + 1 WHERE ID > ?");
        QCOMPARE(update.exec({1}), 2);
        QCOMPARE(update.exec({5}), 0);
        QVERIFY_THROWS_EXCEPTION(DbError, insert.exec({"x", "y", "z"}));
        // Not committed: nothing stays.
    }
    QCOMPARE(db->scalar("SELECT COUNT(*) FROM T").toInt(), 0);
    Statement insert(*db, "INSERT INTO T (D, A) VALUES (?, ?)");
    insert.exec({QDate(2031, 3, 1), QVariant()});
    const auto row = db->queryOne("SELECT D, A FROM T");
    QCOMPARE(row->text("D"), QString("2031-03-01"));
    QVERIFY(row->isNull("A"));
}

void TestDatabase::datesReadFromTheirText_data()
{
    QTest::addColumn<QString>("text");
    for (const char *t : {"2008-03-01", "2008-03-01T10:15:00", "2024-02-29", "2023-02-29", "2008-13-01",
                          "0000-01-01", "0001-01-01", "9999-12-31", "2008-3-01", "20080301", "abcd-ef-gh",
                          "2008-03-0x", " 2008-03-01", ""})
        QTest::newRow(t) << QString::fromLatin1(t);
}

// The stored form is read by hand; it must read as the format does.
void TestDatabase::datesReadFromTheirText()
{
    QFETCH(QString, text);
    const QDate want = text.isEmpty() ? QDate() : QDate::fromString(text.left(10), QStringLiteral("yyyy-MM-dd"));
    QCOMPARE(dateFromText(text), want);
}
