#pragma once

#include <QDialog>
#include <memory>

class TKVAcctDM;
class TSetupDM;
class QComboBox;
class QPushButton;

// "Invoice Language": the language whose template fills the company's label
// set before the set is edited on the invoice picture. Nothing is stored
// here; the picture's OK stores the set.
class TSelectInvoiceLanguageForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 34530;
    static constexpr int UserDefined = 8;

    explicit TSelectInvoiceLanguageForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TSelectInvoiceLanguageForm() override;

    QComboBox *LanguageCombo;
    QPushButton *NextBtn;
    QPushButton *CancelBtn;

    // True when no label set could be loaded: the dialog closes unshown.
    bool closedAtOnce() const { return m_closeAtOnce; }
    TSetupDM &setup() { return *m_setup; }

    void LanguageComboChange(int index);
    void NextBtnClick();

    int exec() override;

private:
    int setLanguageId() const;

    TKVAcctDM &m_kv;
    std::unique_ptr<TSetupDM> m_setup;
    bool m_closeAtOnce = false;
};
