#include "TestEngine.h"

#include "platform/core/Errors.h"
#include "platform/db/RecordLock.h"

#include <QCoreApplication>
#include <QCryptographicHash>
#include <QDateTime>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QSqlError>
#include <QMutex>
#include <QProcess>
#include <QTemporaryDir>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>
#include <QThread>

#include <dlfcn.h>
#include <map>

namespace testengine {

namespace {
QMutex g_mutex;
QStringList g_made;
QStringList g_databases;
// Copies no longer used (releaseCopy), to be dropped.
QStringList g_released;
bool g_cleanupRegistered = false;
void dropAll();

// A session of the test server's administrator (KORVEL_TEST_PG) in
// `database` (the server's own when empty), closed when the object goes.
class AdminSession
{
public:
    explicit AdminSession(const QString &database = QString())
        : m_name(QStringLiteral("korvel-test-admin-%1").arg(++s_sessions))
    {
        const auto s = server();
        if (!s)
            return;
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), m_name);
        h.setHostName(s->host);
        h.setPort(s->port);
        h.setDatabaseName(database.isEmpty() ? s->database : database);
        h.setUserName(s->user);
        if (h.open())
            QSqlQuery(h).exec(QStringLiteral("SET client_min_messages = warning"));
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

    bool isOpen() const { return QSqlDatabase::database(m_name, false).isOpen(); }
    // False, with the server's reason in the log, when it failed.
    bool run(const QString &sql, const QVariantList &params = {}, QVariant *first = nullptr)
    {
        QSqlDatabase h = QSqlDatabase::database(m_name, false);
        if (!h.isOpen())
            return false;
        QSqlQuery q(h);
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
    static inline int s_sessions = 0;
    QString m_name;
};

// The administrator's session in each database of this program's own
// (freshDatabase), kept open for emptying it before the next test: a new
// session costs the server a process and a round trip set.
std::map<QString, std::unique_ptr<AdminSession>> g_keptAdmins;

void registerCleanup()
{
    if (!g_cleanupRegistered) {
        g_cleanupRegistered = true;
        qAddPostRoutine(dropAll);
    }
}

void dropSchema(const db::ServerInfo &server, const QString &schema)
{
    if (!db::isValidSchemaName(schema))
        return;
    const QString name = QStringLiteral("korvel-test-cleanup");
    {
        QSqlDatabase h = QSqlDatabase::addDatabase(QStringLiteral("QPSQL"), name);
        h.setHostName(server.host);
        h.setPort(server.port);
        h.setDatabaseName(server.database);
        h.setUserName(server.user);
        if (h.open()) {
            QSqlQuery q(h);
            q.exec(QStringLiteral("SET client_min_messages = warning"));
            q.exec(QStringLiteral("DROP SCHEMA IF EXISTS \"%1\" CASCADE").arg(schema));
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
    g_keptAdmins.clear();
    if (s) {
        for (const QString &schema : std::as_const(made))
            dropSchema(*s, schema);
        AdminSession admin;
        for (const QString &database : std::as_const(databases))
            admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(database));
    }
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
    AdminSession admin(database);
    return admin.run(sql);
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
    if (made) {
        // What the last test left: every schema but the server's own.
        const QString empty = QStringLiteral(
            "DO $$ DECLARE s text; BEGIN FOR s IN SELECT nspname FROM pg_namespace WHERE "
            "nspname NOT LIKE 'pg\\_%' AND nspname NOT IN ('public', 'information_schema') "
            "LOOP EXECUTE format('DROP SCHEMA %I CASCADE', s); END LOOP; END $$");
        std::unique_ptr<AdminSession> &kept = g_keptAdmins[own.database];
        if (!kept || !kept->run(empty)) {
            kept = std::make_unique<AdminSession>(own.database);
            kept->run(empty);
        }
        return own;
    }
    runAsAdmin(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(own.database));
    if (!runAsAdmin(QStringLiteral("CREATE DATABASE %1 STRATEGY FILE_COPY").arg(own.database)))
        throw DbError(QStringLiteral("The test server could not make the database %1.").arg(own.database));
    const OfficeLogins office = officeLogins();
    if (!office.group.isEmpty())
        runAsAdmin(QStringLiteral("GRANT CONNECT, CREATE ON DATABASE %1 TO %2").arg(own.database, office.group));
    {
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
    return script({QStringLiteral("stop"), m_dir});
}

bool PrivateCluster::resume()
{
    return script({QStringLiteral("resume"), m_dir});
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
// need it makes it; the others wait on the lock meanwhile. The lock goes
// with the session, also when `make` throws.
QString templateDatabase(AdminSession &admin, const QString &kind,
                         const std::function<void(const db::ServerInfo &at)> &make)
{
    const QString prefix = QStringLiteral("korvel_tmpl_%1_").arg(kind);
    const QString tmpl = prefix + buildStamp();
    admin.run(QStringLiteral("SELECT pg_advisory_lock(hashtext(?))"), {tmpl});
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
        db::closeIdleLockConnections();
        // The server waits a moment for make's sessions to end.
        if (!admin.run(QStringLiteral("ALTER DATABASE %1 RENAME TO %2").arg(building, tmpl)))
            throw DbError(QStringLiteral("The test server could not keep the company made as %1.").arg(tmpl));
    }
    admin.run(QStringLiteral("SELECT pg_advisory_unlock(hashtext(?))"), {tmpl});
    return tmpl;
}

// `copy` made anew as a copy of `tmpl`, page by page through the server's
// log: the file copy would make the server write out every test's pages
// twice (a checkpoint before and after), which the tests running beside it
// wait for. The office may connect and create in it, as in the server's
// own database.
void copyDatabase(AdminSession &admin, const QString &tmpl, const QString &copy)
{
    admin.run(QStringLiteral("DROP DATABASE IF EXISTS %1 WITH (FORCE)").arg(copy));
    if (!admin.run(QStringLiteral("CREATE DATABASE %1 TEMPLATE %2 STRATEGY WAL_LOG").arg(copy, tmpl)))
        throw DbError(QStringLiteral("The test server could not copy the company %1.").arg(tmpl));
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
    AdminSession admin;
    if (!admin.isOpen())
        throw DbError(QStringLiteral("The test server cannot be reached."));
    const QString tmpl = templateDatabase(admin, kind, [&](const db::ServerInfo &at) {
        make(db::ServerLocation{at, schema}.text());
    });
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
    copyDatabase(admin, tmpl, copy);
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
    {
        // Only in place of what the program would make first: whatever a
        // test made there before would be lost silently.
        std::unique_ptr<AdminSession> &kept = g_keptAdmins[database];
        if (!kept)
            kept = std::make_unique<AdminSession>(database);
        QVariant schemas;
        if (!kept->run(QStringLiteral("SELECT count(*) FROM pg_namespace WHERE nspname NOT LIKE 'pg\\_%' "
                                      "AND nspname NOT IN ('public', 'information_schema')"),
                       {}, &schemas)
            || schemas.toInt() != 0)
            throw DbError(QStringLiteral("%1 is not empty: its first company cannot be a copy.").arg(database));
        // The kept sessions, the program's for its next lock and ours,
        // would be ended by the drop: they go first.
        db::closeIdleLockConnections();
        g_keptAdmins.erase(database);
    }
    AdminSession admin;
    if (!admin.isOpen())
        throw DbError(QStringLiteral("The test server cannot be reached."));
    const QString tmpl = templateDatabase(admin, kind, make);
    copyDatabase(admin, tmpl, database);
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
