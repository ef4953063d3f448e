#include "time/HoursRounding.h"

#include "app/KVAcctUtils.h"
#include "platform/core/Formats.h"

#include <cmath>

namespace {
constexpr int MinutesPerDay = 24 * 60;
constexpr int MinutesPerHalfDay = 12 * 60;
} // namespace

int MinutesFromHours(double hours)
{
    // Totals are built from whole minutes, so the nearest minute is the
    // exact one; truncating would turn 1 + 1/60 hours into 1:00.
    return int(std::lround(hours * 60.0));
}

QString HoursMinutesText(int minutes)
{
    const int h = minutes / 60;
    const int m = minutes % 60;
    return QString::number(h).rightJustified(2, QLatin1Char('0')) + QLatin1Char(':')
           + QString::number(m).rightJustified(2, QLatin1Char('0'));
}

RoundedHours RoundWorkedMinutes(int minutes, int roundingFlag, int empRoundingFlag)
{
    RoundedHours r;
    r.noHours = RoundMinutes(minutes, roundingFlag) / 60.0;
    r.noHoursStr = FormatHours(r.noHours);
    r.empNoHours = RoundMinutes(minutes, empRoundingFlag) / 60.0;
    return r;
}

std::optional<RoundedHours> ApplyHoursRounding(std::optional<double> totalHours, int roundingFlag,
                                               int empRoundingFlag)
{
    if (!totalHours)
        return std::nullopt;
    const int minutes = MinutesFromHours(*totalHours);
    if (minutes == 0)
        return std::nullopt;
    return RoundWorkedMinutes(minutes, roundingFlag, empRoundingFlag);
}

ElapsedTime ComputeElapsedTime(QTime start, QTime end)
{
    ElapsedTime r;
    const int s = start.hour() * 60 + start.minute();
    const int e = end.hour() * 60 + end.minute();
    int minutes = e - s;
    if (s > e) {
        // An end of 00:xx after a start of 12:xx is not an afternoon time on
        // any clock (read so, 12:30 to 00:10 would come out negative): like an
        // hour past 12 on either side, it means the pair ran past midnight.
        const bool pastMidnight = start.hour() > 12 || end.hour() > 12
                                  || (start.hour() == 12 && end.hour() == 0);
        if (pastMidnight) {
            minutes = e + MinutesPerDay - s;
        } else {
            minutes = e + MinutesPerHalfDay - s;
            r.correctedEnd = end.addSecs(12 * 3600);
        }
    }
    r.totalMinutes = minutes;
    r.hours = minutes / 60;
    r.minutes = minutes % 60;
    r.duration = QTime(r.hours, r.minutes);
    r.decimalHours = r.hours + r.minutes / 60.0;
    return r;
}

StartStopTotals SumStartStopTimes(const QList<PairHours> &pairs)
{
    StartStopTotals t;
    int minutes = 0;
    for (const PairHours &p : pairs) {
        if (p.hours)
            t.totalHours += *p.hours;
        if (p.duration && p.duration->isValid())
            minutes += p.duration->hour() * 60 + p.duration->minute();
    }
    t.totalDuration = HoursMinutesText(minutes);
    return t;
}

TimerDuration ComputeTimeLogDurationFromTimer(qint64 seconds, int roundingFlag, int empRoundingFlag)
{
    TimerDuration r;
    r.debugLines << QStringLiteral("ComputeTimeLogDurationFromTimer")
                 << QStringLiteral("#Seconds=") + QString::number(seconds);
    if (seconds <= 0)
        return r;
    // A run of N seconds counts N seconds: every started minute, nothing more.
    const int minutes = int((seconds + 59) / 60);
    r.debugLines << QStringLiteral("#Hours=") + QString::number(minutes / 60)
                 << QStringLiteral("#Minutes=") + QString::number(minutes % 60);
    r.hoursSet = true;
    r.totalDuration = HoursMinutesText(minutes);
    r.debugLines << QStringLiteral("TimeDtlMemTotalDuration.Value=") + r.totalDuration;
    r.hours = RoundWorkedMinutes(minutes, roundingFlag, empRoundingFlag);
    r.debugLines << QStringLiteral("TimeDtlMemRoundedDuration.Value=") + r.hours.noHoursStr;
    r.durationMinutes = minutes;
    return r;
}
