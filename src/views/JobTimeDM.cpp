/*
 * Compares each project's budget with the time and expenses recorded against it, for one client.
 * BuildBudgetVsActual runs three passes with the same statement, over the time log, employee
 * expense and vendor expense tables. Each pass sums the rows of each client and project, split
 * into billed and unbilled. closeProject merges those sums into one JobsRecapMem row per project,
 * adding to any row an earlier pass left. The variances are recomputed at each merge, so they are
 * complete only after the last pass.
 */
#include "views/JobTimeDM.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"

namespace {
// The columns of JobsRecapMem; the money fields hold raw Money values.
const QStringList JobRecapFields{
    QStringLiteral("CltName"),          QStringLiteral("CltId"),           QStringLiteral("JobName"),
    QStringLiteral("JobId"),            QStringLiteral("BudgetTimeAmt"),   QStringLiteral("BudgetExpenses"),
    QStringLiteral("BudgetAmt"),        QStringLiteral("BilledTimeAmt"),   QStringLiteral("BilledExpenses"),
    QStringLiteral("BilledAmt"),        QStringLiteral("UnbilledTimeAmt"), QStringLiteral("UnbilledExpenses"),
    QStringLiteral("UnbilledAmt"),      QStringLiteral("TimeAmt"),         QStringLiteral("Expenses"),
    QStringLiteral("BilledUnbilledAmt"), QStringLiteral("VarianceTimeAmt"), QStringLiteral("VarianceExpenses"),
    QStringLiteral("VarianceAmt")};
} // namespace

// The sums of one project within one pass; the two budget fields hold the project's budget, not a
// sum.
struct TJobTimeDM::PassSums
{
    Money budgetTime, budgetExpenses, billedTime, billedExpenses, unbilledTime, unbilledExpenses;
};

TJobTimeDM::TJobTimeDM(db::DatabaseRef database, AcctContext context, QObject *parent)
    : QObject(parent), JobsRecapMem(JobRecapFields), m_db(database), m_context(std::move(context))
{
}

TJobTimeDM::TJobTimeDM(TKVAcctDM &acct, QObject *parent)
    : TJobTimeDM(acct.KVAcctDatabase, AcctContext::from(acct), parent)
{
}

void TJobTimeDM::BuildBudgetVsActual(int cltId, int jobId, bool openOnly)
{
    // The budgets at today's rates of the currencies as they are now.
    m_context.followSettings();
    // Cleared once, before the passes, since later passes add into the rows that earlier ones
    // made.
    JobsRecapMem.clear();
    // Only this first pass is a time pass: its rows go to the time sums, and its unbilled rows
    // take today's rate.
    runPass(QStringLiteral("TimeLog"), true, cltId, jobId, openOnly);
    runPass(QStringLiteral("Expenses"), false, cltId, jobId, openOnly);
    runPass(QStringLiteral("VenExps"), false, cltId, jobId, openOnly);
}

