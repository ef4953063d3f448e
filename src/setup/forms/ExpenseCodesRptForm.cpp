#include "setup/forms/ExpenseCodesRptForm.h"

#include "platform/report/ReportFields.h"

namespace {
// A blank line after every third row of each page.
void codeSpacer(TReportBand &detail)
{
    detail.AddChild(0.15).printIf = [](const TReportContext &c) { return c.detailOnPage % 3 == 0; };
}
} // namespace

TExpenseCodesRptForm::TExpenseCodesRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("EXPENSE CODES LIST"), poPortrait)
{
    CodeList(ListsDM.ExpCodesQry(), QStringLiteral("DESCRIPTION"), TAlign::Left);
    codeSpacer(Detail());
}
