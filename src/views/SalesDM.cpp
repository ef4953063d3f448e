/*
 * Fills SalesMem with one row of billed amounts per group for a date range, reading either
 * invoices by invoice date or billed time logs by the day worked, depending on the grouping. Load
 * empties the table, takes the company's current settings and looks up the grouping's statement,
 * date column, levels and kind of totals. It then passes the invoice kinds to loadInvoices and the
 * time-log kinds to loadTimeLogs. loadInvoices sums invoices as they arrive in the groups' order.
 * loadTimeLogs lets the database sum each stretch of days, merges the stretches by id and sorts
 * the groups at the end.
 */
#include "views/SalesDM.h"

#include "app/KVAcctUtils.h"
#include "platform/core/ConvertedFigures.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "views/TimeLogStretches.h"

#include <QHash>


namespace {

// Columns are found by name (columnOf), so their order here is free. The left join keeps an
// invoice whose client row is gone, with a NULL CltName.
const QString kClientSelect = QStringLiteral(
    "SELECT Clients.CltName, Invoices.CltId, Invoices.TimeLogAmt, Invoices.TimeLogTaxAmt, Invoices.ExpensesAmt, "
    "Invoices.ExpensesTaxAmt, Invoices.InvAmt, Invoices.TaxAmt, Invoices.DepositAmt, Invoices.ExchangeRate "
    "FROM Invoices LEFT JOIN Clients ON Invoices.CltId = Clients.ID ");
// Reads no InvAmt, TaxAmt or DepositAmt, which fits kClientTypeAmounts starting at TimeLogAmt.
const QString kClientTypeSelect = QStringLiteral(
    "SELECT CltTypes.Descr, Clients.CltTypeId, Clients.CltName, Invoices.CltId, Invoices.TimeLogAmt, "
    "Invoices.TimeLogTaxAmt, Invoices.ExpensesAmt, Invoices.ExpensesTaxAmt, Invoices.ExchangeRate "
    "FROM Invoices LEFT JOIN Clients ON Invoices.CltId = Clients.ID "
    "LEFT JOIN CltTypes ON Clients.CltTypeID = CltTypes.ID ");
// Sorts by type, then client name and id, so each type's invoices come as one run. The ClientType
// grouping, which keys on the type alone, shares this order.
const QString kClientTypeOrder =
    QStringLiteral(" ORDER BY CltTypes.Descr, Clients.CltTypeId, Clients.CltName, Invoices.CltId");
// Used by both the Employee and the EmployeeClient grouping; only the second reads the client
// columns.
const QString kEmployeeSelect = QStringLiteral(
    "SELECT Employee.EmpName, TimeLog.EmpId, Clients.CltName, TimeLog.CltId, TimeLog.AmtBilled, "
    "TimeLog.BillingExchangeRate FROM TimeLog LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "
    "LEFT JOIN Clients ON TimeLog.CltId = Clients.ID ");

const QString kInvoiceDate = QStringLiteral("Invoices.InvDate");
const QString kLogDate = QStringLiteral("TimeLog.LogDate");

// Position matters: 0 and 1 (amount and tax) make the client load's TotalDue and are converted
// together; 2 to 5 are converted as another whole.
const QStringList kInvoiceAmounts{QStringLiteral("InvAmt"),      QStringLiteral("TaxAmt"),
                                  QStringLiteral("TimeLogAmt"),  QStringLiteral("TimeLogTaxAmt"),
                                  QStringLiteral("ExpensesAmt"), QStringLiteral("ExpensesTaxAmt")};
// Positions 2 to 5, so index 0 of the client-type list is TimeLogAmt.
const QStringList kClientTypeAmounts = kInvoiceAmounts.mid(2);

} // namespace

TSalesDM::TSalesDM(db::FolderDatabase &companyDb, AcctContext context, QObject *owner)
    : QObject(owner), SalesMem(salesFields()), m_companyDb(companyDb), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("SalesDM"));
}

namespace {
// Only the multi-currency switch is set; every other setting keeps AcctContext's default.
AcctContext fixedSwitch(bool multiCurrency)
{
    AcctContext c;
    c.multiCurrency = multiCurrency;
    return c;
}
} // namespace

