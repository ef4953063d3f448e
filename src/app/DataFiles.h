#pragma once

#include <QDir>
#include <QString>

// Where a company's tables live on disk. A data folder holds one SQLite file
// with all the company tables; the company folder holds the catalog file with
// `Company` and `LanTempl`.
namespace datafiles {

inline QString companyDataFileName() { return QStringLiteral("KorvelData.db"); }
inline QString catalogFileName() { return QStringLiteral("KorvelCatalog.db"); }

inline QString companyDataFile(const QString &dataFolder)
{
    return QDir(dataFolder).filePath(companyDataFileName());
}

inline QString catalogFile(const QString &companyFolder)
{
    return QDir(companyFolder).filePath(catalogFileName());
}

} // namespace datafiles
