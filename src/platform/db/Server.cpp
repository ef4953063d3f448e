#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QDeadlineTimer>
#include <QSqlDatabase>
#include <QSqlDriver>
#include <QSqlError>

#include <cerrno>
#include <clocale>
#include <libpq-fe.h>
#include <poll.h>

namespace db {

namespace {
const QString LocationPrefix = QStringLiteral("pgsql:");

// A session that broke under a statement comes with no code, only the
// server library's own words, which the program reads to tell a server gone
// from a statement refused. The library writes them in the C library's
// message language, which Qt's application object takes from the region as
// it starts: a German region would turn them into words nothing here
// recognises. The program's own messages are English, so the library's are
// kept English too, for the whole run, right after the application object
// sets the region (before any other thread runs, as setlocale needs). What
// the server itself says comes in the server's language and is never read
// (openServerConnection, isConnectionFailure).
void keepLibraryMessagesEnglish()
{
    std::setlocale(LC_MESSAGES, "C");
}

QString connectionValue(const QString &value)
{
    static const QRegularExpression plain(QStringLiteral("^[A-Za-z0-9_./:@-]+$"));
    if (plain.match(value).hasMatch())
        return value;
    QString v = value;
    v.replace(QLatin1Char('\\'), QLatin1String("\\\\"));
    v.replace(QLatin1Char('\''), QLatin1String("\\'"));
    return QLatin1Char('\'') + v + QLatin1Char('\'');
}

// key=value pairs as libpq writes them: blanks between pairs, a value in
// single quotes may hold blanks, a backslash escapes the next character.
std::optional<QHash<QString, QString>> parsePairs(const QString &text)
{
    QHash<QString, QString> out;
    int i = 0;
    const int n = int(text.size());
    while (true) {
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n)
            break;
        QString key;
        while (i < n && text[i] != QLatin1Char('=') && !text[i].isSpace())
            key += text[i++];
        while (i < n && text[i].isSpace())
            ++i;
        if (i >= n || text[i] != QLatin1Char('=') || key.isEmpty())
            return std::nullopt;
        ++i;
        while (i < n && text[i].isSpace())
            ++i;
        QString value;
        if (i < n && text[i] == QLatin1Char('\'')) {
            ++i;
            bool closed = false;
            while (i < n) {
                if (text[i] == QLatin1Char('\\') && i + 1 < n) {
                    value += text[i + 1];
                    i += 2;
                } else if (text[i] == QLatin1Char('\'')) {
                    ++i;
                    closed = true;
                    break;
                } else {
                    value += text[i++];
                }
            }
            if (!closed)
                return std::nullopt;
        } else {
            while (i < n && !text[i].isSpace())
                value += text[i++];
        }
        out.insert(key.toLower(), value);
    }
    return out;
}

std::optional<ServerInfo> serverFrom(const QHash<QString, QString> &pairs)
{
    ServerInfo s;
    s.host = pairs.value(QStringLiteral("host"));
    s.database = pairs.value(QStringLiteral("dbname"));
    s.user = pairs.value(QStringLiteral("user"));
    s.role = pairs.value(QStringLiteral("role"));
    if (pairs.contains(QStringLiteral("port"))) {
        bool ok = false;
        s.port = pairs.value(QStringLiteral("port")).toInt(&ok);
        if (!ok || s.port <= 0 || s.port > 65535)
            return std::nullopt;
    }
    if (!s.isSet())
        return std::nullopt;
    return s;
}

QMutex g_passwordsMutex;
QHash<QString, QString> &passwords()
{
    static QHash<QString, QString> p;
    return p;
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepLibraryMessagesEnglish)

QString ServerInfo::hostAndPort() const
{
    return QStringLiteral("%1:%2").arg(host.isEmpty() ? QStringLiteral("localhost") : host).arg(port);
}

QString ServerInfo::displayName() const
{
    return QStringLiteral("database %1 on server %2").arg(database, hostAndPort());
}

QString ServerInfo::connectionText() const
{
    QStringList parts;
    if (!host.isEmpty())
        parts << QStringLiteral("host=") + connectionValue(host);
    parts << QStringLiteral("port=%1").arg(port);
    parts << QStringLiteral("dbname=") + connectionValue(database);
    if (!user.isEmpty())
        parts << QStringLiteral("user=") + connectionValue(user);
    if (!role.isEmpty())
        parts << QStringLiteral("role=") + connectionValue(role);
    return parts.join(QLatin1Char(' '));
}

std::optional<ServerInfo> ServerInfo::parseConnectionText(const QString &text)
{
    const auto pairs = parsePairs(text);
    if (!pairs)
        return std::nullopt;
    return serverFrom(*pairs);
}

QString ServerLocation::text() const
{
    return LocationPrefix + server.connectionText() + QStringLiteral(" schema=") + schema;
}

std::optional<ServerLocation> ServerLocation::parse(const QString &text)
{
    if (!text.startsWith(LocationPrefix))
        return std::nullopt;
    const auto pairs = parsePairs(text.mid(LocationPrefix.size()));
    if (!pairs)
        return std::nullopt;
    const auto server = serverFrom(*pairs);
    const QString schema = pairs->value(QStringLiteral("schema"));
    if (!server || !isValidSchemaName(schema))
        return std::nullopt;
    return ServerLocation{*server, schema};
}

bool isServerLocation(const QString &folderOrLocation)
{
    return folderOrLocation.startsWith(LocationPrefix);
}

bool isValidSchemaName(const QString &name)
{
    static const QRegularExpression re(QStringLiteral("^[a-z][a-z0-9_]{0,62}$"));
    return re.match(name).hasMatch() && !name.startsWith(QLatin1String("pg_"));
}

namespace {
// A password belongs to the login, whatever role its sessions then take.
QString passwordKey(ServerInfo server)
{
    server.role.clear();
    return server.connectionText();
}
} // namespace

void setServerPassword(const ServerInfo &server, const QString &password)
{
    QMutexLocker lock(&g_passwordsMutex);
    passwords().insert(passwordKey(server), password);
}

QString serverPassword(const ServerInfo &server)
{
    QMutexLocker lock(&g_passwordsMutex);
    return passwords().value(passwordKey(server));
}

QString unsafePasswordFile()
{
    QString file = qEnvironmentVariable("PGPASSFILE");
    if (file.isEmpty())
        file = QDir::home().filePath(QStringLiteral(".pgpass"));
    const QFileInfo info(file);
    if (!info.isFile())
        return {};
    const QFile::Permissions others = QFile::ReadGroup | QFile::WriteGroup | QFile::ExeGroup | QFile::ReadOther
        | QFile::WriteOther | QFile::ExeOther;
    return (info.permissions() & others) ? info.absoluteFilePath() : QString();
}

bool serverDriverAvailable()
{
    return QSqlDatabase::isDriverAvailable(QStringLiteral("QPSQL"));
}

QSqlDatabase addServerConnection(const ServerInfo &server, const QString &connectionName,
                                 const QString &applicationName)
{
    QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), connectionName);
    if (!server.host.isEmpty())
        h.setHostName(server.host);
    h.setPort(server.port);
    h.setDatabaseName(server.database);
    if (!server.user.isEmpty())
        h.setUserName(server.user);
    const QString password = serverPassword(server);
    if (!password.isEmpty())
        h.setPassword(password);
    h.setConnectOptions(QStringLiteral("connect_timeout=10;application_name=") + applicationName);
    return h;
}

