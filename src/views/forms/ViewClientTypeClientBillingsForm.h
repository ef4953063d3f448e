/*
 * Opens the billings window with the TBillingsBy::ClientTypeClient grouping; TViewBillingsForm
 * does all the loading, showing and printing.
 */
#pragma once

#include "views/forms/ViewBillingsForm.h"

class TViewClientTypeClientBillingsForm : public TViewBillingsForm
{
    Q_OBJECT
public:
    explicit TViewClientTypeClientBillingsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TViewBillingsForm(TBillingsBy::ClientTypeClient, kvacct, parent)
    {
    }
};
