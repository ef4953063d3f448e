// Opens the program's views on a large company (a data folder made by
// bench_generate), offscreen, and times each from the request to the first
// screenful drawn, beside the plain SQL that reads the same rows or sums
// through SQLite's C API on the same file. Prints one table with both and
// their ratio; the goal for a view is 2 x the SQL + 100 ms.
//
// A view is timed three ways: opened (created, shown and drawn, with its own
// starting range, the month below for views that remember their dates), and
// refreshed for the month and the year (the dates typed into its From and
// Thru edits, then the Thru edit left, as a person does).
//
// The summary aging is timed on a copy of the data file whose open items are
// made up to --open-items (copies of the generated ones), with the peak
// memory the build added.

#include "BenchCompany.h"
#include "BenchStats.h"
#include "ViewSteps.h"
#include "app/KVAcctDM.h"
#include "app/DebugDM.h"
#include "shell/MenuForm.h"
#include "app/forms/ScreenRegistry.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "billing/ArContext.h"
#include "billing/ArRptDM.h"
#include "platform/core/Errors.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/LinkHeader.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiResources.h"
#include "print/forms/ExportGridsForm.h"
#include "print/forms/PreviewSink.h"
#include "time/TimeDM.h"
#include "time/forms/EditBillingTimeForm.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QFocusEvent>
#include <QPixmap>
#include <QPointer>
#include <QProcess>
#include <QRegularExpression>
#include <QTableView>
#include <QTemporaryDir>
#include <QTimer>
#include <QWidget>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <cstring>
#include <functional>
#include <malloc.h>

namespace {

struct Range
{
    QDate from, thru;
};

// ---- plain SQL ----

sqlite3_stmt *prepare(sqlite3 *h, const QString &sql)
{
    sqlite3_stmt *st = nullptr;
    if (sqlite3_prepare_v2(h, sql.toUtf8().constData(), -1, &st, nullptr) != SQLITE_OK)
        throw DbError(QString::fromUtf8(sqlite3_errmsg(h)) + QStringLiteral(": ") + sql);
    return st;
}

// Steps every statement (each bound with ?1 = from, ?2 = thru, as far as it
// has parameters) and touches every column; returns the rows read.
int rawRun(sqlite3 *h, const QStringList &statements, const Range &r, qint64 *bytes = nullptr)
{
    const QByteArray f = r.from.toString(Qt::ISODate).toUtf8(), t = r.thru.toString(Qt::ISODate).toUtf8();
    int rows = 0;
    for (const QString &sql : statements) {
        sqlite3_stmt *st = prepare(h, sql);
        if (sqlite3_bind_parameter_count(st) >= 1)
            sqlite3_bind_text(st, 1, f.constData(), -1, SQLITE_TRANSIENT);
        if (sqlite3_bind_parameter_count(st) >= 2)
            sqlite3_bind_text(st, 2, t.constData(), -1, SQLITE_TRANSIENT);
        while (sqlite3_step(st) == SQLITE_ROW) {
            for (int c = 0; c < sqlite3_column_count(st); ++c) {
                const int type = sqlite3_column_type(st, c);
                if (type == SQLITE_TEXT)
                    sqlite3_column_text(st, c);
                else
                    sqlite3_column_int64(st, c);
                // The size of the row's values: a number 8 bytes, a text its
                // UTF-8 bytes, a NULL nothing.
                if (bytes)
                    *bytes += type == SQLITE_TEXT ? sqlite3_column_bytes(st, c) : type == SQLITE_NULL ? 0 : 8;
            }
            ++rows;
        }
        sqlite3_finalize(st);
    }
    return rows;
}

// ---- views ----

// The longest stretch the event loop does not turn while it watches: a
// timer due every millisecond notes each turn.
class LoopWatch
{
public:
    LoopWatch()
    {
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { turned(); });
    }
    void start()
    {
        m_clock.start();
        m_last = 0;
        m_longest = 0;
        m_timer.start();
    }
    // Stops watching; the longest stretch, in ms, to now.
    double stop()
    {
        turned();
        m_timer.stop();
        return m_longest / 1e6;
    }

private:
    void turned()
    {
        const qint64 now = m_clock.nsecsElapsed();
        m_longest = std::max(m_longest, now - m_last);
        m_last = now;
    }
    QTimer m_timer;
    QElapsedTimer m_clock;
    qint64 m_last = 0, m_longest = 0;
};

struct ViewCase
{
    QString label;
    QString screen;
    // The SQL that reads the same rows or sums as the view, for a range.
    QStringList raw;
    // Sets what the view starts from (its remembered dates) before it opens.
    std::function<void(TKVAcctDM &, const Range &)> remember;
    bool dated = true; // has From and Thru edits
};

struct Result
{
    QString what;
    int rows = 0;
    int rawRows = 0;
    double ms = 0;
    double rawMs = 0;
};

QWidget *openScreen(const QString &cls)
{
    QObject *o = ScreenRegistry::instance().create(cls);
    auto *w = qobject_cast<QWidget *>(o);
    if (!w) {
        delete o;
        throw AppError(QStringLiteral("No screen ") + cls);
    }
    w->setAttribute(Qt::WA_DeleteOnClose, false);
    w->resize(1280, 800);
    w->show();
    draw(w);
    return w;
}

void refresh(QWidget *w, const Range &r)
{
    ui::DateEdit *from = dateEdit(w, "FromDateEdit"), *thru = dateEdit(w, "ThruDateEdit");
    from->setDate(r.from);
    leave(from);
    thru->setDate(r.thru);
    leave(thru);
    draw(w);
}

void printRow(const Result &r, double goal = -1)
{
    if (goal < 0)
        goal = 2 * r.rawMs + 100;
    std::printf("| %-44s | %8d | %9.0f | %8d | %8.0f | %6.1f | %s |\n", qPrintable(r.what), r.rows, r.ms, r.rawRows,
                r.rawMs, r.rawMs > 0 ? r.ms / r.rawMs : 0.0, r.ms <= goal ? "yes" : "no ");
    std::fflush(stdout);
}

void printHeader()
{
    std::printf("| %-44s | %8s | %9s | %8s | %8s | %6s | %s |\n", "view", "rows", "view ms", "SQL rows", "SQL ms",
                "ratio", "goal");
    std::printf("|%s|---------:|----------:|---------:|---------:|-------:|-----|\n", QByteArray(46, '-').constData());
}

