/*
 * Records which tables a view read and a mark of their state, so later calls can tell whether they
 * were written since. watch sets the database getter and the tables; beginRead takes a mark before
 * reading, and read stores the criteria with that mark, or a fresh one when beginRead was not
 * called. dataChanged compares the tables with the mark, and tookWrite moves the mark on when only
 * the given write changed them.
 */
#include "platform/ui/ShownFor.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"

namespace ui {

void ShownFor::watch(std::function<db::Database &()> database, QStringList tables)
{
    m_database = std::move(database);
    m_tables = std::move(tables);
}

db::Database *ShownFor::database() const
{
    // Before watch there is no getter and so no database.
    if (!m_database)
        return nullptr;
    try {
        return &m_database();
    } catch (const KorvelError &) {
        // No company open: nothing to vouch for.
        return nullptr;
    }
}

db::TablesMark ShownFor::takeMark() const
{
    db::Database *db = database();
    if (!db)
        return {};
    try {
        return db->tablesMark(m_tables);
    } catch (const KorvelError &) {
        // The read itself says what failed; the mark vouches for nothing.
        return {};
    }
}

void ShownFor::beginRead()
{
    m_begun = takeMark();
}

void ShownFor::read(const QVariantList &criteria)
{
    m_criteria = criteria;
    m_read = true;
    // A mark taken before the read began is preferred over one taken now; it is used once and
    // dropped.
    m_mark = m_begun ? std::move(*m_begun) : takeMark();
    m_begun.reset();
}

bool ShownFor::dataChanged() const
{
    if (!m_read || !m_database)
        return false;
    db::Database *db = database();
    // A database that can no longer be reached after a read counts as changed.
    if (!db)
        return true;
    try {
        return !db->tablesUnchangedSince(m_mark);
    } catch (const KorvelError &) {
        // A check that fails also counts as changed, so the view reads again.
        return true;
    }
}

bool ShownFor::tookWrite(const db::WriteSpan &write)
{
    db::Database *db = m_read ? database() : nullptr;
    if (!db)
        return false;
    try {
        const db::TablesMark now = db->tablesMark(m_tables);
        // Any change besides the write keeps the old mark, so dataChanged still reports it.
        if (!db::Database::changedOnlyBy(m_mark, now, write))
            return false;
        m_mark = now;
        return true;
    } catch (const KorvelError &) {
        return false;
    }
}

} // namespace ui
