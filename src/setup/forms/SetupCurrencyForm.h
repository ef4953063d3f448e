#pragma once

#include "setup/forms/RecordDialog.h"

#include <memory>

class TKVAcctDM;
class TSetupDM;
class QLineEdit;

// "Currency Information" of a single-currency company: the names and code
// of its one currency (a company without any gets an empty one).
class TSetupCurrencyForm : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;

    explicit TSetupCurrencyForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSetupCurrencyForm() override;

    QLineEdit *DescrEdit;
    QLineEdit *SymbolEdit;
    QLineEdit *InvDescrEdit;

    void OkBtnClick() override;

private:
    TKVAcctDM &m_kv;
    std::unique_ptr<TSetupDM> m_setup;
};
