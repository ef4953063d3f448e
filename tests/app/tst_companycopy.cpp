#include "ChildProcess.h"
#include "SampleCompany.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/Schema.h"

#include <QtTest>
#include <csignal>
#include <sys/resource.h>

// A company copied whole from one engine to the other, as "Move a Company to
// the Server" and Backup Data copy it: every value as it was, and a backup
// cut short leaving nothing behind for good.
namespace {

using namespace db;

const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 7, 2));
// More time logs than the copy reads or reports in one go.
constexpr int kAwkwardRows = 2600;

// Time logs whose values a copy could spoil: NULLs beside empty texts, a
// large memo of every kind of character, sums of money no double holds
// exactly, reals to their last digit, and keys with gaps.
void addAwkwardTimeLogs(Database &db)
{
    const qint64 first = db.scalar("SELECT max(ID) FROM TimeLog").toLongLong() + 1000;
    QString memo;
    while (memo.size() < 300000)
        memo += QString::fromUtf8("Zeile \xc3\xbc\xc3\xb1\xc3\xaf 'quoted' \"twice\" \\ \xe2\x82\xac \t%1\n").arg(memo.size());
    const QVariantList money{QVariant(), 0, 1, -1, Q_INT64_C(9007199254740993), Q_INT64_C(-9007199254740993),
                             Q_INT64_C(922337203685477580), Q_INT64_C(12345678901234)};
    const QVariantList reals{QVariant(), 0.1, 1.0 / 3, 1e-300, 1.7976931348623157e308, -2.5e-8, 6.02214076e23, 2.0};
    Statement insert(db, "INSERT INTO TimeLog (ID, CltID, LogDate, Descr, Comments, AmtBilled, BillingAmt, "
                         "BillingExchangeRate, NoHours, Billed, InvID) VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, ?)");
    Transaction tx(db);
    for (int i = 0; i < kAwkwardRows; ++i) {
        const QVariant descr = i == 7 ? QVariant(memo)
            : i % 4 == 0              ? QVariant()
            : i % 4 == 1              ? QVariant(QString(""))
                                      : QVariant(QString("note %1").arg(i));
        insert.exec({first + 3 * i, i % 5 == 0 ? QVariant() : QVariant(1 + i % 3),
                     QString("2026-01-%1").arg(1 + i % 28, 2, 10, QChar('0')), descr,
                     i % 9 == 0 ? QVariant(QString("c%1").arg(i)) : QVariant(), money.at(i % money.size()),
                     money.at((i + 3) % money.size()), reals.at(i % reals.size()), reals.at((i + 5) % reals.size()),
                     i % 3 == 0 ? QVariant() : QVariant(i % 2), i % 6 == 0 ? QVariant() : QVariant(i)});
    }
    tx.commit();
}

// A value as the program reads it, in a form that tells every kind and
// digit apart.
QString exact(const QVariant &v)
{
    if (!v.isValid() || v.isNull())
        return "NULL";
    switch (v.metaType().id()) {
    case QMetaType::Double:
        return "real " + QString::number(v.toDouble(), 'g', 17);
    case QMetaType::QString:
        return "text '" + v.toString() + "'";
    case QMetaType::QByteArray:
        return "bytes " + v.toByteArray().toHex();
    default:
        return "integer " + QString::number(v.toLongLong());
    }
}

// Every row of the table, each value exact, in one order on both engines.
QStringList rowsOf(Database &db, const TableDef &def, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << quoteIdentifier(c);
    QStringList rows;
    for (const Record &r : db.query("SELECT " + quoted.join(", ") + " FROM " + quoteIdentifier(def.name))) {
        QStringList values;
        for (int c = 0; c < columns.size(); ++c)
            values << exact(r.value(c));
        rows << values.join(" | ");
    }
    rows.sort();
    return rows;
}

// Every table of `from` is in `to` with the same rows and values.
void compareCompanies(Database &from, Database &to)
{
    for (const TableDef &def : companySchema().tables()) {
        if (!from.tableExists(def.name))
            continue;
        QVERIFY2(to.tableExists(def.name), qPrintable(def.name));
        const QStringList have = from.columnNames(def.name);
        QStringList columns;
        for (const ColumnDef &c : def.columns)
            if (have.contains(c.name, Qt::CaseInsensitive))
                columns << c.name;
        const QStringList before = rowsOf(from, def, columns);
        const QStringList after = rowsOf(to, def, columns);
        QCOMPARE(after.size(), before.size());
        for (int i = 0; i < before.size(); ++i)
            if (after.at(i) != before.at(i))
                QFAIL(qPrintable(QString("%1 differs:\n  was %2\n  now %3")
                                     .arg(def.name, before.at(i).left(300), after.at(i).left(300))));
    }
}

