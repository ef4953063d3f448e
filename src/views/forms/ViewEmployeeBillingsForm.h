/*
 * Opens the billings window with the TBillingsBy::Employee grouping; TViewBillingsForm does all
 * loading, showing and printing.
 */
#pragma once

#include "views/forms/ViewBillingsForm.h"

class TViewEmployeeBillingsForm : public TViewBillingsForm
{
    Q_OBJECT
public:
    explicit TViewEmployeeBillingsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TViewBillingsForm(TBillingsBy::Employee, kvacct, parent)
    {
    }
};
