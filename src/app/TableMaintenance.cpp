/*
 * Drives a backup and a rebuild of the company tables, reporting each step as a line through the
 * AddLine callback. The static lists give each table's files and descriptions for those lines,
 * while TCreateDM does the copying and rebuilding. A backup writes one snapshot, then reports each
 * listed file as saved or not by whether its table is in the snapshot. A rebuild optionally backs
 * up first, rebuilds the tables in list order, and ends with the open-item repair registered
 * through invoicerepair, run on a side connection whenever a screen callback is set.
 */
#include "app/TableMaintenance.h"

#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/SideConnection.h"

#include <QDir>
#include <QElapsedTimer>
#include <QLocale>

namespace invoicerepair {
namespace {
// A function-local static, so the registration exists on first use and is shared by the three
// functions below.
FixOpenItems &registered()
{
    static FixOpenItems fix;
    return fix;
}
} // namespace

void setFixInvoiceOpenItems(FixOpenItems fix)
{
    registered() = std::move(fix);
}

bool hasFixInvoiceOpenItems()
{
    return bool(registered());
}

void fixInvoiceOpenItems(db::FolderDatabase &database)
{
    // With nothing registered, the repair step is skipped without any line or error.
    if (registered())
        registered()(database);
}
} // namespace invoicerepair

namespace {

TableMaintenance::BackupFile file(const char *table, const char *file, const char *description)
{
    return {QString::fromLatin1(table), QString::fromLatin1(file), QString::fromLatin1(description)};
}

// Builds the .dat, .idx and .blb entries for one table: ("Jobs", "Jobs", "Projects", "Memo Data")
// gives Jobs.dat "Projects Data File", Jobs.idx "Projects Indexes" and Jobs.blb "Projects Memo
// Data".
QVector<TableMaintenance::BackupFile> threeFiles(const char *table, const char *base, const char *name,
                                                 const char *memo = "Memo File")
{
    const QString b = QString::fromLatin1(base);
    const QString n = QString::fromLatin1(name);
    return {{QString::fromLatin1(table), b + ".dat", n + " Data File"},
            {QString::fromLatin1(table), b + ".idx", n + " Indexes"},
            {QString::fromLatin1(table), b + ".blb", n + " " + QString::fromLatin1(memo)}};
}

QVector<TableMaintenance::BackupFile> twoFiles(const char *table, const char *base, const char *name)
{
    // Tables without a memo file keep only the data and index entries.
    return threeFiles(table, base, name).mid(0, 2);
}

} // namespace

const QVector<TableMaintenance::BackupFile> &TableMaintenance::backupFiles()
{
    // Built once on first call and kept for the program's life; the order here is the order of the
    // backup's lines.
    static const QVector<BackupFile> files = [] {
        QVector<BackupFile> f;
        // File bases may differ in case from table names (BankAcct against Bankacct); RunBackup
        // compares table names without regard to case.
        f << threeFiles("ArActy", "ArActy", "A/R Activity") << threeFiles("ArOpen", "ArOpen", "A/R Open")
          << threeFiles("ArPymt", "ArPymt", "A/R Payments") << twoFiles("BankAcct", "Bankacct", "Bank Accounts")
          << threeFiles("Checks", "Checks", "Checks") << twoFiles("ChkDedct", "ChkDedct", "Employee Deductions")
          << threeFiles("Clients", "Clients", "Clients") << twoFiles("CltPhone", "CltPhone", "Client Phones")
          << twoFiles("CltTypes", "CltTypes", "Client Types") << threeFiles("Contacts", "Contacts", "Contacts")
          << twoFiles("ConPhone", "ConPhone", "Contact Phones") << twoFiles("Currency", "Currency", "Currency")
          << twoFiles("Defaults", "Defaults", "Defaults") << twoFiles("Deducts", "Deducts", "Deductions")
          << threeFiles("Employee", "Employee", "Employees") << twoFiles("ExpCodes", "ExpCodes", "Expense Codes")
          << threeFiles("Expenses", "Expenses", "Expenses", "Memo Data")
          << threeFiles("Invoices", "Invoices", "Invoices", "Memo Data");
        // The comments table names its files a little differently.
        f << file("InvCmts", "InvCmts.dat", "Invoices Comments File")
          << file("InvCmts", "InvCmts.idx", "Invoices Comments Indexes")
          << file("InvCmts", "InvCmts.blb", "Invoices Comments Memo Data");
        f << threeFiles("Jobs", "Jobs", "Projects", "Memo Data") << twoFiles("Language", "Language", "Invoice Language")
          << twoFiles("NextNums", "NextNums", "Next Invoice Number") << twoFiles("TaskCode", "TaskCode", "Task Codes")
          << threeFiles("TimeLog", "TimeLog", "Time Logs", "Memo Data")
          << threeFiles("MiscInv", "MiscInv", "Misc. Invoices", "Memo Data")
          << threeFiles("MiscPay", "MiscPay", "Misc. Payments", "Memo Data")
          << threeFiles("Vendors", "Vendors", "Vendors", "Memo Data")
          << threeFiles("VenExps", "VenExps", "Vendor Expenses", "Memo Data") << twoFiles("Version", "Version", "Version");
        return f;
    }();
    return files;
}

