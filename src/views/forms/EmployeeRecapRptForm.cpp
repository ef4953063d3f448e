/*
 * Feeds the employee figures to the shared recap report. The constructor gives it the title, the
 * grouping field and its caption, and Build has the owned time module build the recap for the
 * range, then sets the report's recap and totals tables from the module's.
 */
#include "views/forms/EmployeeRecapRptForm.h"

TEmployeeRecapRptForm::TEmployeeRecapRptForm(db::Database &database, const AcctContext &context,
                                             const QString &coName)
    : TRecapRptForm(context, coName, QStringLiteral("EMPLOYEE RECAP"), QStringLiteral("EmpName"),
                    QStringLiteral("Employee")),
      EmpTimeDM(database, context)
{
}

void TEmployeeRecapRptForm::Build(QDate fromDate, QDate thruDate, db::MemTable &recap, db::MemTable &total,
                            const std::function<void()> &breathe)
{
    EmpTimeDM.BuildEmployeeRecap(false, fromDate, thruDate, breathe);
    recap = EmpTimeDM.EmpRecapMem;
    total = EmpTimeDM.EmpRecapTotalMem;
}
