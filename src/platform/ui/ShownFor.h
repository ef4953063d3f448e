#pragma once

#include "platform/db/TablesMark.h"

#include <QStringList>
#include <QVariantList>

#include <functional>
#include <optional>

namespace db {
class Database;
}

namespace ui {

// What a view last read its rows for (its dates, a client picked) and from
// what: a date or a pick entered as it was, a click into the field and out
// again, reads nothing again, as long as nothing the view reads was written
// since its read (by this program or another). Kept by the read itself, so
// that every way a view reloads (a date stepped, a Refresh) counts.
//
// The one rule every open view that skips reads goes by: what it shows is a
// cache, good while its criteria and the tables it reads are as they were
// at its read (db::TablesMark).
class ShownFor
{
public:
    // The view's rows come from `tables` of the database `database` gives
    // at each use (the company opened again is another connection).
    void watch(std::function<db::Database &()> database, QStringList tables);

    // A read for `criteria` begins: what it reads stands as the tables stand
    // now. Called before the read's first statement, so that a write made
    // while it reads counts as one made after it.
    void read(const QVariantList &criteria);
    // For a read that counts as shown only once it went through: the mark
    // is taken now, at its start, and read() after it takes that mark.
    void beginRead();
    bool readBegun() const { return m_begun.has_value(); }
    // The criteria alone, the tables' mark kept (rows made again from what
    // was read, not read again).
    void keepRead(const QVariantList &criteria)
    {
        m_criteria = criteria;
        m_read = true;
    }

    // Whether a read for `criteria` would show something else than the
    // rows shown: other criteria, or a table read written since.
    bool differs(const QVariantList &criteria) const { return !m_read || criteria != m_criteria || dataChanged(); }
    // Whether a table the view reads was written since its read (false
    // before the first read, and for a view that watches none).
    bool dataChanged() const;
    bool hasRead() const { return m_read; }

    // A write of the view's own tables (`write`, a row saved) is put in
    // place without a read: true, and the read counts as made now, when
    // that write was the only one to the tables since the read (another
    // program's writes to other tables aside); false when anything else
    // was written to them (the view then reads again).
    bool tookWrite(const db::WriteSpan &write);

private:
    db::Database *database() const;
    std::function<db::Database &()> m_database;
    QStringList m_tables;
    db::TablesMark m_mark;
    db::TablesMark takeMark() const;
    std::optional<db::TablesMark> m_begun;
    QVariantList m_criteria;
    bool m_read = false;
};

} // namespace ui
