#pragma once

#include <QString>
#include <optional>

class QSqlDatabase;
class QSqlError;

namespace db {

// Which engine holds a database.
enum class Engine { SQLite, PostgreSQL };

// Where a PostgreSQL server is and who logs in to it. The password is not
// part of it: it comes from the user's ~/.pgpass or is given at start for
// the run (setServerPassword) and is never written anywhere by the program.
struct ServerInfo
{
    QString host;     // a name, an address, or the folder of a Unix socket
    int port = 5432;
    QString database;
    QString user;
    // A group role the program's sessions act as (SET ROLE), so that what
    // one login creates belongs to every login of the office; empty: none.
    QString role;

    bool isSet() const { return !database.isEmpty(); }
    // "database korvel on server dbhost:5432", for messages.
    QString displayName() const;
    // "dbhost:5432", for messages.
    QString hostAndPort() const;
    // libpq-style "host=... port=... dbname=... user=..." (values quoted
    // where they need it); parseConnectionText reads it back.
    QString connectionText() const;
    static std::optional<ServerInfo> parseConnectionText(const QString &text);
    bool operator==(const ServerInfo &o) const
    {
        return host == o.host && port == o.port && database == o.database && user == o.user && role == o.role;
    }
};

// The password file libpq reads ($PGPASSFILE, else ~/.pgpass) when group or
// other users may read it: libpq then ignores it, and a refused login is
// that file's doing, not a wrong password. Empty when there is no such file.
QString unsafePasswordFile();

// A company kept in a schema of a server database. Its text form is what a
// data folder name is for a company kept in a folder:
// "pgsql:host=... port=... dbname=... user=... schema=name".
struct ServerLocation
{
    ServerInfo server;
    QString schema;

    QString text() const;
    static std::optional<ServerLocation> parse(const QString &text);
};

bool isServerLocation(const QString &folderOrLocation);
// Lower-case letters, digits and underscores, starting with a letter, at
// most 63 characters: the only schema names the program makes or opens.
bool isValidSchemaName(const QString &name);

// The password given for a server during this run (kept in memory only).
void setServerPassword(const ServerInfo &server, const QString &password);
QString serverPassword(const ServerInfo &server);

namespace serverlocks {
// The first key of the company write lock (the second is the schema's
// hash); the one-number keys of row and table locks are another key space.
constexpr int CompanyWriteClass = 0x4b56;
} // namespace serverlocks

// Whether Qt's PostgreSQL driver is installed.
bool serverDriverAvailable();

// A driver connection to the server under `connectionName`, not yet open:
// host, port, database and user from `server`, the password given for it
// this run where there is one, a 10 s connect timeout, and
// `applicationName` for the server's list of sessions.
QSqlDatabase addServerConnection(const ServerInfo &server, const QString &connectionName,
                                 const QString &applicationName);

// Opens a connection made by addServerConnection. A login the server
// refuses comes through the driver with no code, only with the server's
// words in the server's language: the same login is then tried once more
// through the server library itself, and the error returned carries the
// server's code (28P01 a refused password, 53300 a full server, ...), or
// 08001 where no server answered. NoError when it opened.
QSqlError openServerConnection(QSqlDatabase &h, const ServerInfo &server);
// Whether the session of an open connection is gone (the server stopped,
// restarted, or ended it), read from what the server library has received
// so far, without a statement.
bool serverSessionGone(const QSqlDatabase &h);
// The socket of a connection's session with the server, -1 when it has
// none: readable once the server sends or closes anything while the
// session is idle.
int serverSessionSocket(const QSqlDatabase &h);
// Whether the server answers a login within `deadlineMs`: any answer counts
// (a session, or a refusal in the server's words); false when nothing came
// back in time or no server is there. Blocks for at most the deadline.
bool serverAnswers(const ServerInfo &server, int deadlineMs);
// Whether an open session answers a statement within `deadlineMs`: false
// when it is gone or stays silent (a peer lost without a word: the
// network dropped, a firewall discarding packets). Blocks for at most the
// deadline; not for a session a statement is running on.
bool serverSessionAnswers(const QSqlDatabase &h, int deadlineMs);
// Ends the session's socket both ways, so that whatever waits on it (a
// statement, a lock) ends at once, as for a server that closed it.
void cutServerSession(const QSqlDatabase &h);

// Bounds the wait of a statement on a peer that went silent without a
// word. The network's own timeouts cannot see such a peer where something
// between keeps acknowledging (a relay, a VPN end): while a statement runs
// longer than a few seconds, a thread of its own asks the server, on a
// session of its own, whether the statement's backend is still at work;
// when no answer comes in time, or the backend is idle twice running, it
// cuts the statement's session, whose wait then ends as for a server gone.
// A long statement on a server that answers goes on as long as it takes.
class DeadPeerWatch
{
public:
    DeadPeerWatch(const QSqlDatabase &h, const ServerInfo &server);
    ~DeadPeerWatch();
    DeadPeerWatch(const DeadPeerWatch &) = delete;
    DeadPeerWatch &operator=(const DeadPeerWatch &) = delete;
    // Whether the watch cut the session.
    bool cut() const;

private:
    quint64 m_id = 0;
};

// Whether a driver error is the server's refusal of a login: a wrong or
// missing password, or a login it does not know.
bool isLoginRefused(const QSqlError &error);

// Whether a driver error says that the session with the server is gone or
// could not be made (the server stopped, shutting down, restarted, out of
// reach), rather than that a statement was refused.
bool isConnectionFailure(const QSqlError &error);
// The one message for a server that is away: its host and port, its
// database, what to do, and, for a write (`writing`), that nothing was
// saved; a read saves nothing, and its message says nothing of saving.
QString serverUnreachableText(const ServerInfo &server, bool writing = true);

// Whether a driver error is the server's refusal of one more session: all
// the connections it allows (max_connections, or a limit of the login or
// the database) are in use.
bool isConnectionLimit(const QSqlError &error);
// The one message for that refusal: the server, what to do (close a
// program, or have the limit raised), and, for a session lost at work
// (`atWork`), that nothing was saved; a session being opened (a start, a
// company selected) saves nothing, and its message says nothing of saving.
QString serverConnectionLimitText(const ServerInfo &server, bool atWork = true);

} // namespace db
