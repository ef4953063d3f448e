#pragma once

#include "setup/forms/RecordDialog.h"

#include <memory>

class TKVAcctDM;
class TInvoiceSetupDM;
class QLabel;
class QRadioButton;

// "Invoice Format": which of the three invoice layouts the company uses,
// each with a sample.
class TSelectInvoiceFormatForm : public RecordDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;

    explicit TSelectInvoiceFormatForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSelectInvoiceFormatForm() override;

    QRadioButton *StandardRadioBtn;
    QRadioButton *RecapRadioBtn;
    QRadioButton *ColumnLinesRadioBtn;
    QLabel *StandardSampleImage;
    QLabel *RecapSampleImage;
    QLabel *ColumnLinesSampleImage;

    void OkBtnClick() override;
    // Shows the sample of the checked format only.
    void ShowSample();

private:
    std::unique_ptr<TInvoiceSetupDM> m_setup;
};
