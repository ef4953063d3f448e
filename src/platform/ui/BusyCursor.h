#pragma once

#include <QElapsedTimer>

#include <functional>

namespace ui {

// The hourglass for the length of a long operation. Each guard pushes the
// wait cursor on the application's cursor stack and pops its own entry, so
// nested operations restore exactly what was there before them.
class BusyCursor
{
public:
    BusyCursor();
    ~BusyCursor();
    BusyCursor(const BusyCursor &) = delete;
    BusyCursor &operator=(const BusyCursor &) = delete;
    // Pops early; the destructor then does nothing.
    void restore();

private:
    bool m_active = true;
};

// A long read on the program's one thread (a view reading years of rows):
// the hourglass from its start, and a breath, called as the rows come in,
// that lets the event loop run every few hundredths of a second so that
// every window paints meanwhile. What the person types or clicks waits
// for the read's end, as it waits for a long report's layout: nothing is
// to be worked, and the window being filled not closed, while it runs.
class BusyLoad : public BusyCursor
{
public:
    BusyLoad();
    void breathe();
    std::function<void()> breather()
    {
        return [this] { breathe(); };
    }
    // How often the event loop ran, and the longest stretch between two
    // runs (from the start to the end), in milliseconds.
    int turns() const { return m_turns; }
    qint64 longestStretchMs() const;

private:
    QElapsedTimer m_clock;
    qint64 m_lastTurn = 0;
    qint64 m_longest = 0;
    int m_turns = 0;
};

} // namespace ui

// The paired calls for code that cannot hold a guard across its steps; every
// SetHourglassCursor needs its own RestoreCursor. A RestoreCursor without a
// pending SetHourglassCursor does nothing.
void SetHourglassCursor();
void RestoreCursor();
