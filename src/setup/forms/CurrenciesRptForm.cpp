/*
 * Builds a portrait report listing currencies: one heading per column and one detail band, with
 * each field placed at its heading's offset and width.
 */
#include "setup/forms/CurrenciesRptForm.h"

#include "platform/report/ReportFields.h"

TCurrenciesRptForm::TCurrenciesRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("CURRENCIES LIST"), poPortrait)
{
    qrpt.SetData(ListsDM.CurrencyQry());
    Heading(QStringLiteral("DESCRIPTION"), 0, 2);
    Heading(QStringLiteral("CODE"), 2.1, 0.6);
    Heading(QStringLiteral("INVOICE DESCRIPTION"), 2.8, 2);
    Heading(QStringLiteral("EXCHANGE RATE"), 4.9, 1.2);
    Heading(QStringLiteral("LOCAL CURRENCY?"), 6.2, 1.3);
    // Each detail field sits on row 0 at the same x and width as its heading above (for example
    // CODE at 2.1, width 0.6), so moving a column means changing both calls.
    TReportBand &d = Detail();
    d.AddField(FieldText(QStringLiteral("Descr")), 0, 0, 2);
    d.AddField(FieldText(QStringLiteral("Symbol")), 2.1, 0, 0.6);
    d.AddField(FieldText(QStringLiteral("InvDescr")), 2.8, 0, 2);
    // The mask always prints eight decimals, and the right alignment keeps the decimal points in
    // line.
    d.AddField(FieldReal(QStringLiteral("ExchangeRate"), QStringLiteral("####0.00000000")), 4.9, 0, 1.2, TAlign::Right);
    d.AddField(FieldBoolean(QStringLiteral("BaseCurrencyFlag")), 6.2, 0, 1.3, TAlign::Center);
    CodeSpacer();
}
