// Times the two reads a busy company does most: a month of time logs for a
// view, and one client's unbilled work. Each runs through our database layer,
// through SQLite's C API on the same connection, and in the sqlite3 shell on
// the same file, so the layer's own cost can be told from the engine's.

#include "BenchStats.h"
#include "app/DataFiles.h"
#include "platform/core/Errors.h"
#include "platform/core/Money.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QProcess>
#include <QRegularExpression>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <functional>

namespace {

// Selects the logs whose LogDate lies between the two bound ISO date strings, both ends included.
// Ordering by date and then ID gives every runner the same rows in the same order.
const char *const kMonthSql =
    "SELECT TimeLog.LogDate, TimeLog.ID, TimeLog.CltID, Clients.CltName, TimeLog.JobID, Jobs.JobName, "
    "TimeLog.EmpID, Employee.EmpName, Employee.Initials, TimeLog.TaskID, TaskCode.Descr AS TaskDescr, "
    "TimeLog.Descr, TimeLog.StartTime, TimeLog.EndTime, TimeLog.StartTime2, TimeLog.EndTime2, "
    "TimeLog.StartTime3, TimeLog.EndTime3, TimeLog.StartTime4, TimeLog.EndTime4, TimeLog.StartTime5, "
    "TimeLog.EndTime5, TimeLog.NoHoursBilled, TimeLog.RateBilled, TimeLog.AmtBilled, TimeLog.NonHourly, "
    "TimeLog.Billed, TimeLog.InvID, TimeLog.BillingCurrencyId, TimeLog.BillingExchangeRate "
    "FROM TimeLog LEFT JOIN Clients ON TimeLog.CltID = Clients.ID "
    "LEFT JOIN Jobs ON TimeLog.JobID = Jobs.ID "
    "LEFT JOIN Employee ON TimeLog.EmpID = Employee.ID "
    "LEFT JOIN TaskCode ON TimeLog.TaskID = TaskCode.ID "
    "WHERE TimeLog.LogDate >= ? AND TimeLog.LogDate <= ? "
    "ORDER BY TimeLog.LogDate, TimeLog.ID";

// A NULL flag counts as not billed, as everywhere in the program.
const char *const kUnbilledSql =
    "SELECT count(*) AS Items, sum(TimeLog.NoHoursBilled) AS Hours, sum(TimeLog.AmtBilled) AS Amount FROM TimeLog "
    "WHERE TimeLog.CltID = ? AND (TimeLog.Billed = 0 OR TimeLog.Billed IS NULL)";

// The params are bound to the ? marks in order. The C API and the shell both treat a QString param
// as text and any other param as an integer.
struct Query
{
    QString title;
    QString sql;
    QVariantList params; // typed dates and ids only
};

// rows stays -1, and ms stays empty, for a runner that failed before any run; both then print as
// "-".
struct Timing
{
    QString runner;
    QVector<double> ms;
    qint64 rows = -1;
    QString note;
};

// One untimed run to settle caches, then `runs` timed ones.
QVector<double> timeRuns(int runs, const std::function<qint64()> &once, qint64 *rows)
{
    *rows = once();
    QVector<double> ms;
    QElapsedTimer t;
    // *rows is overwritten on each run, so the count that is kept comes from the last timed run,
    // not from the warm-up.
    for (int i = 0; i < runs; ++i) {
        t.start();
        *rows = once();
        ms.append(t.nsecsElapsed() / 1e6);
    }
    return ms;
}

// Counts the Records that Database::query returns, so the time includes building every Record.
Timing timeLayer(db::Database &database, const Query &q, int runs)
{
    Timing t;
    t.runner = QStringLiteral("korvel layer (Database::query)");
    t.ms = timeRuns(runs, [&] { return qint64(database.query(q.sql, q.params).size()); }, &t.rows);
    t.note = QStringLiteral("rows read into Records");
    return t;
}

Timing timeCApi(db::Database &database, const Query &q, int runs)
{
    Timing t;
    t.runner = QStringLiteral("SQLite C API, same connection");
    // A null handle gets the same "could not prepare" note and no timings.
    sqlite3 *h = database.sqliteHandle();
    sqlite3_stmt *stmt = nullptr;
    const QByteArray sql = q.sql.toUtf8();
    // The statement is prepared once, outside the timed runs, so compiling the SQL is not counted
    // for this runner.
    if (!h || sqlite3_prepare_v2(h, sql.constData(), int(sql.size()), &stmt, nullptr) != SQLITE_OK) {
        t.note = QStringLiteral("could not prepare");
        return t;
    }
    // The text forms are made once, up front. SQLITE_STATIC requires the bytes to stay alive while
    // they are bound, and texts lives until after sqlite3_finalize.
    const QVector<QByteArray> texts = [&] {
        QVector<QByteArray> out;
        for (const QVariant &v : q.params)
            out.append(v.toString().toUtf8());
        return out;
    }();
    t.ms = timeRuns(
        runs,
        [&] {
            // Resetting rewinds the statement so that the same prepared statement can run again.
            sqlite3_reset(stmt);
            for (int i = 0; i < q.params.size(); ++i) {
                // Date strings are bound as text; the client id is bound as a 64-bit integer.
                if (q.params.at(i).metaType().id() == QMetaType::QString)
                    sqlite3_bind_text(stmt, i + 1, texts.at(i).constData(), int(texts.at(i).size()), SQLITE_STATIC);
                else
                    sqlite3_bind_int64(stmt, i + 1, q.params.at(i).toLongLong());
            }
            qint64 rows = 0;
            const int cols = sqlite3_column_count(stmt);
            while (sqlite3_step(stmt) == SQLITE_ROW) {
                // Touch every value the way a reader would.
                for (int c = 0; c < cols; ++c)
                    if (sqlite3_column_type(stmt, c) == SQLITE_TEXT)
                        sqlite3_column_bytes(stmt, c);
                ++rows;
            }
            return rows;
        },
        &t.rows);
    sqlite3_finalize(stmt);
    t.note = QStringLiteral("step and read each column");
    return t;
}

// The shell takes the statement as text. The values are typed dates and ids
// made by this program, so their literals hold only digits and dashes.
QString withLiterals(const Query &q)
{
    // Each ? is replaced left to right by the next param's literal; for example, client 42 turns
    // "CltID = ?" into "CltID = 42". The literals contain no ?, so the next search finds the next
    // placeholder.
    QString sql = q.sql;
    for (const QVariant &v : q.params) {
        const int at = int(sql.indexOf(QLatin1Char('?')));
        const QString literal = v.metaType().id() == QMetaType::QString
                                    ? QLatin1Char('\'') + v.toString() + QLatin1Char('\'')
                                    : QString::number(v.toLongLong());
        sql.replace(at, 1, literal);
    }
    return sql;
}

QVector<Timing> timeShell(const QString &shell, const QString &file, const Query &q, int runs)
{
    Timing real, cpu;
    real.runner = QStringLiteral("sqlite3 shell (.timer real)");
    cpu.runner = QStringLiteral("sqlite3 shell (.timer user+sys)");
    // .output sends the result rows to /dev/null. The Run Time lines are read from standard output
    // below.
    QString script = QStringLiteral(".timer on\n.output /dev/null\n");
    const QString statement = withLiterals(q) + QStringLiteral(";\n");
    // The loop runs runs + 1 times: the extra first statement is the warm-up, and its timing line
    // is skipped when parsing.
    for (int i = 0; i <= runs; ++i)
        script += statement;

    QProcess p;
    p.start(shell, {QStringLiteral("-batch"), file});
    if (!p.waitForStarted()) {
        real.note = QStringLiteral("could not start %1").arg(shell);
        return {real};
    }
    p.write(script.toUtf8());
    p.closeWriteChannel();
    // The shell gets at most 600000 ms, ten minutes. A timeout or a nonzero exit leaves a single
    // row carrying the shell's error output.
    if (!p.waitForFinished(600000) || p.exitCode() != 0) {
        real.note = QStringLiteral("failed: %1").arg(QString::fromLocal8Bit(p.readAllStandardError()).trimmed());
        return {real};
    }
    // The pattern captures real, user and sys seconds. "real 0.012 user 0.008 sys 0.002" becomes
    // 12 ms real and 10 ms CPU.
    static const QRegularExpression line(QStringLiteral(R"(Run Time: real ([\d.]+) user ([\d.]+) sys ([\d.]+))"));
    auto it = line.globalMatch(QString::fromLocal8Bit(p.readAllStandardOutput()));
    bool first = true;
    while (it.hasNext()) {
        const QRegularExpressionMatch m = it.next();
        if (first) { // the warm-up run
            first = false;
            continue;
        }
        real.ms.append(m.captured(1).toDouble() * 1000.0);
        cpu.ms.append((m.captured(2).toDouble() + m.captured(3).toDouble()) * 1000.0);
    }
    real.note = QStringLiteral("own process; output to /dev/null; 1 ms resolution");
    cpu.note = QStringLiteral("CPU time of the same runs");
    return {real, cpu};
}

// Runs EXPLAIN QUERY PLAN with the query's own params. A detail that starts with "SCAN TimeLog"
// and mentions no INDEX is flagged; "SCAN TimeLog USING INDEX ..." is not.
void printPlan(QTextStream &out, db::Database &database, const Query &q)
{
    out << "Plan of \"" << q.title << "\":\n";
    bool fullScan = false;
    for (const Record &r : database.query(QStringLiteral("EXPLAIN QUERY PLAN ") + q.sql, q.params)) {
        const QString detail = r.text(QStringLiteral("detail"));
        out << "  " << detail << "\n";
        if (detail.startsWith(QLatin1String("SCAN TimeLog")) && !detail.contains(QLatin1String("INDEX")))
            fullScan = true;
    }
    if (fullScan)
        out << "  ** full scan of TimeLog **\n";
}

} // namespace

