#include "platform/db/Server.h"
#include "platform/db/ServerWait.h"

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
#include <QThread>

#include <condition_variable>
#include <functional>
#include <tuple>
#include <algorithm>
#include <deque>
#include <map>
#include <memory>
#include <exception>
#include <mutex>
#include <set>
#include <thread>
#include <vector>

#include <cerrno>
#include <clocale>
#include <libpq-fe.h>
#include <poll.h>
#include <sys/socket.h>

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

// How long a login waits for a server, and how a session learns of a peer
// that is gone without a word (a power cut, a dropped VPN, a firewall that
// discards packets): keepalive probes after 5 s of quiet, 2 s apart, three
// unanswered end the session; data the peer does not acknowledge within
// 10 s ends it too. Over a Unix socket the library passes them over.
constexpr int kConnectTimeoutS = 10;
std::vector<std::pair<const char *, QString>> connectOptions()
{
    return {{"connect_timeout", QString::number(kConnectTimeoutS)},
            {"keepalives", QStringLiteral("1")},
            {"keepalives_idle", QStringLiteral("5")},
            {"keepalives_interval", QStringLiteral("2")},
            {"keepalives_count", QStringLiteral("3")},
            {"tcp_user_timeout", QStringLiteral("10000")}};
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
    QStringList options;
    for (const auto &[key, value] : connectOptions())
        options << QString::fromLatin1(key) + QLatin1Char('=') + value;
    options << QStringLiteral("application_name=") + applicationName;
    h.setConnectOptions(options.join(QLatin1Char(';')));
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
    bool timedOut = false; // nothing came back in time
    QString code;  // the server's, or one that stands for what the library found
    QString words; // the server's and the library's, for the debug log
};

// One login as the driver makes it, through the server library itself,
// with its messages in full: the server's code stands in them after the
// level ("FATAL:  28P01: ..."), whatever language the words are in.
// Waits for the answer to what was sent on `conn` until `deadline`; true
// when it came in full (PQgetResult then gives it without waiting).
bool awaitAnswer(PGconn *conn, const QDeadlineTimer &deadline)
{
    while (true) {
        // What is still to be sent goes first (a full send buffer waits for
        // the socket to take more).
        const int flushed = PQflush(conn);
        if (flushed < 0)
            return false;
        if (flushed == 0 && !PQisBusy(conn))
            return true;
        pollfd fd{PQsocket(conn), short(flushed == 1 ? (POLLIN | POLLOUT) : POLLIN), 0};
        const int ready = ::poll(&fd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready <= 0)
            return false;
        if ((fd.revents & (POLLIN | POLLERR | POLLHUP)) && !PQconsumeInput(conn))
            return false;
    }
}

LoginTry tryLogin(const ServerInfo &server, int deadlineMs = kConnectTimeoutS * 1000,
                  const std::function<void(PGconn *, const QDeadlineTimer &)> &whenOpen = {})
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
    for (const auto &[key, value] : connectOptions())
        add(key, value);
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
    const QDeadlineTimer deadline(deadlineMs);
    PostgresPollingStatusType state = PGRES_POLLING_WRITING;
    bool timedOut = false;
    while (PQstatus(conn) != CONNECTION_BAD && state != PGRES_POLLING_OK && state != PGRES_POLLING_FAILED) {
        pollfd fd{PQsocket(conn), short(state == PGRES_POLLING_READING ? POLLIN : POLLOUT), 0};
        const int ready = ::poll(&fd, 1, int(qMax<qint64>(0, deadline.remainingTime())));
        if (ready < 0 && errno == EINTR)
            continue;
        if (ready == 0 || (ready < 0)) {
            timedOut = true;
            break;
        }
        state = PQconnectPoll(conn);
    }
    out.opened = !timedOut && PQstatus(conn) == CONNECTION_OK;
    out.timedOut = timedOut;
    if (out.opened && whenOpen)
        whenOpen(conn, deadline);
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

namespace {
// The exchanges with a server that the application's thread waits for
// (awaitServer), each on a thread of a small pool: one at a time as a rule,
// more only where an exchange is asked for while another waits.
class ServerExchanges
{
public:
    static ServerExchanges &instance()
    {
        static ServerExchanges t;
        return t;
    }

