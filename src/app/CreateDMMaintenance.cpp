#include "app/CreateDM.h"

#include "app/DataFiles.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/Schema.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QUuid>
#include <sqlite3.h>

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
    // The earlier copy is kept aside until the new one is in its place.
    const QString earlier = target + QStringLiteral(".old");
    QFile::remove(earlier);
    const bool hadEarlier = QFileInfo::exists(target);
    if (hadEarlier && !QFile::rename(target, earlier)) {
        QFile::remove(partial);
        return false;
    }
    QFile::remove(target + QStringLiteral("-wal"));
    QFile::remove(target + QStringLiteral("-shm"));
    if (!QFile::rename(partial, target)) {
        QFile::remove(partial);
        if (hadEarlier)
            QFile::rename(earlier, target);
        return false;
    }
    QFile::remove(earlier);
    return true;
}

QStringList TCreateDM::BackupTableNames()
{
    QStringList names;
    const QByteArray file = datafiles::companyDataFile(BackupFolder()).toUtf8();
    if (!QFileInfo::exists(QString::fromUtf8(file)))
        return names;
    sqlite3 *handle = nullptr;
    if (sqlite3_open_v2(file.constData(), &handle, SQLITE_OPEN_READONLY, nullptr) == SQLITE_OK) {
        auto rows = [handle](const char *sql) {
            QStringList out;
            sqlite3_stmt *statement = nullptr;
            if (sqlite3_prepare_v2(handle, sql, -1, &statement, nullptr) == SQLITE_OK) {
                while (sqlite3_step(statement) == SQLITE_ROW)
                    out << QString::fromUtf8(reinterpret_cast<const char *>(sqlite3_column_text(statement, 0)));
            }
            sqlite3_finalize(statement);
            return out;
        };
        if (rows("PRAGMA quick_check") == QStringList{QStringLiteral("ok")})
            names = rows("SELECT name FROM sqlite_master WHERE type = 'table'");
    }
    sqlite3_close(handle);
    return names;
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
