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

// The writes of one posting, made straight through SQLite: the number, the
// invoice, its open item and activity row, and each line billed by id.
void rawPost(sqlite3 *h, const TInvoiceDM &dm, int client, int lines)
{
    execRaw(h, "BEGIN IMMEDIATE");
    Stmt next(h, "UPDATE NextNums SET NextInvNo = COALESCE(NextInvNo, 0) + 1 RETURNING NextInvNo");
    int invNo = 0;
    if (sqlite3_step(next.get()) == SQLITE_ROW)
        invNo = sqlite3_column_int(next.get(), 0);
    while (sqlite3_step(next.get()) == SQLITE_ROW) {
    }
    sqlite3_reset(next.get());
    qint64 total = 0;
    for (int i = 0; i < lines && i < dm.InvTimeLogMem.count(); ++i)
        total += dm.InvTimeLogMem.at(i).money(QStringLiteral("AmtBilled")).raw();
    const QByteArray date = kInvDate.toString(Qt::ISODate).toLatin1();
    const QByteArray docNo = QString::asprintf("%06d", invNo).toLatin1();
    Stmt inv(h, "INSERT INTO Invoices (InvNo, InvDate, TypeInvoice, CltId, JobId, TimeLogAmt, TimeLogTaxAmt, "
                "ExpensesAmt, ExpensesTaxAmt, InvAmt, TaxAmt, DepositAmt, Balance, Voided, CurrencyId, ExchangeRate, "
                "InvTypeId, DueDate) VALUES (?, ?, 1, ?, 0, ?, 0, 0, 0, ?, 0, 0, ?, 0, 1, 1.0, 0, '1899-12-30')");
    sqlite3_bind_int(inv.get(), 1, invNo);
    sqlite3_bind_text(inv.get(), 2, date.constData(), -1, SQLITE_STATIC);
    sqlite3_bind_int(inv.get(), 3, client);
    for (int p : {4, 5, 6})
        sqlite3_bind_int64(inv.get(), p, total);
    inv.run();
    const qint64 invId = sqlite3_last_insert_rowid(h);
    for (const char *table : {"ArOpen", "ArActy"}) {
        const bool open = qstrcmp(table, "ArOpen") == 0;
        const QByteArray sql = QStringLiteral("INSERT INTO %1 (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, "
                                              "ApplyToID, ApplyToType, Amt, %2CashAmt, DiscAmt, AdjAmt, CurrencyId, "
                                              "ExchangeRate) VALUES (?, ?, '1899-12-30', 1, ?, ?, ?, 1, ?, %3 0, 0, 0, "
                                              "1, 1.0)")
                                   .arg(QString::fromLatin1(table), open ? QStringLiteral("Balance, ") : QString(),
                                        open ? QStringLiteral("?6,") : QString())
                                   .toUtf8();
        Stmt s(h, sql.constData());
        sqlite3_bind_int(s.get(), 1, client);
        sqlite3_bind_text(s.get(), 2, date.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s.get(), 3, docNo.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_text(s.get(), 4, docNo.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(s.get(), 5, invId);
        sqlite3_bind_int64(s.get(), 6, total);
        s.run();
    }
    Stmt line(h, "UPDATE TimeLog SET Descr = ?, NoHoursBilled = ?, BillingRate = ?, RateBilled = ?, BillingAmt = ?, "
                 "AmtBilled = ?, TaxRateBilled = ?, BillingTaxAmt = ?, TaxAmtBilled = ?, InvID = ?, DateBilled = ?, "
                 "Billed = 1, BillingCurrencyId = 1, BillingExchangeRate = 1.0 WHERE ID = ? AND COALESCE(Billed, 0) = 0");
    for (int i = 0; i < lines && i < dm.InvTimeLogMem.count(); ++i) {
        const db::Row r = dm.InvTimeLogMem.at(i);
        const QByteArray descr = r.text(QStringLiteral("Descr")).toUtf8();
        sqlite3_bind_text(line.get(), 1, descr.constData(), int(descr.size()), SQLITE_TRANSIENT);
        sqlite3_bind_double(line.get(), 2, r.real(QStringLiteral("NoHoursBilled")));
        sqlite3_bind_double(line.get(), 3, r.real(QStringLiteral("BillingRate")));
        sqlite3_bind_double(line.get(), 4, r.real(QStringLiteral("RateBilled")));
        sqlite3_bind_int64(line.get(), 5, r.money(QStringLiteral("BillingAmt")).raw());
        sqlite3_bind_int64(line.get(), 6, r.money(QStringLiteral("AmtBilled")).raw());
        sqlite3_bind_double(line.get(), 7, r.real(QStringLiteral("TaxRateBilled")));
        sqlite3_bind_int64(line.get(), 8, r.money(QStringLiteral("BillingTaxAmt")).raw());
        sqlite3_bind_int64(line.get(), 9, r.money(QStringLiteral("TaxAmtBilled")).raw());
        sqlite3_bind_int64(line.get(), 10, invId);
        sqlite3_bind_text(line.get(), 11, date.constData(), -1, SQLITE_STATIC);
        sqlite3_bind_int64(line.get(), 12, r.integer(QStringLiteral("ID")));
        line.run();
        if (sqlite3_changes(h) != 1)
            throw DbError(QStringLiteral("A line was billed already."));
    }
    execRaw(h, "COMMIT");
}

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
        timings.append({QStringLiteral("post an invoice of %1 lines").arg(lines), QStringLiteral("TInvoiceDM::PostInvoice"),
                        timeRuns(runs, freshLines, [&] { lastInvId = dm.PostInvoice(1); }),
                        QStringLiteral("the lines' record locks, then one transaction: the lines billed by id, nothing "
                                       "having been written since they were loaded")});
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
        timings.append({QStringLiteral("post an invoice of %1 lines").arg(lines), QStringLiteral("SQLite C API"),
                        timeRuns(
                            runs, freshLines,
                            [&] {
                                rawPost(h, dm, client, lines);
                                lastInvId = database.scalar(QStringLiteral("SELECT max(ID) FROM Invoices")).toInt();
                            }),
                        QStringLiteral("the same writes, statements prepared once")});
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
