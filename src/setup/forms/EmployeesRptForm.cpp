/*
 * Lays out the employees phone list: underlined headings for initials, name and phones, and one
 * detail row per employee from EmployeeQry, with the phones printed as a memo.
 */
#include "setup/forms/EmployeesRptForm.h"

#include "platform/report/ReportFields.h"

namespace {
} // namespace

TEmployeesRptForm::TEmployeesRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("EMPLOYEES PHONE LIST"), poPortrait)
{
    qrpt.SetData(ListsDM.EmployeeQry());
    Heading(QStringLiteral("INITIALS"), 0, 0.8);
    Heading(QStringLiteral("NAME"), 0.9, 3);
    Heading(QStringLiteral("PHONES"), 4, 3);
    TReportBand &d = Detail();
    d.AddField(FieldText(QStringLiteral("Initials")), 0, 0, 0.8);
    d.AddField(FieldText(QStringLiteral("EmpName")), 0.9, 0, 3);
    d.AddMemo(FieldText(QStringLiteral("Phones")), 4, 0, 3);
    // A 0.15 child band after every detail row spaces the employees apart.
    d.AddChild(0.15);
}
