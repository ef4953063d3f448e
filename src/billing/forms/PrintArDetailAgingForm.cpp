/*
 * Builds the "A/R Detail Aging Report" dialog from an aging date and a clearable client list, and
 * previews the detail aging report for them. The constructor defaults the aging date to today
 * before binding. ShowFor presets the date and, for a positive id, the client, then opens the
 * window. ViewBtnClick chooses the currency or plain report from the multi-currency setting at the
 * moment of the click.
 */
#include "billing/forms/PrintArDetailAgingForm.h"

#include "billing/forms/ArDetailAgingRptForm.h"
#include "platform/ui/WindowOpening.h"

TPrintArDetailAgingForm::TPrintArDetailAgingForm(const ArContext &context)
    : TPrintArDialog(context, QStringLiteral("A/R Detail Aging Report"), 62060)
{
    AgingDateEdit = addDate(QStringLiteral("Aging Date:"), QStringLiteral("AgingDateEdit"),
                            QStringLiteral("CutoffDateBtn"), QStringLiteral("CutoffDate"));
    // Clearable: Delete empties the choice so the report covers all clients.
    CltIDCombo = addClients(true);
    setParam(QStringLiteral("CutoffDate"), QDate::currentDate());
    bindControls();
}

void TPrintArDetailAgingForm::ShowFor(int cltId, QDate agingDate)
{
    setParam(QStringLiteral("CutoffDate"), agingDate);
    // A zero or negative id keeps whatever client was already chosen.
    if (cltId > 0)
        setParam(QStringLiteral("CltId"), cltId);
    ui::showWindow(this);
}

void TPrintArDetailAgingForm::ViewBtnClick()
{
    TArDetailAgingRptForm *report = m_ctx.billing.multiCurrency ? new TArDetailAgingWithCurrencyRptForm(m_ctx)
                                                                : new TArDetailAgingRptForm(m_ctx);
    report->PreviewReport(clientParam(), dateParam(QStringLiteral("CutoffDate")));
}