    bool run(const QString &connection, const QString &waitingFor, const std::function<bool()> &exchange)
    {
        std::unique_lock lock(m_mutex);
        // Reached again while one waits (see awaitServer): a session in
        // flight is left alone until its exchange has ended.
        while (true) {
            // One that has ended stays listed until its waiter, further
            // down this thread's stack, takes its answer.
            const auto first = std::find_if(m_inFlight.begin(), m_inFlight.end(), [&](const std::shared_ptr<Job> &j) {
                return !j->done && j->connection == connection;
            });
            if (first == m_inFlight.end())
                break;
            const std::shared_ptr<Job> waitedFor = *first;
            wait(lock, waitedFor, waitingFor);
        }
        auto job = std::make_shared<Job>();
        job->work = &exchange;
        job->connection = connection;
        m_inFlight.push_back(job);
        m_pending.push_back(job);
        if (m_pending.size() > size_t(m_idle))
            m_threads.emplace_back([this] { loop(); });
        else
            m_wake.notify_one();
        try {
            wait(lock, job, waitingFor);
        } catch (...) {
            m_inFlight.erase(std::find(m_inFlight.begin(), m_inFlight.end(), job));
            throw;
        }
        m_inFlight.erase(std::find(m_inFlight.begin(), m_inFlight.end(), job));
        lock.unlock();
        if (job->error)
            std::rethrow_exception(job->error);
        return job->result;
    }

    static ServerWaitHook &waitHook()
    {
        static ServerWaitHook hook;
        return hook;
    }
    static inline QMutex g_hookMutex;

    ~ServerExchanges()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        for (std::thread &t : m_threads)
            t.join();
    }

private:
    struct Job
    {
        const std::function<bool()> *work = nullptr; // the caller's, which waits for it
        QString connection;
        bool done = false;
        bool result = false;
        std::exception_ptr error;
    };

    // Plainly for a moment, then through the hook; always to the end, as
    // the exchange works on what its caller holds.
    void wait(std::unique_lock<std::mutex> &lock, const std::shared_ptr<Job> &job, const QString &waitingFor)
    {
        const auto done = [&job] { return job->done; };
        if (m_ended.wait_for(lock, std::chrono::milliseconds(PlainServerWaitMs), done))
            return;
        ServerWaitHook hook;
        {
            QMutexLocker hookLock(&g_hookMutex);
            hook = waitHook();
        }
        if (hook) {
            lock.unlock();
            const auto ended = [this, job](int ms) {
                std::unique_lock l(m_mutex);
                return m_ended.wait_for(l, std::chrono::milliseconds(ms), [&job] { return job->done; });
            };
            try {
                hook(waitingFor, ended);
            } catch (...) {
                lock.lock();
                m_ended.wait(lock, done);
                throw;
            }
            lock.lock();
        }
        m_ended.wait(lock, done);
    }

