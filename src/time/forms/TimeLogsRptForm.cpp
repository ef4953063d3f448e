/*
 * Builds the Time Logs listing for one of eight sort orders on a widget that is never shown. The
 * constructor sets the print engine to a landscape Letter preview with a print dialog, page
 * numbers and total pages. It also copies the company name and task and description options from
 * the start-up data module. Create maps a sort order to its subclass, and PrintTimeLogs builds the
 * report from the module's rows, then ends it.
 */
#include "time/forms/TimeLogsRptForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/BusyCursor.h"
#include "time/TimeDM.h"
#include "time/forms/TimeLogsByClientDateRptForm.h"
#include "time/forms/TimeLogsByClientEmployeeRptForm.h"
#include "time/forms/TimeLogsByClientJobEmployeeRptForm.h"
#include "time/forms/TimeLogsByClientJobEmployeeTaskRptForm.h"
#include "time/forms/TimeLogsByClientJobRptForm.h"
#include "time/forms/TimeLogsByClientJobTaskRptForm.h"
#include "time/forms/TimeLogsByDateRptForm.h"
#include "time/forms/TimeLogsByEmployeeDateRptForm.h"

#include <QLabel>

TTimeLogsRptForm::TTimeLogsRptForm(int sortBy, QWidget *owner) : QWidget(owner), m_sortBy(sortBy)
{
    // Kept off screen; the widget exists only to own the print engine and the font label.
    setAttribute(Qt::WA_DontShowOnScreen);
    hide();
    prn.Orientation = poLandscape;
    prn.PaperSize = Letter;
    prn.Preview = true;
    prn.ShowPrintDialog = true;
    prn.PrintPageNumbers = true;
    prn.ShowTotalPages = true;
    prn.AutomaticPaging = false;
    prn.ShowProgress = false;

    FontLbl = new QLabel(this);
    FontLbl->setObjectName(QStringLiteral("FontLbl"));
    FontLbl->setFont(QFont(QStringLiteral("Arial")));
    FontLbl->hide();

    // With no start-up data module the options keep their defaults.
    if (const TKVAcctDM *acct = TKVAcctDM::instance()) {
        Options.coName = acct->CoName;
        Options.showTaskInfo = acct->TimeLogSettings.ShowTaskInfo;
        Options.showDescr = acct->TimeLogSettings.ShowDescr;
    }
}

void TTimeLogsRptForm::PrintTimeLogs(TTimeDM *timeDM)
{
    TTimeLogsReport report(prn, TTimeLogsReport::LayoutFor(m_sortBy), FontLbl->font().family());
    {
        // The busy cursor lasts only while the report is built and is restored before EndReport
        // runs.
        ui::BusyCursor busy;
        report.Build(timeDM->TimeMem(), Options);
    }
    prn.EndReport();
}

TTimeLogsRptForm *TTimeLogsRptForm::Create(int sortBy, QWidget *owner)
{
    switch (sortBy) {
    case 0: return new TTimeLogsByEmployeeDateRptForm(owner);
    case 1: return new TTimeLogsByClientDateRptForm(owner);
    case 2: return new TTimeLogsByClientEmployeeRptForm(owner);
    case 3: return new TTimeLogsByClientJobRptForm(owner);
    case 4: return new TTimeLogsByClientJobEmployeeRptForm(owner);
    case 5: return new TTimeLogsByClientJobTaskRptForm(owner);
    case 6: return new TTimeLogsByClientJobEmployeeTaskRptForm(owner);
    // Any order outside 0 to 6, including 7, gives the by-date listing.
    default: return new TTimeLogsByDateRptForm(owner);
    }
}
