/*
 * Runs first-company setup through a temporary TCompanyDM built on the given TKVAcctDM.
 */
#include "app/FirstCompany.h"

#include "app/CompanyDM.h"

void CreateFirstCompany(TKVAcctDM &kvacct, bool sample, const QDate &today)
{
    TCompanyDM(kvacct).CreateFirstCompany(sample, today);
}