TSalesDM::TSalesDM(db::FolderDatabase &companyDb, bool multiCurrency, QObject *owner)
    : TSalesDM(companyDb, fixedSwitch(multiCurrency), owner)
{
}

QStringList TSalesDM::salesFields()
{
    // The seven money fields must stay at positions 7 to 13 (InvAmt to ExpensesTaxAmt), because
    // the loop below takes exactly that slice.
    QStringList f{QStringLiteral("CltName"), QStringLiteral("CltId"),     QStringLiteral("EmpName"),
                  QStringLiteral("EmpId"),   QStringLiteral("Descr"),     QStringLiteral("CltTypeId"),
                  QStringLiteral("TaskId"),  QStringLiteral("InvAmt"),    QStringLiteral("TaxAmt"),
                  QStringLiteral("TotalDue"), QStringLiteral("TimeLogAmt"), QStringLiteral("TimeLogTaxAmt"),
                  QStringLiteral("ExpensesAmt"), QStringLiteral("ExpensesTaxAmt")};
    // Each gets a base-currency twin, 21 fields in all: for example InvAmt at index 7 gives
    // CvtInvAmt at index 14.
    for (const QString &amount : f.mid(7, 7))
        f << QStringLiteral("Cvt") + amount;
    return f;
}

TSalesDM::Grouping TSalesDM::groupingOf(TBillingsBy by)
{
    // Each case gives the statement, date column, invoice order, levels (outer first) and kind of
    // totals. The time-log cases leave the order empty because loadTimeLogs sorts the groups
    // itself.
    switch (by) {
    case TBillingsBy::Client:
        return {kClientSelect, kInvoiceDate, QStringLiteral(" ORDER BY Clients.CltName, Invoices.CltId"),
                {{QStringLiteral("CltName"), QStringLiteral("CltId")}}, Totals::Invoice};
    case TBillingsBy::ClientType:
        return {kClientTypeSelect, kInvoiceDate, kClientTypeOrder,
                {{QStringLiteral("Descr"), QStringLiteral("CltTypeId")}}, Totals::ClientType};
    // The same statement and order as ClientType, but with a second level, so there is one row per
    // client within its type.
    case TBillingsBy::ClientTypeClient:
        return {kClientTypeSelect, kInvoiceDate, kClientTypeOrder,
                {{QStringLiteral("Descr"), QStringLiteral("CltTypeId")}, {QStringLiteral("CltName"), QStringLiteral("CltId")}},
                Totals::ClientType};
    case TBillingsBy::ClientTask:
        // Here Descr holds the task's description, not a client type's.
        return {QStringLiteral("SELECT Clients.CltName, TimeLog.CltId, TaskCode.Descr, TimeLog.TaskId, TimeLog.AmtBilled, "
                               "TimeLog.BillingExchangeRate FROM TimeLog LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "
                               "LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "),
                kLogDate,
                QString(),
                {{QStringLiteral("CltName"), QStringLiteral("CltId")}, {QStringLiteral("Descr"), QStringLiteral("TaskId")}},
                Totals::TimeLog};
    case TBillingsBy::EmployeeTask:
        return {QStringLiteral("SELECT Employee.EmpName, TimeLog.EmpId, TaskCode.Descr, TimeLog.TaskId, TimeLog.AmtBilled, "
                               "TimeLog.BillingExchangeRate FROM TimeLog LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "
                               "LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "),
                kLogDate,
                QString(),
                {{QStringLiteral("EmpName"), QStringLiteral("EmpId")}, {QStringLiteral("Descr"), QStringLiteral("TaskId")}},
                Totals::TimeLog};
    case TBillingsBy::Employee:
        return {kEmployeeSelect, kLogDate, QString(), {{QStringLiteral("EmpName"), QStringLiteral("EmpId")}},
                Totals::TimeLog};
    case TBillingsBy::EmployeeClient:
        return {kEmployeeSelect, kLogDate, QString(),
                {{QStringLiteral("EmpName"), QStringLiteral("EmpId")}, {QStringLiteral("CltName"), QStringLiteral("CltId")}},
                Totals::TimeLog};
    case TBillingsBy::Task:
        return {QStringLiteral("SELECT TaskCode.Descr, TimeLog.TaskId, TimeLog.AmtBilled, TimeLog.BillingExchangeRate "
                               "FROM TimeLog LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "),
                kLogDate, QString(), {{QStringLiteral("Descr"), QStringLiteral("TaskId")}}, Totals::TimeLog};
    }
    return {};
}

