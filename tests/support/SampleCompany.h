#pragma once

#include "platform/db/FolderDatabase.h"

#include <QDate>
#include <QString>

class TKVAcctDM;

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

// The first company of the program folder `kv` runs in (a fresh TestEnv), as
// CreateFirstCompany makes it, and open. On the server the list and the
// company are a copy of ones made once through the program (the same in
// every test, and making them is most of a server test's set-up); what
// CreateFirstCompany does in the program folder and in `kv` is done here as
// it does it. Tests of making the first company call CreateFirstCompany.
void installFirstCompany(TKVAcctDM &kv, bool sample, const QDate &today = QDate::currentDate());
