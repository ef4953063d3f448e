/*
 * Gives each test its own KORVEL_HOME folder and, on a server run, a database of its own on the
 * test server. The constructor redirects KORVEL_HOME and claims a slot. nameServer writes
 * first-start settings that name the server. openCompany opens company n from that server or from
 * the folder. The destructor frees the slot, checks the no-company rule and restores the old
 * KORVEL_HOME.
 */
#include "TestEnv.h"

#include "TestEngine.h"
#include "app/DataFiles.h"
#include "app/KVAcctSettings.h"
#include "platform/db/Database.h"

#include <QDirIterator>
#include <QFile>
#include <QtGlobal>

namespace {
// Which server databases are in use by TestEnvs alive now.
QList<int> g_slots;
} // namespace

TestEnv::TestEnv(Where where)
{
    m_hadHome = qEnvironmentVariableIsSet("KORVEL_HOME");
    m_oldHome = qgetenv("KORVEL_HOME");
    qputenv("KORVEL_HOME", m_dir.path().toLocal8Bit());
    if (where == Where::AsTheRun && testengine::onServer() && testengine::server()
        && !qEnvironmentVariableIsSet("KORVEL_TEST_NO_COMPANY")) {
        // Lowest slot not held by a live TestEnv, so two at once (0 and 1) never share a server
        // database; a freed slot is taken again by the next one.
        m_slot = 0;
        while (g_slots.contains(m_slot))
            ++m_slot;
        g_slots << m_slot;
        nameServer(testengine::freshDatabase(m_slot));
    }
}

TestEnv::TestEnv(const db::ServerInfo &server)
    : TestEnv(Where::Local)
{
    nameServer(server);
}

void TestEnv::nameServer(const db::ServerInfo &server)
{
    m_server = server;
    // The settings of a first start (as on a run without a settings
    // file), with the test server's section beside them.
    KVAcctSettings firstRun;
    firstRun.LoadSettings(home());
    // Removed first so the appended [Server] section starts a new file rather than following older
    // contents.
    QFile::remove(path(KVAcctSettings::settingsFileName()));
    addServerSection(m_server);
    firstRun.SaveSettings(home());
}

bool TestEnv::addServerSection(const db::ServerInfo &server) const
{
    QFile ini(path(KVAcctSettings::settingsFileName()));
    if (!ini.open(QIODevice::Append | QIODevice::Text))
        return false;
    // The two-argument arg fills %3 and %4; false when nothing could be written.
    return ini.write(QStringLiteral("[Server]\nHost=%1\nPort=%2\nDatabase=%3\nUser=%4\n")
                         .arg(server.host)
                         .arg(server.port)
                         .arg(server.database, server.user)
                         .toUtf8())
           > 0;
}

std::unique_ptr<db::Database> TestEnv::openCompany(int n) const
{
    if (onServer())
        return db::Database::openServer({m_server, QStringLiteral("company_%1").arg(n)});
    return db::Database::open(datafiles::companyDataFile(path(QStringLiteral("Data%1").arg(n))));
}

TestEnv::~TestEnv()
{
    if (m_slot >= 0)
        g_slots.removeAll(m_slot);
    if (qEnvironmentVariableIsSet("KORVEL_TEST_NO_COMPANY")) {
        // Any catalog file, or any company data file in any subfolder of home, counts as a company
        // made.
        bool company = QFile::exists(datafiles::catalogFile(home()));
        QDirIterator it(home(), {datafiles::companyDataFileName()}, QDir::Files, QDirIterator::Subdirectories);
        company = company || it.hasNext();
        if (company)
            testengine::refuseCompanyInLocalOnlyTest("a company");
    }
    // Set-but-empty and unset are kept apart, so the variable is put back exactly as it was.
    if (m_hadHome)
        qputenv("KORVEL_HOME", m_oldHome);
    else
        qunsetenv("KORVEL_HOME");
}