    void loop()
    {
        std::unique_lock lock(m_mutex);
        while (true) {
            ++m_idle;
            m_wake.wait(lock, [this] { return m_stop || !m_pending.empty(); });
            --m_idle;
            if (m_stop)
                return;
            const std::shared_ptr<Job> job = m_pending.front();
            m_pending.pop_front();
            lock.unlock();
            bool result = false;
            std::exception_ptr error;
            try {
                result = (*job->work)();
            } catch (...) {
                error = std::current_exception();
            }
            lock.lock();
            job->result = result;
            job->error = error;
            job->done = true;
            m_ended.notify_all();
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::condition_variable m_ended;
    std::vector<std::thread> m_threads;
    int m_idle = 0;
    bool m_stop = false;
    std::deque<std::shared_ptr<Job>> m_pending;
    std::vector<std::shared_ptr<Job>> m_inFlight;
};

// The logins left unanswered while a OneLoginWait lasts, with what they
// failed with.
int g_oneLoginDepth = 0;
QHash<QString, QSqlError> g_unansweredLogins;

// What a login ends with, and whether it ended because nothing came back
// within its wait.
std::pair<QSqlError, bool> openOnce(QSqlDatabase &h, const ServerInfo &server)
{
    if (h.open())
        return {};
    const QSqlError refused = h.lastError();
    // A server that let the whole wait pass without a word is not asked a
    // second time: a start against it would wait twice as long.
    if (refused.text().contains(QLatin1String("timeout expired"), Qt::CaseInsensitive))
        return {QSqlError(refused.driverText(), refused.databaseText(), QSqlError::ConnectionError,
                          QStringLiteral("08001")),
                true};
    const LoginTry again = tryLogin(server);
    // What stood in the way is gone (a connection freed, the server up).
    if (again.opened) {
        if (h.open())
            return {};
        return {h.lastError(), false};
    }
    return {QSqlError(refused.driverText(), again.words.isEmpty() ? refused.databaseText() : again.words,
                      QSqlError::ConnectionError, again.code),
            again.timedOut};
}
} // namespace

void setServerWaitHook(ServerWaitHook hook)
{
    QMutexLocker lock(&ServerExchanges::g_hookMutex);
    ServerExchanges::waitHook() = std::move(hook);
}

bool awaitServer(const QString &connection, const QString &waitingFor, const std::function<bool()> &exchange)
{
    const QCoreApplication *app = QCoreApplication::instance();
    if (!app || QThread::currentThread() != app->thread())
        return exchange();
    return ServerExchanges::instance().run(connection, waitingFor, exchange);
}

QString serverWaitText(const ServerInfo &server)
{
    return QStringLiteral("Waiting for the %1 to answer ...").arg(server.displayName());
}

QString serverConnectingText(const ServerInfo &server)
{
    return QStringLiteral("Connecting to the %1 ...").arg(server.displayName());
}

OneLoginWait::OneLoginWait()
{
    ++g_oneLoginDepth;
}

OneLoginWait::~OneLoginWait()
{
    if (--g_oneLoginDepth == 0)
        g_unansweredLogins.clear();
}

QSqlError openServerConnection(QSqlDatabase &h, const ServerInfo &server)
{
    // Only the application's thread starts and keeps such a scope.
    const QCoreApplication *app = QCoreApplication::instance();
    const bool scoped = g_oneLoginDepth > 0 && app && QThread::currentThread() == app->thread();
    const QString key = server.connectionText();
    if (scoped) {
        const auto it = g_unansweredLogins.constFind(key);
        if (it != g_unansweredLogins.constEnd())
            return *it;
    }
    std::pair<QSqlError, bool> out;
    awaitServer(h.connectionName(), serverConnectingText(server), [&] {
        out = openOnce(h, server);
        return true;
    });
    if (scoped && out.second)
        g_unansweredLogins.insert(key, out.first);
    return out.first;
}

bool serverAnswers(const ServerInfo &server, int deadlineMs)
{
    const LoginTry login = tryLogin(server, deadlineMs);
    return login.opened || (!login.timedOut && login.code != QLatin1String("08001"));
}

namespace {
bool sessionAnswers(const QSqlDatabase &h, int deadlineMs);
} // namespace

bool serverSessionAnswers(const QSqlDatabase &h, int deadlineMs)
{
    ServerInfo server;
    server.host = h.hostName();
    server.port = h.port();
    server.database = h.databaseName();
    return awaitServer(h.connectionName(), serverWaitText(server), [&] { return sessionAnswers(h, deadlineMs); });
}

namespace {
bool sessionAnswers(const QSqlDatabase &h, int deadlineMs)
{
    PGconn *conn = sessionOf(h);
    if (!conn || PQstatus(conn) != CONNECTION_OK || PQtransactionStatus(conn) != PQTRANS_IDLE)
        return false;
    if (!PQsendQuery(conn, "SELECT 1"))
        return false;
    if (!awaitAnswer(conn, QDeadlineTimer(deadlineMs)))
        return false;
    bool ok = true;
    while (PGresult *r = PQgetResult(conn)) {
        ok = ok && PQresultStatus(r) == PGRES_TUPLES_OK;
        PQclear(r);
    }
    return ok && PQstatus(conn) == CONNECTION_OK;
}
} // namespace

void cutServerSession(const QSqlDatabase &h)
{
    PGconn *conn = sessionOf(h);
    if (conn && PQsocket(conn) >= 0)
        ::shutdown(PQsocket(conn), SHUT_RDWR);
}

namespace {
// The statements being watched, and the thread that watches them.
class PeerWatcher
{
public:
    static PeerWatcher &instance()
    {
        static PeerWatcher w;
        return w;
    }

    quint64 add(int socket, int backend, const ServerInfo &server)
    {
        std::lock_guard lock(m_mutex);
        if (!m_thread.joinable())
            m_thread = std::thread([this] { loop(); });
        const quint64 id = ++m_lastId;
        m_watched.emplace(id, Watched{socket, backend, server, Clock::now() + FirstLook});
        m_wake.notify_all();
        return id;
    }

    // True when the watch had cut the session.
    bool remove(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        m_watched.erase(id);
        return m_cut.erase(id) > 0;
    }

    bool wasCut(quint64 id)
    {
        std::lock_guard lock(m_mutex);
        return m_cut.count(id) > 0;
    }

