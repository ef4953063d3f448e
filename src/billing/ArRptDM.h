#pragma once

#include "billing/BillingContext.h"
#include "platform/db/MemTable.h"

#include <QDate>

namespace db { class Database; class FolderDatabase; }
class TKVAcctDM;

// Receivables report data. Holds the list of payment applications that the
// Client Payments view shows and its printed lists print.
class TArRptDM
{
public:
    TArRptDM(db::FolderDatabase &companyDb, BillingContext context);
    explicit TArRptDM(TKVAcctDM &kvacct);
    TArRptDM(const TArRptDM &) = delete;
    TArRptDM &operator=(const TArRptDM &) = delete;

    const BillingContext &context() const { return m_ctx; }

    // One row per payment application (activity rows of type 2) of the
    // range, with its bank and client names and the amounts in local
    // currency (CvtArAmt, CvtCashAmt, CvtAdjAmt).
    db::MemTable CRMem;
    void LoadClientPayments(const QDate &fromDate, const QDate &thruDate);
    // 0: by bank name, bank, date, client...; other: by client name, client,
    // date, check number...
    void SortClientPayments(int byClient);

    // An amount in local currency: times the row's own rate, rounded; the
    // amount itself while multi-currency is off.
    Money Converted(Money amount, double rate) const;

private:
    db::Database &database() const;

    db::FolderDatabase &m_companyDb;
    BillingContext m_ctx;
};
