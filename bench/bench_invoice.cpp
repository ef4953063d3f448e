// Times invoicing on a large generated company: loading and posting one
// invoice of many lines, and the open-item repair over many invoices. Each
// runs through the invoice data module and, beside it, as the raw SQL that
// makes the same writes on the same connection, so the module's own cost can
// be told from the engine's. Works on a copy of the generated data file.

#include "BenchCompany.h"
#include "BenchStats.h"
#include "app/DataFiles.h"
#include "billing/BillingContext.h"
#include "billing/InvTransDM.h"
#include "billing/InvoiceDM.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/RecordLock.h"

#include <QCommandLineParser>
#include <QCoreApplication>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QProcess>
#include <QTemporaryDir>
#include <QTextStream>

#include <sqlite3.h>

#include <algorithm>
#include <cstdio>
#include <string>
#include <vector>
#include <ctime>
#include <functional>

namespace {

const QDate kInvDate(2030, 1, 15);

// Each run's wall time, and the CPU time of this thread (user and system,
// the kernel's lock bookkeeping included), which a busy machine moves less
// than the wall time: waiting for the disk or for a processor is not in it.
struct Runs
{
    QVector<double> ms;
    QVector<double> cpuMs;
};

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
    Runs r;
    QElapsedTimer t;
    for (int i = 0; i < runs; ++i) {
        prepare();
        const double cpu = threadCpuMs();
        t.start();
        once();
        r.ms.append(t.nsecsElapsed() / 1e6);
        r.cpuMs.append(threadCpuMs() - cpu);
    }
    return r;
}

