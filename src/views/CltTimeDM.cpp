/*
 * Builds the client views of time logs. One is the recap, made by the shared recap builder from a
 * client statement. The other is the write-up/down list, which compares the logged and billed
 * values of billed logs. Both refresh the currency settings from the company first, so each build
 * uses the currencies as they are when it runs. The write-up/down reads every billed log in range
 * in one query. It then keeps only logs whose client and employee are both in the params'
 * selection lists, and adds the variance fields to each kept row.
 */
#include "views/CltTimeDM.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "app/ParamsDM.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "time/HoursCounted.h"
#include "views/RecapBuilder.h"

namespace {
// Built once, on first use. The multi-currency select returns each log with its currency and rate
// so the builder can convert it. The single-currency one sums hours and amounts per client and
// day. The order suffixes sort by client name, then id, then day.
const RecapStatement &clientStatement()
{
    static const RecapStatement st{
        QStringLiteral("SELECT TimeLog.CltId, Clients.CltName, TimeLog.LogDate, TimeLog.BillingCurrencyId, "
                       "TimeLog.BillingExchangeRate, TimeLog.Billed, ")
            + CountedHoursSql() + QStringLiteral(" AS NoHoursBilled, AmtBilled FROM TimeLog "
                                                 "LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "),
        // One row per client and day; a single currency needs nothing of a
        // row but its sums.
        QStringLiteral("SELECT TimeLog.CltId, Clients.CltName, TimeLog.LogDate, Sum(")
            + CountedHoursSql() + QStringLiteral(") AS NoHoursBilled, Sum(TimeLog.AmtBilled) AS AmtBilled FROM TimeLog "
                                                 "LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "),
        QStringLiteral(" ORDER BY Clients.CltName, TimeLog.CltId, TimeLog.LogDate;"),
        QStringLiteral(" GROUP BY TimeLog.CltId, Clients.CltName, TimeLog.LogDate "
                       "ORDER BY Clients.CltName, TimeLog.CltId, TimeLog.LogDate;"),
        QStringLiteral("CltId"),
        QStringLiteral("CltName")};
    return st;
}
} // namespace

TCltTimeDM::TCltTimeDM(db::DatabaseRef database, AcctContext context, QObject *parent)
    : QObject(parent), CltRecapMem(RecapFields(QStringLiteral("CltName"))), CltRecapTotalMem(RecapTotalFields()),
      m_db(database), m_context(std::move(context))
{
}

// Delegates to the first constructor with the account's database and a context taken from the
// account.
TCltTimeDM::TCltTimeDM(TKVAcctDM &acct, QObject *parent)
    : TCltTimeDM(acct.KVAcctDatabase, AcctContext::from(acct), parent)
{
}

void TCltTimeDM::BuildClientRecap(bool addTotalRow, QDate fromDate, QDate thruDate,
                                  const std::function<void()> &breathe)
{
    // The currencies as the company has them now, not as they were when
    // the view that holds this module opened.
    m_context.followSettings();
    BuildRecap(*m_db, m_context, clientStatement(), addTotalRow, fromDate, thruDate, CltRecapMem, CltRecapTotalMem,
               breathe);
}

namespace {
// A linear scan; OpenWriteUpDown calls it up to twice per log row, so its cost grows with the size
// of the selection lists.
bool listHas(const RecordSet &list, const QString &field, int id)
{
    for (const Record &r : list)
        if (r.id(field) == id)
            return true;
    return false;
}

} // namespace

void TCltTimeDM::OpenWriteUpDown(const TParamsDM &params, QDate fromDate, QDate thruDate,
                                 const std::function<void()> &breathe)
{
    m_context.followSettings();
    // Cleared first, so the early return below leaves the list empty rather than holding a
    // previous load.
    ClientWriteUpDownQry.clear();
    SqlText = QStringLiteral(
        "SELECT Clients.CltName, TimeLog.LogDate, TimeLog.ID, TimeLog.CltId, Jobs.JobName, TimeLog.JobId, "
        "Employee.Initials, TimeLog.EmpId, TimeLog.Descr, TimeLog.NoHours, TimeLog.BillingRate, TimeLog.BillingAmt, "
        "TimeLog.NoHoursBilled, TimeLog.RateBilled, TimeLog.AmtBilled, TimeLog.Billed, TimeLog.BillingCurrencyId, "
        "TimeLog.BillingExchangeRate FROM TimeLog LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "
        "LEFT JOIN Clients ON TimeLog.CltId = Clients.ID LEFT JOIN Jobs ON TimeLog.JobId = Jobs.ID ");
    ClearWhereClause();
    AddWhereDate(QStringLiteral("TimeLog.LogDate"), QStringLiteral(">="), fromDate);
    AddWhereDate(QStringLiteral("TimeLog.LogDate"), QStringLiteral("<="), thruDate);
    // COALESCE turns a null Billed into 0, so logs with no Billed value are left out along with
    // the unbilled ones.
    AddWhereCondition(QStringLiteral("COALESCE(TimeLog.Billed, 0)"), QStringLiteral("<>"), QStringLiteral("0"));
    // The id follows the name, so two clients of one name each keep their
    // rows together (and their own page and totals).
    SqlText += WhereClause + QStringLiteral(" ORDER BY Clients.CltName, TimeLog.CltId, TimeLog.LogDate, TimeLog.ID");
    const RecordSet rows = m_db->query(SqlText, WhereParams);
    // An empty selection list means nothing was picked, not everything, so the result stays empty.
    if (params.SelClientsMem.isEmpty() || params.SelEmployeeMem.isEmpty())
        return;
    constexpr int BreatheEvery = 256;
    int read = 0;
    for (Record row : rows) {
        // read counts every row, kept or not, so a long run of skipped rows still calls breathe.
        if (breathe && ++read % BreatheEvery == 0)
            breathe();
        if (!listHas(params.SelClientsMem, QStringLiteral("CltId"), row.id(QStringLiteral("CltId")))
            || !listHas(params.SelEmployeeMem, QStringLiteral("EmpId"), row.id(QStringLiteral("EmpId"))))
            continue;
        // A positive value means more hours were billed than logged; 3 logged and 2.5 billed give
        // -0.5.
        row.setValue(QStringLiteral("HoursVariance"),
                     row.real(QStringLiteral("NoHoursBilled")) - row.real(QStringLiteral("NoHours")));
        Money logged = row.money(QStringLiteral("BillingAmt"));
        Money billed = row.money(QStringLiteral("AmtBilled"));
        // In multi-currency both amounts are converted at the rate stored on the log, so the
        // variance compares them in the base currency; with a single currency they are used as
        // stored.
        if (m_context.multiCurrency) {
            const double rate = row.real(QStringLiteral("BillingExchangeRate"));
            logged = AmountAtRate(logged, rate);
            billed = AmountAtRate(billed, rate);
        }
        row.setValue(QStringLiteral("CvtBillingAmt"), logged.raw());
        row.setValue(QStringLiteral("CvtAmtBilled"), billed.raw());
        // Billed less logged: 100 logged and 90 billed give -10, a write-down.
        row.setValue(QStringLiteral("AmtVariance"), (billed - logged).raw());
        ClientWriteUpDownQry.append(row);
    }
}
