#include "ChildProcess.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "platform/db/Database.h"

#include <QtTest>

using namespace db;

namespace {
// Child mode "write <dbFile>": inside one transaction, inserts rows until
// well past what the page cache holds (so the transaction has reached the
// disk), says "midway", and goes on inserting until it is killed. Should
// the test die first, it stops at a cap and waits for its input to end.
int childMain(const QStringList &args)
{
    if (args.value(0) != QLatin1String("write"))
        return 2;
    auto db = testengine::openDatabase(args.value(1));
    Transaction tx(*db);
    const QString filler(400, QLatin1Char('x'));
    for (int i = 0; i < 400000; ++i) {
        db->exec("INSERT INTO Big (N, Filler) VALUES (?, ?)", {i, filler});
        // A server keeps no pages of ours; a few rows make the point there.
        if (i == (testengine::onServer() ? 500 : 40000))
            childSay("midway");
    }
    while (!childHear().isEmpty()) {
    }
    return 0;
}
} // namespace

class TestKilledWriter : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void killedMidTransactionLeavesNoneOfIt();
};

void TestKilledWriter::killedMidTransactionLeavesNoneOfIt()
{
    TestEnv env;
    QString file;
    {
        auto db = testengine::createDatabase(env.path("data.db"));
        file = db->fileName();
        db->exec("CREATE TABLE Big (N INTEGER, Filler TEXT)");
        Transaction tx(*db);
        for (int i = 0; i < 10; ++i)
            db->exec("INSERT INTO Big (N, Filler) VALUES (?, 'kept')", {-i});
        tx.commit();
    }
    ChildProcess child;
    QVERIFY(child.start({"write", file}));
    QVERIFY2(child.waitForLine("midway"), qPrintable(child.output()));
    // The uncommitted pages lie in the write-ahead log when the child dies.
    if (!testengine::onServer())
        QVERIFY(QFileInfo(file + "-wal").size() > 1000000);
    child.kill();

    auto db = testengine::openDatabase(file);
    if (!testengine::onServer())
        QCOMPARE(db->scalar("PRAGMA integrity_check").toString(), QString("ok"));
    // The dead writer's hold on the company went with its session: a new
    // writer gets its turn at once.
    Session impatient;
    impatient.busyTimeoutMs = 2000;
    auto writer = testengine::openDatabase(file, impatient);
    {
        Transaction tx(*writer);
        tx.commit();
    }
    QCOMPARE(db->scalar("SELECT count(*) FROM Big").toInt(), 10);
    QCOMPARE(db->scalar("SELECT count(*) FROM Big WHERE Filler <> 'kept'").toInt(), 0);
    db->exec("INSERT INTO Big (N, Filler) VALUES (99, 'after')"); // writable again
}

KORVEL_TEST_MAIN_WITH_CHILD(TestKilledWriter, childMain)
#include "tst_killedwriter.moc"
