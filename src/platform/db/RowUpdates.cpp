#include "platform/db/RowUpdates.h"

#include "platform/db/Database.h"

#include <QStringList>

#include <utility>

namespace db {

namespace {

// The type a server column of this kind has, for the casts that type a
// VALUES list (whose columns would otherwise be taken from the literals,
// text for a column of NULLs).
QLatin1String serverCast(ColType type)
{
    switch (type) {
    case ColType::AutoInc:
    case ColType::Integer:
    case ColType::Money:
    case ColType::Boolean: return QLatin1String("BIGINT");
    case ColType::Float: return QLatin1String("DOUBLE PRECISION");
    case ColType::Date:
    case ColType::Time:
    case ColType::Timestamp:
    case ColType::Char:
    case ColType::Memo: break;
    }
    return QLatin1String("TEXT");
}

} // namespace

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
    if (m_waiting.isEmpty()) {
        m_params = m_sharedValues;
        m_params.reserve(m_sharedValues.size() + kRowsPerStatement * (m_columns.size() + 1));
    }
    m_params << key;
    m_params += values;
    m_waiting << key;
    if (m_waiting.size() >= kRowsPerStatement)
        flush();
}

void RowUpdates::flush()
{
    if (m_waiting.isEmpty())
        return;
    // The first row's casts type the list; the rows after it follow them.
    QStringList names{QStringLiteral("k")};
    QStringList set;
    QString first = QStringLiteral("(CAST(? AS BIGINT)");
    for (int i = 0; i < m_columns.size(); ++i) {
        names << QStringLiteral("v%1").arg(i);
        set << QStringLiteral("%1 = v.v%2").arg(m_columns.at(i).name).arg(i);
        first += QStringLiteral(", CAST(? AS %1)").arg(serverCast(m_columns.at(i).type));
    }
    first += QLatin1Char(')');
    if (!m_shared.isEmpty())
        set << m_shared;
    QString row = QStringLiteral("(?");
    for (int i = 0; i < m_columns.size(); ++i)
        row += QStringLiteral(", ?");
    row += QLatin1Char(')');
    QString rows = first;
    rows.reserve(first.size() + (row.size() + 2) * m_waiting.size());
    for (qsizetype r = 1; r < m_waiting.size(); ++r)
        rows += QStringLiteral(", ") + row;
    m_db.exec(QStringLiteral("UPDATE %1 AS t SET %2 FROM (VALUES %3) AS v(%4) WHERE t.%5 = v.k")
                  .arg(m_table, set.join(QStringLiteral(", ")), rows, names.join(QStringLiteral(", ")), m_keyField),
              m_params);
    const QList<qint64> written = std::exchange(m_waiting, {});
    m_params.clear();
    if (m_written)
        m_written(written);
}

} // namespace db
