#include "TestEngine.h"

#include "platform/core/Errors.h"
#include "platform/db/RecordLock.h"

#include <QAtomicInt>
#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QMutex>
#include <QProcess>
#include <QScopeGuard>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <dlfcn.h>
#include <map>
#include <set>

namespace testengine {

namespace {
QMutex g_mutex;
QStringList g_made;
QStringList g_databases;
// Copies no longer used (releaseCopy), to be dropped.
QStringList g_released;
// What the server had counted of rows written in each of this program's own
// databases (freshDatabase) when it was made empty: the same count later
// tells that nothing was written there since. Absent when not known.
std::map<QString, qint64> g_writesWhenEmpty;
// Those of them a copy replaced since they were last made empty.
std::set<QString> g_replaced;
// The template database of each kind for this build, once known to be there.
std::map<QString, QString> g_templates;
bool g_cleanupRegistered = false;
void dropAll();

// A session of the test server's administrator (KORVEL_TEST_PG) in
// `database` (the server's own when empty), closed when the object goes.
// One the server ended meanwhile (its database dropped, a test ending
// sessions) is made again before the next statement.
class AdminSession
{
public:
    explicit AdminSession(const QString &database = QString())
        : m_name(QStringLiteral("korvel-test-admin-%1").arg(s_sessions.fetchAndAddRelaxed(1) + 1))
        , m_database(database)
    {
        open();
    }
    ~AdminSession()
    {
        {
            QSqlDatabase h = QSqlDatabase::database(m_name, false);
            if (h.isOpen())
                h.close();
        }
        QSqlDatabase::removeDatabase(m_name);
    }
    AdminSession(const AdminSession &) = delete;
    AdminSession &operator=(const AdminSession &) = delete;

    bool isOpen()
    {
        {
            const QSqlDatabase h = QSqlDatabase::database(m_name, false);
            if (h.isOpen() && !db::serverSessionGone(h))
                return true;
        }
        return open();
    }
    // False, with the server's reason in the log, when it failed.
    bool run(const QString &sql, const QVariantList &params = {}, QVariant *first = nullptr)
    {
        if (!isOpen())
            return false;
        QSqlQuery q(QSqlDatabase::database(m_name, false));
        bool done = false;
        if (params.isEmpty()) {
            done = q.exec(sql);
        } else {
            done = q.prepare(sql);
            for (const QVariant &p : params)
                q.addBindValue(p);
            done = done && q.exec();
        }
        if (!done)
            qWarning("test server: %s: %s", qPrintable(sql), qPrintable(q.lastError().text()));
        else if (first)
            *first = q.next() ? q.value(0) : QVariant();
        return done;
    }

private:
    bool open()
    {
        const auto s = server();
        if (!s)
            return false;
        QSqlDatabase h = QSqlDatabase::contains(m_name) ? QSqlDatabase::database(m_name, false)
                                                        : QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        if (h.isOpen())
            h.close();
        h.setHostName(s->host);
        h.setPort(s->port);
        h.setDatabaseName(m_database.isEmpty() ? s->database : m_database);
        h.setUserName(s->user);
        if (!h.open())
            return false;
        QSqlQuery(h).exec(QStringLiteral("SET client_min_messages = warning"));
        return true;
    }

