/*
 * The Time Logs listing for sort order 5, which Create picks.
 */
#pragma once

#include "time/forms/TimeLogsRptForm.h"

class TTimeLogsByClientJobTaskRptForm : public TTimeLogsRptForm
{
    Q_OBJECT
public:
    explicit TTimeLogsByClientJobTaskRptForm(QWidget *owner = nullptr) : TTimeLogsRptForm(5, owner) {}
};
