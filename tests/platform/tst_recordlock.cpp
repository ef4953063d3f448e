#include "ChildProcess.h"
#include "OtherAccount.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/db/RecordLock.h"
#include "platform/db/Server.h"

#include <QProcess>
#include <QTemporaryDir>
#include <QtTest>
#include <cerrno>
#include <cstring>
#include <optional>
#include <thread>

#include <sys/stat.h>
#include <unistd.h>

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
//
// Child mode "try <dbFile>": takes a row lock once and says "locked", or
// "refused" and the message on one line.
int childMain(const QStringList &args)
{
    if (args.value(0) == QLatin1String("try")) {
        try {
            RecordLock lock = RecordLock::row(args.value(1), quickSession(), "Clients", 2);
            childSay("locked");
        } catch (const KorvelError &e) {
            childSay(qPrintable("refused " + QString(e.message()).replace(QRegularExpression("[\\r\\n]+"), " ")));
        }
        return 0;
    }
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
    void manyRowsBesideAHeldOne_data();
    void manyRowsBesideAHeldOne();
    void lockFileTakesTheCompanyFilesMode_data();
    void lockFileTakesTheCompanyFilesMode();
    void takenAfterItsKeptConnectionWasCut_data();
    void takenAfterItsKeptConnectionWasCut();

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
        // The engine's own sentence first, then what the person can do.
        QCOMPARE(e.message(), QString("Record locked by another user. Try again when they have finished with it."));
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

namespace {
// "1-100,200-300,7": the ranges' ids, each range given by its first and last.
QList<QPair<qint64, qint64>> rangesOf(const QString &text)
{
    QList<QPair<qint64, qint64>> ranges;
    for (const QString &part : text.split(QLatin1Char(','))) {
        const QStringList ends = part.split(QLatin1Char('-'));
        ranges.append({ends.first().toLongLong(), ends.last().toLongLong()});
    }
    return ranges;
}

// Two table names whose rows share the same bytes of the lock file, if a
// few thousand names have two such.
std::optional<QPair<QString, QString>> tablesSharingRowBytes()
{
    QHash<qint64, QString> seen;
    for (int i = 0; i < 65536; ++i) {
        const QString name = QStringLiteral("Table%1").arg(i);
        const qint64 first = RecordLock::rowOffset(name, 0);
        if (seen.contains(first))
            return QPair<QString, QString>{seen.value(first), name};
        seen.insert(first, name);
    }
    return std::nullopt;
}
} // namespace

void TestRecordLock::manyRowsBesideAHeldOne_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("ids");
    QTest::addColumn<QString>("held");
    QTest::addColumn<qint64>("refused"); // the row the refusal names; 0: all granted
    QTest::addColumn<bool>("fileOnly");  // rows that only share a byte of the lock file
    const qint64 wrap = qint64(1) << 40;
    QTest::newRow("held at the top of a run") << "TimeLog" << "1-1000" << "row:TimeLog:1000" << qint64(1000) << false;
    QTest::newRow("held at the foot of a run") << "TimeLog" << "1-1000" << "row:TimeLog:1" << qint64(1) << false;
    QTest::newRow("held inside the second run")
        << "TimeLog" << "1-100,200-300" << "row:TimeLog:250" << qint64(250) << false;
    QTest::newRow("held between two runs") << "TimeLog" << "1-100,200-300" << "row:TimeLog:150" << qint64(0) << false;
    QTest::newRow("held just past the run") << "TimeLog" << "1-1000" << "row:TimeLog:1001" << qint64(0) << false;
    QTest::newRow("held just before the run") << "TimeLog" << "2-1000" << "row:TimeLog:1" << qint64(0) << false;
    QTest::newRow("same ids, other table") << "TimeLog" << "1-1000" << "row:Expenses:500" << qint64(0) << false;
    QTest::newRow("high ids, one held")
        << "TimeLog" << QStringLiteral("%1-%2").arg(wrap + 1).arg(wrap + 10)
        << QStringLiteral("row:TimeLog:%1").arg(wrap + 5) << wrap + 5 << false;
    QTest::newRow("high ids beside low ones, one held")
        << "TimeLog" << QStringLiteral("1-10,%1-%2").arg(wrap + 10).arg(wrap + 14)
        << QStringLiteral("row:TimeLog:%1").arg(wrap + 12) << wrap + 12 << false;
    QTest::newRow("the highest id beside its neighbour")
        << "TimeLog" << QString::number(std::numeric_limits<qint64>::max())
        << QStringLiteral("row:TimeLog:%1").arg(std::numeric_limits<qint64>::max() - 1) << qint64(0) << false;
    QTest::newRow("a high id waits for the low one sharing its byte")
        << "TimeLog" << QStringLiteral("%1-%2").arg(wrap + 1).arg(wrap + 10) << "row:TimeLog:5" << wrap + 5 << true;
    if (const auto sharing = tablesSharingRowBytes())
        QTest::newRow("a table whose rows share the bytes waits")
            << sharing->first << "1-10" << QStringLiteral("row:%1:7").arg(sharing->second) << qint64(7) << true;
}

