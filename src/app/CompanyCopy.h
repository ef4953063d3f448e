#pragma once

#include <QString>
#include <QStringList>
#include <functional>

namespace db {
class Database;
class Schema;
} // namespace db

namespace companycopy {

// Copies every table of `schema` that `from` holds into `to`, on either
// engine: each table made from the registry in `to`'s types, then every row
// with its keys as they are (generated keys go on after the highest). `from`
// is read as one snapshot while others may write to it; `to` is written in
// one transaction, so it gets all of the tables or none. The columns copied
// are the registry's that `from` has. `progress` hears each table's name
// and whether `from` held it. Returns the tables copied; throws DbError.
QStringList copyTables(db::Database &from, db::Database &to, const db::Schema &schema,
                       const std::function<void(const QString &table, bool held)> &progress = {});

} // namespace companycopy
