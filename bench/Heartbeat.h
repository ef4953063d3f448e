#pragma once

#include "BenchStats.h"

#include <QElapsedTimer>
#include <QTimer>

#include <algorithm>

// The longest gap between two turns of the event loop while it lives, in
// each of its phases (a gap counts in the phase it ends in): a timer asking
// to run every millisecond, so that a gap is time in which nothing could
// paint.
class Heartbeat
{
public:
    Heartbeat()
    {
        m_timer.setTimerType(Qt::PreciseTimer);
        m_timer.setInterval(1);
        QObject::connect(&m_timer, &QTimer::timeout, [this] { beat(); });
        m_clock.start();
        m_timer.start();
    }
    void setPhase(int phase) { m_phase = phase; }
    void stop() { beat(); }
    double longestMs(int phase) const { return m_longest[phase]; }
    double clockMs() const { return ms(m_clock); }

private:
    void beat()
    {
        const double now = ms(m_clock);
        m_longest[m_phase] = std::max(m_longest[m_phase], now - m_last);
        m_last = now;
    }

    QTimer m_timer;
    QElapsedTimer m_clock;
    double m_last = 0;
    int m_phase = 0;
    double m_longest[2] = {0, 0};
};
