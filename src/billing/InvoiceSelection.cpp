/*
 * Builds the in-memory tables the invoice creation screens work from. BuildSelectionList sums
 * unbilled time and expenses into one selection row per project, and CheckSelectedJobs counts the
 * ticked rows. BuildWorkDetail copies the unbilled lines into WorkDtlMem and, for ticked projects
 * only, totals them into the invoice header. BuildJobComments then collects the invoice comments
 * of each project in the work detail. Project names come from a cache that jobName fills on first
 * use and that each build marks stale.
 */
#include "billing/InvoiceDM.h"
#include "platform/core/Money.h"

#include "platform/core/Formats.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FieldAt.h"

using namespace invoicecodes;

namespace {

// Fallback names: the first is used when a project id has no Jobs row, the second when a task id
// has no TaskCode row.
const QString kUnknownProjectName = QStringLiteral("UNKNOWN PROJECT");
const QString kTaskNotAssigned = QStringLiteral("TASK NOT ASSIGNED");

using db::fieldAt;

} // namespace

// Loads every Jobs name into m_jobNames on the first call after the cache is marked stale, then
// answers from the map; found is always written, so it must not be null, and an unknown id returns
// an empty string.
QString TInvoiceDM::jobName(int jobId, bool *found)
{
    if (!m_jobNamesLoaded) {
        m_jobNames.clear();
        for (const Record &j : database().query(QStringLiteral("SELECT ID, JobName FROM Jobs")))
            m_jobNames.insert(j.id(QStringLiteral("ID")), j.text(QStringLiteral("JobName")));
        m_jobNamesLoaded = true;
    }
    const auto it = m_jobNames.constFind(jobId);
    *found = it != m_jobNames.constEnd();
    return *found ? *it : QString();
}

// A project row is found by JobId alone because BuildSelectionList keys a project the same for
// every client; project-less work is found by client with JobId 0. A negative result means no row,
// as projectSelected reads it.
int TInvoiceDM::selectionRowOf(int cltKey, int jobId) const
{
    if (jobId > 0)
        return SelInvMem.find(db::ascending({"JobId"}), {jobId});
    return SelInvMem.find(db::ascending({"CltId", "JobId"}), {cltKey, 0});
}

void TInvoiceDM::BuildSelectionList(int cltId, const QDate &cutoff)
{
    SelInvMem.clear();
    // Marks the name cache stale so the next jobName call reloads the names.
    m_jobNamesLoaded = false;
    // A client id of zero or less lists every client: client names are loaded, and project-less
    // work is grouped by each line's own client.
    const bool allClients = cltId <= 0;
    QHash<int, QString> clientNames;
    if (allClients)
        for (const Record &c : database().query(QStringLiteral("SELECT ID, CltName FROM Clients")))
            clientNames.insert(c.id(QStringLiteral("ID")), c.text(QStringLiteral("CltName")));

    // One entry per project (per client and project when listing every
    // client), numbered in the order first met; the lines are summed into
    // it, and the rows are made once at the end.
    struct Entry
    {
        // cltKey groups project-less work, and lineClt is the client of the first line met for the
        // entry, which names the row when every client is listed.
        int cltKey = 0;
        int lineClt = 0;
        int job = 0;
        Money time, expenses, tax, total;
    };
    QVector<Entry> entries;
    QHash<QPair<int, int>, int> entryOf;
    const auto addLine = [&](int lineClt, int job, Money amt, Money tax, bool time) {
        const int cltKey = allClients ? lineClt : cltId;
        // A project is one entry whoever's it is; work without one is one per client.
        const QPair<int, int> key = job > 0 ? qMakePair(0, job) : qMakePair(cltKey, 0);
        auto it = entryOf.constFind(key);
        if (it == entryOf.constEnd()) {
            // The stored value is the entry's index in entries, so rows are later made in
            // first-met order.
            it = entryOf.insert(key, int(entries.size()));
            entries.append({cltKey, lineClt, job, {}, {}, {}, {}});
        }
        Entry &e = entries[*it];
        (time ? e.time : e.expenses) += amt;
        e.tax += tax;
        e.total += amt + tax;
    };

    // The cutoff is applied line by line below rather than passed to the load.
    LoadUnbilledTimeLogs(cltId, 0, QDate(), false);
    if (!InvTimeLogMem.isEmpty()) {
        // Column positions are read once from the first row and used for every line, so every row
        // must share that layout.
        const db::Row p = InvTimeLogMem.at(0);
        const int date = fieldAt(p, "LogDate"), clt = fieldAt(p, "CltID"), job = fieldAt(p, "JobID"),
                  amt = fieldAt(p, "AmtBilled"), tax = fieldAt(p, "TaxAmtBilled");
        for (const db::Row &line : InvTimeLogMem)
            if (!afterCutoff(db::dateOf(line.value(date)), cutoff))
                addLine(line.value(clt).toInt(), line.value(job).toInt(), db::moneyOf(line.value(amt)),
                        db::moneyOf(line.value(tax)), true);
    }
    LoadUnbilledExpenses(cltId, 0, QDate());
    for (const db::Row &line : InvExpensesMem)
        if (!afterCutoff(line.date(QStringLiteral("ExpDate")), cutoff))
            addLine(line.id(QStringLiteral("CltId")), line.id(QStringLiteral("JobId")),
                    line.money(QStringLiteral("AmtBilled")), line.money(QStringLiteral("TaxAmtBilled")), false);

    // Ids number the rows 1, 2, 3 in first-met order, and as the last sort key they keep ties in
    // that order.
    int running = 0;
    for (const Entry &e : entries) {
        Record r = SelInvMem.newRecord();
        r.setValue("Id", ++running);
        r.setValue("Selected", false);
        r.setValue("JobId", e.job > 0 ? e.job : 0);
        if (e.job > 0) {
            bool found = false;
            const QString name = jobName(e.job, &found);
            r.setValue("JobName", found ? name : kUnknownProjectName);
            // Only when listing every client does a project row also carry its first line's
            // client; a single-client list sets no CltId on project rows.
            if (allClients)
                r.setValue("CltId", e.lineClt);
        } else {
            r.setValue("CltId", e.cltKey);
            r.setValue("JobName", QString());
        }
        if (allClients)
            r.setValue("CltName", clientNames.value(e.lineClt));
        r.setValue("TimeAmt", money(e.time));
        r.setValue("ExpensesAmt", money(e.expenses));
        r.setValue("TaxAmt", money(e.tax));
        r.setValue("TotalAmt", money(e.total));
        SelInvMem.append(r);
    }
    // A multi-client list sorts by client name first, so each client's projects sit together.
    if (!SelInvMem.isEmpty())
        SelInvMem.sort(allClients ? db::ascending({"CltName", "JobName", "Id"}) : db::ascending({"JobName", "Id"}));
}

