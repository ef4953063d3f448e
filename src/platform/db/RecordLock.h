#pragma once

#include "platform/db/Session.h"

#include <QList>
#include <QString>
#include <functional>
#include <optional>

namespace db {

class Database;

// A pessimistic lock on one row or on a whole table of a database file,
// held from construction until release() or destruction.
//
// Locks are byte-range locks of the "open file description" kind on a lock
// file beside the database ("<database>.locks"). Every holder opens the file
// afresh, so two holders in one process conflict exactly as two processes do,
// and the kernel drops a dead process's locks with its files: no stale lock
// survives a crash. A row lock also takes a shared lock on its table's byte,
// so a table lock excludes row locks of that table and the reverse.
//
// For a company on a server the same keys are advisory locks of the server
// session, taken on a connection of the holder's own (borrowed from a small
// pool and given back on release): they conflict between holders of one
// process as between machines, and the server drops them with the session
// of a program that dies.
class RecordLock
{
public:
    static QString defaultRowMessage();   // "Record locked by another user." and what to do
    static QString defaultTableMessage(); // "Table locked by another user."

    RecordLock() = default; // holds nothing
    ~RecordLock();
    RecordLock(RecordLock &&other) noexcept;
    RecordLock &operator=(RecordLock &&other) noexcept;
    RecordLock(const RecordLock &) = delete;
    RecordLock &operator=(const RecordLock &) = delete;

    // Locks row `id` of `table` (table names compare case-insensitively),
    // trying session.lockRetries more times session.lockRetryWaitMs apart.
    // Throws LockError with `message` (or the default) when it stays locked,
    // DbError when the lock file cannot be used.
    static RecordLock row(const QString &dbFile, const Session &session, const QString &table, qint64 id,
                          const QString &message = QString());
    static RecordLock row(const Database &db, const QString &table, qint64 id, const QString &message = QString());
    // Locks the whole table against other row and table locks.
    static RecordLock table(const QString &dbFile, const Session &session, const QString &table,
                            const QString &message = QString());
    static RecordLock table(const Database &db, const QString &table, const QString &message = QString());
    // Holds the table shared: any number of holders at once, and no table
    // lock meanwhile (row locks go on). Whoever then gets table() knows that
    // no one holds it.
    static RecordLock sharedTable(const QString &dbFile, const Session &session, const QString &table,
                                  const QString &message = QString());
    static RecordLock sharedTable(const Database &db, const QString &table, const QString &message = QString());
    // Locks many rows of `table` at once for a writer of many rows (a
    // posting), in as few calls as the engine allows: byte locks on one open
    // lock file, or a few hundred advisory locks to a server statement. The
    // rows are taken in one fixed order and only a first run of them is ever
    // held, so two writers over the same rows never hold parts of them each:
    // the one that has the first goes on, the other waits for it. Rows still
    // locked are tried again as row() does; LockError carries `message` of
    // the first row that stays locked.
    static RecordLock rows(const QString &dbFile, const Session &session, const QString &table, QList<qint64> ids,
                           const std::function<QString(qint64 id)> &message);
    static RecordLock rows(const Database &db, const QString &table, const QList<qint64> &ids,
                           const std::function<QString(qint64 id)> &message);

    bool isHeld() const { return m_fd >= 0 || !m_connection.isEmpty(); }
    void release();
    // A lock held on a server went with its session when that session is
    // gone (the server stopped or restarted); a lock on a file cannot be
    // lost. Read without a statement.
    bool sessionGone() const;
    // The socket of the session holding a server lock (-1 for a lock on a
    // file), for a watcher that learns at once when the server ends it.
    int sessionSocket() const;
    // Whether the session holding a server lock answers a statement within
    // `deadlineMs` (always, for a lock on a file): a peer lost without a
    // word sends nothing that the socket's watcher could see.
    bool sessionAnswers(int deadlineMs) const;
    // Ends the socket of that session, so that nothing waits on it.
    void cutSession() const;

    static QString lockFilePath(const QString &dbFile);
    // Byte offsets in the lock file (exposed for tests of the key mapping).
    static qint64 rowOffset(const QString &table, qint64 id);
    static qint64 tableOffset(const QString &table);

private:
    explicit RecordLock(int fd) : m_fd(fd) {}
    static RecordLock acquire(const QString &dbFile, const Session &session, qint64 sharedOffset,
                              qint64 exclusiveOffset, const QString &message);
    static RecordLock acquireOnServer(const QString &location, const Session &session, const QString &table,
                                      std::optional<qint64> id, const QString &message, bool shared = false);
    static RecordLock acquireRowsOnServer(const QString &location, const Session &session, const QString &table,
                                          const QList<qint64> &ids, const std::function<QString(qint64)> &message);

    int m_fd = -1;
    QString m_connection; // the borrowed server connection holding the lock
    QString m_pool;
};

// Ends the server sessions kept for the next lock (those of the pool
// that hold none), as the program's end does: for a caller about to
// drop or rename a database those sessions are in.
void closeIdleLockConnections();

} // namespace db
