#pragma once

#include "views/forms/ClientHomeView.h"

// The client home view of a single-currency company: whole currency units.
class TClientHomeViewForm : public TClientHomeView
{
    Q_OBJECT
public:
    explicit TClientHomeViewForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

protected:
    QString amountText(const db::Row &row, const QString &field) const override;
};
