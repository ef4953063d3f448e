/*
 * Prints the expense codes' descriptions as one column under a left-aligned heading, with
 * CodeSpacer's blank lines between rows.
 */
#include "setup/forms/ExpenseCodesRptForm.h"

#include "platform/report/ReportFields.h"

TExpenseCodesRptForm::TExpenseCodesRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("EXPENSE CODES LIST"), poPortrait)
{
    CodeList(ListsDM.ExpCodesQry(), QStringLiteral("DESCRIPTION"), TAlign::Left);
    CodeSpacer();
}
