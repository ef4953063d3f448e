/*
 * Writes new values for the same columns to many rows, each found by key. On SQLite one prepared
 * statement is bound and run for each row as it is added. On a server the values queue in one
 * ServerArray per column and go out many rows to a statement. Values arrive as a QVariantList
 * through add() or column by column through the typed setters, and both ways end in addRow(),
 * which writes the row or queues its key and flushes at kRowsPerStatement. The written callback,
 * when set, receives each run's keys after the write.
 */
#include "platform/db/RowUpdates.h"

#include "platform/db/Database.h"
#include "platform/db/ServerArray.h"

#include <QStringList>

#include <algorithm>
#include <utility>

namespace db {

RowUpdates::RowUpdates(Database &db, QString table, QString keyField, QList<Column> columns, QString shared,
                       QVariantList sharedValues)
    : m_db(db), m_table(std::move(table)), m_keyField(std::move(keyField)), m_columns(std::move(columns)),
      m_shared(std::move(shared)), m_sharedValues(std::move(sharedValues))
{
    // On SQLite the statement is prepared once, with markers in this order: the columns, then the
    // shared markers, then the key.
    if (!m_db.isServer()) {
        QStringList set;
        for (const Column &c : m_columns)
            set << c.name + QStringLiteral(" = ?");
        if (!m_shared.isEmpty())
            set << m_shared;
        m_statement = std::make_unique<Statement>(
            m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(m_table, set.join(QStringLiteral(", ")), m_keyField));
        // The shared values stay bound from row to row.
        const int first = int(m_columns.size());
        for (int i = 0; i < m_sharedValues.size(); ++i)
            m_statement->bindValue(first + i, m_sharedValues.at(i));
        // Example: with 2 columns and 1 shared value, the shared value is bound at 2 and the key
        // at 3.
        m_keyAt = first + int(m_sharedValues.size());
    }
}

RowUpdates::~RowUpdates() = default;

void RowUpdates::add(qint64 key, const QVariantList &values)
{
    Q_ASSERT(values.size() == m_columns.size());
    if (m_statement) {
        for (int i = 0; i < values.size(); ++i)
            m_statement->bindValue(i, values.at(i));
    } else {
        for (int i = 0; i < values.size(); ++i)
            array(i).append(values.at(i));
    }
    addRow(key);
}

ServerArray &RowUpdates::array(int column)
{
    // The arrays are built on the first server value, one per column in column order, each with
    // that column's type.
    if (m_arrays.empty()) {
        m_arrays.reserve(m_columns.size());
        for (const Column &c : m_columns)
            m_arrays.emplace_back(c.type);
    }
    return m_arrays[size_t(column)];
}

void RowUpdates::setNull(int column)
{
    if (m_statement)
        m_statement->bindNull(column);
    else
        array(column).append(QVariant());
}

void RowUpdates::setReal(int column, double value)
{
    if (m_statement)
        m_statement->bindReal(column, value);
    else
        array(column).append(QVariant(value));
}

void RowUpdates::setMoney(int column, Money value)
{
    if (m_statement)
        m_statement->bindInteger(column, value.raw());
    else
        array(column).append(value.raw());
}

void RowUpdates::setText(int column, const QString &value)
{
    if (m_statement)
        m_statement->bindText(column, value);
    else
        array(column).append(QVariant(value));
}

void RowUpdates::addRow(qint64 key)
{
    if (m_statement) {
        m_statement->bindInteger(m_keyAt, key);
        m_statement->run();
        // On SQLite each row is written at once and reported as a run of one key.
        if (m_written)
            m_written({key});
        return;
    }
    m_waiting << key;
    // Each column was given this row's value: the arrays stay in step.
    Q_ASSERT(std::all_of(m_arrays.begin(), m_arrays.end(),
                         [&](const ServerArray &a) { return a.size() == m_waiting.size(); }));
    // A full batch is written at once; fewer waiting rows wait for an explicit flush().
    if (m_waiting.size() >= kRowsPerStatement)
        flush();
}

void RowUpdates::flush()
{
    if (m_waiting.isEmpty())
        return;
    // One array per column, spread into rows by unnest: the server parses a
    // value per column, not a literal and a cast per row and column.
    QStringList names{QStringLiteral("k")};
    QStringList set;
    QStringList arrays{QStringLiteral("CAST(? AS BIGINT[])")};
    // In the statement text the shared assignments in SET come first, then the key array and the
    // column arrays inside unnest, so params follow that order.
    QVariantList params = m_sharedValues;
    params << serverKeyArray(m_waiting);
    for (int i = 0; i < m_columns.size(); ++i) {
        names << QStringLiteral("v%1").arg(i);
        set << QStringLiteral("%1 = v.v%2").arg(m_columns.at(i).name).arg(i);
        arrays << QStringLiteral("CAST(? AS %1)").arg(ServerArray::arrayType(m_columns.at(i).type));
        // take() empties each array, leaving it ready for the next batch.
        params << m_arrays[size_t(i)].take();
    }
    if (!m_shared.isEmpty())
        set << m_shared;
    // Example with two columns: UPDATE T AS t SET A = v.v0, B = v.v1 FROM unnest(keys, a0, a1) AS
    // v(k, v0, v1) WHERE t.ID = v.k.
    m_db.exec(QStringLiteral("UPDATE %1 AS t SET %2 FROM unnest(%3) AS v(%4) WHERE t.%5 = v.k")
                  .arg(m_table, set.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
                       names.join(QStringLiteral(", ")), m_keyField),
              params);
    // Waiting keys are cleared only after exec returns, so a failing write leaves them queued.
    const QList<qint64> written = std::exchange(m_waiting, {});
    if (m_written)
        m_written(written);
}

} // namespace db
