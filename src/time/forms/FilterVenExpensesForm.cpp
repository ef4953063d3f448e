/*
 * Vendor form of the filter dialog. Its results start from the vendor expenses filter, its own
 * TExpensesDM opens vendors and clients, and setUp gets a field source over that module's header.
 * OK always stores into VenExpensesSettings.
 */
#include "time/forms/FilterVenExpensesForm.h"

#include "app/KVAcctDM.h"
#include "time/ExpensesDM.h"
#include "time/forms/FieldSource.h"

TFilterVenExpensesForm::TFilterVenExpensesForm(TKVAcctDM &kvacct, QWidget *parent)
    : TFilterItemsForm(kvacct, QStringLiteral("VenId"), QStringLiteral("Vendor:"), parent),
      VenIdCombo(PartyCombo), m_dm(new TExpensesDM(kvacct, this))
{
    setWindowTitle(QStringLiteral("Filter Vendor Expenses"));
    const TVenExpensesSettings &s = kvacct.VenExpensesSettings;
    ResultVenId = s.VenId;
    ResultCltId = s.CltId;
    ResultJobId = s.JobId;
    ResultUnbilledOnly = s.UnbilledOnly;
    ResultBilledOnly = s.BilledOnly;
    ResultIgnoreDates = s.IgnoreDates;

    m_dm->openVendors(false);
    m_dm->openClients();
    // Reads go straight to the header record, while writes go through setHdrValue so the module's
    // change rules run.
    auto *hdr = new TFieldSource([this](const QString &f) { return m_dm->expHdr().value(f); },
                                 [this](const QString &f, const QVariant &v) { m_dm->setHdrValue(f, v); }, this);
    setUp(hdr, {&m_dm->VendorsTbl, &m_dm->ClientsTbl, &m_dm->JobsTbl});
}

void TFilterVenExpensesForm::storeResults()
{
    TVenExpensesSettings &s = m_kvacct.VenExpensesSettings;
    s.VenId = ResultVenId;
    s.CltId = ResultCltId;
    s.JobId = ResultJobId;
    s.UnbilledOnly = ResultUnbilledOnly;
    s.BilledOnly = ResultBilledOnly;
    s.IgnoreDates = ResultIgnoreDates;
}

void TFilterVenExpensesForm::showClientJobs(int cltId)
{
    // Narrows the module's JobsTbl to the client's projects before the combo is refilled from it.
    m_dm->restrictJobs(cltId, true);
}

void TFilterVenExpensesForm::showAllJobs()
{
    // Reopening JobsTbl lists every project, so the combo starts unnarrowed.
    m_dm->JobsTbl.open(m_dm->database());
}
