#include "platform/ui/BusyCursor.h"

#include <QApplication>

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
