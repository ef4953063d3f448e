#include "app/CreateDM.h"

#include "app/SampleData.h"
#include "platform/core/Errors.h"
#include "platform/core/SaveFile.h"
#include "platform/db/FolderDatabase.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>

#include <cerrno>
#include <cstring>
#include <sys/stat.h>

namespace {

struct LoadStep
{
    const char *table;
    const char *failMessage;
    QVector<Record> (*rows)();
};

const LoadStep kLoadSteps[] = {
    {"ArActy", "Could not load A/R Activity (aracty.dat) Table", sampledata::arActy},
    {"ArOpen", "Could not load A/R (aropen.dat) Table", sampledata::arOpen},
    {"ArPymt", "Could not load A/R Payments (arpymt.dat) Table", sampledata::arPymt},
    {"BankAcct", "Could not load Checking Accounts (bankacct.dat) Table", sampledata::bankAccts},
    {"Clients", "Could not load Clients (clients.dat) Table", sampledata::clients},
    {"CltPhone", "Could not load Client Phones (cltphone.dat) Table", sampledata::cltPhones},
    {"CltTypes", "Could not load Client Types (clttypes.dat) Table", sampledata::cltTypes},
    {"ConPhone", "Could not load Contact Phones (conphone.dat) Table", sampledata::conPhones},
    {"Contacts", "Could not load Contacts (contacts.dat) Table", sampledata::contacts},
    {"Employee", "Could not load Employees (employee.dat) Table", sampledata::employees},
    {"ExpCodes", "Could not load Expense Codes (expcodes.dat) Table", sampledata::expCodes},
    {"Expenses", "Could not load Expenses (expenses.dat) Table", sampledata::expenses},
    {"Invoices", "Could not load Invoices (invoices.dat) Table", sampledata::invoices},
    {"Jobs", "Could not load Projects (jobs.dat) Table", sampledata::jobs},
    {"NextNums", "Could not load Current Invoice Numbers (nextnums.dat) Table", sampledata::nextNums},
    {"TaskCode", "Could not load Task Codes (taskcode.dat) Table", sampledata::taskCodes},
    {"TimeLog", "Could not load Time Logs (timelog.dat) Table", sampledata::timeLogs},
    {"Vendors", "Could not load Vendors (vendors.dat) Table", sampledata::vendors},
    {"VenExps", "Could not load Vendor Expenses (venexps.dat) Table", sampledata::venExps},
};

// Each group clears both flags of one table; a failure ends that group only.
const char *const kFlagGroups[][2] = {
    {"UPDATE TimeLog SET NonBillable = 0 WHERE ID >= 0", "UPDATE TimeLog SET DontShowOnInvoice = 0 WHERE ID >= 0"},
    {"UPDATE Expenses SET NonBillable = 0 WHERE ID >= 0", "UPDATE Expenses SET DontShowOnInvoice = 0 WHERE ID >= 0"},
    {"UPDATE VenExps SET NonBillable = 0 WHERE ID >= 0", "UPDATE VenExps SET DontShowOnInvoice = 0 WHERE ID >= 0"},
};

// An invoice's first billed line: the first of its time logs, else of its
// expenses, else of its vendor expenses; the project of that line (0 when
// it names none).
QString firstBilledLineJob()
{
    QString cases;
    for (const char *table : {"TimeLog", "Expenses", "VenExps"}) {
        const QString lines = QStringLiteral("FROM %1 l WHERE l.InvID = Invoices.ID").arg(QLatin1String(table));
        cases += QStringLiteral(" WHEN EXISTS (SELECT 1 %1) THEN (SELECT COALESCE(l.JobID, 0) %1 ORDER BY l.ID LIMIT 1)")
                     .arg(lines);
    }
    return QStringLiteral("CASE") + cases + QStringLiteral(" ELSE 0 END");
}

// Makes the folder (one level) unless it is there; DbError naming the
// folder and why it could not be made.
void makeFolder(const QString &folder)
{
    if (QFileInfo(folder).isDir())
        return;
    const QString shown = QDir::toNativeSeparators(QDir::cleanPath(QFileInfo(folder).absoluteFilePath()));
    const QString parent = QDir::toNativeSeparators(QFileInfo(shown).absolutePath());
    if (::mkdir(QFile::encodeName(folder).constData(), 0777) == 0)
        return;
    QString why;
    switch (errno) {
    case EEXIST: why = QStringLiteral("a file of that name is in the way."); break;
    case ENOENT: why = QStringLiteral("the folder %1 it would go in does not exist.").arg(parent); break;
    case EACCES:
    case EPERM:
    case EROFS: why = QStringLiteral("the folder %1 it would go in cannot be written to.").arg(parent); break;
    default:
        // A full disk, and any other, in the words every disk failure is
        // told in.
        why = korvel::fileWriteCause(errno);
    }
    throw DbError(QStringLiteral("The folder %1 could not be made: %2").arg(shown, why));
}
} // namespace

void TCreateDM::CreateDataFolder(const QString &folder)
{
    if (!db::isServerLocation(folder))
        makeFolder(folder);
    m_database.close();
    m_database.createInFolder(folder);
}

void TCreateDM::LoadSampleData()
{
    db::Database &database = m_database.db();
    for (const LoadStep &step : kLoadSteps) {
        // A table is loaded whole or not at all; the tables before it keep
        // their rows when a later one fails.
        try {
            db::Transaction tx(database);
            database.insertRows(QString::fromLatin1(step.table), step.rows());
            tx.commit();
        } catch (const DbError &e) {
            throw AppError(createFailure(QString::fromLatin1(step.failMessage), e));
        } catch (const std::exception &) {
            throw AppError(QString::fromLatin1(step.failMessage));
        }
    }

    FillInvoiceProjects();

    for (const auto &group : kFlagGroups) {
        try {
            for (const char *statement : group)
                database.exec(QString::fromLatin1(statement));
        } catch (const DbError &) {
            // Rows keep empty flags, which every reader takes as false.
        }
    }
}

void TCreateDM::FillInvoiceProjects()
{
    // One statement for every invoice: no round trip per invoice.
    m_database.db().exec(
        QStringLiteral("UPDATE Invoices SET JobId = CASE WHEN TypeInvoice IN (3, 4) THEN %1 ELSE 0 END")
            .arg(firstBilledLineJob()));
}