class Stmt
{
public:
    Stmt(sqlite3 *h, const char *sql)
    {
        if (sqlite3_prepare_v2(h, sql, -1, &m_stmt, nullptr) != SQLITE_OK)
            throw DbError(QStringLiteral("Could not prepare %1: %2").arg(QString::fromUtf8(sql), QString::fromUtf8(sqlite3_errmsg(h))));
    }
    ~Stmt() { sqlite3_finalize(m_stmt); }
    sqlite3_stmt *get() const { return m_stmt; }
    void run()
    {
        const int rc = sqlite3_step(m_stmt);
        if (rc != SQLITE_DONE && rc != SQLITE_ROW)
            throw DbError(QStringLiteral("Step failed: %1").arg(QString::fromUtf8(sqlite3_errmsg(sqlite3_db_handle(m_stmt)))));
        sqlite3_reset(m_stmt);
    }

private:
    sqlite3_stmt *m_stmt = nullptr;
};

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
    const int client = topUpUnbilledTimeLogs(database, lines);
    database.exec(QStringLiteral("UPDATE Clients SET Active = 1"));

    int have = database.scalar(QStringLiteral("SELECT count(*) FROM Invoices")).toInt();
    if (have == 0)
        throw DbError(QStringLiteral("The company has no invoices to copy."));
    QStringList cols = database.columnNames(QStringLiteral("Invoices"));
    cols.removeAll(QStringLiteral("ID"));
    QStringList select = cols;
    while (have < invoices) {
        const int maxNo = database.scalar(QStringLiteral("SELECT max(InvNo) FROM Invoices")).toInt();
        for (QString &c : select)
            if (c == QLatin1String("InvNo"))
                c = QStringLiteral("InvNo + %1").arg(maxNo);
        database.exec(QStringLiteral("INSERT INTO Invoices (%1) SELECT %2 FROM Invoices ORDER BY ID LIMIT ?")
                          .arg(cols.join(QStringLiteral(", ")), select.join(QStringLiteral(", "))),
                      {invoices - have});
        select = cols;
        have = database.scalar(QStringLiteral("SELECT count(*) FROM Invoices")).toInt();
    }
    if (have > invoices)
        database.exec(QStringLiteral("DELETE FROM Invoices WHERE ID > (SELECT ID FROM Invoices ORDER BY ID LIMIT 1 "
                                     "OFFSET ?)"),
                      {invoices - 1});
    // Every invoice owes money, so every one of them is the repair's work.
    database.exec(QStringLiteral("UPDATE Invoices SET Voided = 0, Balance = InvAmt + TaxAmt WHERE InvAmt + TaxAmt <> 0"));
    database.exec(QStringLiteral("UPDATE Invoices SET Balance = 10000 WHERE COALESCE(Balance, 0) = 0"));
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
    dm.NewInvoiceHeader();
    dm.InvHdrMem.setValue(QStringLiteral("CltId"), client);
    dm.InvHdrMem.setValue(QStringLiteral("InvDate"), kInvDate);
    dm.LoadUnbilledTimeLogs(client, 0, QDate(), false);
    dm.LoadUnbilledExpenses(client, 0, QDate());
}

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
        sqlite3_stmt *t = m_time.get();
        for (int c = 0; c < sqlite3_column_count(t); ++c) {
            const char *name = sqlite3_column_name(t, c);
            for (int k = 0; k < int(std::size(kFrom)); ++k)
                if (sqlite3_stricmp(name, kFrom[k]) == 0 && m_at[k] < 0)
                    m_at[k] = c;
        }
        for (int k = 0; k < int(std::size(kFrom)); ++k)
            if (m_at[k] < 0)
                throw DbError(QStringLiteral("TimeLog has no column %1.").arg(QString::fromLatin1(kFrom[k])));
    }

    // Returns the new invoice's id.
    qint64 post(int client, int lines)
    {
        m_begin.run();
        read(client, lines);
        return write(client, false);
    }

    // The lines alone, read as the posting reads them.
    void read(int client, int lines)
    {
        m_lines.clear();
        readLines(m_time.get(), client, lines);
        readLines(m_expenses.get(), client, 0);
        readLines(m_vendor.get(), client, 0);
    }

    // The writes alone, of the lines read last, in a transaction of their
    // own unless one is open.
    qint64 write(int client, bool begin = true)
    {
        if (begin)
            m_begin.run();
        sqlite3_stmt *next = m_next.get();
        int invNo = 0;
        if (sqlite3_step(next) == SQLITE_ROW)
            invNo = sqlite3_column_int(next, 0);
        while (sqlite3_step(next) == SQLITE_ROW) {
        }
        sqlite3_reset(next);
        sqlite3_int64 total = 0;
        for (const Line &l : m_lines)
            total += l.amount;
        char docNo[16];
        std::snprintf(docNo, sizeof docNo, "%06d", invNo);

        sqlite3_stmt *inv = m_invoice.get();
        sqlite3_bind_int(inv, 1, invNo);
        sqlite3_bind_text(inv, 2, kDate, -1, SQLITE_STATIC);
        sqlite3_bind_int(inv, 3, client);
        for (int p : {4, 5, 6})
            sqlite3_bind_int64(inv, p, total);
        m_invoice.run();
        const sqlite3_int64 invId = sqlite3_last_insert_rowid(m_h);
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
            if (sqlite3_changes(m_h) != 1)
                throw DbError(QStringLiteral("A line has gone."));
        }
        m_commit.run();
        return invId;
    }