// A writer's rows are locked a run of neighbouring ids at a time: a row held
// anywhere in a run refuses the lot, naming that row, and leaves none of them
// held; a row held beside the runs does not hold them up; rows granted are
// each held against an editor.
void TestRecordLock::manyRowsBesideAHeldOne()
{
    QFETCH(QString, table);
    QFETCH(QString, ids);
    QFETCH(QString, held);
    QFETCH(qint64, refused);
    QFETCH(bool, fileOnly);
    if (fileOnly && testengine::onServer())
        QSKIP("a server's row keys share nothing");
    TestEnv env;
    const QString file = testengine::newLocation(env.path("a.db"));
    const auto ranges = rangesOf(ids);
    QList<qint64> all;
    for (const auto &[first, last] : ranges)
        for (qint64 id = first;; ++id) { // up to the highest id without passing it
            all << id;
            if (id == last)
                break;
        }

    RecordLock editor = take(file, quickSession(), held);
    if (refused) {
        try {
            RecordLock::rows(file, quickSession(), table, all, named);
            QFAIL("the rows were locked");
        } catch (const LockError &e) {
            QCOMPARE(e.message(), named(refused));
        }
        editor.release();
        for (const auto &[first, last] : ranges)
            for (qint64 id : {first, last})
                QVERIFY(RecordLock::row(file, quickSession(), table, id).isHeld());
        return;
    }
    RecordLock lock = RecordLock::rows(file, quickSession(), table, all, named);
    QVERIFY(lock.isHeld());
    for (const auto &[first, last] : ranges)
        for (qint64 id : {first, last})
            QVERIFY_THROWS_EXCEPTION(LockError, RecordLock::row(file, quickSession(), table, id));
}

void TestRecordLock::lockFileTakesTheCompanyFilesMode_data()
{
    QTest::addColumn<int>("companyMode");
    QTest::addColumn<int>("leftMode"); // a lock file made before, 0: none
    QTest::addColumn<bool>("othersLock"); // another account of the file's group
    QTest::newRow("0660") << 0660 << 0 << true;
    QTest::newRow("0644") << 0644 << 0 << false;
    QTest::newRow("0600") << 0600 << 0 << false;
    QTest::newRow("0660, lock file left 0600") << 0660 << 0600 << true;
}