const QString kTimeLogSelect = QStringLiteral(
    "SELECT TimeLog.LogDate, TimeLog.ID, TimeLog.CltId, Clients.CltName, TimeLog.JobId, Jobs.JobName, "
    "TimeLog.EmpId, Employee.EmpName, Employee.Initials, TimeLog.TaskId, TimeLog.Descr, "
    "TimeLog.StartTime, TimeLog.EndTime, TimeLog.StartTime2, TimeLog.EndTime2, TimeLog.StartTime3, "
    "TimeLog.EndTime3, TimeLog.StartTime4, TimeLog.EndTime4, TimeLog.StartTime5, TimeLog.EndTime5, "
    "TimeLog.NoHoursBilled, TimeLog.RateBilled, TimeLog.AmtBilled, TimeLog.NonHourly, TimeLog.Billed, "
    "TimeLog.InvId, TimeLog.BillingCurrencyId, TimeLog.BillingExchangeRate, TaskCode.ID, TaskCode.Descr, "
    "Invoices.InvNo FROM TimeLog LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "
    "LEFT JOIN Jobs ON TimeLog.JobId = Jobs.Id LEFT JOIN Employee ON TimeLog.EmpId = Employee.Id "
    "LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID LEFT JOIN Invoices ON TimeLog.InvId = Invoices.ID "
    "WHERE TimeLog.LogDate >= ?1 AND TimeLog.LogDate <= ?2 ");

// Billed time summed by one grouping over the days worked.
QString billedTime(const QString &joins, const QString &group)
{
    return QStringLiteral("SELECT %2, SUM(TimeLog.AmtBilled) FROM TimeLog %1 "
                          "WHERE TimeLog.LogDate >= ?1 AND TimeLog.LogDate <= ?2 AND +TimeLog.Billed = 1 "
                          "GROUP BY %2 ORDER BY %2")
        .arg(joins, group);
}

QString invoiceSums(const QString &joins, const QString &group)
{
    return QStringLiteral("SELECT %2, SUM(Invoices.TimeLogAmt), SUM(Invoices.TimeLogTaxAmt), SUM(Invoices.ExpensesAmt), "
                          "SUM(Invoices.ExpensesTaxAmt), SUM(Invoices.InvAmt), SUM(Invoices.TaxAmt) FROM Invoices %1 "
                          "WHERE Invoices.InvDate >= ?1 AND Invoices.InvDate <= ?2 GROUP BY %2 ORDER BY %2")
        .arg(joins, group);
}

