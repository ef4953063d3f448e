/*
 * Splits a date range into consecutive stretches of days, trimmed to the first and last days that
 * have a time log. It also orders group levels the way the statements sort them.
 */
#include "views/TimeLogStretches.h"

#include "platform/db/Collation.h"
#include "platform/db/Database.h"
#include "platform/db/Record.h"

#include <algorithm>

namespace {
QDate dayOf(db::Database &db, const QString &sql, QDate day)
{
    const QVariant v = db.scalar(sql, {day});
    // A NULL result means there is no time log on that side of the day.
    return v.isNull() ? QDate() : db::dateFromText(v.toString().left(10));
}
} // namespace

QVector<std::pair<QDate, QDate>> TimeLogStretches(db::Database &db, QDate from, QDate thru, int days)
{
    const QDate zero(1899, 12, 30);
    if (!from.isValid())
        from = zero;
    if (!thru.isValid())
        thru = zero;
    QVector<std::pair<QDate, QDate>> out;
    if (thru < from)
        return out;
    const QDate first = dayOf(db, QStringLiteral("SELECT MIN(LogDate) FROM TimeLog WHERE LogDate >= ?"), from);
    const QDate last = dayOf(db, QStringLiteral("SELECT MAX(LogDate) FROM TimeLog WHERE LogDate <= ?"), thru);
    if (!first.isValid() || !last.isValid())
        return out;
    from = std::max(from, first);
    thru = std::min(thru, last);
    days = std::max(1, days);
    // Example: Jan 1 to Feb 10 with 31 days gives Jan 1–Jan 31, then Feb 1–Feb 10.
    for (QDate start = from; start <= thru; start = start.addDays(days))
        out.append({start, std::min(thru, start.addDays(days - 1))});
    return out;
}

int compareGroupLevels(const GroupLevel &a, const GroupLevel &b)
{
    // NULL names sort first, then names by db::compareText. Within equal names, NULL ids come
    // first, then ids in ascending order.
    if (a.nullName != b.nullName)
        return a.nullName ? -1 : 1;
    if (const int c = db::compareText(a.name, b.name))
        return c;
    if (a.nullId != b.nullId)
        return a.nullId ? -1 : 1;
    return a.id < b.id ? -1 : a.id > b.id ? 1 : 0;
}
