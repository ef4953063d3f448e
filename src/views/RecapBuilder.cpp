/*
 * Builds recaps of hours and billed amounts for time logs, as today, month-to-date and whole-range
 * sums. ReadRecapRows runs a recap statement over stretches of days. In multi-currency it converts
 * each row's amount to the base currency, and it hands every row to a callback. BuildRecap's
 * callback gathers sums per id and name and for the whole range. BuildRecap then sorts the groups
 * and writes one recap row for each, an optional total row, and a one-row grand total table. The
 * field list helpers give the column names both tables are built with.
 */
#include "views/RecapBuilder.h"

#include "app/KVAcctUtils.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "views/TimeLogStretches.h"

#include <QHash>

#include <algorithm>

namespace {
// Running sums for one group or for the grand total.
struct Sums
{
    double hoursToday = 0, hoursMtd = 0, hoursYtd = 0;
    Money amtToday, amtMtd, amtYtd;

    // Every row counts toward the Ytd sums, so they cover the whole range passed in. Only rows in
    // the month of the range's last day add to Mtd, and only rows on that day to Today.
    void add(double hours, Money amount, bool inMonth, bool today)
    {
        hoursYtd += hours;
        amtYtd += amount;
        if (inMonth) {
            hoursMtd += hours;
            amtMtd += amount;
            if (today) {
                hoursToday += hours;
                amtToday += amount;
            }
        }
    }
};

// Fills the hour and amount fields and their texts; the caller sets the name field.
Record recapRecord(const db::MemTable &table, const AcctContext &ctx, const Sums &s)
{
    Record r = table.newRecord();
    r.setValue(QStringLiteral("HoursToday"), s.hoursToday);
    r.setValue(QStringLiteral("HoursMtd"), s.hoursMtd);
    r.setValue(QStringLiteral("HoursYtd"), s.hoursYtd);
    r.setValue(QStringLiteral("AmtToday"), s.amtToday.raw());
    r.setValue(QStringLiteral("AmtMtd"), s.amtMtd.raw());
    r.setValue(QStringLiteral("AmtYtd"), s.amtYtd.raw());
    r.setValue(QStringLiteral("AmtTodayStr"), RecapAmountText(ctx, s.amtToday));
    r.setValue(QStringLiteral("AmtMtdStr"), RecapAmountText(ctx, s.amtMtd));
    r.setValue(QStringLiteral("AmtYtdStr"), RecapAmountText(ctx, s.amtYtd));
    return r;
}
} // namespace

QStringList RecapHourFields()
{
    return {QStringLiteral("HoursToday"), QStringLiteral("HoursMtd"), QStringLiteral("HoursYtd")};
}

QStringList RecapAmountTextFields()
{
    return {QStringLiteral("AmtTodayStr"), QStringLiteral("AmtMtdStr"), QStringLiteral("AmtYtdStr")};
}

QStringList RecapTotalFields()
{
    // Hours, then amounts, then amount texts; RecapFields puts the name column in front.
    return RecapHourFields() + QStringList{QStringLiteral("AmtToday"), QStringLiteral("AmtMtd"), QStringLiteral("AmtYtd")} +
           RecapAmountTextFields();
}

QStringList RecapFields(const QString &nameField)
{
    return QStringList{nameField} + RecapTotalFields();
}

namespace {
// With a single currency the amount is used as stored. A billed row keeps the rate stored on it.
// An unbilled row takes today's rate of its currency, or the stored rate when that currency is not
// found.
Money rowAmount(const AcctContext &ctx, Money amount, bool billed, double stored, int currencyId)
{
    if (!ctx.multiCurrency)
        return amount;
    if (billed)
        return AmountAtRate(amount, stored);
    const CurrencyInfo *c = ctx.findCurrency(currencyId);
    return AmountAtRate(amount, c ? c->exchangeRate : stored);
}
} // namespace

QString RecapAmountText(const AcctContext &ctx, Money amount)
{
    // The symbol is added only in multi-currency, and the text is cut to its first 20 characters.
    return FormatAmount(ctx.multiCurrency ? ctx.baseCurrencySymbol : QString(), amount).left(20);
}


namespace {
constexpr int BreatheEvery = 256; // rows read between two breaths
} // namespace