QVector<ViewCase> viewCases()
{
    const QString cltJoin = QStringLiteral("LEFT JOIN Clients ON TimeLog.CltId = Clients.ID");
    const QString empJoin = QStringLiteral("LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID");
    const QString taskJoin = QStringLiteral("LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID");
    const QString invCltJoin = QStringLiteral("LEFT JOIN Clients ON Invoices.CltId = Clients.ID");
    const QString typeJoin = invCltJoin + QStringLiteral(" LEFT JOIN CltTypes ON Clients.CltTypeID = CltTypes.ID");
    const auto timeLogs = [](TKVAcctDM &kv, const Range &r) {
        kv.TimeLogSettings.FromDate = r.from;
        kv.TimeLogSettings.ThruDate = r.thru;
    };
    // What the recaps read: the hours and billings of each day of the range.
    const auto recap = [](const QString &join, const QString &key) {
        return QStringLiteral("SELECT %2, TimeLog.LogDate, COALESCE(TimeLog.Billed, 0) <> 0, "
                              "SUM(TimeLog.NoHoursBilled), SUM(TimeLog.AmtBilled) FROM TimeLog %1 "
                              "WHERE TimeLog.LogDate >= ?1 AND TimeLog.LogDate <= ?2 "
                              "GROUP BY %2, TimeLog.LogDate, 3")
            .arg(join, key);
    };
    return {
        // The rows as they are read, in the order of the dates' index (the
        // view sorts them itself).
        {QStringLiteral("Time Logs (wide)"), QStringLiteral("TEnterTimeLogsWithCurrencyForm"),
         {kTimeLogSelect + QStringLiteral("ORDER BY TimeLog.LogDate, TimeLog.ID")}, timeLogs},
        {QStringLiteral("Time Logs (narrow)"), QStringLiteral("TEnterTimeLogs800Form"),
         {kTimeLogSelect + QStringLiteral("ORDER BY TimeLog.LogDate, TimeLog.ID")}, timeLogs},
        {QStringLiteral("Employee Expenses"), QStringLiteral("TEnterExpensesForm"),
         {QStringLiteral("SELECT Expenses.ExpDate, Expenses.ID, Expenses.CltId, Clients.CltName, Expenses.JobId, "
                         "Jobs.JobName, Expenses.EmpId, Employee.EmpName, Employee.Initials, Expenses.Descr, "
                         "Expenses.BillingAmt, Expenses.AmtBilled, Expenses.Billed, Expenses.InvId, "
                         "Expenses.BillingCurrencyId, Expenses.BillingExchangeRate, Invoices.InvNo "
                         "FROM Expenses LEFT JOIN Clients ON Expenses.CltId = Clients.ID "
                         "LEFT JOIN Jobs ON Expenses.JobId = Jobs.ID LEFT JOIN Employee ON Expenses.EmpId = Employee.ID "
                         "LEFT JOIN Invoices ON Expenses.InvId = Invoices.ID "
                         "WHERE Expenses.ExpDate >= ?1 AND Expenses.ExpDate <= ?2 "
                         "ORDER BY Employee.EmpName, Expenses.ExpDate, Expenses.ID")},
         [](TKVAcctDM &kv, const Range &r) {
             kv.ExpensesSettings.FromDate = r.from;
             kv.ExpensesSettings.ThruDate = r.thru;
         }},
        {QStringLiteral("Invoices"), QStringLiteral("TInvoiceClientsForm"),
         {QStringLiteral("SELECT Invoices.InvNo, Invoices.InvDate, Invoices.ID, Invoices.CltId, Clients.CltName, "
                         "Invoices.JobId, Jobs.JobName, Invoices.TimeLogAmt, Invoices.ExpensesAmt, Invoices.InvAmt, "
                         "Invoices.TaxAmt, Invoices.DepositAmt, Invoices.Balance, Invoices.FlatRate, "
                         "Invoices.TypeInvoice, Invoices.Voided, Invoices.VoidDate, Invoices.CurrencyId, "
                         "Invoices.ExchangeRate FROM Invoices LEFT JOIN Clients ON Invoices.CltId = Clients.ID "
                         "LEFT JOIN Jobs ON Invoices.JobId = Jobs.ID "
                         "WHERE Invoices.InvDate >= ?1 AND Invoices.InvDate <= ?2 "
                         "ORDER BY Invoices.InvDate, Invoices.InvNo")},
         [](TKVAcctDM &kv, const Range &r) {
             kv.InvoicesSettings.FromDate = r.from;
             kv.InvoicesSettings.ThruDate = r.thru;
         }},
        {QStringLiteral("Vendor Purchases"), QStringLiteral("TEnterVendorExpensesForm"),
         {QStringLiteral("SELECT VenExps.ExpDate, VenExps.ID, VenExps.CltId, Clients.CltName, VenExps.JobId, "
                         "Jobs.JobName, VenExps.VenId, Vendors.VenName, VenExps.Descr, VenExps.BillingAmt, "
                         "VenExps.AmtBilled, VenExps.BillingCurrencyId, VenExps.BillingExchangeRate, VenExps.Billed, "
                         "VenExps.InvId, Invoices.InvNo FROM VenExps LEFT JOIN Clients ON VenExps.CltId = Clients.ID "
                         "LEFT JOIN Jobs ON VenExps.JobId = Jobs.ID LEFT JOIN Vendors ON VenExps.VenId = Vendors.ID "
                         "LEFT JOIN Invoices ON VenExps.InvId = Invoices.ID "
                         "WHERE VenExps.ExpDate >= ?1 AND VenExps.ExpDate <= ?2 ORDER BY VenExps.ExpDate, VenExps.ID")},
         [](TKVAcctDM &kv, const Range &r) {
             kv.VenExpensesSettings.FromDate = r.from;
             kv.VenExpensesSettings.ThruDate = r.thru;
         }},
        // The setup lists show every (active) row: their rows are the
        // company's size by what they show.
        {QStringLiteral("Setup Clients"), QStringLiteral("TSetupClientsForm"),
         {QStringLiteral("SELECT * FROM Clients WHERE Active = 1 ORDER BY CltName")}, {}, false},
        {QStringLiteral("Setup Projects"), QStringLiteral("TSetupJobsForm"),
         // Each open project with the billings of its time logs: the time
         // logs summed by project in one pass (the project index would read
         // each time log's row on its own), then joined.
         {QStringLiteral("SELECT Clients.ID, Clients.CltName, Jobs.ID, Jobs.JobName, Jobs.Closed, Jobs.BillingAmt, "
                         "Billings.AmtBilled FROM Jobs LEFT JOIN Clients ON Jobs.CltId = Clients.ID "
                         "LEFT JOIN (SELECT CAST(+JobId AS INTEGER) AS JobId, SUM(AmtBilled) AS AmtBilled FROM TimeLog "
                         "GROUP BY CAST(+JobId AS INTEGER)) Billings ON Billings.JobId = Jobs.ID "
                         "WHERE Jobs.ID > 0 AND COALESCE(Jobs.Closed, 0) <> 1 ORDER BY Clients.ID, Clients.CltName, Jobs.ID")},
         {}, false},
        {QStringLiteral("Unbilled worksheet"), QStringLiteral("TInvoiceWorksheetForm"),
         {QStringLiteral("SELECT +CltId, JobId, TaskId, SUM(AmtBilled), SUM(BillingAmt), SUM(BillingTaxAmt) "
                         "FROM TimeLog WHERE (Billed IS NULL OR Billed = 0) GROUP BY +CltId, JobId, TaskId"),
          QStringLiteral("SELECT +CltId, JobId, SUM(BillingAmt), SUM(BillingTaxAmt) FROM Expenses "
                         "WHERE (Billed IS NULL OR Billed = 0) GROUP BY +CltId, JobId"),
          QStringLiteral("SELECT +CltId, JobId, SUM(BillingAmt), SUM(BillingTaxAmt) FROM VenExps "
                         "WHERE (Billed IS NULL OR Billed = 0) GROUP BY +CltId, JobId")},
         {}, false},
        {QStringLiteral("Billings Client"), QStringLiteral("TViewClientBillingsForm"),
         {invoiceSums(invCltJoin, QStringLiteral("Clients.CltName, Invoices.CltId"))}},
        {QStringLiteral("Billings Client/Task"), QStringLiteral("TViewClientTaskCodeBillingsForm"),
         {billedTime(cltJoin + QLatin1Char(' ') + taskJoin,
                     QStringLiteral("Clients.CltName, TimeLog.CltId, TaskCode.Descr, TimeLog.TaskId"))}},
        {QStringLiteral("Billings Client Type"), QStringLiteral("TViewClientTypeBillingsForm"),
         {invoiceSums(typeJoin, QStringLiteral("CltTypes.Descr, Clients.CltTypeId"))}},
        {QStringLiteral("Billings Client Type/Client"), QStringLiteral("TViewClientTypeClientBillingsForm"),
         {invoiceSums(typeJoin, QStringLiteral("CltTypes.Descr, Clients.CltTypeId, Clients.CltName, Invoices.CltId"))}},
        {QStringLiteral("Billings Employee"), QStringLiteral("TViewEmployeeBillingsForm"),
         {billedTime(empJoin, QStringLiteral("Employee.EmpName, TimeLog.EmpId"))}},
        {QStringLiteral("Billings Employee/Client"), QStringLiteral("TViewEmployeeClientBillingsForm"),
         {billedTime(empJoin + QLatin1Char(' ') + cltJoin,
                     QStringLiteral("Employee.EmpName, TimeLog.EmpId, Clients.CltName, TimeLog.CltId"))}},
        {QStringLiteral("Billings Employee/Task"), QStringLiteral("TViewEmployeeTaskCodeBillingsForm"),
         {billedTime(empJoin + QLatin1Char(' ') + taskJoin,
                     QStringLiteral("Employee.EmpName, TimeLog.EmpId, TaskCode.Descr, TimeLog.TaskId"))}},
        {QStringLiteral("Billings Task"), QStringLiteral("TViewTaskCodeBillingsForm"),
         {billedTime(taskJoin, QStringLiteral("TaskCode.Descr, TimeLog.TaskId"))}},
        {QStringLiteral("Client recap"), QStringLiteral("TViewClientRecapForm"),
         {recap(cltJoin, QStringLiteral("Clients.CltName, TimeLog.CltId"))}},
        {QStringLiteral("Employee recap"), QStringLiteral("TNewViewEmployeeRecapForm"),
         {recap(empJoin, QStringLiteral("Employee.EmpName, TimeLog.EmpId"))}},
        {QStringLiteral("Employee daily recap"), QStringLiteral("TEmployeeDayRecapViewForm"),
         {recap(empJoin, QStringLiteral("Employee.EmpName, TimeLog.EmpId"))}},
        {QStringLiteral("Client home view"), QStringLiteral("TClientHomeViewForm"),
         {QStringLiteral("SELECT ID, CltName FROM Clients ORDER BY CltName"),
          QStringLiteral("SELECT +CltId, SUM(AmtBilled) FROM TimeLog WHERE (Billed IS NULL OR Billed < 1 OR "
                         "Billed > 1) GROUP BY +CltId"),
          QStringLiteral("SELECT +CltId, SUM(AmtBilled) FROM TimeLog WHERE +Billed = 1 AND LogDate >= ?1 "
                         "AND LogDate <= ?2 GROUP BY +CltId"),
          QStringLiteral("SELECT CltId, SUM(Balance) FROM ArOpen GROUP BY CltId")},
         {}, true},
    };
}

