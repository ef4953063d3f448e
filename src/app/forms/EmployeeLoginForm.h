#pragma once

#include <QDialog>
#include <QStringList>

class QComboBox;
class QPushButton;
class TKVAcctDM;
class TParamsDM;

// "Login": chooses the current employee, whom new time logs and timers start
// with. Every employee is offered, inactive ones too; there is no password.
// Cancel leaves no employee current.
class TEmployeeLoginForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22030;

    explicit TEmployeeLoginForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TEmployeeLoginForm() override;

    QComboBox *EmpNameComboBox;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    // The employees' IDs as text, in the order of the names.
    QStringList EmpIdList;

    void FillEmployeeList();
    void SelectCurrentEmployee();
    void OkBtnClick();
    void CancelBtnClick2();

protected:
    void reject() override;

private:
    TKVAcctDM &m_kvacct;
    TParamsDM *m_params;
    bool m_closing = false;
};
