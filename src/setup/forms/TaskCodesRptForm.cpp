/*
 * Builds the task codes list report: a portrait TListRptForm titled "TASK CODES LIST" whose body
 * is CodeList over the task codes query with "DESCRIPTION", then CodeSpacer.
 */
#include "setup/forms/TaskCodesRptForm.h"

#include "platform/report/ReportFields.h"

TTaskCodesRptForm::TTaskCodesRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("TASK CODES LIST"), poPortrait)
{
    CodeList(ListsDM.TaskCodesQry(), QStringLiteral("DESCRIPTION"));
    CodeSpacer();
}
