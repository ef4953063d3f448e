#pragma once

#include "platform/core/Errors.h"

#include <QString>

namespace db {

// Where a field sits in a record, a row or a table (anything with indexOf),
// for loops that read many rows by position: a name that is not there is a
// DbError at once rather than a wrong column.
template <class Fields>
int fieldAt(const Fields &fields, const char *name)
{
    const int at = fields.indexOf(QString::fromLatin1(name));
    if (at < 0)
        throw DbError(QStringLiteral("Field '%1' not found.").arg(QString::fromLatin1(name)));
    return at;
}

} // namespace db
