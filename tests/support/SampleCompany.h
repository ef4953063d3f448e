#pragma once

#include "platform/db/FolderDatabase.h"

#include <QString>

// The sample company as a test fixture: a data folder under `parentFolder`
// holding every company table with the sample rows loaded, and the company
// database connected to it. In a server run of the tests (TestEngine.h) the
// company is a copy of one made once (testengine::copiedCompany) and
// folder() its location.
class SampleCompany
{
public:
    explicit SampleCompany(const QString &parentFolder, const QString &folderName = QStringLiteral("Data1"));
    ~SampleCompany();
    SampleCompany(SampleCompany &&) = default;

    db::FolderDatabase &companyDatabase() { return m_database; }
    db::Database &db() const { return m_database.db(); }
    const QString &folder() const { return m_folder; }

private:
    QString m_folder;
    db::FolderDatabase m_database;
};
