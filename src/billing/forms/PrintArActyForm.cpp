/*
 * Builds the "A/R Activity" print dialog from one client list and a from and thru date pair, then
 * previews the activity report for them. The constructor adds the controls, seeds the range from
 * the first of the current month to today and binds everything to the parameter row. ShowFor lets
 * a caller preset the range and client before the window opens. ViewBtnClick reads the row back
 * and picks the report class by the multi-currency setting.
 */
#include "billing/forms/PrintArActyForm.h"

#include "billing/forms/ArActyRptForm.h"
#include "platform/ui/WindowOpening.h"

TPrintArActyForm::TPrintArActyForm(const ArContext &context)
    : TPrintArDialog(context, QStringLiteral("A/R Activity"), 62070)
{
    // Not clearable: the Delete key does nothing here, so once a client is chosen it stays chosen.
    CltIDCombo = addClients(false);
    FromDateEdit = addDate(QStringLiteral("From:"), QStringLiteral("FromDateEdit"), QStringLiteral("FromDateBtn"),
                           QStringLiteral("FromDate"));
    ThruDateEdit = addDate(QStringLiteral("Thru:"), QStringLiteral("ThruDateEdit"), QStringLiteral("ThruDateBtn"),
                           QStringLiteral("ThruDate"));
    const QDate today = QDate::currentDate();
    // Day 1 of today's month, so on the 17th the range starts 16 days back.
    setParam(QStringLiteral("FromDate"), QDate(today.year(), today.month(), 1));
    setParam(QStringLiteral("ThruDate"), today);
    // Must follow every addDate and addClients call, because only controls that already exist are
    // bound.
    bindControls();
}

void TPrintArActyForm::ShowFor(int cltId, QDate fromDate, QDate thruDate)
{
    setParam(QStringLiteral("FromDate"), fromDate);
    setParam(QStringLiteral("ThruDate"), thruDate);
    // A cltId of 0 or less leaves the client parameter as it was.
    if (cltId > 0)
        setParam(QStringLiteral("CltId"), cltId);
    ui::showWindow(this);
}

void TPrintArActyForm::ViewBtnClick()
{
    TArActyRptForm *report = m_ctx.billing.multiCurrency ? new TArActyWithCurrencyRptForm(m_ctx)
                                                          : new TArActyRptForm(m_ctx);
    report->PreviewReport(clientParam(), dateParam(QStringLiteral("FromDate")), dateParam(QStringLiteral("ThruDate")));
}
