#pragma once

#include "platform/db/FolderDatabase.h"
#include "platform/db/MemTable.h"
#include "time/AcctContext.h"
#include "views/TimeLogStretches.h"

#include <QDate>
#include <functional>
#include <QObject>

namespace db { class Database; class FolderDatabase; }
class TKVAcctDM;

// Employee time over a date range: the employee recap and the daily recap.
class TEmpTimeDM : public QObject
{
    Q_OBJECT
public:
    TEmpTimeDM(db::DatabaseRef database, AcctContext context, QObject *parent = nullptr);
    explicit TEmpTimeDM(TKVAcctDM &acct, QObject *parent = nullptr);

    // The client recap keyed by employee (EmpName in place of CltName).
    // `breathe` is called every few hundred rows read (a report's layout
    // keeps the windows painting).
    void BuildEmployeeRecap(bool addTotalRow, QDate fromDate, QDate thruDate,
                            const std::function<void()> &breathe = {});
    // For each employee by name, then id, one row per day of the range
    // (EmpId, EmpName, LogDate, NoHoursBilled, AmtBilled), days without time
    // included; then the same days once more for the company (EmpId 0, no
    // name). Empty when Thru is before From. The time logs are read a
    // stretch of days at a time (TimeLogStretches); `breathe`, when given,
    // is called between the stretches and every few hundred rows.
    void BuildDayRecap(QDate fromDate, QDate thruDate, const std::function<void()> &breathe = {});
    // The days of time logs one statement of the daily recap reads.
    void setDaysPerRead(int days) { m_daysPerRead = days; }

    db::MemTable EmpRecapMem;
    db::MemTable EmpRecapTotalMem;
    db::MemTable DayRecapMem;

    // The settings the last build was made with: taken anew at each build
    // when they changed since.
    const AcctContext &context() const { return m_context; }

private:
    db::DatabaseRef m_db;
    AcctContext m_context;
    int m_daysPerRead = TimeLogDaysPerRead;
};
