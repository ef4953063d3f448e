#pragma once

#include <QDateTime>
#include <QString>
#include <functional>

// Where a timer reads the time: a monotonic millisecond count for elapsed
// time (a change of the wall clock never adds or loses time), and the local
// date and time for what the user sees ("Started at", start/stop times).
// Tests put a clock of their own in place so that no test has to wait.
struct TimerClock
{
    std::function<qint64()> elapsedMs;
    std::function<QDateTime()> now;

    // A QElapsedTimer started once for the run, and the system clock.
    static TimerClock system();
};

// Milliseconds of a run from its start reading to `nowMs` (never negative).
// A timer adds up the milliseconds of all its runs and only then turns the
// sum into seconds, so pausing and resuming loses nothing.
qint64 TimerRunMs(qint64 startMs, qint64 nowMs);
// The whole seconds a timer counts for its milliseconds: N seconds count N,
// and a second begun counts whole (4.5 s are 5 s).
qint64 TimerSeconds(qint64 totalMs);
// Total seconds as "hh:mm:ss" (3725 gives 01:02:05); hours take more digits
// from 100 on.
QString TimerDurationText(qint64 totalSeconds);