void TSalesDM::LoadClientBillings(QDate from, QDate thru)
{
    Load(TBillingsBy::Client, from, thru);
}

void TSalesDM::LoadClientTypeBillings(QDate from, QDate thru)
{
    Load(TBillingsBy::ClientType, from, thru);
}

void TSalesDM::LoadClientTypeClientBillings(QDate from, QDate thru)
{
    Load(TBillingsBy::ClientTypeClient, from, thru);
}

void TSalesDM::LoadClientTaskBillings(QDate from, QDate thru)
{
    Load(TBillingsBy::ClientTask, from, thru);
}

void TSalesDM::LoadEmployeeTaskBillings(QDate from, QDate thru)
{
    Load(TBillingsBy::EmployeeTask, from, thru);
}

void TSalesDM::LoadEmployeeBillings(QDate from, QDate thru)
{
    Load(TBillingsBy::Employee, from, thru);
}

void TSalesDM::LoadEmployeeClientBillings(QDate from, QDate thru)
{
    Load(TBillingsBy::EmployeeClient, from, thru);
}

void TSalesDM::LoadTaskBillings(QDate from, QDate thru)
{
    Load(TBillingsBy::Task, from, thru);
}

void TSalesDM::Load(TBillingsBy by, QDate from, QDate thru, const std::function<void()> &breathe)
{
    // Emptied first, so a load that throws leaves no rows from the previous load.
    SalesMem.clear();
    // Must run before groupingOf and the loaders, which read m_ctx.multiCurrency.
    m_ctx.followSettings();
    const Grouping g = groupingOf(by);
    try {
        if (g.totals == Totals::TimeLog)
            loadTimeLogs(g, from, thru, breathe);
        else
            loadInvoices(g, from, thru, breathe);
    } catch (...) {
        // A partial fill is dropped before the error goes on to the caller.
        SalesMem.clear();
        throw;
    }
}

namespace {
// Breathing on every 256th row keeps the cost of the check small while still yielding often on
// long reads.
constexpr int BreatheEvery = 256; // rows read between two breaths
} // namespace

