/*
 * Employee form of the filter dialog. Its results start from the time-log filter, its own TTimeDM
 * opens employees and clients, and setUp gets a field source that reads and writes that module's
 * header. Where OK stores the results depends on the caption.
 */
#include "time/forms/FilterTimeLogsForm.h"

#include "app/KVAcctDM.h"
#include "time/TimeDM.h"
#include "time/forms/FieldSource.h"

#include <QComboBox>

TFilterTimeLogsForm::TFilterTimeLogsForm(TKVAcctDM &kvacct, QWidget *parent)
    : TFilterItemsForm(kvacct, QStringLiteral("EmpId"), QStringLiteral("Employee:"), parent),
      EmpIdCombo(PartyCombo), m_dm(new TTimeDM(kvacct, this))
{
    setWindowTitle(QStringLiteral("Filter Time Logs"));
    // Results start as the remembered filter, yet the combos still open blank because setUp zeroes
    // the header.
    const TTimeLogSettings &s = kvacct.TimeLogSettings;
    ResultEmpId = s.EmpId;
    ResultCltId = s.CltId;
    ResultJobId = s.JobId;
    ResultUnbilledOnly = s.UnbilledOnly;
    ResultBilledOnly = s.BilledOnly;
    ResultIgnoreDates = s.IgnoreDates;

    m_dm->openEmployees(false);
    m_dm->openClients();
    auto *hdr = new TFieldSource([this](const QString &f) { return m_dm->hdrValue(f); },
                                 [this](const QString &f, const QVariant &v) { m_dm->setHdrValue(f, v); }, this);
    setUp(hdr, {&m_dm->EmployeeTbl, &m_dm->ClientsTbl, &m_dm->JobsTbl});
}

// To serve the expenses view, call this before exec and also set the caption to "Filter Expenses",
// or OK stores into the time-log filter.
void TFilterTimeLogsForm::StartFromExpenses()
{
    const TExpensesSettings &s = m_kvacct.ExpensesSettings;
    ResultEmpId = s.EmpId;
    ResultCltId = s.CltId;
    ResultJobId = s.JobId;
    ResultUnbilledOnly = s.UnbilledOnly;
    ResultBilledOnly = s.BilledOnly;
    ResultIgnoreDates = s.IgnoreDates;
}

void TFilterTimeLogsForm::storeResults()
{
    const auto store = [this](auto &s) {
        s.EmpId = ResultEmpId;
        s.CltId = ResultCltId;
        s.JobId = ResultJobId;
        s.UnbilledOnly = ResultUnbilledOnly;
        s.BilledOnly = ResultBilledOnly;
        s.IgnoreDates = ResultIgnoreDates;
    };
    // Only the exact caption "Filter Expenses" sends results to ExpensesSettings; any other
    // caption sends them to TimeLogSettings.
    if (windowTitle() == QLatin1String("Filter Expenses"))
        store(m_kvacct.ExpensesSettings);
    else
        store(m_kvacct.TimeLogSettings);
}

void TFilterTimeLogsForm::showClientJobs(int cltId)
{
    // Narrows the module's JobsTbl, which CltIDComboClick then copies into the project combo.
    m_dm->restrictJobs(cltId, true);
}

void TFilterTimeLogsForm::showAllJobs()
{
    // Reopening JobsTbl on the module's database lists every project again, undoing any client
    // narrowing.
    m_dm->JobsTbl.open(m_dm->database());
}
