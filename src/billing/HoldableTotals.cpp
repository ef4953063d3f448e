#include "billing/HoldableTotals.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QLoggingCategory>
#include <QSet>
#include <QStringList>

#include <algorithm>
#include <limits>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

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

// On a server the same sums are kept by a trigger of each table, fired once
// a statement with the rows it wrote (its transition tables), in the
// writer's transaction. It runs as its owner, so that every login that may
// write a table keeps the sums; a sum that would pass 64 bits is not known
// from then on (NULL), and an emptied table (TRUNCATE) leaves both unknown.
const char *const kServerEvents[] = {"insert", "update", "delete", "truncate"};

QString serverTrigger(const Watched &w, const char *event)
{
    return QStringLiteral("amountsums_%1_%2").arg(QString::fromLatin1(w.table).toLower(), QLatin1String(event));
}

// A row's amounts above zero (`sign` 1) or below (-1), as a number the
// server adds up without a limit.
QString serverRowPart(const Watched &w, int sign)
{
    QStringList parts;
    for (const char *c : w.columns)
        parts << QStringLiteral("GREATEST(%1COALESCE(CAST(%2 AS NUMERIC), 0), 0)")
                     .arg(sign < 0 ? QStringLiteral("-") : QString(), QString::fromLatin1(c).toLower());
    return parts.join(QStringLiteral(" + "));
}

QStringList serverSumsStatements()
{
    QStringList statements{
        QStringLiteral("CREATE TABLE IF NOT EXISTS %1 (ID BIGINT PRIMARY KEY, Above BIGINT, Below BIGINT)").arg(kSumsTable),
        QStringLiteral("CREATE OR REPLACE FUNCTION amountsums_forget() RETURNS trigger LANGUAGE plpgsql "
                       "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
                       "BEGIN\n"
                       "  EXECUTE format('UPDATE %I.amountsums SET above = NULL, below = NULL', TG_TABLE_SCHEMA);\n"
                       "  RETURN NULL;\n"
                       "END\n"
                       "$body$")};
    for (const Watched &w : kInvoiceTables) {
        const QString table = QString::fromLatin1(w.table).toLower();
        statements << QStringLiteral(
                          "CREATE OR REPLACE FUNCTION amountsums_%1() RETURNS trigger LANGUAGE plpgsql "
                          "SECURITY DEFINER SET search_path = pg_catalog, pg_temp AS $body$\n"
                          "DECLARE a NUMERIC := 0; b NUMERIC := 0; x NUMERIC; y NUMERIC;\n"
                          "BEGIN\n"
                          "  IF TG_OP <> 'DELETE' THEN\n"
                          "    SELECT COALESCE(SUM(%2), 0), COALESCE(SUM(%3), 0) INTO x, y FROM korvel_new;\n"
                          "    a := a + x; b := b + y;\n"
                          "  END IF;\n"
                          "  IF TG_OP <> 'INSERT' THEN\n"
                          "    SELECT COALESCE(SUM(%2), 0), COALESCE(SUM(%3), 0) INTO x, y FROM korvel_old;\n"
                          "    a := a - x; b := b - y;\n"
                          "  END IF;\n"
                          "  IF a <> 0 OR b <> 0 THEN\n"
                          "    EXECUTE format('UPDATE %I.amountsums SET "
                          "above = CASE WHEN CAST(above AS NUMERIC) + $1 BETWEEN 0 AND 9223372036854775807 "
                          "THEN CAST(CAST(above AS NUMERIC) + $1 AS BIGINT) END, "
                          "below = CASE WHEN CAST(below AS NUMERIC) + $2 BETWEEN 0 AND 9223372036854775807 "
                          "THEN CAST(CAST(below AS NUMERIC) + $2 AS BIGINT) END WHERE id = 1', TG_TABLE_SCHEMA) "
                          "USING a, b;\n"
                          "  END IF;\n"
                          "  RETURN NULL;\n"
                          "END\n"
                          "$body$")
                          .arg(table, serverRowPart(w, 1), serverRowPart(w, -1));
        for (const char *event : kServerEvents) {
            const QString name = serverTrigger(w, event);
            statements << QStringLiteral("DROP TRIGGER IF EXISTS %1 ON %2").arg(name, table);
            const QString e = QString::fromLatin1(event).toUpper();
            if (QLatin1String(event) == QLatin1String("truncate"))
                statements << QStringLiteral("CREATE TRIGGER %1 AFTER TRUNCATE ON %2 FOR EACH STATEMENT "
                                             "EXECUTE FUNCTION amountsums_forget()")
                                  .arg(name, table);
            else
                statements << QStringLiteral("CREATE TRIGGER %1 AFTER %2 ON %3 REFERENCING %4 FOR EACH STATEMENT "
                                             "EXECUTE FUNCTION amountsums_%3()")
                                  .arg(name, e, table,
                                       QLatin1String(event) == QLatin1String("insert")   ? QStringLiteral("NEW TABLE AS korvel_new")
                                       : QLatin1String(event) == QLatin1String("delete") ? QStringLiteral("OLD TABLE AS korvel_old")
                                                                                         : QStringLiteral("OLD TABLE AS korvel_old NEW TABLE AS korvel_new"));
        }
    }
    return statements;
}

bool serverSumsKept(db::Database &db)
{
    QStringList wanted;
    for (const Watched &w : kInvoiceTables)
        for (const char *event : kServerEvents)
            wanted << QString::fromLatin1(w.table).toLower() + QLatin1Char('/') + serverTrigger(w, event);
    QSet<QString> present;
    for (const Record &r : db.query(QStringLiteral(
             "SELECT c.relname AS tbl, t.tgname AS name FROM pg_trigger t JOIN pg_class c ON c.oid = t.tgrelid "
             "JOIN pg_namespace n ON n.oid = c.relnamespace WHERE n.nspname = current_schema() "
             "AND t.tgname LIKE 'amountsums%' AND to_regclass('amountsums') IS NOT NULL")))
        present.insert(r.text(QStringLiteral("tbl")) + QLatin1Char('/') + r.text(QStringLiteral("name")));
    for (const QString &w : std::as_const(wanted))
        if (!present.contains(w))
            return false;
    return true;
}

bool sumsKept(db::Database &db)
{
    if (db.isServer())
        return serverSumsKept(db);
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
    if (db.isServer()) {
        // Made where it may be; where it may not (a login that may not make
        // triggers), the check reads the tables as before.
        const bool known = sums.bound().has_value();
        try {
            // Undone alone when it fails, the writer's transaction going on.
            db::Transaction made(db);
            for (const QString &sql : serverSumsStatements())
                db.exec(sql);
            db.exec(QStringLiteral("INSERT INTO %1 (ID, Above, Below) VALUES (1, ?, ?) ON CONFLICT (ID) DO UPDATE "
                                   "SET Above = EXCLUDED.Above, Below = EXCLUDED.Below")
                        .arg(kSumsTable),
                    {known ? QVariant(qint64(sums.above)) : QVariant(), known ? QVariant(qint64(sums.below)) : QVariant()});
            made.commit();
        } catch (const DbError &e) {
            qCWarning(lcDb).noquote() << "The sums of the amounts cannot be kept here:" << e.message();
        }
        return;
    }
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
    keepSums(m_db, sums);
}

} // namespace holdabletotals
