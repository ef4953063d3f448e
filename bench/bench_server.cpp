// The generated large company on SQLite and on a PostgreSQL server, side by
// side: the reads a view does and the posting of an invoice, through the
// program's own layer on each engine. See bench/README.md.

#include "BenchCompany.h"
#include "BenchStats.h"
#include "app/CompanyCopy.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/TableMaintenance.h"
#include "app/schema/CompanySchema.h"
#include "billing/BillingContext.h"
#include "billing/InvTransDM.h"
#include "billing/InvoiceDM.h"
#include "billing/InvoiceRepairHook.h"
#include "platform/core/Errors.h"
#include "platform/core/ProgramFolder.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/Schema.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QDateTime>
#include <QElapsedTimer>
#include <QFile>
#include <QFileInfo>
#include <QTemporaryDir>
#include <QTextStream>

#include <functional>

namespace {

// Both the invoice date of every posting and the date each posted invoice is voided on, so every
// run and both engines post and void on one fixed date.
const QDate kInvDate(2030, 1, 15);

// The month and unbilled-work statements of bench_queries.
const char *const kMonthSql =
    "SELECT TimeLog.LogDate, TimeLog.ID, TimeLog.CltID, Clients.CltName, TimeLog.JobID, Jobs.JobName, "
    "TimeLog.EmpID, Employee.EmpName, Employee.Initials, TimeLog.TaskID, TaskCode.Descr AS TaskDescr, "
    "TimeLog.Descr, TimeLog.NoHoursBilled, TimeLog.RateBilled, TimeLog.AmtBilled, TimeLog.NonHourly, "
    "TimeLog.Billed, TimeLog.InvID, TimeLog.BillingCurrencyId, TimeLog.BillingExchangeRate "
    "FROM TimeLog LEFT JOIN Clients ON TimeLog.CltID = Clients.ID "
    "LEFT JOIN Jobs ON TimeLog.JobID = Jobs.ID "
    "LEFT JOIN Employee ON TimeLog.EmpID = Employee.ID "
    "LEFT JOIN TaskCode ON TimeLog.TaskID = TaskCode.ID "
    "WHERE TimeLog.LogDate >= ? AND TimeLog.LogDate <= ? "
    "ORDER BY TimeLog.LogDate, TimeLog.ID";
// Counts and sums one client's time logs not yet billed, a NULL in Billed counting as unbilled;
// measure binds it to the busiest client.
const char *const kUnbilledSql =
    "SELECT count(*) AS Items, sum(TimeLog.NoHoursBilled) AS Hours, sum(TimeLog.AmtBilled) AS Amount FROM TimeLog "
    "WHERE TimeLog.CltID = ? AND (TimeLog.Billed = 0 OR TimeLog.Billed IS NULL)";

// Wall times; `cpu`, when given, receives each run's CPU time of this
// thread (the program's own share: waiting for the server is not in it).
QVector<double> timeRuns(int runs, const std::function<void()> &prepare, const std::function<void()> &once,
                         QVector<double> *cpu = nullptr)
{
    // One untimed prepare and call first, so whatever the first call costs beyond later ones is
    // left out of the figures.
    prepare();
    once();
    QVector<double> ms;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        // prepare runs outside the timer on every run, so its work (loading, voiding, vacuuming)
        // never enters the times.
        prepare();
        const double c = threadCpuMs();
        t.start();
        once();
        // Nanoseconds turned into fractional milliseconds, since many of these reads take well
        // under one millisecond.
        ms.append(t.nsecsElapsed() / 1e6);
        if (cpu)
            cpu->append(threadCpuMs() - c);
    }
    return ms;
}

// One line of the printed table: the SQLite and server columns are filled at the same index by the
// two measure calls; only the posting fills the CPU columns.
struct Row
{
    QString what;
    QVector<double> sqlite;
    QVector<double> server;
    QString note;
    QVector<double> sqliteCpu;
    QVector<double> serverCpu;
};

