#include "SampleCompany.h"

#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "platform/db/Server.h"

#include <QDir>

namespace {
// The sample company as the program makes it, at `folder`.
void makeSample(db::FolderDatabase &database, const QString &folder)
{
    TCreateDM create(database);
    create.CreateDataFolder(folder);
    create.CreateAllTables();
    create.LoadSampleData();
}

// On the server a copy of one made once: the tables and rows are the
// same for every test, and making them is most of a server test's time.
QString sampleLocation(const QString &localPath)
{
    if (!testengine::onServer())
        return testengine::newLocation(localPath);
    return testengine::copiedCompany(QStringLiteral("sample"), [](const QString &location) {
        db::FolderDatabase database(datafiles::companyDataFileName());
        makeSample(database, location);
    });
}
} // namespace

SampleCompany::SampleCompany(const QString &parentFolder, const QString &folderName)
    : m_folder(sampleLocation(QDir(parentFolder).filePath(folderName)))
    , m_database(datafiles::companyDataFileName())
{
    if (testengine::onServer())
        m_database.openFolder(m_folder);
    else
        makeSample(m_database, m_folder);
}

SampleCompany::~SampleCompany()
{
    // The server's copy goes once its sessions have (testengine::releaseCopy).
    if (testengine::onServer()) {
        m_database.close();
        testengine::releaseCopy(m_folder);
    }
}

void installFirstCompany(TKVAcctDM &kv, bool sample, const QDate &today)
{
    const auto at = db::ServerLocation::parse(kv.CatalogLocation());
    if (!testengine::onServer() || !at) {
        TCompanyDM(kv).CreateFirstCompany(sample, today);
        return;
    }
    testengine::copyIntoOwnDatabase(sample ? QStringLiteral("firstsample") : QStringLiteral("first"),
                                    at->server.database, [sample](const db::ServerInfo &building) {
                                        TestEnv folder(building);
                                        TKVAcctDM maker;
                                        TCompanyDM(maker).CreateFirstCompany(sample);
                                    });
    TCompanyDM(kv).OpenFirstCompany(1, sample, today);
}
