#pragma once

#include "views/forms/ClientHomeView.h"

// The client home view of a multi-currency company: amounts in the base
// currency's template.
class TClientHomeViewWithCurrencyForm : public TClientHomeView
{
    Q_OBJECT
public:
    explicit TClientHomeViewWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

protected:
    QString amountText(const db::Row &row, const QString &field) const override;
};
