#include "app/FirstCompany.h"

#include "app/CreateDM.h"
#include "app/KVAcctDM.h"

void CreateFirstCompany(TKVAcctDM &kvacct, bool sample, const QDate &today)
{
    kvacct.CreateCompany(kvacct.CompanyFolderName, sample);
    {
        TCreateDM create(kvacct.KVAcctDatabase);
        create.CreateDataFolder(kvacct.DataFolderName);
        create.CreateAllTables();
        if (sample)
            create.LoadSampleData();
    }
    if (sample) {
        kvacct.GettingStartedText = QStringLiteral("Yes");
        kvacct.GettingStarted = true;
    }
    kvacct.OpenCompany(kvacct.CurrentCompany);
    kvacct.StoreProgramVersion();

    const QDate newYear(today.year(), 1, 1);
    kvacct.TimeLogSettings.FromDate = newYear;
    kvacct.ExpensesSettings.FromDate = newYear;
    kvacct.VenExpensesSettings.FromDate = newYear;
    kvacct.InvoicesSettings.FromDate = newYear;
}
