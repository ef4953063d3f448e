#include "time/forms/EditBillingTimeFromTimerForm.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/Guarded.h"
#include "platform/core/Formats.h"
#include "platform/ui/DataBinding.h"
#include "time/TimeDM.h"
#include "time/forms/TimeLogSources.h"

#include <QEvent>
#include <QLineEdit>

TEditBillingTimeFromTimerForm::TEditBillingTimeFromTimerForm(TKVAcctDM &kvacct, QWidget *parent)
    : TEditBillingTimeForm(kvacct, Mode::FromTimer, parent)
{
    setWindowTitle(QStringLiteral("New Time Log"));
    // Connected after the binding, so the typed hours are stored first; a
    // refused text keeps the focus and leaves the hours as they were.
    connect(NoHoursEdit, &QLineEdit::editingFinished, this, guarded([this] {
        if (!ui::entryRefused(NoHoursEdit))
            NoHoursEditExit();
    }));
}

void TEditBillingTimeFromTimerForm::NewTimeLogFromTimer(int empId, int cltId, int jobId, int taskId,
                                                        const QString &descr, qint64 seconds, const QDateTime &start,
                                                        const QDateTime &stop)
{
    TTimeDM &dm = *m_dm;
    setWindowTitle(QStringLiteral("New Time Log"));
    dm.newTimeLog();
    dm.setValue(QStringLiteral("LogDate"), QDate::currentDate());
    for (const char *f : {"Billed", "Paid", "NonBillable", "DontShowOnInvoice"})
        dm.setValue(QString::fromLatin1(f), false);
    if (empId > 0) {
        dm.EmployeeTbl.locate(empId);
        dm.setValue(QStringLiteral("EmpID"), empId);
    }
    if (cltId > 0) {
        dm.ClientsTbl.locate(cltId);
        dm.setValue(QStringLiteral("CltID"), cltId);
    }
    if (jobId > 0) {
        dm.JobsTbl.locate(jobId);
        dm.setValue(QStringLiteral("JobID"), jobId);
    }
    if (taskId > 0) {
        dm.TaskCodesTbl.locate(taskId);
        dm.setValue(QStringLiteral("TaskID"), taskId);
    }
    // The timer's description wins over a task's default one.
    dm.setValue(QStringLiteral("Descr"), descr);
    dm.setValue(QStringLiteral("Duration"), seconds);

    TDebugDM *debug = TDebugDM::instance();
    if (debug)
        debug->AddDebugLine(objectName() + QStringLiteral("tmdm.TimeLogMemDuration.Value=")
                            + QString::number(double(seconds), 'f', 2));
    // The data module writes its own steps to the debug log.
    dm.ComputeTimeLogDurationFromTimer();
    if (dm.context().trackStartStopTimes) {
        dm.setValue(QStringLiteral("StartTime"), start.time());
        dm.setValue(QStringLiteral("EndTime"), stop.time());
    }
    fillLists();
    UpdateBillingCaption();
    showModal();
}

void TEditBillingTimeFromTimerForm::NoHoursEditEnter()
{
    // Back from a refused entry: the text stays for the user to mend.
    if (ui::entryRefused(NoHoursEdit))
        return;
    m_dm->setDtlValue(QStringLiteral("NoHoursStr"), [this] {
        const double h = m_dm->timeLog().real(QStringLiteral("NoHours"));
        return h == 0.0 ? QString() : m_dm->hoursText();
    }());
    m_dtlSource->refresh();
    NoHoursEdit->selectAll();
}

void TEditBillingTimeFromTimerForm::NoHoursEditExit()
{
    m_dm->UseHoursText();
    m_logSource->refresh();
    m_dtlSource->refresh();
}

bool TEditBillingTimeFromTimerForm::eventFilter(QObject *watched, QEvent *event)
{
    if (event->type() == QEvent::FocusIn && (watched == NoHoursEdit || watched == DurationEdit))
        NoHoursEditEnter();
    if (event->type() == QEvent::FocusOut && watched == NoHoursEdit) {
        // The filter sees the focus go before the edit stores its text;
        // leaving the hours runs once it has (editingFinished, below).
        m_exitHandled = true;
        return QDialog::eventFilter(watched, event);
    }
    return TEditBillingTimeForm::eventFilter(watched, event);
}

void TEditBillingTimeFromTimerForm::leaving(QWidget *control)
{
    if (control == NoHoursEdit || control == DurationEdit)
        NoHoursEditExit();
    else
        TEditBillingTimeForm::leaving(control);
}
