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
