/*
 * Prints the bank account list with currency: name, currency description and exchange rate. Each
 * heading has the same x offset and width as its detail field.
 */
#include "setup/forms/BankAcctsWithCurrencyRptForm.h"

#include "platform/report/ReportFields.h"

TBankAcctsWithCurrencyRptForm::TBankAcctsWithCurrencyRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("BANK/CHECKING ACCOUNTS LIST"), poPortrait)
{
    qrpt.SetData(ListsDM.BankAcctQry());
    Heading(QStringLiteral("ACCOUNT NAME"), 0, 3);
    Heading(QStringLiteral("CURRENCY"), 3.1, 2.5);
    Heading(QStringLiteral("EXCHANGE RATE"), 5.7, 1.3);
    TReportBand &d = Detail();
    d.AddField(FieldText(QStringLiteral("AcctName")), 0, 0, 3);
    d.AddField(FieldText(QStringLiteral("CurrDescr")), 3.1, 0, 2.5);
    // Right-aligned with four decimals; for example, a rate of 1.2 prints as 1.2000.
    d.AddField(FieldReal(QStringLiteral("ExchangeRate"), QStringLiteral("####0.0000")), 5.7, 0, 1.3, TAlign::Right);
    CodeSpacer();
}
