#pragma once

#include "setup/forms/RecordDialog.h"

#include <memory>

class TKVAcctDM;
class TSetupDM;
class QComboBox;
class QLabel;
class QLineEdit;

// "Bank/Checking Account": an account's name and currency (fixed to the one
// currency of a single-currency company).
class TEditBankAcctWithCurrencyForm : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34500;

    explicit TEditBankAcctWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TEditBankAcctWithCurrencyForm() override;

    // Both show the dialog modally and return true when it was saved.
    bool NewAccount();
    // Not found: says so and returns false without showing the dialog.
    bool EditAccount(qint64 id, const QString &acctName);

    QLineEdit *AcctNameEdit;
    QLabel *CurrencyLbl;
    QComboBox *CurrencyCombo;

private:
    std::unique_ptr<TSetupDM> m_setup;
    int m_baseCurrencyId = 1;
};
