#pragma once

#include "time/ExpensesDM.h"

#include <QDialog>

class QComboBox;
namespace ui {
class DateEdit;
}
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QToolButton;
class TFieldSource;
class TKVAcctDM;

// Enters or edits one employee expense or vendor purchase. The data module
// fills amounts, tax and currencies; the dialog checks the choices, chains
// "Save & More" and asks before it drops changes.
class TExpenseEditor : public QDialog
{
    Q_OBJECT
public:
    ~TExpenseEditor() override;

    QComboBox *PartyCombo; // EmpIdCombo or VenIdCombo
    ui::DateEdit *ExpDateEdit;
    QToolButton *ExpDateBtn;
    QComboBox *CltIDCombo;
    QComboBox *JobIDCombo;
    QComboBox *ExpIDCombo;
    QPlainTextEdit *DescrMemo;
    QLineEdit *NoUnitsEdit;
    QLineEdit *BillingRateEdit;
    QLineEdit *BillingAmtEdit;
    QLineEdit *BillingTaxRateEdit;
    QLineEdit *BillingTaxAmtEdit;
    QLabel *BillingCurrencyLabel;
    QPushButton *SaveBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    TExpensesDM &expensesDM() const { return *m_dm; }
    void OkBtnClick();
    void SaveBtnClick();
    void CancelBtnClick();
    // Leaving the client or project list (not toward Cancel).
    void CltIDComboExit();
    void JobIDComboExit();

protected:
    TExpenseEditor(TKVAcctDM &kvacct, TExpensesDM::Kind kind, QWidget *parent);
    void newItem(int partyId, const QDate &date);
    void editItem(int id, const QString &text);

    bool eventFilter(QObject *watched, QEvent *event) override;
    void reject() override { CancelBtnClick(); }

private:
    bool vendor() const { return m_kind == TExpensesDM::Kind::Vendor; }
    QString partyField() const;
    bool checksPass();
    // Saves the record; false when another user changed it meanwhile: it is
    // then shown as stored with what was typed kept, and the message says so.
    bool save();
    // Enables what the record as it stands lets change.
    void showWhatMayChange();
    void showBillingCurrency();
    void fillJobs();
    void run();

    TKVAcctDM &m_kvacct;
    TExpensesDM::Kind m_kind;
    TExpensesDM *m_dm;
    TFieldSource *m_source;
    QVector<QWidget *> m_bound;
    bool m_wasBound = false;
    // The user changed a field since the record was put up (the values the
    // dialog itself sets up do not count).
    bool m_touched = false;
};

class TEditBillingExpensesForm : public TExpenseEditor
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41050;
    explicit TEditBillingExpensesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TExpenseEditor(kvacct, TExpensesDM::Kind::Employee, parent)
    {
    }
    Q_INVOKABLE void NewExpenseForEmployee(int empId, QDate date) { newItem(empId, date); }
    Q_INVOKABLE void EditExpense(int id, const QString &text) { editItem(id, text); }
};

class TEditBillingVendorExpensesForm : public TExpenseEditor
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 41070;
    explicit TEditBillingVendorExpensesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr)
        : TExpenseEditor(kvacct, TExpensesDM::Kind::Vendor, parent)
    {
    }
    Q_INVOKABLE void NewExpenseForVendor(int venId, QDate date) { newItem(venId, date); }
    Q_INVOKABLE void EditVendorExpense(int id, const QString &text) { editItem(id, text); }
};
