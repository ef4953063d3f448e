#include "app/CreateDM.h"

#include "app/DataFiles.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <memory>

bool TCreateDM::CreateBackupFolder()
{
    const QString folder = m_database.folder();
    if (folder.isEmpty() || !QFileInfo(folder).isDir())
        return false;
    QDir dir(folder);
    return dir.exists(QStringLiteral("Backup")) ? QFileInfo(BackupFolder()).isDir() : dir.mkdir(QStringLiteral("Backup"));
}

QString TCreateDM::BackupFolder() const
{
    return QDir(m_database.folder()).filePath(QStringLiteral("Backup"));
}

bool TCreateDM::BackupDatabase()
{
    const QString target = datafiles::companyDataFile(BackupFolder());
    const QString partial = target + QStringLiteral(".") + QUuid::createUuid().toString(QUuid::Id128) + QStringLiteral(".part");
    try {
        // VACUUM INTO reads inside one transaction: the copy is the database
        // as it stood at one moment, whatever other connections write.
        m_database.db().exec(QStringLiteral("VACUUM INTO ?"), {partial});
    } catch (const KorvelError &) {
        QFile::remove(partial);
        return false;
    }
    // The earlier backup goes only once the new one is complete.
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    if (QFileInfo::exists(target) && !QFile::remove(target)) {
        QFile::remove(partial);
        return false;
    }
    return QFile::rename(partial, target);
}

bool TCreateDM::BackupHoldsTable(const QString &tableName)
{
    const QString file = datafiles::companyDataFile(BackupFolder());
    if (!QFileInfo::exists(file))
        return false;
    try {
        std::unique_ptr<db::Database> backup = db::Database::open(file, m_database.session());
        return backup->tableExists(tableName);
    } catch (const KorvelError &) {
        return false;
    }
}

void TCreateDM::RebuildTable(const QString &tableName, const QString &description)
{
    try {
        db::Database &database = m_database.db();
        if (!database.tableExists(tableName))
            throw DbError(QStringLiteral("no such table"));
        // The write lock keeps every other writer out while the table is
        // rebuilt, as the exclusive open did.
        db::Transaction tx(database);
        database.exec(QStringLiteral("REINDEX %1").arg(db::quoteIdentifier(tableName)));
        const RecordSet result =
            database.query(QStringLiteral("PRAGMA integrity_check(%1)").arg(db::quoteIdentifier(tableName)));
        if (result.size() != 1 || result.front().value(0).toString() != QLatin1String("ok"))
            throw DbError(QStringLiteral("integrity check failed"));
        tx.commit();
    } catch (const KorvelError &) {
        throw AppError(QStringLiteral("An error occurred Rebuilding: ") + description + QStringLiteral("(") + tableName
                       + QStringLiteral(")"));
    }
}