    static inline QAtomicInt s_sessions{0};
    QString m_name;
    QString m_database;
};

// The administrator's sessions, one per database (the server's own under
// the empty name), kept for the test program's life: each new session
// costs the server a process and a round trip set, and a test program asks
// the administrator something for nearly every test. Per thread, as Qt's
// connections are.
thread_local std::map<QString, std::unique_ptr<AdminSession>> g_keptAdmins;

void registerCleanup();

AdminSession &keptAdmin(const QString &database = QString())
{
    std::unique_ptr<AdminSession> &kept = g_keptAdmins[database];
    if (!kept) {
        kept = std::make_unique<AdminSession>(database);
        // Closed while the application is still there (dropAll).
        QMutexLocker lock(&g_mutex);
        registerCleanup();
    }
    return *kept;
}

// The sessions the program keeps between uses (for its next lock), which
// a database dropped or replaced would end under it: they go first.
void closeProgramSessions()
{
    db::closeIdleLockConnections();
}

// The rows the server has counted as written (inserted, updated, deleted;
// the catalog's rows of a new schema or table too) in `database`, or -1. A
// session's counts reach the server at the latest when it ends, before it
// leaves the list of sessions: with none left in the database the count is
// whole.
qint64 rowsWritten(AdminSession &admin, const QString &database)
{
    QVariant n;
    if (!admin.run(QStringLiteral("SELECT coalesce(tup_inserted + tup_updated + tup_deleted, 0) "
                                  "FROM pg_stat_database WHERE datname = ?"),
                   {database}, &n)
        || !n.isValid() || n.isNull())
        return -1;
    return n.toLongLong();
}

// Ends every session in `database` but this one's and waits for them to be
// gone (at most 10 s each).
void endSessionsIn(AdminSession &admin, const QString &database)
{
    admin.run(QStringLiteral("SELECT pg_terminate_backend(pid, 10000) FROM pg_stat_activity "
                             "WHERE datname = ? AND pid <> pg_backend_pid()"),
              {database});
}

void registerCleanup()
{
    if (!g_cleanupRegistered) {
        g_cleanupRegistered = true;
        qAddPostRoutine(dropAll);
    }
}

void dropSchema(const db::ServerInfo &at, const QString &schema)
{
    if (!db::isValidSchemaName(schema))
        return;
    const QString sql = QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema);
    const auto s = server();
    if (s && at.host == s->host && at.port == s->port && at.user == s->user) {
        keptAdmin(at.database == s->database ? QString() : at.database).run(sql);
        return;
    }
    const QString name = QStringLiteral("korvel-test-cleanup");
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        h.setHostName(at.host);
        h.setPort(at.port);
        h.setDatabaseName(at.database);
        h.setUserName(at.user);
        if (h.open()) {
            QSqlQuery q(h);
            q.exec(QStringLiteral("SET client_min_messages = warning"));
            q.exec(sql);
            h.close();
        }
    }
    QSqlDatabase::removeDatabase(name);
}

void dropAll()
{
    const auto s = server();
    QStringList made;
    QStringList databases;
    {
        QMutexLocker lock(&g_mutex);
        made.swap(g_made);
        databases.swap(g_databases);
    }
    if (s) {
        for (const QString &schema : std::as_const(made))
            dropSchema(*s, schema);
        // Ours in those databases would hold up their drop.
        for (const QString &database : std::as_const(databases))
            g_keptAdmins.erase(database);
        AdminSession &admin = keptAdmin();
        for (const QString &database : std::as_const(databases))
            admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    }
    g_keptAdmins.clear();
}

// What tells apart the builds that may share one test cluster: the library
// holding the data layer (or the test program, when linked into it), by
// path, size and time of its last build.
QString buildStamp()
{
    Dl_info info{};
    QByteArray key("unknown");
    if (dladdr(reinterpret_cast<const void *>(&db::isValidSchemaName), &info) && info.dli_fname) {
        const QFileInfo f(QString::fromLocal8Bit(info.dli_fname));
        key = QStringLiteral("%1 %2 %3")
                  .arg(f.absoluteFilePath())
                  .arg(f.size())
                  .arg(f.lastModified().toMSecsSinceEpoch())
                  .toUtf8();
    }
    return QString::fromLatin1(QCryptographicHash::hash(key, QCryptographicHash::Sha1).toHex().left(12));
}
} // namespace

bool runAsAdmin(const QString &sql, const QString &database)
{
    const auto s = server();
    return keptAdmin(s && database == s->database ? QString() : database).run(sql);
}

