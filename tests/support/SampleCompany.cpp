#include "SampleCompany.h"

#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "TestEngine.h"

#include <QDir>
#include <QElapsedTimer>

SampleCompany::SampleCompany(const QString &parentFolder, const QString &folderName)
    : m_folder(testengine::newLocation(QDir(parentFolder).filePath(folderName)))
    , m_database(datafiles::companyDataFileName())
{
    QElapsedTimer t; t.start();
    TCreateDM create(m_database);
    create.CreateDataFolder(m_folder);
    qint64 a = t.elapsed();
    create.CreateAllTables();
    qint64 b = t.elapsed();
    create.LoadSampleData();
    qWarning("SAMPLE folder %lld tables %lld sample %lld", a, b - a, t.elapsed() - b);
}
