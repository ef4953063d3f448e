// Times invoicing on a large generated company: loading and posting one
// invoice of many lines, and the open-item repair over many invoices. Each
// runs through the invoice data module and, beside it, as the raw SQL that
// makes the same writes on the same connection, so the module's own cost can
// be told from the engine's. Works on a copy of the generated data file.

#include "BenchCompany.h"
#include "BenchStats.h"
#include "app/CompanyCopy.h"
#include "app/DataFiles.h"
#include "app/schema/CompanySchema.h"
#include "billing/BillingContext.h"
#include "billing/InvTransDM.h"
#include "billing/InvoiceDM.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/RecordLock.h"
#include "platform/db/Schema.h"
#include "platform/db/Server.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <libpq-fe.h>
#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <ctime>
#include <functional>

namespace {

// The date every invoice in this run carries, and the date passed when an invoice is voided. The
// bare postings write the same day as the text "2030-01-15", so both kinds of posting leave the
// same date on their rows.
const QDate kInvDate(2030, 1, 15);

// Each run's wall time, and the CPU time of this thread (user and system,
// the kernel's lock bookkeeping included), which a busy machine moves less
// than the wall time: waiting for the disk or for a processor is not in it.
struct Runs
{
    // Wall time of each run in milliseconds, taken from the nanosecond timer divided by 1e6.
    QVector<double> ms;
    // The thread CPU time used by each run. Entry i belongs to the same run as `ms` entry i, and
    // the print step reports its median.
    QVector<double> cpuMs;
};

// One row of the printed table. `operation` and `runner` fill the first two columns, `runs` gives
// the min, median and CPU-median columns, and `note` ends the row.
struct Timing
{
    QString operation;
    QString runner;
    Runs runs;
    QString note;
};

// `prepare` (untimed) puts the data back in shape, then `once` is timed.
Runs timeRuns(int runs, const std::function<void()> &prepare, const std::function<void()> &once)
{
    // Both vectors grow by one entry per run, so index i pairs a run's wall time with its CPU
    // time. Callers rely on this when they divide run i of one operation by run i of another.
    Runs r;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        // The CPU snapshot and the timer start only after `prepare` returns, so neither clock
        // counts its cost.
        prepare();
        const double cpu = threadCpuMs();
        t.start();
        // The wall time is read before the second CPU reading, so the CPU call's own cost falls
        // outside the wall time.
        once();
        r.ms.append(t.nsecsElapsed() / 1e6);
        r.cpuMs.append(threadCpuMs() - cpu);
    }
    return r;
}

