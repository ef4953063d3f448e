/*
 * Opens the billings window with the TBillingsBy::EmployeeClient grouping; TViewBillingsForm does
 * all the loading, showing and printing.
 */
#pragma once

#include "views/forms/ViewBillingsForm.h"

class TViewEmployeeClientBillingsForm : public TViewBillingsForm
{
    Q_OBJECT
public:
    explicit TViewEmployeeClientBillingsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TViewBillingsForm(TBillingsBy::EmployeeClient, kvacct, parent)
    {
    }
};
