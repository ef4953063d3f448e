// Times the time-log data module on a large company (a data folder made by
// the company generator): the view selection of the last month and of the
// last year, and 1,000 time logs saved one by one, each printed beside the
// plain SQL that reads or writes the same rows.

#include "app/DataFiles.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "time/TimeDM.h"

#include <QCoreApplication>
#include <QElapsedTimer>

#include <sqlite3.h>

#include <cstdio>

namespace {

const char *const kRawSelect =
    "SELECT TimeLog.LogDate, TimeLog.ID, TimeLog.CltId, Clients.CltName, TimeLog.JobId, Jobs.JobName, "
    "TimeLog.EmpId, Employee.EmpName, Employee.Initials, TimeLog.TaskId, TimeLog.Descr, TimeLog.NoHoursBilled, "
    "TimeLog.RateBilled, TimeLog.AmtBilled, TimeLog.NonHourly, TimeLog.Billed, TimeLog.InvId, "
    "TimeLog.BillingCurrencyId, TimeLog.BillingExchangeRate, TaskCode.Descr, Invoices.InvNo "
    "FROM TimeLog LEFT JOIN Clients ON TimeLog.CltId = Clients.ID LEFT JOIN Jobs ON TimeLog.JobId = Jobs.Id "
    "LEFT JOIN Employee ON TimeLog.EmpId = Employee.Id LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "
    "LEFT JOIN Invoices ON TimeLog.InvId = Invoices.ID "
    "WHERE TimeLog.LogDate >= ?1 AND TimeLog.LogDate <= ?2 "
    "ORDER BY Clients.CltName, Jobs.JobName, TimeLog.LogDate";

sqlite3_stmt *prepare(sqlite3 *h, const char *sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql, -1, &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
    return st;
}

// Rows read by the plain statement, every column touched.
int rawSelect(sqlite3 *h, const QDate &from, const QDate &thru)
{
    sqlite3_stmt *st = prepare(h, kRawSelect);
    // SQLITE_TRANSIENT makes SQLite copy the text while binding, so f and t only have to live
    // until the two bind calls return.
    const QByteArray f = db::dateText(from).toUtf8(), t = db::dateText(thru).toUtf8();
    sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
    sqlite3_bind_text(st, 2, t.constData(), -1, SQLITE_TRANSIENT);
    int rows = 0;
    while (sqlite3_step(st) == SQLITE_ROW) {
        // Fetching each column puts the cost of reading the values into the plain SQL's time, not
        // just the cost of stepping through rows.
        for (int c = 0; c < sqlite3_column_count(st); ++c)
            sqlite3_column_value(st, c);
        ++rows;
    }
    sqlite3_finalize(st);
    return rows;
}

// Converts nanoseconds to fractional milliseconds, for example 2,500,000 ns becomes 2.5.
double ms(QElapsedTimer &t)
{
    return double(t.nsecsElapsed()) / 1e6;
}

void line(const char *what, int rows, double moduleMs, double rawMs)
{
    std::printf("%-34s %8d rows  module %10.1f ms  plain SQL %10.1f ms\n", what, rows, moduleMs, rawMs);
}

} // namespace

int main(int argc, char **argv)
{
    QCoreApplication app(argc, argv);
    const QStringList args = app.arguments();
    // When no folder is given, the data folder defaults to /tmp/korvel-bench.
    const QString folder = args.size() > 1 ? args.at(1) : QStringLiteral("/tmp/korvel-bench");
    try {
        db::FolderDatabase company(datafiles::companyDataFileName());
        company.openFolder(folder);
        db::Database &db = company.db();
        sqlite3 *h = db.sqliteHandle();

        // The run stops with exit code 1 unless the newest log date parses to a valid date.
        const QDate last = db::dateFromText(db.scalar("SELECT MAX(LogDate) FROM TimeLog").toString());
        if (!last.isValid()) {
            std::fprintf(stderr, "No time logs in %s\n", qPrintable(folder));
            return 1;
        }
        // For a newest log dated 2023-05-17, the month runs from 2023-05-01 and the year from
        // 2022-06-01, both through 2023-05-17.
        const QDate monthStart(last.year(), last.month(), 1);
        const QDate yearStart = monthStart.addMonths(-11);

        AcctContext ctx;
        TTimeDM dm(company, ctx);
        const QString sort = QStringLiteral("CltName;JobName;LogDate");
        // Each range is timed twice on the same dates, first through the module and then through
        // the plain statement, so the two figures on one line cover the same rows.
        for (const auto &[what, from] : {std::pair{"select one month", monthStart}, std::pair{"select one year", yearStart}}) {
            QElapsedTimer t;
            t.start();
            dm.SelectTimeLogs(0, 0, 0, from, last, false, false, false, sort);
            const double module = ms(t);
            t.restart();
            const int rows = rawSelect(h, from, last);
            line(what, rows, module, ms(t));
        }

        const int count = 1000;
        // Every new log, from both loops, uses the lowest employee and client IDs.
        const int empId = db.scalar("SELECT MIN(ID) FROM Employee").toInt();
        const int cltId = db.scalar("SELECT MIN(ID) FROM Clients").toInt();
        // This is read before any insert, so the DELETE at the end removes the 2,000 added rows,
        // provided they take IDs above the current maximum.
        const qint64 firstNew = db.scalar("SELECT COALESCE(MAX(ID), 0) + 1 FROM TimeLog").toLongLong();
        QElapsedTimer t;
        t.start();
        for (int i = 0; i < count; ++i) {
            dm.newTimeLog();
            dm.setValue("EmpID", empId);
            dm.setValue("CltID", cltId);
            dm.setValue("LogDate", last);
            dm.setValue("NoHours", 1.25);
            dm.SaveTimeLog();
        }
        const double module = ms(t);

        // The statement is prepared once, outside the timer, and reused for every row; the columns
        // other than the employee, client and date are fixed literals.
        sqlite3_stmt *ins = prepare(h, "INSERT INTO TimeLog (EmpID, CltID, LogDate, NoHours, BillingRate, BillingAmt, "
                                       "NoHoursBilled, RateBilled, AmtBilled, Billed, Paid) "
                                       "VALUES (?1, ?2, ?3, 1.25, 80, 1000000, 1.25, 80, 1000000, 0, 0)");
        const QByteArray day = db::dateText(last).toUtf8();
        t.restart();
        for (int i = 0; i < count; ++i) {
            sqlite3_bind_int(ins, 1, empId);
            sqlite3_bind_int(ins, 2, cltId);
            sqlite3_bind_text(ins, 3, day.constData(), -1, SQLITE_TRANSIENT);
            // Any result other than SQLITE_DONE raises DbError with SQLite's message, which ends
            // the run through the catch below.
            if (sqlite3_step(ins) != SQLITE_DONE)
                throw DbError(QString::fromUtf8(sqlite3_errmsg(h)));
            // The statement must be reset before it can be stepped again; the next pass binds all
            // three values anew.
            sqlite3_reset(ins);
        }
        const double raw = ms(t);
        sqlite3_finalize(ins);
        line("save 1,000 time logs one by one", count, module, raw);

        // This removes the logs both loops added, so each run of the benchmark leaves the
        // company's time logs as they were.
        db.exec("DELETE FROM TimeLog WHERE ID >= ?", {firstNew});
    } catch (const KorvelError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
