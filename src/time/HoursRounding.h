#pragma once

#include <QList>
#include <QString>
#include <QStringList>
#include <QTime>
#include <optional>

// Hour arithmetic of a time log: start/stop pairs, their totals, rounding of
// a total by the billing and employee codes, and timer runs. Everything is
// counted in whole minutes or whole seconds; hours are only formed at the end
// as minutes / 60, so no value loses a minute to floating-point truncation.

// Billing and employee hours of one rounded total.
struct RoundedHours
{
    double noHours = 0;    // by the time log's RoundingFlag
    QString noHoursStr;    // noHours as FormatHours shows it ("1.0833")
    double empNoHours = 0; // by its EmpRoundingFlag
};

// The elapsed time of one start/stop pair.
struct ElapsedTime
{
    int totalMinutes = 0;
    int hours = 0;   // whole hours of totalMinutes
    int minutes = 0; // the rest, 0 to 59
    QTime duration;  // hours:minutes as a time of day
    double decimalHours = 0;
    // Set when an end that reads earlier than the start was taken as an
    // afternoon time (09:00 to 01:00 is 09:00 to 13:00): the end to store, in
    // every pair alike, so that the stored pair reads as it was counted.
    std::optional<QTime> correctedEnd;
};

// What one pair contributes to the totals; either part may be unset.
struct PairHours
{
    std::optional<double> hours;
    std::optional<QTime> duration;
};

struct StartStopTotals
{
    double totalHours = 0;
    QString totalDuration; // "hh:mm", hours may run past 99 ("123:40")
};

// A stopped timer's seconds turned into the time log's values.
struct TimerDuration
{
    // False for a run of no seconds: then only durationMinutes (0) is written.
    bool hoursSet = false;
    QString totalDuration; // "hh:mm" of the whole minutes
    RoundedHours hours;
    int durationMinutes = 0; // stored back into the log's Duration
    QStringList debugLines;  // for the debug log, in order
};

// Total hours (from the start/stop pairs) rounded by both codes; nothing
// when there is no total or it comes to no minutes.
std::optional<RoundedHours> ApplyHoursRounding(std::optional<double> totalHours, int roundingFlag,
                                               int empRoundingFlag);
// Whole minutes of work rounded by both codes.
RoundedHours RoundWorkedMinutes(int minutes, int roundingFlag, int empRoundingFlag);
// Start and end are set times of day; seconds do not count. An end earlier
// than the start is read as an afternoon time when both hours are 12 or less
// (09:00 to 01:00 ends at 13:00), else as the next day (22:00 to 02:00,
// 12:30 to 00:10).
ElapsedTime ComputeElapsedTime(QTime start, QTime end);
// Totals over the pairs that are set (five in a time log).
StartStopTotals SumStartStopTimes(const QList<PairHours> &pairs);
// Seconds of a timer run: every started minute counts, at least one.
TimerDuration ComputeTimeLogDurationFromTimer(qint64 seconds, int roundingFlag, int empRoundingFlag);
// Whole minutes in decimal hours, to the nearest minute.
int MinutesFromHours(double hours);
// "hh:mm" of whole minutes, hours with at least two digits.
QString HoursMinutesText(int minutes);