void TSalesDM::loadInvoices(const Grouping &g, QDate from, QDate thru, const std::function<void()> &breathe)
{
    // The invoices of the range one by one, in the groups' order: a
    // company's invoices of many years are a few tens of thousands.
    ClearWhereClause();
    // The date test is built from scratch on each load, so both bounds are inclusive and no
    // earlier criteria carry over.
    AddWhereDate(g.dateColumn, QStringLiteral(">="), from);
    AddWhereDate(g.dateColumn, QStringLiteral("<="), thru);
    db::Cursor row(m_companyDb.db(), g.select + WhereClause + g.order, WhereParams);
    const bool multi = m_ctx.multiCurrency;

    // The query's amount fields, which SalesMem takes by the same names.
    const QStringList amounts = g.totals == Totals::Invoice ? kInvoiceAmounts : kClientTypeAmounts;

    // A group's identity at one level. An id of -1 marks "no group yet", so the first row read
    // closes nothing.
    struct Key
    {
        QString name;
        qint64 id = -1;
        bool operator==(const Key &) const = default;
    };
    QVector<Key> current(g.levels.size());
    QVector<Money> sums(amounts.size());
    QVector<Money> cvtSums(amounts.size());

    // Writes the open group's key and sums as one record, then zeroes the sums for the next group.
    // It must run before current takes the new key.
    const auto close = [&] {
        Record out = SalesMem.newRecord();
        for (int l = 0; l < g.levels.size(); ++l) {
            out.setValue(g.levels[l].nameField, current[l].name);
            out.setValue(g.levels[l].idField, current[l].id);
        }
        // With one currency the Cvt fields repeat the plain sums.
        const QVector<Money> &cvt = multi ? cvtSums : sums;
        Money total, cvtTotal;
        for (int a = 0; a < amounts.size(); ++a) {
            out.setValue(amounts[a], QVariant::fromValue(sums[a]));
            out.setValue(QStringLiteral("Cvt") + amounts[a], QVariant::fromValue(cvt[a]));
            // The client load's total is what the invoices came to (amount
            // and tax); the client-type loads add up their four parts.
            if (g.totals == Totals::ClientType || a < 2) {
                total += sums[a];
                cvtTotal += cvt[a];
            }
        }
        out.setValue(QStringLiteral("TotalDue"), QVariant::fromValue(total));
        out.setValue(QStringLiteral("CvtTotalDue"), QVariant::fromValue(cvtTotal));
        SalesMem.append(out);
        sums.fill(Money());
        cvtSums.fill(Money());
    };

    // The rows are summed as they are read, by column position.
    QVector<QPair<int, int>> keyColumns; // name, id
    // Column positions are looked up once, not on every row.
    for (const Level &l : g.levels)
        keyColumns.append({row.columnOf(l.nameField), row.columnOf(l.idField)});
    QVector<int> amountColumns;
    for (const QString &a : amounts)
        amountColumns.append(row.columnOf(a));
    // The amounts that are parts of one whole, as (first, count): an
    // invoice's amount and tax, and its time and expenses with their taxes.
    const QVector<QPair<int, int>> partGroups =
        g.totals == Totals::Invoice ? QVector<QPair<int, int>>{{0, 2}, {2, 4}} : QVector<QPair<int, int>>{{0, 4}};
    const int rateColumn = row.columnOf(QStringLiteral("ExchangeRate"));
    QVector<Key> key(g.levels.size());
    int read = 0;
    while (row.next()) {
        if (breathe && ++read % BreatheEvery == 0)
            breathe();
        // The whole key is compared, so a change at the inner level alone also closes a group.
        for (int l = 0; l < keyColumns.size(); ++l)
            key[l] = {row.text(keyColumns[l].first), row.integer(keyColumns[l].second)};
        if (key != current && current[0].id >= 0)
            close();
        current = key;
        const double rate = row.real(rateColumn);
        for (const auto &[first, count] : partGroups) {
            std::vector<Money> parts;
            for (int a = first; a < first + count; ++a) {
                // The plain sums add the amounts as stored on the invoice, with no conversion.
                parts.push_back(row.money(amountColumns[a]));
                sums[a] += parts.back();
            }
            if (!multi)
                continue;
            // An invoice's parts in the local currency add up to its one
            // local figure, as the Invoices view shows them.
            const ConvertedFigures local(rate, true, parts);
            for (int a = first; a < first + count; ++a)
                cvtSums[a] += local.part(a - first);
        }
    }
    // The last group is never followed by a key change, so it is closed here. An empty range
    // writes no row.
    if (current[0].id >= 0)
        close();
}

namespace {
// A group of billed time: its levels, outer first, and its sums.
struct TimeGroup
{
    // Only the first `levels` entries are filled and compared.
    GroupLevel levels[2];
    Money sum, cvt;
};

// A group is found again by its ids: a name is its id's (the join's).
using TimeKey = std::pair<qint64, qint64>;

// The first level that differs decides. Fully equal groups return false, so stable_sort keeps them
// in the order they were first read.
bool groupBefore(const TimeGroup &a, const TimeGroup &b, int levels)
{
    for (int l = 0; l < levels; ++l)
        if (const int c = compareGroupLevels(a.levels[l], b.levels[l]))
            return c < 0;
    return false;
}
} // namespace

