/*
 * The Time Logs listing for sort order 6, which Create picks.
 */
#pragma once

#include "time/forms/TimeLogsRptForm.h"

class TTimeLogsByClientJobEmployeeTaskRptForm : public TTimeLogsRptForm
{
    Q_OBJECT
public:
    explicit TTimeLogsByClientJobEmployeeTaskRptForm(QWidget *owner = nullptr) : TTimeLogsRptForm(6, owner) {}
};
