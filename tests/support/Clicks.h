#pragma once

#include <QPoint>
#include <Qt>
#include <QString>
#include <QStringList>

class QAbstractItemView;
class QComboBox;
class QLabel;
class QTabWidget;
class QWidget;

// Works widgets the way a person does: by mouse clicks at the place where a
// control or a link is drawn and by keys typed into the focused field. A
// control that is hidden, disabled or not drawn cannot be clicked, so a test
// that goes through here sees what a user would see. Every function returns
// false (and the caller should QVERIFY it) when the thing cannot be reached.
namespace clicks {

// Clicks the centre of a visible, enabled widget (a button, a check box).
bool click(QWidget *w);
// The named child of `root`, which must exist; then click().
bool clickChild(QWidget *root, const QString &objectName);
// A click at `pos` of `w` delivered as the window system delivers one, to
// the window and by it to whatever is drawn there: a window that a modal
// dialog blocks takes nothing, as it takes nothing from a person. False when
// `w` is not on screen.
bool clickThroughWindow(QWidget *w, const QPoint &pos);
// Turns the mouse wheel over `pos` of `w` by `notches` (positive: towards
// the reader, scrolling down), delivered through the window as
// clickThroughWindow delivers a click.
bool wheelThroughWindow(QWidget *w, const QPoint &pos, int notches);

// Where a link of a rich-text label is drawn: found by moving the mouse
// over the label and listening to what the label reports as hovered, so a
// link that is shown as literal markup is never found. The centre of the
// link's area, or a null point.
QPoint anchorPosition(QLabel *label, const QString &href);
// Every link the label draws, in the order found (top to bottom).
QStringList anchors(QLabel *label);
bool clickAnchor(QLabel *label, const QString &href);
// Gives the link from the keyboard alone: Tab from whatever has the focus
// until the keyboard is on the link (at most `tabs` presses), then `key`
// (Return, or Space) on it. False when Tab never reaches it.
bool keyAnchor(QLabel *label, const QString &href, int key = Qt::Key_Return, int tabs = 60);

// Makes `window` (a dialog, a top-level screen) the active window, as the
// user's click on it would, so that focus moves and focus-out rules run as
// they do on a desktop; false when the platform will not activate it.
bool activate(QWidget *window);

// Gives the field the focus by a click, selects what it holds and types
// `text` key by key.
bool typeInto(QWidget *field, const QString &text);
// Types `text` key by key into whatever has the focus at each key, as a
// keyboard does (a grid that opens a cell editor on the first key gets the
// rest in that editor).
void typeKeys(const QString &text);
// Picks the item of a drop-down list by typing the start of its text into
// the focused list, as a person does from the keyboard (the list reports
// the pick as activated). False when the list holds no such item.
bool chooseItem(QComboBox *combo, const QString &text);
// Presses Tab (or Shift+Tab) on whatever has the focus.
void tab(bool backwards = false);
// The widget that has the keyboard focus in the application.
QWidget *focused();

// Clicks the tab of a page, found by its text ("&" marks ignored).
bool clickTab(QTabWidget *tabs, const QString &text);
// Brings the tab page that holds `w` to the front, by a click on its tab.
bool showPageOf(QWidget *w);

// Clicks (or double-clicks) the centre of a grid cell, scrolling it into view.
bool clickCell(QAbstractItemView *view, int row, int column);
bool doubleClickCell(QAbstractItemView *view, int row, int column);
// Clicks a cell of a grid that edits on a click, types `text` over what its
// editor holds (an empty text deletes it) and leaves the cell with Tab.
// False when no editor took the focus.
bool typeIntoCell(QAbstractItemView *grid, int row, int column, const QString &text);

} // namespace clicks
