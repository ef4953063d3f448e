/*
 * Drives TableMaintenance over a sample company and checks the progress lines, backup files and
 * rebuild messages it produces. The Company fixture builds a company in a test home and hands its
 * TCreateDM to a TableMaintenance whose lines go into a list and whose clock is fixed, so
 * timestamps and backup file names are predictable. FixCounter and direct hook calls replace the
 * open-item repair that closes a rebuild, either to count it or to make it fail. Several tests
 * hold a second connection's transaction open so that a backup or rebuild meets another writer.
 */
#include "ReadOnlyFolder.h"
#include "RegionTyping.h"
#include "SampleCompany.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/TableMaintenance.h"
#include "billing/BillingContext.h"
#include "billing/InvoiceDM.h"
#include "billing/InvoiceRepairHook.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Schema.h"

#include <QtTest>
#include <atomic>
#include <thread>

using namespace db;

namespace {

// The fixed time every Company fixture reports; backup file names come from it, such as
// "KorvelData-2026-03-05-090702.db".
const QDateTime kNow(QDate(2026, 3, 5), QTime(9, 7, 2));
// kNow as the progress lines write it, with the region's month name.
QString stamp()
{
    return regionalDates(QStringLiteral("05-Mar-2026 09:07:02"));
}

// Members are built in the order declared, and that order is needed. The company lives under env's
// home, create opens the company's database, and run is given create and a callback appending to
// lines, both ready before it.
struct Company
{
    TestEnv env;
    SampleCompany company{env.home()};
    TCreateDM create{company.companyDatabase()};
    QStringList lines;
    TableMaintenance run{create, [this](const QString &l) { lines << l; }};
    Company() { run.clock = [] { return kNow; }; }
    QString backupFolder() const { return create.BackupFolder(); }
    QString backupFile(const QString &name) const { return QDir(backupFolder()).filePath(name); }
    // Opens a copy on its own connection and returns -1 when SQLite's integrity check fails, so a
    // damaged copy can never match a row count; otherwise it counts the rows of table.
    int rowsIn(const QString &file, const QString &table = "CltTypes") const
    {
        auto copy = Database::open(file);
        if (copy->scalar("PRAGMA integrity_check").toString() != "ok")
            return -1;
        return copy->scalar("SELECT count(*) FROM " + table).toInt();
    }
    // The table argument is pasted into the SQL as it is, which lets callers append a WHERE
    // clause, as rows("CltTypes WHERE Descr = 'meanwhile'") does.
    int rows(const QString &table = "CltTypes") const
    {
        return company.db().scalar("SELECT count(*) FROM " + table).toInt();
    }
};

// Replaces the open-item repair with a counter for the object's lifetime. The destructor installs
// an empty hook, since the counting lambda captures this.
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
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }

    void backupOfAServerCompanyIsALocalCompanyFile()
    {
        if (!testengine::onServer())
            QSKIP("about a company on a server");
        Company c;
        // The backup folder sits inside the Backup folder of the test home.
        QCOMPARE(QFileInfo(c.backupFolder()).absolutePath(), QDir(c.env.home()).filePath("Backup"));
        // The copy says how far it is, from nothing to every row, as it goes.
        QVector<qint64> done;
        qint64 total = -1;
        // Each report gives the rows copied so far and the total. The checks below want more than
        // two reports, the first at 0 and the last equal to the total, never decreasing.
        c.run.rowProgress = [&](qint64 rows, qint64 all, const QString &) {
            done << rows;
            total = all;
        };
        QVERIFY(c.run.RunBackup());
        qint64 rows = 0;
        // The total must equal the sum of the row counts over every table of the company schema.
        for (const TableDef &t : companySchema().tables())
            rows += c.company.db().scalar("SELECT count(*) FROM " + quoteIdentifier(t.name)).toLongLong();
        QCOMPARE(total, rows);
        QVERIFY(done.size() > 2);
        QCOMPARE(done.first(), qint64(0));
        QCOMPARE(done.last(), total);
        QVERIFY(std::is_sorted(done.begin(), done.end()));
        const QString file = c.run.LastBackupFile();
        QVERIFY(QFileInfo(file).absolutePath() == QFileInfo(c.backupFolder()).absoluteFilePath());
        // The folder holds only the one file just written, hidden files included.
        QCOMPARE(QDir(c.backupFolder()).entryList(QDir::Files | QDir::Hidden).join(" "), QFileInfo(file).fileName());
        // The copy opens as a company of its own: every table, every row,
        // the same keys and sums, and new rows numbered after the old.
        QDir().mkpath(c.env.path("Restored"));
        // The copy is placed in a folder of its own and opened there as a company.
        QVERIFY(QFile::copy(file, c.env.path("Restored/KorvelData.db")));
        FolderDatabase restored(datafiles::companyDataFileName());
        restored.openFolder(c.env.path("Restored"));
        for (const TableDef &t : companySchema().tables()) {
            const QString sql = "SELECT count(*) FROM " + quoteIdentifier(t.name);
            QCOMPARE(restored.db().scalar(sql).toInt(), c.company.db().scalar(sql).toInt());
        }
        for (const char *sql : {"SELECT sum(Balance) FROM ArOpen", "SELECT sum(AmtBilled) FROM TimeLog",
                                "SELECT max(ID) FROM TimeLog", "SELECT NextInvNo FROM NextNums"})
            QCOMPARE(restored.db().scalar(sql).toLongLong(), c.company.db().scalar(sql).toLongLong());
        const qint64 top = c.company.db().scalar("SELECT max(ID) FROM CltTypes").toLongLong();
        // An insert into the copy gets the ID after the source's highest, so the copy keeps the
        // numbering state and not only the rows.
        QCOMPARE(restored.db().insert("CltTypes", [] {
            Record r;
            r.setValue("Descr", "After");
            return r;
        }()),
                 top + 1);
    }

    void backupListsEveryFileAndSnapshotsTheCompany()
    {
        Company c;
        QVERIFY(c.run.RunBackup());
        // 74 entries each log a Starting and a complete line, plus the final "Backup written to"
        // line: 2 × 74 + 1 = 149.
        QCOMPARE(c.lines.size(), 149);
        QCOMPARE(c.lines.first(), "Starting Backup of A/R Activity Data File (ArActy.dat) @ " + stamp());
        QCOMPARE(c.lines.at(1), "Backup of A/R Activity Data File (ArActy.dat) complete @ " + stamp());
        // The bank accounts file is the tenth entry, so its first line is at index 18, after nine
        // entries of two lines each.
        QCOMPARE(c.lines.at(18), "Starting Backup of Bank Accounts Data File (Bankacct.dat) @ " + stamp());
        QVERIFY(c.lines.contains("Backup of Invoices Comments Memo Data (InvCmts.blb) complete @ " + stamp()));
        QVERIFY(c.lines.contains("Backup of Projects Memo Data (Jobs.blb) complete @ " + stamp()));
        QCOMPARE(c.lines.at(147), "Backup of Version Indexes (Version.idx) complete @ " + stamp());
        QCOMPARE(c.lines.filter(" complete @ ").size(), 74);
        // The last line names the file written, dated with the time taken.
        const QString first = c.backupFile("KorvelData-2026-03-05-090702.db");
        QCOMPARE(c.run.LastBackupFile(), first);
        QCOMPARE(c.lines.last(), "Backup written to " + first);
        QCOMPARE(c.rowsIn(first, "TimeLog"), c.rows("TimeLog"));

        // A second run in the same second writes a file of its own.
        const int before = c.rows();
        c.company.db().exec("INSERT INTO CltTypes (Descr) VALUES ('Added later')");
        c.lines.clear();
        QVERIFY(c.run.RunBackup());
        // This run has the same clock time as the first, so the -2 suffix keeps both files, and
        // the first must still hold the older row count.
        const QString second = c.backupFile("KorvelData-2026-03-05-090702-2.db");
        QCOMPARE(c.lines.last(), "Backup written to " + second);
        QCOMPARE(c.rowsIn(second), before + 1);
        QCOMPARE(c.rowsIn(first), before);
    }

    void everyBackupKeepsItsOwnDataAndThePreUpdateCopyStays()
    {
        Company c;
        FixCounter fix;
        QDateTime now(QDate(2026, 12, 12), QTime(22, 15, 0));
        // Captured by reference, so moving now later changes what run sees.
        c.run.clock = [&] { return now; };
        // A copy left by an earlier version of the program is kept as it is.
        QVERIFY(c.create.CreateBackupFolder());
        QFile legacy(c.backupFile("KorvelData.db"));
        QVERIFY(legacy.open(QIODevice::WriteOnly) && legacy.write("earlier copy") == 12);
        legacy.close();

        QMap<QString, int> copies; // file: rows it must hold
        auto change = [&] { c.company.db().exec("INSERT INTO CltTypes (Descr) VALUES ('changed')"); };
        // The before-update kind puts "before-update" into the name and is not counted among the
        // regular copies below.
        QVERIFY(c.run.RunBackup(TCreateDM::BackupKind::BeforeUpdate));
        const QString beforeUpdate = c.run.LastBackupFile();
        QCOMPARE(beforeUpdate, c.backupFile("KorvelData-before-update-2026-12-12-221500.db"));
        copies[beforeUpdate] = c.rows();
        change();
        QVERIFY(c.run.RunBackup());
        copies[c.run.LastBackupFile()] = c.rows();
        change();
        c.run.RunRebuild(true); // the rebuild backs up first by default
        copies[c.run.LastBackupFile()] = c.rows();
        // There are three distinct files because the rebuild's copy, taken in the same second as
        // the regular one, got a suffixed name instead of overwriting it.
        QCOMPARE(copies.size(), 3);
        for (auto it = copies.cbegin(); it != copies.cend(); ++it)
            QCOMPARE(c.rowsIn(it.key()), it.value());

        // Later backups prune the regular copies to the newest ten; the one
        // taken before the update, and the older program's, stay.
        for (int i = 0; i < 12; ++i) {
            // Minutes 22:16 to 22:27 give twelve more regular copies. With the two from 22:15 that
            // makes 14, and keeping the newest ten leaves 22:18 onward, hence the first name
            // checked below.
            now = now.addSecs(60);
            change();
            QVERIFY(c.run.RunBackup());
            copies[c.run.LastBackupFile()] = c.rows();
        }
        const QStringList regular = c.create.RegularBackups();
        QCOMPARE(regular.size(), TableMaintenance::KeptBackups);
        QCOMPARE(regular.last(), c.run.LastBackupFile());
        QCOMPARE(regular.first(), c.backupFile("KorvelData-2026-12-12-221800.db"));
        for (const QString &file : regular)
            QCOMPARE(c.rowsIn(file), copies.value(file));
        QCOMPARE(c.rowsIn(beforeUpdate), copies.value(beforeUpdate));
        QVERIFY(QFileInfo::exists(legacy.fileName()));
        // Ten regular copies, the before-update copy and the older program's file.
        QCOMPARE(QDir(c.backupFolder()).entryList(QDir::Files | QDir::Hidden).size(), TableMaintenance::KeptBackups + 2);
    }

    void missingTableGivesItsLinesAndTheBackupGoesOn()
    {
        Company c;
        // Language backs two entries, its data file and its indexes, and both are reported as not
        // backed up.
        c.company.db().exec("DROP TABLE Language");
        QVERIFY(c.run.RunBackup());
        // The run still succeeds and logs as many lines as a full one.
        QCOMPARE(c.lines.size(), 149);
        QVERIFY(c.lines.contains("Could not backup Invoice Language Data File (Language.dat)"));
        QVERIFY(c.lines.contains("Could not backup Invoice Language Indexes (Language.idx)"));
        QCOMPARE(c.lines.filter("Could not backup").size(), 2);
    }

    void backupFolderThatCannotBeMadeStopsBeforeAnyCopy()
    {
        Company c;
        // A plain file at the folder's path keeps the folder from being created.
        QDir().mkpath(QFileInfo(c.backupFolder()).absolutePath());
        QFile blocker(c.backupFolder());
        QVERIFY(blocker.open(QIODevice::WriteOnly));
        blocker.close();
        // The run fails before any line is logged, and a rebuild that asks for a backup first
        // throws instead of rebuilding.
        QVERIFY(!c.run.RunBackup());
        QVERIFY(c.lines.isEmpty());
        QVERIFY_THROWS_EXCEPTION(AppError, c.run.RunRebuild(true));
    }

    void backupOnAFullDiskIsNoBackup()
    {
        // The copy cannot be written: the run says so with the reason, lists
        // no table as backed up, and a rebuild does not go on unprotected.
        if (testengine::onServer())
            QSKIP("about the Backup folder of a company file");
        Company c;
        QVERIFY(c.create.CreateBackupFolder());
        FullDiskFolder full(c.backupFolder());
        // Runs only where a full disk can be set up for the folder; elsewhere the test is skipped
        // with the reason.
        if (!full.ok())
            QSKIP(qPrintable("no full disk on this machine: " + full.error()));
        FixCounter fix;
        QVERIFY(!c.run.RunBackup());
        QVERIFY(c.run.LastBackupFile().isEmpty());
        // The messages name the folder with native separators, and the failure's sentences are
        // split by "\r\n".
        const QString folder = QDir::toNativeSeparators(c.backupFolder());
        QVERIFY2(c.run.BackupFailure().startsWith("No backup was made in " + folder + ".\r\nThere is not enough free "
                                                  "space on the disk that holds " + folder),
                 qPrintable(c.run.BackupFailure()));
        // A single line gives the reason; no table is listed as backed up.
        QCOMPARE(c.lines.size(), 1);
        QVERIFY2(c.lines.first().startsWith("No backup could be written in " + folder + ": There is not enough free "
                                            "space"),
                 qPrintable(c.lines.first()));
        QVERIFY(c.create.RegularBackups().isEmpty());
        // No partial copy is left in the folder.
        QCOMPARE(QDir(c.backupFolder()).entryList(QDir::Files | QDir::Hidden).size(), 0);

        c.lines.clear();
        try {
            c.run.RunRebuild(true);
            QFAIL("rebuilt without a backup");
        } catch (const AppError &e) {
            // The rebuild fails with the same message as the backup, logs no build line and never
            // reaches the open-item repair.
            QCOMPARE(e.message(), c.run.BackupFailure());
        }
        QVERIFY(c.lines.filter("Build of").isEmpty());
        QCOMPARE(fix.calls, 0);
    }

    void snapshotIsConsistentWhileAnotherConnectionWrites()
    {
        Company c;
        // The second connection opens the company folder on a server and the data file otherwise.
        const QString file = testengine::onServer() ? c.company.folder()
                                                    : datafiles::companyDataFile(c.company.folder());
        std::atomic<bool> stop{false};
        std::atomic<int> written{0};
        std::thread writer([&] {
            auto db = testengine::openDatabase(file);
            while (!stop) {
                // Two rows per transaction: a torn copy would hold an odd count.
                Transaction tx(*db);
                db->exec("INSERT INTO CltTypes (Descr) VALUES ('w')");
                db->exec("INSERT INTO CltTypes (Descr) VALUES ('w')");
                tx.commit();
                ++written;
            }
        });
        // Waits until at least three pairs are committed, so every copy should hold a non-zero,
        // even count.
        while (written < 3)
            std::this_thread::yield();
        for (int i = 0; i < 5; ++i) {
            QVERIFY(c.create.CreateBackupFolder());
            const QString file = c.create.BackupDatabase(kNow);
            QVERIFY(!file.isEmpty());
            auto copy = Database::open(file);
            QCOMPARE(copy->scalar("PRAGMA integrity_check").toString(), QString("ok"));
            const int rows = copy->scalar("SELECT count(*) FROM CltTypes WHERE Descr = 'w'").toInt();
            QVERIFY(rows > 0);
            // An odd count would mean the copy caught one insert of a transaction without the
            // other.
            QCOMPARE(rows % 2, 0);
        }
        // Setting stop ends the writer's loop after its current transaction, and join waits for
        // it.
        stop = true;
        writer.join();
    }

    void rebuildListsEveryTableThenRepairsOpenItems_data()
    {
        QTest::addColumn<bool>("backupFirst");
        QTest::addColumn<int>("lineCount");
        // A rebuild logs 28 tables with a Starting and a complete line each, 56 lines in all; with
        // a backup first, the backup's 149 lines come before them.
        QTest::newRow("rebuild only") << false << 56;
        QTest::newRow("backup first") << true << 149 + 56;
    }
    void rebuildListsEveryTableThenRepairsOpenItems()
    {
        QFETCH(bool, backupFirst);
        QFETCH(int, lineCount);
        Company c;
        FixCounter fix;
        c.run.RunRebuild(backupFirst);
        QCOMPARE(c.lines.size(), lineCount);
        // The rebuild's lines are the last 56 in either row.
        const QStringList rebuild = c.lines.mid(lineCount - 56);
        QCOMPARE(rebuild.first(), "Starting Build of A/R Activity (ArActy.dat) @ " + stamp());
        // Bank accounts is the fourth table, so its complete line is at index 7.
        QCOMPARE(rebuild.at(7), "Build of Bank Accounts (Bankacct.dat) complete @ " + stamp());
        QCOMPARE(rebuild.last(), "Build of Version (Version.dat) complete @ " + stamp());
        // The repair hook runs once per rebuild, and only a backup-first rebuild adds a regular
        // copy.
        QCOMPARE(fix.calls, 1);
        QCOMPARE(c.create.RegularBackups().size(), backupFirst ? 1 : 0);
    }

    void rebuildRestoresADeletedOpenItem()
    {
        Company c;
        // Installs the real repair instead of a counter; it is cleared right after the rebuild so
        // later tests start with no hook.
        installInvoiceRepairForRebuild();
        Database &d = c.company.db();
        d.exec("DELETE FROM ArOpen WHERE ID = 4");
        c.run.RunRebuild(false);
        invoicerepair::setFixInvoiceOpenItems({});
        // The repair recreates the open item of document 4, type 1, with its number and a balance
        // of 1260 units, bringing the count back to 2.
        auto item = d.queryOne("SELECT * FROM ArOpen WHERE ApplyToID = 4 AND ApplyToType = 1");
        QVERIFY(item);
        QCOMPARE(item->text("DocNo"), QString("005010"));
        QCOMPARE(item->money("Balance"), Money::fromUnits(1260));
        QCOMPARE(d.scalar("SELECT count(*) FROM ArOpen").toInt(), 2);
    }

    // A file made before the index of the unbilled time logs gains it, and
    // the home view's sums then read it.
    void rebuildMakesAnIndexTheFileLacks()
    {
        Company c;
        Database &d = c.company.db();
        const auto unbilledIndex = [&] {
            return d.indexNames("TimeLog").contains(sqliteIndexName("TimeLog", "Unbilled"), Qt::CaseInsensitive);
        };
        QVERIFY(unbilledIndex());
        d.exec("DROP INDEX " + quoteIdentifier(sqliteIndexName("TimeLog", "Unbilled")));
        QVERIFY(!unbilledIndex());
        // Counted after the drop, so the rebuild must add exactly the one missing index.
        const int indexes = int(d.indexNames("TimeLog").size());
        c.run.RunRebuild(false);
        QVERIFY(unbilledIndex());
        QCOMPARE(d.indexNames("TimeLog").size(), indexes + 1);
    }

    // While a table is rebuilt the screen is called back (it paints there)
    // and told the table's steps. Here the rebuild of the time logs must
    // first wait for another user's write: the screen hears from it during
    // that wait, and the rebuild goes on once the other user is done.
    void rebuildReportsWhileATableIsRebuilt()
    {
        Company c;
        FixCounter fix;
        auto other = testengine::openDatabase(testengine::onServer() ? c.company.folder()
                                                                     : datafiles::companyDataFile(c.company.folder()));
        std::unique_ptr<Transaction> held;
        int heldAt = -1; // the line the other user's write began at
        // Called when the rebuild lets the screen paint. The first time the last line starts the
        // time logs, it opens a transaction on the other connection and writes, so the rebuild
        // must wait. Once heldAt is set, later calls do nothing, even after the write is released.
        c.run.processEvents = [&] {
            if (held || heldAt >= 0 || !c.lines.last().startsWith("Starting Build of Time Logs"))
                return;
            held = std::make_unique<Transaction>(*other);
            other->exec("INSERT INTO CltTypes (Descr) VALUES ('meanwhile')");
            heldAt = int(c.lines.size());
        };
        struct Heard
        {
            QString what;
            int done, steps, lines;
        };
        QVector<Heard> heard;
        // Records each report along with the line count at that moment. The first time-log report
        // during the hold commits the other write, which lets the rebuild go on.
        c.run.stepProgress = [&](const QString &what, int done, int steps, qint64) {
            heard.append({what, done, steps, int(c.lines.size())});
            if (held && what == "Time Logs") {
                held->commit();
                held.reset();
            }
        };
        c.run.RunRebuild(false);
        QCOMPARE(c.lines.size(), 56);
        QCOMPARE(fix.calls, 1);
        QVERIFY(heldAt > 0);
        QVector<Heard> timeLogs;
        for (const Heard &h : heard)
            if (h.what == "Time Logs")
                timeLogs.append(h);
        // Expects at least the report heard during the wait and a final one.
        QVERIFY(timeLogs.size() >= 2);
        // Heard while the table waited, before any of its steps was done and
        // before its "complete" line.
        QCOMPARE(timeLogs.first().done, 0);
        QCOMPARE(timeLogs.first().lines, heldAt);
        // Then each index and the check, the last report with every step done.
        const int steps = int(c.company.db().indexNames("TimeLog").size());
        QVERIFY2(timeLogs.last().steps > steps, qPrintable(QString::number(timeLogs.last().steps)));
        QCOMPARE(timeLogs.last().done, timeLogs.last().steps);
        // The other user's row was committed once and survives the rebuild.
        QCOMPARE(c.rows("CltTypes WHERE Descr = 'meanwhile'"), 1);
    }

    void rebuildStopsAtTheFirstFailingTable()
    {
        Company c;
        FixCounter fix;
        // Checks is the fifth table rebuilt, so the failure comes after four tables.
        c.company.db().exec("DROP TABLE Checks");
        try {
            c.run.RunRebuild(false);
            QFAIL("no failure");
        } catch (const AppError &e) {
            QCOMPARE(e.message().section("\r\n", 0, 0), QString("An error occurred Rebuilding: Checks(Checks)"));
        }
        // Four complete tables give 8 lines, plus the Starting line of Checks, for 9; nothing is
        // logged after the failure and the repair does not run.
        QCOMPARE(c.lines.size(), 9);
        QCOMPARE(c.lines.last(), "Starting Build of Checks (Checks.dat) @ " + stamp());
        QCOMPARE(fix.calls, 0);
    }

    // The message of a rebuild that stops: the table, then why in words (no
    // statement), then what to do about it.
    void failedRebuildSaysWhyAndWhatToDo_data()
    {
        QTest::addColumn<QString>("fault");
        QTest::newRow("table missing") << "missing";
        QTest::newRow("company held by another program") << "held";
    }
    void failedRebuildSaysWhyAndWhatToDo()
    {
        QFETCH(QString, fault);
        Company c;
        FixCounter fix;
        const bool server = testengine::onServer();
        const QString dataFile = datafiles::companyDataFile(c.company.folder());
        std::unique_ptr<Database> other;
        std::unique_ptr<Transaction> held;
        QString first = "An error occurred Rebuilding: ";
        QString why;
        QString todo;
        if (fault == "missing") {
            c.company.db().exec("DROP TABLE Checks");
            first += "Checks(Checks)";
            why = "The table Checks is missing from the company's data.";
            const QString backups = QDir::toNativeSeparators(c.backupFolder());
            // The advice depends on where the company lives: a server company points to the
            // server's own backup, and a file company to copying the newest backup over the data
            // file.
            todo = server ? "Ask whoever looks after the server to restore the company from the server's own backup. "
                            "The copies Backup Data made of it are company files in " + backups + "."
                          : "Put the last good backup back: close the program, then copy the newest "
                            "KorvelData-<date and time>.db in " + backups + " over "
                                + QDir::toNativeSeparators(dataFile) + ".";
        } else {
            // Another program's transaction holds what the rebuild must
            // write, past the wait for it.
            other = testengine::openDatabase(server ? c.company.folder() : dataFile);
            // other is declared before held, so held is destroyed first and ends the transaction
            // before its connection goes.
            held = std::make_unique<Transaction>(*other);
            other->exec("INSERT INTO CltTypes (Descr) VALUES ('held')");
            why = "The data in ";
            todo = "Nothing in this table was changed. Close the company in the program on the other computers";
        }
        try {
            c.run.RunRebuild(false);
            QFAIL("no failure");
        } catch (const AppError &e) {
            const QStringList lines = e.message().split("\r\n");
            QVERIFY2(lines.size() == 3, qPrintable(e.message()));
            QVERIFY2(lines[0].startsWith(first) && lines[0].endsWith(")"), qPrintable(e.message()));
            QVERIFY2(lines[1].startsWith(why) && lines[1].size() > why.size() - 1, qPrintable(e.message()));
            if (fault == "held")
                QVERIFY2(lines[1].endsWith("could not be saved: another program is writing to it at this moment (on "
                                           "this computer or another one). Wait a moment, then try again."),
                         qPrintable(e.message()));
            QVERIFY2(lines[2].startsWith(todo), qPrintable(e.message()));
            // The message must show no SQL the rebuild ran.
            for (const char *sql : {"REINDEX", "CREATE INDEX", "PRAGMA", "ANALYZE"})
                QVERIFY2(!e.message().contains(sql), qPrintable(e.message()));
        }
        // A failed rebuild never runs the open-item repair.
        QCOMPARE(fix.calls, 0);
    }

    // The rebuild's last step, the repair of the open items, meets another
    // program's write that outlasts the wait for it: the message says what
    // failed, why and what to do, and the next rebuild repairs.
    void failedRepairOfOpenItemsSaysWhyAndWhatToDo()
    {
        Company c;
        const bool server = testengine::onServer();
        Database &d = c.company.db();
        // Leaves one open item, so the repair has one to add back.
        d.exec("DELETE FROM ArOpen WHERE ID = 4");
        auto other = testengine::openDatabase(server ? c.company.folder()
                                                     : datafiles::companyDataFile(c.company.folder()));
        std::unique_ptr<Transaction> held;
        // Clears the hook on every way out of the test, including an early return from a failed
        // check.
        struct Unhook
        {
            ~Unhook() { invoicerepair::setFixInvoiceOpenItems({}); }
        } unhook;
        const auto repair = [](FolderDatabase &company) {
            TInvoiceDM invoices(company, BillingContext::fromCompany(company.db()));
            invoices.FixInvoiceOpenItems();
        };
        // The hook opens the other connection's write just before the real repair, so the repair
        // meets a writer that outlasts its wait.
        invoicerepair::setFixInvoiceOpenItems([&](FolderDatabase &company) {
            held = std::make_unique<Transaction>(*other);
            other->exec("INSERT INTO CltTypes (Descr) VALUES ('held')");
            repair(company);
        });
        QString message;
        try {
            c.run.RunRebuild(false);
        } catch (const AppError &e) {
            message = e.message();
        }
        // If nothing was thrown, the message is empty and splits into one line, which fails the
        // size check.
        const QStringList lines = message.split("\r\n");
        QVERIFY2(lines.size() == 3, qPrintable(message));
        QCOMPARE(lines[0], QString("An error occurred posting Fixing Invoices."));
        const QString why = "The data in ";
        QVERIFY2(lines[1].startsWith(why) && lines[1].contains("another program is writing to it at this moment"),
                 qPrintable(message));
        QVERIFY2(lines[2].startsWith("The tables were rebuilt; no open item was added. Close the company in the "
                                     "program on the other computers"),
                 qPrintable(message));
        for (const char *sql : {"INSERT", "SELECT", "ArOpen"})
            QVERIFY2(!message.contains(sql), qPrintable(message));
        // All 56 table lines were logged before the repair failed, and the open item is still
        // missing.
        QCOMPARE(c.lines.size(), 56);
        QCOMPARE(d.scalar("SELECT count(*) FROM ArOpen").toInt(), 1);

        // Committing the other write and restoring the plain repair lets the next rebuild add the
        // item back, and the other's row stays committed once.
        held->commit();
        held.reset();
        invoicerepair::setFixInvoiceOpenItems(repair);
        c.lines.clear();
        c.run.RunRebuild(false);
        QCOMPARE(d.scalar("SELECT count(*) FROM ArOpen").toInt(), 2);
        QCOMPARE(c.rows("CltTypes WHERE Descr = 'held'"), 1);
    }
};

QTEST_GUILESS_MAIN(TestTableMaintenance)
#include "tst_tablemaintenance.moc"
