#include "app/CompanyCopy.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

#include <QElapsedTimer>

namespace companycopy {

namespace {
// On a server, rows go in many to a statement (one round trip each), well
// under either engine's limit of bound values.
constexpr int MaxValuesPerStatement = 20000;
constexpr int MaxRowsPerStatement = 500;
// How often a long table says how far it is: often enough for a bar to
// move and the window to paint, seldom enough to cost nothing.
constexpr int RowsPerReport = 2000;

// At the latest this long after the last report, the next row reports
// (a statement that writes its pages to the disk may take its time).
constexpr qint64 MsPerReport = 100;

struct Counter
{
    qint64 done = 0;
    qint64 total = 0;
    const RowProgress &report;
    QElapsedTimer since;

    void add(qint64 rows, const QString &table)
    {
        done += rows;
        if (report)
            report(done, total, table);
        since.restart();
    }
    bool due() const { return since.isValid() && since.elapsed() >= MsPerReport; }
};

// The rows of a table as they lie in `from`, a few at a time: a SQLite file
// is stepped row by row, a server read through a cursor of its own in
// batches, so a table of a million rows never lies whole in memory and the
// progress goes on as the rows do.
db::Cursor sourceRows(db::Database &from, const db::TableDef &def, const QString &list)
{
    return db::Cursor(from, QStringLiteral("SELECT %1 FROM %2").arg(list, db::quoteIdentifier(def.name)), {},
                      db::Cursor::Fetch::InBatches);
}

// Into a SQLite file: one statement prepared once and stepped row by row
// inside the copy's transaction. A statement of many rows would bind each
// of its thousands of values by name through the driver, which took minutes
// for a large company.
void copyRowsIntoFile(db::Database &from, db::Database &to, const db::TableDef &def, const QString &list,
                      int columns, Counter &counter)
{
    db::Statement insert(to, QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
                                 .arg(db::quoteIdentifier(def.name), list,
                                      QStringList(columns, QStringLiteral("?")).join(QLatin1Char(','))));
    db::Cursor rows = sourceRows(from, def, list);
    QVariantList values(columns);
    qint64 pending = 0;
    while (rows.next()) {
        for (int c = 0; c < columns; ++c)
            values[c] = rows.value(c);
        insert.exec(values);
        if (++pending == RowsPerReport || counter.due()) {
            counter.add(pending, def.name);
            pending = 0;
        }
    }
    if (pending > 0)
        counter.add(pending, def.name);
}

// Onto a server: many rows to a statement, one round trip each.
void copyRowsOntoServer(db::Database &from, db::Database &to, const db::TableDef &def, const QString &list,
                        int columns, Counter &counter)
{
    const int perStatement = qMax(1, qMin(MaxRowsPerStatement, MaxValuesPerStatement / columns));
    const QString oneRow =
        QLatin1Char('(') + QStringList(columns, QStringLiteral("?")).join(QLatin1Char(',')) + QLatin1Char(')');
    const QString fullStatement = QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                                      .arg(db::quoteIdentifier(def.name), list,
                                           QStringList(perStatement, oneRow).join(QLatin1Char(',')));
    db::Cursor rows = sourceRows(from, def, list);
    QVariantList params;
    params.reserve(perStatement * columns);
    int inStatement = 0;
    auto flush = [&] {
        if (inStatement == 0)
            return;
        to.exec(inStatement == perStatement
                    ? fullStatement
                    : QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                          .arg(db::quoteIdentifier(def.name), list,
                               QStringList(inStatement, oneRow).join(QLatin1Char(','))),
                params);
        counter.add(inStatement, def.name);
        params.clear();
        inStatement = 0;
    };
    while (rows.next()) {
        for (int c = 0; c < columns; ++c)
            params << rows.value(c);
        if (++inStatement == perStatement)
            flush();
    }
    flush();
}

void copyRows(db::Database &from, db::Database &to, const db::TableDef &def, const QStringList &columns,
              Counter &counter)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::quoteIdentifier(c);
    const QString list = quoted.join(QStringLiteral(", "));
    if (to.isServer())
        copyRowsOntoServer(from, to, def, list, int(columns.size()), counter);
    else
        copyRowsIntoFile(from, to, def, list, int(columns.size()), counter);
}

// The column of the table's generated key, empty when it has none.
QString generatedKey(const db::TableDef &def)
{
    for (const db::ColumnDef &c : def.columns)
        if (c.type == db::ColType::AutoInc)
            return c.name;
    return {};
}

bool hasGeneratedKey(const db::TableDef &def)
{
    return !generatedKey(def).isEmpty();
}

// Counts the table's rows, telling `counted` each part as it is counted.
// A server counts a million rows in a second or two, all that while with
// nothing to show: there a table with a generated key is counted by ranges
// of its keys (at most CountParts), each through the key's index.
constexpr qint64 KeysPerCount = 20000;
constexpr qint64 CountParts = 50;

void countRows(db::Database &from, const db::TableDef &def, const std::function<void(qint64)> &counted)
{
    const QString table = db::quoteIdentifier(def.name);
    const QString key = generatedKey(def);
    if (!from.isServer() || key.isEmpty()) {
        counted(from.scalar(QStringLiteral("SELECT count(*) FROM ") + table).toLongLong());
        return;
    }
    const QString column = db::quoteIdentifier(key);
    const RecordSet range = from.query(QStringLiteral("SELECT min(%1), max(%1) FROM %2").arg(column, table));
    if (range.isEmpty() || range.first().value(0).isNull()) {
        counted(0);
        return;
    }
    const qint64 low = range.first().value(0).toLongLong();
    const qint64 high = range.first().value(1).toLongLong();
    const qint64 span = qMax(KeysPerCount, (high - low) / CountParts + 1);
    const QString part = QStringLiteral("SELECT count(*) FROM %1 WHERE %2 >= ? AND %2 <= ?").arg(table, column);
    for (qint64 first = low; first <= high; first += span)
        counted(from.scalar(part, {first, qMin(high, first + span - 1)}).toLongLong());
}
} // namespace

