#pragma once

#include "app/CompanyCopy.h"

#include <QDateTime>
#include <QString>
#include <QStringList>

class DbError;
namespace db {
class Database;
class FolderDatabase;
class SideConnection;
} // namespace db

// Builds the company tables in the data folder the company database is
// connected to. Each create operation drops its table when it exists and
// builds it again empty, with its seed rows; a failure raises AppError with
// that table's own message and leaves the table as it was before the call.
class TCreateDM
{
public:
    explicit TCreateDM(db::FolderDatabase &database);

    void CreateArActyTable();
    void CreateArOpenTable();
    void CreateArPymtTable();
    void CreateBankAcctTable();
    void CreateChecksTable();
    void CreateChkDedctTable();
    void CreateClientsTable();
    void CreateCltPhoneTable();
    void CreateCltTypesTable();
    void CreateConPhoneTable();
    void CreateContactsTable();
    void CreateCurrencyTable();
    void CreateDeductsTable();
    void CreateDefaultsTable();
    void CreateEmployeeTable();
    void CreateExpCodesTable();
    void CreateExpensesTable();
    void CreateInvCmtsTable();
    void CreateInvDtlTable();
    void CreateInvoicesTable();
    void CreateInvTypesTable();
    void CreateJobsTable();
    void CreateLanguageTable();
    void CreateMiscInvTable();
    void CreateMiscPayTable();
    void CreateNextNumsTable();
    void CreateTaskCodeTable();
    void CreateTimeLogTable();
    void CreateVendorsTable();
    void CreateVenExpsTable();
    void CreateVersionTable();

    // Every table of a company, in creation order; stops at the first failure.
    void CreateAllTables();
    // The table of that name from the company registry, as its own create
    // operation makes it.
    void CreateTable(const QString &name) { createTable(name); }

    // A table's own failure text (`ownText`), with the error's words added
    // when they tell the user something to act on (a server away or
    // refusing, a full or failing disk).
    static QString createFailure(const QString &ownText, const DbError &e);

    // Makes the data folder (one level) when missing and connects the company
    // database to it, creating the data file there.
    void CreateDataFolder(const QString &folder);
    // Loads the sample company into freshly created tables; a table that
    // cannot be loaded raises AppError with its message.
    void LoadSampleData();
    // Gives every one-project invoice (kinds 3 and 4) the project of its
    // first billed line and every other invoice project 0.
    void FillInvoiceProjects();

    // The "Backup" folder inside the data folder exists or could be made
    // (one level). When not, LastBackupError says why and what to do.
    bool CreateBackupFolder();
    QString BackupFolder() const;
    // The Backup folder of a data folder, or of a server company's location
    // (a folder of its own under the program folder's Backup, named by
    // server, port, database and schema).
    static QString BackupFolderFor(const QString &dataFolder);

    // A copy taken before a version update is kept for good; regular ones
    // are pruned to the newest few.
    enum class BackupKind { Regular, BeforeUpdate };
    // The name of a backup taken at `when`; `sequence` above 1 tells apart
    // copies taken within the same second.
    static QString BackupFileName(const QDateTime &when, BackupKind kind, int sequence = 1);
    // One consistent snapshot of the whole company database, written to a
    // new dated file in the Backup folder; an earlier copy is never
    // replaced. Taken through SQLite, so writers of other connections
    // neither tear it nor wait for it. Returns the file written, or an empty
    // text when the snapshot failed (nothing is left behind then, and
    // LastBackupError says why). A server company's rows are copied one by
    // one, and `rows` hears how many are done; a company file is copied a
    // few megabytes at a time, and `bytes` hears how many are done of all.
    // What backups cut short (killed, or the machine stopped) left in the
    // Backup folder is removed first, when no other backup is under way there.
    using ByteProgress = std::function<void(qint64 bytesDone, qint64 bytesTotal)>;
    QString BackupDatabase(const QDateTime &when, BackupKind kind = BackupKind::Regular,
                           const companycopy::RowProgress &rows = {}, const ByteProgress &bytes = {});
    // Why the last BackupDatabase wrote nothing, or CreateBackupFolder
    // failed, in words (a full disk, a folder that cannot be written, or
    // the engine's own reason).
    const QString &LastBackupError() const { return m_lastBackupError; }
    // The regular backups in the Backup folder, oldest first.
    QStringList RegularBackups() const;
    // Removes the oldest regular backups beyond `keep`. Copies taken before
    // an update, and files of any other name, are never touched.
    void PruneBackups(int keep);
    // The tables of a backup file, read without changing it; empty when it
    // cannot be read or fails its check. The check of a large file takes
    // seconds: `waiting` is called about every tenth of a second meanwhile.
    static QStringList BackupTableNames(const QString &file, const std::function<void()> &waiting = {});
    // Rebuilds the table's indexes one by one and checks it whole, holding
    // the write lock meanwhile. A failure raises "An error occurred
    // Rebuilding: ", then why (the table missing or damaged, or the engine's
    // reason) and what to do about it.
    //
    // With `side`, the work runs there (a connection of its own on another
    // thread) while this thread is called back about every tenth of a
    // second with the steps done (an index built, the check) of the
    // table's steps, and once more at the end: a large table takes seconds,
    // and a screen shows the steps and paints meanwhile.
    using RebuildWaiting = std::function<void(int stepsDone, int steps)>;
    void RebuildTable(const QString &tableName, const QString &description, db::SideConnection *side = nullptr,
                      const RebuildWaiting &waiting = {});

    db::FolderDatabase &database() const { return m_database; }

private:
    void createTable(const QString &name);
    QString backupFailureReason(const QString &engineMessage) const;
    enum class RebuildFault { Missing, Damaged, Unreachable, Engine };
    QString rebuildFailure(const QString &tableName, const QString &description, RebuildFault fault,
                           const QString &engineMessage = QString()) const;
    struct RebuildSteps;
    void rebuildOn(db::Database &database, const QString &tableName, const QString &description,
                   RebuildSteps &steps) const;

    db::FolderDatabase &m_database;
    QString m_lastBackupError;
};