    ~PeerWatcher()
    {
        {
            std::lock_guard lock(m_mutex);
            m_stop = true;
            m_wake.notify_all();
        }
        if (m_thread.joinable())
            m_thread.join();
    }

private:
    using Clock = std::chrono::steady_clock;
    // A statement is looked after at first once it has run this long, then
    // again this often while its server answers; a login unanswered this
    // long is a peer gone.
    static constexpr std::chrono::milliseconds FirstLook{3000};
    static constexpr std::chrono::milliseconds LookAgain{10000};
    static constexpr int AnswerWithinMs = 5000;

    struct Watched
    {
        int socket;
        int backend; // the server's process of the session
        ServerInfo server;
        Clock::time_point next;
        bool idleSeen = false;
    };

    enum class Seen { NoAnswer, Working, NotWorking };
    // Asks the server on a session of its own whether the watched session's
    // process is working on a statement. One that is not (idle, or gone)
    // will never answer the statement waited for: it or its answer was lost
    // on the way.
    static Seen look(const ServerInfo &server, int backend)
    {
        Seen seen = Seen::NoAnswer;
        const LoginTry login = tryLogin(server, AnswerWithinMs, [&](PGconn *conn, const QDeadlineTimer &deadline) {
            const QByteArray pid = QByteArray::number(backend);
            const char *values[] = {pid.constData()};
            if (!PQsendQueryParams(conn, "SELECT state FROM pg_stat_activity WHERE pid = $1::int", 1, nullptr, values,
                                   nullptr, nullptr, 0)
                || !awaitAnswer(conn, deadline))
                return;
            bool working = false;
            while (PGresult *r = PQgetResult(conn)) {
                if (PQresultStatus(r) == PGRES_TUPLES_OK && PQntuples(r) > 0)
                    working = qstrcmp(PQgetvalue(r, 0, 0), "active") == 0;
                PQclear(r);
            }
            seen = working ? Seen::Working : Seen::NotWorking;
        });
        // A login refused in the server's words (a full server, a password
        // changed) is an answer: the session is not known to be lost.
        if (!login.opened && !login.timedOut && login.code != QLatin1String("08001"))
            return Seen::Working;
        return seen;
    }

    void loop()
    {
        std::unique_lock lock(m_mutex);
        while (!m_stop) {
            m_wake.wait_for(lock, std::chrono::milliseconds(250));
            const auto now = Clock::now();
            std::vector<std::tuple<quint64, ServerInfo, int>> due;
            for (auto &[id, w] : m_watched)
                if (w.next <= now)
                    due.emplace_back(id, w.server, w.backend);
            for (const auto &[id, server, backend] : due) {
                lock.unlock();
                const Seen seen = look(server, backend);
                lock.lock();
                const auto it = m_watched.find(id);
                if (it == m_watched.end())
                    continue; // the statement ended meanwhile
                if (seen == Seen::Working) {
                    it->second.idleSeen = false;
                    it->second.next = Clock::now() + LookAgain;
                    continue;
                }
                // Not working: looked at once more a moment later, as its
                // answer may just be on the way.
                if (seen == Seen::NotWorking && !it->second.idleSeen) {
                    it->second.idleSeen = true;
                    it->second.next = Clock::now() + std::chrono::milliseconds(1000);
                    continue;
                }
                // Cut under the lock: the statement's end, which takes the
                // lock, cannot come between and free the socket.
                ::shutdown(it->second.socket, SHUT_RDWR);
                m_cut.insert(id);
                m_watched.erase(it);
            }
        }
    }

    std::mutex m_mutex;
    std::condition_variable m_wake;
    std::thread m_thread;
    bool m_stop = false;
    quint64 m_lastId = 0;
    std::map<quint64, Watched> m_watched;
    std::set<quint64> m_cut;
};
} // namespace

DeadPeerWatch::DeadPeerWatch(const QSqlDatabase &h, const ServerInfo &server)
{
    PGconn *conn = sessionOf(h);
    // A session over a Unix socket has no network to lose.
    if (!conn || PQstatus(conn) != CONNECTION_OK || server.host.isEmpty() || server.host.startsWith(QLatin1Char('/')))
        return;
    m_id = PeerWatcher::instance().add(PQsocket(conn), PQbackendPID(conn), server);
}

DeadPeerWatch::~DeadPeerWatch()
{
    if (m_id)
        PeerWatcher::instance().remove(m_id);
}

bool DeadPeerWatch::cut() const
{
    return m_id && PeerWatcher::instance().wasCut(m_id);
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

QString serverUnreachableText(const ServerInfo &server, bool writing)
{
    return QStringLiteral("The server %1 (database %2) cannot be reached%3. Check that it is running and that this "
                          "computer may connect to it, then try again.")
        .arg(server.hostAndPort(), server.database, writing ? QStringLiteral("; nothing was saved") : QString());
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
