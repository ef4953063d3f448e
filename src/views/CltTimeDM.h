#pragma once

#include "platform/db/FolderDatabase.h"
#include "platform/db/MemTable.h"
#include "time/AcctContext.h"

#include <QDate>
#include <functional>
#include <QObject>

namespace db { class Database; }
class TKVAcctDM;
class TParamsDM;

// Client time over a date range: the client recap.
class TCltTimeDM : public QObject
{
    Q_OBJECT
public:
    TCltTimeDM(db::DatabaseRef database, AcctContext context, QObject *parent = nullptr);
    explicit TCltTimeDM(TKVAcctDM &acct, QObject *parent = nullptr);

    // One row per client in name order (CltName, the three hour sums, the
    // three amounts and their texts), and with addTotalRow a last row
    // "TOTAL:"; CltRecapTotalMem holds the grand totals in one row. Both
    // stay empty when the range has no time.
    // `breathe` is called every few hundred rows read (a report's layout
    // keeps the windows painting).
    void BuildClientRecap(bool addTotalRow, QDate fromDate, QDate thruDate,
                          const std::function<void()> &breathe = {});

    // Billed time logs of From..Thru, by client name, day and id, of the
    // clients and employees picked in the params' selection lists (none
    // when either list is empty), with the logged and billed values side
    // by side: HoursVariance, CvtBillingAmt, CvtAmtBilled (base currency,
    // at the rate stored on the log) and AmtVariance.
    void OpenWriteUpDown(const TParamsDM &params, QDate fromDate, QDate thruDate,
                         const std::function<void()> &breathe = {});
    RecordSet ClientWriteUpDownQry;

    db::MemTable CltRecapMem;
    db::MemTable CltRecapTotalMem;

    const AcctContext &context() const { return m_context; }

private:
    db::DatabaseRef m_db;
    AcctContext m_context;
};
