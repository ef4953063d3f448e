#pragma once

#include "platform/db/MemTable.h"
#include "time/AcctContext.h"

#include <QDate>
#include <QObject>

namespace db { class Database; }
class TKVAcctDM;

// Client time over a date range: the client recap.
class TCltTimeDM : public QObject
{
    Q_OBJECT
public:
    TCltTimeDM(db::Database &database, AcctContext context, QObject *parent = nullptr);
    explicit TCltTimeDM(TKVAcctDM &acct, QObject *parent = nullptr);

    // One row per client in name order (CltName, the three hour sums, the
    // three amounts and their texts), and with addTotalRow a last row
    // "TOTAL:"; CltRecapTotalMem holds the grand totals in one row. Both
    // stay empty when the range has no time.
    void BuildClientRecap(bool addTotalRow, QDate fromDate, QDate thruDate);

    db::MemTable CltRecapMem;
    db::MemTable CltRecapTotalMem;

    const AcctContext &context() const { return m_context; }

private:
    db::Database &m_db;
    AcctContext m_context;
};
