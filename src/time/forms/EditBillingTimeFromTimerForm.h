#pragma once

#include "time/forms/EditBillingTimeForm.h"

#include <QDateTime>

// The time-log dialog that logs a stopped timer: a new time log filled with
// the timer's picks and description, today's date and the hours its seconds
// come to under the client's and the employee's rounding codes. Hours are
// typed as text (decimal, or "h:mm" rounded by the client's code).
class TEditBillingTimeFromTimerForm : public TEditBillingTimeForm
{
    Q_OBJECT
public:
    explicit TEditBillingTimeFromTimerForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    // Fills a new time log and shows the dialog modally.
    void NewTimeLogFromTimer(int empId, int cltId, int jobId, int taskId, const QString &descr, qint64 seconds,
                             const QDateTime &start, const QDateTime &stop);

    void NoHoursEditEnter();
    void NoHoursEditExit();

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;
    void leaving(QWidget *control) override;
};
