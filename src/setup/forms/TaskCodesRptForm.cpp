#include "setup/forms/TaskCodesRptForm.h"

#include "platform/report/ReportFields.h"

namespace {
// A blank line after every third row of each page.
void codeSpacer(TReportBand &detail)
{
    detail.AddChild(0.15).printIf = [](const TReportContext &c) { return c.detailOnPage % 3 == 0; };
}
} // namespace

TTaskCodesRptForm::TTaskCodesRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("TASK CODES LIST"), poPortrait)
{
    CodeList(ListsDM.TaskCodesQry(), QStringLiteral("DESCRIPTION"));
    codeSpacer(Detail());
}
