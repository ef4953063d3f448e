#pragma once

#include "time/TimerClock.h"

#include <QWidget>
#include <memory>

class QCheckBox;
class QComboBox;
class QLabel;
class QPlainTextEdit;
class QPushButton;
class QTableWidget;
class QTimer;
class TKVAcctDM;
class TTimeDM;
class TimeDtlSource;

// The timer window: any number of timers, each one row of the grid (its only
// storage: timers are lost when the window closes). A timer is started or
// added with the employee, client, project, task and description picked
// above, paused and resumed, and stopped either into a new time log or for
// nothing. While it holds timers the main window shows "Timer Running".
class TNewTimeTrackerForm : public QWidget
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 40000;
    static constexpr int TickMs = 900;

    // Grid columns.
    enum Column {
        ColEmployee = 1, ColClientProject, ColTaskDescr, ColState, ColStartedAt, ColDuration,
        ColEmpId, ColCltId, ColJobId, ColTaskId, ColDescr, ColRunning, ColRunStart, ColEarlierSeconds,
        ColRunSeconds, ColTotalSeconds, ColumnCount
    };

    explicit TNewTimeTrackerForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);
    ~TNewTimeTrackerForm() override;

    // Where elapsed time is read from (the system clock unless replaced).
    void setClock(TimerClock clock) { m_clock = std::move(clock); }
    TTimeDM &timeDM() { return *m_dm; }

    // ---- components ----
    QComboBox *EmpIdCombo;
    QComboBox *CltIDCombo;
    QComboBox *JobIDCombo;
    QComboBox *TaskIDCombo;
    QPlainTextEdit *DescrMemo;
    QPushButton *StartBtn;
    QPushButton *AddBtn;
    QCheckBox *PauseOtherTimersCheckBox;
    QLabel *HTMLabel2; // what to do
    QLabel *HTMLabel1; // "Close"
    QLabel *AdvPanel1; // pause / resume / stop / cancel / help
    QTableWidget *DataGrid;
    QTimer *Timer;

    int TimerCount = 0;
    // The text of a timer's cell; timers are numbered from 1.
    QString cell(int timer, int column) const;
    // The selected timer's number (0 when no row is selected).
    int selectedTimer() const;
    void selectTimer(int timer);

    // ---- operations ----
    void StartBtnClick();
    void AddBtnClick();
    void PauseTimer();
    void ResumeTimer();
    void StopAndLogTimer();
    void CancelTimer();
    void PauseAllTimers();
    void RemoveTimerRow(int timer);
    void UpdateRunningTimers();
    void ApplyStartStopMode();
    void LinkClick(const QString &anchor);
    void CloseLinkClick();
    // The hint of a header link while hints are on; empty for none.
    QString LinkHint(const QString &anchor) const;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void closeEvent(QCloseEvent *event) override;
    void resizeEvent(QResizeEvent *event) override;

private:
    void newTimer(bool running);
    void setCell(int timer, int column, const QVariant &value);
    qint64 number(int timer, int column) const;
    // Brings a running timer's seconds up to now.
    void updateTimer(int timer);
    qint64 earlierMs(int timer) const;
    // The current run's milliseconds so far (of a running timer).
    qint64 runMs(int timer) const;
    void pauseRow(int timer);
    void setRunStart(int timer);
    bool validSelection() const;
    void fillLists();
    QString listName(int list, int id) const;

    TKVAcctDM &m_kvacct;
    std::unique_ptr<TTimeDM> m_dm;
    TimeDtlSource *m_source = nullptr;
    TimerClock m_clock = TimerClock::system();
    QString m_listSignature;
};