// The reads and the posting on one engine's copy of the company.
void measure(db::FolderDatabase &company, int runs, int lines, QVector<Row> &rows, bool server)
{
    db::Database &d = company.db();
    // The month of the latest time log, from its first day to that log's date: with the latest log
    // on the 18th, the range is the 1st to the 18th of that month.
    const QDate last = QDate::fromString(d.scalar(QStringLiteral("SELECT max(LogDate) FROM TimeLog")).toString(), Qt::ISODate);
    const QDate from(last.year(), last.month(), 1);
    // The client with the most time logs, ties going to the lowest ID, so both engines' copies
    // time the same client.
    const int client =
        d.scalar(QStringLiteral("SELECT CltID FROM TimeLog GROUP BY CltID ORDER BY count(*) DESC, CltID LIMIT 1")).toInt();
    // The first engine's call appends the row with its label and note, so the note comes from
    // SQLite, which main measures first; indices must arrive as 0, 1, 2, 3 on that first call or
    // rows[i] would fall past the end.
    auto put = [&](int i, const QString &what, const QVector<double> &ms, const QString &note) {
        if (rows.size() <= i)
            rows.append({what, {}, {}, note});
        (server ? rows[i].server : rows[i].sqlite) = ms;
    };
    // Holds the row count of the last run, shown in the note.
    qint64 n = 0;
    const QVector<double> month =
        timeRuns(runs, [] {}, [&] { n = d.query(QString::fromLatin1(kMonthSql), {from, last}).size(); });
    put(0, QStringLiteral("a month of time logs (view)"), month, QStringLiteral("%1 rows").arg(n));
    put(1, QStringLiteral("a client's unbilled work (view)"),
        timeRuns(runs, [] {}, [&] { d.queryOne(QString::fromLatin1(kUnbilledSql), {client}); }), QString());

    TInvoiceDM dm(company, BillingContext::fromCompany(d));
    TInvTransDM trans(company);
    // The invoice the last posting made, 0 when none is outstanding.
    int lastInvId = 0;
    // Voids the invoice a previous posting left, then starts a new header for the client on the
    // fixed date and loads its unbilled time logs and expenses.
    auto load = [&] {
        if (lastInvId > 0)
            trans.VoidInvoice(lastInvId, 0, kInvDate);
        lastInvId = 0;
        dm.NewInvoiceHeader();
        dm.InvHdrMem.setValue(QStringLiteral("CltId"), client);
        dm.InvHdrMem.setValue(QStringLiteral("InvDate"), kInvDate);
        dm.LoadUnbilledTimeLogs(client, 0, QDate(), false);
        dm.LoadUnbilledExpenses(client, 0, QDate());
    };
    // No posting has happened yet, so lastInvId stays 0 here and these times hold no voiding.
    const QVector<double> loading = timeRuns(runs, [] {}, load);
    put(2, QStringLiteral("load the client's unbilled lines"), loading,
        QStringLiteral("%1 time lines").arg(dm.InvTimeLogMem.count()));
    const int posted = qMin(lines, int(dm.InvTimeLogMem.count()));
    QVector<double> cpu;
    const QVector<double> posting = timeRuns(
            runs,
            [&] {
                // On the server the void happens here, followed by a vacuum; lastInvId is then 0,
                // so the load below does not void again. On SQLite the void happens inside load,
                // also untimed.
                if (server && lastInvId > 0) {
                    trans.VoidInvoice(lastInvId, 0, kInvDate);
                    lastInvId = 0;
                    // The test cluster runs without autovacuum: the dead row
                    // versions each post and void leave behind would slow
                    // every later run, where a real server clears them.
                    d.exec(QStringLiteral("VACUUM (ANALYZE) TimeLog, Invoices, ArOpen, ArActy, NextNums"));
                }
                // Only the first `lines` time lines and no expenses are selected, so each posting
                // carries the same lines.
                load();
                for (int i = 0; i < dm.InvTimeLogMem.count(); ++i)
                    dm.InvTimeLogMem.setValue(i, QStringLiteral("Selected"), i < lines);
                for (int i = 0; i < dm.InvExpensesMem.count(); ++i)
                    dm.InvExpensesMem.setValue(i, QStringLiteral("Selected"), false);
            },
            [&] { lastInvId = dm.PostInvoice(1); }, &cpu);
    // The row's CPU column is the program's own time in the posting; the gap to the wall time is
    // spent outside this thread.
    put(3, QStringLiteral("post an invoice of up to %1 lines").arg(lines), posting,
        QStringLiteral("%1 lines posted").arg(posted));
    (server ? rows[3].serverCpu : rows[3].sqliteCpu) = cpu;
    // The last timed posting is voided as well, so no bench invoice stays posted in this engine's
    // copy.
    if (lastInvId > 0)
        trans.VoidInvoice(lastInvId, 0, kInvDate);
}

