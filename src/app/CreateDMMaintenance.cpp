#include "app/CreateDM.h"

#include "app/CompanyCopy.h"
#include "app/CompanyFiles.h"
#include "app/DataFiles.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/core/FolderLock.h"
#include "platform/core/ProgramFolder.h"
#include "platform/core/SaveFile.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/Schema.h"
#include "platform/db/SideConnection.h"

#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QLocale>
#include <QRegularExpression>
#include <QStorageInfo>
#include <QUuid>
#include <atomic>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <future>
#include <unistd.h>
#include <sqlite3.h>

namespace {
// Makes the folder (and, with `parents`, the folders above it); 0, or the
// system's error number (EEXIST: something that is no folder is in its place).
int makeFolderFor(const QString &folder, bool parents)
{
    const QByteArray path = QFile::encodeName(folder);
    const auto madeOrThere = [&]() -> int {
        if (::mkdir(path.constData(), 0777) == 0)
            return 0;
        const int error = errno;
        struct stat st;
        if (error == EEXIST)
            return ::stat(path.constData(), &st) == 0 && S_ISDIR(st.st_mode) ? 0 : EEXIST;
        return error;
    };
    const int error = madeOrThere();
    if (error != ENOENT || !parents)
        return error;
    const QString parent = QFileInfo(folder).path();
    if (parent == folder)
        return error;
    if (const int above = makeFolderFor(parent, true))
        return above;
    return madeOrThere();
}

// Why a Backup folder could not be made, and what to do: the system's
// error in words.
QString backupFolderReason(const QString &folder, int error)
{
    const QString path = QDir::toNativeSeparators(folder);
    const QString above = QDir::toNativeSeparators(QFileInfo(folder).path());
    switch (error) {
    case EEXIST:
        return QStringLiteral("a file named %1 is in its place. Move or rename that file, then try again.")
            .arg(QFileInfo(folder).fileName());
    case ENOENT:
    case ENOTDIR:
        return QStringLiteral("the folder %1 it goes in does not exist. Check the company's Data Path (File > Edit "
                              "Current Company Info.), then try again.")
            .arg(above);
    case EACCES:
    case EPERM:
        return QStringLiteral("this account may not make a folder in %1. Ask whoever looks after this computer for "
                              "the right to write in it, then try again.")
            .arg(above);
    case EROFS:
        return QStringLiteral("%1 is on a read-only disk. Keep the company's data on a disk that can be written, "
                              "then try again.")
            .arg(above);
    default:
        if (const QString cause = korvel::fileWriteCause(error); !cause.isEmpty())
            return cause;
        return QStringLiteral("the reason is not known (%1).").arg(path);
    }
}
} // namespace

bool TCreateDM::CreateBackupFolder()
{
    m_lastBackupError.clear();
    const QString folder = m_database.folder();
    const QString backups = BackupFolder();
    // A server company's backups go in a folder of the program folder,
    // made with the folders above it; a data folder's Backup is one level.
    const bool server = db::isServerLocation(folder);
    if (backups.isEmpty() || (!server && folder.isEmpty()))
        return false;
    const int error = makeFolderFor(backups, server);
    if (error != 0)
        m_lastBackupError = backupFolderReason(backups, error);
    return error == 0;
}

QString TCreateDM::BackupFolder() const
{
    return BackupFolderFor(m_database.folder());
}

QString TCreateDM::BackupFolderFor(const QString &dataFolder)
{
    // A company on a server is backed up on this computer: the Backup
    // folder of the program folder, one folder per server company, named
    // by server, port, database and schema so that no two share one (nor
    // its pruning).
    if (const QString name = companyfiles::serverCompanyFolderName(dataFolder); !name.isEmpty())
        return QDir(korvel::programFolder()).filePath(QStringLiteral("Backup/") + name);
    return QDir(dataFolder).filePath(QStringLiteral("Backup"));
}

namespace {
const QString kBackupBase = QStringLiteral("KorvelData-");
const QString kBeforeUpdate = QStringLiteral("before-update-");
const QString kStampFormat = QStringLiteral("yyyy-MM-dd-HHmmss");

// A regular backup's name: the time it was taken, then the sequence within
// that second when there was more than one.
const QRegularExpression &regularBackupName()
{
    static const QRegularExpression re(QStringLiteral("^KorvelData-(\\d{4}-\\d{2}-\\d{2}-\\d{6})(?:-(\\d+))?\\.db$"));
    return re;
}
} // namespace

