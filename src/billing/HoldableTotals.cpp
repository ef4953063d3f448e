#include "billing/HoldableTotals.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QHash>

namespace holdabletotals {

namespace {

// The sizes of every amount the checks below read, added up: the sum of
// each column, and an invoice's time, expenses and tax together, are no
// larger. Nothing when that sum itself cannot be held (each total may
// still be).
std::optional<Money> readInvoiceTables(db::Database &db)
{
    // Each column summed by the engine, which refuses a sum past the limit
    // rather than turning it into a floating-point number; their sum here.
    const auto invoices = db.queryOne(QStringLiteral(
        "SELECT SUM(ABS(TimeLogAmt)) AS T, SUM(ABS(ExpensesAmt)) AS E, SUM(ABS(TaxAmt)) AS X, "
        "SUM(ABS(TimeLogTaxAmt)) AS TT, SUM(ABS(ExpensesTaxAmt)) AS ET, SUM(ABS(InvAmt)) AS A, "
        "SUM(ABS(DepositAmt)) AS D, SUM(ABS(Balance)) AS B FROM Invoices"));
    const auto open = db.queryOne(QStringLiteral("SELECT SUM(ABS(Amt)) AS A, SUM(ABS(Balance)) AS B FROM ArOpen"));
    const auto acty = db.queryOne(QStringLiteral("SELECT SUM(ABS(Amt)) AS A, SUM(ABS(CashAmt)) AS C, "
                                                 "SUM(ABS(DiscAmt)) AS D, SUM(ABS(AdjAmt)) AS J FROM ArActy"));
    // What the Invoices view adds up as an invoice's total.
    if (invoices)
        (void)(invoices->money(QStringLiteral("T")) + invoices->money(QStringLiteral("E"))
               + invoices->money(QStringLiteral("X")));
    try {
        Money all;
        for (const auto *row : {&invoices, &open, &acty})
            if (*row)
                for (const QString &f : (*row)->fieldNames())
                    all += (*row)->money(f);
        return all;
    } catch (const MoneySumRangeError &) {
        return std::nullopt;
    }
}

struct Known
{
    db::ChangeMark mark;
    Money bound;
};

// By database connection (its name, never reused in a run), on the thread
// that posts.
QHash<QString, Known> &known()
{
    static QHash<QString, Known> k;
    return k;
}

} // namespace

void require(db::Database &db, unsigned tables)
{
    if (tables & ArOpen)
        db.queryOne(QStringLiteral("SELECT SUM(ABS(Amt)), SUM(ABS(Balance)) FROM ArOpen"));
    if (tables & ArActy)
        db.queryOne(QStringLiteral("SELECT SUM(ABS(Amt)), SUM(ABS(CashAmt)), SUM(ABS(DiscAmt)), SUM(ABS(AdjAmt)) "
                                   "FROM ArActy"));
    if (tables & ArPymt)
        db.queryOne(QStringLiteral("SELECT SUM(ABS(Amt)) FROM ArPymt"));
}

InvoiceWrites::InvoiceWrites(db::Database &db) : m_db(db)
{
    const auto it = known().constFind(db.connectionName());
    if (it != known().constEnd() && db.unchangedSince(it->mark))
        m_bound = it->bound;
    known().remove(db.connectionName());
    m_after = m_bound;
}

void InvoiceWrites::add(Money amount)
{
    if (!m_after)
        return;
    // A size taken away leaves the bound as it was: it stays a bound.
    qint64 after = 0;
    if (amount.raw() <= 0)
        return;
    if (__builtin_add_overflow(m_after->raw(), amount.raw(), &after))
        m_after.reset();
    else
        m_after = Money::fromRaw(after);
}

void InvoiceWrites::require()
{
    if (m_after)
        return;
    // Near the limit, or not known: read. A refusal leaves nothing known.
    m_after = readInvoiceTables(m_db);
}

void InvoiceWrites::committed()
{
    if (m_after)
        known().insert(m_db.connectionName(), {m_db.changeMark(), *m_after});
}

} // namespace holdabletotals
