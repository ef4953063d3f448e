#pragma once

#include "setup/forms/RecordDialog.h"

#include <memory>

class TKVAcctDM;
class TSetupDM;
class QCheckBox;
class QLineEdit;

// "Currency Information" of a multi-currency company: one currency's names,
// codes, exchange rate, local-currency flag and amount template. Saving
// refreshes the program's copy of the currencies and its local currency.
class TEditCurrencyForm : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;

    explicit TEditCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TEditCurrencyForm() override;

    // Both show the dialog modally and return true when it was saved.
    bool NewCurrency();
    // Not found: says so and returns false without showing the dialog.
    bool EditCurrency(qint64 id, const QString &descr);

    QLineEdit *DescrEdit;
    QLineEdit *SymbolEdit;
    QLineEdit *InvDescrEdit;
    QLineEdit *ExchangeRateEdit;
    QCheckBox *BaseCurrencyFlagCheckBox;
    QLineEdit *CurrencySymbolEdit;
    QPushButton *TestSymbolBtn;
    QPushButton *EuroBtn;

    void OkBtnClick() override;
    void TestSymbolBtnClick();
    void EuroBtnClick();

private:
    TKVAcctDM &m_kv;
    std::unique_ptr<TSetupDM> m_setup;
};