db::ServerInfo freshDatabase(int slot)
{
    refuseCompanyInLocalOnlyTest("a company list on the test server");
    const auto s = server();
    if (!s)
        throw DbError(skipReason().isEmpty() ? QStringLiteral("no test server") : skipReason());
    db::ServerInfo own = *s;
    own.database = QStringLiteral("korvel_%1_%2").arg(QCoreApplication::applicationPid()).arg(slot);
    bool made = false;
    {
        QMutexLocker lock(&g_mutex);
        made = g_databases.contains(own.database);
    }
    // What the last test left goes. Where it made its company list and
    // companies itself: every schema but the server's own, through a
    // session kept there.
    if (made && g_replaced.erase(own.database) == 0) {
        if (keptAdmin(own.database)
                .run(QStringLiteral(
                    "DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE "
                    "nspname NOT LIKE 'pg\\_%' AND nspname NOT IN ('public', 'information_schema') "
                    "LOOP EXECUTE format('DROP SCHEMA %I CASCADE', s); END LOOP; END $$"))) {
            // The kept session's own writes reach the server's count only
            // when it ends.
            g_writesWhenEmpty.erase(own.database);
            return own;
        }
    }
    // Where a copy replaced it (copyIntoOwnDatabase), which ended every
    // session there: made anew from the server's own session, which costs
    // the server less than a new session there would.
    g_keptAdmins.erase(own.database);
    closeProgramSessions();
    AdminSession &admin = keptAdmin();
    admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(own.database));
    if (!admin.run(QStringLiteral("CREATE DATABASE %1 STRATEGY FILE_COPY").arg(own.database)))
        throw DbError(QStringLiteral("The test server could not make the database %1.").arg(own.database));
    const OfficeLogins office = officeLogins();
    if (!office.group.isEmpty())
        admin.run(QStringLiteral("GRANT CONNECT, CREATE ON DATABASE %1 TO %2").arg(own.database, office.group));
    g_writesWhenEmpty[own.database] = rowsWritten(admin, own.database);
    if (!made) {
        QMutexLocker lock(&g_mutex);
        g_databases << own.database;
        registerCleanup();
    }
    return own;
}

OfficeLogins officeLogins()
{
    OfficeLogins out;
    const auto s = server();
    if (!s || s->host.isEmpty() || !s->host.startsWith(QLatin1Char('/')))
        return out;
    const QString file = QDir(s->host).filePath(QStringLiteral("office.pgpass"));
    QFile f(file);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return out;
    // "# group korvel_office" names the group; each other line is a login.
    QStringList logins;
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (line.startsWith(QLatin1String("# group ")))
            out.group = line.mid(8).trimmed();
        else if (!line.isEmpty() && !line.startsWith(QLatin1Char('#')))
            logins << line.section(QLatin1Char(':'), 3, 3);
    }
    if (out.group.isEmpty() || logins.size() < 2)
        return {};
    out.first = logins.at(0);
    out.second = logins.at(1);
    out.passwordFile = file;
    return out;
}

QString passwordLine(const QString &login)
{
    QFile f(officeLogins().passwordFile);
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1Char('#')) && line.section(QLatin1Char(':'), 3, 3) == login)
            return line;
    }
    return {};
}

PrivateCluster::PrivateCluster(int maxConnections, const QString &messages)
    : m_maxConnections(maxConnections), m_messages(messages)
{
    QTemporaryDir parent(QDir::temp().filePath(QStringLiteral("korvel-own-pg-XXXXXX")));
    parent.setAutoRemove(false);
    if (!parent.isValid()) {
        m_why = QStringLiteral("no temporary folder");
        return;
    }
    m_dir = parent.path();
    QString text;
    if (!script({QStringLiteral("start"), m_dir}, &text)) {
        m_why = QStringLiteral("the cluster did not start: ") + text;
        return;
    }
    m_server = db::ServerInfo::parseConnectionText(text.trimmed().split(QLatin1Char('\n')).last());
    if (!m_server)
        m_why = QStringLiteral("the cluster gave no connection: ") + text;
    m_running = m_server.has_value();
}

PrivateCluster::~PrivateCluster()
{
    if (m_dir.isEmpty())
        return;
    stop();
    QDir(m_dir).removeRecursively();
}

bool PrivateCluster::stop()
{
    const bool stopped = script({QStringLiteral("stop"), m_dir});
    if (stopped)
        m_running = false;
    return stopped;
}

bool PrivateCluster::resume()
{
    const bool started = script({QStringLiteral("resume"), m_dir});
    if (started)
        m_running = true;
    return started;
}

bool PrivateCluster::restart(int maxConnections, const QString &messages)
{
    if (!m_server || (m_running && !stop()))
        return false;
    m_maxConnections = maxConnections;
    m_messages = messages;
    return resume();
}