// How steadily a long operation reports: the longest time between two
// reports (the start and the end count as reports), when a window showing
// its progress could not paint.
struct Steadiness
{
    // Runs from start(); every mark measures its gap from the mark before.
    QElapsedTimer clock;
    double last = 0;
    double longest = 0;
    qint64 rows = 0;
    int reports = 0;
    // Holds the label of the mark that ended the longest gap.
    QString where; // what was done before and after the longest gap
    QString now;   // for reports without rows: where the operation is
    // Must be called before the operation, since the first gap is measured from here.
    void start()
    {
        clock.start();
        last = longest = 0;
        rows = reports = 0;
        where.clear();
    }
    // Labels the gap by the row counts at both ends: at 2000 rows, report(5000) records "2000 to
    // 5000 rows".
    void report(qint64 done)
    {
        mark(QStringLiteral("%1 to %2 rows").arg(rows).arg(done));
        rows = done;
    }
    void mark(const QString &at)
    {
        const double t = ms(clock);
        // Only a strictly longer gap replaces the recorded one, so among equal gaps the first
        // keeps its label.
        if (t - last > longest) {
            longest = t - last;
            where = at;
        }
        last = t;
        ++reports;
    }
    QString text() const
    {
        // A longest gap of 2350 ms reads as "2.35 s", followed by where it happened and how many
        // reports there were.
        return QStringLiteral("%1 s, %2 (%3 reports)").arg(longest / 1000, 0, 'f', 2).arg(where).arg(reports);
    }
};

