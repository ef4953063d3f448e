#include "billing/InvoiceDM.h"

#include "app/KVAcctUtils.h"
#include "billing/InvoiceCodes.h"
#include "platform/db/Database.h"

using namespace invoicecodes;

namespace {

const QString kUnknownProject = QStringLiteral("UNKNOWN PROJECT");
const QString kTaskNotAssigned = QStringLiteral("TASK NOT ASSIGNED");

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

db::SortKeys keys(const QStringList &names)
{
    db::SortKeys k;
    for (const QString &n : names)
        k << db::SortKey{n};
    return k;
}

bool afterCutoff(const QDate &date, const QDate &cutoff)
{
    return cutoff.isValid() && date > cutoff;
}

} // namespace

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

int TInvoiceDM::selectionRowOf(int cltKey, int jobId) const
{
    if (jobId > 0)
        return SelInvMem.find(keys({"JobId"}), {jobId});
    return SelInvMem.find(keys({"CltId", "JobId"}), {cltKey, 0});
}

void TInvoiceDM::BuildSelectionList(int cltId, const QDate &cutoff)
{
    SelInvMem.clear();
    m_jobNamesLoaded = false;
    const bool allClients = cltId <= 0;
    QHash<int, QString> clientNames;
    if (allClients)
        for (const Record &c : database().query(QStringLiteral("SELECT ID, CltName FROM Clients")))
            clientNames.insert(c.id(QStringLiteral("ID")), c.text(QStringLiteral("CltName")));
    int running = 0;

    const auto addLine = [&](const Record &line, const QString &cltField, const QString &jobField,
                             const QString &amountField) {
        const int lineClt = line.id(cltField);
        const int job = line.id(jobField);
        const int cltKey = allClients ? lineClt : cltId;
        int row = selectionRowOf(cltKey, job);
        if (row < 0) {
            Record r = SelInvMem.newRecord();
            r.setValue("Id", ++running);
            r.setValue("Selected", false);
            r.setValue("JobId", job > 0 ? job : 0);
            if (job > 0) {
                bool found = false;
                const QString name = jobName(job, &found);
                r.setValue("JobName", found ? name : kUnknownProject);
                if (allClients)
                    r.setValue("CltId", lineClt);
            } else {
                r.setValue("CltId", cltKey);
                r.setValue("JobName", QString());
            }
            if (allClients)
                r.setValue("CltName", clientNames.value(lineClt));
            for (const char *f : {"TimeAmt", "ExpensesAmt", "TaxAmt", "TotalAmt"})
                r.setValue(f, money(Money()));
            row = SelInvMem.append(r);
        }
        const Record &s = SelInvMem.at(row);
        const Money amt = line.money(QStringLiteral("AmtBilled"));
        const Money tax = line.money(QStringLiteral("TaxAmtBilled"));
        SelInvMem.setValue(row, amountField, money(s.money(amountField) + amt));
        SelInvMem.setValue(row, QStringLiteral("TaxAmt"), money(s.money(QStringLiteral("TaxAmt")) + tax));
        SelInvMem.setValue(row, QStringLiteral("TotalAmt"), money(s.money(QStringLiteral("TotalAmt")) + amt + tax));
    };

    LoadUnbilledTimeLogs(cltId, 0, QDate(), false);
    for (const Record &line : InvTimeLogMem)
        if (!afterCutoff(line.date(QStringLiteral("LogDate")), cutoff))
            addLine(line, QStringLiteral("CltID"), QStringLiteral("JobID"), QStringLiteral("TimeAmt"));
    LoadUnbilledExpenses(cltId, 0, QDate());
    for (const Record &line : InvExpensesMem)
        if (!afterCutoff(line.date(QStringLiteral("ExpDate")), cutoff))
            addLine(line, QStringLiteral("CltId"), QStringLiteral("JobId"), QStringLiteral("ExpensesAmt"));

    if (!SelInvMem.isEmpty())
        SelInvMem.sort(allClients ? keys({"CltName", "JobName", "Id"}) : keys({"JobName", "Id"}));
}

void TInvoiceDM::CheckSelectedJobs()
{
    NoJobSelected = false;
    SelectedJobCount = 0;
    for (const Record &r : SelInvMem) {
        if (!r.flag(QStringLiteral("Selected")))
            continue;
        if (r.id(QStringLiteral("JobId")) <= 0)
            NoJobSelected = true;
        else
            ++SelectedJobCount;
    }
}

