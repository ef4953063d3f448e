#pragma once

#include "platform/db/MemTable.h"

#include <optional>

namespace db { class Database; }
class TKVAcctDM;

// One posted invoice gathered for printing: the invoice row, every time log,
// employee expense and vendor expense billed on it (their frozen billed
// copies) and its comments. Reads only. Each invoice layout makes its own
// and loads one invoice into it.
class TInvRptDM
{
public:
    // showStartStopTimes: the company both tracks start/stop times and shows
    // them on invoices; each time log's pairs are then added to its text.
    TInvRptDM(db::Database &companyDb, bool showStartStopTimes);
    explicit TInvRptDM(TKVAcctDM &kvacct);
    TInvRptDM(const TInvRptDM &) = delete;
    TInvRptDM &operator=(const TInvRptDM &) = delete;

    enum DetailType { Hours = 1, ExpenseItems = 2, Purchases = 3, Comments = 4 };

    // The invoice row (no value when the invoice does not exist).
    std::optional<Record> InvoicesQry;
    // One row per item (TypeDetail, ID, LogDate, Descr, NoHoursBilled,
    // RateBilled, AmtBilled, TaxAmtBilled, JobId, JobName, TaskId,
    // TaskDescr) plus one row for the invoice comments.
    db::MemTable InvDtlMem;
    // Multi-project invoices: the items regrouped by project (ID, JobID,
    // JobNoJobFlag, JobName, SortJobName, SortJobNo, TypeRecord, LogDate,
    // Descr, NoUnitsBilled, RateBilled, AmtBilled, TaxAmtBilled).
    db::MemTable InvRptMem;

    // Fills the tables for invoice `invId`, ordered for the layout of its
    // TypeInvoice. InvDtlMem stays empty when there is no such invoice or it
    // has neither items nor comments.
    void LoadInvoice(int invId);

    db::Database &database() const { return m_db; }

private:
    void loadTimeLogs(int invId);
    void loadExpenses(int invId, const QString &table, DetailType type);
    void buildInvRptMem();
    void fillTaskDescriptions(int typeInvoice);

    db::Database &m_db;
    bool m_showStartStop;
};
