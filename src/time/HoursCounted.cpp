/*
 * Wraps the given column in a CASE that yields 0 for non-hourly logs.
 */
#include "time/HoursCounted.h"

QString CountedHoursSql(const QString &hoursColumn)
{
    return QStringLiteral("(CASE WHEN COALESCE(TimeLog.NonHourly, 0) <> 0 THEN 0 ELSE %1 END)").arg(hoursColumn);
}
