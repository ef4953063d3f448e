#pragma once

#include "views/forms/ClientHomeView.h"

// The client home view as opened for a single-currency company.
class TClientHomeViewForm : public TClientHomeView
{
    Q_OBJECT
public:
    explicit TClientHomeViewForm(TKVAcctDM &kvacct, QWidget *parent = nullptr) : TClientHomeView(kvacct, parent) {}
};
