/*
 * Builds the preview of a one-project invoice whose hours are grouped by task, then its expenses,
 * comments and grand total through the base form's builders. ShowByTaskDate and ShowByTask both go
 * through show, which loads the unbilled work and runs the form modally; they differ only in the
 * m_typeBase they set and, for ShowByTask, the window title. BuildInvoicePreview walks
 * InvTimeLogMem in its stored order and closes a group whenever the task group changes from one
 * row to the next. A task whose rows are not adjacent therefore gets more than one group, each
 * with its own total.
 */
#include "billing/forms/CreateInvoiceByTaskDateForm.h"

#include "billing/InvoiceCodes.h"
#include "billing/InvoiceDM.h"
#include "platform/ui/ModalRunner.h"

// Sets four entries of the base form's Layout to this form's values; every other entry keeps
// Layout's default.
TInvoicePreviewForm::Layout TCreateInvoiceByTaskDateForm::taskLayout()
{
    Layout l;
    l.taskTotal = 12;
    l.commentsHeading = 13;
    l.commentsText = 14;
    l.grandTotal = 16;
    return l;
}

TCreateInvoiceByTaskDateForm::TCreateInvoiceByTaskDateForm(const InvoiceScreenContext &context, QWidget *parent)
    : TInvoicePreviewForm(context, QStringLiteral("Invoice by Task / Date"), taskLayout(), parent)
{
    setObjectName(QStringLiteral("CreateInvoiceByTaskDateForm"));
    setColumnHeading(TInvoicePreviewModel::DescrCol, QStringLiteral("Task"));
    useOwnDataModule();
}

int TCreateInvoiceByTaskDateForm::ShowByTaskDate(int cltId, int jobId, const QDate &invDate, const QDate &cutoff,
                                                 bool closeJobs)
{
    // The two entry points differ only in this value and, for ShowByTask, the title.
    m_typeBase = 22;
    return show(cltId, jobId, invDate, cutoff, closeJobs);
}

int TCreateInvoiceByTaskDateForm::ShowByTask(int cltId, int jobId, const QDate &invDate, const QDate &cutoff,
                                             bool closeJobs)
{
    setWindowTitle(QStringLiteral("Invoice by Task"));
    m_typeBase = 23;
    return show(cltId, jobId, invDate, cutoff, closeJobs);
}

int TCreateInvoiceByTaskDateForm::show(int cltId, int jobId, const QDate &invDate, const QDate &cutoff, bool closeJobs)
{
    loadUnbilled(cltId, jobId, jobId, invDate, cutoff, closeJobs, true);
    // The caller gets the modal run's result.
    return ui::execModal(this);
}

QString TCreateInvoiceByTaskDateForm::lineLabel(const db::Row &r, bool time) const
{
    // Only time lines get the task label; expense lines keep the base form's label.
    if (!time)
        return TInvoicePreviewForm::lineLabel(r, time);
    // The last argument is the text used when a time line has nothing else to name it by.
    return invoicecodes::TaskLineLabel(r.id(QStringLiteral("TaskID")), r.text(QStringLiteral("TaskDescr")),
                                       r.text(QStringLiteral("Descr")),
                                       QString::fromLatin1(invoicecodes::UnnamedTimeLine));
}

void TCreateInvoiceByTaskDateForm::BuildInvoicePreview()
{
    TInvoiceDM &dm = dataModule();
    beginBuild();
    if (!dm.InvTimeLogMem.isEmpty()) {
        addHeading(HoursHeading, QStringLiteral("    Hours:"));
        // A task's lines make a group with its total. Time without a task
        // (none given, a task code that is gone, or one without a
        // description) is billed like any other: each such line stands
        // alone under its own description, with no total of its own, so
        // that every line posted is seen, named and can be ticked out.
        int openTask = 0;
        QString openDescr;
        // Writes a total only for a group above 0; lines in group 0 or below get none. Resetting
        // openTask to 0 makes a second call write nothing, so closing again after the loop never
        // doubles a total.
        const auto closeTask = [&] {
            if (openTask > 0)
                addTotal(m_layout.taskTotal, QStringLiteral("Total for ") + openDescr + QStringLiteral(":  "));
            openTask = 0;
        };
        for (const db::Row &r : dm.InvTimeLogMem) {
            const QString taskDescr = r.text(QStringLiteral("TaskDescr"));
            const int taskId = r.id(QStringLiteral("TaskID"));
            const int task = invoicecodes::TaskGroupOf(taskId, taskDescr);
            // Two task-less lines in a row both have group 0, so no closing happens between them,
            // and none is needed because group 0 has no total.
            if (task != openTask)
                closeTask();
            addLine(TimeLine, r.id(QStringLiteral("ID")), r.id(QStringLiteral("JobID")), task, lineLabel(r, true),
                    r.date(QStringLiteral("LogDate")), r.real(QStringLiteral("NoHoursBilled")),
                    r.real(QStringLiteral("RateBilled")), r.money(QStringLiteral("AmtBilled")),
                    r.money(QStringLiteral("TaxAmtBilled")));
            openTask = task;
            // The total's label uses the description of the group's latest row.
            openDescr = taskDescr;
        }
        // Closes the last group before the hours total, so the task total comes first.
        closeTask();
        addTotal(HoursTotal, QStringLiteral("Total for Hours  "));
    }
    // Expenses are added whether or not there are hours; the hours heading and the hours total
    // appear only when there are time lines.
    addExpenses();
    addCommentsAndGrandTotal();
    endBuild();
}
