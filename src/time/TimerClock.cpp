/*
 * Supplies the real clock for timers, plus the arithmetic that turns run readings into seconds and
 * seconds into hh:mm:ss text.
 */
#include "time/TimerClock.h"

#include <QElapsedTimer>

TimerClock TimerClock::system()
{
    // Started on the first call and shared by every clock returned, so all elapsed readings have
    // one origin.
    static QElapsedTimer started = [] {
        QElapsedTimer t;
        t.start();
        return t;
    }();
    return {[] { return started.elapsed(); }, [] { return QDateTime::currentDateTime(); }};
}

qint64 TimerRunMs(qint64 startMs, qint64 nowMs)
{
    return nowMs > startMs ? nowMs - startMs : 0;
}

qint64 TimerSeconds(qint64 totalMs)
{
    // Rounds up: 4001 ms gives (4001 + 999) / 1000 = 5.
    return totalMs > 0 ? (totalMs + 999) / 1000 : 0;
}

QString TimerDurationText(qint64 totalSeconds)
{
    const qint64 s = qMax<qint64>(0, totalSeconds);
    return QStringLiteral("%1:%2:%3")
        .arg(s / 3600, 2, 10, QLatin1Char('0'))
        .arg((s % 3600) / 60, 2, 10, QLatin1Char('0'))
        .arg(s % 60, 2, 10, QLatin1Char('0'));
}