namespace {
PGconn *sessionOf(const QSqlDatabase &h)
{
    if (!h.isValid() || !h.driver())
        return nullptr;
    const QVariant v = h.driver()->handle();
    // Named as declared, or as the compiler names the typedef's struct.
    if (v.isValid() && (qstrcmp(v.typeName(), "PGconn*") == 0 || qstrcmp(v.typeName(), "pg_conn*") == 0))
        return *static_cast<PGconn *const *>(v.constData());
    return nullptr;
}

struct LoginTry
{
    bool opened = false;
    QString code;  // the server's, or one that stands for what the library found
    QString words; // the server's and the library's, for the debug log
};

// One login as the driver makes it, through the server library itself,
// with its messages in full: the server's code stands in them after the
// level ("FATAL:  28P01: ..."), whatever language the words are in.
LoginTry tryLogin(const ServerInfo &server)
{
    QList<QByteArray> keys, values;
    const auto add = [&](const char *key, const QString &value) {
        if (!value.isEmpty()) {
            keys << QByteArray(key);
            values << value.toUtf8();
        }
    };
    add("host", server.host);
    add("port", QString::number(server.port));
    add("dbname", server.database);
    add("user", server.user);
    add("password", serverPassword(server));
    add("application_name", QStringLiteral("Korvel"));
    std::vector<const char *> k, v;
    for (qsizetype i = 0; i < keys.size(); ++i) {
        k.push_back(keys.at(i).constData());
        v.push_back(values.at(i).constData());
    }
    k.push_back(nullptr);
    v.push_back(nullptr);
    LoginTry out;
    PGconn *conn = PQconnectStartParams(k.data(), v.data(), 0);
    if (!conn) {
        out.code = QStringLiteral("08001");
        return out;
    }
    PQsetErrorVerbosity(conn, PQERRORS_VERBOSE);
    // As long as the driver waits for a server (connect_timeout).
    const QDeadlineTimer deadline(10000);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    bool timedOut = false;
    while (PQstatus(conn) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd fd{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&fd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0) {
            timedOut = true;
            break;
        }
        state = PQconnectPoll(conn);
    }
    out.opened = !timedOut && PQstatus(conn) == CONNECTION_OK;
    out.words = QString::fromUtf8(PQerrorMessage(conn)).trimmed();
    if (!out.opened) {
        static const QRegularExpression coded(QStringLiteral(":  ([0-9A-Z]{5}): "));
        QRegularExpressionMatchIterator it = coded.globalMatch(out.words);
        while (it.hasNext())
            out.code = it.next().captured(1);
        // The server asked for a password and there was none to give.
        if (out.code.isEmpty() && PQconnectionNeedsPassword(conn))
            out.code = QStringLiteral("28P01");
        // No server answered: none there, out of reach, or too slow.
        if (out.code.isEmpty())
            out.code = QStringLiteral("08001");
    }
    PQfinish(conn);
    return out;
}
} // namespace

