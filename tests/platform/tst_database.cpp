#include "ReadOnlyFolder.h"
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QtTest>

using namespace db;

class TestDatabase : public QObject
{
    Q_OBJECT
private slots:
    void openMissingFileIsAnError();
    void unopenableFilesSayWhy_data();
    void unopenableFilesSayWhy();
    void roundTripsTypedValues();
    void rolledBackTransactionLeavesNothing();
    void nestedTransactionIsASavepoint();
    void splitsScripts();
    void cursorReadsAsRecordsDo();
    void statementRunsOnceForManyRows();
    void datesReadFromTheirText_data();
    void datesReadFromTheirText();
};

void TestDatabase::openMissingFileIsAnError()
{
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
    auto db = Database::create(env.path("a.db"));
    TableDef t;
    t.name = "T";
    t.columns = {{"ID", ColType::AutoInc}, {"Amt", ColType::Money}, {"D", ColType::Date},
                 {"B", ColType::Boolean}, {"Name", ColType::Char, 5}};
    t.indexes = {{"Name", "Name"}};
    for (const QString &s : createTableStatements(t))
        db->exec(s);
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
    QCOMPARE(db->scalar("SELECT name FROM sqlite_master WHERE type='index'").toString(), QString("T_Name"));

    auto reopened = Database::open(env.path("a.db"));
    QCOMPARE(reopened->scalar("SELECT sum(Amt) FROM T").toLongLong(), 12345678901234LL);
}

void TestDatabase::rolledBackTransactionLeavesNothing()
{
    TestEnv env;
    auto db = Database::create(env.path("a.db"));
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
    auto db = Database::create(env.path("a.db"));
    db->exec("CREATE TABLE X (v INTEGER)");
    Transaction outer(*db);
    db->exec("INSERT INTO X VALUES (1)");
    {
        Transaction inner(*db);
        db->exec("INSERT INTO X VALUES (2)");
    }
    outer.commit();
    QCOMPARE(db->scalar("SELECT group_concat(v) FROM X").toString(), QString("1"));
}

void TestDatabase::splitsScripts()
{
    const QStringList parts = Database::splitScript(
        "CREATE TABLE a (x TEXT); -- a comment; with a semicolon\nINSERT INTO a VALUES ('x;y');\n\n");
    QCOMPARE(parts.size(), 2);
    QCOMPARE(parts[1], QString("INSERT INTO a VALUES ('x;y')"));
}

QTEST_GUILESS_MAIN(TestDatabase)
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
