#pragma once

#include <QDialog>
#include <memory>

class TKVAcctDM;
class TInvoiceSetupDM;
class QComboBox;
class QLineEdit;
class QPushButton;

// "Invoice Font": the face invoices print in, chosen from the fonts
// installed. A stored name that is not installed ("Arial") shows as the
// face invoices are printed in for it, and OK without another choice keeps
// the name. A font that cannot be saved is reported and the dialog stays.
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
    // The entry shown for a stored name that is printed in another face.
    int m_printedFace = -1;
};