// Backup Data or Rebuild Tables of `company` as the maintenance screens
// run them, every hook a screen paints in counted as a report: how long it
// took (ms) and how steadily it reported.
double runMaintenance(db::FolderDatabase &company, bool rebuild, Steadiness &steady)
{
    TCreateDM create(company);
    QString line;
    // Keeps the text before " @ " of the latest status line as the step label for later marks.
    TableMaintenance run(create, [&](const QString &l) { line = l.section(QStringLiteral(" @ "), 0, 0); });
    // Each hook the maintenance calls counts as a report, whether rows, bytes or steps.
    run.processEvents = [&] { steady.mark(QStringLiteral("at ") + line); };
    run.rowProgress = [&](qint64 done, qint64, const QString &) { steady.report(done); };
    run.byteProgress = [&](qint64 done, qint64 total) {
        steady.mark(QStringLiteral("at %1 of %2 MB").arg(done >> 20).arg(total >> 20));
    };
    run.stepProgress = [&](const QString &what, int done, int steps, qint64) {
        steady.mark(QStringLiteral("%1, step %2 of %3").arg(what).arg(done).arg(steps));
    };
    QElapsedTimer t;
    steady.start();
    t.start();
    if (rebuild) {
        run.RunRebuild(false);
    } else if (!run.RunBackup()) {
        throw AppError(run.BackupFailure());
    }
    // The end counts as a report, so the time after the last hook is measured too.
    steady.mark(QStringLiteral("at the end, after ") + line);
    const double took = ms(t);
    // The backup file is removed; its time is already taken.
    if (!rebuild)
        QFile::remove(run.LastBackupFile());
    return took;
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("The generated company on SQLite and on a PostgreSQL server."));
    p.addHelpOption();
    const QCommandLineOption folderOpt({QStringLiteral("d"), QStringLiteral("data")},
                                       QStringLiteral("Folder of the generated company."), QStringLiteral("folder"),
                                       QStringLiteral("/tmp/korvel-bench"));
    const QCommandLineOption serverOpt(QStringLiteral("server"),
                                       QStringLiteral("Server as \"host=... port=... dbname=... user=...\" "
                                                      "(default: $KORVEL_TEST_PG)."),
                                       QStringLiteral("connection"));
    const QCommandLineOption runsOpt(QStringLiteral("runs"), QStringLiteral("Timed runs of each."), QStringLiteral("n"),
                                     QStringLiteral("5"));
    const QCommandLineOption linesOpt(QStringLiteral("lines"), QStringLiteral("Lines of the posted invoice."),
                                      QStringLiteral("n"), QStringLiteral("1000"));
    const QCommandLineOption maintenanceOpt(QStringLiteral("maintenance"),
                                            QStringLiteral("Only the move, the backups and the rebuilds: no reads "
                                                           "or postings."));
    p.addOptions({folderOpt, serverOpt, runsOpt, linesOpt, maintenanceOpt});
    p.process(app);
    QTextStream out(stdout);
    const QString folder = p.value(folderOpt);
    const int runs = qMax(1, p.value(runsOpt).toInt());
    const int lines = qMax(1, p.value(linesOpt).toInt());
    // --server wins over KORVEL_TEST_PG; either way the text has to parse, or the program stops
    // with status 2.
    const QString connection = p.isSet(serverOpt) ? p.value(serverOpt) : qEnvironmentVariable("KORVEL_TEST_PG");
    const auto server = db::ServerInfo::parseConnectionText(connection);
    if (!server) {
        out << "No server: give --server or set KORVEL_TEST_PG (scripts/pg-cluster.sh start DIR prints one).\n";
        return 2;
    }
    if (!QFileInfo::exists(datafiles::companyDataFile(folder))) {
        out << "No company in " << folder << ": run ./build/bench_generate -o " << folder << " first.\n";
        return 2;
    }
    try {
        // Everything here works on copies under a temporary folder, which also serves as the
        // program folder for the server company's backups.
        QTemporaryDir work;
        // The backup's folder, as a server company's is: under the program folder.
        qputenv("KORVEL_HOME", work.path().toLocal8Bit());
        {
            // The generated company is copied with VACUUM INTO and never written to; the scope
            // closes it before the copy is opened.
            db::FolderDatabase source(datafiles::companyDataFileName());
            source.openFolder(folder);
            source.db().exec(QStringLiteral("VACUUM INTO ?"), {datafiles::companyDataFile(work.path())});
        }
        db::FolderDatabase local(datafiles::companyDataFileName());
        local.openFolder(work.path());
        // Enough unbilled work for the posting, on both engines alike.
        topUpUnbilledTimeLogs(local.db(), lines);
        // A schema named after this process, so two runs on one server do not collide; it is
        // dropped at the end.
        const db::ServerLocation at{*server, QStringLiteral("bench_%1").arg(QCoreApplication::applicationPid())};
        QElapsedTimer t;
        Steadiness move;
        resetPeak();
        const long moveBaseKb = currentKb();
        move.start();
        t.start();
        {
            auto target = db::Database::createServer(at);
            companycopy::copyTables(local.db(), *target, companySchema(), {},
                                    [&](qint64 done, qint64, const QString &) { move.report(done); });
            move.report(move.rows);
            // Gives the server statistics on the freshly loaded tables before any read is timed;
            // it counts in the load time.
            target->exec(QStringLiteral("ANALYZE"));
        }
        const double loadMs = t.nsecsElapsed() / 1e6;
        const long movePeakKb = peakKb();
        // The way back, as Backup Data copies a server company: every table
        // into a new SQLite file in one transaction, its rows counted.
        Steadiness backup;
        resetPeak();
        const long backupBaseKb = currentKb();
        double countMs = 0;
        {
            db::FolderDatabase source(datafiles::companyDataFileName());
            // The server company opened as the program opens one, through the location's text.
            source.openFolder(at.text());
            TCreateDM create(source);
            if (!create.CreateBackupFolder())
                throw AppError(QStringLiteral("No backup folder could be made in %1.").arg(korvel::programFolder()));
            // Times a full count of the time logs on the server, kept apart from the backup.
            t.restart();
            source.db().scalar(QStringLiteral("SELECT count(*) FROM TimeLog"));
            countMs = ms(t);
            // The company is open before its backup starts.
            backup.start();
            // The backup's time starts only after the company is open and counted.
            t.restart();
            const QString file = create.BackupDatabase(QDateTime::currentDateTime(), TCreateDM::BackupKind::Regular,
                                                       [&](qint64 done, qint64, const QString &) { backup.report(done); });
            backup.report(backup.rows);
            if (file.isEmpty())
                throw AppError(create.LastBackupError());
            QFile::remove(file);
        }
        const double backupMs = t.nsecsElapsed() / 1e6;
        const long backupPeakKb = peakKb();
        // This connection serves the server's rebuild and, later, its reads and posting.
        db::FolderDatabase remote(datafiles::companyDataFileName());
        remote.openFolder(at.text());
        // The screens' maintenance on either engine: Backup Data of the
        // company file (a server company's is the backup above), then Rebuild
        // Tables, as long as the window would go without painting.
        installInvoiceRepairForRebuild();
        Steadiness fileBackup, fileRebuild, serverRebuild;
        // Backup before rebuild on the file, then the server's rebuild, each with its own
        // Steadiness.
        const double fileBackupMs = runMaintenance(local, false, fileBackup);
        const double fileRebuildMs = runMaintenance(local, true, fileRebuild);
        const double serverRebuildMs = runMaintenance(remote, true, serverRebuild);
        out << "Company of " << local.db().scalar(QStringLiteral("SELECT count(*) FROM TimeLog")).toLongLong()
            << " time logs (" << move.rows << " rows) loaded into " << server->displayName() << " in "
            << QString::number(loadMs / 1000, 'f', 1) << " s (every table, keys kept); its backup into a file ("
            << backup.rows << " rows) in " << QString::number(backupMs / 1000, 'f', 1) << " s.\n"
            << "Longest time without a progress report: the move " << move.text() << ", the backup "
            << backup.text() << "; the server counts the time logs in " << QString::number(countMs / 1000, 'f', 2) << " s.\n"
            << "Peak resident memory: the move " << movePeakKb / 1024 << " MB (" << moveBaseKb / 1024
            << " MB before it), the backup " << backupPeakKb / 1024 << " MB (" << backupBaseKb / 1024
            << " MB before it).\n"
            << "Backup Data of the company file: " << QString::number(fileBackupMs / 1000, 'f', 1)
            << " s, longest time without a report " << fileBackup.text() << ".\n"
            << "Rebuild Tables: the company file " << QString::number(fileRebuildMs / 1000, 'f', 1)
            << " s, longest time without a report " << fileRebuild.text() << "; the server "
            << QString::number(serverRebuildMs / 1000, 'f', 1) << " s, longest " << serverRebuild.text() << ".\n"
            << runs << " timed runs of each; milliseconds, fastest / median.\n\n";
        out.flush();

        QVector<Row> rows;
        // With --maintenance the rows stay empty and only the table's heading prints.
        if (!p.isSet(maintenanceOpt)) {
            measure(local, runs, lines, rows, false);
            measure(remote, runs, lines, rows, true);
        }
        out << pad(QStringLiteral("what"), 40) << pad(QStringLiteral("SQLite"), 18, true)
            << pad(QStringLiteral("server"), 18, true) << "  note\n";
        // Each cell shows the fastest and the median run, as the summary line says.
        auto cell = [](const QVector<double> &ms) {
            return QStringLiteral("%1 / %2").arg(minOf(ms), 0, 'f', 1).arg(medianOf(ms), 0, 'f', 1);
        };
        for (const Row &r : rows) {
            out << pad(r.what, 40) << pad(cell(r.sqlite), 18, true) << pad(cell(r.server), 18, true) << "  " << r.note
                << "\n";
            // Only the posting row has CPU times.
            if (!r.sqliteCpu.isEmpty())
                out << pad(QStringLiteral("  the program's CPU in it"), 40) << pad(cell(r.sqliteCpu), 18, true)
                    << pad(cell(r.serverCpu), 18, true) << "\n";
        }
        // Both companies are closed first, then a fresh connection drops the schema with
        // everything copied into it.
        remote.close();
        local.close();
        auto admin = db::Database::openServer(at);
        admin->exec(QStringLiteral("DROP SCHEMA %1 CASCADE").arg(db::quoteIdentifier(at.schema)));
    } catch (const KorvelError &e) {
        out << "Failed: " << e.message() << "\n";
        return 1;
    }
    return 0;
}
