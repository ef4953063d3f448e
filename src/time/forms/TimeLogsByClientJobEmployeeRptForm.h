/*
 * The Time Logs listing for sort order 4, which Create picks.
 */
#pragma once

#include "time/forms/TimeLogsRptForm.h"

class TTimeLogsByClientJobEmployeeRptForm : public TTimeLogsRptForm
{
    Q_OBJECT
public:
    explicit TTimeLogsByClientJobEmployeeRptForm(QWidget *owner = nullptr) : TTimeLogsRptForm(4, owner) {}
};