void TInvoiceDM::CheckSelectedJobs()
{
    // NoJobSelected records whether any ticked row is project-less, and SelectedJobCount counts
    // ticked project rows only.
    NoJobSelected = false;
    SelectedJobCount = 0;
    for (const db::Row &r : SelInvMem) {
        if (!r.flag(QStringLiteral("Selected")))
            continue;
        if (r.id(QStringLiteral("JobId")) <= 0)
            NoJobSelected = true;
        else
            ++SelectedJobCount;
    }
}

// Every unbilled line that passes the cutoff goes into the work detail, and with selectedOnly only
// lines of a ticked selection row. Lines left out are marked unselected in their own table. With
// selectedOnly, the header totals are then recomputed from the lines taken. Last, task names are
// filled and the rows sorted.
void TInvoiceDM::BuildWorkDetail(int cltId, bool selectedOnly, const QDate &cutoff, bool sortByTask)
{
    WorkDtlMem.clear();
    m_jobNamesLoaded = false;
    LoadUnbilledTimeLogs(cltId, 0, QDate(), false);
    LoadUnbilledExpenses(cltId, 0, QDate());

    // Whether a project's lines are selected, looked up once per project.
    QHash<QPair<int, int>, bool> selected;
    // Memoises each (client, project) lookup; a project with no selection row counts as unticked.
    const auto projectSelected = [&](int cltKey, int job) {
        const QPair<int, int> key(cltKey, job);
        auto it = selected.constFind(key);
        if (it == selected.constEnd()) {
            const int row = selectionRowOf(cltKey, job);
            it = selected.insert(key, row >= 0 && SelInvMem.at(row).flag(QStringLiteral("Selected")));
        }
        return *it;
    };
    // WorkDtlMem column positions are looked up once from an empty record and then written by
    // index for each line.
    const Record blank = WorkDtlMem.newRecord();
    const struct
    {
        int id, typeRecord, jobId, jobName, logDate, taskId, taskDescr, descr, units, rate, amt, tax, taxRate,
            initials, noJobFlag, sortJobName, sortJobNo, sortDate, sortRate, selected;
    } w{fieldAt(blank, "ID"),          fieldAt(blank, "TypeRecord"),   fieldAt(blank, "JobId"),
        fieldAt(blank, "JobName"),     fieldAt(blank, "LogDate"),      fieldAt(blank, "TaskId"),
        fieldAt(blank, "TaskDescr"),   fieldAt(blank, "Descr"),        fieldAt(blank, "UnitsBilled"),
        fieldAt(blank, "RateBilled"),  fieldAt(blank, "AmtBilled"),    fieldAt(blank, "TaxAmtBilled"),
        fieldAt(blank, "TaxRateBilled"), fieldAt(blank, "Initials"),   fieldAt(blank, "JobNoJobFlag"),
        fieldAt(blank, "SortJobName"), fieldAt(blank, "SortJobNo"),    fieldAt(blank, "SortDate"),
        fieldAt(blank, "SortRate"),    fieldAt(blank, "Selected")};

    // Adds the lines of one memory table; those not taken are unselected there.
    const auto addLines = [&](db::MemTable &lines, const char *cltField, const char *jobField, const char *dateField,
                              const char *unitsField, bool time) {
        if (lines.isEmpty())
            return;
        // Task is -1 for expense tables and type is -1 for time tables; each is read only when the
        // time flag says that column exists.
        const db::Row p = lines.at(0);
        const int clt = fieldAt(p, cltField), jobAt = fieldAt(p, jobField), date = fieldAt(p, dateField),
                  units = fieldAt(p, unitsField), id = fieldAt(p, "ID"), descr = fieldAt(p, "Descr"),
                  rate = fieldAt(p, "RateBilled"), amt = fieldAt(p, "AmtBilled"), tax = fieldAt(p, "TaxAmtBilled"),
                  taxRate = fieldAt(p, "TaxRateBilled"), initials = fieldAt(p, "Initials"),
                  task = time ? fieldAt(p, "TaskID") : -1, type = time ? -1 : fieldAt(p, "TypeExpense");
        for (int i = 0; i < lines.count(); ++i) {
            const db::Row line = lines.at(i);
            const int job = line.value(jobAt).toInt();
            bool take = !afterCutoff(db::dateOf(line.value(date)), cutoff);
            if (take && selectedOnly)
                take = projectSelected(cltId > 0 ? cltId : line.value(clt).toInt(), job);
            if (!take) {
                lines.setValue(i, QStringLiteral("Selected"), false);
                continue;
            }
            // Time lines all get RecordTimeLog, while expense lines keep their TypeExpense as the
            // record type.
            const int typeRecord = time ? int(RecordTimeLog) : line.value(type).toInt();
            QString name;
            if (job > 0) {
                bool found = false;
                name = jobName(job, &found);
                if (!found)
                    name = kUnknownProjectName;
            }
            Record r = blank;
            r.setValue(w.id, line.value(id));
            r.setValue(w.typeRecord, typeRecord);
            r.setValue(w.jobId, job);
            r.setValue(w.jobName, name);
            r.setValue(w.logDate, line.value(date));
            r.setValue(w.taskId, time ? line.value(task).toInt() : 0);
            r.setValue(w.taskDescr, QString());
            r.setValue(w.descr, line.value(descr));
            r.setValue(w.units, line.value(units).toDouble());
            r.setValue(w.rate, line.value(rate).toDouble());
            r.setValue(w.amt, line.value(amt));
            r.setValue(w.tax, line.value(tax));
            r.setValue(w.taxRate, line.value(taxRate).toDouble());
            // Vendor expenses get no initials.
            r.setValue(w.initials, typeRecord == RecordVendorExpense ? QString() : line.value(initials).toString());
            // The flag is 0 for project-less lines and 1 for project lines, so as the first
            // ascending sort key it puts project-less lines first.
            r.setValue(w.noJobFlag, job > 0 ? 1 : 0);
            // Project-less lines get a blank name and number, so they group together under the
            // sort.
            r.setValue(w.sortJobName, job > 0 ? name : QString());
            r.setValue(w.sortJobNo, job > 0 ? job : 0);
            r.setValue(w.sortDate, line.value(date));
            r.setValue(w.sortRate, line.value(rate).toDouble());
            r.setValue(w.selected, true);
            WorkDtlMem.append(r);
        }
    };
    addLines(InvTimeLogMem, "CltID", "JobID", "LogDate", "NoHoursBilled", true);
    addLines(InvExpensesMem, "CltId", "JobId", "ExpDate", "NoUnitsBilled", false);

    // Amounts are rounded to the currency and hours and units summed raw. Every difference field
    // is set to zero, so the header reflects exactly the lines just taken.
    if (selectedOnly) {
        double hours = 0.0, units = 0.0;
        Money timeAmt, timeTax, expAmt, expTax;
        for (const db::Row &w : WorkDtlMem) {
            if (w.id(QStringLiteral("TypeRecord")) == RecordTimeLog) {
                hours += w.real(QStringLiteral("UnitsBilled"));
                timeAmt += w.money(QStringLiteral("AmtBilled"));
                timeTax += w.money(QStringLiteral("TaxAmtBilled"));
            } else {
                units += w.real(QStringLiteral("UnitsBilled"));
                expAmt += w.money(QStringLiteral("AmtBilled"));
                expTax += w.money(QStringLiteral("TaxAmtBilled"));
            }
        }
        const auto set = [this](const char *f, Money m) {
            InvHdrMem.setValue(QString::fromLatin1(f), QVariant::fromValue(RoundCurrency(m)));
        };
        set("InvAmt", timeAmt + expAmt);
        set("TaxAmt", timeTax + expTax);
        InvHdrMem.setValue("NoHours", hours);
        InvHdrMem.setValue("NoHoursBilled", hours);
        set("BillingAmt", timeAmt);
        set("AmtBilled", timeAmt);
        set("BillingTaxAmt", timeTax);
        set("TaxAmtBilled", timeTax);
        InvHdrMem.setValue("ExpNoUnits", units);
        InvHdrMem.setValue("ExpNoUnitsBilled", units);
        set("ExpBillingAmt", expAmt);
        set("ExpAmtBilled", expAmt);
        set("ExpBillingTaxAmt", expTax);
        set("ExpTaxAmtBilled", expTax);
        InvHdrMem.setValue("HoursDifference", 0.0);
        InvHdrMem.setValue("ExpUnitsDifference", 0.0);
        for (const char *f : {"BillingAmtDifference", "BillingTaxAmtDifference", "ExpBillingAmtDifference",
                              "ExpTaxAmtDifference"})
            set(f, Money());
    }

    // Only lines with a task id get a description; an id missing from TaskCode shows TASK NOT
    // ASSIGNED, and the rest keep the empty text set above.
    if (!WorkDtlMem.isEmpty()) {
        QHash<int, QString> tasks;
        for (const Record &t : database().query(QStringLiteral("SELECT ID, Descr FROM TaskCode")))
            tasks.insert(t.id(QStringLiteral("ID")), t.text(QStringLiteral("Descr")));
        for (int i = 0; i < WorkDtlMem.count(); ++i) {
            const int task = WorkDtlMem.at(i).id(QStringLiteral("TaskId"));
            if (task > 0)
                WorkDtlMem.setValue(i, QStringLiteral("TaskDescr"), tasks.value(task, kTaskNotAssigned));
        }
        SortWorkDetail(sortByTask);
    }
}

