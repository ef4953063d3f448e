#pragma once

#include "setup/forms/PeopleEditForm.h"

class QCheckBox;

// "Vendor": one supplier whose purchases are recorded as vendor expenses.
// The number typed under "FAX:" is kept in the vendor's BeeperNo column. The
// multi-currency twin adds the vendor's currency.
class TEditVendorsForm : public PeopleEditForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 32570;

    explicit TEditVendorsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr) : TEditVendorsForm(kvacct, false, parent) {}

    QCheckBox *ActiveCheckBox;
    QLineEdit *VenNameEdit;
    QLineEdit *FaxEdit; // bound to BeeperNo
    QComboBox *CurrencyComboBox = nullptr; // the twin only

    // A new active vendor in the base currency; the dialog's result.
    int NewVendor();
    int EditVendor(qint64 id, const QString &name);

protected:
    TEditVendorsForm(TKVAcctDM &kvacct, bool withCurrency, QWidget *parent);
    // Opens on the name: the "Active" box above it is rarely changed, and
    // a name typed into it would be lost.
    void rowLoaded() override;
};

class TEditVendorsWithCurrencyForm : public TEditVendorsForm
{
    Q_OBJECT
public:
    explicit TEditVendorsWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TEditVendorsForm(kvacct, true, parent)
    {
    }
};
