/*
 * Counts reads under way through nested Reading guards, delays a change seen during a read until
 * the outermost guard ends, and returns freed memory when a view's rows drop sharply.
 */
#include "platform/ui/ViewReadState.h"

#include "platform/core/FreedMemory.h"

#include <QTimer>

namespace ui {

ViewReadState::ViewReadState(std::function<void()> follow, qint64 manyRows, QObject *parent)
    : QObject(parent), m_follow(std::move(follow)), m_manyRows(manyRows)
{
}

ViewReadState::Reading::Reading(ViewReadState &state) : m_state(state)
{
    ++m_state.m_reading;
}

ViewReadState::Reading::~Reading()
{
    if (--m_state.m_reading > 0 || !m_state.m_followPending)
        return;
    // Cleared before posting, so changes told during one read give a single follow.
    m_state.m_followPending = false;
    QTimer::singleShot(0, &m_state, [state = &m_state] { state->m_follow(); });
}

bool ViewReadState::followLater()
{
    if (!reading())
        return false;
    m_followPending = true;
    return true;
}

void ViewReadState::shown(qint64 rows)
{
    // With manyRows 1000 and 5000 held, showing 2000 narrows (2000 < 2500).
    const bool narrowed = m_heldRows > m_manyRows && rows < m_heldRows / 2;
    m_heldRows = rows;
    if (narrowed)
        korvel::giveBackFreedMemory();
}

} // namespace ui