QString TCreateDM::BackupFileName(const QDateTime &when, BackupKind kind, int sequence)
{
    QString name = kBackupBase;
    if (kind == BackupKind::BeforeUpdate)
        name += kBeforeUpdate;
    name += QLocale::c().toString(when, kStampFormat);
    if (sequence > 1)
        name += QStringLiteral("-%1").arg(sequence);
    return name + QStringLiteral(".db");
}

namespace {
// A backup is written under a name of this kind and renamed when whole; the
// engine keeps its logs beside it meanwhile.
const QRegularExpression &partialBackupName()
{
    static const QRegularExpression re(QStringLiteral("^\\.KorvelData-[0-9a-f]{32}\\.part(?:-wal|-shm|-journal)?$"));
    return re;
}

// What backups cut short left in the folder: partial copies and their logs,
// nothing else. Only called while no backup is being written there.
void removeCutShortBackups(const QDir &folder)
{
    for (const QString &name : folder.entryList(QDir::Files | QDir::Hidden | QDir::System))
        if (partialBackupName().match(name).hasMatch())
            QFile::remove(folder.filePath(name));
}
} // namespace

namespace {
// Pages of the company file copied between two reports: a few megabytes,
// a few hundredths of a second.
constexpr int PagesPerStep = 1024;

// Writes what the system holds of the file to the disk, on a thread of its
// own: hundreds of megabytes may be waiting, and `waiting` is called about
// every tenth of a second meanwhile.
void syncToDisk(const QString &path, const std::function<void()> &waiting)
{
    const int fd = ::open(QFile::encodeName(path).constData(), O_RDONLY | O_CLOEXEC);
    if (fd < 0)
        throw DbError(QStringLiteral("The copy %1 could not be opened: %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(errno))));
    auto done = std::async(std::launch::async, [fd] { return ::fsync(fd) == 0 ? 0 : errno; });
    while (done.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        if (waiting)
            waiting();
    const int error = done.get();
    ::close(fd);
    if (error != 0)
        throw DbError(QStringLiteral("The copy %1 could not be written to the disk: %2")
                          .arg(QDir::toNativeSeparators(path), QString::fromLocal8Bit(std::strerror(error))));
}

// The company file copied into `target` through SQLite's online backup, a
// few megabytes at a time, inside one read transaction of the company's
// connection: the copy is the file as it stood at one moment, whatever
// others write meanwhile, and `bytes` hears between the steps how far it is
// (a screen paints there; one statement copying the whole file would keep it
// waiting). The copy is left with a rollback journal, so that it is whole
// with no log beside it.
void copyFilePages(db::Database &company, const QString &target, const TCreateDM::ByteProgress &bytes)
{
    db::ReadSnapshot snapshot(company);
    sqlite3 *copy = nullptr;
    const QByteArray file = QFile::encodeName(target);
    const auto failure = [&](int code) {
        const QString why = copy ? QString::fromUtf8(sqlite3_errmsg(copy)) : QString::fromUtf8(sqlite3_errstr(code));
        sqlite3_close(copy);
        return DbError(QStringLiteral("The copy %1 could not be written: %2").arg(QDir::toNativeSeparators(target), why));
    };
    db::makeEmptyFile(target);
    int rc = sqlite3_open_v2(file.constData(), &copy, SQLITE_OPEN_READWRITE | SQLITE_OPEN_CREATE, nullptr);
    if (rc != SQLITE_OK)
        throw failure(rc);
    // Written to the disk once, at the end (syncToDisk): a copy cut short
    // is removed anyway, and a sync at each step's commit would hold the
    // screen for seconds.
    sqlite3_exec(copy, "PRAGMA synchronous=OFF", nullptr, nullptr, nullptr);
    sqlite3_backup *backup = sqlite3_backup_init(copy, "main", company.sqliteHandle(), "main");
    if (!backup)
        throw failure(sqlite3_errcode(copy));
    const qint64 pageSize = company.scalar(QStringLiteral("PRAGMA page_size")).toLongLong();
    do {
        rc = sqlite3_backup_step(backup, PagesPerStep);
        if (bytes && (rc == SQLITE_OK || rc == SQLITE_DONE)) {
            const qint64 pages = sqlite3_backup_pagecount(backup);
            bytes((pages - sqlite3_backup_remaining(backup)) * pageSize, pages * pageSize);
        }
    } while (rc == SQLITE_OK);
    const int finished = sqlite3_backup_finish(backup);
    if (rc != SQLITE_DONE)
        throw failure(rc);
    if (finished != SQLITE_OK)
        throw failure(finished);
    // The pages carry the company's write-ahead mode; the copy goes back
    // to a plain journal.
    rc = sqlite3_exec(copy, "PRAGMA journal_mode=DELETE", nullptr, nullptr, nullptr);
    if (rc != SQLITE_OK)
        throw failure(rc);
    if (sqlite3_close(copy) != SQLITE_OK)
        throw DbError(QStringLiteral("The copy %1 could not be closed.").arg(QDir::toNativeSeparators(target)));
    syncToDisk(target, [&] {
        if (bytes) {
            const qint64 size = QFileInfo(target).size();
            bytes(size, size);
        }
    });
}
} // namespace

QString TCreateDM::backupFailureReason(const QString &engineMessage) const
{
    const QString folder = QDir::toNativeSeparators(BackupFolder());
    // The copy takes about as much room as the company's file.
    const QFileInfo data(datafiles::companyDataFile(m_database.folder()));
    const QStorageInfo disk(BackupFolder());
    const QLocale words = QLocale::c();
    if (!db::isServerLocation(m_database.folder()) && data.exists() && disk.isValid()
        && disk.bytesAvailable() < data.size())
        return QStringLiteral("There is not enough free space on the disk that holds %1: %2 free, the backup needs "
                              "about %3.")
            .arg(folder, words.formattedDataSize(disk.bytesAvailable(), 1, QLocale::DataSizeTraditionalFormat),
                 words.formattedDataSize(data.size(), 1, QLocale::DataSizeTraditionalFormat));
    if (!QFileInfo(BackupFolder()).isWritable())
        return QStringLiteral("The folder %1 cannot be written to.").arg(folder);
    // A server company's copy has no file to measure: a disk with less room
    // left than an empty company file takes is full (SQLite then reports
    // only an I/O error).
    if (engineMessage.contains(QLatin1String("disk is full"), Qt::CaseInsensitive)
        || (disk.isValid() && disk.bytesAvailable() < 1024 * 1024))
        return QStringLiteral("There is not enough free space on the disk that holds %1.").arg(folder);
    return engineMessage;
}

QString TCreateDM::BackupDatabase(const QDateTime &when, BackupKind kind, const companycopy::RowProgress &rows,
                                  const ByteProgress &bytes)
{
    m_lastBackupError.clear();
    const QDir folder(BackupFolder());
    // Backups being written hold the folder shared (two users, or two
    // programs, may back up at once); one that has it alone knows that every
    // partial copy there was cut short, and removes it.
    korvel::FolderLock writers(folder.path());
    if (writers.tryAlone())
        removeCutShortBackups(folder);
    writers.share();
    const QString partial = folder.filePath(QStringLiteral(".KorvelData-%1.part").arg(QUuid::createUuid().toString(QUuid::Id128)));
    try {
        db::Database &company = m_database.db();
        if (company.isServer()) {
            // The server's snapshot is copied into a SQLite file of the same
            // tables, which the program opens as a company. Written with a
            // rollback journal from the start: the file is then whole at
            // the commit with no log beside it (as VACUUM INTO's), where a
            // write-ahead log would hold the whole copy a second time and
            // be copied into the file at the end, rows no bar can show.
            auto copy = db::Database::create(partial, m_database.session());
            copy->exec(QStringLiteral("PRAGMA journal_mode=DELETE"));
            companycopy::copyTables(company, *copy, companySchema(), {}, rows);
        } else {
            copyFilePages(company, partial, bytes);
        }
    } catch (const KorvelError &e) {
        QFile::remove(partial);
        QFile::remove(partial + QStringLiteral("-journal"));
        QFile::remove(partial + QStringLiteral("-wal"));
        QFile::remove(partial + QStringLiteral("-shm"));
        m_lastBackupError = backupFailureReason(e.message());
        return {};
    }
    // A closed SQLite file leaves no log beside it.
    QFile::remove(partial + QStringLiteral("-wal"));
    QFile::remove(partial + QStringLiteral("-shm"));
    // The finished copy takes the first free name; rename never replaces an
    // existing file, so two backups in one second (or two users at once)
    // each keep their own.
    for (int sequence = 1; sequence < 10000; ++sequence) {
        const QString target = folder.filePath(BackupFileName(when, kind, sequence));
        if (QFileInfo::exists(target))
            continue;
        if (QFile::rename(partial, target))
            return target;
        if (!QFileInfo::exists(target))
            break; // the rename failed for another reason
    }
    QFile::remove(partial);
    m_lastBackupError = backupFailureReason(
        QStringLiteral("The finished copy could not be given a name of its own in %1.")
            .arg(QDir::toNativeSeparators(folder.path())));
    return {};
}

QStringList TCreateDM::RegularBackups() const
{
    struct Entry
    {
        QString stamp;
        int sequence;
        QString path;
    };
    QVector<Entry> found;
    const QDir folder(BackupFolder());
    for (const QString &name : folder.entryList(QDir::Files)) {
        const QRegularExpressionMatch m = regularBackupName().match(name);
        if (m.hasMatch())
            found.append({m.captured(1), m.captured(2).isEmpty() ? 1 : m.captured(2).toInt(), folder.filePath(name)});
    }
    std::sort(found.begin(), found.end(), [](const Entry &a, const Entry &b) {
        return a.stamp != b.stamp ? a.stamp < b.stamp : a.sequence < b.sequence;
    });
    QStringList out;
    for (const Entry &e : found)
        out << e.path;
    return out;
}

void TCreateDM::PruneBackups(int keep)
{
    const QStringList backups = RegularBackups();
    for (int i = 0; i < backups.size() - keep; ++i)
        QFile::remove(backups[i]);
}

QStringList TCreateDM::BackupTableNames(const QString &backupFile, const std::function<void()> &waiting)
{
    if (backupFile.isEmpty() || !QFileInfo::exists(backupFile))
        return {};
    const QByteArray file = QFile::encodeName(backupFile);
    // A connection of the check's own: the check of a large file is one
    // step of the engine that takes seconds, so with a waiting screen it
    // runs on a thread of its own.
    const auto read = [file] {
        QStringList names;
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
    };
    if (!waiting)
        return read();
    auto names = std::async(std::launch::async, read);
    while (names.wait_for(std::chrono::milliseconds(100)) != std::future_status::ready)
        waiting();
    return names.get();
}

QString TCreateDM::rebuildFailure(const QString &tableName, const QString &description, RebuildFault fault,
                                  const QString &engineMessage) const
{
    const bool server = db::isServerLocation(m_database.folder());
    const QString backups = QDir::toNativeSeparators(BackupFolder());
    QString why;
    QString todo;
    switch (fault) {
    case RebuildFault::Missing:
    case RebuildFault::Damaged:
        why = fault == RebuildFault::Missing
                  ? QStringLiteral("The table %1 is missing from the company's data.").arg(tableName)
                  : QStringLiteral("The table %1 is damaged: the check of its rows and indexes found faults.")
                        .arg(tableName);
        // Only a copy made before the damage brings the rows back.
        todo = server ? QStringLiteral("Ask whoever looks after the server to restore the company from the server's "
                                       "own backup. The copies Backup Data made of it are company files in %1.")
                            .arg(backups)
                      : QStringLiteral("Put the last good backup back: close the program, then copy the newest "
                                       "KorvelData-<date and time>.db in %1 over %2.")
                            .arg(backups, QDir::toNativeSeparators(datafiles::companyDataFile(m_database.folder())));
        break;
    case RebuildFault::Unreachable:
        why = engineMessage;
        todo = QStringLiteral("Nothing in this table was changed. Run Rebuild Tables again once the server can be "
                              "reached.");
        break;
    case RebuildFault::Engine:
        why = engineMessage;
        todo = server ? QStringLiteral("Nothing in this table was changed. Close the company in the program on the "
                                       "other computers (their work can hold the table) and run Rebuild Tables again.")
                      : QStringLiteral("Nothing in this table was changed. Close the company in the program on the "
                                       "other computers (their work can hold the file), make sure its file can be "
                                       "written (not read-only, the disk not full) and run Rebuild Tables again.");
        break;
    }
    return QStringLiteral("An error occurred Rebuilding: ") + description + QStringLiteral("(") + tableName
           + QStringLiteral(")\r\n") + why + QStringLiteral("\r\n") + todo;
}

// How far a table's rebuild is, written by the connection doing it and read
// by the thread waiting for it.
struct TCreateDM::RebuildSteps
{
    std::atomic<int> done{0};
    std::atomic<int> total{0};
};

namespace {
// Every index of the table as stored, the key's own on a server included.
QStringList allIndexes(db::Database &database, const QString &table)
{
    QStringList names;
    const RecordSet rows = database.isServer()
        ? database.query(QStringLiteral("SELECT indexname AS name FROM pg_indexes WHERE schemaname = current_schema() "
                                        "AND tablename = ? ORDER BY indexname"),
                         {table.toLower()})
        : database.query(QStringLiteral("SELECT name FROM sqlite_master WHERE type = 'index' AND tbl_name = ? "
                                        "COLLATE NOCASE ORDER BY name"),
                         {table});
    for (const Record &r : rows)
        names << r.text(QStringLiteral("name"));
    return names;
}
} // namespace

void TCreateDM::rebuildOn(db::Database &database, const QString &tableName, const QString &description,
                          RebuildSteps &steps) const
{
    if (!database.tableExists(tableName))
        throw AppError(rebuildFailure(tableName, description, RebuildFault::Missing));
    // The write lock keeps every other writer out while the table is
    // rebuilt, as the exclusive open did.
    db::Transaction tx(database);
    // An index this program keeps on the table and an older file lacks is
    // built too (where the file has its columns).
    QStringList create;
    if (const db::TableDef *def = companySchema().table(tableName)) {
        const QStringList columns = database.columnNames(tableName);
        const QStringList have = database.indexNames(tableName);
        for (const db::IndexDef &ix : def->indexes) {
            bool all = true;
            for (const QString &c : ix.columns())
                all = all && columns.contains(c, Qt::CaseInsensitive);
            if (all && !have.contains(db::sqliteIndexName(def->name, ix.name), Qt::CaseInsensitive))
                create << db::createIndexStatement(*def, ix, true);
        }
    }
    // One index at a time, each a step the waiting screen can show; the
    // check (a server's planner figures) is the last.
    const QStringList indexes = allIndexes(database, tableName);
    steps.total = int(create.size() + indexes.size()) + 1;
    for (const QString &sql : create) {
        database.exec(sql);
        ++steps.done;
    }
    for (const QString &index : allIndexes(database, tableName)) {
        if (!indexes.contains(index))
            continue; // made just now
        database.exec((database.isServer() ? QStringLiteral("REINDEX INDEX %1") : QStringLiteral("REINDEX %1"))
                          .arg(db::quoteIdentifier(index)));
        ++steps.done;
    }
    if (database.isServer()) {
        // The server checks its own pages; its planner's figures are renewed.
        database.exec(QStringLiteral("ANALYZE %1").arg(db::quoteIdentifier(tableName)));
    } else {
        const RecordSet result =
            database.query(QStringLiteral("PRAGMA integrity_check(%1)").arg(db::quoteIdentifier(tableName)));
        if (result.size() != 1 || result.front().value(0).toString() != QLatin1String("ok"))
            throw AppError(rebuildFailure(tableName, description, RebuildFault::Damaged));
    }
    tx.commit();
    ++steps.done;
}

void TCreateDM::RebuildTable(const QString &tableName, const QString &description, db::SideConnection *side,
                             const RebuildWaiting &waiting)
{
    RebuildSteps steps;
    const auto tell = [&] {
        if (waiting)
            waiting(steps.done, qMax(1, steps.total.load()));
    };
    try {
        if (side)
            side->run([&](db::Database &database) { rebuildOn(database, tableName, description, steps); }, tell);
        else
            rebuildOn(m_database.db(), tableName, description, steps);
        tell();
    } catch (const AppError &) {
        throw;
    } catch (const DbError &e) {
        throw AppError(rebuildFailure(tableName, description,
                                      e.cause() == DbError::Cause::Unreachable ? RebuildFault::Unreachable
                                                                               : RebuildFault::Engine,
                                      e.message()));
    } catch (const KorvelError &e) {
        throw AppError(rebuildFailure(tableName, description, RebuildFault::Engine, e.message()));
    }
}