// Owns one prepared SQLite statement from construction to destruction. A failed prepare throws
// DbError, so an object only exists with a statement in it.
class Stmt
{
public:
    Stmt(sqlite3 *h, const char *sql)
    {
        // A length of -1 makes SQLite read the SQL up to its terminating NUL. Only the first
        // statement in the text is prepared.
        if (sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("Could not prepare %1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(h))));
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *get() const { return m_stmt; }
    // Steps once and resets. A statement that yields rows has only its first row fetched.
    // SQLITE_ROW counts as success, as SQLITE_DONE does.
    void run()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw DbError(QStringLiteral("Step failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)))));
        // Reset leaves the bound values in place, so a later run reuses them unless they are bound
        // again.
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

// Runs SQL text that may hold several statements. SQLite's error message is copied into a QString
// before sqlite3_free releases it, because the QString would otherwise point at freed memory.
void execRaw(sqlite3 *h, const char *sql)
{
    char *err = nullptr;
    if (sqlite3_exec(h, sql, nullptr, nullptr, &err) != SQLITE_OK) {
        const QString msg = QString::fromUtf8(err);
        sqlite3_free(err);
        throw DbError(msg);
    }
}

// The company as the run needs it: `lines` unbilled time logs for one client
// (topped up from its billed ones) and exactly `invoices` invoices.
int prepareCompany(db::Database &database, int lines, int invoices, QTextStream &out)
{
    // The returned client is the one whose unbilled time logs every load and posting below works
    // on.
    const int client = topUpUnbilledTimeLogs(database, lines);
    // Every client is made active, so the repair's active-client condition holds for every
    // invoice's client.
    database.exec(QStringLiteral("UPDATE Clients SET Active = 1"));

    int have = database.scalar(QStringLiteral("SELECT count(*) FROM Invoices")).toInt();
    // Copying needs existing rows to copy from, so an empty table is an error rather than a loop
    // that never ends.
    if (have == 0)
        throw DbError(QStringLiteral("The company has no invoices to copy."));
    // ID is dropped from the copied columns so that each copied invoice gets a new id.
    QStringList cols = database.columnNames(QStringLiteral("Invoices"));
    cols.removeAll(QStringLiteral("ID"));
    QStringList select = cols;
    // Each pass copies up to `invoices - have` rows, taken from the lowest ids, with InvNo shifted
    // past the current maximum so the numbers stay unique. The count is then read again. Example:
    // with 40000 invoices and 100000 wanted, the first pass copies at most the 40000 there are,
    // giving 80000, and the second pass copies 20000 more.
    while (have < invoices) {
        const int maxNo = database.scalar(QStringLiteral("SELECT max(InvNo) FROM Invoices")).toInt();
        // Only the InvNo entry of the select list is rewritten, into an expression that adds the
        // current maximum.
        for (QString &c : select)
            if (c == QLatin1String("InvNo"))
                c = QStringLiteral("InvNo + %1").arg(maxNo);
        database.exec(QStringLiteral("INSERT INTO Invoices (%1) SELECT %2 FROM Invoices ORDER BY ID LIMIT ?")
                          .arg(cols.join(QStringLiteral(", ")), select.join(QStringLiteral(", "))),
                      {invoices - have});
        // The select list is restored to plain column names so the next pass adds its own, newer
        // maximum rather than stacking expressions.
        select = cols;
        have = database.scalar(QStringLiteral("SELECT count(*) FROM Invoices")).toInt();
    }
    // Keeps exactly the first `invoices` rows by id. OFFSET invoices - 1 picks the id of the
    // invoices-th row, and every row above it is deleted. Example: with 100000 wanted, OFFSET
    // 99999 finds the 100000th id.
    if (have > invoices)
        database.exec(QStringLiteral("DELETE FROM Invoices WHERE ID > (SELECT ID FROM Invoices ORDER BY ID LIMIT 1 "
                                     "OFFSET ?)"),
                      {invoices - 1});
    // Every invoice owes money, so every one of them is the repair's work.
    database.exec(QStringLiteral("UPDATE Invoices SET Voided = 0, Balance = InvAmt + TaxAmt WHERE InvAmt + TaxAmt <> 0"));
    // Invoices whose total is zero, or whose balance is null, get a balance of 10000, so no
    // invoice is left at zero.
    database.exec(QStringLiteral("UPDATE Invoices SET Balance = 10000 WHERE COALESCE(Balance, 0) = 0"));
    // Counts what this client still has unbilled after the top-up, which is the pool the loader
    // reads from.
    out << "Client " << client << ": " << database.scalar(QStringLiteral("SELECT count(*) FROM TimeLog WHERE CltID = ? "
                                                                         "AND COALESCE(Billed, 0) = 0"),
                                                          {client})
                                              .toInt()
        << " unbilled time logs; " << database.scalar(QStringLiteral("SELECT count(*) FROM Invoices")).toInt()
        << " invoices.\n";
    return client;
}

// Loads every unbilled line of the client into a new invoice.
void loadInvoice(TInvoiceDM &dm, int client)
{
    // A new header comes first, because the client and date are set on that header before the
    // lines are loaded into it.
    dm.NewInvoiceHeader();
    dm.InvHdrMem.setValue(QStringLiteral("CltId"), client);
    dm.InvHdrMem.setValue(QStringLiteral("InvDate"), kInvDate);
    dm.LoadUnbilledTimeLogs(client, 0, QDate(), false);
    dm.LoadUnbilledExpenses(client, 0, QDate());
}

// Ticks only the first `lines` time-log rows and unticks every expense row, so a posting bills
// just those time logs. BarePosting likewise keeps the first `lines` rows of its time-log read.
// When fewer rows are loaded, all of them are ticked.
void tickFirst(TInvoiceDM &dm, int lines)
{
    for (int i = 0; i < dm.InvTimeLogMem.count(); ++i)
        dm.InvTimeLogMem.setValue(i, QStringLiteral("Selected"), i < lines);
    for (int i = 0; i < dm.InvExpensesMem.count(); ++i)
        dm.InvExpensesMem.setValue(i, QStringLiteral("Selected"), false);
}

// The least any program must do to post: in one write transaction on the
// same file, read the client's unbilled lines (time logs with the
// employee's initials and name, by date and id, every column's value
// touched; its expenses and vendor purchases), raise the next invoice
// number, insert the invoice, its open item and its activity row, and bill
// the first `lines` time logs with one statement stepped per line. Every
// statement is prepared once, before the runs; values are bound straight
// from the rows read, with nothing of Qt between.
class BarePosting
{
public:
    // Every statement is prepared here, once. Members are built in their declaration order, which
    // begins with m_h. A statement that fails to prepare throws before the object exists.
    explicit BarePosting(sqlite3 *h)
        : m_h(h), m_begin(h, "BEGIN IMMEDIATE"), m_commit(h, "COMMIT"),
          m_time(h, "SELECT TimeLog.*, Employee.Initials, Employee.EmpName FROM TimeLog LEFT JOIN Employee ON "
                    "TimeLog.EmpId = Employee.ID WHERE (TimeLog.Billed IS NULL OR TimeLog.Billed = 0) AND "
                    "TimeLog.CltId = ? ORDER BY TimeLog.LogDate, TimeLog.ID"),
          m_expenses(h, "SELECT Expenses.*, Employee.Initials, Employee.EmpName AS PayeeName FROM Expenses LEFT JOIN "
                        "Employee ON Expenses.EmpId = Employee.ID WHERE (Expenses.Billed IS NULL OR Expenses.Billed = "
                        "0) AND Expenses.CltId = ? ORDER BY Expenses.ExpDate, Expenses.ID"),
          m_vendor(h, "SELECT VenExps.*, Vendors.VenName AS PayeeName FROM VenExps LEFT JOIN Vendors ON VenExps.VenId = "
                      "Vendors.ID WHERE (VenExps.Billed IS NULL OR VenExps.Billed = 0) AND VenExps.CltId = ? ORDER BY "
                      "VenExps.ExpDate, VenExps.ID"),
          m_next(h, "UPDATE NextNums SET NextInvNo = COALESCE(NextInvNo, 0) + 1 RETURNING NextInvNo"),
          m_invoice(h, "INSERT INTO Invoices (InvNo, InvDate, TypeInvoice, CltId, JobId, TimeLogAmt, TimeLogTaxAmt, "
                       "ExpensesAmt, ExpensesTaxAmt, InvAmt, TaxAmt, DepositAmt, Balance, Voided, CurrencyId, "
                       "ExchangeRate, InvTypeId, DueDate) VALUES (?, ?, 1, ?, 0, ?, 0, 0, 0, ?, 0, 0, ?, 0, 1, 1.0, 0, "
                       "'1899-12-30')"),
          m_open(h, "INSERT INTO ArOpen (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, "
                    "ApplyToType, Amt, Balance, CashAmt, DiscAmt, AdjAmt, CurrencyId, ExchangeRate) VALUES (?, ?, "
                    "'1899-12-30', 1, ?, ?, ?, 1, ?, ?, 0, 0, 0, 1, 1.0)"),
          m_activity(h, "INSERT INTO ArActy (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, "
                        "ApplyToType, Amt, CashAmt, DiscAmt, AdjAmt, CurrencyId, ExchangeRate) VALUES (?, ?, "
                        "'1899-12-30', 1, ?, ?, ?, 1, ?, 0, 0, 0, 1, 1.0)"),
          m_line(h, "UPDATE TimeLog SET Descr = ?, NoHoursBilled = ?, BillingRate = ?, RateBilled = ?, BillingAmt = ?, "
                    "AmtBilled = ?, TaxRateBilled = ?, BillingTaxAmt = ?, TaxAmtBilled = ?, InvID = ?, DateBilled = ?, "
                    "Billed = 1 WHERE ID = ?")
    {
        // Finds, for each name in kFrom, the first result column that matches it
        // case-insensitively. The `m_at[k] < 0` test keeps the first match, so a later column with
        // the same name cannot replace it.
        sqlite3_stmt *t = m_time.get();
        for (int c = 0; c < sqlite3_column_count(t); ++c) {
            const char *name = sqlite3_column_name(t, c);
            for (int k = 0; k < int(std::size(kFrom)); ++k)
                if (sqlite3_stricmp(name, kFrom[k]) == 0 && m_at[k] < 0)
                    m_at[k] = c;
        }
        // Any name in kFrom that no column matched stops construction, so readLines never reads
        // from a column index of -1.
        for (int k = 0; k < int(std::size(kFrom)); ++k)
            if (m_at[k] < 0)
                throw DbError(QStringLiteral("TimeLog has no column %1.").arg(QString::fromLatin1(kFrom[k])));
    }

    // Returns the new invoice's id.
    qint64 post(int client, int lines)
    {
        // BEGIN IMMEDIATE takes the write lock before the read, and write(client, false) adds no
        // second BEGIN. The read and the writes therefore form one transaction, ended by write's
        // COMMIT.
        m_begin.run();
        read(client, lines);
        return write(client, false);
    }

    // The lines alone, read as the posting reads them.
    void read(int client, int lines)
    {
        // Old lines are cleared first, so write() always bills the lines of the latest read. Only
        // the time-log read keeps rows. Expenses and vendor purchases are stepped through and
        // counted, but not kept.
        m_lines.clear();
        readLines(m_time.get(), client, lines);
        readLines(m_expenses.get(), client, 0);
        readLines(m_vendor.get(), client, 0);
    }

    // The writes alone, of the lines read last, in a transaction of their
    // own unless one is open.
    qint64 write(int client, bool begin = true)
    {
        // Called on its own, write opens its own transaction. From post() it joins the one already
        // open.
        if (begin)
            m_begin.run();
        // The RETURNING update is stepped to its end before the reset, so the statement runs to
        // completion. The first row gives the new number. If NextNums has no row, invNo stays 0.
        sqlite3_stmt *next = m_next.get();
        int invNo = 0;
        if (sqlite3_step(next) == SQLITE_ROW)
            invNo = sqlite3_column_int(next, 0);
        while (sqlite3_step(next) == SQLITE_ROW) {
        }
        sqlite3_reset(next);
        // The invoice total is the sum of the kept time-log amounts only. The expense and vendor
        // rows read do not add to it.
        sqlite3_int64 total = 0;
        for (const Line &l : m_lines)
            total += l.amount;
        char docNo[16];
        // Formats the number as six zero-padded digits: 42 becomes "000042", and 1234567 stays
        // "1234567". A 16-byte buffer holds any int in this format.
        std::snprintf(docNo, sizeof docNo, "%06d", invNo);

        sqlite3_stmt *inv = m_invoice.get();
        sqlite3_bind_int(inv, 1, invNo);
        sqlite3_bind_text(inv, 2, kDate, -1, SQLITE_STATIC);
        sqlite3_bind_int(inv, 3, client);
        // Parameters 4, 5 and 6 are TimeLogAmt, InvAmt and Balance, all set to the total. The
        // invoice's tax columns are fixed at zero in the SQL.
        for (int p : {4, 5, 6})
            sqlite3_bind_int64(inv, p, total);
        m_invoice.run();
        // The rowid of the insert just stepped becomes the invoice id. The open item and activity
        // row store it as ApplyToID, and every billed line stores it as InvID.
        const sqlite3_int64 invId = sqlite3_last_insert_rowid(m_h);
        // Both statements share their first six parameters. Only the open item has a seventh,
        // Balance, which is why only m_open gets it.
        for (Stmt *s : {&m_open, &m_activity}) {
            sqlite3_stmt *st = s->get();
            sqlite3_bind_int(st, 1, client);
            sqlite3_bind_text(st, 2, kDate, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 3, docNo, -1, SQLITE_STATIC);
            sqlite3_bind_text(st, 4, docNo, -1, SQLITE_STATIC);
            sqlite3_bind_int64(st, 5, invId);
            sqlite3_bind_int64(st, 6, total);
            if (s == &m_open)
                sqlite3_bind_int64(st, 7, total);
            s->run();
        }
        // One UPDATE is stepped per line. Each value read is written to both its billing column
        // and its billed column, for example rate to BillingRate and RateBilled.
        sqlite3_stmt *line = m_line.get();
        for (const Line &l : m_lines) {
            sqlite3_bind_text(line, 1, l.descr.data(), int(l.descr.size()), SQLITE_STATIC);
            sqlite3_bind_double(line, 2, l.hours);
            sqlite3_bind_double(line, 3, l.rate);
            sqlite3_bind_double(line, 4, l.rate);
            sqlite3_bind_int64(line, 5, l.amount);
            sqlite3_bind_int64(line, 6, l.amount);
            sqlite3_bind_double(line, 7, l.taxRate);
            sqlite3_bind_int64(line, 8, l.tax);
            sqlite3_bind_int64(line, 9, l.tax);
            sqlite3_bind_int64(line, 10, invId);
            sqlite3_bind_text(line, 11, kDate, -1, SQLITE_STATIC);
            sqlite3_bind_int64(line, 12, l.id);
            m_line.run();
            // Each update must change exactly one row. Zero changes means no time log has that id
            // any more.
            if (sqlite3_changes(m_h) != 1)
                throw DbError(QStringLiteral("A line has gone."));
        }
        m_commit.run();
        return invId;
    }

private:
    // The same day as kInvDate, held as text so it can be bound with SQLITE_STATIC.
    static constexpr const char *kDate = "2030-01-15";
    // The order of these names fixes the m_at indexes that readLines uses: 0 is ID, 1 Descr, 2
    // NoHours, 3 BillingRate, 4 BillingAmt, 5 BillingTaxRate and 6 BillingTaxAmt.
    static constexpr const char *kFrom[] = {"ID", "Descr", "NoHours", "BillingRate", "BillingAmt", "BillingTaxRate",
                                            "BillingTaxAmt"};
    // The billed values of one kept time log, in the types they are bound with in write().
    struct Line
    {
        sqlite3_int64 id;
        std::string descr;
        double hours, rate, taxRate;
        sqlite3_int64 amount, tax;
    };

    // Steps the statement with every column's value read; keeps the first
    // `keep` rows' billed values.
    void readLines(sqlite3_stmt *s, int client, int keep)
    {
        // The client is bound again on every call. The reset at the end leaves the binding in
        // place, but other calls reuse the statement with other clients.
        sqlite3_bind_int(s, 1, client);
        const int cols = sqlite3_column_count(s);
        int row = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
            // Every column's value is fetched in its stored type and folded into m_touched, so
            // each row costs a full read. Floats are truncated, text counts by its byte length,
            // and NULL and blob values are skipped.
            for (int c = 0; c < cols; ++c)
                switch (sqlite3_column_type(s, c)) {
                case SQLITE_INTEGER:
                    m_touched += sqlite3_column_int64(s, c);
                    break;
                case SQLITE_FLOAT:
                    m_touched += sqlite3_int64(sqlite3_column_double(s, c));
                    break;
                case SQLITE_TEXT:
                    m_touched += sqlite3_column_bytes(s, c);
                    break;
                default:
                    break;
                }
            // Row numbering starts at 0, so rows 0 through keep-1 are kept. A keep of 0 keeps
            // nothing.
            if (row++ < keep) {
                // The text is fetched before its byte count, so the length matches that text. A
                // NULL description comes back as a null pointer and is kept as an empty string.
                const auto *d = reinterpret_cast<const char *>(sqlite3_column_text(s, m_at[1]));
                m_lines.push_back({sqlite3_column_int64(s, m_at[0]),
                                   std::string(d ? d : "", size_t(sqlite3_column_bytes(s, m_at[1]))),
                                   sqlite3_column_double(s, m_at[2]), sqlite3_column_double(s, m_at[3]),
                                   sqlite3_column_double(s, m_at[5]), sqlite3_column_int64(s, m_at[4]),
                                   sqlite3_column_int64(s, m_at[6])});
            }
        }
        sqlite3_reset(s);
    }

    sqlite3 *m_h;
    Stmt m_begin, m_commit, m_time, m_expenses, m_vendor, m_next, m_invoice, m_open, m_activity, m_line;
    // -1 marks a name not yet found. The constructor replaces every -1 or throws.
    int m_at[std::size(kFrom)] = {-1, -1, -1, -1, -1, -1, -1};
    std::vector<Line> m_lines;
    // Accumulates the values of every column read, across all reads this object makes.
    sqlite3_int64 m_touched = 0;
};

// The same least posting on a server: its own session through libpq, the
// statements prepared once before the runs, values passed as the server's
// text straight from the rows read.
class BareServerPosting
{
public:
    // The session is opened from the server's connection text. A failed connection throws before
    // any statement is prepared.
    BareServerPosting(const db::ServerInfo &server, const QString &schema)
        : m_conn(PQconnectdb(server.connectionText().toUtf8().constData()))
    {
        if (PQstatus(m_conn) != CONNECTION_OK)
            throw DbError(QStringLiteral("No session on the server: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn))));
        // Sets the search path to the bare schema, so every unqualified table name in the prepared
        // statements resolves there and not in the program's schema.
        exec(QStringLiteral("SET search_path TO %1").arg(db::quoteIdentifier(schema)).toUtf8().constData());
        prepare("time", "SELECT TimeLog.*, Employee.Initials, Employee.EmpName FROM TimeLog LEFT JOIN Employee ON "
                        "TimeLog.EmpId = Employee.ID WHERE (TimeLog.Billed IS NULL OR TimeLog.Billed = 0) AND "
                        "TimeLog.CltId = $1 ORDER BY TimeLog.LogDate, TimeLog.ID");
        prepare("expenses", "SELECT Expenses.*, Employee.Initials, Employee.EmpName AS PayeeName FROM Expenses LEFT JOIN "
                            "Employee ON Expenses.EmpId = Employee.ID WHERE (Expenses.Billed IS NULL OR "
                            "Expenses.Billed = 0) AND Expenses.CltId = $1 ORDER BY Expenses.ExpDate, Expenses.ID");
        prepare("vendor", "SELECT VenExps.*, Vendors.VenName AS PayeeName FROM VenExps LEFT JOIN Vendors ON "
                          "VenExps.VenId = Vendors.ID WHERE (VenExps.Billed IS NULL OR VenExps.Billed = 0) AND "
                          "VenExps.CltId = $1 ORDER BY VenExps.ExpDate, VenExps.ID");
        prepare("next", "UPDATE NextNums SET NextInvNo = COALESCE(NextInvNo, 0) + 1 RETURNING NextInvNo");
        // $4 fills TimeLogAmt, InvAmt and Balance at once. RETURNING ID hands back the new id,
        // where SQLite uses its last rowid.
        prepare("invoice", "INSERT INTO Invoices (InvNo, InvDate, TypeInvoice, CltId, JobId, TimeLogAmt, TimeLogTaxAmt, "
                           "ExpensesAmt, ExpensesTaxAmt, InvAmt, TaxAmt, DepositAmt, Balance, Voided, CurrencyId, "
                           "ExchangeRate, InvTypeId, DueDate) VALUES ($1, $2, 1, $3, 0, $4, 0, 0, 0, $4, 0, 0, $4, 0, 1, "
                           "1.0, 0, '1899-12-30') RETURNING ID");
        // $3 serves as both DocNo and ApplyToNo, and $5 as both Amt and Balance, so one list of
        // five values fits both this statement and the activity row.
        prepare("open", "INSERT INTO ArOpen (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, "
                        "ApplyToType, Amt, Balance, CashAmt, DiscAmt, AdjAmt, CurrencyId, ExchangeRate) VALUES ($1, $2, "
                        "'1899-12-30', 1, $3, $3, $4, 1, $5, $5, 0, 0, 0, 1, 1.0)");
        prepare("activity", "INSERT INTO ArActy (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, "
                            "ApplyToType, Amt, CashAmt, DiscAmt, AdjAmt, CurrencyId, ExchangeRate) VALUES ($1, $2, "
                            "'1899-12-30', 1, $3, $3, $4, 1, $5, 0, 0, 0, 1, 1.0)");
        // Every line billed in one statement, its values in arrays: one
        // round trip, as a program on a server would bill them.
        prepare("lines", "UPDATE TimeLog SET Descr = u.d, NoHoursBilled = u.h, BillingRate = u.r, RateBilled = u.r, "
                         "BillingAmt = u.a, AmtBilled = u.a, TaxRateBilled = u.tr, BillingTaxAmt = u.t, "
                         "TaxAmtBilled = u.t, InvID = $7, DateBilled = $8, Billed = 1 FROM unnest($1::bigint[], "
                         "$2::text[], $3::float8[], $4::float8[], $5::bigint[], $6::float8[], $9::bigint[]) "
                         "AS u(id, d, h, r, a, tr, t) WHERE TimeLog.ID = u.id");
    }
    // Finishing the connection ends the session, along with its prepared statements.
    ~BareServerPosting() { PQfinish(m_conn); }
    // Copying is deleted, so the connection is finished by exactly one destructor.
    BareServerPosting(const BareServerPosting &) = delete;
    BareServerPosting &operator=(const BareServerPosting &) = delete;

    qint64 post(int client, int lines)
    {
        // A plain BEGIN. The read and the writes then share one transaction, which write's COMMIT
        // ends.
        exec("BEGIN");
        read(client, lines);
        return write(client, false);
    }

    void read(int client, int lines)
    {
        // As in BarePosting, only the time-log read keeps its first `lines` rows.
        m_lines.clear();
        readLines("time", client, lines);
        readLines("expenses", client, 0);
        readLines("vendor", client, 0);
    }

    qint64 write(int client, bool begin = true)
    {
        if (begin)
            exec("BEGIN");
        // The new number comes back as text. If NextNums has no row it is empty, and atoi then
        // gives 0.
        const std::string invNo = single("next", {});
        qint64 total = 0;
        for (const Line &l : m_lines)
            total += l.amount;
        char docNo[16];
        // Six zero-padded digits, as in BarePosting, so the document numbers on both copies match.
        std::snprintf(docNo, sizeof docNo, "%06d", std::atoi(invNo.c_str()));
        const std::string clientText = std::to_string(client), totalText = std::to_string(total);
        // The invoice's id comes back as text and is passed on unchanged, as ApplyToID and as
        // InvID.
        const std::string invId = single("invoice", {invNo.c_str(), kDate, clientText.c_str(), totalText.c_str()});
        for (const char *item : {"open", "activity"})
            single(item, {clientText.c_str(), kDate, docNo, invId.c_str(), totalText.c_str()});
        // Builds seven array literals, one per unnest column, such as "{1,2,3}". A comma goes
        // before every element except the first, found by the string being only "{". With no
        // lines, each array is "{}", the update changes 0 rows, and that matches m_lines.size() of
        // 0.
        std::string arrays[7];
        for (std::string &a : arrays)
            a = "{";
        for (const Line &l : m_lines) {
            // The order of values here follows arrays 0 through 6, which map to $1–$6 and $9: id,
            // description, hours, rate, amount, tax rate and tax.
            const std::string *values[] = {&l.id, &l.descr, &l.hours, &l.rate, &l.amountText, &l.taxRate, &l.tax};
            for (int c = 0; c < 7; ++c) {
                std::string &a = arrays[c];
                if (a.size() > 1)
                    a += ',';
                // Only the description, column 1, is quoted. The number columns go in bare, and
                // readLines has already turned their NULLs into "0".
                if (c != 1) {
                    a += *values[c];
                    continue;
                }
                // Inside the quotes, a double quote or backslash gets a backslash before it, so
                // the description `a "b"` becomes "a \"b\"".
                a += '"';
                for (const char ch : *values[c]) {
                    if (ch == '"' || ch == '\\')
                        a += '\\';
                    a += ch;
                }
                a += '"';
            }
        }
        for (std::string &a : arrays)
            a += '}';
        // Index 6 is the invoice id ($7) and index 7 the date ($8). The tax array comes last, as
        // $9.
        const char *values[] = {arrays[0].c_str(), arrays[1].c_str(), arrays[2].c_str(), arrays[3].c_str(),
                                arrays[4].c_str(), arrays[5].c_str(), invId.c_str(), kDate, arrays[6].c_str()};
        PGresult *r = PQexecPrepared(m_conn, "lines", int(std::size(values)), values, nullptr, nullptr, 0);
        // The affected-row count arrives as text and must equal the number of lines. A shortfall
        // means some id no longer matched a time log.
        const bool all = PQresultStatus(r) == PGRES_COMMAND_OK && std::atoll(PQcmdTuples(r)) == qint64(m_lines.size());
        PQclear(r);
        if (!all)
            throw DbError(QStringLiteral("A line has gone: %1").arg(QString::fromUtf8(PQerrorMessage(m_conn))));
        exec("COMMIT");
        return std::atoll(invId.c_str());
    }

private:
    static constexpr const char *kDate = "2030-01-15";
    // Values are kept in the server's own text form so they can be passed straight back as
    // parameters. Only `amount` is parsed, and only for the total.
    struct Line
    {
        std::string id, descr, hours, rate, taxRate, amountText, tax;
        qint64 amount;
    };

    // Accepts both a command result and a row result. Either way the result is cleared before any
    // throw, and the error text is taken from the connection.
    void exec(const char *sql)
    {
        PGresult *r = PQexec(m_conn, sql);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK || PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
        if (!ok)
            throw DbError(QStringLiteral("%1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(PQerrorMessage(m_conn))));
    }
    // No parameter types are given, so the server infers them from the SQL, including the casts in
    // the "lines" statement.
    void prepare(const char *name, const char *sql)
    {
        PGresult *r = PQprepare(m_conn, name, sql, 0, nullptr);
        const bool ok = PQresultStatus(r) == PGRES_COMMAND_OK;
        PQclear(r);
        if (!ok)
            throw DbError(QStringLiteral("Could not prepare %1: %2").arg(QString::fromUtf8(sql),
                                                                          QString::fromUtf8(PQerrorMessage(m_conn))));
    }
    // Runs a prepared statement; its first value, if it gives rows.
    std::string single(const char *name, std::initializer_list<const char *> params)
    {
        // The first value is copied before PQclear frees the result. A command that returns no
        // rows gives an empty string and is still a success.
        std::vector<const char *> v(params);
        PGresult *r = PQexecPrepared(m_conn, name, int(v.size()), v.data(), nullptr, nullptr, 0);
        const ExecStatusType st = PQresultStatus(r);
        std::string first;
        if (st == PGRES_TUPLES_OK && PQntuples(r) > 0)
            first = PQgetvalue(r, 0, 0);
        PQclear(r);
        if (st != PGRES_COMMAND_OK && st != PGRES_TUPLES_OK)
            throw DbError(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), QString::fromUtf8(PQerrorMessage(m_conn))));
        return first;
    }
    // Every value of every row touched; the first `keep` rows' billed
    // values kept.
    void readLines(const char *name, int client, int keep)
    {
        const std::string clientText = std::to_string(client);
        const char *values[] = {clientText.c_str()};
        PGresult *r = PQexecPrepared(m_conn, name, 1, values, nullptr, nullptr, 0);
        if (PQresultStatus(r) != PGRES_TUPLES_OK) {
            PQclear(r);
            throw DbError(QStringLiteral("%1: %2").arg(QString::fromLatin1(name), QString::fromUtf8(PQerrorMessage(m_conn))));
        }
        const int rows = PQntuples(r), cols = PQnfields(r);
        // The names are lower case because the server folds unquoted identifiers to lower case.
        // Here index 4 is the tax rate and index 5 the amount, the reverse of BarePosting's order.
        const int at[] = {PQfnumber(r, "id"),         PQfnumber(r, "descr"),          PQfnumber(r, "nohours"),
                          PQfnumber(r, "billingrate"), PQfnumber(r, "billingtaxrate"), PQfnumber(r, "billingamt"),
                          PQfnumber(r, "billingtaxamt")};
        for (int row = 0; row < rows; ++row) {
            // Touches every value of every row by adding its length, so each row is read in full.
            for (int c = 0; c < cols; ++c)
                m_touched += PQgetlength(r, row, c);
            if (row < keep) {
                const auto text = [&](int k) { return std::string(PQgetvalue(r, row, at[k]), size_t(PQgetlength(r, row, at[k]))); };
                // A NULL number becomes "0", which keeps the array literals well formed and gives
                // atoll a value to read.
                const auto number = [&](int k) { return PQgetisnull(r, row, at[k]) ? std::string("0") : text(k); };
                m_lines.push_back({text(0), text(1), number(2), number(3), number(4), number(5), number(6),
                                   std::atoll(number(5).c_str())});
            }
        }
        PQclear(r);
    }

    PGconn *m_conn;
    std::vector<Line> m_lines;
    qint64 m_touched = 0;
};

// The postings on a server: the prepared company copied into two schemas
// of the server, one for the program and one for the bare posting, which
// run in turn. Rows for the first posting after opening (a session opened
// anew each run), the later ones on one session, and the bare posting with
// its read and its writes alone.
void serverPostings(db::Database &local, int client, int lines, int runs, const db::ServerInfo &server,
                    QVector<Timing> &timings, QTextStream &out)
{
    // The process id in both schema names keeps two concurrent runs from sharing or dropping each
    // other's schemas.
    const qint64 pid = QCoreApplication::applicationPid();
    const db::ServerLocation at{server, QStringLiteral("bench_invoice_%1").arg(pid)};
    const db::ServerLocation bareAt{server, QStringLiteral("bench_invoice_bare_%1").arg(pid)};
    // Opens a session on the server and drops both schemas with everything in them. It runs on the
    // normal path and on the exception path alike.
    const auto drop = [&] {
        auto admin = db::Database::openServer(at);
        for (const db::ServerLocation &l : {at, bareAt})
            admin->exec(QStringLiteral("DROP SCHEMA IF EXISTS %1 CASCADE").arg(db::quoteIdentifier(l.schema)));
    };
    QElapsedTimer copying;
    copying.start();
    // Each schema gets the prepared company copied from the local file, then ANALYZE, so the
    // planner starts both with fresh statistics.
    for (const db::ServerLocation &l : {at, bareAt}) {
        auto target = db::Database::createServer(l);
        companycopy::copyTables(local, *target, companySchema());
        target->exec(QStringLiteral("ANALYZE"));
    }
    out << "Copied to " << server.displayName() << " twice in " << QString::number(ms(copying) / 1000, 'f', 1)
        << " s.\n";
    out.flush();
    try {
        db::FolderDatabase kept(datafiles::companyDataFileName());
        kept.openFolder(at.text());
        db::FolderDatabase bareCompany(datafiles::companyDataFileName());
        bareCompany.openFolder(bareAt.text());
        // trans voids the program's invoices. bareTrans works on the bare schema and voids the
        // bare posting's invoices.
        TInvTransDM trans(kept), bareTrans(bareCompany);
        int lastInvId = 0, bareInvId = 0;
        // Each run's invoice voided; the test cluster runs without
        // autovacuum, so the dead row versions are cleared as a real
        // server's would be.
        const auto undo = [&](db::FolderDatabase &company, TInvTransDM &t, int &invId) {
            // An id of 0 means nothing is left to void. The id is reset, so a second undo in a row
            // does nothing.
            if (invId > 0)
                t.VoidInvoice(invId, 0, kInvDate);
            invId = 0;
            company.db().exec(QStringLiteral("VACUUM (ANALYZE) TimeLog, Invoices, ArOpen, ArActy, NextNums"));
        };
        const auto undoPost = [&] { undo(kept, trans, lastInvId); };
        const auto undoBare = [&] { undo(bareCompany, bareTrans, bareInvId); };
        TInvoiceDM later(kept, BillingContext::fromCompany(kept.db()));
        BareServerPosting bare(server, bareAt.schema);
        Runs firstRuns, laterRuns, bareRuns, readRuns, writeRuns, freshBareRuns;
        const auto add = [](Runs &to, const Runs &r) {
            to.ms << r.ms;
            to.cpuMs << r.cpuMs;
        };
        // One posting on the kept session first, so that its later ones are
        // not its first.
        loadInvoice(later, client);
        tickFirst(later, lines);
        lastInvId = later.PostInvoice(1);
        // Each pass times, in turn, a first posting on a new session, a repeat on the long
        // session, a bare posting on a new session, then the bare posting, its read and its writes
        // on the bare long session. Each one starts after the previous invoice of its schema is
        // voided.
        for (int i = 0; i < runs; ++i) {
            undoPost();
            {
                // The connection is opened, and the lines loaded and ticked, before the timer
                // starts. Leaving the block closes the connection again.
                db::FolderDatabase opened(datafiles::companyDataFileName());
                opened.openFolder(at.text());
                TInvoiceDM first(opened, BillingContext::fromCompany(opened.db()));
                loadInvoice(first, client);
                tickFirst(first, lines);
                add(firstRuns, timeRuns(1, [] {}, [&] { lastInvId = first.PostInvoice(1); }));
            }
            add(laterRuns, timeRuns(1,
                                    [&] {
                                        undoPost();
                                        loadInvoice(later, client);
                                        tickFirst(later, lines);
                                    },
                                    [&] { lastInvId = later.PostInvoice(1); }));
            // The bare posting's first on a session of its own, opened and
            // its statements prepared untimed: what a server's new session
            // costs any program (its caches of the tables filled afresh).
            {
                // The session is opened and its statements prepared outside the timed part. The
                // session closes when the block ends.
                undoBare();
                BareServerPosting fresh(server, bareAt.schema);
                add(freshBareRuns, timeRuns(1, [] {}, [&] { bareInvId = int(fresh.post(client, lines)); }));
            }
            // undoBare voids the invoice the new session posted, so the long session starts from
            // the same lines.
            add(bareRuns, timeRuns(1, undoBare, [&] { bareInvId = int(bare.post(client, lines)); }));
            add(readRuns, timeRuns(1, undoBare, [&] { bare.read(client, lines); }));
            // No undo here: the writes bill the lines the read just before had found unbilled. The
            // next pass's undoBare voids this invoice.
            add(writeRuns, timeRuns(1, [] {}, [&] { bareInvId = int(bare.write(client)); }));
        }
        // The last invoices of both schemas are voided before the ratios are taken.
        undoPost();
        undoBare();
        QVector<double> firstRatios, firstWarmRatios, laterRatios;
        // Each ratio compares the same pass's runs, so drift in the machine's speed between passes
        // cancels out.
        for (int i = 0; i < runs; ++i) {
            firstRatios << firstRuns.ms.at(i) / freshBareRuns.ms.at(i);
            firstWarmRatios << firstRuns.ms.at(i) / bareRuns.ms.at(i);
            laterRatios << laterRuns.ms.at(i) / bareRuns.ms.at(i);
        }
        const double freshMedian = medianOf(freshBareRuns.ms);
        // The goal in the note is 1.5 times the median fresh bare posting plus 10 ms. Example: a
        // 40 ms median gives a goal of 70 ms.
        timings.append({QStringLiteral("server: first post after opening"), QStringLiteral("TInvoiceDM::PostInvoice"),
                        firstRuns,
                        QStringLiteral("a session opened anew, its lines loaded; %1 x the bare posting on a new "
                                       "session (median of the runs' ratios; goal: 1.5 x %2 ms + 10 ms = %3 ms), "
                                       "%4 x the bare posting on its long session")
                            .arg(medianOf(firstRatios), 0, 'f', 2)
                            .arg(freshMedian, 0, 'f', 1)
                            .arg(1.5 * freshMedian + 10, 0, 'f', 1)
                            .arg(medianOf(firstWarmRatios), 0, 'f', 2)});
        timings.append({QStringLiteral("server: post an invoice of %1 lines").arg(lines),
                        QStringLiteral("TInvoiceDM::PostInvoice"), laterRuns,
                        QStringLiteral("on a session that posted before; %1 x the bare posting")
                            .arg(medianOf(laterRatios), 0, 'f', 2)});
        timings.append({QStringLiteral("server: first post of a session"), QStringLiteral("libpq"), freshBareRuns,
                        QStringLiteral("the bare posting below on a session opened anew, its statements prepared")});
        timings.append({QStringLiteral("server: post an invoice of %1 lines").arg(lines), QStringLiteral("libpq"),
                        bareRuns,
                        QStringLiteral("bare posting: the lines read, the number, the invoice, its open item and "
                                       "activity row, each line billed; statements prepared once; a schema of its own")});
        timings.append({QStringLiteral("server:   its read of the lines"), QStringLiteral("libpq"), readRuns,
                        QStringLiteral("the client's unbilled time logs, expenses and vendor purchases")});
        timings.append({QStringLiteral("server:   its writes"), QStringLiteral("libpq"), writeRuns,
                        QStringLiteral("the number, the invoice, its items, each line billed, in a transaction")});
    } catch (...) {
        drop();
        throw;
    }
    drop();
}

// The loader's statement stepped straight through SQLite, reading each column.
qint64 rawLoad(sqlite3 *h, int client)
{
    // The statement is prepared on every call, so its preparation is part of the time. Its SQL is
    // the same as BarePosting's time-log read.
    Stmt s(h, "SELECT TimeLog.*, Employee.Initials, Employee.EmpName FROM TimeLog LEFT JOIN Employee ON "
              "TimeLog.EmpId = Employee.ID WHERE (TimeLog.Billed IS NULL OR TimeLog.Billed = 0) AND TimeLog.CltId = ? "
              "ORDER BY TimeLog.LogDate, TimeLog.ID");
    sqlite3_bind_int(s.get(), 1, client);
    qint64 rows = 0;
    const int cols = sqlite3_column_count(s.get());
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
        // Only text columns are touched, by taking their byte count. The return value is the row
        // count that the note prints.
        for (int c = 0; c < cols; ++c)
            if (sqlite3_column_type(s.get(), c) == SQLITE_TEXT)
                sqlite3_column_bytes(s.get(), c);
        ++rows;
    }
    return rows;
}

// The repair's writes as one statement. Balances are whole cents already,
// so the rounding to the currency decimals changes nothing here.
void rawRepair(sqlite3 *h)
{
    // BEGIN IMMEDIATE takes the write lock before the insert, and all the inserted items commit
    // together.
    execRaw(h, "BEGIN IMMEDIATE");
    // Adds an open item for every invoice with a nonzero balance that is not voided, belongs to an
    // active client and has no type-1 item. The document numbers get the same six-digit padding
    // that the postings give them, and the rows go in by invoice id.
    execRaw(h, "INSERT INTO ArOpen (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, ApplyToType, "
               "Amt, Balance, CashAmt, DiscAmt, AdjAmt, CurrencyId, ExchangeRate) "
               "SELECT I.CltId, I.InvDate, I.DueDate, 1, printf('%06d', I.InvNo), printf('%06d', I.InvNo), I.ID, 1, "
               "I.Balance, I.Balance, 0, 0, 0, I.CurrencyId, I.ExchangeRate FROM Invoices I "
               "WHERE COALESCE(I.Balance, 0) <> 0 AND COALESCE(I.Voided, 0) = 0 "
               "AND EXISTS (SELECT 1 FROM Clients C WHERE C.ID = I.CltId AND C.Active = 1) "
               "AND NOT EXISTS (SELECT 1 FROM ArOpen A WHERE A.ApplyToID = I.ID AND A.ApplyToType = 1) ORDER BY I.ID");
    execRaw(h, "COMMIT");
}

} // namespace

int main(int argc, char *argv[])
{
    // QCoreApplication is built first because QCommandLineParser::process reads the application's
    // arguments through it.
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Times invoice posting and the open-item repair on a generated company."));
    p.addHelpOption();
    // Only --server is a flag. Every other option takes a value and has a default.
    const QCommandLineOption folderOpt({"d", "data"}, "Generated data folder (default /tmp/korvel-bench); made by "
                                                      "bench_generate when it has no data file.",
                                       "folder", QStringLiteral("/tmp/korvel-bench"));
    const QCommandLineOption runsOpt({"r", "runs"}, "Timed runs of each operation (default 5).", "count", "5");
    const QCommandLineOption linesOpt("lines", "Lines on the posted invoice (default 1000).", "count", "1000");
    const QCommandLineOption invoicesOpt("invoices", "Invoices the repair goes over (default 100000).", "count",
                                         "100000");
    const QCommandLineOption serverOpt("server", "Time the postings on a PostgreSQL server instead, the company "
                                                 "prepared as above and copied to it: the server $KORVEL_TEST_PG names "
                                                 "(scripts/pg-cluster.sh start DIR prints one).");
    p.addOptions({folderOpt, runsOpt, linesOpt, invoicesOpt, serverOpt});
    p.process(app);

    QTextStream out(stdout);
    const auto print = [&out](const QVector<Timing> &timings) {
        out << pad(QStringLiteral("operation"), 34) << pad(QStringLiteral("runner"), 34)
            << pad(QStringLiteral("min ms"), 10, true) << pad(QStringLiteral("median ms"), 11, true)
            << pad(QStringLiteral("median CPU ms"), 15, true) << "  note\n";
        for (const Timing &t : timings)
            out << pad(t.operation, 34) << pad(t.runner, 34)
                << pad(QString::number(minOf(t.runs.ms), 'f', 1), 10, true)
                << pad(QString::number(medianOf(t.runs.ms), 'f', 1), 11, true)
                << pad(t.runs.cpuMs.isEmpty() ? QStringLiteral("-") : QString::number(medianOf(t.runs.cpuMs), 'f', 1), 15,
                       true)
                << "  " << t.note << "\n";
    };
    try {
        // toInt gives 0 for text that is not a number, so that, like any value below 1, becomes 1.
        const int runs = qMax(1, p.value(runsOpt).toInt());
        const int lines = qMax(1, p.value(linesOpt).toInt());
        const int invoices = qMax(1, p.value(invoicesOpt).toInt());
        const QString folder = p.value(folderOpt);
        if (!QFileInfo::exists(datafiles::companyDataFile(folder))) {
            out << "No data in " << folder << ": running bench_generate first.\n";
            out.flush();
            const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_generate");
            // execute returns the generator's exit code. Any nonzero result, including a failure
            // to start, ends the run with an error.
            if (QProcess::execute(generator, {QStringLiteral("-o"), folder}) != 0)
                throw DbError(QStringLiteral("bench_generate failed."));
        }

        // A copy, so that the generated company stays as it was made.
        QTemporaryDir work;
        {
            // The source is closed at the end of this block, before the copy is opened. VACUUM
            // INTO writes a compacted copy of the whole database to the given file.
            db::FolderDatabase source(datafiles::companyDataFileName());
            source.openFolder(folder);
            source.db().exec(QStringLiteral("VACUUM INTO ?"), {datafiles::companyDataFile(work.path())});
        }
        db::FolderDatabase company(datafiles::companyDataFileName());
        company.openFolder(work.path());
        db::Database &database = company.db();
        // The raw SQLite handle belongs to the module's own connection, so the raw SQL runs on the
        // same connection as the module.
        sqlite3 *h = database.sqliteHandle();
        const int client = prepareCompany(database, lines, invoices, out);
        // With --server, only the server table is built and printed. None of the local timings
        // below run.
        if (p.isSet(serverOpt)) {
            const auto server = db::ServerInfo::parseConnectionText(qEnvironmentVariable("KORVEL_TEST_PG"));
            // The connection text must parse, or the run stops with a message naming the variable.
            if (!server)
                throw AppError(QStringLiteral("No server: set KORVEL_TEST_PG (scripts/pg-cluster.sh start DIR prints "
                                              "one)."));
            out << runs << " timed runs of each.\n";
            QVector<Timing> timings;
            serverPostings(database, client, lines, runs, *server, timings, out);
            print(timings);
            return 0;
        }
        // The bare posting works on a copy of its own: its writes are not the
        // program's, and on the program's file they would be another
        // writer's between two of its postings.
        QTemporaryDir bareWork;
        // The bare copy is taken after prepareCompany, so it holds the same clients, lines and
        // invoices as the program's copy.
        database.exec(QStringLiteral("VACUUM INTO ?"), {datafiles::companyDataFile(bareWork.path())});
        db::FolderDatabase bareCompany(datafiles::companyDataFileName());
        bareCompany.openFolder(bareWork.path());
        TInvTransDM bareTrans(bareCompany);
        int bareInvId = 0;
        // Voids the bare posting's latest invoice on its own file. An id of 0 means nothing is
        // left to void.
        const auto undoBare = [&] {
            if (bareInvId > 0)
                bareTrans.VoidInvoice(bareInvId, 0, kInvDate);
            bareInvId = 0;
        };
        out << runs << " timed runs of each; working copy in " << work.path() << ".\n\n";

        TInvoiceDM dm(company, BillingContext::fromCompany(database));
        TInvTransDM trans(company);
        int lastInvId = 0;
        // Voids the program's latest invoice. This runs before every load that needs the lines
        // unbilled.
        const auto undoPost = [&] {
            if (lastInvId > 0)
                trans.VoidInvoice(lastInvId, 0, kInvDate);
            lastInvId = 0;
        };
        QVector<Timing> timings;

        // The members of a braced list are evaluated left to right, so timeRuns finishes before
        // the counts in the note are read, and the note shows the last load's row counts.
        timings.append({QStringLiteral("load the client's unbilled lines"), QStringLiteral("TInvoiceDM loaders"),
                        timeRuns(runs, [] {}, [&] { loadInvoice(dm, client); }),
                        QStringLiteral("%1 time lines, %2 expense lines, converted, into memory")
                            .arg(dm.InvTimeLogMem.count())
                            .arg(dm.InvExpensesMem.count())});
        qint64 rawRows = 0;
        // rawRows is set by the last timed run before the note reads it, by the same left-to-right
        // order.
        timings.append({QStringLiteral("load the client's unbilled lines"), QStringLiteral("SQLite C API"),
                        timeRuns(runs, [] {}, [&] { rawRows = rawLoad(h, client); }),
                        QStringLiteral("time-log statement only, %1 rows stepped").arg(rawRows)});

        // The posting's first step alone: its lines' record locks, taken and
        // given back.
        QList<qint64> lineIds;
        // Takes the ids of at most `lines` rows from the last load, fewer if fewer rows are
        // loaded.
        for (int i = 0; i < lines && i < dm.InvTimeLogMem.count(); ++i)
            lineIds << dm.InvTimeLogMem.at(i).integer(QStringLiteral("ID"));
        timings.append({QStringLiteral("lock the %1 lines").arg(lineIds.size()), QStringLiteral("db::RecordLock::rows"),
                        timeRuns(runs, [] {},
                                 [&] {
                                     db::RecordLock::rows(database, QStringLiteral("TimeLog"), lineIds,
                                                          [](qint64) { return QString(); });
                                 }),
                        QStringLiteral("part of the posting below")});

        // Each posting starts from the lines unbilled and loaded again.
        const auto freshLines = [&] {
            undoPost();
            loadInvoice(dm, client);
            tickFirst(dm, lines);
        };
        // The program's posting and the bare one in turn, each from the
        // lines unbilled and loaded again, so that a machine whose speed
        // drifts moves both alike.
        BarePosting bare(bareCompany.db().sqliteHandle());
        Runs programRuns, bareRuns, readRuns, writeRuns, loadPostRuns;
        const auto add = [](Runs &to, const Runs &r) {
            to.ms << r.ms;
            to.cpuMs << r.cpuMs;
        };
        // Each pass runs the program's posting, its load and post, the bare posting, the bare read
        // and the bare writes, in that order, so a drift in speed falls on all of them alike.
        for (int i = 0; i < runs; ++i) {
            add(programRuns, timeRuns(1, freshLines, [&] { lastInvId = dm.PostInvoice(1); }));
            // Here the load and the ticking fall inside the timed part. Only the void comes before
            // it.
            add(loadPostRuns, timeRuns(1, undoPost, [&] {
                    loadInvoice(dm, client);
                    tickFirst(dm, lines);
                    lastInvId = dm.PostInvoice(1);
                }));
            add(bareRuns, timeRuns(1, undoBare, [&] { bareInvId = int(bare.post(client, lines)); }));
            // undoBare voids the bare posting just made. The read alone writes nothing.
            add(readRuns, timeRuns(1, undoBare, [&] { bare.read(client, lines); }));
            // The writes bill the lines this read kept. The next pass's undoBare voids that
            // invoice.
            add(writeRuns, timeRuns(1, [] {}, [&] { bareInvId = int(bare.write(client)); }));
        }
        QVector<double> ratios, writeRatios, loadPostRatios;
        // Run i of the program is divided by run i of the bare postings from the same pass.
        for (int i = 0; i < runs; ++i) {
            ratios << programRuns.ms.at(i) / bareRuns.ms.at(i);
            writeRatios << programRuns.ms.at(i) / writeRuns.ms.at(i);
            loadPostRatios << loadPostRuns.ms.at(i) / bareRuns.ms.at(i);
        }
        timings.append({QStringLiteral("post an invoice of %1 lines").arg(lines), QStringLiteral("TInvoiceDM::PostInvoice"),
                        programRuns,
                        QStringLiteral("the lines' record locks, then one transaction: the lines billed by id, nothing "
                                       "having been written since they were loaded; %1 x the bare posting (median of "
                                       "the runs' ratios)")
                            .arg(medianOf(ratios), 0, 'f', 2)});
        timings.append({QStringLiteral("load and post them"), QStringLiteral("TInvoiceDM loaders + PostInvoice"),
                        loadPostRuns,
                        QStringLiteral("the lines loaded, then posted as above; %1 x the bare posting, which reads "
                                       "and writes the same (median of the runs' ratios)")
                            .arg(medianOf(loadPostRatios), 0, 'f', 2)});
        timings.append({QStringLiteral("post an invoice of %1 lines").arg(lines), QStringLiteral("SQLite C API"), bareRuns,
                        QStringLiteral("bare posting: the lines read, the number, the invoice, its open item and "
                                       "activity row, each line billed; statements prepared once; on a copy of "
                                       "the file of its own")});
        timings.append({QStringLiteral("  its read of the lines"), QStringLiteral("SQLite C API"), readRuns,
                        QStringLiteral("the client's unbilled time logs, expenses and vendor purchases")});
        timings.append({QStringLiteral("  its writes"), QStringLiteral("SQLite C API"), writeRuns,
                        QStringLiteral("the number, the invoice, its items, each line billed, in a transaction; the "
                                       "program's posting %1 x these (median of the runs' ratios)")
                            .arg(medianOf(writeRatios), 0, 'f', 2)});
        // The first posting after the company is opened: a connection of its
        // own, opened anew for each run, its lines loaded on it (untimed).
        Runs firstRuns;
        // Each pass voids the previous invoice, then opens a new connection on the working copy.
        // The connection closes at the end of the pass.
        for (int i = 0; i < runs; ++i) {
            undoPost();
            db::FolderDatabase opened(datafiles::companyDataFileName());
            opened.openFolder(work.path());
            TInvoiceDM first(opened, BillingContext::fromCompany(opened.db()));
            loadInvoice(first, client);
            tickFirst(first, lines);
            add(firstRuns, timeRuns(1, [] {}, [&] { lastInvId = first.PostInvoice(1); }));
        }
        timings.append({QStringLiteral("first post after opening"),
                        QStringLiteral("TInvoiceDM::PostInvoice"), firstRuns,
                        QStringLiteral("the company opened anew on a connection of its own, its lines loaded; "
                                       "%1 ms against the bare writes' %2 ms (goal: 1.5 x those + 10 ms)")
                            .arg(medianOf(firstRuns.ms), 0, 'f', 1)
                            .arg(medianOf(writeRuns.ms), 0, 'f', 1)});
        // Another user's write in between (to another client) leaves the
        // posting to read every line back and compare it with its row as
        // loaded.
        db::FolderDatabase otherUser(datafiles::companyDataFileName());
        otherUser.openFolder(work.path());
        timings.append({QStringLiteral("post an invoice of %1 lines").arg(lines), QStringLiteral("TInvoiceDM::PostInvoice"),
                        timeRuns(
                            runs,
                            [&] {
                                freshLines();
                                // A no-op update on the lowest-id client other than this one. It
                                // is still a write by another connection, made between the load
                                // and the posting.
                                otherUser.db().exec(QStringLiteral("UPDATE Clients SET CltName = CltName WHERE ID = "
                                                                   "(SELECT min(ID) FROM Clients WHERE ID <> ?)"),
                                                    {client});
                            },
                            [&] { lastInvId = dm.PostInvoice(1); }),
                        QStringLiteral("the same after another user wrote meanwhile: each line read back and compared "
                                       "with its row as loaded")});
        // The timer covers a single void of the invoice left by the last posting.
        QElapsedTimer voidTimer;
        voidTimer.start();
        undoPost();
        const double voidMs = voidTimer.nsecsElapsed() / 1e6;
        // This second call finds lastInvId already 0 and does nothing.
        undoPost();
        // One wall time and no CPU times. The empty CPU list prints as "-".
        timings.append({QStringLiteral("void that invoice"), QStringLiteral("TInvTransDM::VoidInvoice"), {{voidMs}, {}},
                        QStringLiteral("one run")});

        // Every invoice's type-1 open item is deleted, so the repair has every invoice to put
        // back.
        const auto dropItems = [&] { database.exec(QStringLiteral("DELETE FROM ArOpen WHERE ApplyToType = 1")); };
        int restored = 0;
        // restored is counted inside the timed part, so the count query is timed along with the
        // repair.
        timings.append({QStringLiteral("repair %1 invoices").arg(invoices), QStringLiteral("TInvoiceDM::FixInvoiceOpenItems"),
                        timeRuns(runs, dropItems,
                                 [&] {
                                     dm.FixInvoiceOpenItems();
                                     restored = database.scalar(QStringLiteral("SELECT count(*) FROM ArOpen WHERE "
                                                                               "ApplyToType = 1")).toInt();
                                 }),
                        QStringLiteral("every invoice lost its item")});
        // Built after timeRuns has returned, so it holds the count from the last run.
        const QString restoredNote = QStringLiteral("%1 items put back").arg(restored);
        timings.last().note += QStringLiteral("; ") + restoredNote;
        // dropItems removes the items again before each raw run, so both repairs start from the
        // same state.
        timings.append({QStringLiteral("repair %1 invoices").arg(invoices), QStringLiteral("SQLite C API"),
                        timeRuns(runs, dropItems, [&] { rawRepair(h); }),
                        QStringLiteral("one INSERT ... SELECT")});
        // No prepare step: the items the last raw repair put back are still there, so nothing is
        // dropped before this repair runs.
        timings.append({QStringLiteral("repair with nothing lost"), QStringLiteral("TInvoiceDM::FixInvoiceOpenItems"),
                        timeRuns(runs, [] {}, [&] { dm.FixInvoiceOpenItems(); }),
                        QStringLiteral("the scan alone")});

        print(timings);
    } catch (const std::exception &e) {
        // Any exception that reaches here ends the program with exit code 1, after its message is
        // printed.
        out << "Failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
