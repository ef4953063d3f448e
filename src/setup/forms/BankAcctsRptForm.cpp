#include "setup/forms/BankAcctsRptForm.h"

#include "platform/report/ReportFields.h"

namespace {
// A blank line after every third row of each page.
void codeSpacer(TReportBand &detail)
{
    detail.AddChild(0.15).printIf = [](const TReportContext &c) { return c.detailOnPage % 3 == 0; };
}
} // namespace

TBankAcctsRptForm::TBankAcctsRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("BANK/CHECKING ACCOUNTS LIST"), poPortrait)
{
    qrpt.SetData(ListsDM.BankAcctQry());
    Heading(QStringLiteral("ACCOUNT NAME"), 0, 3);
    Detail().AddField(FieldText(QStringLiteral("AcctName")), 0, 0, 3);
    codeSpacer(Detail());
}
