/*
 * The listing for sort order 7; Create also returns it for unlisted orders.
 */
#pragma once

#include "time/forms/TimeLogsRptForm.h"

class TTimeLogsByDateRptForm : public TTimeLogsRptForm
{
    Q_OBJECT
public:
    explicit TTimeLogsByDateRptForm(QWidget *owner = nullptr) : TTimeLogsRptForm(7, owner) {}
};