QStringList copyTables(db::Database &from, db::Database &to, const db::Schema &schema,
                       const std::function<void(const QString &, bool)> &progress, const RowProgress &rows)
{
    QStringList copied;
    db::ReadSnapshot snapshot(from);
    Counter counter{0, 0, rows, {}};
    counter.since.start();
    QVector<bool> held;
    for (const db::TableDef &def : schema.tables()) {
        held << from.tableExists(def.name);
        // Asking a server takes a round trip each: the window paints between.
        if (rows)
            rows(0, counter.total, QString());
        // The bar hears the total as it grows, and the window paints meanwhile.
        if (held.last() && rows)
            countRows(from, def, [&](qint64 more) {
                counter.total += more;
                rows(0, counter.total, QString());
            });
    }
    if (rows)
        rows(0, counter.total, QString());
    db::Transaction tx(to);
    for (int t = 0; t < schema.tables().size(); ++t) {
        const db::TableDef &def = schema.tables().at(t);
        if (held.at(t)) {
            QStringList have;
            for (const QString &c : from.columnNames(def.name))
                have << c.toLower();
            QStringList columns;
            for (const db::ColumnDef &c : def.columns)
                if (have.contains(c.name.toLower()))
                    columns << c.name;
            if (to.tableExists(def.name))
                throw DbError(QStringLiteral("The table %1 is there already.").arg(def.name));
            // The copy has the shape of what it copies: a company of an
            // older version keeps the columns its update will add.
            db::TableDef shape = def;
            shape.columns.clear();
            for (const db::ColumnDef &c : def.columns)
                if (columns.contains(c.name))
                    shape.columns << c;
            shape.indexes.clear();
            for (const db::IndexDef &i : def.indexes) {
                bool all = true;
                for (const QString &c : i.columns())
                    all = all && columns.contains(c, Qt::CaseInsensitive);
                if (all)
                    shape.indexes << i;
            }
            to.createTable(shape);
            if (!columns.isEmpty())
                copyRows(from, to, def, columns, counter);
            // The top rows may have been deleted since their keys were given
            // out; rows elsewhere may still name those keys.
            if (hasGeneratedKey(def))
                to.raiseKeyCounter(def.name, from.keyCounter(def.name));
            copied << def.name;
        }
        if (progress)
            progress(def.name, held.at(t));
    }
    tx.commit();
    return copied;
}

} // namespace companycopy
