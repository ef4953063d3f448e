/*
 * Declares the employee recap report: a TRecapRptForm that owns its time module and fills the
 * report's tables through Build.
 */
#pragma once

#include "views/EmpTimeDM.h"
#include "views/forms/RecapRptForm.h"

class TEmployeeRecapRptForm : public TRecapRptForm
{
    Q_OBJECT
public:
    TEmployeeRecapRptForm(db::Database &database, const AcctContext &context, const QString &coName);

    TEmpTimeDM EmpTimeDM;

protected:
    void Build(QDate fromDate, QDate thruDate, db::MemTable &recap, db::MemTable &total,
               const std::function<void()> &breathe) override;
};
