#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Database;
class Schema;
} // namespace db

namespace companycopy {

// Hears how far a copy is: rows copied so far of all the rows to copy, and
// the table being copied.
using RowProgress = std::function<void(qint64 rowsDone, qint64 rowsTotal, const QString &table)>;

// Copies every table of `schema` that `from` holds into `to`, on either
// engine: each table made from the registry in `to`'s types, with the
// registry's columns that `from` has (an older company stays as old), then every row
// with its keys as they are, and each table's key counter carried over, so
// that a key `from` has given out (even one whose row was deleted since) is
// never given out again in `to`. `from` is read as one snapshot while others
// may write to it; `to` is written in one transaction, so it gets all of the
// tables or none. The columns copied are the registry's that `from` has.
// `progress` hears each table's name and whether `from` held it; `rows`
// hears the total as it is counted (no rows done yet, no table), then the
// rows as they go. Returns the tables copied; throws DbError.
QStringList copyTables(db::Database &from, db::Database &to, const db::Schema &schema,
                       const std::function<void(const QString &table, bool held)> &progress = {},
                       const RowProgress &rows = {});

} // namespace companycopy
