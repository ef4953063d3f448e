#pragma once

#include <QDialog>

class TKVAcctDM;
class QRadioButton;
class QLineEdit;

// "Welcome": makes the first company, with the sample data or empty.
class TFirstTimeNoFolderForm : public QDialog
{
    Q_OBJECT
    Q_PROPERTY(bool Completed MEMBER Completed)
public:
    static constexpr int HelpContext = 10000;

    explicit TFirstTimeNoFolderForm(TKVAcctDM &kv, QWidget *parent = nullptr);

    bool Completed = false;

    void OkBtnClick();
    void reject() override;

private:
    TKVAcctDM &m_kv;
    QRadioButton *m_sample;
    QRadioButton *m_setup;
    QLineEdit *m_companyFolder;
};
