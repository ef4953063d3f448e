#include "TestEngine.h"

#include "platform/core/Errors.h"

#include <QCoreApplication>
#include <QMutex>
#include <QRandomGenerator>
#include <QSqlDatabase>
#include <QSqlQuery>
#include <QStringList>

namespace testengine {

namespace {
QMutex g_mutex;
QStringList g_made;
bool g_cleanupRegistered = false;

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
    {
        QMutexLocker lock(&g_mutex);
        made.swap(g_made);
    }
    if (s)
        for (const QString &schema : std::as_const(made))
            dropSchema(*s, schema);
}
} // namespace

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
        if (!g_cleanupRegistered) {
            g_cleanupRegistered = true;
            qAddPostRoutine(dropAll);
        }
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
    db.exec(QStringLiteral("CREATE OR REPLACE FUNCTION %1_fails() RETURNS trigger LANGUAGE plpgsql AS "
                           "$body$ BEGIN RAISE EXCEPTION '%2'; END $body$")
                .arg(name, message));
    db.exec(QStringLiteral("CREATE TRIGGER %1 %2 FOR EACH ROW %3 EXECUTE FUNCTION %1_fails()")
                .arg(name, timing, when.isEmpty() ? QString() : QStringLiteral("WHEN (%1)").arg(when)));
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
