#pragma once

#include <QString>

namespace db {

// The program's one string order, used by SQL sorts, memory sorts and group
// breaks alike: Unicode code-point order, case-sensitive. It is what SQLite's
// default BINARY collation gives on UTF-8 text, so ORDER BY needs no COLLATE
// clause and memory agrees with it. Returns <0, 0 or >0.
int compareText(const QString &a, const QString &b);

} // namespace db
