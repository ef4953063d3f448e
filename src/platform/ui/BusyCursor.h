#pragma once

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

} // namespace ui

// The paired calls for code that cannot hold a guard across its steps; every
// SetHourglassCursor needs its own RestoreCursor. A RestoreCursor without a
// pending SetHourglassCursor does nothing.
void SetHourglassCursor();
void RestoreCursor();