// The reports of one copy: rows done, by table.
struct Reports
{
    QVector<qint64> done;
    QHash<QString, QVector<qint64>> byTable;
    qint64 total = -1;
    std::function<void()> during; // runs at each report

    companycopy::RowProgress listener()
    {
        return [this](qint64 rows, qint64 all, const QString &table) {
            done << rows;
            byTable[table] << rows;
            total = all;
            if (during)
                during();
        };
    }
    // From nothing to every row, never back, and more than once within the
    // large table.
    void check(qint64 rows) const
    {
        QCOMPARE(total, rows);
        QCOMPARE(done.first(), qint64(0));
        QCOMPARE(done.last(), total);
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        const QVector<qint64> timeLogs = byTable.value("TimeLog");
        QVERIFY2(timeLogs.size() >= 2, qPrintable(QString::number(timeLogs.size())));
        QVERIFY(std::adjacent_find(timeLogs.begin(), timeLogs.end(), std::greater_equal<qint64>()) == timeLogs.end());
    }
};

qint64 allRows(Database &db)
{
    qint64 rows = 0;
    for (const TableDef &t : companySchema().tables())
        if (db.tableExists(t.name))
            rows += db.scalar("SELECT count(*) FROM " + quoteIdentifier(t.name)).toLongLong();
    return rows;
}

const QRegularExpression kPartial("^\\.KorvelData-[0-9a-f]{32}\\.part");

QStringList partialsIn(const QString &folder)
{
    return QDir(folder).entryList(QDir::Files | QDir::Hidden).filter(kPartial);
}

// Child modes, on the company at args[1] (a folder, or a server location):
// "stall" backs it up and, at the first rows copied, says "midway" and
// waits to be killed; "limit" backs it up under a limit on the size of the
// files it writes (args[2] bytes), so the kernel kills it part-way as the
// copy grows, as a power cut or a kill would stop it.
int childMain(const QStringList &args)
{
    FolderDatabase company(datafiles::companyDataFileName());
    company.openFolder(args.value(1));
    TCreateDM create(company);
    if (!create.CreateBackupFolder())
        return 3;
    companycopy::RowProgress progress;
    if (args.value(0) == "stall") {
        progress = [](qint64 rows, qint64, const QString &) {
            if (rows == 0)
                return;
            childSay("midway");
            while (!childHear().isEmpty()) {
            }
        };
    } else if (args.value(0) == "limit") {
        std::signal(SIGXFSZ, SIG_DFL);
        const rlimit limit{rlim_t(args.value(2).toLongLong()), rlim_t(args.value(2).toLongLong())};
        setrlimit(RLIMIT_FSIZE, &limit);
        childSay("writing");
    } else {
        return 2;
    }
    const QString file = create.BackupDatabase(kNow, TCreateDM::BackupKind::Regular, progress);
    childSay(file.isEmpty() ? "failed" : "finished");
    return 0;
}

// A company and its Backup folder, with a child process to back it up.
struct BackupCompany
{
    TestEnv env;
    SampleCompany company{env.home()};
    TCreateDM create{company.companyDatabase()};
    QString folder;
    ChildProcess child;

    BackupCompany()
    {
        create.CreateBackupFolder();
        folder = create.BackupFolder();
    }
    // The child's mode and its arguments after the company; true once it said `line`.
    bool start(const QStringList &args, const QString &line)
    {
        QStringList all = args;
        all.insert(1, company.folder());
        if (!child.start(all) || !child.waitForLine(line)) {
            qWarning("%s", qPrintable(child.output()));
            return false;
        }
        return QFileInfo(folder).isDir();
    }
};

} // namespace

