#include "billing/HoldableTotals.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QSet>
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

// On a SQLite file those two sums are kept in a table of their own, by
// triggers on the tables they add up: every writer of the file keeps them,
// another program or an older one as much as this one, so that a posting
// reads one row where it would read every invoice and item. A table made
// anew loses its triggers, and sums not vouched for by all of them are not
// taken; a sum that grew past 64 bits (the engine then holds it as a
// floating-point number) or was not known (NULL) is not taken either. Then
// the tables are read, and the sums, with any trigger missing, made again.
const QString kSumsTable = QStringLiteral("AmountSums");

QString triggerName(const char *table, const char *event)
{
    return QStringLiteral("%1_%2_%3").arg(kSumsTable, QLatin1String(table), QLatin1String(event));
}

// A row's amounts above zero (`sign` 1) or below (-1, as a size), added up.
QString rowPart(const Watched &w, const char *row, int sign)
{
    QStringList parts;
    for (const char *c : w.columns)
        parts << QStringLiteral("MAX(%1COALESCE(%2.%3, 0), 0)")
                     .arg(sign < 0 ? QStringLiteral("-") : QString(), QLatin1String(row), QLatin1String(c));
    return QLatin1Char('(') + parts.join(QStringLiteral(" + ")) + QLatin1Char(')');
}

bool sumsKept(db::Database &db)
{
    if (db.isServer())
        return false;
    QSet<QString> present;
    for (const Record &r : db.query(QStringLiteral("SELECT name, tbl_name FROM sqlite_master WHERE type = 'trigger' "
                                                   "AND name LIKE ?"),
                                    {kSumsTable + QStringLiteral("%")}))
        present.insert(r.text(QStringLiteral("name")).toLower() + QLatin1Char('/')
                       + r.text(QStringLiteral("tbl_name")).toLower());
    for (const Watched &w : kInvoiceTables)
        for (const char *event : {"Insert", "Update", "Delete"})
            if (!present.contains(triggerName(w.table, event).toLower() + QLatin1Char('/')
                                  + QString::fromLatin1(w.table).toLower()))
                return false;
    return true;
}

// The kept sums' bound; none when they are not known or not holdable.
std::optional<Money> keptBound(db::Database &db)
{
    const auto row = db.queryOne(QStringLiteral("SELECT Above, Below FROM %1 WHERE ID = 1").arg(kSumsTable));
    if (!row)
        return std::nullopt;
    Sums sums;
    for (const auto &[field, to] : {std::pair{"Above", &sums.above}, std::pair{"Below", &sums.below}}) {
        const QVariant v = row->value(QLatin1String(field));
        if (v.typeId() != QMetaType::LongLong && v.typeId() != QMetaType::Int)
            return std::nullopt;
        *to = v.toLongLong();
        if (*to < 0)
            return std::nullopt;
    }
    return sums.bound();
}

// Makes the table and its triggers where they are missing and keeps `sums`
// in it (not known when they cannot be held), inside the writer's
// transaction.
void keepSums(db::Database &db, const Sums &sums)
{
    db.exec(QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID INTEGER PRIMARY KEY, Above INTEGER, Below INTEGER)")
                .arg(kSumsTable));
    const QString update = QStringLiteral("UPDATE %1 SET Above = Above + %2, Below = Below + %3 WHERE ID = 1;");
    for (const Watched &w : kInvoiceTables) {
        QStringList columns;
        for (const char *c : w.columns)
            columns << QLatin1String(c);
        const QString table = QLatin1String(w.table);
        const QString plusNew = update.arg(kSumsTable, rowPart(w, "NEW", 1), rowPart(w, "NEW", -1));
        const QString lessOld =
            update.arg(kSumsTable, QStringLiteral("-") + rowPart(w, "OLD", 1), QStringLiteral("-") + rowPart(w, "OLD", -1));
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER INSERT ON %2 BEGIN %3 END")
                    .arg(triggerName(w.table, "Insert"), table, plusNew));
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER UPDATE OF %2 ON %3 BEGIN %4 %5 END")
                    .arg(triggerName(w.table, "Update"), columns.join(QStringLiteral(", ")), table, lessOld, plusNew));
        db.exec(QStringLiteral("CREATE TRIGGER IF NOT EXISTS %1 AFTER DELETE ON %2 BEGIN %3 END")
                    .arg(triggerName(w.table, "Delete"), table, lessOld));
    }
    const bool known = sums.bound().has_value();
    db.exec(QStringLiteral("INSERT OR REPLACE INTO %1 (ID, Above, Below) VALUES (1, ?, ?)").arg(kSumsTable),
            {known ? QVariant(qint64(sums.above)) : QVariant(), known ? QVariant(qint64(sums.below)) : QVariant()});
}

} // namespace

void require(db::Database &db, unsigned tables)
{
    // The open items and the activity are in the sums the file keeps.
    if ((tables & (ArOpen | ArActy)) && sumsKept(db) && keptBound(db))
        tables &= ~unsigned(ArOpen | ArActy);
    if (tables & ArOpen)
        readSignedSums(db, "ArOpen", kInvoiceTables[1].columns);
    if (tables & ArActy)
        readSignedSums(db, "ArActy", kInvoiceTables[2].columns);
    if (tables & ArPymt)
        readSignedSums(db, "ArPymt", {"Amt"});
}

InvoiceWrites::InvoiceWrites(db::Database &db) : m_db(db), m_kept(sumsKept(db))
{
}

void InvoiceWrites::require()
{
    // The sums the file keeps, with this transaction's own writes in them.
    if (m_kept && keptBound(m_db))
        return;
    // Not kept, or near the limit: read. A refusal leaves nothing changed.
    const Sums sums = readInvoiceTables(m_db);
    if (!m_db.isServer())
        keepSums(m_db, sums);
}

} // namespace holdabletotals
