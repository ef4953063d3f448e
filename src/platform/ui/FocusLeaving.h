#pragma once

#include <Qt>

namespace ui {

// The focus going to another window (a message, a dialog), to a popup (a
// list's drop-down, a menu) or to the menu bar (Alt, Alt+letter, F10) comes
// back to the field when that closes: the field is not left, and nothing
// that leaving it does (settling a date, reading a view again) is done.
// Reading a view again there would stand between the person and the menu:
// after a read that failed, Alt+F said the failure again instead of
// opening the File menu.
inline bool focusLeavesTheField(Qt::FocusReason reason)
{
    return reason != Qt::ActiveWindowFocusReason && reason != Qt::PopupFocusReason
        && reason != Qt::MenuBarFocusReason;
}

} // namespace ui
