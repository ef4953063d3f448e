#pragma once

#include "views/forms/ClientHomeView.h"

// The client home view as opened for a multi-currency company.
class TClientHomeViewWithCurrencyForm : public TClientHomeView
{
    Q_OBJECT
public:
    explicit TClientHomeViewWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TClientHomeView(kvacct, parent)
    {
    }
};
