#pragma once

#include "platform/db/FolderDatabase.h"
#include "platform/db/Record.h"

#include <QVariantList>
#include <functional>
#include <optional>

namespace db { class Database; }

// A reference table as the selection lists of the editors see it, with a
// current row: the defaulting rules read the current row, and code that
// stores an id moves the current row to that id first.
//
// The list holds each row's key and name, which is what a list shows; the
// whole row is read when the current row is asked for, so that opening a
// list of thousands of clients does not read every column of every client.
class MasterList
{
public:
    // `nameField` is the column the list shows and is ordered by.
    MasterList(QString table, QString nameField);

    // Reads the rows that pass `where` (bound parameters), in list order.
    // The current row is the first one, or none.
    // A row asked for later is read through `db`: given the owner of the
    // company's connection, from the connection open then.
    void open(db::DatabaseRef db, const QString &where = QString(), const QVariantList &params = {});
    void close();
    bool isOpen() const { return m_open; }
    const QString &table() const { return m_table; }
    const QString &nameField() const { return m_nameField; }

    // Each row's ID and name field.
    const RecordSet &rows() const { return m_rows; }
    // Every row's ID, each followed by a comma: equal while the list holds the same rows.
    QString idList() const;
    bool locate(int id);            // false (and no current row) when absent
    bool hasCurrent() const { return m_current >= 0; }
    int currentId() const { return hasCurrent() ? m_rows.at(m_current).id(QStringLiteral("ID")) : 0; }
    // The current row with every column, as stored when first asked for; an
    // empty record when there is none.
    const Record &current() const;

private:
    QString m_table;
    QString m_nameField;
    std::optional<db::DatabaseRef> m_db;
    RecordSet m_rows;
    int m_current = -1;
    bool m_open = false;
    Record m_empty;
    // The whole rows read so far, by id.
    mutable QHash<int, Record> m_whole;
};

// The name of one row of a reference table, read alone by its id (a view's
// filter text names one client without reading the client list); nothing
// when no row of that id passes `where`.
std::optional<QString> masterName(db::Database &db, const QString &table, const QString &nameField, int id,
                                  const QString &where = QString());

// What a list view's filter text says, line by line: the employee (or
// vendor), the client, the project and the billed state. Each name is read
// by its id when the text is made; a client is named only while it is
// active (an inactive one still restricts the rows).
struct ViewFilter
{
    QString partyTable;     // "Employee" or "Vendors"
    QString partyNameField; // "EmpName" or "VenName"
    QString partyLabel;     // "Employee" or "Vendor"
    int partyId = 0, cltId = 0, jobId = 0;
    bool unbilledOnly = false, billedOnly = false, ignoreDates = false;

    // The filter of a view's state record: the party's id in
    // `partyIdField`, the client, the project and the billed flags.
    void readFrom(const Record &state, const QString &partyIdField);
};
QStringList viewFilterLines(db::Database &db, const ViewFilter &filter);