void TJobTimeDM::runPass(const QString &table, bool timePass, int cltId, int jobId, bool openOnly)
{
    // Every "TimeLog" in the text, column names included, becomes the table name, so each of the
    // three tables must have the columns named here.
    SqlText = QStringLiteral(
                  "SELECT Clients.CltName, Clients.DefaultCurrencyId, TimeLog.CltId, Jobs.JobName, TimeLog.JobId, "
                  "TimeLog.Billed, Jobs.BillingAmt AS JobsBillingAmt, Jobs.ExpenseAmt AS JobsExpenseAmt, "
                  "Jobs.Closed, TimeLog.AmtBilled, TimeLog.BillingCurrencyId, TimeLog.BillingExchangeRate "
                  "FROM TimeLog LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "
                  "LEFT JOIN Jobs ON TimeLog.JobId = Jobs.ID ")
                  .replace(QStringLiteral("TimeLog"), table);
    ClearWhereClause();
    AddWhereInteger(table + QStringLiteral(".CltId"), QStringLiteral("="), cltId);
    // A jobId of 0 means all of the client's projects, those with a JobId above 0.
    if (jobId != 0)
        AddWhereInteger(table + QStringLiteral(".JobId"), QStringLiteral("="), jobId);
    else
        AddWhereCondition(table + QStringLiteral(".JobId"), QStringLiteral(">"), QStringLiteral("0"));
    SqlText += WhereClause
               + QStringLiteral(" ORDER BY Clients.CltName, %1.CltId, Jobs.JobName, %1.JobId").arg(table);
    const RecordSet rows = m_db->query(SqlText, WhereParams);
    // A project chosen by id is shown even when closed; openOnly filters only the all-projects
    // case.
    const bool skipClosed = jobId < 1 && openOnly;

    Record current;
    int currentClt = -1, currentJob = -1;
    PassSums sums;
    for (const Record &row : rows) {
        if (skipClosed && row.flag(QStringLiteral("Closed")))
            continue;
        const int clt = row.id(QStringLiteral("CltId"));
        const int job = row.id(QStringLiteral("JobId"));
        // Rows are sorted by client, then project, so a change in either ends the current
        // project's run.
        if (currentClt != -1 && (clt != currentClt || job != currentJob)) {
            closeProject(current, sums);
            sums = PassSums();
        }
        currentClt = clt;
        currentJob = job;
        current = row;

        // Taken from each row and assigned rather than added, since every row of a project carries
        // the same project budget.
        Money budgetTime = row.money(QStringLiteral("JobsBillingAmt"));
        Money budgetExpenses = row.money(QStringLiteral("JobsExpenseAmt"));
        // In multi-currency the budget is converted at today's rate of the client's default
        // currency; when that currency is not found, the budget stays unconverted.
        if (m_context.multiCurrency)
            if (const CurrencyInfo *c = m_context.findCurrency(row.id(QStringLiteral("DefaultCurrencyId")))) {
                budgetTime = AmountAtRate(budgetTime, c->exchangeRate);
                budgetExpenses = AmountAtRate(budgetExpenses, c->exchangeRate);
            }
        sums.budgetTime = budgetTime;
        sums.budgetExpenses = budgetExpenses;

        const bool billed = row.flag(QStringLiteral("Billed"));
        Money value = row.money(QStringLiteral("AmtBilled"));
        // Billed rows and all expense rows use the rate stored on the row.
        if (m_context.multiCurrency) {
            double rate = row.real(QStringLiteral("BillingExchangeRate"));
            // Unbilled time is worth today's rate of its currency.
            if (timePass && !billed)
                if (const CurrencyInfo *c = m_context.findCurrency(row.id(QStringLiteral("BillingCurrencyId"))))
                    rate = c->exchangeRate;
            value = AmountAtRate(value, rate);
        }
        // The pass and the billed flag pick which of the four actual sums the value joins.
        Money &sum = timePass ? (billed ? sums.billedTime : sums.unbilledTime)
                              : (billed ? sums.billedExpenses : sums.unbilledExpenses);
        sum += value;
    }
    // Closes the last run; a pass with no kept rows leaves currentClt at -1 and makes no row.
    if (currentClt > 0)
        closeProject(current, sums);
}

void TJobTimeDM::closeProject(const Record &current, const PassSums &sums)
{
    const int jobId = current.id(QStringLiteral("JobId"));
    // A row left by an earlier pass is updated; otherwise a new row goes at the end, so rows keep
    // the order in which projects first appear.
    int at = JobsRecapMem.locate({QStringLiteral("JobId")}, {jobId});
    Record r = at >= 0 ? JobsRecapMem.at(at).toRecord() : JobsRecapMem.newRecord();
    const auto money = [&](const char *f) { return r.money(QLatin1String(f)); };
    const auto add = [&](const char *f, Money m) { r.setValue(QLatin1String(f), (money(f) + m).raw()); };
    r.setValue(QStringLiteral("CltName"), current.text(QStringLiteral("CltName")));
    r.setValue(QStringLiteral("JobName"), current.text(QStringLiteral("JobName")));
    r.setValue(QStringLiteral("CltId"), current.id(QStringLiteral("CltId")));
    r.setValue(QStringLiteral("JobId"), jobId);
    // Budgets are overwritten, not added, so a project seen in several passes counts its budget
    // once.
    r.setValue(QStringLiteral("BudgetTimeAmt"), sums.budgetTime.raw());
    r.setValue(QStringLiteral("BudgetExpenses"), sums.budgetExpenses.raw());
    r.setValue(QStringLiteral("BudgetAmt"), (sums.budgetTime + sums.budgetExpenses).raw());
    add("BilledTimeAmt", sums.billedTime);
    add("BilledExpenses", sums.billedExpenses);
    add("BilledAmt", sums.billedTime + sums.billedExpenses);
    add("UnbilledTimeAmt", sums.unbilledTime);
    add("UnbilledExpenses", sums.unbilledExpenses);
    add("UnbilledAmt", sums.unbilledTime + sums.unbilledExpenses);
    add("TimeAmt", sums.billedTime + sums.unbilledTime);
    add("Expenses", sums.billedExpenses + sums.unbilledExpenses);
    add("BilledUnbilledAmt", sums.billedTime + sums.unbilledTime + sums.billedExpenses + sums.unbilledExpenses);
    // Computed from the accumulated totals. Example: a time budget of 1000 with 600 billed and 300
    // unbilled time gives TimeAmt 900 and VarianceTimeAmt 100.
    r.setValue(QStringLiteral("VarianceTimeAmt"), (money("BudgetTimeAmt") - money("TimeAmt")).raw());
    r.setValue(QStringLiteral("VarianceExpenses"), (money("BudgetExpenses") - money("Expenses")).raw());
    r.setValue(QStringLiteral("VarianceAmt"), (money("VarianceTimeAmt") + money("VarianceExpenses")).raw());
    if (at >= 0)
        JobsRecapMem.update(at, r);
    else
        JobsRecapMem.append(r);
}
