#pragma once

#include <QDialog>
#include <QVector>

class QLabel;
class QLineEdit;
class QPushButton;
class TTimeDM;
class TimeDtlSource;

// The five start/stop pairs of a time log, typed as "hh:mm": each pair shows
// its elapsed time and decimal hours as it is typed, and the totals follow.
class TEnterStartStopTimesForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 40550;

    explicit TEnterStartStopTimesForm(QWidget *parent = nullptr);

    // Binds to the caller's buffer and shows the dialog modally.
    void EditStartStopTimes(TTimeDM &dm);

    // The total hours after OK; 0 after Cancel (the data module's
    // TakeStartStopTimes then puts the pairs back).
    double ResultTotalHours = 0;

    QVector<QLineEdit *> StartEdits; // StartTimeEdit, StartTime2Edit ...
    QVector<QLineEdit *> EndEdits;   // EndTimeEdit, EndTime2Edit ...
    QVector<QLineEdit *> DurationEdits;
    QVector<QLineEdit *> HoursEdits;
    QLineEdit *TotalDurationEdit;
    QLineEdit *TotalHoursEdit;
    QPushButton *OkBtn;
    QPushButton *CancelBtn;
    QLabel *HTMLabel1;

    void OkBtnClick();
    void CancelBtnClick();

protected:
    void reject() override;

private:
    TTimeDM *m_dm = nullptr;
    TimeDtlSource *m_source = nullptr;
};