// ---- what a view asks of the database (--trace) ----

// The statements run while it is on, with their time: what a view reads
// when it opens, beside what it shows.
struct StatementLog
{
    struct Entry
    {
        int runs = 0;
        qint64 ns = 0;
    };
    QHash<QString, Entry> bySql;
    static int onProfile(unsigned type, void *self, void *stmt, void *ns)
    {
        if (type == SQLITE_TRACE_PROFILE) {
            char *sql = sqlite3_expanded_sql(static_cast<sqlite3_stmt *>(stmt));
            Entry &e = static_cast<StatementLog *>(self)->bySql[QString::fromUtf8(sql ? sql : "?").left(160)];
            sqlite3_free(sql);
            ++e.runs;
            e.ns += *static_cast<qint64 *>(ns);
        }
        return 0;
    }
    void start(sqlite3 *h)
    {
        bySql.clear();
        sqlite3_trace_v2(h, SQLITE_TRACE_PROFILE, &StatementLog::onProfile, this);
    }
    void stop(sqlite3 *h, const QString &what)
    {
        sqlite3_trace_v2(h, 0, nullptr, nullptr);
        QVector<std::pair<qint64, QString>> rows;
        qint64 total = 0;
        for (auto it = bySql.cbegin(); it != bySql.cend(); ++it) {
            rows.append({it->ns, QStringLiteral("%1 x %2").arg(it->runs).arg(it.key())});
            total += it->ns;
        }
        std::sort(rows.begin(), rows.end(), [](const auto &a, const auto &b) { return a.first > b.first; });
        std::fprintf(stderr, "-- %s: %lld statement(s), %.1f ms in SQLite\n", qPrintable(what), qlonglong(bySql.size()),
                     total / 1e6);
        for (int i = 0; i < rows.size() && i < 8; ++i)
            std::fprintf(stderr, "   %7.2f ms  %s\n", rows[i].first / 1e6, qPrintable(rows[i].second));
    }
};

// ---- every year of time logs, and a save with them open ----

