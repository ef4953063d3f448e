/*
 * Gathers one invoice for printing. LoadInvoice clears both memory tables and reads the invoice
 * row. It then appends the time logs, employee expenses and vendor expenses billed on it, each set
 * ordered by date and then ID, plus a comments row when the text is not blank. The invoice's
 * TypeInvoice then picks the final shape: types 20 and 21 regroup the items by project into
 * InvRptMem, and types 22 and 23 fill each item's task description and resort InvDtlMem.
 */
#include "billing/InvRptDM.h"

#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"

#include <QHash>

namespace {

// Rows set only the columns their kind has; the comments row sets just TypeDetail and Descr.
const QStringList kDetailFields{"TypeDetail", "ID",     "LogDate", "Descr",  "NoHoursBilled", "RateBilled",
                                "AmtBilled",  "TaxAmtBilled", "JobId", "JobName", "TaskId", "TaskDescr"};
const QStringList kRptFields{"ID",      "JobID", "JobNoJobFlag", "JobName",       "SortJobName", "SortJobNo",
                             "TypeRecord", "LogDate", "Descr", "NoUnitsBilled", "RateBilled",  "AmtBilled",
                             "TaxAmtBilled"};

// The time log's start/stop pairs, one line each, for the pairs that hold a time.
QString startStopLines(const Record &log)
{
    QString lines;
    // Pair 1 reads StartTime and EndTime without a number, while pair 3 reads StartTime3 and
    // EndTime3. Each pair with text gets its own CR LF line, so the lines follow the description.
    for (int pair = 1; pair <= 5; ++pair) {
        const QString suffix = pair == 1 ? QString() : QString::number(pair);
        const QString text = StartEndText(log.time(QStringLiteral("StartTime") + suffix),
                                          log.time(QStringLiteral("EndTime") + suffix));
        if (!text.isEmpty())
            lines += QStringLiteral("\r\n") + text;
    }
    return lines;
}

} // namespace

TInvRptDM::TInvRptDM(db::Database &companyDb, bool showStartStopTimes)
    : InvDtlMem(kDetailFields), InvRptMem(kRptFields), m_db(companyDb), m_showStartStop(showStartStopTimes)
{
}

// Start/stop lines are added only when the company both tracks the times and shows them on
// invoices.
TInvRptDM::TInvRptDM(TKVAcctDM &kvacct)
    : TInvRptDM(kvacct.KVAcctDatabase.db(), kvacct.TrackStartStopTimes && kvacct.ShowStartStopTimesOnInvoice)
{
}

void TInvRptDM::LoadInvoice(int invId)
{
    InvDtlMem.clear();
    InvRptMem.clear();
    InvoicesQry = m_db.queryOne(QStringLiteral("SELECT * FROM Invoices WHERE ID = ?"), {invId});
    // With no such invoice, both tables stay empty and InvoicesQry holds no value.
    if (!InvoicesQry)
        return;

    // The append order is hours, then expense items, then purchases, then comments, matching the
    // DetailType values that later sorts on TypeDetail rely on.
    loadTimeLogs(invId);
    loadExpenses(invId, QStringLiteral("Expenses"), ExpenseItems);
    loadExpenses(invId, QStringLiteral("VenExps"), Purchases);

    const QString comments = InvoicesQry->text(QStringLiteral("InvCmts"));
    // Comments made only of whitespace add no row.
    if (!comments.trimmed().isEmpty()) {
        Record r = InvDtlMem.newRecord();
        r.setValue("TypeDetail", int(Comments));
        r.setValue("Descr", comments);
        InvDtlMem.append(r);
    }

    const int type = InvoicesQry->id(QStringLiteral("TypeInvoice"));
    // Any other invoice type keeps the rows in the order they were appended.
    if (type == 20 || type == 21)
        buildInvRptMem();
    else if (type == 22 || type == 23)
        fillTaskDescriptions(type);
}

void TInvRptDM::loadTimeLogs(int invId)
{
    const RecordSet rows = m_db.query(
        QStringLiteral("SELECT TimeLog.*, Jobs.JobName AS JobName FROM TimeLog"
                       " LEFT JOIN Jobs ON TimeLog.JobId = Jobs.ID"
                       " WHERE TimeLog.InvId = ? ORDER BY TimeLog.LogDate, TimeLog.ID"),
        {invId});
    for (const Record &log : rows) {
        Record r = InvDtlMem.newRecord();
        r.setValue("TypeDetail", int(Hours));
        r.setValue("ID", log.value("ID"));
        r.setValue("LogDate", log.value("LogDate"));
        r.setValue("TaskId", log.value("TaskId"));
        QString descr = log.text("Descr");
        if (m_showStartStop)
            descr += startStopLines(log);
        r.setValue("Descr", descr);
        r.setValue("AmtBilled", QVariant::fromValue(log.money("AmtBilled")));
        r.setValue("TaxAmtBilled", QVariant::fromValue(log.money("TaxAmtBilled")));
        r.setValue("JobId", log.value("JobId"));
        r.setValue("JobName", log.text("JobName"));
        // A flat-rate line bills its amount, not hours at a rate.
        if (log.flag("FlatRate")) {
            // RateBilled is left unset here, so a flat-rate line shows no rate.
            r.setValue("NoHoursBilled", 0.0);
        } else {
            r.setValue("NoHoursBilled", log.real("NoHoursBilled"));
            r.setValue("RateBilled", log.real("RateBilled"));
        }
        InvDtlMem.append(r);
    }
}

