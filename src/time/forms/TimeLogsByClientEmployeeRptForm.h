/*
 * The Time Logs listing for sort order 2, which Create picks.
 */
#pragma once

#include "time/forms/TimeLogsRptForm.h"

class TTimeLogsByClientEmployeeRptForm : public TTimeLogsRptForm
{
    Q_OBJECT
public:
    explicit TTimeLogsByClientEmployeeRptForm(QWidget *owner = nullptr) : TTimeLogsRptForm(2, owner) {}
};
