/*
 * Lays out the A/R detail aging report, one row per open item grouped by client, in a plain and a
 * multi-currency variant, and previews it at an aging date. The constructor builds the column list
 * in print order and adds the currency and exchange-rate columns only for the multi-currency
 * variant. GroupedByClient then turns the list into bands. PreviewReport stores the aging date in
 * the data module before RunPreview reads the rows.
 */
#include "billing/forms/ArDetailAgingRptForm.h"

#include "platform/core/DateEntry.h"
#include "platform/report/ReportFields.h"

#include <QLocale>

TArDetailAgingRptForm::TArDetailAgingRptForm(const ArContext &context, bool withCurrency)
    : TArRptForm(context, QStringLiteral("A/R DETAIL AGING"), poLandscape)
{
    // The prefix chooses which field the totals add up. "Cvt" + "Balance" gives CvtBalance, while
    // the detail still prints Balance.
    const QString cvt = withCurrency ? QStringLiteral("Cvt") : QString();
    // The multi-currency member has two columns more on the same 10-inch
    // body: its columns are narrower, each still wide enough for its
    // heading and its values.
    const double amountWidth = withCurrency ? 0.9 : 1.0;
    // On the 10-inch landscape body, the plain columns add up to 1.0+0.9+0.7+1.1+5×1.0+0.75 = 9.45
    // inches. The multi-currency columns add up to 0.8+0.8+0.65+0.55+0.95+5×0.9+0.8+0.75 = 9.8
    // inches.
    QVector<ArRptColumn> columns;
    if (!withCurrency)
        columns << ArRptColumn{"Document No.", {}, FieldText("DocNo"), 1.0};
    else
        columns << ArRptColumn{"Document", "Number", FieldText("DocNo"), 0.8};
    columns << ArRptColumn{"Date", {}, FieldDate("TransDate"), withCurrency ? 0.8 : 0.9}
            << ArRptColumn{"Type", {}, FieldText("TypeTransDescr"), withCurrency ? 0.65 : 0.7};
    if (withCurrency)
        columns << ArRptColumn{"Currency", {}, FieldText("CurrencyCode"), 0.55, TAlign::Center};
    // The original amount has no sum field, so it prints but is not totalled. Balance is the first
    // sum column, so the totals labels end where Balance begins.
    if (!withCurrency)
        columns << ArRptColumn{"Original Amount", {}, FieldMoney("Amt"), 1.1, TAlign::Right};
    else
        columns << ArRptColumn{"Original", "Amount", FieldMoney("Amt"), 0.95, TAlign::Right};
    columns << ArRptColumn{"Balance", {}, FieldMoney("Balance"), amountWidth, TAlign::Right, cvt + "Balance"}
            << ArRptColumn{"Current", {}, FieldMoney("Current"), amountWidth, TAlign::Right, cvt + "Current"}
            << ArRptColumn{"31 - 60 Days", {}, FieldMoney("Days31to60"), amountWidth, TAlign::Right,
                           cvt + "Days31to60"}
            << ArRptColumn{"61 to 90 Days", {}, FieldMoney("Days61to90"), amountWidth, TAlign::Right,
                           cvt + "Days61to90"}
            << ArRptColumn{"91+ Days", {}, FieldMoney("Days91Plus"), amountWidth, TAlign::Right, cvt + "Days91Plus"};
    if (withCurrency)
        columns << ArRptColumn{"Exchange", "Rate", FieldReal("ExchangeRate", "####0.00000000"), 0.8, TAlign::Right};
    columns << ArRptColumn{"Aging Days", {}, FieldInteger("NoDays"), 0.75, TAlign::Right};
    if (withCurrency)
        GroupedByClient(columns, QStringLiteral("Client Totals (Local Currency):"),
                        QStringLiteral("Report Totals (Local Currency):"));
    else
        GroupedByClient(columns, QStringLiteral("Client Totals:"), QStringLiteral("Report Totals:"));
}

void TArDetailAgingRptForm::PreviewReport(int cltId, QDate agingDate)
{
    DateLabel = QStringLiteral("Aging Date: ") + dateentry::toText(agingDate, QStringLiteral("dd-MMM-yyyy"));
    // Set before the read, since the data module ages the items against it.
    ArRptDM.AgingDate = agingDate;
    RunPreview([&](const std::function<void()> &breathe) -> db::MemTable & {
        // A negative client id is passed as 0, the same as zero. breathe is passed through, so the
        // read can call it while it runs.
        ArRptDM.OpenSummaryArQry(cltId > 0 ? cltId : 0, breathe);
        return ArRptDM.SummaryArQry;
    });
}