QString PrivateCluster::password(const QString &login) const
{
    QFile f(QDir(m_dir).filePath(QStringLiteral("office.pgpass")));
    if (!f.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    for (const QByteArray &raw : f.readAll().split('\n')) {
        const QString line = QString::fromUtf8(raw).trimmed();
        if (!line.startsWith(QLatin1Char('#')) && line.section(QLatin1Char(':'), 3, 3) == login)
            return line.section(QLatin1Char(':'), 4);
    }
    return {};
}

bool PrivateCluster::script(const QStringList &args, QString *output)
{
    QProcess p;
    p.setProcessChannelMode(QProcess::MergedChannels);
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    if (m_maxConnections > 0)
        env.insert(QStringLiteral("KORVEL_PG_MAX_CONNECTIONS"), QString::number(m_maxConnections));
    if (!m_messages.isEmpty())
        env.insert(QStringLiteral("KORVEL_PG_LC_MESSAGES"), m_messages);
    // Every cluster of the program copies one data folder, made once (unless
    // scripts/test.sh names one for the whole run): initdb takes seconds.
    if (!env.contains(QStringLiteral("KORVEL_PG_DATA_COPY"))) {
        static QTemporaryDir copy(QDir::temp().filePath(QStringLiteral("korvel-pg-data-XXXXXX")));
        if (copy.isValid())
            env.insert(QStringLiteral("KORVEL_PG_DATA_COPY"), copy.path());
    }
    p.setProcessEnvironment(env);
    p.start(QStringLiteral(KORVEL_SOURCE_DIR "/scripts/pg-cluster.sh"), args);
    const bool ok = p.waitForFinished(120000) && p.exitStatus() == QProcess::NormalExit && p.exitCode() == 0;
    if (output)
        *output = QString::fromLocal8Bit(p.readAll());
    return ok;
}

void refuseCompanyInLocalOnlyTest(const char *what)
{
    if (qEnvironmentVariableIsSet("KORVEL_TEST_NO_COMPANY"))
        qFatal("This test program makes %s, so it must run on the server as well: take it off "
               "KORVEL_LOCAL_ONLY_TESTS in CMakeLists.txt.",
               what);
}

bool onServer()
{
    return qEnvironmentVariable("KORVEL_TEST_ENGINE").compare(QLatin1String("postgresql"), Qt::CaseInsensitive) == 0;
}

std::optional<db::ServerInfo> server()
{
    const QString text = qEnvironmentVariable("KORVEL_TEST_PG");
    if (text.isEmpty())
        return std::nullopt;
    return db::ServerInfo::parseConnectionText(text);
}

QString skipReason()
{
    if (!onServer())
        return {};
    if (!db::serverDriverAvailable())
        return QStringLiteral("the PostgreSQL driver of Qt is not installed (Debian: libqt6sql6-psql)");
    if (!server())
        return QStringLiteral("no PostgreSQL server for the tests: KORVEL_TEST_PG is not set "
                              "(scripts/test.sh starts a throwaway one)");
    return {};
}

QString newLocation(const QString &localPath)
{
    refuseCompanyInLocalOnlyTest("a company or database");
    if (!onServer())
        return localPath;
    const auto s = server();
    if (!s)
        throw DbError(skipReason());
    const QString schema = QStringLiteral("t%1_%2")
                               .arg(QCoreApplication::applicationPid())
                               .arg(QRandomGenerator::global()->generate() & 0xffffff, 6, 16, QLatin1Char('0'));
    {
        QMutexLocker lock(&g_mutex);
        g_made << schema;
        registerCleanup();
    }
    return db::ServerLocation{*s, schema}.text();
}

std::unique_ptr<db::Database> createDatabase(const QString &localPath, const db::Session &session)
{
    const QString location = newLocation(localPath);
    if (const auto at = db::ServerLocation::parse(location))
        return db::Database::createServer(*at, session);
    return db::Database::create(location, session);
}

std::unique_ptr<db::Database> openDatabase(const QString &location, const db::Session &session)
{
    if (const auto at = db::ServerLocation::parse(location))
        return db::Database::openServer(*at, session);
    return db::Database::open(location, session);
}

void addFailingTrigger(db::Database &db, const QString &name, const QString &timing, const QString &when,
                       const QString &message)
{
    if (!db.isServer()) {
        db.exec(QStringLiteral("CREATE TRIGGER %1 %2 %3 BEGIN SELECT RAISE(ABORT, '%4'); END")
                    .arg(name, timing, when.isEmpty() ? QString() : QStringLiteral("WHEN ") + when, message));
        return;
    }
    // The condition is asked in the function: a trigger's own WHEN may not
    // hold a subquery there.
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1_fails() RETURNS trigger LANGUAGE plpgsql AS "
                           "$body$ BEGIN IF (%3) THEN RAISE EXCEPTION '%2'; END IF; "
                           "IF TG_OP = 'DELETE' THEN RETURN OLD; END IF; RETURN NEW; END $body$")
                .arg(name, message, when.isEmpty() ? QStringLiteral("true") : when));
    db.exec(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW EXECUTE FUNCTION %1_fails()").arg(name, timing));
}

