#include "billing/HoldableTotals.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QHash>
#include <QStringList>

#include <algorithm>
#include <limits>

namespace holdabletotals {

namespace {

// One table's kinds of amount, each summed apart above and below zero.
struct SignedSums
{
    QList<Money> above;
    QList<Money> below; // zero or less
};

// Each column's sums by the engine, which refuses one past the limit
// (MoneySumRangeError) rather than turning it into a floating-point number.
SignedSums readSignedSums(db::Database &db, const char *table, std::initializer_list<const char *> columns)
{
    QStringList terms;
    int i = 0;
    for (const char *c : columns) {
        const QString column = QLatin1String(c);
        terms << QStringLiteral("SUM(CASE WHEN %1 > 0 THEN %1 ELSE 0 END) AS P%2").arg(column).arg(i)
              << QStringLiteral("SUM(CASE WHEN %1 < 0 THEN %1 ELSE 0 END) AS N%2").arg(column).arg(i);
        ++i;
    }
    const auto row =
        db.queryOne(QStringLiteral("SELECT %1 FROM %2").arg(terms.join(QStringLiteral(", ")), QLatin1String(table)));
    SignedSums sums;
    for (int k = 0; k < i; ++k) {
        sums.above << (row ? row->money(QStringLiteral("P%1").arg(k)) : Money());
        sums.below << (row ? row->money(QStringLiteral("N%1").arg(k)) : Money());
    }
    return sums;
}

// The amounts the checks read, by table. The Invoices view's total of an
// invoice is the first three added up.
struct Watched
{
    const char *table;
    std::initializer_list<const char *> columns;
};
const Watched kInvoiceTables[] = {
    {"Invoices",
     {"TimeLogAmt", "ExpensesAmt", "TaxAmt", "TimeLogTaxAmt", "ExpensesTaxAmt", "InvAmt", "DepositAmt", "Balance"}},
    {"ArOpen", {"Amt", "Balance"}},
    {"ArActy", {"Amt", "CashAmt", "DiscAmt", "AdjAmt"}},
};

// The amounts above zero of every column the checks read, added up, and
// those below (as a size): every sum the checks take is no larger than one
// of the two.
struct Sums
{
    __int128 above = 0;
    __int128 below = 0;
    // The larger of the two; none when it cannot be held.
    std::optional<Money> bound() const
    {
        const __int128 b = std::max(above, below);
        if (b > std::numeric_limits<qint64>::max())
            return std::nullopt;
        return Money::fromRaw(qint64(b));
    }
};

// Reads the tables: MoneySumRangeError when a total of them could not be
// held.
Sums readInvoiceTables(db::Database &db)
{
    Sums sums;
    for (const Watched &w : kInvoiceTables) {
        const SignedSums t = readSignedSums(db, w.table, w.columns);
        if (&w == &kInvoiceTables[0]) {
            (void)(t.above[0] + t.above[1] + t.above[2]);
            (void)(t.below[0] + t.below[1] + t.below[2]);
        }
        for (const Money &m : t.above)
            sums.above += m.raw();
        for (const Money &m : t.below)
            sums.below -= m.raw();
    }
    return sums;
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
        readSignedSums(db, "ArOpen", kInvoiceTables[1].columns);
    if (tables & ArActy)
        readSignedSums(db, "ArActy", kInvoiceTables[2].columns);
    if (tables & ArPymt)
        readSignedSums(db, "ArPymt", {"Amt"});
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
    m_after = readInvoiceTables(m_db).bound();
}

void InvoiceWrites::commit(db::Transaction &tx)
{
    // Taken with every row of the transaction written and the write lock
    // still held: no other connection can have committed since, and the
    // commit itself moves neither count.
    const std::optional<db::ChangeMark> mark = m_after ? std::optional(m_db.changeMark()) : std::nullopt;
    tx.commit();
    if (mark)
        known().insert(m_db.connectionName(), {*mark, *m_after});
}

} // namespace holdabletotals
