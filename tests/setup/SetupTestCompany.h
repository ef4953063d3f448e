#pragma once

#include "TestEngine.h"
#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/DataFiles.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "setup/SetupDM.h"

#include <memory>

// The sample company opened the way a reference screen sees it, with a
// catalog beside it for the phrase templates. Locks give up after a few
// quick tries so that refusals do not keep a test waiting.
struct SetupTestCompany
{
    static db::Session quickSession()
    {
        db::Session s;
        s.lockRetries = 2;
        s.lockRetryWaitMs = 10;
        return s;
    }

    TestEnv env;
    SampleCompany sample{env.home()};
    db::FolderDatabase company{datafiles::companyDataFileName(), quickSession()};
    db::FolderDatabase catalog{datafiles::catalogFileName(), quickSession()};
    int templateInstalls = 0;
    int labelReloads = 0;
    // What installing the shipped templates puts into LanTempl.
    QVector<QVariantList> shippedTemplate = {
        {1, "English", 1, "InvoiceLbl", "INVOICE", "INVOICE"},
        {1, "English", 2, "InvoiceNoLbl", "Invoice No.:", "Invoice No.:"},
        {1, "English", 22, "Spare", "Spare", "Spare"},
        {3, "German", 1, "InvoiceLbl", "INVOICE", "RECHNUNG"},
        {3, "German", 2, "Wrong", "Wrong", "Rechnungsnr.:"},
    };

    SetupTestCompany()
    {
        company.openFolder(sample.folder());
        catalog.createInFolder(env.home());
    }

    db::Database &db() { return company.db(); }

    // Another user's connection to the company tables.
    std::unique_ptr<db::Database> otherUser() { return testengine::openDatabase(db().fileName(), quickSession()); }

    void createTemplateTable()
    {
        catalog.db().exec("CREATE TABLE LanTempl (ID INTEGER PRIMARY KEY AUTOINCREMENT, LanguageId INTEGER, "
                          "Language TEXT, LabelId INTEGER, Label TEXT, LabelDescr TEXT, Caption TEXT, "
                          "MaxWidth INTEGER)");
    }

    void installTemplate()
    {
        ++templateInstalls;
        catalog.db().exec("DROP TABLE IF EXISTS LanTempl");
        createTemplateTable();
        for (const QVariantList &row : std::as_const(shippedTemplate))
            catalog.db().exec("INSERT INTO LanTempl (LanguageId, Language, LabelId, Label, LabelDescr, Caption) "
                              "VALUES (?, ?, ?, ?, ?, ?)",
                              row);
    }

    SetupContext context()
    {
        SetupContext c;
        c.company = &company;
        c.catalog = &catalog;
        c.installLanguageTemplate = [this] { installTemplate(); };
        c.loadLanguageMem = [this] { ++labelReloads; };
        return c;
    }

    std::unique_ptr<TSetupDM> dm() { return std::make_unique<TSetupDM>(context()); }

    qint64 count(const QString &sql, const QVariantList &params = {})
    {
        return db().scalar(sql, params).toLongLong();
    }
};