// The view of every day with time logs (ten years of bench_generate's
// company): the refresh beside the bare read, and the longest stretch in
// which the event loop did not turn (the window did not paint). Then a time
// log saved with it open, as the editor saves one and shows it in the open
// views, beside the same with the month open; then that log changed and
// deleted the same way. Last, the memory held with every year shown and
// after the view is narrowed to the month again.
void timeLogYears(TKVAcctDM &kv, const ViewCase &c, const Range &month, int runs)
{
    db::Database &db = kv.KVAcctDatabase.db();
    sqlite3 *h = db.sqliteHandle();
    const Range all{db::dateFromText(db.scalar(QStringLiteral("SELECT MIN(LogDate) FROM TimeLog")).toString()),
                    db::dateFromText(db.scalar(QStringLiteral("SELECT MAX(LogDate) FROM TimeLog")).toString())};
    malloc_trim(0);
    const long before = currentKb();
    QWidget *w = openScreen(c.screen);
    LoopWatch watch;
    double longest = 0;
    Result r;
    r.what = c.label + QStringLiteral(", refresh (every year)");
    r.ms = median(runs, [&] {
        refresh(w, {all.from.addDays(-1), all.from.addDays(-1)});
        QElapsedTimer t;
        t.start();
        watch.start();
        refresh(w, all);
        longest = std::max(longest, watch.stop());
        return ms(t);
    });
    r.rows = gridRows(w);
    r.rawMs = median(runs, [&] {
        QElapsedTimer t;
        t.start();
        r.rawRows = rawRun(h, c.raw, all);
        return ms(t);
    });
    printRow(r);
    std::printf("   every year: longest stretch without a turn of the event loop %.0f ms\n", longest);
    malloc_trim(0);
    const long wide = currentKb();

    // Every year exported, as a person exports it (the view's Export link,
    // the type, Save): the time to the file, the longest stretch without a
    // turn of the event loop, the memory at the peak and after it.
    for (const auto &[type, suffix] : {std::pair{TExportGridsForm::ftExcel, "xlsx"}, std::pair{TExportGridsForm::ftCsv, "csv"},
                                       std::pair{TExportGridsForm::ftText, "txt"}}) {
        QTemporaryDir dir;
        const QString path = dir.filePath(QStringLiteral("every-year.") + QLatin1String(suffix));
        resetPeak();
        const long held = currentKb();
        double toFile = 0, stretch = 0;
        // The step below refers to this iteration's locals: bound to an
        // object of the iteration, it cannot run once the iteration is over
        // (a dialog that did not open would leave it waiting for the next).
        QObject iteration;
        QTimer::singleShot(0, &iteration, [&, type = type] {
            auto *form = qobject_cast<TExportGridsForm *>(QApplication::activeModalWidget());
            if (!form)
                return;
            form->SetItemIndex(type);
            form->runSaveDialog = [&](const TSaveFileRequest &) { return path; };
            QElapsedTimer t;
            t.start();
            watch.start();
            form->SaveBtnClick();
            stretch = watch.stop();
            toFile = ms(t);
        });
        for (ui::LinkLabel *links : w->findChildren<ui::LinkLabel *>())
            if (links->links().contains(QStringLiteral("export"))) {
                QMetaObject::invokeMethod(links, "linkActivated", Q_ARG(QString, QStringLiteral("export")));
                break;
            }
        std::printf("   every year to .%s: %.0f ms to the file (%.0f MB), longest stretch without a turn %.0f ms, "
                    "memory at the peak %.0f MB above what the open view held, after %.0f MB\n",
                    suffix, toFile, QFileInfo(path).size() / 1048576.0, stretch, (peakKb() - held) / 1024.0,
                    (currentKb() - held) / 1024.0);
    }

    // The log the saves below make, typed into a new one.
    const auto fillNewLog = [&](TTimeDM &dm, int empId, int cltId) {
        dm.newTimeLog();
        dm.setValue(QStringLiteral("EmpID"), empId);
        dm.setValue(QStringLiteral("CltID"), cltId);
        dm.setValue(QStringLiteral("LogDate"), month.from.addDays(10));
        dm.setValue(QStringLiteral("Descr"), QStringLiteral("Saved by the bench"));
        dm.setValue(QStringLiteral("NoHours"), 1.5);
    };
    // A log saved, then changed, then deleted, each shown in the open view
    // the way the editor shows it; timed with the years open, then the month.
    const auto saves = [&](const char *what) {
        TTimeDM dm(kv);
        dm.openMasters(true);
        const int empId = db.scalar(QStringLiteral("SELECT MIN(ID) FROM Employee")).toInt();
        const int cltId = db.scalar(QStringLiteral("SELECT MIN(ID) FROM Clients WHERE Active <> 0")).toInt();
        QVector<double> save, change, drop;
        double stretch = 0, longestSave = 0, longestShow = 0;
        for (int i = 0; i < runs; ++i) {
            QElapsedTimer t;
            t.start();
            watch.start();
            fillNewLog(dm, empId, cltId);
            QElapsedTimer part;
            part.start();
            const int id = dm.SaveTimeLog();
            longestSave = std::max(longestSave, ms(part));
            part.start();
            TEditBillingTimeForm::ShowTimeLogInViews(id, dm.lastSave());
            longestShow = std::max(longestShow, ms(part));
            save << ms(t);
            t.start();
            dm.editTimeLog(id);
            dm.setValue(QStringLiteral("NoHours"), 2.25);
            dm.SaveTimeLog();
            TEditBillingTimeForm::ShowTimeLogInViews(id, dm.lastSave());
            change << ms(t);
            t.start();
            TEditBillingTimeForm::ShowTimeLogInViews(id, dm.DeleteTimeLog(id, QString()));
            drop << ms(t);
            stretch = std::max(stretch, watch.stop());
        }
        std::printf("   a save with %s open: new %.1f ms, changed %.1f ms, deleted %.1f ms (medians); longest "
                    "stretch without a turn %.0f ms\n",
                    what, medianOf(save), medianOf(change), medianOf(drop), stretch);
        std::printf("   (of a new log: the save at most %.0f ms, its showing at most %.0f ms)\n", longestSave,
                    longestShow);
    };
    saves("every year");

    // A log saved with the years open after another program saved one: the
    // view reads again (in steps, the window painting), as a refresh would.
    {
        db::FolderDatabase other(datafiles::companyDataFileName());
        other.openFolder(kv.KVAcctDatabase.folder());
        TTimeDM dm(kv);
        dm.openMasters(true);
        const int empId = db.scalar(QStringLiteral("SELECT MIN(ID) FROM Employee")).toInt();
        const int cltId = db.scalar(QStringLiteral("SELECT MIN(ID) FROM Clients WHERE Active <> 0")).toInt();
        QVector<double> times;
        double stretch = 0;
        for (int i = 0; i < runs; ++i) {
            other.db().exec(QStringLiteral("INSERT INTO TimeLog (EmpId, CltId, JobId, TaskId, LogDate, Descr, "
                                           "NoHoursBilled, AmtBilled, NonHourly, Billed, BillingCurrencyId, "
                                           "BillingExchangeRate) VALUES (?, ?, 0, 0, ?, 'Another program', 4, "
                                           "40000, 0, 0, 1, 1.0)"),
                            {empId, cltId, month.from.addDays(3).toString(Qt::ISODate)});
            QElapsedTimer t;
            t.start();
            watch.start();
            fillNewLog(dm, empId, cltId);
            const int id = dm.SaveTimeLog();
            TEditBillingTimeForm::ShowTimeLogInViews(id, dm.lastSave());
            times << ms(t);
            stretch = std::max(stretch, watch.stop());
            dm.DeleteTimeLog(id, QString());
        }
        other.db().exec(QStringLiteral("DELETE FROM TimeLog WHERE Descr = 'Another program'"));
        refresh(w, all);
        std::printf("   a save with every year open after another program wrote: %.0f ms (median); longest "
                    "stretch without a turn %.0f ms\n",
                    medianOf(times), stretch);
    }
    refresh(w, month);
    malloc_trim(0);
    const long narrow = currentKb();
    saves("the month");
    std::printf("   memory held: every year %.0f MB, narrowed to the month again %.0f MB (%.0f MB before it "
                "opened)\n\n",
                (wide - before) / 1024.0, (narrow - before) / 1024.0, before / 1024.0);
    delete w;
}

// ---- start-up ----

