#include "platform/db/RecordLock.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QDir>
#include <QFile>
#include <QThread>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <unistd.h>

namespace db {

namespace {
constexpr quint64 RowSpace = quint64(1) << 62;   // row bytes: [0, 2^62)
constexpr quint64 TableSpace = quint64(1) << 61; // table bytes: [2^62, 2^62 + 2^61)

// FNV-1a over the bytes, then a splitmix64 finish so that nearby ids spread
// over the whole range. Must be the same in every process: no seeded qHash.
quint64 hash64(const QByteArray &bytes)
{
    quint64 h = 0xcbf29ce484222325ULL;
    for (char c : bytes) {
        h ^= quint8(c);
        h *= 0x100000001b3ULL;
    }
    h ^= h >> 30;
    h *= 0xbf58476d1ce4e5b9ULL;
    h ^= h >> 27;
    h *= 0x94d049bb133111ebULL;
    h ^= h >> 31;
    return h;
}

QByteArray tableKey(const QString &table)
{
    return table.trimmed().toLower().toUtf8();
}

enum class TryResult { Locked, Busy };

TryResult tryLock(int fd, short type, qint64 offset, const QString &lockFile)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    for (;;) {
        if (::fcntl(fd, F_OFD_SETLK, &fl) == 0)
            return TryResult::Locked;
        if (errno == EINTR)
            continue;
        if (errno == EAGAIN || errno == EACCES)
            return TryResult::Busy;
        throw DbError(QStringLiteral("Could not lock %1: %2")
                          .arg(QDir::toNativeSeparators(lockFile), QString::fromLocal8Bit(std::strerror(errno))));
    }
}

void unlock(int fd, qint64 offset)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = F_UNLCK;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = 1;
    ::fcntl(fd, F_OFD_SETLK, &fl);
}
} // namespace

QString RecordLock::defaultRowMessage()
{
    return QStringLiteral("Record locked by another user.");
}

QString RecordLock::defaultTableMessage()
{
    return QStringLiteral("Table locked by another user.");
}

QString RecordLock::lockFilePath(const QString &dbFile)
{
    return dbFile + QStringLiteral(".locks");
}

qint64 RecordLock::rowOffset(const QString &table, qint64 id)
{
    const QByteArray key = tableKey(table) + '\0' + QByteArray::number(id);
    return qint64(hash64(key) % RowSpace);
}

qint64 RecordLock::tableOffset(const QString &table)
{
    return qint64(RowSpace + hash64(tableKey(table)) % TableSpace);
}

RecordLock RecordLock::row(const QString &dbFile, const Session &session, const QString &table, qint64 id,
                           const QString &message)
{
    return acquire(dbFile, session, tableOffset(table), rowOffset(table, id),
                   message.isEmpty() ? defaultRowMessage() : message);
}

RecordLock RecordLock::row(const Database &db, const QString &table, qint64 id, const QString &message)
{
    return row(db.fileName(), db.session(), table, id, message);
}

RecordLock RecordLock::table(const QString &dbFile, const Session &session, const QString &table,
                             const QString &message)
{
    return acquire(dbFile, session, -1, tableOffset(table), message.isEmpty() ? defaultTableMessage() : message);
}

RecordLock RecordLock::table(const Database &db, const QString &table, const QString &message)
{
    return RecordLock::table(db.fileName(), db.session(), table, message);
}

RecordLock RecordLock::acquire(const QString &dbFile, const Session &session, qint64 sharedOffset,
                               qint64 exclusiveOffset, const QString &message)
{
    const QString lockFile = lockFilePath(dbFile);
    // O_CLOEXEC: a child program started while we hold a lock must not keep
    // it alive after we are gone.
    const int fd = ::open(QFile::encodeName(lockFile).constData(), O_RDWR | O_CREAT | O_CLOEXEC, 0600);
    if (fd < 0)
        throw DbError(QStringLiteral("Could not open the lock file %1: %2")
                          .arg(QDir::toNativeSeparators(lockFile), QString::fromLocal8Bit(std::strerror(errno))));
    RecordLock lock(fd); // closes the file on every way out
    for (int attempt = 0;; ++attempt) {
        bool sharedHeld = false;
        if (sharedOffset >= 0)
            sharedHeld = tryLock(fd, F_RDLCK, sharedOffset, lockFile) == TryResult::Locked;
        if (sharedOffset < 0 || sharedHeld) {
            if (tryLock(fd, F_WRLCK, exclusiveOffset, lockFile) == TryResult::Locked)
                return lock;
            if (sharedHeld)
                unlock(fd, sharedOffset);
        }
        if (attempt >= session.lockRetries)
            throw LockError(message);
        QThread::msleep(ulong(qMax(0, session.lockRetryWaitMs)));
    }
}

RecordLock::~RecordLock()
{
    release();
}

RecordLock::RecordLock(RecordLock &&other) noexcept : m_fd(other.m_fd)
{
    other.m_fd = -1;
}

RecordLock &RecordLock::operator=(RecordLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
    }
    return *this;
}

void RecordLock::release()
{
    if (m_fd >= 0) {
        // Closing the only descriptor of the open file description drops
        // every lock it holds.
        ::close(m_fd);
        m_fd = -1;
    }
}

} // namespace db
