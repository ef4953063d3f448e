#pragma once

#include "platform/db/Schema.h"

#include <QList>
#include <QString>
#include <QVariant>

namespace db {

// Many rows' values of one column as a single bound value for a server
// statement: the text of an array ("{1,NULL,\"it's\"}") that the statement
// casts to the column's array type (`CAST(? AS BIGINT[])`, see
// `arrayType`) and spreads with `unnest`. The server parses one value per
// column instead of a literal and a cast per row and value. Like any bound
// value it reaches the server as a quoted literal; inside it every text is
// quoted again for the array, so no value can end the array or add one.
class ServerArray
{
public:
    // `type` is the logical type of the column the values are for.
    explicit ServerArray(ColType type) : m_type(type) {}

    // Adds a value as Database::exec would store it (a bool as 0/1, a date
    // as its text, Money as ten-thousandths); a null value stays NULL.
    void append(const QVariant &value);
    void append(qint64 value);
    qsizetype size() const { return m_count; }
    bool isEmpty() const { return m_count == 0; }
    // The array's text, the array left empty for the next batch.
    QString take();

    // The server's array type for a column of that logical type.
    static QLatin1String arrayType(ColType type);

private:
    void next();
    ColType m_type;
    QString m_text;
    qsizetype m_count = 0;
};

// Keys as one array of BIGINT (`= ANY(CAST(? AS BIGINT[]))`).
QString serverKeyArray(const QList<qint64> &keys);

} // namespace db
