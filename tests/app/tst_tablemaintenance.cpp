#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/TableMaintenance.h"
#include "billing/InvoiceRepairHook.h"
#include "platform/core/Errors.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace db;

namespace {

const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 7, 2));
const QString kStamp = "05-Mar-2026 09:07:02";

struct Company
{
    TestEnv env;
    SampleCompany company{env.home()};
    TCreateDM create{company.companyDatabase()};
    QStringList lines;
    TableMaintenance run{create, [this](const QString &l) { lines << l; }};
    Company() { run.clock = [] { return kNow; }; }
    QString backupFile() const { return datafiles::companyDataFile(QDir(company.folder()).filePath("Backup")); }
};

struct FixCounter
{
    int calls = 0;
    FixCounter()
    {
        invoicerepair::setFixInvoiceOpenItems([this](FolderDatabase &) { ++calls; });
    }
    ~FixCounter() { invoicerepair::setFixInvoiceOpenItems({}); }
};

} // namespace

class TestTableMaintenance : public QObject
{
    Q_OBJECT

private slots:
    void backupListsEveryFileAndSnapshotsTheCompany()
    {
        Company c;
        QVERIFY(c.run.RunBackup());
        QCOMPARE(c.lines.size(), 148);
        QCOMPARE(c.lines.first(), "Starting Backup of A/R Activity Data File (ArActy.dat) @ " + kStamp);
        QCOMPARE(c.lines.at(1), "Backup of A/R Activity Data File (ArActy.dat) complete @ " + kStamp);
        QCOMPARE(c.lines.at(18), "Starting Backup of Bank Accounts Data File (Bankacct.dat) @ " + kStamp);
        QVERIFY(c.lines.contains("Backup of Invoices Comments Memo Data (InvCmts.blb) complete @ " + kStamp));
        QVERIFY(c.lines.contains("Backup of Projects Memo Data (Jobs.blb) complete @ " + kStamp));
        QCOMPARE(c.lines.last(), "Backup of Version Indexes (Version.idx) complete @ " + kStamp);
        QCOMPARE(c.lines.filter(" complete @ ").size(), 74);

        // A second run replaces the first copy.
        c.company.db().exec("INSERT INTO CltTypes (Descr) VALUES ('Added later')");
        c.lines.clear();
        QVERIFY(c.run.RunBackup());
        auto copy = Database::open(c.backupFile());
        QCOMPARE(copy->scalar("SELECT count(*) FROM CltTypes").toInt(),
                 c.company.db().scalar("SELECT count(*) FROM CltTypes").toInt());
        QCOMPARE(copy->scalar("SELECT count(*) FROM TimeLog").toInt(),
                 c.company.db().scalar("SELECT count(*) FROM TimeLog").toInt());
    }

    void missingTableGivesItsLinesAndTheBackupGoesOn()
    {
        Company c;
        c.company.db().exec("DROP TABLE Language");
        QVERIFY(c.run.RunBackup());
        QCOMPARE(c.lines.size(), 148);
        QVERIFY(c.lines.contains("Could not backup Invoice Language Data File (Language.dat)"));
        QVERIFY(c.lines.contains("Could not backup Invoice Language Indexes (Language.idx)"));
        QCOMPARE(c.lines.filter("Could not backup").size(), 2);
    }

    void backupFolderThatCannotBeMadeStopsBeforeAnyCopy()
    {
        Company c;
        QFile blocker(QDir(c.company.folder()).filePath("Backup"));
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        QVERIFY(!c.run.RunBackup());
        QVERIFY(c.lines.isEmpty());
        QVERIFY_THROWS_EXCEPTION(AppError, c.run.RunRebuild(true));
    }

    void snapshotIsConsistentWhileAnotherConnectionWrites()
    {
        Company c;
        const QString file = datafiles::companyDataFile(c.company.folder());
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        std::thread writer([&] {
            auto db = Database::open(file);
            while (!stop) {
                // Two rows per transaction: a torn copy would hold an odd count.
                Transaction tx(*db);
                db->exec("INSERT INTO CltTypes (Descr) VALUES ('w')");
                db->exec("INSERT INTO CltTypes (Descr) VALUES ('w')");
                tx.commit();
                ++written;
            }
        });
        while (written < 3)
            std::this_thread::yield();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(c.create.CreateBackupFolder());
            QVERIFY(c.create.BackupDatabase());
            auto copy = Database::open(c.backupFile());
            QCOMPARE(copy->scalar("PRAGMA integrity_check").toString(), QString("ok"));
            const int rows = copy->scalar("SELECT count(*) FROM CltTypes WHERE Descr = 'w'").toInt();
            QVERIFY(rows > 0);
            QCOMPARE(rows % 2, 0);
        }
        stop = true;
        writer.join();
    }

    void rebuildListsEveryTableThenRepairsOpenItems_data()
    {
        QTest::addColumn<bool>("backupFirst");
        QTest::addColumn<int>("lineCount");
        QTest::newRow("rebuild only") << false << 56;
        QTest::newRow("backup first") << true << 148 + 56;
    }
    void rebuildListsEveryTableThenRepairsOpenItems()
    {
        QFETCH(bool, backupFirst);
        QFETCH(int, lineCount);
        Company c;
        FixCounter fix;
        c.run.RunRebuild(backupFirst);
        QCOMPARE(c.lines.size(), lineCount);
        const QStringList rebuild = c.lines.mid(lineCount - 56);
        QCOMPARE(rebuild.first(), "Starting Build of A/R Activity (ArActy.dat) @ " + kStamp);
        QCOMPARE(rebuild.at(7), "Build of Bank Accounts (Bankacct.dat) complete @ " + kStamp);
        QCOMPARE(rebuild.last(), "Build of Version (Version.dat) complete @ " + kStamp);
        QCOMPARE(fix.calls, 1);
        QCOMPARE(QFileInfo::exists(c.backupFile()), backupFirst);
    }

    void rebuildRestoresADeletedOpenItem()
    {
        Company c;
        installInvoiceRepairForRebuild();
        Database &d = c.company.db();
        d.exec("DELETE FROM ArOpen WHERE ID = 4");
        c.run.RunRebuild(false);
        invoicerepair::setFixInvoiceOpenItems({});
        auto item = d.queryOne("SELECT * FROM ArOpen WHERE ApplyToID = 4 AND ApplyToType = 1");
        QVERIFY(item);
        QCOMPARE(item->text("DocNo"), QString("005010"));
        QCOMPARE(item->money("Balance"), Money::fromUnits(1260));
        QCOMPARE(d.scalar("SELECT count(*) FROM ArOpen").toInt(), 2);
    }

    void rebuildStopsAtTheFirstFailingTable()
    {
        Company c;
        FixCounter fix;
        c.company.db().exec("DROP TABLE Checks");
        try {
            c.run.RunRebuild(false);
            QFAIL("no failure");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QString("An error occurred Rebuilding: Checks(Checks)"));
        }
        QCOMPARE(c.lines.size(), 9);
        QCOMPARE(c.lines.last(), "Starting Build of Checks (Checks.dat) @ " + kStamp);
        QCOMPARE(fix.calls, 0);
    }
};

QTEST_GUILESS_MAIN(TestTableMaintenance)
#include "tst_tablemaintenance.moc"