void TInvoiceDM::BuildWorkDetail(int cltId, bool selectedOnly, const QDate &cutoff, bool sortByTask)
{
    WorkDtlMem.clear();
    m_jobNamesLoaded = false;
    LoadUnbilledTimeLogs(cltId, 0, QDate(), false);
    LoadUnbilledExpenses(cltId, 0, QDate());

    const auto included = [&](const Record &line, const QString &cltField, const QString &jobField,
                              const QString &dateField) {
        if (afterCutoff(line.date(dateField), cutoff))
            return false;
        if (!selectedOnly)
            return true;
        const int cltKey = cltId > 0 ? cltId : line.id(cltField);
        const int row = selectionRowOf(cltKey, line.id(jobField));
        return row >= 0 && SelInvMem.at(row).flag(QStringLiteral("Selected"));
    };
    const auto addDetail = [&](const Record &line, int typeRecord, const QString &jobField, const QString &dateField,
                               const QString &unitsField) {
        const int job = line.id(jobField);
        Record w = WorkDtlMem.newRecord();
        w.setValue("ID", line.value(QStringLiteral("ID")));
        w.setValue("TypeRecord", typeRecord);
        w.setValue("JobId", job);
        QString name;
        if (job > 0) {
            bool found = false;
            name = jobName(job, &found);
            if (!found)
                name = kUnknownProject;
        }
        w.setValue("JobName", name);
        w.setValue("LogDate", line.value(dateField));
        w.setValue("TaskId", typeRecord == RecordTimeLog ? line.id(QStringLiteral("TaskID")) : 0);
        w.setValue("TaskDescr", QString());
        w.setValue("Descr", line.value(QStringLiteral("Descr")));
        w.setValue("UnitsBilled", line.real(unitsField));
        w.setValue("RateBilled", line.real(QStringLiteral("RateBilled")));
        w.setValue("AmtBilled", line.value(QStringLiteral("AmtBilled")));
        w.setValue("TaxAmtBilled", line.value(QStringLiteral("TaxAmtBilled")));
        w.setValue("TaxRateBilled", line.real(QStringLiteral("TaxRateBilled")));
        w.setValue("Initials", typeRecord == RecordVendorExpense ? QString() : line.text(QStringLiteral("Initials")));
        w.setValue("JobNoJobFlag", job > 0 ? 1 : 0);
        w.setValue("SortJobName", job > 0 ? name : QString());
        w.setValue("SortJobNo", job > 0 ? job : 0);
        w.setValue("SortDate", line.value(dateField));
        w.setValue("SortRate", line.real(QStringLiteral("RateBilled")));
        w.setValue("Selected", true);
        WorkDtlMem.append(w);
    };

    for (int i = 0; i < InvTimeLogMem.count(); ++i) {
        const Record &line = InvTimeLogMem.at(i);
        if (included(line, QStringLiteral("CltID"), QStringLiteral("JobID"), QStringLiteral("LogDate")))
            addDetail(line, RecordTimeLog, QStringLiteral("JobID"), QStringLiteral("LogDate"),
                      QStringLiteral("NoHoursBilled"));
        else
            InvTimeLogMem.setValue(i, QStringLiteral("Selected"), false);
    }
    for (int i = 0; i < InvExpensesMem.count(); ++i) {
        const Record &line = InvExpensesMem.at(i);
        if (included(line, QStringLiteral("CltId"), QStringLiteral("JobId"), QStringLiteral("ExpDate")))
            addDetail(line, line.id(QStringLiteral("TypeExpense")), QStringLiteral("JobId"), QStringLiteral("ExpDate"),
                      QStringLiteral("NoUnitsBilled"));
        else
            InvExpensesMem.setValue(i, QStringLiteral("Selected"), false);
    }

    if (selectedOnly) {
        double hours = 0.0, units = 0.0;
        Money timeAmt, timeTax, expAmt, expTax;
        for (const Record &w : WorkDtlMem) {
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
    WorkDtlMem.sort(sortByTask ? keys({"JobNoJobFlag", "SortJobName", "SortJobNo", "TypeRecord", "TaskDescr",
                                       "SortDate", "ID"})
                               : keys({"JobNoJobFlag", "SortJobName", "SortJobNo", "TypeRecord", "SortDate", "ID"}));
}

void TInvoiceDM::BuildJobComments()
{
    InvCmtsMem.clear();
    if (WorkDtlMem.isEmpty())
        return;
    QHash<int, QString> comments;
    for (const Record &j : database().query(QStringLiteral("SELECT ID, InvComments FROM Jobs")))
        comments.insert(j.id(QStringLiteral("ID")), j.text(QStringLiteral("InvComments")));
    for (const Record &w : WorkDtlMem) {
        const int type = w.id(QStringLiteral("TypeRecord"));
        const int job = w.id(QStringLiteral("JobId"));
        if (type < RecordTimeLog || type > RecordVendorExpense || job <= 0)
            continue;
        if (InvCmtsMem.find(keys({"JobId"}), {job}) >= 0)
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
