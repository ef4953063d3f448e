/*
 * Builds the "A/R Summary Aging Report" dialog, which takes only an aging date, defaulted to
 * today. ShowFor presets the date and opens the window. ViewBtnClick previews the summary aging
 * report for the cutoff read back from the parameter row, with no client and no currency variant.
 */
#include "billing/forms/PrintArSummaryAgingForm.h"

#include "billing/forms/ArSummaryAgingRptForm.h"
#include "platform/ui/WindowOpening.h"

TPrintArSummaryAgingForm::TPrintArSummaryAgingForm(const ArContext &context)
    : TPrintArDialog(context, QStringLiteral("A/R Summary Aging Report"), 62050)
{
    AgingDateEdit = addDate(QStringLiteral("Aging Date:"), QStringLiteral("AgingDateEdit"),
                            QStringLiteral("CutoffDateBtn"), QStringLiteral("CutoffDate"));
    setParam(QStringLiteral("CutoffDate"), QDate::currentDate());
    bindControls();
}

void TPrintArSummaryAgingForm::ShowFor(QDate agingDate)
{
    setParam(QStringLiteral("CutoffDate"), agingDate);
    // No client is set here, because this dialog has no client list.
    ui::showWindow(this);
}

void TPrintArSummaryAgingForm::ViewBtnClick()
{
    (new TArSummaryAgingRptForm(m_ctx))->PreviewReport(dateParam(QStringLiteral("CutoffDate")));
}
