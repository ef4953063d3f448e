#pragma once

#include "platform/db/Record.h"
#include "platform/db/Server.h"

#include <QString>
#include <QStringList>
#include <QVector>

namespace db {

// Logical column types of the company tables; see docs/ARCHITECTURE.md for
// how each is stored in SQLite.
enum class ColType { AutoInc, Integer, Float, Money, Boolean, Date, Time, Timestamp, Char, Memo };

struct ColumnDef
{
    QString name;
    ColType type = ColType::Integer;
    int width = 0;          // characters, for Char
    bool secret = false;    // never shown unmasked (passwords)
};

struct IndexDef
{
    QString name;   // as the program names it; the SQLite name is Table_Name
    QString column;
    QStringList moreColumns;  // after `column`, for an index that answers a query alone
    // A partial index holds only the rows this SQL condition (unquoted
    // column names, both engines) is true for; a query uses it only when
    // its WHERE says the same condition word for word.
    QString where;

    QStringList columns() const { return QStringList{column} + moreColumns; }
};

struct TableDef
{
    QString name;
    QVector<ColumnDef> columns;
    QVector<IndexDef> indexes;
    QVector<Record> seedRows;    // written when the table is created
    QString createFailMessage;   // raised when creating the table fails
    int userMajorVersion = 0;

    const ColumnDef *column(const QString &name) const;
    int columnIndex(const QString &name) const;
    QStringList columnNames() const;
};

// A set of table definitions in creation order.
class Schema
{
public:
    void add(TableDef table);
    const QVector<TableDef> &tables() const { return m_tables; }
    const TableDef *table(const QString &name) const; // case-insensitive
    const TableDef &require(const QString &name) const;

private:
    QVector<TableDef> m_tables;
};

QString sqlTypeFor(const ColumnDef &c, Engine engine = Engine::SQLite);
// A table or column name as a double-quoted SQL identifier, in lower case:
// SQLite matches names in any case, and on the server every name is stored
// in lower case, as the unquoted names of the program's SQL are read there.
QString quoteIdentifier(const QString &ident);
QString sqliteIndexName(const QString &table, const QString &index);
// CREATE INDEX for one index of a table, names in lower case as
// quoteIdentifier writes them (SQLite matches index names in any case).
QString createIndexStatement(const TableDef &t, const IndexDef &ix, bool ifNotExists = false);
// CREATE TABLE followed by its CREATE INDEX statements (and, on the server,
// the trigger that keeps a generated key above keys given explicitly, and
// the one that counts the table's writes).
QStringList createTableStatements(const TableDef &t, Engine engine = Engine::SQLite);
// What the server's tables need before any is created (run once per schema;
// harmless to run again).
QStringList serverSchemaStatements();
// The server's count of the statements that wrote each table (what
// Database::tablesMark reads): its table and the function its triggers
// call (run once per schema; harmless to run again), and the trigger of
// one table.
QStringList serverChangeCountStatements();
QString changeCountTrigger(const QString &table);
QString dropTableStatement(const TableDef &t);
// INSERT with one bound placeholder per field of the record.
QString insertStatement(const QString &table, const Record &r);

// Cuts text longer than its column's width, as the engine did on save: for
// rows the program writes itself (sample data, templates, copies).
void fitToWidths(const TableDef &t, Record *r);
// Refuses a record holding a text longer than its column's width
// (EntryRefusedError, naming the column), so that what a user typed is
// stored whole or not at all, never cut without a word.
void requireWidths(const TableDef &t, const Record &r);

} // namespace db
