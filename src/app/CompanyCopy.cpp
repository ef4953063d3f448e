#include "app/CompanyCopy.h"

#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/Schema.h"

namespace companycopy {

namespace {
// Rows go in many to a statement, well under either engine's limit of
// bound values.
constexpr int MaxValuesPerStatement = 20000;
constexpr int MaxRowsPerStatement = 500;

void copyRows(db::Database &from, db::Database &to, const db::TableDef &def, const QStringList &columns)
{
    QStringList quoted;
    for (const QString &c : columns)
        quoted << db::quoteIdentifier(c);
    const QString list = quoted.join(QStringLiteral(", "));
    const RecordSet rows =
        from.query(QStringLiteral("SELECT %1 FROM %2").arg(list, db::quoteIdentifier(def.name)));
    const int perStatement = qMax(1, qMin(MaxRowsPerStatement, MaxValuesPerStatement / int(columns.size())));
    const QString oneRow = QLatin1Char('(') + QStringList(columns.size(), QStringLiteral("?")).join(QLatin1Char(','))
        + QLatin1Char(')');
    for (qsizetype start = 0; start < rows.size(); start += perStatement) {
        const qsizetype end = qMin(rows.size(), start + perStatement);
        QVariantList params;
        params.reserve(int((end - start) * columns.size()));
        for (qsizetype i = start; i < end; ++i)
            for (int c = 0; c < columns.size(); ++c)
                params << rows[i].value(c);
        to.exec(QStringLiteral("INSERT INTO %1 (%2) VALUES %3")
                    .arg(db::quoteIdentifier(def.name), list,
                         QStringList(int(end - start), oneRow).join(QLatin1Char(','))),
                params);
    }
}
} // namespace

QStringList copyTables(db::Database &from, db::Database &to, const db::Schema &schema,
                       const std::function<void(const QString &, bool)> &progress)
{
    QStringList copied;
    db::ReadSnapshot snapshot(from);
    db::Transaction tx(to);
    for (const db::TableDef &def : schema.tables()) {
        const bool held = from.tableExists(def.name);
        if (held) {
            QStringList have;
            for (const QString &c : from.columnNames(def.name))
                have << c.toLower();
            QStringList columns;
            for (const db::ColumnDef &c : def.columns)
                if (have.contains(c.name.toLower()))
                    columns << c.name;
            if (to.tableExists(def.name))
                throw DbError(QStringLiteral("The table %1 is there already.").arg(def.name));
            to.createTable(def);
            if (!columns.isEmpty())
                copyRows(from, to, def, columns);
            copied << def.name;
        }
        if (progress)
            progress(def.name, held);
    }
    tx.commit();
    return copied;
}

} // namespace companycopy