void ReadRecapRows(db::Database &db, const AcctContext &ctx, const RecapStatement &st, QDate from, QDate thru,
                   int daysPerRead, const std::function<void(const RecapRow &)> &take,
                   const std::function<void()> &breathe)
{
    // The two placeholders are bound to each stretch's start and end.
    const QString sql = (ctx.multiCurrency ? st.multiSelect : st.singleSelect)
                        + QStringLiteral(" WHERE TimeLog.LogDate >= ? AND TimeLog.LogDate <= ? ")
                        + (ctx.multiCurrency ? st.multiOrder : st.singleGroupOrder);
    int read = 0;
    // out is reused for every row, so take must copy anything it keeps.
    RecapRow out;
    QString dayText;
    for (const auto &[start, end] : TimeLogStretches(db, from, thru, daysPerRead)) {
        db::Cursor row(db, sql, {start, end});
        const int cDay = row.columnOf(QStringLiteral("LogDate")), cId = row.columnOf(st.idField);
        const int cName = row.columnOf(st.nameField), cAmount = row.columnOf(QStringLiteral("AmtBilled"));
        const int cHours = row.columnOf(QStringLiteral("NoHoursBilled"));
        // The summed single-currency rows carry no currency columns.
        const int cBilled = row.columnOf(QStringLiteral("Billed"));
        const int cRate = row.columnOf(QStringLiteral("BillingExchangeRate"));
        const int cCurrency = row.columnOf(QStringLiteral("BillingCurrencyId"));
        while (row.next()) {
            if (breathe && ++read % BreatheEvery == 0)
                breathe();
            const QString text = row.text(cDay);
            // Consecutive rows often share a day, so the date is parsed only when its text
            // changes.
            if (text != dayText) {
                dayText = text;
                out.day = db::dateFromText(text);
            }
            out.id = row.id(cId);
            // The null flags are passed on so that a missing id or name can be told from a zero or
            // empty one.
            out.nullId = row.isNull(cId);
            out.name = row.text(cName);
            out.nullName = row.isNull(cName);
            out.hours = row.real(cHours);
            out.amount = ctx.multiCurrency
                ? rowAmount(ctx, row.money(cAmount), row.flag(cBilled), row.real(cRate), row.id(cCurrency))
                : row.money(cAmount);
            take(out);
        }
        // Also called after each stretch, even one that had fewer rows than a breath's worth.
        if (breathe)
            breathe();
    }
}

void BuildRecap(db::Database &db, const AcctContext &ctx, const RecapStatement &st, bool addTotalRow, QDate from,
                QDate thru, db::MemTable &recap, db::MemTable &total, const std::function<void()> &breathe)
{
    // Both tables are replaced first, so a range with no time leaves them empty.
    recap = db::MemTable(RecapFields(st.nameField));
    total = db::MemTable(RecapTotalFields());
    // Each client's (employee's) sums gathered stretch by stretch, then put
    // in the statement's order: by name, then id.
    struct Group
    {
        GroupLevel key;
        Sums sums;
    };
    QVector<Group> groups;
    // Keyed by id and name. One group's rows are spread across stretches, so each group is found
    // by key as its rows arrive, and the groups are sorted at the end.
    QHash<QPair<int, QString>, int> groupAt;
    Sums grand;
    const auto take = [&](const RecapRow &row) {
        if (row.day < from || row.day > thru)
            return;
        auto at = groupAt.constFind({row.id, row.name});
        if (at == groupAt.constEnd()) {
            groups.append({{row.name, row.id, row.nullName, row.nullId}, Sums()});
            at = groupAt.insert({row.id, row.name}, int(groups.size()) - 1);
        }
        // Month and today are judged against thru. For a range ending on the 15th, a row on the
        // 3rd of that month adds to Mtd and Ytd, a row on the 15th adds to all three, and a row
        // from the month before adds to Ytd only.
        const bool inMonth = row.day.year() == thru.year() && row.day.month() == thru.month();
        const bool today = inMonth && row.day.day() == thru.day();
        groups[*at].sums.add(row.hours, row.amount, inMonth, today);
        grand.add(row.hours, row.amount, inMonth, today);
    };
    ReadRecapRows(db, ctx, st, from, thru, TimeLogDaysPerRead, take, breathe);
    if (groups.isEmpty())
        return; // every row outside the range: nothing to list or total
    // The indexes in groupAt no longer hold once the groups are sorted.
    groupAt.clear();
    // stable_sort keeps first-seen order for groups that compare equal.
    std::stable_sort(groups.begin(), groups.end(),
                     [](const Group &a, const Group &b) { return compareGroupLevels(a.key, b.key) < 0; });
    for (const Group &g : std::as_const(groups)) {
        Record r = recapRecord(recap, ctx, g.sums);
        r.setValue(st.nameField, g.key.name);
        recap.append(r);
    }
    if (addTotalRow) {
        Record r = recapRecord(recap, ctx, grand);
        r.setValue(st.nameField, QStringLiteral("TOTAL:"));
        recap.append(r);
    }
    // The grand total table gets its one row whether or not addTotalRow is set.
    total.append(recapRecord(total, ctx, grand));
}
