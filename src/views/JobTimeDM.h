#pragma once

#include "platform/db/FolderDatabase.h"
#include "platform/db/MemTable.h"
#include "time/AcctContext.h"

#include <QObject>

namespace db { class Database; }
class TKVAcctDM;

// Project budgets against the time and expenses recorded on them.
class TJobTimeDM : public QObject
{
    Q_OBJECT
public:
    TJobTimeDM(db::DatabaseRef database, AcctContext context, QObject *parent = nullptr);
    explicit TJobTimeDM(TKVAcctDM &acct, QObject *parent = nullptr);

    // One row per project of the client (only jobId when above 0; with
    // openOnly and all projects, the open ones) that has time, employee or
    // vendor expenses, in that order of first appearance: the budget (in
    // the base currency at today's rate of the client's currency), billed
    // and unbilled time and expenses, their totals and the variances
    // (budget less actual). Money fields hold ten-thousandths.
    void BuildBudgetVsActual(int cltId, int jobId, bool openOnly);

    db::MemTable JobsRecapMem;

private:
    struct PassSums;
    void runPass(const QString &table, bool timePass, int cltId, int jobId, bool openOnly);
    void closeProject(const Record &current, const PassSums &sums);

    db::DatabaseRef m_db;
    AcctContext m_context;
};