const QVector<TableMaintenance::RebuildEntry> &TableMaintenance::rebuildTables()
{
    static const QVector<RebuildEntry> tables = [] {
        // These names are passed to RebuildTable and shown in the lines; their order is the
        // rebuild order.
        const char *pairs[][2] = {
            {"ArActy", "A/R Activity"},        {"ArOpen", "A/R Open"},
            {"ArPymt", "A/R Payments"},        {"Bankacct", "Bank Accounts"},
            {"Checks", "Checks"},              {"ChkDedct", "Employee Deductions"},
            {"Clients", "Clients"},            {"CltPhone", "Client Phones"},
            {"CltTypes", "Client Types"},      {"Contacts", "Contacts"},
            {"ConPhone", "Contact Phones"},    {"Currency", "Currency"},
            {"Deducts", "Deductions"},         {"Defaults", "Defaults"},
            {"Employee", "Employees"},         {"ExpCodes", "Expense Codes"},
            {"Expenses", "Expenses"},          {"Invoices", "Invoices"},
            {"InvCmts", "Invoices Comments"},  {"Jobs", "Jobs"},
            {"MiscInv", "Misc. Invoice Info"}, {"MiscPay", "Misc. Payment Info"},
            {"NextNums", "Next Invoice Number"}, {"TaskCode", "Task Codes"},
            {"TimeLog", "Time Logs"},          {"Vendors", "Vendors"},
            {"VenExps", "Vendor Expenses"},    {"Version", "Version"},
        };
        QVector<RebuildEntry> t;
        for (const auto &p : pairs)
            t.append({QString::fromLatin1(p[0]), QString::fromLatin1(p[1])});
        return t;
    }();
    return tables;
}

QString TableMaintenance::stamp(const QDateTime &when)
{
    // Shown on the progress memo as every date is shown: the region's month
    // names.
    return dateentry::toText(when, QStringLiteral("dd-MMM-yyyy hh:mm:ss"));
}

QString TableMaintenance::backupFolderMessage(const QString &folder, const QString &reason)
{
    return QStringLiteral("An error occurred creating Backup folder.\r\nThe folder %1 could not be made: %2")
        .arg(QDir::toNativeSeparators(folder), reason);
}

TableMaintenance::TableMaintenance(TCreateDM &create, AddLine addLine)
    : m_create(create), m_addLine(std::move(addLine))
{
}

void TableMaintenance::add(const QString &line)
{
    // Without a line sink the lines are dropped.
    if (m_addLine)
        m_addLine(line);
}

void TableMaintenance::pump()
{
    if (processEvents)
        processEvents();
}

