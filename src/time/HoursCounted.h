#pragma once

#include <QString>

// What a total of time logs' hours counts. A non-hourly task's quantity (the
// 1.00 of a flat fee) is no hours, though its amount is billed and summed
// like any other; a log whose flag is not set (NULL) is hourly. Every total
// of hours follows this: the Time Logs view, the time-log listings, the
// client and employee recaps.
inline double CountedHours(bool nonHourly, double hours)
{
    return nonHourly ? 0.0 : hours;
}
// The same as an SQL expression over a TimeLog row, for sums the engine
// makes: `hoursColumn` where TimeLog.NonHourly is not set, else 0.
QString CountedHoursSql(const QString &hoursColumn = QStringLiteral("TimeLog.NoHoursBilled"));
