#include "views/CltTimeDM.h"

#include "app/KVAcctDM.h"
#include "views/RecapBuilder.h"

namespace {
const RecapStatement &clientStatement()
{
    static const RecapStatement st{
        QStringLiteral("SELECT TimeLog.CltId, Clients.CltName, TimeLog.LogDate, TimeLog.BillingCurrencyId, "
                       "TimeLog.BillingExchangeRate, TimeLog.Billed, NoHoursBilled, AmtBilled FROM TimeLog "
                       "LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "),
        QStringLiteral("SELECT TimeLog.CltId, Clients.CltName, TimeLog.LogDate, TimeLog.BillingCurrencyId, "
                       "TimeLog.BillingExchangeRate, TimeLog.Billed, Sum(TimeLog.NoHoursBilled) AS NoHoursBilled, "
                       "Sum(TimeLog.AmtBilled) AS AmtBilled FROM TimeLog "
                       "LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "),
        QStringLiteral(" ORDER BY Clients.CltName, TimeLog.CltId, TimeLog.LogDate;"),
        QStringLiteral(" GROUP BY Clients.CltName, TimeLog.LogDate "
                       "ORDER BY Clients.CltName, TimeLog.CltId, TimeLog.LogDate;"),
        QStringLiteral("CltId"),
        QStringLiteral("CltName")};
    return st;
}
} // namespace

TCltTimeDM::TCltTimeDM(db::Database &database, AcctContext context, QObject *parent)
    : QObject(parent), CltRecapMem(RecapFields(QStringLiteral("CltName"))), CltRecapTotalMem(RecapTotalFields()),
      m_db(database), m_context(std::move(context))
{
}

TCltTimeDM::TCltTimeDM(TKVAcctDM &acct, QObject *parent)
    : TCltTimeDM(acct.KVAcctDatabase.db(), AcctContext::from(acct), parent)
{
}

void TCltTimeDM::BuildClientRecap(bool addTotalRow, QDate fromDate, QDate thruDate)
{
    BuildRecap(m_db, m_context, clientStatement(), addTotalRow, fromDate, thruDate, CltRecapMem, CltRecapTotalMem);
}
