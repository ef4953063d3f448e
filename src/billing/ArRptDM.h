#pragma once

#include "billing/BillingContext.h"
#include "platform/core/Money.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/MemTable.h"

#include <QDate>
#include <QObject>
#include <functional>
#include <optional>

namespace db { class Database; }

// The read-only data behind the receivables views and reports: one client's
// open items, the activity of a date range, the aging of every open item per
// client, and the payment applications of a date range. It never writes.
// Each screen makes its own, so no two screens share its tables.
//
// Amounts are Money; with the multi-currency switch on every amount also has
// a local-currency twin (`Cvt...`), the amount times the row's own stored
// rate, rounded to the currency decimals. Each read takes the switch and
// the currencies as they are then, not as they were when the module was made.
class TArRptDM : public QObject
{
    Q_OBJECT
public:
    TArRptDM(db::DatabaseRef database, BillingContext context, QObject *owner = nullptr);

    // The date the detail aging of SummaryArQry ages against.
    QDate AgingDate;
    // True only while BuildAging runs.
    bool BuildingAging = false;

    // Every open item with a non-zero balance (one client's when cltId > 0),
    // in OpenItemsOrder, each aged against AgingDate (NoDays, Current ...
    // Days91Plus and their twins). `everyThousandRows` runs as they are read
    // (a report that reads them keeps the program painting).
    const db::MemTable &OpenSummaryArQry(int cltId = 0, const std::function<void()> &everyThousandRows = {});
    db::MemTable SummaryArQry;

    // One client's open items with a non-zero balance, by date and id.
    void SelectOpenItems(int cltId);
    db::MemTable CltArOpenQry;

    // Activity of the range (both ends included), one client or all when
    // cltId <= 0, by client name and then order of entry.
    void SelectActivity(int cltId, QDate fromDate, QDate thruDate);
    db::MemTable ArActyQry;

    // The client of this id, active or not, read alone: a view of one
    // client or a statement does not read the whole client list.
    std::optional<Record> FindClient(int id) const;

    // One row per client (a "TOTAL:" row last when asked for) and the total
    // row, aged against `agingDate`. Without open items both tables stay
    // empty.
    void BuildAging(bool withTotalRow, QDate agingDate);
    db::MemTable AgingMem;
    db::MemTable TotalAgingMem;

    // The payment applications of the range, by bank, currency, date, client,
    // payment, document and id.
    void LoadClientPayments(QDate fromDate, QDate thruDate);
    // 0: by bank; anything else: by client.
    void SortClientPayments(int byClient);
    db::MemTable CRMem;

    // The aging rules that the summary, the detail reports and the
    // statements share, so that they never disagree. The age of an item in
    // whole days on the aging date; an item dated after it is 0 days old.
    static qint64 AgingDays(const QDate &transDate, const QDate &agingDate);
    // The age column of an age: 0 current (30 days or less), 1 for 31-60,
    // 2 for 61-90, 3 beyond.
    static int AgingBucket(qint64 agingDays);
    // How the aging and the statements walk the open items (ArOpen joined
    // to Clients): by client name, then client id, so that two clients of
    // one name stay apart, then date and id. An item whose client is gone
    // (or was never given) has an empty name and is a client of its own.
    static const QString OpenItemsOrder;

    // "Invoice" for types 1 and 3, "Payment" for 2, else empty.
    static QString TypeTransDescr(int typeTrans);
    // The local-currency twin of an amount at the row's own rate (a copy
    // with the multi-currency switch off).
    Money Convert(Money amount, double exchangeRate) const;
    // Aging text of an amount: the local currency's template with the
    // multi-currency switch on, else "###,###,##0.00".
    QString AgingText(Money amount) const;
    const BillingContext &Context() const { return m_ctx; }
    // Takes the company's settings anew when they changed since they were
    // taken (every read above asks first); true when the currencies, their
    // rates or the multi-currency switch are not what they were.
    bool FollowSettings() { return m_ctx.followSettings(); }

private:
    void addCurrency(Record &row, bool withInvDescr) const;

    db::DatabaseRef m_db;
    BillingContext m_ctx;
};