void TInvoiceDM::SortWorkDetail(bool sortByTask)
{
    // Both orders group by project flag, project name, project number and record type; the task
    // order adds TaskDescr before the date, and ID breaks any ties.
    WorkDtlMem.sort(sortByTask ? db::ascending({"JobNoJobFlag", "SortJobName", "SortJobNo", "TypeRecord", "TaskDescr",
                                       "SortDate", "ID"})
                               : db::ascending({"JobNoJobFlag", "SortJobName", "SortJobNo", "TypeRecord", "SortDate", "ID"}));
}

// Makes one comment row per project that has a time or expense line in the work detail and
// non-empty invoice comments in Jobs. OrgComments keeps a copy of the starting text beside the
// editable one.
void TInvoiceDM::BuildJobComments()
{
    InvCmtsMem.clear();
    if (WorkDtlMem.isEmpty())
        return;
    QHash<int, QString> comments;
    for (const Record &j : database().query(QStringLiteral("SELECT ID, InvComments FROM Jobs")))
        comments.insert(j.id(QStringLiteral("ID")), j.text(QStringLiteral("InvComments")));
    for (const db::Row &w : WorkDtlMem) {
        const int type = w.id(QStringLiteral("TypeRecord"));
        const int job = w.id(QStringLiteral("JobId"));
        // Only record types from RecordTimeLog through RecordVendorExpense that carry a project
        // are considered.
        if (type < RecordTimeLog || type > RecordVendorExpense || job <= 0)
            continue;
        // A project already added is skipped, so each gets one row however many lines it has.
        if (InvCmtsMem.find(db::ascending({"JobId"}), {job}) >= 0)
            continue;
        const QString text = comments.value(job);
        if (text.isEmpty())
            continue;
        Record r = InvCmtsMem.newRecord();
        r.setValue("JobId", job);
        r.setValue("Selected", true);
        r.setValue("Comments", text);
        r.setValue("OrgComments", text);
        InvCmtsMem.append(r);
    }
}
