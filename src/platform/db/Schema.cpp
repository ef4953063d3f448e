/*
 * Finds table and column definitions by case-insensitive name and turns them into SQLite DDL and
 * insert text. Lookups in TableDef and Schema are linear and return the first match, and
 * Schema::require turns a miss into a DbError. Identifiers are double-quoted with any embedded
 * quotes doubled, and fitToWidths cuts over-long text values to a CHARACTER column's width.
 */
#include "platform/db/Schema.h"

#include "platform/core/Errors.h"

namespace db {

const ColumnDef *TableDef::column(const QString &n) const
{
    const int i = columnIndex(n);
    // Returns a pointer into columns, which stays valid only while that list is unchanged.
    return i < 0 ? nullptr : &columns[i];
}

int TableDef::columnIndex(const QString &n) const
{
    for (int i = 0; i < columns.size(); ++i)
        if (columns[i].name.compare(n, Qt::CaseInsensitive) == 0)
            return i;
    return -1;
}

QStringList TableDef::columnNames() const
{
    QStringList names;
    for (const ColumnDef &c : columns)
        names << c.name;
    return names;
}

void Schema::add(TableDef table)
{
    // Tables are appended without a duplicate check; a lookup finds the first table of a given
    // name.
    m_tables.append(std::move(table));
}

const TableDef *Schema::table(const QString &name) const
{
    for (const TableDef &t : m_tables)
        if (t.name.compare(name, Qt::CaseInsensitive) == 0)
            return &t;
    return nullptr;
}

const TableDef &Schema::require(const QString &name) const
{
    const TableDef *t = table(name);
    if (!t)
        throw DbError(QStringLiteral("Unknown table %1").arg(name));
    return *t;
}

QString sqlTypeFor(const ColumnDef &c)
{
    // Money and Boolean are stored as INTEGER and dates and times as TEXT; AutoInc becomes
    // SQLite's autoincrementing integer key.
    switch (c.type) {
    case ColType::AutoInc: return QStringLiteral("INTEGER PRIMARY KEY AUTOINCREMENT");
    case ColType::Integer: return QStringLiteral("INTEGER");
    case ColType::Float: return QStringLiteral("REAL");
    case ColType::Money: return QStringLiteral("INTEGER");
    case ColType::Boolean: return QStringLiteral("INTEGER");
    case ColType::Date:
    case ColType::Time:
    case ColType::Timestamp:
    case ColType::Char:
    case ColType::Memo: return QStringLiteral("TEXT");
    }
    // A value outside the listed types falls back to TEXT.
    return QStringLiteral("TEXT");
}

QString sqliteIndexName(const QString &table, const QString &index)
{
    // Example: table Orders and index ByDate give Orders_ByDate, keeping index names of different
    // tables apart.
    return table + QLatin1Char('_') + index;
}

QString quoteIdentifier(const QString &ident)
{
    QString s = ident;
    // Example: a"b becomes "a""b".
    s.replace(QLatin1Char('"'), QLatin1String("\"\""));
    return QLatin1Char('"') + s + QLatin1Char('"');
}

QStringList createTableStatements(const TableDef &t)
{
    QStringList cols;
    for (const ColumnDef &c : t.columns)
        cols << quoteIdentifier(c.name) + QLatin1Char(' ') + sqlTypeFor(c);
    QStringList out;
    out << QStringLiteral("CREATE TABLE %1 (%2)").arg(quoteIdentifier(t.name), cols.join(QStringLiteral(", ")));
    for (const IndexDef &ix : t.indexes)
        out << QStringLiteral("CREATE INDEX %1 ON %2 (%3)")
                   .arg(quoteIdentifier(sqliteIndexName(t.name, ix.name)), quoteIdentifier(t.name), quoteIdentifier(ix.column));
    return out;
}

QString dropTableStatement(const TableDef &t)
{
    return QStringLiteral("DROP TABLE IF EXISTS %1").arg(quoteIdentifier(t.name));
}

QString insertStatement(const QString &table, const Record &r)
{
    // An empty record inserts a row of defaults.
    if (r.count() == 0)
        return QStringLiteral("INSERT INTO %1 DEFAULT VALUES").arg(quoteIdentifier(table));
    QStringList names;
    QStringList marks;
    for (const QString &n : r.fieldNames()) {
        names << quoteIdentifier(n);
        marks << QStringLiteral("?");
    }
    return QStringLiteral("INSERT INTO %1 (%2) VALUES (%3)")
        .arg(quoteIdentifier(table), names.join(QStringLiteral(", ")), marks.join(QStringLiteral(", ")));
}

void fitToWidths(const TableDef &t, Record *r)
{
    for (int i = 0; i < r->count(); ++i) {
        const ColumnDef *c = t.column(r->fieldName(i));
        // Only CHARACTER columns with a positive width are cut; unknown fields, other types and
        // width 0 are left as they are.
        if (!c || c->type != ColType::Char || c->width <= 0)
            continue;
        const QVariant v = r->value(i);
        // Example: with width 5, "Hello world" becomes "Hello"; values that are not strings are
        // untouched.
        if (v.metaType().id() == QMetaType::QString && v.toString().size() > c->width)
            r->setValue(i, v.toString().left(c->width));
    }
}

} // namespace db
