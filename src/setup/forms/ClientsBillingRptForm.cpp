/*
 * Builds the client billing list's column header and detail bands and binds them to the client
 * billing query. The column lambda places each heading and field at a shared x offset and then
 * advances it. A one-line heading is underlined at 0.2; a two-line heading puts the plain top line
 * at 0.05 and the underlined bottom line at 0.2.
 */
#include "setup/forms/ClientsBillingRptForm.h"

#include "platform/report/ReportFields.h"

void AddClientBillingBands(TListRptForm &form, TBandedReport &r, bool withCurrency)
{
    TPrintFont heading = r.Font;
    heading.style |= fsUnderline;
    TReportBand &h = r.Band(TBandType::ColumnHeader, 0.4);
    TReportBand &d = r.Band(TBandType::Detail, 0.18);
    double x = 0;
    const auto column = [&](const QString &top, const QString &bottom, TReportExpr expr, double width,
                            TAlign align = TAlign::Center) {
        if (bottom.isEmpty()) {
            h.AddLabel(top, x, 0.2, width, TAlign::Center, heading);
        } else {
            h.AddLabel(top, x, 0.05, width, TAlign::Center);
            h.AddLabel(bottom, x, 0.2, width, TAlign::Center, heading);
        }
        d.AddField(std::move(expr), x, 0, width, align);
        // Gaps narrow enough for all nine columns on a portrait page.
        x += width + 0.05;
    };
    column(QStringLiteral("CLIENT NAME"), {}, FieldText(QStringLiteral("CltName")), 2.2, TAlign::Left);
    column(QStringLiteral("ACTIVE?"), {}, FieldBoolean(QStringLiteral("Active")), 0.6);
    column(QStringLiteral("BILLING"), QStringLiteral("RATE"), FieldRate(QStringLiteral("BillingRate"), true), 0.7,
           TAlign::Right);
    column(QStringLiteral("ROUND TO"), {}, FieldText(QStringLiteral("RoundingFlagDescr")), 0.9);
    // The currency column adds 2.05 to x, shifting every later column; the band then ends at 9.55.
    if (withCurrency)
        column(QStringLiteral("CURRENCY"), {}, FieldText(QStringLiteral("CurrDescr")), 2.0);
    column(QStringLiteral("PRINT"), QStringLiteral("PROJECT"), FieldBoolean(QStringLiteral("PrintJobNameOnInvoice")),
           0.6);
    column(QStringLiteral("PROJECT"), QStringLiteral("REQUIRED"), FieldBoolean(QStringLiteral("JobsRequired")), 0.7);
    column(QStringLiteral("P/O NUMBERS"), QStringLiteral("REQUIRED"),
           FieldBoolean(QStringLiteral("PoNumbersRequired")), 0.8);
    column(QStringLiteral("TAXABLE?"), {}, FieldBoolean(QStringLiteral("Taxable")), 0.6);
    r.SetData(form.ListsDM.CltBillingQry());
}

TClientsBillingRptForm::TClientsBillingRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("Client Billing List"), poPortrait)
{
    AddClientBillingBands(*this, qrpt, false);
}
