#include "views/RecapBuilder.h"

#include "app/KVAcctUtils.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"

namespace {
struct Sums
{
    double hoursToday = 0, hoursMtd = 0, hoursYtd = 0;
    Money amtToday, amtMtd, amtYtd;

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
    return RecapHourFields() + QStringList{QStringLiteral("AmtToday"), QStringLiteral("AmtMtd"), QStringLiteral("AmtYtd")} +
           RecapAmountTextFields();
}

QStringList RecapFields(const QString &nameField)
{
    return QStringList{nameField} + RecapTotalFields();
}

namespace {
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

Money RecapRowAmount(const AcctContext &ctx, const Record &row)
{
    return rowAmount(ctx, row.money(QStringLiteral("AmtBilled")), row.flag(QStringLiteral("Billed")),
                     row.real(QStringLiteral("BillingExchangeRate")), row.id(QStringLiteral("BillingCurrencyId")));
}

QString RecapAmountText(const AcctContext &ctx, Money amount)
{
    return FormatAmount(ctx.multiCurrency ? ctx.baseCurrencySymbol : QString(), amount).left(20);
}

namespace {
void prepareRecapStatement(const AcctContext &ctx, const RecapStatement &st, QDate from, QDate thru)
{
    SqlText = ctx.multiCurrency ? st.multiSelect : st.singleSelect;
    ClearWhereClause();
    AddWhereDate(QStringLiteral("TimeLog.LogDate"), QStringLiteral(">="), from);
    AddWhereDate(QStringLiteral("TimeLog.LogDate"), QStringLiteral("<="), thru);
    SqlText += WhereClause;
    SqlText += ctx.multiCurrency ? st.multiOrder : st.singleGroupOrder;
}
} // namespace

RecordSet RecapRows(db::Database &db, const AcctContext &ctx, const RecapStatement &st, QDate from, QDate thru)
{
    prepareRecapStatement(ctx, st, from, thru);
    return db.query(SqlText, WhereParams);
}

void BuildRecap(db::Database &db, const AcctContext &ctx, const RecapStatement &st, bool addTotalRow, QDate from,
                QDate thru, db::MemTable &recap, db::MemTable &total, const std::function<void()> &breathe)
{
    recap = db::MemTable(RecapFields(st.nameField));
    total = db::MemTable(RecapTotalFields());
    // The rows are summed as they are read, by column position.
    prepareRecapStatement(ctx, st, from, thru);
    db::Cursor row(db, SqlText, WhereParams);
    const int cDay = row.columnOf(QStringLiteral("LogDate")), cId = row.columnOf(st.idField);
    const int cName = row.columnOf(st.nameField), cAmount = row.columnOf(QStringLiteral("AmtBilled"));
    const int cBilled = row.columnOf(QStringLiteral("Billed")), cRate = row.columnOf(QStringLiteral("BillingExchangeRate"));
    const int cCurrency = row.columnOf(QStringLiteral("BillingCurrencyId"));
    const int cHours = row.columnOf(QStringLiteral("NoHoursBilled"));
    QString dayText;
    QDate day;

    Sums client, grand;
    bool open = false;
    int currentId = 0;
    QString currentName;
    const auto closeClient = [&] {
        Record r = recapRecord(recap, ctx, client);
        r.setValue(st.nameField, currentName);
        recap.append(r);
        client = Sums();
    };
    constexpr int BreatheEvery = 256;
    int read = 0;
    while (row.next()) {
        if (breathe && ++read % BreatheEvery == 0)
            breathe();
        const QString text = row.text(cDay);
        if (text != dayText) {
            dayText = text;
            day = db::dateFromText(text);
        }
        if (day < from || day > thru)
            continue;
        const int id = row.id(cId);
        const QString name = row.text(cName);
        if (open && (id != currentId || name != currentName))
            closeClient();
        open = true;
        currentId = id;
        currentName = name;
        // The summed single-currency rows carry no currency columns.
        const Money amount = ctx.multiCurrency
            ? rowAmount(ctx, row.money(cAmount), row.flag(cBilled), row.real(cRate), row.id(cCurrency))
            : row.money(cAmount);
        const double hours = row.real(cHours);
        const bool inMonth = day.year() == thru.year() && day.month() == thru.month();
        const bool today = inMonth && day.day() == thru.day();
        client.add(hours, amount, inMonth, today);
        grand.add(hours, amount, inMonth, today);
    }
    if (!open)
        return; // every row outside the range: nothing to close or total
    closeClient();
    if (addTotalRow) {
        Record r = recapRecord(recap, ctx, grand);
        r.setValue(st.nameField, QStringLiteral("TOTAL:"));
        recap.append(r);
    }
    total.append(recapRecord(total, ctx, grand));
}