// Every account that may write the company file may lock its rows: the lock
// file takes the file's permission bits whatever the umask, and another
// account it keeps out is told which file and what to do.
void TestRecordLock::lockFileTakesTheCompanyFilesMode()
{
    QFETCH(int, companyMode);
    QFETCH(int, leftMode);
    QFETCH(bool, othersLock);
    if (testengine::onServer())
        QSKIP("about the lock file beside a SQLite file");
    // In a folder another account may pass through (a test folder is private).
    QTemporaryDir dir(QDir::tempPath() + "/korvel-lockmode-XXXXXX");
    QVERIFY(::chmod(QFile::encodeName(dir.path()).constData(), 0711) == 0);
    const QString file = dir.filePath("KorvelData.db");
    QFile company(file);
    QVERIFY(company.open(QIODevice::WriteOnly));
    company.close();
    const bool root = ::geteuid() == 0;
    const gid_t group = OtherAccountChild::kGid; // the other account's own group
    if (root)
        QVERIFY(::chown(QFile::encodeName(file).constData(), 0, group) == 0);
    QVERIFY(::chmod(QFile::encodeName(file).constData(), mode_t(companyMode)) == 0);
    const QByteArray lockFile = QFile::encodeName(RecordLock::lockFilePath(file));
    if (leftMode) {
        QFile left(RecordLock::lockFilePath(file));
        QVERIFY(left.open(QIODevice::WriteOnly));
        left.close();
        QVERIFY(::chmod(lockFile.constData(), mode_t(leftMode)) == 0);
    }

    const mode_t umaskBefore = ::umask(077);
    {
        RecordLock lock = RecordLock::row(file, quickSession(), "Clients", 1);
        QVERIFY(lock.isHeld());
    }
    ::umask(umaskBefore);
    struct stat st;
    QVERIFY(::stat(lockFile.constData(), &st) == 0);
    QCOMPARE(int(st.st_mode & 0777), companyMode);
    if (root)
        QCOMPARE(st.st_gid, group);
    QVERIFY(RecordLock::rowOffset("Clients", 1) != RecordLock::rowOffset("Clients", 2));
    QCOMPARE(RecordLock::rowOffset("clients", 1), RecordLock::rowOffset("CLIENTS", 1));

    // Another account of the file's group, as a second user on this computer,
    // wherever this program was built.
    OtherAccountChild account;
    if (!account.unavailable().isEmpty())
        QSKIP(qPrintable(account.unavailable()));
    if (!OtherAccountChild::othersMayPass(dir.path()))
        QSKIP(qPrintable("the temporary folder " + QDir::tempPath() + " is closed to other accounts: set TMPDIR to a "
                         "folder every account may pass through"));
    QProcess other;
    account.start(other, {"try", file});
    QVERIFY2(other.waitForFinished(60000), qPrintable(other.errorString()));
    const QString said = QString::fromUtf8(other.readAllStandardOutput()).trimmed();
    if (othersLock) {
        QCOMPARE(said, QString("locked"));
    } else {
        // The system's own words for the refusal, in the region's language.
        QVERIFY2(said.startsWith("refused The lock file " + QString::fromUtf8(lockFile) + " cannot be opened for writing: "
                                 + QString::fromLocal8Bit(std::strerror(EACCES)) + ".") && said.contains("as it does the company file " + file + ": give the lock file the same "
                                 "owner, group and permissions as the company file"),
                 qPrintable(said + QString::fromUtf8(other.readAllStandardError())));
    }
}

KORVEL_TEST_MAIN_WITH_CHILD(TestRecordLock, childMain)
void TestRecordLock::takenAfterItsKeptConnectionWasCut_data()
{
    QTest::addColumn<QString>("what");
    QTest::newRow("row") << "row:TimeLog:7";
    QTest::newRow("table") << "table:TimeLog";
    QTest::newRow("rows") << "rows";
}

// A lock connection kept between locks and cut meanwhile (the server
// restarted, an administrator ended it) does not refuse the next lock.
void TestRecordLock::takenAfterItsKeptConnectionWasCut()
{
    QFETCH(QString, what);
    if (!testengine::onServer())
        QSKIP("A file's locks keep no connection.");
    const db::ServerInfo own = testengine::freshDatabase();
    const QString location = db::ServerLocation{own, QStringLiteral("cut")}.text();
    take(location, quickSession(), "row:TimeLog:1").release();
    QVERIFY(testengine::runAsAdmin(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                                                  "WHERE datname = '%1' AND application_name = 'Korvel-locks'")
                                       .arg(own.database)));
    std::optional<RecordLock> lock;
    try {
        lock.emplace(what == QLatin1String("rows")
                         ? RecordLock::rows(location, quickSession(), "TimeLog", idsUpTo(10), named)
                         : take(location, quickSession(), what));
    } catch (const KorvelError &e) {
        QFAIL(qPrintable(e.message()));
    }
    QVERIFY(lock->isHeld());
    // The fresh connection holds the lock for real.
    QVERIFY_THROWS_EXCEPTION(LockError, RecordLock::row(location, quickSession(), "TimeLog", 7));
}

#include "tst_recordlock.moc"