void dropTrigger(db::Database &db, const QString &name, const QString &table)
{
    if (db.isServer())
        db.exec(QStringLiteral("DROP TRIGGER %1 ON %2").arg(name, table));
    else
        db.exec(QStringLiteral("DROP TRIGGER %1").arg(name));
}

QString integrityCheck(db::Database &db)
{
    if (db.isServer())
        return QStringLiteral("ok");
    return db.scalar(QStringLiteral("PRAGMA integrity_check")).toString();
}

namespace {
// The template database of `kind` for this build, made by `make` (at the
// database it is given) when it is not there yet. The first test program to
// need it makes it; the others wait on the lock meanwhile. The lock is
// let go also when `make` throws. Once there, it is asked for no more.
QString templateDatabase(AdminSession &admin, const QString &kind,
                         const std::function<void(const db::ServerInfo &at)> &make)
{
    if (const auto known = g_templates.find(kind); known != g_templates.end())
        return known->second;
    const QString prefix = QStringLiteral("korvel_tmpl_%1_").arg(kind);
    const QString tmpl = prefix + buildStamp();
    if (!admin.run(QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {tmpl}))
        throw DbError(QStringLiteral("The test server cannot be reached."));
    const auto unlock = qScopeGuard([&] { admin.run(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {tmpl}); });
    QVariant found;
    admin.run(QStringLiteral("SELECT count(*) FROM pg_database WHERE datname = ?"), {tmpl}, &found);
    if (found.toInt() == 0) {
        // Templates of earlier builds of this library go; one in use by
        // a copy now stays (its drop fails) until a later run.
        QVariant old;
        while (admin.run(QStringLiteral("SELECT min(datname) FROM pg_database WHERE starts_with(datname, ?) "
                                        "AND datname <> ? AND datname > coalesce(?, '')"),
                         {prefix, tmpl, old.isNull() ? QString() : old.toString()}, &old)
               && !old.isNull())
            admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(old.toString()));
        // Made under another name and renamed when whole, so that no
        // copy is ever taken of a half-made company.
        const QString building = tmpl + QStringLiteral("_new");
        admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(building));
        if (!admin.run(QStringLiteral("CREATE DATABASE %1").arg(building)))
            throw DbError(QStringLiteral("The test server could not make the database %1.").arg(building));
        db::ServerInfo at = *server();
        at.database = building;
        make(at);
        // The sessions the program keeps for its next lock are in it too.
        closeProgramSessions();
        // The server waits a moment for make's sessions to end.
        if (!admin.run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, tmpl)))
            throw DbError(QStringLiteral("The test server could not keep the company made as %1.").arg(tmpl));
    }
    g_templates[kind] = tmpl;
    return tmpl;
}

// `copy` made anew as a copy of the template of `kind` (templateDatabase).
// The server copies the template's files (STRATEGY FILE_COPY): on the test
// cluster, which writes nothing through to the disk, the checkpoint before
// and after the copy costs it far less than writing every page of the copy
// to its log (STRATEGY WAL_LOG) and reading it back (bench/README.md). The
// office may connect and create in it, as in the server's own database.
void copyDatabase(AdminSession &admin, const QString &kind, const std::function<void(const db::ServerInfo &at)> &make,
                  const QString &copy)
{
    admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(copy));
    const QString create = QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY FILE_COPY");
    if (!admin.run(create.arg(copy, templateDatabase(admin, kind, make)))) {
        // The template this program knew may be gone (a run of another
        // build on the same cluster replaced it): asked for once more.
        g_templates.erase(kind);
        if (!admin.run(create.arg(copy, templateDatabase(admin, kind, make))))
            throw DbError(QStringLiteral("The test server could not copy the company %1.").arg(kind));
    }
    const OfficeLogins office = officeLogins();
    if (!office.group.isEmpty())
        admin.run(QStringLiteral("GRANT CONNECT, CREATE ON DATABASE %1 TO %2").arg(copy, office.group));
}
} // namespace

