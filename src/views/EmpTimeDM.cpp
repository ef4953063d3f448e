/*
 * Builds the employee views of time logs: the employee recap, made by the shared recap builder,
 * and a daily recap with one row per employee and day plus company rows. The daily recap first
 * lays down every row with zero time and records where each (employee, day) row sits. It then
 * reads the logs stretch by stretch and sums consecutive rows of the same employee, name and day.
 * Each sum is added to that employee's row and to the company's row for the day.
 */
#include "views/EmpTimeDM.h"

#include "app/KVAcctDM.h"
#include "platform/db/Database.h"
#include "time/HoursCounted.h"
#include "views/RecapBuilder.h"

#include <QHash>

namespace {
// Same shape as the client statement, keyed by employee id and name.
const RecapStatement &employeeStatement()
{
    static const RecapStatement st{
        QStringLiteral("SELECT TimeLog.EmpId, Employee.EmpName, TimeLog.LogDate, TimeLog.Billed, "
                       "TimeLog.BillingCurrencyId, TimeLog.BillingExchangeRate, ")
            + CountedHoursSql() + QStringLiteral(" AS NoHoursBilled, TimeLog.AmtBilled FROM TimeLog "
                                                 "LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "),
        // One row per employee and day; a single currency needs nothing of
        // a row but its sums.
        QStringLiteral("SELECT TimeLog.EmpId, Employee.EmpName, TimeLog.LogDate, Sum(")
            + CountedHoursSql() + QStringLiteral(") AS NoHoursBilled, Sum(TimeLog.AmtBilled) AS AmtBilled "
                                                 "FROM TimeLog LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "),
        QStringLiteral(" ORDER BY Employee.EmpName, TimeLog.EmpId, TimeLog.LogDate;"),
        QStringLiteral(" GROUP BY TimeLog.EmpId, Employee.EmpName, TimeLog.LogDate "
                       "ORDER BY Employee.EmpName, TimeLog.EmpId, TimeLog.LogDate;"),
        QStringLiteral("EmpId"),
        QStringLiteral("EmpName")};
    return st;
}

// The columns of DayRecapMem, in the order prefill sets them.
QStringList dayFields()
{
    return {QStringLiteral("EmpId"), QStringLiteral("EmpName"), QStringLiteral("LogDate"),
            QStringLiteral("NoHoursBilled"), QStringLiteral("AmtBilled")};
}
} // namespace

TEmpTimeDM::TEmpTimeDM(db::DatabaseRef database, AcctContext context, QObject *parent)
    : QObject(parent), EmpRecapMem(RecapFields(QStringLiteral("EmpName"))), EmpRecapTotalMem(RecapTotalFields()),
      DayRecapMem(dayFields()), m_db(database), m_context(std::move(context))
{
}

TEmpTimeDM::TEmpTimeDM(TKVAcctDM &acct, QObject *parent) : TEmpTimeDM(acct.KVAcctDatabase, AcctContext::from(acct), parent)
{
}

void TEmpTimeDM::BuildEmployeeRecap(bool addTotalRow, QDate fromDate, QDate thruDate,
                                    const std::function<void()> &breathe)
{
    m_context.followSettings();
    BuildRecap(*m_db, m_context, employeeStatement(), addTotalRow, fromDate, thruDate, EmpRecapMem, EmpRecapTotalMem,
               breathe);
}

void TEmpTimeDM::BuildDayRecap(QDate fromDate, QDate thruDate, const std::function<void()> &breathe)
{
    m_context.followSettings();
    // Replaced rather than appended to, so each build starts from an empty table.
    DayRecapMem = db::MemTable(dayFields());
    // Each (employee, day) row is found again by key when its time is added.
    QHash<QPair<int, qint64>, int> rowOf;
    // Adds one row per day from fromDate through thruDate, and none when thruDate is before
    // fromDate. Example: three days and two employees give six rows, then three more company rows.
    const auto prefill = [&](int empId, const QString &name) {
        for (QDate d = fromDate; d <= thruDate; d = d.addDays(1)) {
            Record r = DayRecapMem.newRecord();
            r.setValue(QStringLiteral("EmpId"), empId);
            r.setValue(QStringLiteral("EmpName"), name);
            r.setValue(QStringLiteral("LogDate"), d);
            r.setValue(QStringLiteral("NoHoursBilled"), 0.0);
            r.setValue(QStringLiteral("AmtBilled"), qint64(0));
            rowOf.insert({empId, d.toJulianDay()}, DayRecapMem.append(r));
            if (breathe && DayRecapMem.count() % 256 == 0)
                breathe();
        }
    };
    for (const Record &e : m_db->query(QStringLiteral("SELECT Id, EmpName FROM Employee ORDER BY EmpName, Id")))
        prefill(e.id(QStringLiteral("Id")), e.text(QStringLiteral("EmpName")));
    // Company rows go last, under id 0 and an empty name.
    prefill(0, QString());

    double hours = 0;
    Money amount;
    bool open = false;
    int currentId = 0;
    QString currentName;
    QDate currentDay;
    // Logs whose employee has no prefilled row, such as an id missing from Employee, find no key
    // and add nothing here; closeGroup still adds them to the company row.
    const auto addTo = [&](int empId) {
        const auto it = rowOf.constFind({empId, currentDay.toJulianDay()});
        if (it == rowOf.constEnd())
            return;
        const db::Row r = DayRecapMem.at(*it);
        DayRecapMem.setValue(*it, QStringLiteral("NoHoursBilled"), r.real(QStringLiteral("NoHoursBilled")) + hours);
        DayRecapMem.setValue(*it, QStringLiteral("AmtBilled"),
                             (r.money(QStringLiteral("AmtBilled")) + amount).raw());
    };
    // Each closed run reaches the company row once, so a company row holds the sum over all
    // employees for that day.
    const auto closeGroup = [&] {
        // Time without an employee would otherwise land on the company row
        // twice.
        if (currentId != 0)
            addTo(currentId);
        addTo(0);
        hours = 0;
        amount = Money();
    };
    // Years of time logs are read a stretch of days at a time; an
    // employee's day is within one stretch.
    const auto take = [&](const RecapRow &row) {
        // Rows for days outside the range are dropped.
        if (row.day < fromDate || row.day > thruDate)
            return;
        // A run ends when the id, name or day changes. The statement sorts by name, id and day, so
        // the rows of one employee's day arrive together.
        if (open && (row.id != currentId || row.name != currentName || row.day != currentDay))
            closeGroup();
        open = true;
        currentId = row.id;
        currentName = row.name;
        currentDay = row.day;
        amount += row.amount;
        hours += row.hours;
    };
    // m_daysPerRead sets how many days each statement covers.
    ReadRecapRows(*m_db, m_context, employeeStatement(), fromDate, thruDate, m_daysPerRead, take, breathe);
    // Flushes the last run, which no following row closed.
    if (open)
        closeGroup();
}
