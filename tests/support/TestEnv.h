#pragma once

#include "platform/db/Server.h"

#include <QString>
#include <QTemporaryDir>
#include <memory>

namespace db {
class Database;
}

// Gives each test a fresh program folder: KORVEL_HOME points into a temporary
// folder that is removed when the object goes away.
//
// In the server run of the tests (TestEngine.h) the folder's settings file
// names a database of its own on the test server ([Server] section), so the
// program keeps its company list and every company it makes there, as an
// office's machines do; server() says which.
class TestEnv
{
public:
    // Local: a program folder without a server in either run (a test of
    // its own server set-up, or of folders as such).
    enum class Where { AsTheRun, Local };
    explicit TestEnv(Where where = Where::AsTheRun);
    // A program folder whose settings name `server` (its database given,
    // not one of freshDatabase's), as on a first start.
    explicit TestEnv(const db::ServerInfo &server);
    ~TestEnv();
    QString home() const { return m_dir.path(); }
    QString path(const QString &relative) const { return m_dir.filePath(relative); }
    // The server the settings name (not set on SQLite).
    const db::ServerInfo &server() const { return m_server; }
    bool onServer() const { return m_server.isSet(); }
    // The data of the n-th company the program made here: the folder
    // Data<n> of the program folder, or the schema company_<n> on the server.
    std::unique_ptr<db::Database> openCompany(int n) const;
    // Adds a [Server] section naming `server` to the program's settings
    // file here, as an office sets its machines up; false when it cannot
    // be written.
    bool addServerSection(const db::ServerInfo &server) const;

private:
    void nameServer(const db::ServerInfo &server);
    QTemporaryDir m_dir;
    QByteArray m_oldHome;
    bool m_hadHome = false;
    db::ServerInfo m_server;
    int m_slot = -1;
};
