#include "platform/db/Server.h"

#include <QCoreApplication>
#include <QDir>
#include <QFileInfo>
#include <QHash>
#include <QMutex>
#include <QRegularExpression>
#include <QSqlDatabase>
#include <QSqlError>

#include <clocale>

namespace db {

namespace {
const QString LocationPrefix = QStringLiteral("pgsql:");

// Why a connection failed, the server library says only in words (a refused
// or lost connection comes with no code through the driver), and the
// program reads those words to tell a person what happened and what to do.
// The library writes them in the C library's message language, which Qt's
// application object takes from the region as it starts: a German region
// would turn "could not connect" into words nothing here recognises, and a
// stopped server would be reported as some unknown failure. The program's
// own messages are English, so the library's are kept English too, for the
// whole run, right after the application object sets the region (before any
// other thread runs, as setlocale needs).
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

bool isConnectionLimit(const QSqlError &error)
{
    // too_many_connections. A refused connection comes with no code through
    // the driver, only libpq's words around the server's.
    if (error.nativeErrorCode() == QLatin1String("53300"))
        return true;
    const QString text = error.text().toLower();
    for (const char *words : {"too many clients already", "remaining connection slots are reserved",
                              "too many connections for"})
        if (text.contains(QLatin1String(words)))
            return true;
    return false;
}

bool isConnectionFailure(const QSqlError &error)
{
    // A server that answered, only to refuse one more session, is there.
    if (isConnectionLimit(error))
        return false;
    // The server's codes: connection exceptions, an administrator's or a
    // crash's shutdown, a server not yet or no longer taking sessions.
    const QString code = error.nativeErrorCode();
    if (code.startsWith(QLatin1String("08")) || code == QLatin1String("57P01") || code == QLatin1String("57P02")
        || code == QLatin1String("57P03"))
        return true;
    if (!code.isEmpty())
        return false;
    // No word at all: the session was closed under the statement (the
    // driver only logs that the database is not open).
    const QString text = error.text().toLower();
    if (text.trimmed().isEmpty())
        return true;
    // libpq's own words when no server answered with a code.
    for (const char *words :
         {"server closed the connection", "no connection to the server", "could not connect", "connection refused",
          "no such file or directory",
          "terminating connection", "could not send data", "could not receive data",
          "the database system is", "timeout expired", "ssl syscall error"})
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