// The program's start in a process of its own, as main() makes it (without
// the splash's pause): the start-up module reads the settings and opens the
// company, the main window shows and opens its home view (the time logs of
// the remembered range); timed until that view is up and drawn. Prints the
// milliseconds and the home view's rows.
int startupRun()
{
    ui::ScriptedMessages messages;
    registerProgramScreens();
    QElapsedTimer t;
    t.start();
    auto kvacct = std::make_unique<TKVAcctDM>();
    auto debug = std::make_unique<TDebugDM>(*kvacct);
    auto menu = std::make_unique<TMenuForm>(*kvacct, debug.get());
    menu->resize(1280, 800);
    menu->show();
    QWidget *home = nullptr;
    while (!home) {
        QApplication::processEvents(QEventLoop::AllEvents, 10);
        for (QWidget *w : menu->findChildren<QWidget *>())
            if (QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1String("TEnterTimeLogs"))
                && w->isVisible())
                home = w;
        if (t.elapsed() > 60000 || messages.count() > 0) {
            std::fprintf(stderr, "The home view did not open%s%s\n", messages.count() ? ": " : "",
                         qPrintable(messages.last().text));
            // What opened instead, by class.
            for (QWidget *w : menu->findChildren<QWidget *>())
                if (w->isVisible() && !QString::fromLatin1(w->metaObject()->className()).startsWith(QLatin1Char('Q')))
                    std::fprintf(stderr, "  shown: %s\n", w->metaObject()->className());
            return 1;
        }
    }
    draw(menu.get());
    const double e = ms(t);
    std::printf("%.1f %d\n", e, gridRows(home));
    menu.reset();
    debug.reset();
    kvacct->DataModuleDestroy();
    return 0;
}

// Runs startupRun in a new process of this program on the program folder
// `home`, `runs` times; the median milliseconds, the rows in `rows`.
double timeStartup(const QString &home, int runs, int *rows)
{
    return median(runs, [&] {
        QProcess p;
        QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
        env.insert(QStringLiteral("KORVEL_HOME"), home);
        p.setProcessEnvironment(env);
        p.setProcessChannelMode(QProcess::ForwardedErrorChannel);
        p.start(QCoreApplication::applicationFilePath(), {QStringLiteral("--startup-run")});
        if (!p.waitForFinished(120000) || p.exitCode() != 0)
            throw AppError(QStringLiteral("The start-up run failed."));
        const QStringList out = QString::fromUtf8(p.readAllStandardOutput()).split(QLatin1Char(' '));
        *rows = out.value(1).trimmed().toInt();
        return out.value(0).toDouble();
    });
}

