/*
 * The Time Logs listing for sort order 0, which Create picks.
 */
#pragma once

#include "time/forms/TimeLogsRptForm.h"

class TTimeLogsByEmployeeDateRptForm : public TTimeLogsRptForm
{
    Q_OBJECT
public:
    explicit TTimeLogsByEmployeeDateRptForm(QWidget *owner = nullptr) : TTimeLogsRptForm(0, owner) {}
};
