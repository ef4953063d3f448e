/*
 * The Time Logs listing for sort order 3, which Create picks.
 */
#pragma once

#include "time/forms/TimeLogsRptForm.h"

class TTimeLogsByClientJobRptForm : public TTimeLogsRptForm
{
    Q_OBJECT
public:
    explicit TTimeLogsByClientJobRptForm(QWidget *owner = nullptr) : TTimeLogsRptForm(3, owner) {}
};
