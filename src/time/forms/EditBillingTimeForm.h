#pragma once

#include <QDate>
#include <QDialog>
#include <memory>

#include "platform/db/TablesMark.h"

class QCheckBox;
class QComboBox;
namespace ui {
class DateEdit;
}
class QGroupBox;
class QLabel;
class QLineEdit;
class QPlainTextEdit;
class QPushButton;
class TKVAcctDM;
class TTimeDM;
class TimeDtlSource;
class TimeLogSource;

// The dialog in which a time log is entered or changed: employee, client,
// project, task, description, date, hours and, on request, the billing
// rate, amount, tax rate and tax. The defaulting happens in its own time-log
// data module as values are picked.
class TEditBillingTimeForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 40550;

    explicit TEditBillingTimeForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TEditBillingTimeForm() override;

    // Each fills the dialog and shows it modally.
    Q_INVOKABLE void NewTimeLogForEmployee(int empId, QDate logDate);
    Q_INVOKABLE void NewTimeLogForProject(int cltId, const QString &jobName, int jobId);
    Q_INVOKABLE void EditTimeLog(int id, const QString &notFoundText);
    void UpdateBillingCaption();

    TTimeDM &timeDM() { return *m_dm; }

    // ---- components ----
    QComboBox *EmpIdCombo;
    QComboBox *CltIDCombo;
    QComboBox *JobIDCombo;
    QComboBox *TaskIDCombo;
    QPlainTextEdit *DescrMemo;
    ui::DateEdit *LogDateEdit;
    QPushButton *LogDateBtn;
    QLabel *BillingHoursLbl;
    QLineEdit *NoHoursEdit;
    QLineEdit *DurationEdit = nullptr; // the dialog that logs a timer only
    QGroupBox *BillingGroupBox;
    QLineEdit *BillingRateEdit;
    QLineEdit *BillingTaxRateEdit;
    QLineEdit *BillingAmtEdit;
    QLineEdit *BillingTaxAmtEdit;
    QCheckBox *BillingOverrideCheckBox;
    QPushButton *StartStopTimesBtn;
    QPushButton *JobCommentsBtn;
    QPushButton *OkBtn;
    QPushButton *SaveMoreBtn = nullptr;
    QPushButton *SaveNextDayBtn = nullptr;
    QPushButton *CancelBtn;
    QLabel *HTMLabel1;

    // ---- handlers (public so that the screen can be driven in tests) ----
    void EmpIdComboExit();
    void CltIDComboExit();
    void JobIDComboExit();
    void TaskIDComboExit();
    void TaskIDComboClick();
    void BillingOverrideCheckBoxClick();
    // "+" or "-": the date one day later or earlier; true when the key was used.
    // "+" or "-" in the log date: a day on or back; false for any other key.
    bool LogDateEditKeyPress(int days);
    void LogDateBtnClick();
    void StartStopTimesBtnClick();
    void JobCommentsBtnClick();
    void OkBtnClick();
    void SaveMoreBtnClick();
    void SaveNextDayBtnClick();
    void CancelBtnClick();

    // The time-log views that are open show time log `id` as it is stored
    // now (`write`, the save's writes), without reading their other rows
    // again unless something else they read was written since.
    static void ShowTimeLogInViews(int id, const db::WriteSpan &write);

protected:
    enum class Mode { Editor, FromTimer };
    TEditBillingTimeForm(TKVAcctDM &kvacct, Mode mode, QWidget *parent);

    bool eventFilter(QObject *watched, QEvent *event) override;
    // Escape and the window's close box act as Cancel.
    void reject() override;

    // A control losing the focus (to anything but Cancel).
    virtual void leaving(QWidget *control);
    // Stores what is being typed, as moving the focus to OK would; false
    // (the focus on the field) when the field refused it.
    bool commitTyping();
    // The three checks of the save commands; false (with the message shown
    // and the focus moved) when one fails.
    bool checkRequired();
    void saveAndNext(int daysLater);
    // Saves the log, and the open time-log views show it;
    // false when another user changed it meanwhile: it is then shown as
    // stored with what was typed kept, and the message says so.
    bool saveTimeLog();
    void showModal();
    void fillLists();
    void setLocked(QLineEdit *edit, bool locked);
    // Enables what the log as it stands lets change, as it opens.
    void showWhatMayChange();
    void lockBilling(bool locked);
    void cancelAndClose();

    TKVAcctDM &m_kvacct;
    Mode m_mode;
    std::unique_ptr<TTimeDM> m_dm;
    TimeLogSource *m_logSource = nullptr;
    TimeDtlSource *m_dtlSource = nullptr;
    QString m_listSignature;
    bool m_exitHandled = false;
    bool m_closing = false;
};
