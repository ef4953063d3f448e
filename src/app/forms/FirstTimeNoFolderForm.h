#pragma once

#include "platform/db/Record.h"

#include <QDialog>

class TKVAcctDM;
class QComboBox;
class QRadioButton;
class QLineEdit;

// "Welcome": makes the first company, with the sample data or empty; with a
// server set, it may instead move a company of this computer there.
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
    QRadioButton *m_move;
    QComboBox *m_companyToMove;
    RecordSet m_movable;
    QLineEdit *m_companyFolder;
};
