#include "time/MasterList.h"

#include "platform/db/Database.h"

MasterList::MasterList(QString table, QString orderBy)
    : m_table(std::move(table)), m_orderBy(std::move(orderBy))
{
}

void MasterList::open(db::Database &db, const QString &where, const QVariantList &params)
{
    QString sql = QStringLiteral("SELECT * FROM %1").arg(m_table);
    if (!where.isEmpty())
        sql += QStringLiteral(" WHERE ") + where;
    if (!m_orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + m_orderBy;
    m_rows = db.query(sql, params);
    m_where = where;
    m_params = params;
    m_current = m_rows.isEmpty() ? -1 : 0;
    m_open = true;
}

void MasterList::close()
{
    m_rows.clear();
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
    m_current = -1;
    return false;
}

bool MasterList::locateFresh(db::Database &db, int id)
{
    if (locate(id) || !m_open)
        return hasCurrent();
    open(db, m_where, m_params);
    return locate(id);
}

const Record &MasterList::current() const
{
    return m_current >= 0 ? m_rows.at(m_current) : m_empty;
}
