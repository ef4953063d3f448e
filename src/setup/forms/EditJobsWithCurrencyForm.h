#pragma once

#include "setup/SetupDM.h"

#include <QDialog>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class QTabWidget;
class QWidget;
class TableEditSource;
namespace ui {
class DateEdit;
}

// "Project": one project, new or existing, in single- and multi-currency
// companies alike. The budget follows hours times rate until typed over, a
// project without a rate of its own takes its client's, and a client that
// requires P/O numbers gets no project without one.
class TEditJobsWithCurrencyForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 31550;

    TEditJobsWithCurrencyForm(const SetupContext &context, bool multiCurrency, QWidget *parent = nullptr);
    ~TEditJobsWithCurrencyForm() override;

    // Both show the dialog modally; the result is Accepted once saved.
    int NewProject();
    int EditProject(qint64 jobId, const QString &jobName);

    QLineEdit *JobNameEdit;
    QComboBox *CltIdCombo;
    QCheckBox *ClosedCheckBox;
    QTabWidget *PageControl1;
    QWidget *InfoTab;
    QWidget *BillingTab;
    QWidget *CommentsTab;
    QPlainTextEdit *DescrMemo;
    QLineEdit *RequestedByEdit;
    QLineEdit *AuthorizedByEdit;
    QLineEdit *CustomerPoNoEdit;
    ui::DateEdit *RequestDateEdit;
    ui::DateEdit *StartDateEdit;
    ui::DateEdit *CompletionDateEdit;
    QPushButton *RequestDateBtn;
    QPushButton *StartDateBtn;
    QPushButton *CompletionDateBtn;
    QLineEdit *NoHoursEdit;
    QLineEdit *BillingRateEdit;
    QLineEdit *BillingAmtEdit;
    QLineEdit *ExpenseAmtEdit;
    QLineEdit *TotalAmtEdit;
    QLabel *CurrencyLabel;
    QPlainTextEdit *InvCommentsMemo;
    QPlainTextEdit *CommentsMemo;
    QPushButton *DateTimeBtn;
    QPushButton *PrintBtn;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;

    TSetupDM &setup() { return *m_setup; }

    void OkBtnClick();
    void CancelBtnClick();
    void CltIdComboClick();
    // The P/O edit lost the focus to `next`; false when the warning was shown.
    bool CustomerPoNoEditExit(QWidget *next);
    void DateTimeBtnClick();
    void PrintBtnClick();
    // The "..." button of a date edit.
    void DateBtnClick(ui::DateEdit *dateEdit);

protected:
    void showEvent(QShowEvent *event) override;
    void reject() override;

private:
    QMetaObject::Connection m_focusWatch;
    QLineEdit *lineEdit(QWidget *page, const QString &name, const QString &field);
    ui::DateEdit *dateEdit(QWidget *page, const QString &name, const QString &field);
    void commitTypedText();
    bool poMissing() const;
    void showCurrency();

    std::unique_ptr<TSetupDM> m_setup;
    SetupContext m_context;
    bool m_multiCurrency;
    TableEditSource *m_source = nullptr;
    bool m_closing = false;
};
