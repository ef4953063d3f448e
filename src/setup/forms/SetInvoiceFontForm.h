#pragma once

#include <QDialog>
#include <memory>

class TKVAcctDM;
class TInvoiceSetupDM;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Invoice Font": the face invoices print in, chosen from the fonts
// installed. Saving never fails for the user: whatever goes wrong, the
// dialog closes.
class TSetInvoiceFontForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34510;

    explicit TSetInvoiceFontForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSetInvoiceFontForm() override;

    QComboBox *FontCombo;
    QLineEdit *SampleEdit;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    void FontComboChange(int index);
    void OkBtnClick();

private:
    TKVAcctDM &m_kv;
};
