/*
 * Prints the bank/checking account list in portrait: one ACCOUNT NAME column, three units wide,
 * filled from the bank account query, followed by the code spacer.
 */
#include "setup/forms/BankAcctsRptForm.h"

#include "platform/report/ReportFields.h"

TBankAcctsRptForm::TBankAcctsRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("BANK/CHECKING ACCOUNTS LIST"), poPortrait)
{
    qrpt.SetData(ListsDM.BankAcctQry());
    Heading(QStringLiteral("ACCOUNT NAME"), 0, 3);
    Detail().AddField(FieldText(QStringLiteral("AcctName")), 0, 0, 3);
    CodeSpacer();
}
