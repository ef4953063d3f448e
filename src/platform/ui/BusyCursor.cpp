#include "platform/ui/BusyCursor.h"

#include <QApplication>

#include <algorithm>

namespace {
// Entries pushed by SetHourglassCursor and not yet restored; guards keep
// their own count, so a stray RestoreCursor cannot pop a guard's entry.
int g_pairedDepth = 0;
} // namespace

namespace ui {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    restore();
}

void BusyCursor::restore()
{
    if (!m_active)
        return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

namespace {
// The event loop runs at most this often during a long read: the windows
// paint some twenty times a second, and the read loses next to nothing.
constexpr int BreatheEveryMs = 40;
} // namespace

BusyLoad::BusyLoad()
{
    m_clock.start();
}

void BusyLoad::breathe()
{
    const qint64 now = m_clock.elapsed();
    if (now - m_lastTurn < BreatheEveryMs)
        return;
    m_longest = std::max(m_longest, now - m_lastTurn);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ++m_turns;
    m_lastTurn = m_clock.elapsed();
}

qint64 BusyLoad::longestStretchMs() const
{
    return std::max(m_longest, m_clock.elapsed() - m_lastTurn);
}

} // namespace ui

void SetHourglassCursor()
{
    ++g_pairedDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void RestoreCursor()
{
    if (g_pairedDepth == 0)
        return;
    --g_pairedDepth;
    QApplication::restoreOverrideCursor();
}
