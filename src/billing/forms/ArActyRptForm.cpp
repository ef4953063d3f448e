/*
 * Sets up the A/R activity report in two layouts, a plain one and a multi-currency one, and
 * previews it for a client and a date range. The constructor picks the columns and their widths
 * and hands them to GroupedByClient. PreviewReport sets the date label and lets RunPreview read
 * the activity rows into the report.
 */
#include "billing/forms/ArActyRptForm.h"

#include "platform/core/DateEntry.h"
#include "platform/report/ReportFields.h"

#include <QLocale>

TArActyRptForm::TArActyRptForm(const ArContext &context, bool withCurrency)
    : TArRptForm(context, QStringLiteral("A/R ACTIVITY"), poPortrait)
{
    const TReportExpr date = FieldDate(QStringLiteral("TransDate"));
    const TReportExpr type = FieldText(QStringLiteral("TypeTransDescr"));
    // Both layouts fill the portrait body of 7.5 inches (8.5 less two half-inch margins). The
    // plain columns add up to 7.45 inches and the currency columns to 7.5. The plain layout totals
    // the amounts as they stand.
    if (!withCurrency) {
        GroupedByClient({{"Date", {}, date, 0.85},
                         {"Type", {}, type, 0.7},
                         {"Document No.", {}, FieldText("DocNo"), 1.0},
                         {"Applied To", {}, FieldText("ApplyToNo"), 1.0},
                         {"Amount", {}, FieldMoney("Amt"), 1.0, TAlign::Right, "Amt"},
                         {"Cash Amount", {}, FieldMoney("CashAmt"), 1.0, TAlign::Right, "CashAmt"},
                         {"Discount", {}, FieldMoney("DiscAmt"), 0.95, TAlign::Right, "DiscAmt"},
                         {"Adjustment", {}, FieldMoney("AdjAmt"), 0.95, TAlign::Right, "AdjAmt"}},
                        QStringLiteral("Client Totals:"), QStringLiteral("Report Totals:"));
    } else {
        // The currency layout prints each row's own amounts but totals the Cvt fields, so the
        // client and report totals are in local currency. The currency and rate columns fit
        // because the others are narrower and the long headings take two lines.
        GroupedByClient({{"Date", {}, date, 0.75},
                         {"Type", {}, type, 0.6},
                         {"Document", "Number", FieldText("DocNo"), 0.8},
                         {"Applied To", {}, FieldText("ApplyToNo"), 0.8},
                         {"Amount", {}, FieldMoney("Amt"), 0.85, TAlign::Right, "CvtAmt"},
                         {"Cash", "Amount", FieldMoney("CashAmt"), 0.85, TAlign::Right, "CvtCashAmt"},
                         {"Discount", {}, FieldMoney("DiscAmt"), 0.75, TAlign::Right, "CvtDiscAmt"},
                         {"Adjustment", {}, FieldMoney("AdjAmt"), 0.75, TAlign::Right, "CvtAdjAmt"},
                         {"Currency", {}, FieldText("CurrencyCode"), 0.55, TAlign::Center},
                         {"Exchange", "Rate", FieldReal("ExchangeRate", "####0.00000000"), 0.8, TAlign::Right}},
                        QStringLiteral("Client Totals (Local Currency):"),
                        QStringLiteral("Report Totals (Local Currency):"));
    }
}

void TArActyRptForm::PreviewReport(int cltId, QDate fromDate, QDate thruDate)
{
    DateLabel = QStringLiteral("From: ") + dateentry::toText(fromDate, QStringLiteral("dd-MMM-yyyy")) +
                QStringLiteral(" Thru: ") + dateentry::toText(thruDate, QStringLiteral("dd-MMM-yyyy"));
    // The loader does not use breathe. SelectActivity fills ArActyQry, and RunPreview then hands
    // that table to the report.
    RunPreview([&](const std::function<void()> &) -> db::MemTable & {
        ArRptDM.SelectActivity(cltId, fromDate, thruDate);
        return ArRptDM.ArActyQry;
    });
}