void TInvRptDM::loadExpenses(int invId, const QString &table, DetailType type)
{
    // `table` is one of the two fixed names above, never outside text.
    const RecordSet rows = m_db.query(
        QStringLiteral("SELECT %1.*, Jobs.JobName AS JobName FROM %1 LEFT JOIN Jobs ON %1.JobId = Jobs.ID"
                       " WHERE %1.InvId = ? ORDER BY %1.ExpDate, %1.ID")
            .arg(table),
        {invId});
    for (const Record &e : rows) {
        Record r = InvDtlMem.newRecord();
        r.setValue("TypeDetail", int(type));
        r.setValue("ID", e.value("ID"));
        // The expense date goes into LogDate and the units into NoHoursBilled, so every detail row
        // shares the same columns whichever table it came from.
        r.setValue("LogDate", e.value("ExpDate"));
        r.setValue("Descr", e.text("Descr"));
        r.setValue("NoHoursBilled", e.real("NoUnitsBilled"));
        r.setValue("RateBilled", e.real("RateBilled"));
        r.setValue("AmtBilled", QVariant::fromValue(e.money("AmtBilled")));
        r.setValue("TaxAmtBilled", QVariant::fromValue(e.money("TaxAmtBilled")));
        r.setValue("JobId", e.value("JobId"));
        r.setValue("JobName", e.text("JobName"));
        InvDtlMem.append(r);
    }
}

void TInvRptDM::buildInvRptMem()
{
    for (const db::Row &d : InvDtlMem) {
        const int type = d.id("TypeDetail");
        // Only item rows (types 1 to 3) are regrouped; the comments row (type 4) is skipped.
        if (type < Hours || type > Purchases)
            continue;
        const int jobId = d.id("JobId");
        // A JobId of 0 or below counts as no project. Such lines get flag 0, a blank name and
        // number 0, so they sort ahead of every project.
        const bool hasJob = jobId > 0;
        Record r = InvRptMem.newRecord();
        r.setValue("ID", d.value("ID"));
        r.setValue("JobID", d.value("JobId"));
        r.setValue("JobNoJobFlag", hasJob ? 1 : 0);
        r.setValue("JobName", hasJob ? d.text("JobName") : QString());
        r.setValue("SortJobName", hasJob ? d.text("JobName") : QString());
        r.setValue("SortJobNo", hasJob ? jobId : 0);
        r.setValue("TypeRecord", type);
        r.setValue("LogDate", d.value("LogDate"));
        r.setValue("Descr", d.value("Descr"));
        r.setValue("NoUnitsBilled", d.value("NoHoursBilled"));
        r.setValue("RateBilled", d.value("RateBilled"));
        r.setValue("AmtBilled", d.value("AmtBilled"));
        r.setValue("TaxAmtBilled", d.value("TaxAmtBilled"));
        InvRptMem.append(r);
    }
    // Projects are ordered by name, then number. Within a project, lines go by type, then date,
    // then ID.
    InvRptMem.sort(db::ascending({"JobNoJobFlag", "SortJobName", "SortJobNo", "TypeRecord", "LogDate", "ID"}));
}

void TInvRptDM::fillTaskDescriptions(int typeInvoice)
{
    InvDtlMem.sort(db::ascending({"TaskId"}));
    QHash<int, QString> found;
    for (int i = 0; i < InvDtlMem.count(); ++i) {
        const int taskId = InvDtlMem.at(i).id("TaskId");
        QString descr;
        // Lines without a task get an empty description. Each task ID is looked up once and
        // cached, and a missing TaskCode row caches an empty string so it is not queried again.
        if (taskId > 0) {
            auto it = found.constFind(taskId);
            if (it == found.constEnd()) {
                const std::optional<Record> task =
                    m_db.queryOne(QStringLiteral("SELECT Descr FROM TaskCode WHERE ID = ?"), {taskId});
                it = found.insert(taskId, task ? task->text("Descr") : QString());
            }
            descr = *it;
        }
        InvDtlMem.setValue(i, QStringLiteral("TaskDescr"), descr);
    }
    // Type 22 orders a task's lines by date before rate, while type 23 orders them by rate alone.
    // The comments row has TypeDetail 4, so it sorts after every item.
    if (typeInvoice == 22)
        InvDtlMem.sort(db::ascending({"TypeDetail", "TaskDescr", "LogDate", "RateBilled", "TaskId"}));
    else
        InvDtlMem.sort(db::ascending({"TypeDetail", "TaskDescr", "RateBilled", "TaskId"}));
}