bool TableMaintenance::RunBackup(TCreateDM::BackupKind kind)
{
    // Cleared first so a failed run never reports the previous run's file or reason.
    m_lastBackup.clear();
    m_failure.clear();
    if (!m_create.CreateBackupFolder()) {
        m_failure = backupFolderMessage(m_create.BackupFolder(), m_create.LastBackupError());
        return false;
    }
    // One snapshot holds every table; the lines then report each table's
    // files as the user knows them.
    m_lastBackup = m_create.BackupDatabase(clock(), kind, rowProgress, byteProgress);
    if (m_lastBackup.isEmpty()) {
        // Nothing was written: one line with the reason, not a line per
        // table file that was never copied.
        const QString folder = QDir::toNativeSeparators(m_create.BackupFolder());
        add(QStringLiteral("No backup could be written in ") + folder + QStringLiteral(": ")
            + m_create.LastBackupError());
        m_failure = QStringLiteral("No backup was made in %1.\r\n%2").arg(folder, m_create.LastBackupError());
        return false;
    }
    // Names of the tables the snapshot actually holds; pump keeps the screen painting while they
    // are read.
    const QStringList saved = TCreateDM::BackupTableNames(m_lastBackup, [this] { pump(); });
    for (const BackupFile &f : backupFiles()) {
        const QString what = f.description + QStringLiteral(" (") + f.file + QStringLiteral(")");
        add(QStringLiteral("Starting Backup of ") + what + QStringLiteral(" @ ") + stamp(clock()));
        pump();
        // A table missing from the snapshot gets a failure line instead, but the run still counts
        // as a written backup.
        if (saved.contains(f.table, Qt::CaseInsensitive))
            add(QStringLiteral("Backup of ") + what + QStringLiteral(" complete @ ") + stamp(clock()));
        else
            add(QStringLiteral("Could not backup ") + what);
    }
    add(QStringLiteral("Backup written to ") + QDir::toNativeSeparators(m_lastBackup));
    // Pruning runs only after a successful write, asking the module to keep KeptBackups (10)
    // regular copies.
    m_create.PruneBackups(KeptBackups);
    return true;
}

void TableMaintenance::RunRebuild(bool backupFirst)
{
    // RunBackup's failure text becomes the exception, so no table is touched when the backup wrote
    // nothing.
    if (backupFirst && !RunBackup())
        throw AppError(m_failure);
    // The rebuild writes through connections of its own: what every write
    // to the company asks first is asked here once.
    m_create.database().db().checkBeforeWriting();
    // A screen waits for each table on its own thread and paints, while a
    // connection of the rebuild's own does the work.
    std::unique_ptr<db::SideConnection> side;
    // A side connection is opened only when a screen wants paints or step progress; otherwise
    // RebuildTable is handed a null connection.
    if (processEvents || stepProgress)
        side = std::make_unique<db::SideConnection>(m_create.database().db());
    for (const RebuildEntry &t : rebuildTables()) {
        const QString what = t.description + QStringLiteral(" (") + t.table + QStringLiteral(".dat)");
        add(QStringLiteral("Starting Build of ") + what + QStringLiteral(" @ ") + stamp(clock()));
        pump();
        // Timed per table, so the milliseconds handed to stepProgress restart at zero for each
        // table.
        QElapsedTimer since;
        since.start();
        m_create.RebuildTable(t.table, t.description, side.get(), [&](int done, int steps) {
            if (stepProgress)
                stepProgress(t.description, done, steps, since.elapsed());
            pump();
        });
        // The complete line follows only a RebuildTable that returned; a thrown AppError ends the
        // loop without it.
        add(QStringLiteral("Build of ") + what + QStringLiteral(" complete @ ") + stamp(clock()));
    }
    // Without a side connection the repair runs directly on the company database.
    if (!side) {
        invoicerepair::fixInvoiceOpenItems(m_create.database());
        return;
    }
    // The repair reads every invoice: on a connection of its own there too,
    // made and closed on the side thread.
    const QString folder = m_create.database().folder();
    // Folder and session are taken out before the side thread runs, so the side opens its own
    // FolderDatabase of the company data file instead of sharing this one.
    const db::Session session = m_create.database().session();
    side->run(
        [&](db::Database &) {
            db::FolderDatabase company(datafiles::companyDataFileName(), session);
            company.openFolder(folder);
            invoicerepair::fixInvoiceOpenItems(company);
        },
        [this] { pump(); });
}
