#pragma once

#include "views/forms/ViewBillingsForm.h"

class TViewTaskCodeBillingsForm : public TViewBillingsForm
{
    Q_OBJECT
public:
    explicit TViewTaskCodeBillingsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TViewBillingsForm(TBillingsBy::Task, kvacct, parent)
    {
    }
};
