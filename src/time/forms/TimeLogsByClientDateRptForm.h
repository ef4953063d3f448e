/*
 * The Time Logs listing for sort order 1, which Create picks.
 */
#pragma once

#include "time/forms/TimeLogsRptForm.h"

class TTimeLogsByClientDateRptForm : public TTimeLogsRptForm
{
    Q_OBJECT
public:
    explicit TTimeLogsByClientDateRptForm(QWidget *owner = nullptr) : TTimeLogsRptForm(1, owner) {}
};
