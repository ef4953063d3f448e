#pragma once

#include <QtGlobal>

struct sqlite3;

namespace db {

// Where a database's stored data stood at one moment (Database::changeMark),
// to learn later that nothing at all was written since: no commit by any
// other connection, no row written by this one (even one rolled back). Rows
// read after taking it are then still stored as they were read. A server
// keeps no such count: its marks never vouch for anything.
struct ChangeMark
{
    sqlite3 *connection = nullptr;
    qint64 othersCommits = -1;
    qint64 ownChanges = -1;
};

} // namespace db
