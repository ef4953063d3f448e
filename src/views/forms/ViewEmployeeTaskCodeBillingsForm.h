/*
 * Opens the billings window with the TBillingsBy::EmployeeTask grouping; TViewBillingsForm does
 * all the loading, showing and printing.
 */
#pragma once

#include "views/forms/ViewBillingsForm.h"

class TViewEmployeeTaskCodeBillingsForm : public TViewBillingsForm
{
    Q_OBJECT
public:
    explicit TViewEmployeeTaskCodeBillingsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TViewBillingsForm(TBillingsBy::EmployeeTask, kvacct, parent)
    {
    }
};
