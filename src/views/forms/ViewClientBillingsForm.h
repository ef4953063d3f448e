/*
 * Opens the billings window with the TBillingsBy::Client grouping; TViewBillingsForm does all
 * loading, showing and printing.
 */
#pragma once

#include "views/forms/ViewBillingsForm.h"

class TViewClientBillingsForm : public TViewBillingsForm
{
    Q_OBJECT
public:
    explicit TViewClientBillingsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TViewBillingsForm(TBillingsBy::Client, kvacct, parent)
    {
    }
};
