#pragma once

#include "platform/db/Database.h"

#include <QString>
#include <memory>
#include <optional>

// Which engine a test run uses. CTest runs the data-layer, posting, payment
// and locking tests twice: as they are (SQLite files), and with
// KORVEL_TEST_ENGINE=postgresql, when every company and database the
// fixtures make is a fresh schema on the server named by KORVEL_TEST_PG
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

} // namespace testengine

// In initTestCase of a test that CTest also runs on the server.
#define KORVEL_SKIP_WITHOUT_TEST_SERVER()                                   \
    do {                                                                   \
        const QString reason_ = testengine::skipReason();                  \
        if (!reason_.isEmpty())                                            \
            QSKIP(qPrintable(reason_));                                    \
    } while (false)