QSqlError openServerConnection(QSqlDatabase &h, const ServerInfo &server)
{
    if (h.open())
        return {};
    const QSqlError refused = h.lastError();
    const LoginTry again = tryLogin(server);
    // What stood in the way is gone (a connection freed, the server up).
    if (again.opened) {
        if (h.open())
            return {};
        return h.lastError();
    }
    return QSqlError(refused.driverText(), again.words.isEmpty() ? refused.databaseText() : again.words,
                     QSqlError::ConnectionError, again.code);
}

bool serverSessionGone(const QSqlDatabase &h)
{
    PGconn *conn = sessionOf(h);
    if (!conn || PQstatus(conn) == CONNECTION_BAD)
        return true;
    // What the server sent meanwhile is read without waiting: a session it
    // ended says why and then closes, which the second read finds.
    for (int i = 0; i < 2; ++i)
        if (!PQconsumeInput(conn))
            break;
    return PQstatus(conn) == CONNECTION_BAD;
}

int serverSessionSocket(const QSqlDatabase &h)
{
    PGconn *conn = sessionOf(h);
    return conn && PQstatus(conn) == CONNECTION_OK ? PQsocket(conn) : -1;
}

bool isLoginRefused(const QSqlError &error)
{
    // 28P01: a wrong password; 28000: a login the server does not know, or
    // no password given where one is needed.
    const QString code = error.nativeErrorCode();
    return code == QLatin1String("28P01") || code == QLatin1String("28000");
}

bool isConnectionLimit(const QSqlError &error)
{
    // too_many_connections: max_connections, the slots kept for the
    // administrator, or a limit of the login or the database.
    return error.nativeErrorCode() == QLatin1String("53300");
}

bool isConnectionFailure(const QSqlError &error)
{
    // The server's codes: connection exceptions (and 08001 where no server
    // answered a login), an administrator's or a crash's shutdown, a
    // server not yet or no longer taking sessions.
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return true;
    if (!code.isEmpty())
        return false;
    // No code: no server answered the statement. No word at all: the
    // session was closed under it (the driver only logs that the database
    // is not open).
    const QString text = error.text().toLower();
    if (text.trimmed().isEmpty())
        return true;
    // The server library's own words for a session that broke (kept
    // English in every region: keepLibraryMessagesEnglish).
    for (const char *words : {"server closed the connection", "no connection to the server", "could not send data",
                              "could not receive data", "ssl syscall error", "connection not open"})
        if (text.contains(QLatin1String(words)))
            return true;
    return false;
}

QString serverUnreachableText(const ServerInfo &server)
{
    return QStringLiteral("The server %1 (database %2) cannot be reached; nothing was saved. Check that it is "
                          "running and that this computer may connect to it, then try again.")
        .arg(server.hostAndPort(), server.database);
}

QString serverConnectionLimitText(const ServerInfo &server, bool atWork)
{
    return QStringLiteral("The server %1 (database %2) accepts no more connections: every connection it allows is in "
                          "use%3. Close the program on a computer where it is not needed now, or ask "
                          "the server's administrator to raise its max_connections; then try again.")
        .arg(server.hostAndPort(), server.database,
             atWork ? QStringLiteral("; nothing was saved") : QString());
}

} // namespace db
