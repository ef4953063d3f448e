/*
 * Shows hours and billings per employee. The constructor hands the shared recap view its caption,
 * title, links, help context and grouping field, then loads once. LoadRecap builds under the
 * view's reading hourglass and passes the result with the module's context to showRecap. This
 * class handles the "refresh" and "daily" links, and TRecapView handles the rest. PrintRecap
 * previews a separate report object made from the account's database, context and company name.
 */
#include "views/forms/NewViewEmployeeRecapForm.h"

#include "app/KVAcctDM.h"
#include "app/forms/MainWindowLink.h"
#include "views/EmpTimeDM.h"
#include "views/forms/EmployeeRecapRptForm.h"
#include "views/forms/ViewReads.h"

TNewViewEmployeeRecapForm::TNewViewEmployeeRecapForm(TKVAcctDM &kvacct, QWidget *parent)
    : TRecapView(kvacct,
                 {QStringLiteral("Employee Recap"), QStringLiteral("Employee Time"),
                  {QStringLiteral("refresh"), QStringLiteral("print"), QStringLiteral("daily"), QStringLiteral("help")},
                  HelpContext, QStringLiteral("EmpName"), QStringLiteral("Employee")},
                 parent),
      m_dm(new TEmpTimeDM(kvacct, this))
{
    LoadRecap();
}

void TNewViewEmployeeRecapForm::LoadRecap()
{
    // Years of logs: the hourglass, and the windows painting as they are
    // read; the module takes the settings in force first.
    TViewReads::Reading reading(reads());
    m_dm->BuildEmployeeRecap(true, FromDate(), ThruDate(), reading.breather());
    // The module's context goes along so showRecap formats with the settings the build used.
    showRecap(m_dm->EmpRecapMem, m_dm->context());
}

void TNewViewEmployeeRecapForm::PrintRecap()
{
    (new TEmployeeRecapRptForm(m_kvacct.KVAcctDatabase.db(), AcctContext::from(m_kvacct), m_kvacct.CoName))
        ->PreviewReport(FromDate(), ThruDate());
}

void TNewViewEmployeeRecapForm::AdvPanel1AnchorClick(const QString &anchor)
{
    if (anchor == QLatin1String("refresh"))
        LoadRecap();
    else if (anchor == QLatin1String("daily"))
        ShowDailyRecap();
    else
        TRecapView::AdvPanel1AnchorClick(anchor);
}

void TNewViewEmployeeRecapForm::ShowDailyRecap()
{
    // Opens a new docked daily recap each time rather than reusing an open one.
    mainwindow::openDockedAnew(QStringLiteral("TEmployeeDayRecapViewForm"), QStringLiteral("Daily Recap"),
                               QStringLiteral("FromDateEdit"));
}
