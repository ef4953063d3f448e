#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <functional>
#include <memory>
#include <optional>

// Which engine a test run uses. CTest runs the data-layer, posting, payment
// and locking tests twice: as they are (SQLite files), and with
// KORVEL_TEST_ENGINE=postgresql, when every company and database the
// fixtures make is a fresh schema (or, for the sample company, a database
// copied from a template) on the server named by KORVEL_TEST_PG
// (libpq-style "host=... port=... dbname=... user=..."; scripts/test.sh
// starts a throwaway cluster and sets it). Without KORVEL_TEST_PG the
// server run skips with the reason.
namespace testengine {

bool onServer();
// The test server, when KORVEL_TEST_PG names one.
std::optional<db::ServerInfo> server();
// Why the server run cannot go ahead (empty when it can).
QString skipReason();

// Where a new company or database goes: `localPath` itself on SQLite; on
// the server a new schema's location text (the schema is dropped when the
// test program ends).
QString newLocation(const QString &localPath);
// A new database at newLocation(localPath), or an existing one by location.
std::unique_ptr<db::Database> createDatabase(const QString &localPath, const db::Session &session = db::Session());
std::unique_ptr<db::Database> openDatabase(const QString &location, const db::Session &session = db::Session());
// Removes a schema made by newLocation now (no-op for a local path).
void drop(const QString &location);

// On the server: the location of a new company copied whole (tables,
// rows, sequences with their next values, functions) from a template
// database of the cluster. `make` builds the company at the location it is
// given, through the program's own code; it runs once per cluster and
// build, the first test to need the template holding a lock meanwhile, and
// every later copy is the server's copy of the template's files (CREATE
// DATABASE ... TEMPLATE ... STRATEGY FILE_COPY), far cheaper than making
// the tables and rows again. `kind` names the template ("sample"). Each
// copy is a database of its own, dropped when the test program ends, or
// sooner (releaseCopy).
QString copiedCompany(const QString &kind, const std::function<void(const QString &location)> &make);
// On the server: `database`, one of this program's own (freshDatabase),
// made again as a copy of the template `kind`, which `make` builds once per
// cluster and build (as copiedCompany's) in the database it is given. For a
// program folder whose company list and companies are made the same way
// in every test: the list names its companies by schema, and the schemas
// come along. Refused when anything was made in `database` since
// freshDatabase gave it: the copy would replace it silently.
void copyIntoOwnDatabase(const QString &kind, const QString &database,
                         const std::function<void(const db::ServerInfo &at)> &make);
// The copy at `location` (copiedCompany) is no longer used: the next copy
// drops it, once no session is left in it, rather than the program's end.
// A copy dropped soon after it was made never reaches the disk (the
// server drops its pages from memory), and the copies of a program do
// not pile up on the server meanwhile.
void releaseCopy(const QString &location);

// A trigger that makes matching row writes fail with `message`, for tests
// of all-or-nothing writes. `timing` is like "BEFORE UPDATE ON TimeLog" or
// "BEFORE UPDATE OF NonBillable ON Expenses"; `when` a condition on OLD or
// NEW, or empty for every row.
void addFailingTrigger(db::Database &db, const QString &name, const QString &timing, const QString &when,
                       const QString &message);
void dropTrigger(db::Database &db, const QString &name, const QString &table);
// "ok" when the engine finds the database sound (SQLite's integrity check;
// a server keeps its own).
QString integrityCheck(db::Database &db);

// A database of its own on the test server, for programs that keep their
// company list there (the schema korvel_catalog and company_<n> are fixed
// names, so two test programs never share a database). `slot` tells apart
// the databases of one program that are in use at once. Made on first use
// and empty on every later one (emptied of its schemas, or made anew where
// the last test had it replaced by a copy); dropped when the test program
// ends. The admin connection (KORVEL_TEST_PG) makes and owns it; the
// office logins below may connect and create schemas in it.
db::ServerInfo freshDatabase(int slot = 0);
// Runs one statement as the test server's administrator in `database`
// (the server's own when empty); false when it failed. The session of each
// database is kept for the program's life (made again when the server
// ended it).
bool runAsAdmin(const QString &sql, const QString &database = QString());

// The office logins of the test cluster (scripts/pg-cluster.sh): two logins
// with passwords, members of one group role that has no login, as an office
// sets them up. Their passwords are in the cluster's office.pgpass (0600).
struct OfficeLogins
{
    QString group;
    QString first;
    QString second;
    QString passwordFile;
};
// Empty names when the test server has none.
OfficeLogins officeLogins();
// The password file's line of `login`, for a .pgpass a test writes itself.
QString passwordLine(const QString &login);

// A PostgreSQL cluster of the test's own (scripts/pg-cluster.sh in a
// temporary folder), for tests that stop and start the server under the
// program; the shared test server is never stopped. Stopped and removed
// when the object goes.
class PrivateCluster
{
public:
    // `maxConnections` above 0: the server's max_connections (of which its
    // superuser_reserved_connections, 3, are for the administrator).
    // `messages`: the language of the server's messages (its lc_messages,
    // a locale of this machine such as de_DE.UTF-8); empty: English.
    explicit PrivateCluster(int maxConnections = 0, const QString &messages = QString());
    ~PrivateCluster();
    PrivateCluster(const PrivateCluster &) = delete;
    PrivateCluster &operator=(const PrivateCluster &) = delete;

    // Empty when it could not be started (the reason is in why()).
    const std::optional<db::ServerInfo> &server() const { return m_server; }
    const QString &why() const { return m_why; }
    // At once, as a crash or a power cut would ("pg_ctl stop -m immediate").
    bool stop();
    bool resume();
    // Stopped (if it runs) and started again with another connection limit
    // and language of its messages (as the constructor's): far cheaper than
    // a cluster of its own for each, for tests that share one.
    bool restart(int maxConnections, const QString &messages);
    bool isRunning() const { return m_running; }
    int maxConnections() const { return m_maxConnections; }
    const QString &messages() const { return m_messages; }
    // The password of one of the cluster's office logins (korvel_anna,
    // korvel_ben); empty when there is none.
    QString password(const QString &login) const;

private:
    bool script(const QStringList &args, QString *output = nullptr);
    int m_maxConnections = 0;
    QString m_messages;
    QString m_dir;
    std::optional<db::ServerInfo> m_server;
    QString m_why;
    bool m_running = false;
};

// Set for test programs that open no company (KORVEL_TEST_NO_COMPANY, from
// CMakeLists.txt), which run once: a fixture that makes a company in one
// stops the program with a message, so that no company-opening test misses
// its server run.
void refuseCompanyInLocalOnlyTest(const char *what);

} // namespace testengine

// In initTestCase of a test that CTest also runs on the server.
#define KORVEL_SKIP_WITHOUT_TEST_SERVER()                                   \
    do {                                                                   \
        const QString reason_ = testengine::skipReason();                  \
        if (!reason_.isEmpty())                                            \
            QSKIP(qPrintable(reason_));                                    \
    } while (false)
