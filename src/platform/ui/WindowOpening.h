#pragma once

#include <QList>
#include <QPoint>
#include <QRect>

class QWidget;

// What every dialog and window does as it opens: the first field takes the
// keyboard (so the first keys typed are not lost), and a window of its own
// comes up over the main window rather than wherever the system puts it.
namespace ui {

// A control a person types into or chooses with: an editable text, date or
// number field, a list, a check box or radio button, a grid. Buttons, links
// and read-only fields are not.
bool isEntryField(const QWidget *w);
// The first entry field of `window` in tab order that can take the focus
// now, or none.
QWidget *firstEntryField(QWidget *window);
// Gives the first entry field the focus, ready for typing (its text
// selected), unless the window already chose a control of its own. Works
// on a window not yet shown: the field takes the focus when it appears.
void focusFirstField(QWidget *window);
// Gives `field` the focus with its text selected, so that what is typed
// next replaces it: where a command sends the user back to mend a value.
void focusForTyping(QWidget *field);
// Places a top-level window centred on the program's main window (on the
// screen when there is none), keeping it on that screen.
void centreOnMainWindow(QWidget *window);
// Where a window whose frame would be `wanted` goes so that the windows
// already open (their frames `open`) are still seen: `wanted`'s corner when
// it lies over none of their title bars (`step` high), else stepped down
// and right by `step` until it does, within `room`; from `room`'s corner on
// where the steps reach its edge. Where no place is clear, a step on from
// the last of `open` (they come in the order they opened), wrapping within
// `room`, and on past any window whose corner is there already.
QPoint placeClearOf(const QRect &wanted, const QList<QRect> &open, const QRect &room, int step);
// Opens a window of its own: owned by the main window, so that it stays in
// front of it (and is still reached from the task list, and closes with
// it); centred on it, and offset from the windows of their own already
// there; its first field focused, shown in front. A window already shown
// only comes to the front.
void showWindow(QWidget *window);
// The width a window needs for its title to read whole in a window
// manager's title bar: the caption in a bold face, the icon and the
// buttons beside it.
int captionWidth(const QWidget *window);
// Widens a window whose width cuts its caption. Every dialog and window of
// its own goes through here as it shows (an application event filter).
void widenForCaption(QWidget *window);

} // namespace ui
