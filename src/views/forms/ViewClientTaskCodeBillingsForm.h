/*
 * Opens the billings window with the TBillingsBy::ClientTask grouping; TViewBillingsForm does all
 * loading, showing and printing.
 */
#pragma once

#include "views/forms/ViewBillingsForm.h"

class TViewClientTaskCodeBillingsForm : public TViewBillingsForm
{
    Q_OBJECT
public:
    explicit TViewClientTaskCodeBillingsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TViewBillingsForm(TBillingsBy::ClientTask, kvacct, parent)
    {
    }
};
