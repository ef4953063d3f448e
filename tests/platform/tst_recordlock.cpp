#include "ChildProcess.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/db/RecordLock.h"

#include <QtTest>
#include <thread>

using namespace db;

namespace {
Session quickSession()
{
    Session s;
    s.lockRetries = 2;
    s.lockRetryWaitMs = 10;
    return s;
}

// "row:<table>:<id>" or "table:<table>".
RecordLock take(const QString &dbFile, const Session &session, const QString &what)
{
    const QStringList p = what.split(QLatin1Char(':'));
    if (p[0] == QLatin1String("row"))
        return RecordLock::row(dbFile, session, p[1], p[2].toLongLong());
    return RecordLock::table(dbFile, session, p[1]);
}

// Child mode "hold <dbFile> <what>": takes the lock, says "locked", and keeps
// it until told "release" (then says "released") or its input ends.
int childMain(const QStringList &args)
{
    if (args.value(0) != QLatin1String("hold"))
        return 2;
    RecordLock lock = take(args.value(1), quickSession(), args.value(2));
    childSay("locked");
    while (true) {
        const QString cmd = childHear();
        if (cmd == QLatin1String("release")) {
            lock.release();
            childSay("released");
        } else if (cmd.isEmpty()) {
            return 0;
        }
    }
}
} // namespace

class TestRecordLock : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void conflictsInOneProcess_data() { conflictCases(); }
    void conflictsInOneProcess();
    void conflictsBetweenProcesses_data() { conflictCases(); }
    void conflictsBetweenProcesses();
    void refusedAfterTheFullRetriesWithTheCallersText();
    void freedWhenTheHoldingProcessIsKilled();
    void retriesPickUpALockReleasedMeanwhile();
    void manyRowsAreLockedTogether();
    void manyRowsWaitForARowReleasedMeanwhile();
    void lockFileIsPrivate();

private:
    void conflictCases();
};

void TestRecordLock::conflictCases()
{
    QTest::addColumn<QString>("first");
    QTest::addColumn<QString>("second");
    QTest::addColumn<bool>("sameFile");
    QTest::addColumn<bool>("conflict");
    QTest::newRow("same row") << "row:Clients:7" << "row:Clients:7" << true << true;
    QTest::newRow("table name in other case") << "row:Clients:7" << "row:CLIENTS:7" << true << true;
    QTest::newRow("other row") << "row:Clients:7" << "row:Clients:8" << true << false;
    QTest::newRow("same id, other table") << "row:Clients:7" << "row:Vendors:7" << true << false;
    QTest::newRow("same row, other database") << "row:Clients:7" << "row:Clients:7" << false << false;
    QTest::newRow("table over a locked row") << "row:Clients:7" << "table:Clients" << true << true;
    QTest::newRow("row of a locked table") << "table:Clients" << "row:clients:1" << true << true;
    QTest::newRow("table twice") << "table:Clients" << "table:Clients" << true << true;
    QTest::newRow("row of another table") << "table:Clients" << "row:Vendors:1" << true << false;
}

void TestRecordLock::conflictsInOneProcess()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sameFile);
    QFETCH(bool, conflict);
    TestEnv env;
    const QString a = testengine::newLocation(env.path("a.db"));
    const QString b = sameFile ? a : testengine::newLocation(env.path("b.db"));

    RecordLock held = take(a, quickSession(), first);
    QVERIFY(held.isHeld());
    if (conflict) {
        QVERIFY_THROWS_EXCEPTION(LockError, take(b, quickSession(), second));
        held.release();
    }
    RecordLock later = take(b, quickSession(), second);
    QVERIFY(later.isHeld());
}

void TestRecordLock::conflictsBetweenProcesses()
{
    QFETCH(QString, first);
    QFETCH(QString, second);
    QFETCH(bool, sameFile);
    QFETCH(bool, conflict);
    TestEnv env;
    const QString a = testengine::newLocation(env.path("a.db"));
    const QString b = sameFile ? a : testengine::newLocation(env.path("b.db"));

    ChildProcess child;
    QVERIFY(child.start({"hold", a, first}));
    QVERIFY2(child.waitForLine("locked"), qPrintable(child.output()));
    if (conflict) {
        QVERIFY_THROWS_EXCEPTION(LockError, take(b, quickSession(), second));
        child.send("release");
        QVERIFY(child.waitForLine("released"));
    }
    RecordLock mine = take(b, quickSession(), second);
    QVERIFY(mine.isHeld());
}

void TestRecordLock::refusedAfterTheFullRetriesWithTheCallersText()
{
    TestEnv env;
    const QString file = testengine::newLocation(env.path("a.db"));
    ChildProcess child;
    QVERIFY(child.start({"hold", file, "row:Employee:3"}));
    QVERIFY(child.waitForLine("locked"));

    const Session standard; // 15 tries 100 ms apart
    QCOMPARE(standard.lockRetries, 15);
    QCOMPARE(standard.lockRetryWaitMs, 100);
    const QString text = "An error occurred changing this Employee.\r\nSomeone else is probably making changes.";
    try {
        RecordLock::row(file, standard, "Employee", 3, text);
        QFAIL("the lock was granted");
    } catch (const LockError &e) {
        QCOMPARE(e.message(), text);
    }
    try {
        RecordLock::row(file, quickSession(), "Employee", 3);
        QFAIL("the lock was granted");
    } catch (const LockError &e) {
        QCOMPARE(e.message(), RecordLock::defaultRowMessage());
    }
}