QString copiedCompany(const QString &kind, const std::function<void(const QString &location)> &make)
{
    refuseCompanyInLocalOnlyTest("a company");
    const auto s = server();
    if (!s)
        throw DbError(skipReason().isEmpty() ? QStringLiteral("no test server") : skipReason());
    // The schema's name is the template's: a copy keeps it.
    const QString schema = QStringLiteral("company");
    static int copies = 0;
    const QString copy =
        QStringLiteral("korvel_%1_%2%3").arg(QCoreApplication::applicationPid()).arg(kind).arg(++copies);
    AdminSession &admin = keptAdmin();
    if (!admin.isOpen())
        throw DbError(QStringLiteral("The test server cannot be reached."));
    // Copies of earlier tests that nothing uses now go first. One still in
    // use (a session not yet ended) waits for a later copy or the end: a
    // drop would wait for the session or end it.
    QStringList released;
    {
        QMutexLocker lock(&g_mutex);
        released.swap(g_released);
    }
    for (const QString &spent : std::as_const(released)) {
        QVariant sessions;
        if (admin.run(QStringLiteral("SELECT count(*) FROM pg_stat_activity WHERE datname = ?"), {spent}, &sessions)
            && sessions.toInt() == 0
            && admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1").arg(spent))) {
            QMutexLocker lock(&g_mutex);
            g_databases.removeAll(spent);
        } else {
            QMutexLocker lock(&g_mutex);
            g_released << spent;
        }
    }
    {
        QMutexLocker lock(&g_mutex);
        g_databases << copy;
        registerCleanup();
    }
    copyDatabase(admin, kind,
                 [&](const db::ServerInfo &at) { make(db::ServerLocation{at, schema}.text()); }, copy);
    db::ServerInfo at = *s;
    at.database = copy;
    return db::ServerLocation{at, schema}.text();
}

void copyIntoOwnDatabase(const QString &kind, const QString &database,
                         const std::function<void(const db::ServerInfo &at)> &make)
{
    refuseCompanyInLocalOnlyTest("a company");
    {
        QMutexLocker lock(&g_mutex);
        if (!g_databases.contains(database))
            throw DbError(QStringLiteral("%1 is no database of this test program's own.").arg(database));
    }
    AdminSession &admin = keptAdmin();
    if (!admin.isOpen())
        throw DbError(QStringLiteral("The test server cannot be reached."));
    // Only in place of what the program would make first: whatever a test
    // made there before would be lost silently. The sessions there, ours
    // and the program's, would be ended by the drop: they go first, and
    // with them gone the server's count of rows written there is whole.
    const auto empty = g_writesWhenEmpty.find(database);
    const qint64 writtenWhenEmpty = empty != g_writesWhenEmpty.end() ? empty->second : -1;
    g_writesWhenEmpty.erase(database);
    closeProgramSessions();
    const bool unwritten = writtenWhenEmpty >= 0 && (endSessionsIn(admin, database), true)
                           && rowsWritten(admin, database) == writtenWhenEmpty;
    if (!unwritten) {
        // Written since it was made empty (or not known): what is there is
        // looked at.
        QVariant schemas;
        if (!keptAdmin(database).run(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname NOT LIKE "
                                                    "'pg\\_%' AND nspname NOT IN ('public', 'information_schema')"),
                                     {}, &schemas)
            || schemas.toInt() != 0)
            throw DbError(QStringLiteral("%1 is not empty: its first company cannot be a copy.").arg(database));
    }
    g_keptAdmins.erase(database);
    copyDatabase(admin, kind, make, database);
    g_replaced.insert(database);
}

void releaseCopy(const QString &location)
{
    const auto at = db::ServerLocation::parse(location);
    if (!at)
        return;
    QMutexLocker lock(&g_mutex);
    if (g_databases.contains(at->server.database) && !g_released.contains(at->server.database))
        g_released << at->server.database;
}

void drop(const QString &location)
{
    const auto at = db::ServerLocation::parse(location);
    if (!at)
        return;
    dropSchema(at->server, at->schema);
    QMutexLocker lock(&g_mutex);
    g_made.removeAll(at->schema);
}

} // namespace testengine
