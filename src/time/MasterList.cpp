/*
 * Holds a reference table's rows as key and name, ordered by the name column, with a current row
 * that callers move by id. `open` replaces the rows, clears the cache of whole rows and makes the
 * first row current. `current` reads every column of the current row on first request, through the
 * database reference kept by `open`, and caches it by id. The free functions read one row's name
 * by id and turn a view's filter state into lines of text.
 */
#include "time/MasterList.h"

#include "platform/db/Database.h"

MasterList::MasterList(QString table, QString nameField)
    : m_table(std::move(table)), m_nameField(std::move(nameField))
{
}

QString MasterList::idList() const
{
    QString s;
    // Ids 3 and 7 give "3,7,".
    for (const Record &r : m_rows)
        s += QString::number(r.id(QStringLiteral("ID"))) + QLatin1Char(',');
    return s;
}

void MasterList::open(db::DatabaseRef db, const QString &where, const QVariantList &params)
{
    QString sql = QStringLiteral("SELECT ID, %1 FROM %2").arg(m_nameField, m_table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    sql += QStringLiteral(" ORDER BY ") + m_nameField;
    m_db = db;
    m_rows = db->query(sql, params);
    // Whole rows cached under an earlier query must not outlive the rows they came from.
    m_whole.clear();
    // An empty result leaves no current row.
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_open = true;
}

void MasterList::close()
{
    m_rows.clear();
    m_whole.clear();
    m_current = -1;
    m_open = false;
}

bool MasterList::locate(int id)
{
    for (int i = 0; i < m_rows.size(); ++i) {
        if (m_rows.at(i).id(QStringLiteral("ID")) == id) {
            m_current = i;
            return true;
        }
    }
    // A miss clears the current row instead of keeping the old one.
    m_current = -1;
    return false;
}

const Record &MasterList::current() const
{
    if (m_current < 0)
        return m_empty;
    const int id = currentId();
    auto it = m_whole.constFind(id);
    if (it == m_whole.cend()) {
        // A row deleted since the list was read still shows its key and name.
        std::optional<Record> row =
            (*m_db)->queryOne(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(m_table), {id});
        // When the row is gone, the list's ID-and-name row is cached in its place, so later calls
        // do not query again.
        it = m_whole.insert(id, row ? *row : m_rows.at(m_current));
    }
    return *it;
}

std::optional<QString> masterName(db::Database &db, const QString &table, const QString &nameField, int id,
                                  const QString &where)
{
    QString sql = QStringLiteral("SELECT %1 FROM %2 WHERE ID = ?").arg(nameField, table);
    if (!where.isEmpty())
        sql += QStringLiteral(" AND (%1)").arg(where);
    const std::optional<Record> row = db.queryOne(sql, {id});
    if (!row)
        return std::nullopt;
    return row->text(nameField);
}

void ViewFilter::readFrom(const Record &state, const QString &partyIdField)
{
    partyId = state.id(partyIdField);
    cltId = state.id(QStringLiteral("CltId"));
    jobId = state.id(QStringLiteral("JobId"));
    unbilledOnly = state.flag(QStringLiteral("UnbilledOnly"));
    billedOnly = state.flag(QStringLiteral("BilledOnly"));
    ignoreDates = state.flag(QStringLiteral("IgnoreDates"));
}

QStringList viewFilterLines(db::Database &db, const ViewFilter &f)
{
    QStringList lines;
    const auto name = [&](const QString &label, const QString &table, const QString &field, int id,
                          const QString &where = QString()) {
        // An id of zero or less sets no filter, so it adds no line.
        if (id <= 0)
            return;
        if (const std::optional<QString> n = masterName(db, table, field, id, where))
            lines << label + QLatin1Char('=') + *n;
    };
    name(f.partyLabel, f.partyTable, f.partyNameField, f.partyId);
    name(QStringLiteral("Client"), QStringLiteral("Clients"), QStringLiteral("CltName"), f.cltId,
         QStringLiteral("COALESCE(Active, 0) <> 0"));
    name(QStringLiteral("Project"), QStringLiteral("Jobs"), QStringLiteral("JobName"), f.jobId);
    if (f.unbilledOnly)
        lines << (f.ignoreDates ? QStringLiteral("UNBILLED ONLY/IGNORE DATES") : QStringLiteral("UNBILLED ONLY"));
    if (f.billedOnly)
        lines << QStringLiteral("BILLED ONLY");
    return lines;
}