void TestRecordLock::freedWhenTheHoldingProcessIsKilled()
{
    TestEnv env;
    const QString file = testengine::newLocation(env.path("a.db"));
    ChildProcess child;
    QVERIFY(child.start({"hold", file, "row:TimeLog:12"}));
    QVERIFY(child.waitForLine("locked"));
    QVERIFY_THROWS_EXCEPTION(LockError, RecordLock::row(file, quickSession(), "TimeLog", 12));

    child.kill();
    RecordLock mine = RecordLock::row(file, quickSession(), "TimeLog", 12);
    QVERIFY(mine.isHeld());
}

void TestRecordLock::retriesPickUpALockReleasedMeanwhile()
{
    TestEnv env;
    const QString file = testengine::newLocation(env.path("a.db"));
    // The other holder takes and gives back its lock in a thread of its own
    // (a server connection serves the thread that made it).
    QSemaphore taken;
    std::thread releaser([&file, &taken] {
        RecordLock other = RecordLock::row(file, quickSession(), "Clients", 1);
        taken.release();
        QThread::msleep(50);
        other.release();
    });
    taken.acquire();
    Session patient;
    patient.lockRetries = 2000;
    patient.lockRetryWaitMs = 5;
    RecordLock mine = RecordLock::row(file, patient, "Clients", 1);
    releaser.join();
    QVERIFY(mine.isHeld());
}

namespace {
QList<qint64> idsUpTo(int n)
{
    QList<qint64> ids;
    for (int i = n; i >= 1; --i) // in no particular order
        ids << i;
    return ids;
}
QString named(qint64 id)
{
    return QStringLiteral("Time log %1 is being edited by another user.").arg(id);
}
} // namespace

// A writer of many rows takes them all or none: one row held elsewhere
// refuses the lot, naming that row, and leaves none held; once it is free
// they are held together against every other holder.
void TestRecordLock::manyRowsAreLockedTogether()
{
    TestEnv env;
    const QString file = testengine::newLocation(env.path("a.db"));
    RecordLock editor = RecordLock::row(file, quickSession(), "TimeLog", 500);
    try {
        RecordLock::rows(file, quickSession(), "TimeLog", idsUpTo(1000), named);
        QFAIL("the rows were locked");
    } catch (const LockError &e) {
        QCOMPARE(e.message(), named(500));
    }
    for (qint64 id : {1, 499, 501, 1000})
        QVERIFY(RecordLock::row(file, quickSession(), "TimeLog", id).isHeld());

    editor.release();
    RecordLock all = RecordLock::rows(file, quickSession(), "timelog", idsUpTo(1000), named);
    QVERIFY(all.isHeld());
    for (qint64 id : {1, 500, 1000})
        QVERIFY_THROWS_EXCEPTION(LockError, RecordLock::row(file, quickSession(), "TimeLog", id));
    QVERIFY_THROWS_EXCEPTION(LockError, RecordLock::table(file, quickSession(), "TimeLog"));
    QVERIFY(RecordLock::row(file, quickSession(), "TimeLog", 1001).isHeld());
    QVERIFY(RecordLock::row(file, quickSession(), "Expenses", 500).isHeld());
    all.release();
    QVERIFY(RecordLock::table(file, quickSession(), "TimeLog").isHeld());
    QVERIFY(!RecordLock::rows(file, quickSession(), "TimeLog", {}, named).isHeld());
}

void TestRecordLock::manyRowsWaitForARowReleasedMeanwhile()
{
    TestEnv env;
    const QString file = testengine::newLocation(env.path("a.db"));
    QSemaphore taken;
    std::thread editor([&file, &taken] {
        RecordLock held = RecordLock::row(file, quickSession(), "TimeLog", 700);
        taken.release();
        QThread::msleep(60);
    });
    taken.acquire();
    Session patient;
    patient.lockRetries = 2000;
    patient.lockRetryWaitMs = 5;
    RecordLock all = RecordLock::rows(file, patient, "TimeLog", idsUpTo(1000), named);
    editor.join();
    QVERIFY(all.isHeld());
    QVERIFY_THROWS_EXCEPTION(LockError, RecordLock::row(file, quickSession(), "TimeLog", 700));
}

void TestRecordLock::lockFileIsPrivate()
{
    if (testengine::onServer())
        QSKIP("about the lock file beside a SQLite file");
    TestEnv env;
    const QString file = env.path("a.db");
    RecordLock lock = RecordLock::row(file, quickSession(), "Clients", 1);
    const QFileInfo info(RecordLock::lockFilePath(file));
    QVERIFY(info.exists());
    QCOMPARE(info.permissions() & ~(QFile::ReadUser | QFile::WriteUser | QFile::ReadOwner | QFile::WriteOwner),
             QFile::Permissions());
    QVERIFY(RecordLock::rowOffset("Clients", 1) != RecordLock::rowOffset("Clients", 2));
    QCOMPARE(RecordLock::rowOffset("clients", 1), RecordLock::rowOffset("CLIENTS", 1));
}

KORVEL_TEST_MAIN_WITH_CHILD(TestRecordLock, childMain)
#include "tst_recordlock.moc"
