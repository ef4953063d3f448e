#pragma once

#include "platform/db/Record.h"

#include <QVariantList>
#include <functional>

namespace db { class Database; }

// A reference table read into memory with a current row, as the selection
// lists of the editors see it: the defaulting rules read the current row, and
// code that stores an id moves the current row to that id first.
class MasterList
{
public:
    MasterList(QString table, QString orderBy);

    // Reads the rows that pass `where` (bound parameters), in list order.
    // The current row is the first one, or none.
    void open(db::Database &db, const QString &where = QString(), const QVariantList &params = {});
    void close();
    bool isOpen() const { return m_open; }
    const QString &table() const { return m_table; }

    const RecordSet &rows() const { return m_rows; }
    bool locate(int id);            // false (and no current row) when absent
    // Like locate, reading the rows again (as last opened) when the id is
    // not among them: a row added since the list was read is found.
    bool locateFresh(db::Database &db, int id);
    bool hasCurrent() const { return m_current >= 0; }
    int currentId() const { return hasCurrent() ? current().id(QStringLiteral("ID")) : 0; }
    // The current row; an empty record when there is none.
    const Record &current() const;

private:
    QString m_table;
    QString m_orderBy;
    RecordSet m_rows;
    QString m_where;
    QVariantList m_params;
    int m_current = -1;
    bool m_open = false;
    Record m_empty;
};
