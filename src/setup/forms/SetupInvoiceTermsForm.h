#pragma once

#include "setup/forms/RecordDialog.h"

#include <memory>

class TKVAcctDM;
class TInvoiceSetupDM;
class QLineEdit;

// "Invoice Terms": the two lines of terms every invoice carries unless its
// client has terms of its own.
class TSetupInvoiceTermsForm : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34540;

    explicit TSetupInvoiceTermsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSetupInvoiceTermsForm() override;

    QLineEdit *Terms1Edit;
    QLineEdit *Terms2Edit;

private:
    std::unique_ptr<TInvoiceSetupDM> m_setup;
};
