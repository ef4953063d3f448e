#pragma once

#include "app/CreateDM.h"

#include <QDateTime>
#include <QString>
#include <QVector>
#include <functional>

namespace db {
class FolderDatabase;
}

// The receivable repair that ends a rebuild belongs to invoicing; it is
// registered here when invoicing is linked in, so the rebuild runs it
// without depending on it.
namespace invoicerepair {
using FixOpenItems = std::function<void(db::FolderDatabase &)>;
void setFixInvoiceOpenItems(FixOpenItems fix);
bool hasFixInvoiceOpenItems();
void fixInvoiceOpenItems(db::FolderDatabase &database);
} // namespace invoicerepair

// The progress of a backup or a rebuild, one line per step, with the texts
// the maintenance screens show.
class TableMaintenance
{
public:
    struct BackupFile
    {
        QString table;
        QString file;
        QString description;
    };
    struct RebuildEntry
    {
        QString table;
        QString description;
    };
    static const QVector<BackupFile> &backupFiles();
    static const QVector<RebuildEntry> &rebuildTables();
    static QString stamp(const QDateTime &when);

    // The Backup folder could not be made: where, why and what to do.
    static QString backupFolderMessage(const QString &folder, const QString &reason);
    static QString finishedBackupMessage() { return QStringLiteral("Finished Backup"); }
    static QString finishedRebuildMessage() { return QStringLiteral("Finished Rebuild"); }

    using AddLine = std::function<void(const QString &)>;
    TableMaintenance(TCreateDM &create, AddLine addLine);

    // Called after each "Starting" line, and about every tenth of a second
    // while a table is rebuilt, so a screen can repaint. With it set, each
    // table is rebuilt on a connection of its own on another thread
    // (db::SideConnection) while this thread waits and calls it.
    std::function<void()> processEvents;
    // Hears the rows a backup has copied when it copies them one by one
    // (a server company's); a screen shows them and repaints.
    companycopy::RowProgress rowProgress;
    // Hears the bytes a backup of a company file has copied of all.
    TCreateDM::ByteProgress byteProgress;
    // Hears, while a table is rebuilt, which table (its description), the
    // steps done of its steps (an index each, then the check) and the
    // milliseconds since it began.
    std::function<void(const QString &description, int stepsDone, int steps, qint64 ms)> stepProgress;
    std::function<QDateTime()> clock = [] { return QDateTime::currentDateTime(); };

    // How many regular backups a company keeps; copies taken before a
    // version update are kept besides, for good.
    static constexpr int KeptBackups = 10;

    // True only when a backup file was written (LastBackupFile): each run
    // writes a new dated file and never replaces an earlier one. False when
    // the Backup folder cannot be made (nothing is copied then) or the copy
    // could not be written; BackupFailure says why.
    bool RunBackup(TCreateDM::BackupKind kind = TCreateDM::BackupKind::Regular);
    // The file the last backup wrote; empty when it could not be written.
    const QString &LastBackupFile() const { return m_lastBackup; }
    // What the user is told of a backup that wrote nothing.
    const QString &BackupFailure() const { return m_failure; }
    // Rebuilds every table and then repairs the invoices' open items; the
    // first failure raises its AppError and ends the run. With `backupFirst`
    // a backup runs before, and a backup that writes nothing raises its
    // failure instead of rebuilding unprotected.
    void RunRebuild(bool backupFirst);

private:
    void add(const QString &line);
    void pump();

    TCreateDM &m_create;
    AddLine m_addLine;
    QString m_lastBackup;
    QString m_failure;
};