int main(int argc, char *argv[])
{
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Times time-log queries on a generated company data folder."));
    p.addHelpOption();
    const QCommandLineOption folderOpt({"d", "data"}, "Data folder (default /tmp/korvel-bench).", "folder",
                                       QStringLiteral("/tmp/korvel-bench"));
    const QCommandLineOption runsOpt({"r", "runs"}, "Timed runs of each query (default 7).", "count", "7");
    const QCommandLineOption monthOpt("month", "Month to select, yyyy-MM (default the last full month).", "month");
    const QCommandLineOption clientOpt("client", "Client id (default the one with the most time logs).", "id");
    const QCommandLineOption shellOpt("sqlite3", "The sqlite3 shell (default sqlite3 on the PATH).", "program",
                                      QStringLiteral("sqlite3"));
    p.addOptions({folderOpt, runsOpt, monthOpt, clientOpt, shellOpt});
    p.process(app);

    QTextStream out(stdout);
    try {
        // A missing, zero or non-numeric run count becomes 1.
        const int runs = qMax(1, p.value(runsOpt).toInt());
        const QString folder = p.value(folderOpt);
        db::FolderDatabase company(datafiles::companyDataFileName());
        company.openFolder(folder);
        db::Database &database = company.db();

        // Which month and client: the choice is made before any timing.
        const qint64 timeLogs = database.scalar(QStringLiteral("SELECT count(*) FROM TimeLog")).toLongLong();
        QDate month;
        if (p.isSet(monthOpt)) {
            // Appending -01 lets yyyy-MM parse as the first day of that month. Malformed input
            // gives an invalid date and the throw below.
            month = QDate::fromString(p.value(monthOpt) + QStringLiteral("-01"), Qt::ISODate);
        } else {
            const QDate last = QDate::fromString(
                database.scalar(QStringLiteral("SELECT max(LogDate) FROM TimeLog")).toString(), Qt::ISODate);
            if (last.isValid())
                month = QDate(last.year(), last.month(), 1).addMonths(-1);
        }
        if (!month.isValid())
            throw DbError(QStringLiteral("No month to select: give --month yyyy-MM."));
        bool ok = true;
        // ok stays true when --client is absent. toLongLong clears it when the given value is not
        // a number.
        qint64 client = p.isSet(clientOpt) ? p.value(clientOpt).toLongLong(&ok) : 0;
        if (!ok)
            throw DbError(QStringLiteral("--client takes a number."));
        if (!p.isSet(clientOpt))
            client = database.scalar(QStringLiteral("SELECT CltID FROM TimeLog GROUP BY CltID ORDER BY count(*) DESC LIMIT 1"))
                         .toLongLong();

        const QVector<Query> queries = {
            {QStringLiteral("month of time logs %1").arg(month.toString(QStringLiteral("yyyy-MM"))),
             QString::fromLatin1(kMonthSql),
             {month.toString(Qt::ISODate), month.addMonths(1).addDays(-1).toString(Qt::ISODate)}},
            {QStringLiteral("unbilled work of client %1").arg(client), QString::fromLatin1(kUnbilledSql), {client}},
        };

        const QString file = datafiles::companyDataFile(folder);
        out << "Data file " << QDir::toNativeSeparators(file) << ": " << timeLogs << " time logs; " << runs
            << " timed runs after one warm-up run.\n\n";
        for (const Query &q : queries)
            printPlan(out, database, q);
        // The sums are printed only when queryOne yields a record.
        if (const auto sums = database.queryOne(QString::fromLatin1(kUnbilledSql), {client}))
            out << "Client " << client << " unbilled: " << sums->integer(QStringLiteral("Items")) << " time logs, "
                << QString::number(sums->real(QStringLiteral("Hours")), 'f', 2) << " hours, "
                << sums->money(QStringLiteral("Amount")).toPlainText(2) << "\n";
        out << "\n";

        const int wq = 34, wr = 34;
        out << pad("query", wq) << pad("runner", wr) << pad("rows", 8, true) << pad("min ms", 10, true)
            << pad("median ms", 11, true) << "  note\n";
        // The rule spans the column widths plus 24 characters for notes: 34 + 34 + 8 + 10 + 11 +
        // 24 = 121 dashes.
        out << QString(wq + wr + 8 + 10 + 11 + 24, QLatin1Char('-')) << "\n";
        for (const Query &q : queries) {
            // For each query, the rows come in this order: the layer, the C API, then one or two
            // shell rows.
            QVector<Timing> timings = {timeLayer(database, q, runs), timeCApi(database, q, runs)};
            timings += timeShell(p.value(shellOpt), file, q, runs);
            // The query title appears only on its first row, so the runner rows below it read as a
            // group.
            bool first = true;
            for (const Timing &t : timings) {
                out << pad(first ? q.title : QString(), wq) << pad(t.runner, wr)
                    << pad(t.rows >= 0 ? QString::number(t.rows) : QStringLiteral("-"), 8, true)
                    << pad(t.ms.isEmpty() ? QStringLiteral("-") : QString::number(minOf(t.ms), 'f', 2), 10, true)
                    << pad(t.ms.isEmpty() ? QStringLiteral("-") : QString::number(medianOf(t.ms), 'f', 2), 11, true)
                    << "  " << t.note << "\n";
                first = false;
            }
            out.flush();
        }
    } catch (const std::exception &e) {
        // Standard output is flushed before the error goes to stderr, so the table printed so far
        // appears ahead of the message.
        out.flush();
        std::fprintf(stderr, "bench_queries: %s\n", e.what());
        return 1;
    }
    return 0;
}
