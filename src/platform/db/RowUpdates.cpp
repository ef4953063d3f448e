#include "platform/db/RowUpdates.h"

#include "platform/db/Database.h"
#include "platform/db/RowEditor.h"
#include "platform/db/ServerArray.h"

#include <QSet>
#include <QStringList>

#include <utility>

namespace db {

RowUpdates::RowUpdates(Database &db, QString table, QString keyField, QList<Column> columns, QString shared,
                       QVariantList sharedValues)
    : m_db(db), m_table(std::move(table)), m_keyField(std::move(keyField)), m_columns(std::move(columns)),
      m_shared(std::move(shared)), m_sharedValues(std::move(sharedValues))
{
    if (!m_db.isServer()) {
        QStringList set;
        for (const Column &c : m_columns)
            set << c.name + QStringLiteral(" = ?");
        if (!m_shared.isEmpty())
            set << m_shared;
        m_statement = std::make_unique<Statement>(
            m_db, QStringLiteral("UPDATE %1 SET %2 WHERE %3 = ?").arg(m_table, set.join(QStringLiteral(", ")), m_keyField));
    }
}

RowUpdates::~RowUpdates() = default;

void RowUpdates::add(qint64 key, const QVariantList &values)
{
    Q_ASSERT(values.size() == m_columns.size());
    if (m_statement) {
        // The shared values stay in place from row to row.
        const qsizetype n = values.size();
        if (m_params.isEmpty())
            m_params = values + m_sharedValues + QVariantList{key};
        else {
            for (qsizetype i = 0; i < n; ++i)
                m_params[i] = values.at(i);
            m_params.last() = key;
        }
        m_statement->exec(m_params);
        if (m_written)
            m_written({key});
        return;
    }
    // Rows of one statement are either all checked or none.
    Q_ASSERT(m_asRead.isEmpty() || m_asRead.size() == m_waiting.size() + 1);
    if (m_arrays.empty()) {
        m_arrays.reserve(m_columns.size());
        for (const Column &c : m_columns)
            m_arrays.emplace_back(c.type);
    }
    for (qsizetype i = 0; i < values.size(); ++i)
        m_arrays[size_t(i)].append(values.at(i));
    m_waiting << key;
    if (m_waiting.size() >= kRowsPerStatement)
        flush();
}

void RowUpdates::add(qint64 key, const QVariantList &values, const QString &asRead)
{
    if (m_statement) {
        add(key, values);
        return;
    }
    Q_ASSERT(m_waiting.size() == m_asRead.size());
    m_asRead.append(asRead);
    add(key, values);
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
    QVariantList params = m_sharedValues;
    params << serverKeyArray(m_waiting);
    for (int i = 0; i < m_columns.size(); ++i) {
        names << QStringLiteral("v%1").arg(i);
        set << QStringLiteral("%1 = v.v%2").arg(m_columns.at(i).name).arg(i);
        arrays << QStringLiteral("CAST(? AS %1)").arg(ServerArray::arrayType(m_columns.at(i).type));
        params << m_arrays[size_t(i)].take();
    }
    if (!m_shared.isEmpty())
        set << m_shared;
    QString where = QStringLiteral("t.%1 = v.k").arg(m_keyField);
    const bool checked = !m_asRead.isEmpty();
    if (checked) {
        // Compared inside the write: the rows it leaves alone are the ones
        // no longer stored as read.
        names << QStringLiteral("s");
        arrays << QStringLiteral("CAST(? AS TEXT[])");
        params << m_asRead.take();
        where += QStringLiteral(" AND %1 = v.s").arg(storedRowExpression(m_db, QStringLiteral("t")));
    }
    const QString sql = QStringLiteral("UPDATE %1 AS t SET %2 FROM unnest(%3) AS v(%4) WHERE %5")
                            .arg(m_table, set.join(QStringLiteral(", ")), arrays.join(QStringLiteral(", ")),
                                 names.join(QStringLiteral(", ")), where);
    QList<qint64> written = std::exchange(m_waiting, {});
    if (!checked) {
        m_db.exec(sql, params);
    } else {
        QSet<qint64> done;
        done.reserve(written.size());
        for (Cursor c(m_db, sql + QStringLiteral(" RETURNING t.") + m_keyField, params); c.next();)
            done.insert(c.integer(0));
        if (done.size() < written.size()) {
            QList<qint64> kept;
            for (qint64 key : std::as_const(written))
                (done.contains(key) ? kept : m_refused) << key;
            written = kept;
        }
    }
    if (m_written && !written.isEmpty())
        m_written(written);
}

} // namespace db