private:
    static constexpr const char *kDate = "2030-01-15";
    static constexpr const char *kFrom[] = {"ID", "Descr", "NoHours", "BillingRate", "BillingAmt", "BillingTaxRate",
                                            "BillingTaxAmt"};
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
        sqlite3_bind_int(s, 1, client);
        const int cols = sqlite3_column_count(s);
        int row = 0;
        while (sqlite3_step(s) == SQLITE_ROW) {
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
            if (row++ < keep) {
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
    int m_at[std::size(kFrom)] = {-1, -1, -1, -1, -1, -1, -1};
    std::vector<Line> m_lines;
    sqlite3_int64 m_touched = 0;
};

// The loader's statement stepped straight through SQLite, reading each column.
qint64 rawLoad(sqlite3 *h, int client)
{
    Stmt s(h, "SELECT TimeLog.*, Employee.Initials, Employee.EmpName FROM TimeLog LEFT JOIN Employee ON "
              "TimeLog.EmpId = Employee.ID WHERE (TimeLog.Billed IS NULL OR TimeLog.Billed = 0) AND TimeLog.CltId = ? "
              "ORDER BY TimeLog.LogDate, TimeLog.ID");
    sqlite3_bind_int(s.get(), 1, client);
    qint64 rows = 0;
    const int cols = sqlite3_column_count(s.get());
    while (sqlite3_step(s.get()) == SQLITE_ROW) {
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
    execRaw(h, "BEGIN IMMEDIATE");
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
    QCoreApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Times invoice posting and the open-item repair on a generated company."));
    p.addHelpOption();
    const QCommandLineOption folderOpt({"d", "data"}, "Generated data folder (default /tmp/korvel-bench); made by "
                                                      "bench_generate when it has no data file.",
                                       "folder", QStringLiteral("/tmp/korvel-bench"));
    const QCommandLineOption runsOpt({"r", "runs"}, "Timed runs of each operation (default 5).", "count", "5");
    const QCommandLineOption linesOpt("lines", "Lines on the posted invoice (default 1000).", "count", "1000");
    const QCommandLineOption invoicesOpt("invoices", "Invoices the repair goes over (default 100000).", "count",
                                         "100000");
    p.addOptions({folderOpt, runsOpt, linesOpt, invoicesOpt});
    p.process(app);

    QTextStream out(stdout);
    try {
        const int runs = qMax(1, p.value(runsOpt).toInt());
        const int lines = qMax(1, p.value(linesOpt).toInt());
        const int invoices = qMax(1, p.value(invoicesOpt).toInt());
        const QString folder = p.value(folderOpt);
        if (!QFileInfo::exists(datafiles::companyDataFile(folder))) {
            out << "No data in " << folder << ": running bench_generate first.\n";
            out.flush();
            const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_generate");
            if (QProcess::execute(generator, {QStringLiteral("-o"), folder}) != 0)
                throw DbError(QStringLiteral("bench_generate failed."));
        }

        // A copy, so that the generated company stays as it was made.
        QTemporaryDir work;
        {
            db::FolderDatabase source(datafiles::companyDataFileName());
            source.openFolder(folder);
            source.db().exec(QStringLiteral("VACUUM INTO ?"), {datafiles::companyDataFile(work.path())});
        }
        db::FolderDatabase company(datafiles::companyDataFileName());
        company.openFolder(work.path());
        db::Database &database = company.db();
        sqlite3 *h = database.sqliteHandle();
        const int client = prepareCompany(database, lines, invoices, out);
        // The bare posting works on a copy of its own: its writes are not the
        // program's, and on the program's file they would be another
        // writer's between two of its postings.
        QTemporaryDir bareWork;
        database.exec(QStringLiteral("VACUUM INTO ?"), {datafiles::companyDataFile(bareWork.path())});
        db::FolderDatabase bareCompany(datafiles::companyDataFileName());
        bareCompany.openFolder(bareWork.path());
        TInvTransDM bareTrans(bareCompany);
        int bareInvId = 0;
        const auto undoBare = [&] {
            if (bareInvId > 0)
                bareTrans.VoidInvoice(bareInvId, 0, kInvDate);
            bareInvId = 0;
        };
        out << runs << " timed runs of each; working copy in " << work.path() << ".\n\n";

        TInvoiceDM dm(company, BillingContext::fromCompany(database));
        TInvTransDM trans(company);
        int lastInvId = 0;
        const auto undoPost = [&] {
            if (lastInvId > 0)
                trans.VoidInvoice(lastInvId, 0, kInvDate);
            lastInvId = 0;
        };
        QVector<Timing> timings;

        timings.append({QStringLiteral("load the client's unbilled lines"), QStringLiteral("TInvoiceDM loaders"),
                        timeRuns(runs, [] {}, [&] { loadInvoice(dm, client); }),
                        QStringLiteral("%1 time lines, %2 expense lines, converted, into memory")
                            .arg(dm.InvTimeLogMem.count())
                            .arg(dm.InvExpensesMem.count())});
        qint64 rawRows = 0;
        timings.append({QStringLiteral("load the client's unbilled lines"), QStringLiteral("SQLite C API"),
                        timeRuns(runs, [] {}, [&] { rawRows = rawLoad(h, client); }),
                        QStringLiteral("time-log statement only, %1 rows stepped").arg(rawRows)});

        // The posting's first step alone: its lines' record locks, taken and
        // given back.
        QList<qint64> lineIds;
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
        for (int i = 0; i < runs; ++i) {
            add(programRuns, timeRuns(1, freshLines, [&] { lastInvId = dm.PostInvoice(1); }));
            add(loadPostRuns, timeRuns(1, undoPost, [&] {
                    loadInvoice(dm, client);
                    tickFirst(dm, lines);
                    lastInvId = dm.PostInvoice(1);
                }));
            add(bareRuns, timeRuns(1, undoBare, [&] { bareInvId = int(bare.post(client, lines)); }));
            add(readRuns, timeRuns(1, undoBare, [&] { bare.read(client, lines); }));
            add(writeRuns, timeRuns(1, [] {}, [&] { bareInvId = int(bare.write(client)); }));
        }
        QVector<double> ratios, writeRatios, loadPostRatios;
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
                                otherUser.db().exec(QStringLiteral("UPDATE Clients SET CltName = CltName WHERE ID = "
                                                                   "(SELECT min(ID) FROM Clients WHERE ID <> ?)"),
                                                    {client});
                            },
                            [&] { lastInvId = dm.PostInvoice(1); }),
                        QStringLiteral("the same after another user wrote meanwhile: each line read back and compared "
                                       "with its row as loaded")});
        QElapsedTimer voidTimer;
        voidTimer.start();
        undoPost();
        const double voidMs = voidTimer.nsecsElapsed() / 1e6;
        undoPost();
        timings.append({QStringLiteral("void that invoice"), QStringLiteral("TInvTransDM::VoidInvoice"), {{voidMs}, {}},
                        QStringLiteral("one run")});

        const auto dropItems = [&] { database.exec(QStringLiteral("DELETE FROM ArOpen WHERE ApplyToType = 1")); };
        int restored = 0;
        timings.append({QStringLiteral("repair %1 invoices").arg(invoices), QStringLiteral("TInvoiceDM::FixInvoiceOpenItems"),
                        timeRuns(runs, dropItems,
                                 [&] {
                                     dm.FixInvoiceOpenItems();
                                     restored = database.scalar(QStringLiteral("SELECT count(*) FROM ArOpen WHERE "
                                                                               "ApplyToType = 1")).toInt();
                                 }),
                        QStringLiteral("every invoice lost its item")});
        const QString restoredNote = QStringLiteral("%1 items put back").arg(restored);
        timings.last().note += QStringLiteral("; ") + restoredNote;
        timings.append({QStringLiteral("repair %1 invoices").arg(invoices), QStringLiteral("SQLite C API"),
                        timeRuns(runs, dropItems, [&] { rawRepair(h); }),
                        QStringLiteral("one INSERT ... SELECT")});
        timings.append({QStringLiteral("repair with nothing lost"), QStringLiteral("TInvoiceDM::FixInvoiceOpenItems"),
                        timeRuns(runs, [] {}, [&] { dm.FixInvoiceOpenItems(); }),
                        QStringLiteral("the scan alone")});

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
    } catch (const std::exception &e) {
        out << "Failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
