#pragma once

#include "platform/db/FolderDatabase.h"
#include "platform/db/MemTable.h"
#include "time/AcctContext.h"

#include <QDate>
#include <QObject>
#include <optional>

namespace db { class Database; }
class TKVAcctDM;

// The client home view's figures: per client the value of its unbilled time
// (whatever its date), of its time worked in a range and since billed, and
// its receivable balance. It only reads; each view makes its own.
class TViewsDM : public QObject
{
    Q_OBJECT
public:
    TViewsDM(db::DatabaseRef database, AcctContext context, QObject *parent = nullptr);
    explicit TViewsDM(TKVAcctDM &acct, QObject *parent = nullptr);

    // Empties and refills CltHomeMem: one row per client by name (CltId,
    // CltName, WipAmt, AmtBilled, ArBalance; an amount stays null for a
    // client without such data), and with addTotalRow a last row
    // "TOTAL ALL CLIENTS   " with the three totals and no CltId.
    void BuildClientHomeView(bool addTotalRow, QDate fromDate, QDate thruDate);

    db::MemTable CltHomeMem;

    static const QString TotalName;
    const AcctContext &context() const { return m_context; }
    // Takes the company's settings anew when they changed since they were
    // taken (each build asks too); true when they did.
    bool FollowSettings() { return m_context.followSettings(); }

private:
    db::DatabaseRef m_db;
    AcctContext m_context;
    // Whether the company has the index of the unbilled time logs (one made
    // before it was added has not): it decides only how they are grouped.
    std::optional<bool> m_unbilledIndex;
};
