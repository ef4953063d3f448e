/*
 * Opens the billings window with the TBillingsBy::ClientType grouping; TViewBillingsForm does all
 * loading, showing and printing.
 */
#pragma once

#include "views/forms/ViewBillingsForm.h"

class TViewClientTypeBillingsForm : public TViewBillingsForm
{
    Q_OBJECT
public:
    explicit TViewClientTypeBillingsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TViewBillingsForm(TBillingsBy::ClientType, kvacct, parent)
    {
    }
};
