#pragma once

#include "platform/db/MemTable.h"
#include "time/AcctContext.h"

#include <QDate>
#include <functional>
#include <QObject>

namespace db { class Database; }
class TKVAcctDM;

// Employee time over a date range: the employee recap and the daily recap.
class TEmpTimeDM : public QObject
{
    Q_OBJECT
public:
    TEmpTimeDM(db::Database &database, AcctContext context, QObject *parent = nullptr);
    explicit TEmpTimeDM(TKVAcctDM &acct, QObject *parent = nullptr);

    // The client recap keyed by employee (EmpName in place of CltName).
    // `breathe` is called every few hundred rows read (a report's layout
    // keeps the windows painting).
    void BuildEmployeeRecap(bool addTotalRow, QDate fromDate, QDate thruDate,
                            const std::function<void()> &breathe = {});
    // For each employee by name, then id, one row per day of the range
    // (EmpId, EmpName, LogDate, NoHoursBilled, AmtBilled), days without time
    // included; then the same days once more for the company (EmpId 0, no
    // name). Empty when Thru is before From.
    void BuildDayRecap(QDate fromDate, QDate thruDate);

    db::MemTable EmpRecapMem;
    db::MemTable EmpRecapTotalMem;
    db::MemTable DayRecapMem;

    const AcctContext &context() const { return m_context; }

private:
    db::Database &m_db;
    AcctContext m_context;
};
