#include "views/ViewsDM.h"

#include "app/KVAcctDM.h"
#include "app/schema/CompanySchema.h"
#include "platform/db/Database.h"

#include <QHash>
#include <map>

namespace {
using ClientSums = std::map<int, Money>; // by client id

// Unbilled time counts at its currency's rate today (unconverted when the
// currency is gone), billed time at the rate stored when it was invoiced;
// each item is rounded to the currency before it is summed. The database
// sums: per client in one currency; in several, per client, currency, rate
// and amount, each such group converted once and counted as often as it has
// items, which is the sum of the items converted one by one.
ClientSums timeSums(db::Database &db, const AcctContext &ctx, bool billed, QDate from, QDate thru,
                    bool unbilledIndex)
{
    QString where;
    QVariantList params;
    if (billed) {
        where = QStringLiteral("%1 = 1 AND LogDate >= ? AND LogDate <= ?").arg(db::unindexed(QStringLiteral("Billed")));
        params << from.toString(Qt::ISODate) << thru.toString(Qt::ISODate);
    } else {
        // Word for word the test the index of the unbilled is made with;
        // without that index the Billed index answers it: the unbilled are
        // a few weeks' work of many years.
        where = unbilledTimeTest();
    }
    ClientSums sums;
    // The index of the unbilled holds them in client order (then currency,
    // rate and amount): grouped as it is ordered, it is read once and
    // nothing is sorted. Elsewhere grouped without the client index:
    // walking it would visit every time log of every client.
    const QString client =
        !billed && unbilledIndex ? QStringLiteral("CltId") : db::unindexed(QStringLiteral("CltId"));
    if (!ctx.multiCurrency) {
        db::Cursor q(db,
                     QStringLiteral("SELECT %2 AS CltId, SUM(AmtBilled) FROM TimeLog WHERE %1 GROUP BY %2").arg(where, client),
                     params);
        while (q.next())
            sums[q.id(0)] += q.money(1);
        return sums;
    }
    db::Cursor q(db,
                 QStringLiteral("SELECT %2 AS CltId, BillingCurrencyId, BillingExchangeRate, AmtBilled, COUNT(*) "
                                "FROM TimeLog WHERE %1 GROUP BY %2, BillingCurrencyId, BillingExchangeRate, AmtBilled")
                     .arg(where, client),
                 params);
    while (q.next()) {
        const Money each =
            ctx.convert(q.money(3), billed, q.real(2), q.id(1), ConvertUnbilledAt::CurrentRate).amount;
        sums[q.id(0)] += each.times(q.integer(4));
    }
    return sums;
}

// The current balances of every open item, a settled one included, so a
// client with open items shows a balance even when they come to nothing.
// Multi-currency, each item counts at the rate stored with it, rounded before
// it is summed: items alike in balance and rate are converted once and
// counted.
ClientSums arSums(db::Database &db, const AcctContext &ctx)
{
    ClientSums sums;
    // Read in the table's order and grouped apart: walking the client index
    // fetches each item from wherever it lies, several times slower once a
    // company has many open items.
    const QString client = db::unindexed(QStringLiteral("CltId"));
    if (!ctx.multiCurrency) {
        db::Cursor q(db, QStringLiteral("SELECT %1 AS CltId, SUM(Balance) FROM ArOpen GROUP BY %1").arg(client));
        while (q.next())
            sums[q.id(0)] = q.money(1);
        return sums;
    }
    db::Cursor q(db, QStringLiteral("SELECT %1 AS CltId, Balance, ExchangeRate, COUNT(*) FROM ArOpen "
                                    "GROUP BY %1, Balance, ExchangeRate")
                         .arg(client));
    while (q.next()) {
        const Money item = ctx.convert(q.money(1), true, q.real(2), 0, ConvertUnbilledAt::StoredRate).amount;
        sums[q.id(0)] += item.times(q.integer(3));
    }
    return sums;
}
} // namespace

const QString TViewsDM::TotalName = QStringLiteral("TOTAL ALL CLIENTS   ");

TViewsDM::TViewsDM(db::DatabaseRef database, AcctContext context, QObject *parent)
    : QObject(parent),
      CltHomeMem(QStringList{QStringLiteral("CltId"), QStringLiteral("CltName"), QStringLiteral("WipAmt"),
                             QStringLiteral("AmtBilled"), QStringLiteral("ArBalance")}),
      m_db(database), m_context(std::move(context))
{
}

TViewsDM::TViewsDM(TKVAcctDM &acct, QObject *parent)
    : TViewsDM(acct.KVAcctDatabase, AcctContext::from(acct), parent)
{
}

namespace {
// Writes each client's sum into its row (`rowOf`: client id -> row); only
// clients that still exist count towards the total it returns.
Money fillSums(db::MemTable &home, const QHash<int, int> &rowOf, int field, const ClientSums &sums)
{
    Money total;
    for (const auto &[cltId, sum] : sums) {
        const auto it = rowOf.constFind(cltId);
        if (it == rowOf.constEnd())
            continue;
        home.setInteger(*it, field, sum.raw());
        total += sum;
    }
    return total;
}
} // namespace

void TViewsDM::BuildClientHomeView(bool addTotalRow, QDate fromDate, QDate thruDate)
{
    // The currencies as the company has them now: an open view builds
    // again after they changed.
    FollowSettings();
    CltHomeMem.clear();
    QHash<int, int> rowOf;
    const int fId = CltHomeMem.fieldIndex(QStringLiteral("CltId"));
    const int fName = CltHomeMem.fieldIndex(QStringLiteral("CltName"));
    db::Cursor clients(*m_db, QStringLiteral("SELECT Clients.ID, Clients.CltName FROM Clients ORDER BY Clients.CltName"));
    while (clients.next()) {
        const int row = CltHomeMem.appendRow();
        CltHomeMem.setInteger(row, fId, clients.integer(0));
        clients.copyTextTo(CltHomeMem, row, fName, 1);
        rowOf.insert(clients.id(0), row);
    }

    const int fWip = CltHomeMem.fieldIndex(QStringLiteral("WipAmt"));
    const int fBilled = CltHomeMem.fieldIndex(QStringLiteral("AmtBilled"));
    const int fAr = CltHomeMem.fieldIndex(QStringLiteral("ArBalance"));
    if (!m_unbilledIndex)
        m_unbilledIndex = m_db->indexNames(QStringLiteral("TimeLog"))
                              .contains(db::sqliteIndexName(QStringLiteral("TimeLog"), QStringLiteral("Unbilled")),
                                        Qt::CaseInsensitive);
    const Money wip = fillSums(CltHomeMem, rowOf, fWip, timeSums(*m_db, m_context, false, {}, {}, *m_unbilledIndex));
    const Money billed =
        fillSums(CltHomeMem, rowOf, fBilled, timeSums(*m_db, m_context, true, fromDate, thruDate, false));
    const Money ar = fillSums(CltHomeMem, rowOf, fAr, arSums(*m_db, m_context));

    if (addTotalRow) {
        const int row = CltHomeMem.appendRow();
        CltHomeMem.setText(row, fName, TotalName);
        CltHomeMem.setInteger(row, fWip, wip.raw());
        CltHomeMem.setInteger(row, fBilled, billed.raw());
        CltHomeMem.setInteger(row, fAr, ar.raw());
    }
}
