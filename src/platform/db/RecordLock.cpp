#include "platform/db/RecordLock.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Server.h"
#include "platform/db/ServerWait.h"

#include <QDir>
#include <QCoreApplication>
#include <QFile>
#include <QHash>
#include <QMutex>
#include <QSqlError>
#include <QSqlQuery>
#include <QUuid>
#include <QThread>
#include <algorithm>
#include <cerrno>
#include <cstring>
#include <fcntl.h>
#include <sys/stat.h>
#include <unistd.h>

namespace db {

namespace {
constexpr quint64 RowSpace = quint64(1) << 62;   // row bytes: [0, 2^62)
constexpr quint64 TableSpace = quint64(1) << 61; // table bytes: [2^62, 2^62 + 2^61)
// Each table's rows have a block of the row bytes, one byte per id in id
// order, so that rows with neighbouring ids are neighbouring bytes: a writer
// of many rows locks a run of them with one call, which the kernel keeps as
// one lock. Ids beyond the block share bytes with lower ones, which can only
// make two rows wait for each other, never let two holders through.
constexpr int IdBits = 40;
constexpr quint64 IdMask = (quint64(1) << IdBits) - 1;
constexpr quint64 TableBlocks = RowSpace >> IdBits;

// FNV-1a over the bytes, then a splitmix64 finish so that similar names
// spread over the whole range. Must be the same in every process: no seeded
// qHash.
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

quint64 rowBlock(const QString &table)
{
    return (hash64(tableKey(table)) % TableBlocks) << IdBits;
}

qint64 rowByte(quint64 block, qint64 id)
{
    return qint64(block | (quint64(id) & IdMask));
}

// The lock file beside a company file, opened for a new holder. It takes
// the company file's permission bits (and, made by root, its owner and
// group), as SQLite's -wal and -shm files do: every account that may write
// the company may lock its rows. Its owner mends a lock file whose bits no
// longer match (a narrower umask, or made before they were kept).
int openLockFile(const QString &dbFile)
{
    const QString lockFile = RecordLock::lockFilePath(dbFile);
    const QByteArray path = QFile::encodeName(lockFile);
    struct stat company;
    const bool known = ::stat(QFile::encodeName(dbFile).constData(), &company) == 0;
    const mode_t mode = known ? (company.st_mode & 0666) : 0600;
    // O_CLOEXEC: a child program started while we hold a lock must not keep
    // it alive after we are gone.
    int fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    if (fd < 0 && errno == ENOENT) {
        fd = ::open(path.constData(), O_RDWR | O_CREAT | O_EXCL | O_CLOEXEC, mode);
        if (fd < 0 && errno == EEXIST)
            fd = ::open(path.constData(), O_RDWR | O_CLOEXEC);
    }
    if (fd < 0)
        throw DbError(QStringLiteral("The lock file %1 cannot be opened for writing: %2.\r\nEvery account that works "
                                     "on this company needs to read and write it, as it does the company file %3: "
                                     "give the lock file the same owner, group and permissions as the company file "
                                     "(or delete it while no one has the company open), then try again.")
                          .arg(QDir::toNativeSeparators(lockFile), QString::fromLocal8Bit(std::strerror(errno)),
                               QDir::toNativeSeparators(dbFile)));
    // Each at best: an account the file still keeps out is told above what
    // to do.
    struct stat own;
    if (known && ::fstat(fd, &own) == 0 && own.st_uid == ::geteuid()) {
        if ((own.st_mode & 0777) != mode)
            (void)!::fchmod(fd, mode);
        if (::geteuid() == 0 && (own.st_uid != company.st_uid || own.st_gid != company.st_gid))
            (void)!::fchown(fd, company.st_uid, company.st_gid);
    }
    return fd;
}

enum class TryResult { Locked, Busy };

// Locks `length` bytes from `offset` at once: all of them or none.
TryResult tryLock(int fd, short type, qint64 offset, const QString &lockFile, qint64 length = 1)
{
    struct flock fl;
    std::memset(&fl, 0, sizeof fl);
    fl.l_type = type;
    fl.l_whence = SEEK_SET;
    fl.l_start = off_t(offset);
    fl.l_len = off_t(length);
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
// A lock the server could not give: the one message of a server away when
// the session could not be made or is gone (libpq's own words are not for
// the user), the server's reason otherwise.
[[noreturn]] void throwServerLockFailure(const ServerInfo &server, const QSqlError &error)
{
    if (isConnectionLimit(error))
        throw DbError(serverConnectionLimitText(server), DbError::Cause::ConnectionLimit);
    if (isConnectionFailure(error))
        throw DbError(serverUnreachableText(server), DbError::Cause::Unreachable);
    throw DbError(QStringLiteral("Could not lock on the %1: %2").arg(server.displayName(), error.text()));
}

// The server a lock connection talks to, for its messages.
ServerInfo serverOf(const QSqlDatabase &h)
{
    ServerInfo server;
    server.host = h.hostName();
    server.port = h.port();
    server.database = h.databaseName();
    server.user = h.userName();
    return server;
}

// A lock statement, waited for as every server statement is (awaitServer).
bool lockExec(const QSqlDatabase &h, QSqlQuery &q, const QString &sql)
{
    return awaitServer(h.connectionName(), serverWaitText(serverOf(h)), [&] { return q.exec(sql); });
}

// Server connections that hold no lock, by server and thread (a Qt SQL
// connection belongs to the thread that made it), ready for the next holder.
struct LockConnectionPool
{
    static constexpr int KeptIdle = 4;
    QMutex mutex;
    QHash<QString, QStringList> idle;

    static LockConnectionPool &instance()
    {
        static LockConnectionPool *pool = [] {
            auto *p = new LockConnectionPool;
            qAddPostRoutine([] { LockConnectionPool::instance().closeAll(); });
            return p;
        }();
        return *pool;
    }

    static QString keyFor(const ServerInfo &server)
    {
        return server.connectionText() + QStringLiteral("#")
            + QString::number(quintptr(QThread::currentThreadId()), 16);
    }

    // `kept` tells whether the connection waited in the pool: such a
    // connection may have been cut meanwhile (see firstLock).
    QString borrow(const ServerInfo &server, const QString &key, bool *kept = nullptr)
    {
        {
            QMutexLocker lock(&mutex);
            QStringList &free = idle[key];
            if (kept)
                *kept = !free.isEmpty();
            if (!free.isEmpty())
                return free.takeLast();
        }
        return openFresh(server);
    }

    static QString openFresh(const ServerInfo &server)
    {
        const QString name = QStringLiteral("korvel-lock-") + QUuid::createUuid().toString(QUuid::WithoutBraces);
        QSqlDatabase h = addServerConnection(server, name, QStringLiteral("Korvel-locks"));
        if (const QSqlError why = openServerConnection(h, server); why.type() != QSqlError::NoError) {
            h = QSqlDatabase();
            QSqlDatabase::removeDatabase(name);
            throwServerLockFailure(server, why);
        }
        return name;
    }

    void giveBack(const QString &key, const QString &name)
    {
        bool keep = false;
        {
            QSqlDatabase h = QSqlDatabase::database(name, false);
            QSqlQuery q(h);
            const DeadPeerWatch watch(h, serverOf(h));
            keep = h.isOpen() && lockExec(h, q, QStringLiteral("SELECT pg_advisory_unlock_all()")) && !watch.cut();
        }
        // Only the main thread's connections are kept: another thread's
        // would outlive it.
        const bool mainThread = QCoreApplication::instance()
            && QThread::currentThread() == QCoreApplication::instance()->thread();
        if (keep && mainThread) {
            QMutexLocker lock(&mutex);
            QStringList &free = idle[key];
            if (free.size() < KeptIdle) {
                free << name;
                return;
            }
        }
        close(name);
    }

    static void close(const QString &name)
    {
        {
            QSqlDatabase h = QSqlDatabase::database(name, false);
            if (h.isOpen())
                h.close();
        }
        QSqlDatabase::removeDatabase(name);
    }

    void closeAll()
    {
        QMutexLocker lock(&mutex);
        for (const QStringList &names : std::as_const(idle))
            for (const QString &name : names)
                close(name);
        idle.clear();
    }
};

// One-number advisory keys: the schema keeps companies of one server database apart.
qint64 serverKey(const QString &schema, const QByteArray &what)
{
    return qint64(hash64(schema.toUtf8() + '\0' + what));
}

// Row keys are handed to the server in statements of this many.
constexpr int ServerKeysPerStatement = 400;

QString keyList(const QList<qint64> &keys, qsizetype from, qsizetype count)
{
    QStringList texts;
    texts.reserve(count);
    for (qsizetype i = from; i < from + count; ++i)
        texts << QString::number(keys.at(i));
    return texts.join(QLatin1Char(','));
}

// A lock statement that failed without the server's code (a session cut as
// the server stopped may leave no words at all): the session is asked
// again, and one that is gone is a server away.
[[noreturn]] void throwLockStatementFailure(const QSqlDatabase &h, const QSqlQuery &q)
{
    const QSqlError error = q.lastError();
    if (error.nativeErrorCode().isEmpty()) {
        QSqlQuery probe(h);
        if (!lockExec(h, probe, QStringLiteral("SELECT 1")))
            throw DbError(serverUnreachableText(serverOf(h)), DbError::Cause::Unreachable);
    }
    throwServerLockFailure(serverOf(h), error);
}

bool tryServerLock(const QString &connection, const char *function, qint64 key)
{
    const QSqlDatabase h = QSqlDatabase::database(connection, false);
    QSqlQuery q(h);
    const ServerInfo server = serverOf(h);
    const DeadPeerWatch watch(h, server);
    if (!lockExec(h, q, QStringLiteral("SELECT %1(%2)").arg(QLatin1String(function)).arg(key)) || !q.next()) {
        if (watch.cut())
            throw DbError(serverUnreachableText(server, false), DbError::Cause::Unreachable);
        throwLockStatementFailure(h, q);
    }
    return q.value(0).toBool();
}

// The first lock asked on a borrowed connection. A connection kept in the
// pool may have been cut while it waited (the server restarted, an
// administrator ended it): its first statement fails, and one fresh
// connection takes its place, instead of the user being refused once for
// what nobody did. A failed try takes no lock, so trying again is safe.
bool firstLock(const ServerInfo &server, QString &connection, bool kept,
               const char *function, qint64 key)
{
    if (kept) {
        try {
            return tryServerLock(connection, function, key);
        } catch (const DbError &) {
            LockConnectionPool::close(std::exchange(connection, QString()));
            connection = LockConnectionPool::openFresh(server);
        }
    }
    return tryServerLock(connection, function, key);
}
} // namespace

void closeIdleLockConnections()
{
    LockConnectionPool::instance().closeAll();
}

bool RecordLock::sessionGone() const
{
    return !m_connection.isEmpty() && serverSessionGone(QSqlDatabase::database(m_connection, false));
}

bool RecordLock::sessionAnswers(int deadlineMs) const
{
    return m_connection.isEmpty() || serverSessionAnswers(QSqlDatabase::database(m_connection, false), deadlineMs);
}

void RecordLock::cutSession() const
{
    if (!m_connection.isEmpty())
        cutServerSession(QSqlDatabase::database(m_connection, false));
}

int RecordLock::sessionSocket() const
{
    return m_connection.isEmpty() ? -1 : serverSessionSocket(QSqlDatabase::database(m_connection, false));
}

QString RecordLock::defaultRowMessage()
{
    return QStringLiteral("Record locked by another user. Try again when they have finished with it.");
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
    return rowByte(rowBlock(table), id);
}

qint64 RecordLock::tableOffset(const QString &table)
{
    return qint64(RowSpace + hash64(tableKey(table)) % TableSpace);
}

RecordLock RecordLock::row(const QString &dbFile, const Session &session, const QString &table, qint64 id,
                           const QString &message)
{
    if (isServerLocation(dbFile))
        return acquireOnServer(dbFile, session, table, id, message.isEmpty() ? defaultRowMessage() : message);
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
    if (isServerLocation(dbFile))
        return acquireOnServer(dbFile, session, table, std::nullopt,
                               message.isEmpty() ? defaultTableMessage() : message);
    return acquire(dbFile, session, -1, tableOffset(table), message.isEmpty() ? defaultTableMessage() : message);
}

RecordLock RecordLock::table(const Database &db, const QString &table, const QString &message)
{
    return RecordLock::table(db.fileName(), db.session(), table, message);
}

RecordLock RecordLock::sharedTable(const QString &dbFile, const Session &session, const QString &table,
                                   const QString &message)
{
    const QString text = message.isEmpty() ? defaultTableMessage() : message;
    if (isServerLocation(dbFile))
        return acquireOnServer(dbFile, session, table, std::nullopt, text, true);
    return acquire(dbFile, session, tableOffset(table), -1, text);
}

RecordLock RecordLock::sharedTable(const Database &db, const QString &table, const QString &message)
{
    return sharedTable(db.fileName(), db.session(), table, message);
}

RecordLock RecordLock::rows(const Database &db, const QString &table, const QList<qint64> &ids,
                            const std::function<QString(qint64)> &message)
{
    return rows(db.fileName(), db.session(), table, ids, message);
}

RecordLock RecordLock::rows(const QString &dbFile, const Session &session, const QString &table, QList<qint64> ids,
                            const std::function<QString(qint64)> &message)
{
    std::sort(ids.begin(), ids.end());
    ids.erase(std::unique(ids.begin(), ids.end()), ids.end());
    if (ids.isEmpty())
        return RecordLock();
    if (isServerLocation(dbFile))
        return acquireRowsOnServer(dbFile, session, table, ids, message);
    const QString lockFile = lockFilePath(dbFile);
    const int fd = openLockFile(dbFile);
    RecordLock lock(fd);
    // The rows' bytes, highest first: the kernel keeps a holder's byte locks
    // in order of offset, and a lock below all of them is put in place at
    // once, where one above them would be walked past every other. Each run
    // of neighbouring bytes is locked with one call.
    const quint64 block = rowBlock(table);
    QVector<QPair<qint64, qint64>> bytes; // (offset, id)
    bytes.reserve(ids.size());
    for (qint64 id : std::as_const(ids))
        bytes.append({rowByte(block, id), id});
    // Ids that share a byte (beyond the block) are held by one lock; a
    // refusal names the lowest of them.
    std::sort(bytes.begin(), bytes.end(),
              [](const auto &a, const auto &b) { return a.first > b.first || (a.first == b.first && a.second < b.second); });
    bytes.erase(std::unique(bytes.begin(), bytes.end(), [](const auto &a, const auto &b) { return a.first == b.first; }),
                bytes.end());
    const qint64 tableByte = tableOffset(table);
    bool tableHeld = false;
    qsizetype next = 0; // bytes [0, next) are held
    // Takes runs from `next` on; stops at the first byte held elsewhere.
    const auto takeRuns = [&] {
        while (next < bytes.size()) {
            qsizetype last = next; // the run's lowest byte
            while (last + 1 < bytes.size() && bytes.at(last + 1).first == bytes.at(last).first - 1)
                ++last;
            const qint64 low = bytes.at(last).first;
            if (tryLock(fd, F_WRLCK, low, lockFile, bytes.at(next).first - low + 1) == TryResult::Locked) {
                next = last + 1;
                continue;
            }
            // Some row of the run is held elsewhere: its bytes one by one,
            // so that the run before that row is held and the refusal names it.
            while (next <= last && tryLock(fd, F_WRLCK, bytes.at(next).first, lockFile) == TryResult::Locked)
                ++next;
            if (next <= last)
                return;
        }
    };
    for (int attempt = 0;; ++attempt) {
        if (!tableHeld)
            tableHeld = tryLock(fd, F_RDLCK, tableByte, lockFile) == TryResult::Locked;
        if (tableHeld)
            takeRuns();
        if (tableHeld && next == bytes.size())
            return lock;
        if (attempt >= session.lockRetries)
            throw LockError(message(bytes.at(next).second));
        QThread::msleep(ulong(qMax(0, session.lockRetryWaitMs)));
    }
}

RecordLock RecordLock::acquireRowsOnServer(const QString &locationText, const Session &session, const QString &table,
                                           const QList<qint64> &ids, const std::function<QString(qint64)> &message)
{
    const auto location = ServerLocation::parse(locationText);
    if (!location)
        throw DbError(QStringLiteral("Could not lock: %1 names no company on a server.").arg(locationText));
    const qint64 tableKeyValue = serverKey(location->schema, "t\0" + tableKey(table));
    QList<qint64> keys;
    keys.reserve(ids.size());
    for (qint64 id : ids)
        keys << serverKey(location->schema, "r\0" + tableKey(table) + '\0' + QByteArray::number(id));
    auto &pool = LockConnectionPool::instance();
    RecordLock lock;
    lock.m_pool = LockConnectionPool::keyFor(location->server);
    bool kept = false;
    lock.m_connection = pool.borrow(location->server, lock.m_pool, &kept);
    const auto run = [&](const QString &sql) {
        const QSqlDatabase h = QSqlDatabase::database(lock.m_connection, false);
        QSqlQuery q(h);
        const DeadPeerWatch watch(h, serverOf(h));
        if (!lockExec(h, q, sql)) {
            if (watch.cut())
                throw DbError(serverUnreachableText(serverOf(h), false), DbError::Cause::Unreachable);
            throwLockStatementFailure(h, q);
        }
        return q;
    };
    bool tableHeld = false;
    qsizetype next = 0; // keys [0, next) are held
    for (int attempt = 0;; ++attempt) {
        if (!tableHeld)
            tableHeld = attempt == 0 ? firstLock(location->server, lock.m_connection, kept,
                                                 "pg_try_advisory_lock_shared", tableKeyValue)
                                     : tryServerLock(lock.m_connection, "pg_try_advisory_lock_shared", tableKeyValue);
        while (tableHeld && next < keys.size()) {
            const qsizetype count = qMin<qsizetype>(ServerKeysPerStatement, keys.size() - next);
            // The keys are numbers made here, never text from outside.
            QSqlQuery q = run(QStringLiteral("SELECT n, pg_try_advisory_lock(k) FROM unnest(ARRAY[%1]::bigint[]) "
                                             "WITH ORDINALITY AS t(k, n) ORDER BY n")
                                  .arg(keyList(keys, next, count)));
            qsizetype firstRefused = -1;
            QList<qint64> takenAfter;
            while (q.next()) {
                const qsizetype at = next + q.value(0).toLongLong() - 1;
                if (!q.value(1).toBool()) {
                    if (firstRefused < 0)
                        firstRefused = at;
                } else if (firstRefused >= 0) {
                    takenAfter << keys.at(at);
                }
            }
            // Only the run before the first refused key stays held.
            if (!takenAfter.isEmpty())
                run(QStringLiteral("SELECT pg_advisory_unlock(k) FROM unnest(ARRAY[%1]::bigint[]) AS t(k)")
                        .arg(keyList(takenAfter, 0, takenAfter.size())));
            if (firstRefused >= 0) {
                next = firstRefused;
                break;
            }
            next += count;
        }
        if (tableHeld && next == keys.size())
            return lock;
        if (attempt >= session.lockRetries)
            throw LockError(message(ids.at(next)));
        QThread::msleep(ulong(qMax(0, session.lockRetryWaitMs)));
    }
}

RecordLock RecordLock::acquire(const QString &dbFile, const Session &session, qint64 sharedOffset,
                               qint64 exclusiveOffset, const QString &message)
{
    const QString lockFile = lockFilePath(dbFile);
    const int fd = openLockFile(dbFile);
    RecordLock lock(fd); // closes the file on every way out
    for (int attempt = 0;; ++attempt) {
        bool sharedHeld = false;
        if (sharedOffset >= 0)
            sharedHeld = tryLock(fd, F_RDLCK, sharedOffset, lockFile) == TryResult::Locked;
        if (sharedHeld && exclusiveOffset < 0)
            return lock;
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

RecordLock RecordLock::acquireOnServer(const QString &locationText, const Session &session, const QString &table,
                                       std::optional<qint64> id, const QString &message, bool shared)
{
    const auto location = ServerLocation::parse(locationText);
    if (!location)
        throw DbError(QStringLiteral("Could not lock: %1 names no company on a server.").arg(locationText));
    const qint64 tableKeyValue = serverKey(location->schema, "t\0" + tableKey(table));
    const qint64 rowKeyValue =
        id ? serverKey(location->schema, "r\0" + tableKey(table) + '\0' + QByteArray::number(*id)) : 0;
    auto &pool = LockConnectionPool::instance();
    RecordLock lock;
    lock.m_pool = LockConnectionPool::keyFor(location->server);
    bool kept = false;
    lock.m_connection = pool.borrow(location->server, lock.m_pool, &kept); // given back on every way out
    const auto tryLock = [&](int attempt, const char *function, qint64 key) {
        return attempt == 0 ? firstLock(location->server, lock.m_connection, kept, function, key)
                            : tryServerLock(lock.m_connection, function, key);
    };
    for (int attempt = 0;; ++attempt) {
        if (id) {
            if (tryLock(attempt, "pg_try_advisory_lock_shared", tableKeyValue)) {
                if (tryServerLock(lock.m_connection, "pg_try_advisory_lock", rowKeyValue))
                    return lock;
                tryServerLock(lock.m_connection, "pg_advisory_unlock_shared", tableKeyValue);
            }
        } else if (tryLock(attempt, shared ? "pg_try_advisory_lock_shared" : "pg_try_advisory_lock", tableKeyValue)) {
            return lock;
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

RecordLock::RecordLock(RecordLock &&other) noexcept
    : m_fd(other.m_fd), m_connection(std::move(other.m_connection)), m_pool(std::move(other.m_pool))
{
    other.m_fd = -1;
    other.m_connection.clear();
}

RecordLock &RecordLock::operator=(RecordLock &&other) noexcept
{
    if (this != &other) {
        release();
        m_fd = other.m_fd;
        other.m_fd = -1;
        m_connection = std::move(other.m_connection);
        m_pool = std::move(other.m_pool);
        other.m_connection.clear();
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
    if (!m_connection.isEmpty()) {
        const QString connection = std::exchange(m_connection, QString());
        LockConnectionPool::instance().giveBack(m_pool, connection);
    }
}

} // namespace db
