#include "SampleCompany.h"

#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "TestEngine.h"

#include <QDir>

SampleCompany::SampleCompany(const QString &parentFolder, const QString &folderName)
    : m_folder(testengine::newLocation(QDir(parentFolder).filePath(folderName)))
    , m_database(datafiles::companyDataFileName())
{
    TCreateDM create(m_database);
    create.CreateDataFolder(m_folder);
    create.CreateAllTables();
    create.LoadSampleData();
}