void TSalesDM::loadTimeLogs(const Grouping &g, QDate from, QDate thru, const std::function<void()> &breathe)
{
    db::Database &db = m_companyDb.db();
    // Each stretch of days is summed by the database: by the groups' names
    // and ids; with several currencies also by rate and amount, each such
    // set converted once and counted as often as it has time logs (the sum
    // of the time logs converted one by one). The sums of the stretches
    // are added up here by group and put in the groups' order at the end.
    const bool multi = m_ctx.multiCurrency;
    // %1 appears twice, once for each date bound. Billed is kept off its index through
    // db::unindexed.
    const QString items = g.select
                          + QStringLiteral("WHERE %1 >= ? AND %1 <= ? AND %2 = 1")
                                .arg(g.dateColumn, db::unindexed(QStringLiteral("TimeLog.Billed")));
    QStringList keys;
    for (const Level &l : g.levels)
        keys << l.nameField << l.idField;
    const QString k = keys.join(QStringLiteral(", "));
    // Example, multi-currency: three logs of 50.00 at rate 1.3 for one client come back as one row
    // with ItemCount 3. That row is converted once and the result multiplied by 3.
    const QString sql =
        multi ? QStringLiteral("SELECT %1, AmtBilled, BillingExchangeRate, COUNT(*) AS ItemCount FROM (%2) AS Items "
                               "GROUP BY %1, BillingExchangeRate, AmtBilled")
                    .arg(k, items)
              : QStringLiteral("SELECT %1, SUM(AmtBilled) AS AmtBilled FROM (%2) AS Items GROUP BY %1").arg(k, items);

    const int levels = int(g.levels.size());
    QVector<TimeGroup> groups;
    QHash<TimeKey, int> groupAt;
    int read = 0;
    // Each stretch's statement is bound to that stretch's first and last day, so the stretches
    // cover the range without overlap.
    for (const auto &[start, end] : TimeLogStretches(db, from, thru, m_daysPerRead)) {
        db::Cursor row(db, sql, {start, end});
        // Two slots, matching the one or two levels a grouping has.
        int nameCol[2] = {-1, -1}, idCol[2] = {-1, -1};
        for (int l = 0; l < levels; ++l) {
            nameCol[l] = row.columnOf(g.levels[l].nameField);
            idCol[l] = row.columnOf(g.levels[l].idField);
        }
        const int amountCol = row.columnOf(QStringLiteral("AmtBilled"));
        const int rateCol = row.columnOf(QStringLiteral("BillingExchangeRate"));
        const int countCol = row.columnOf(QStringLiteral("ItemCount"));
        while (row.next()) {
            if (breathe && ++read % BreatheEvery == 0)
                breathe();
            // One-level groupings use 0 for the second id.
            const TimeKey key{row.integer(idCol[0]), levels > 1 ? row.integer(idCol[1]) : 0};
            auto at = groupAt.constFind(key);
            // A group's names and NULL flags are taken when its key is first seen; later rows and
            // stretches only add to its sums.
            if (at == groupAt.constEnd()) {
                TimeGroup grp;
                for (int l = 0; l < levels; ++l)
                    grp.levels[l] = {row.text(nameCol[l]), row.integer(idCol[l]), row.isNull(nameCol[l]),
                                     row.isNull(idCol[l])};
                groups.append(grp);
                at = groupAt.insert(key, int(groups.size()) - 1);
            }
            TimeGroup &grp = groups[*at];
            const Money amount = row.money(amountCol);
            // With one currency each row is already a database sum, so it counts once.
            const qint64 count = multi ? row.integer(countCol) : 1;
            grp.sum += amount.times(count);
            // Each log converted and rounded on its own, as the invoice's
            // one part.
            if (multi)
                grp.cvt += AmountAtRate(amount, row.real(rateCol)).times(count);
        }
        // Also breathes after each stretch, between statements, whatever the row count.
        if (breathe)
            breathe();
    }
    groupAt.clear();

    // Puts the groups in the order the statements would give them: NULL names first, then text,
    // then id (compareGroupLevels).
    std::stable_sort(groups.begin(), groups.end(),
                     [levels](const TimeGroup &a, const TimeGroup &b) { return groupBefore(a, b, levels); });
    for (const TimeGroup &grp : std::as_const(groups)) {
        Record out = SalesMem.newRecord();
        for (int l = 0; l < levels; ++l) {
            out.setValue(g.levels[l].nameField, grp.levels[l].name);
            out.setValue(g.levels[l].idField, grp.levels[l].id);
        }
        out.setValue(QStringLiteral("TimeLogAmt"), QVariant::fromValue(grp.sum));
        // Only the two time-log amount fields are written; every other amount stays NULL.
        out.setValue(QStringLiteral("CvtTimeLogAmt"), QVariant::fromValue(multi ? grp.cvt : grp.sum));
        SalesMem.append(out);
    }
}