class TestCompanyCopy : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }

    // A company file moved to the server, then that server company backed
    // up into a file: every row and value of every table as it was.
    void moveKeepsEveryValue()
    {
        if (testengine::onServer())
            QSKIP("the move starts from a company file");
        if (!testengine::server())
            QSKIP("no test server (KORVEL_TEST_PG) to move to");
        TestEnv env(TestEnv::Where::Local);
        QString file;
        {
            TKVAcctDM kv;
            TCompanyDM(kv).CreateFirstCompany(true, QDate(2026, 6, 15));
            addAwkwardTimeLogs(kv.KVAcctDatabase.db());
            file = datafiles::companyDataFile(kv.DataFolderName);
        }
        QVERIFY(env.addServerSection(testengine::freshDatabase()));
        TKVAcctDM kv;
        TCompanyDM dm(kv);
        Reports moved;
        dm.MoveCompanyToServer(dm.LocalCompanies().first(), moved.listener());
        Database &server = kv.KVAcctDatabase.db();
        QVERIFY(server.isServer());
        auto local = Database::open(file);
        compareCompanies(*local, server);
        moved.check(allRows(*local));

        TCreateDM create(kv.KVAcctDatabase);
        QVERIFY(create.CreateBackupFolder());
        Reports backedUp;
        const QString backup = create.BackupDatabase(kNow, TCreateDM::BackupKind::Regular, backedUp.listener());
        QVERIFY2(!backup.isEmpty(), qPrintable(create.LastBackupError()));
        compareCompanies(server, *Database::open(backup));
        backedUp.check(allRows(server));
    }

    // The company of this run backed up: a server company's rows are read
    // a batch at a time, the copy reporting as it goes.
    void backupKeepsEveryValue()
    {
        BackupCompany c;
        Database &company = c.company.db();
        addAwkwardTimeLogs(company);
        Reports reports;
        // While the large table is copied, the server holds the rows not yet
        // read; none of them is in the program's memory.
        int openCursors = -1;
        if (company.isServer())
            reports.during = [&] {
                if (reports.byTable.contains("TimeLog") && openCursors < 0)
                    openCursors = company.scalar("SELECT count(*) FROM pg_cursors").toInt();
            };
        const QString backup = c.create.BackupDatabase(kNow, TCreateDM::BackupKind::Regular, reports.listener());
        QVERIFY2(!backup.isEmpty(), qPrintable(c.create.LastBackupError()));
        auto copy = Database::open(backup);
        QCOMPARE(copy->scalar("PRAGMA integrity_check").toString(), QString("ok"));
        compareCompanies(company, *copy);
        if (company.isServer()) {
            reports.check(allRows(company));
            QCOMPARE(openCursors, 1);
            // Nothing of the server's cursors outlives the copy.
            QCOMPARE(company.scalar("SELECT count(*) FROM pg_cursors").toInt(), 0);
        }
    }

    // A backup killed part-way leaves its partial copy and the engine's
    // logs; the next backup removes them, and nothing else.
    void backupCutShortLeavesNothingBehind()
    {
        BackupCompany c;
        const QString &folder = c.folder;
        QVERIFY(c.start({"limit", QString::number(64 * 1024)}, "writing"));
        QVERIFY(c.child.waitForExit());
        QVERIFY2(!c.child.output().contains("finished") && !c.child.output().contains("failed"),
                 qPrintable(c.child.output()));
        const QStringList leftovers = partialsIn(folder);
        QVERIFY2(!leftovers.isEmpty(), qPrintable(QDir(folder).entryList(QDir::Files | QDir::Hidden).join(" ")));
        // Files of other kinds, however alike their names, stay.
        const QStringList others{"notes.txt", ".KorvelData-copy.part", "KorvelData-0123456789abcdef0123456789abcdef.part",
                                 ".KorvelData-0123456789abcdef0123456789abcdef.part.keep",
                                 ".KorvelData-0123456789ABCDEF0123456789ABCDEF.part"};
        for (const QString &name : others) {
            QFile f(QDir(folder).filePath(name));
            QVERIFY(f.open(QIODevice::WriteOnly));
            f.write("mine");
        }

        const QString backup = c.create.BackupDatabase(kNow);
        QVERIFY2(!backup.isEmpty(), qPrintable(c.create.LastBackupError()));
        QStringList expected = others;
        expected << QFileInfo(backup).fileName();
        expected.sort();
        QStringList left = QDir(folder).entryList(QDir::Files | QDir::Hidden);
        left.sort();
        QCOMPARE(left, expected);
        auto copy = Database::open(backup);
        QCOMPARE(copy->scalar("PRAGMA integrity_check").toString(), QString("ok"));
        QCOMPARE(allRows(*copy), allRows(c.company.db()));
    }

    // Another backup being written meanwhile (another user's, or another
    // program's) keeps its partial copy until it ends.
    void backupUnderWayKeepsItsFiles()
    {
        if (!testengine::onServer())
            QSKIP("a company file's copy is one step, with no moment to stop at");
        BackupCompany c;
        const QString &folder = c.folder;
        QVERIFY(c.start({"stall"}, "midway"));
        const QStringList underWay = partialsIn(folder);
        QVERIFY(!underWay.isEmpty());

        const QString first = c.create.BackupDatabase(kNow);
        QVERIFY2(!first.isEmpty(), qPrintable(c.create.LastBackupError()));
        QCOMPARE(partialsIn(folder), underWay);

        c.child.kill();
        const QString second = c.create.BackupDatabase(kNow);
        QVERIFY2(!second.isEmpty(), qPrintable(c.create.LastBackupError()));
        QCOMPARE(partialsIn(folder), QStringList());
        QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden).size(), 2);
    }
};

KORVEL_TEST_MAIN_WITH_CHILD(TestCompanyCopy, childMain)
#include "tst_companycopy.moc"
