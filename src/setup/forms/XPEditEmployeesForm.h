#pragma once

#include "setup/forms/PeopleEditForm.h"

class QCheckBox;

// "Employee": one employee with the hourly rate and rounding code that new
// time logs take from them. The multi-currency twin adds the employee's
// currency.
class TXPEditEmployeesForm : public PeopleEditForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 32550;

    explicit TXPEditEmployeesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TXPEditEmployeesForm(kvacct, false, parent)
    {
    }

    QLineEdit *InitialsEdit;
    QCheckBox *ActiveCheckBox;
    QLineEdit *EmpNameEdit;
    QLineEdit *HourlyRateEdit;
    QComboBox *RoundingComboBox;
    QComboBox *CurrencyComboBox = nullptr; // the twin only

    // A new active employee in the base currency; the dialog's result.
    int NewEmployee();
    int EditEmployee(qint64 id, const QString &name);

    // The rounding choice: entry n is code n.
    static QStringList RoundingChoices();

protected:
    TXPEditEmployeesForm(TKVAcctDM &kvacct, bool withCurrency, QWidget *parent);
    void rowLoaded() override;
    void beforePost() override;
};

class TXPEditEmployeesWithCurrencyForm : public TXPEditEmployeesForm
{
    Q_OBJECT
public:
    explicit TXPEditEmployeesWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TXPEditEmployeesForm(kvacct, true, parent)
    {
    }
};