const QString kAgingRaw = QStringLiteral(
    "SELECT ArOpen.CltId, Clients.CltName, SUM(ArOpen.Balance), "
    "SUM(CASE WHEN julianday(?1) - julianday(ArOpen.TransDate) <= 30 THEN ArOpen.Balance ELSE 0 END), "
    "SUM(CASE WHEN julianday(?1) - julianday(ArOpen.TransDate) BETWEEN 31 AND 60 THEN ArOpen.Balance ELSE 0 END), "
    "SUM(CASE WHEN julianday(?1) - julianday(ArOpen.TransDate) BETWEEN 61 AND 90 THEN ArOpen.Balance ELSE 0 END), "
    "SUM(CASE WHEN julianday(?1) - julianday(ArOpen.TransDate) > 90 THEN ArOpen.Balance ELSE 0 END) "
    "FROM ArOpen LEFT JOIN Clients ON ArOpen.CltId = Clients.ID WHERE ArOpen.Balance <> 0 "
    "GROUP BY ArOpen.CltId ORDER BY Clients.CltName, ArOpen.CltId");

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    // The start-up is timed in a process of its own, on the program folder
    // KORVEL_HOME names.
    const bool startupChild = argc == 2 && std::strcmp(argv[1], "--startup-run") == 0;
    QTemporaryDir home;
    if (!startupChild)
        qputenv("KORVEL_HOME", home.path().toUtf8());
    // The program's own application object, which sets the heap up as the
    // program runs.
    ui::Application app(argc, argv);
    korvel::initCoreResources();
    korvel::initUiResources();
    InstallPrintUi();
    if (startupChild) {
        try {
            return startupRun();
        } catch (const KorvelError &e) {
            std::fprintf(stderr, "%s\n", e.what());
            return 1;
        }
    }

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Times the views on a generated company beside the plain SQL."));
    p.addHelpOption();
    p.addOption({{"d", "data"}, "Company data folder (bench_generate's).", "folder", "/tmp/korvel-bench"});
    p.addOption({"runs", "Timed runs of each figure (the median is shown).", "n", "3"});
    p.addOption({"only", "Only the views whose label contains this text.", "text"});
    p.addOption({"years", "Only the Time Logs view over every year and a save with it open."});
    p.addOption({"open-items", "Open items the aging is timed on (0: skip it).", "n", "100000"});
    p.addOption({"png", "Save each view as it shows the month (a view without dates as it opens), as <folder>/<label>.png.", "folder"});
    p.addOption({"trace", "List the statements each view runs as it opens (on stderr)."});
    p.process(app);
    const bool trace = p.isSet("trace");
    const QString folder = p.value("data");
    const int runs = std::max(1, p.value("runs").toInt());
    const QString only = p.value("only");
    const bool yearsOnly = p.isSet("years");
    const int openItems = p.value("open-items").toInt();
    const QString pngFolder = p.value("png");

    try {
        registerProgramScreens();
        TKVAcctDM kv;
        const QString catalog = home.filePath(QStringLiteral("Companies"));
        kv.CreateCompany(catalog, false);
        std::optional<Record> row = kv.CompanyRecord(kv.CurrentCompany);
        row->setValue(QStringLiteral("DataFolderName"), QDir(folder).absolutePath());
        row->setValue(QStringLiteral("CoName"), QStringLiteral("Generated Company"));
        kv.UpdateCompany(*row);
        kv.OpenCompany(row->id(QStringLiteral("ID")));
        if (!kv.CompanyIsOpen())
            throw AppError(QStringLiteral("Could not open ") + folder);
        db::Database &db = kv.KVAcctDatabase.db();
        sqlite3 *h = db.sqliteHandle();

        // The newest full month whose work is billed (the month before the
        // newest full one), and the twelve months up to it.
        const QDate last = db::dateFromText(db.scalar(QStringLiteral("SELECT MAX(LogDate) FROM TimeLog")).toString());
        QDate monthStart = QDate(last.year(), last.month(), 1).addMonths(-2);
        const Range month{monthStart, monthStart.addMonths(1).addDays(-1)};
        const Range year{monthStart.addMonths(-11), month.thru};
        std::printf("Company %s: month %s..%s, year %s..%s, %d run(s) each, median shown\n\n", qPrintable(folder),
                    qPrintable(month.from.toString(Qt::ISODate)), qPrintable(month.thru.toString(Qt::ISODate)),
                    qPrintable(year.from.toString(Qt::ISODate)), qPrintable(year.thru.toString(Qt::ISODate)), runs);
        printHeader();

        // A range with no rows: the month before the first day of work.
        const QDate first = db::dateFromText(db.scalar(QStringLiteral("SELECT MIN(LogDate) FROM TimeLog")).toString());
        const Range none{first.addMonths(-1), first.addDays(-1)};
        // Opened on that range (views that remember their dates), or
        // refreshed to it: what a view costs beside its rows.
        const auto noRows = [&](const ViewCase &c, int *rows) {
            StatementLog log;
            sqlite3 *now = kv.KVAcctDatabase.db().sqliteHandle();
            return median(runs, [&] {
                if (c.remember)
                    c.remember(kv, none);
                if (trace)
                    log.start(now);
                QElapsedTimer t;
                t.start();
                QWidget *w = openScreen(c.screen);
                if (!c.remember) {
                    refresh(w, {none.from.addDays(-1), none.from.addDays(-1)});
                    t.start();
                    refresh(w, none);
                }
                const double e = ms(t);
                if (trace)
                    log.stop(now, c.label + QStringLiteral(", no rows"));
                *rows = gridRows(w);
                delete w;
                return e;
            });
        };
        struct NoRows
        {
            QString what;
            double ms = 0, emptyMs = 0;
        };
        QVector<NoRows> noRowsTimes;

        QString yearMemory;
        for (const ViewCase &c : viewCases()) {
            if (!only.isEmpty() && !c.label.contains(only, Qt::CaseInsensitive))
                continue;
            if (yearsOnly) {
                if (c.screen == QLatin1String("TEnterTimeLogsWithCurrencyForm"))
                    timeLogYears(kv, c, month, runs);
                continue;
            }
            if (c.dated) {
                int rows = 0;
                noRowsTimes.append({c.label + (c.remember ? QStringLiteral(", open") : QStringLiteral(", refresh")),
                                    noRows(c, &rows)});
            }
            // Opened: from the request to the first screenful.
            {
                Result r;
                r.what = c.label + (c.remember ? QStringLiteral(", open (month)") : QStringLiteral(", open"));
                Range shown{month.from, month.thru};
                StatementLog log;
                r.ms = median(runs, [&] {
                    if (c.remember)
                        c.remember(kv, month);
                    if (trace)
                        log.start(h);
                    QElapsedTimer t;
                    t.start();
                    QWidget *w = openScreen(c.screen);
                    const double e = ms(t);
                    if (trace)
                        log.stop(h, c.label + QStringLiteral(", open"));
                    r.rows = gridRows(w);
                    if (c.dated) {
                        shown = {dateEdit(w, "FromDateEdit")->date(), dateEdit(w, "ThruDateEdit")->date()};
                    } else if (!pngFolder.isEmpty()) {
                        // A view without dates as it opens.
                        w->grab().save(QDir(pngFolder).filePath(
                            QString(c.label).replace(QRegularExpression("[^A-Za-z]+"), "-") + QStringLiteral(".png")));
                    }
                    delete w;
                    return e;
                });
                if (!c.remember && c.dated)
                    r.what = c.label + QStringLiteral(", open (%1 days)").arg(shown.from.daysTo(shown.thru) + 1);
                r.rawMs = median(runs, [&] {
                    QElapsedTimer t;
                    t.start();
                    r.rawRows = rawRun(h, c.raw, shown);
                    return ms(t);
                });
                printRow(r);
            }
            if (!c.dated)
                continue;
            QWidget *w = openScreen(c.screen);
            for (const auto &[name, range] : {std::pair{"month", month}, std::pair{"year", year}}) {
                Result r;
                r.what = c.label + QStringLiteral(", refresh (") + QString::fromLatin1(name) + QStringLiteral(")");
                r.ms = median(runs, [&] {
                    // From another range, so that every run reloads.
                    refresh(w, {range.from.addDays(-1), range.from.addDays(-1)});
                    QElapsedTimer t;
                    t.start();
                    refresh(w, range);
                    return ms(t);
                });
                r.rows = gridRows(w);
                if (!pngFolder.isEmpty() && QString::fromLatin1(name) == QLatin1String("month"))
                    w->grab().save(QDir(pngFolder).filePath(QString(c.label).replace(QRegularExpression("[^A-Za-z]+"), "-") +
                                                            QStringLiteral(".png")));
                r.rawMs = median(runs, [&] {
                    QElapsedTimer t;
                    t.start();
                    r.rawRows = rawRun(h, c.raw, range);
                    return ms(t);
                });
                printRow(r);
            }
            delete w;
            if (c.screen == QLatin1String("TEnterTimeLogsWithCurrencyForm"))
                timeLogYears(kv, c, month, runs);
            if (c.screen == QLatin1String("TEnterTimeLogsWithCurrencyForm")) {
                // What an open year costs: the memory the view holds once it
                // shows the year, beside the size of the rows it read.
                malloc_trim(0);
                const long before = currentKb();
                QWidget *y = openScreen(c.screen);
                refresh(y, year);
                malloc_trim(0);
                const long held = currentKb() - before;
                qint64 bytes = 0;
                const int rows = rawRun(h, c.raw, year, &bytes);
                yearMemory = QStringLiteral("%1, a year open: %2 MB held for %3 rows of %4 MB (%5 x; goal under 2 x)")
                                 .arg(c.label)
                                 .arg(held / 1024.0, 0, 'f', 0)
                                 .arg(rows)
                                 .arg(bytes / 1048576.0, 0, 'f', 1)
                                 .arg(held * 1024.0 / double(std::max<qint64>(1, bytes)), 0, 'f', 1);
                delete y;
            }
        }

        // The same on an empty company: a view's cost beside its rows should
        // not depend on the company's size. The start-up as well.
        const QString emptyFolder = home.filePath(QStringLiteral("Empty"));
        {
            QDir().mkpath(emptyFolder);
            db::FolderDatabase empty(datafiles::companyDataFileName());
            empty.createInFolder(emptyFolder);
            TCreateDM(empty).CreateAllTables();
        }
        const auto useCompany = [&](const QString &dataFolder) {
            row->setValue(QStringLiteral("DataFolderName"), dataFolder);
            kv.UpdateCompany(*row);
            kv.OpenCompany(row->id(QStringLiteral("ID")));
            if (!kv.CompanyIsOpen())
                throw AppError(QStringLiteral("Could not open ") + dataFolder);
        };
        const bool startup =
            !yearsOnly && (only.isEmpty() || QStringLiteral("start-up").contains(only, Qt::CaseInsensitive));
        double startMs[2] = {0, 0};
        int startRows[2] = {0, 0};
        for (int company = 0; company < 2; ++company) {
            useCompany(company == 0 ? QDir(folder).absolutePath() : emptyFolder);
            if (company == 1 && !yearsOnly) {
                int i = 0;
                for (const ViewCase &c : viewCases()) {
                    if (c.dated && (only.isEmpty() || c.label.contains(only, Qt::CaseInsensitive))) {
                        int rows = 0;
                        noRowsTimes[i++].emptyMs = noRows(c, &rows);
                    }
                }
            }
            if (startup) {
                // What the next start finds: this company, the time logs of
                // the current month (a date left unset would be stored as
                // day zero: every time log), and a user past the first start
                // (whose settings would open the getting-started page
                // instead of the home view).
                kv.GettingStarted = false;
                kv.GettingStartedText = TKVAcctDM::yesNo(false);
                kv.DefaultView = 1;
                const QDate today = QDate::currentDate();
                kv.TimeLogSettings.FromDate = QDate(today.year(), today.month(), 1);
                kv.TimeLogSettings.ThruDate = today;
                kv.TimeLogSettings.SortBy = 0;
                kv.SaveSettings(kv.ProgramFolder);
                try {
                    startMs[company] = timeStartup(home.path(), runs, &startRows[company]);
                } catch (const KorvelError &e) {
                    // The other figures still stand; the row says it failed.
                    std::fprintf(stderr, "%s\n", e.what());
                    startMs[company] = -1;
                }
            }
        }
        useCompany(QDir(folder).absolutePath());
        if (!noRowsTimes.isEmpty() || startup) {
            std::printf("\n| %-44s | %16s | %13s | %s |\n", "view, no rows in the range", "this company, ms",
                        "empty one, ms", "goal (50 ms)");
            std::printf("|%s|-----------------:|--------------:|-----|\n", QByteArray(46, '-').constData());
            for (const NoRows &n : std::as_const(noRowsTimes))
                std::printf("| %-44s | %16.0f | %13.0f | %s |\n", qPrintable(n.what), n.ms, n.emptyMs,
                            n.ms <= 50 ? "yes" : "no ");
            if (startup)
                std::printf("| %-44s | %16.0f | %13.0f | %s |\n",
                            qPrintable(QStringLiteral("Start-up to Time Logs drawn (%1 rows, %2)").arg(startRows[0]).arg(startRows[1])),
                            startMs[0], startMs[1], "-  ");
            std::printf("\nThe range with no rows: %s..%s\n", qPrintable(none.from.toString(Qt::ISODate)),
                        qPrintable(none.thru.toString(Qt::ISODate)));
        }

        if (openItems > 0 && !yearsOnly && (only.isEmpty() || QStringLiteral("summary aging").contains(only, Qt::CaseInsensitive))) {
            // A copy of the data file with the open items made up to the
            // count asked for: copies of the generated ones, spread over the
            // past two years so that every bucket has some.
            QTemporaryDir copy;
            kv.KVAcctDatabase.db().exec(QStringLiteral("VACUUM INTO ?"), {copy.filePath(QStringLiteral("KorvelData.db"))});
            row->setValue(QStringLiteral("DataFolderName"), copy.path());
            kv.UpdateCompany(*row);
            kv.OpenCompany(row->id(QStringLiteral("ID")));
            db::Database &cdb = kv.KVAcctDatabase.db();
            const int items = topUpOpenItems(cdb, openItems);
            sqlite3 *ch = cdb.sqliteHandle();
            const QDate today = QDate::currentDate();

            Result build;
            build.what = QStringLiteral("Summary aging build, %1 open items, first").arg(items);
            const auto timeBuild = [&] {
                ArContext ctx = ArContext::fromKVAcct(kv);
                TArRptDM ar(ctx.db(), ctx.billing);
                QElapsedTimer t;
                t.start();
                ar.BuildAging(true, today);
                build.rows = ar.AgingMem.count();
                return ms(t);
            };
            resetPeak();
            const long before = currentKb();
            build.ms = timeBuild();
            const long peak = peakKb();
            const auto rawAging = [&] {
                QElapsedTimer t;
                t.start();
                build.rawRows = rawRun(ch, {kAgingRaw}, {today, today});
                return ms(t);
            };
            build.rawMs = median(runs, rawAging);
            // The aging's goal: 3 x the plain GROUP BY, from the first call on.
            printRow(build, 3 * build.rawMs);
            build.what = QStringLiteral("Summary aging build, %1 open items, again").arg(items);
            build.ms = median(runs, timeBuild);
            printRow(build, 3 * build.rawMs);

            Result view;
            view.what = QStringLiteral("A/R Summary Aging view, open (%1 items)").arg(items);
            view.ms = median(runs, [&] {
                QElapsedTimer t;
                t.start();
                QWidget *w = openScreen(QStringLiteral("TViewArSummaryAgingForm"));
                const double e = ms(t);
                view.rows = gridRows(w);
                delete w;
                return e;
            });
            view.rawMs = build.rawMs;
            view.rawRows = build.rawRows;
            printRow(view, 3 * build.rawMs);
            std::printf("\nSummary aging build: peak memory %.0f MB above the %.0f MB before it (goal: under 100 MB; "
                        "the SQL alone: 3 x %.0f ms)\n",
                        (peak - before) / 1024.0, before / 1024.0, build.rawMs);
        }
        if (!yearMemory.isEmpty())
            std::printf("\n%s\n", qPrintable(yearMemory));
    } catch (const KorvelError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
