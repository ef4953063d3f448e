#pragma once

#include <QList>
#include <QString>
#include <QVector>

#include <functional>

class QHeaderView;
class QComboBox;
class QLabel;
class QTableView;
class QWidget;

// Column stretching: a grid's spare width spread over its columns, the last
// one taking what the integer shares leave. The pure forms work on widths so
// that the arithmetic can be checked alone; the grid forms read and set a
// table view's column widths (a hidden column counts as width 0).

// Every column grows by an equal share of
// width - (sum of widths + count + 21). Unchanged when width < minimum.
QVector<int> stretchedColumnWidths(int gridWidth, int minimum, const QVector<int> &widths);
// Like stretchedColumnWidths over the visible (width above 0) columns after
// the first `fixedCols`, with width - 18 - the fixed widths available.
QVector<int> stretchedVisibleColumnWidths(int gridWidth, int minimum, const QVector<int> &widths,
                                          int fixedCols);

// Columns narrower than their minimum widen to it; what that takes is taken
// from the columns with room above their own minimum, in proportion to that
// room, so the total stays the same where it can, and no more than
// `maxTotal` when that is given (>= 0). A width of 0 (hidden) stays.
QVector<int> keptAboveMinimums(const QVector<int> &widths, const QVector<int> &minimums, int maxTotal = -1);

// The grid forms keep each column at least as wide as its heading needs
// (its longest word when headings wrap, see FitColumnHeadings).
void StretchGridColumns(int minimum, QTableView *grid);
// The vertical header, when shown, counts as one fixed column; the first
// `fixedCols` model columns count as fixed too.
void StretchVisibleGridColumns(int minimum, QTableView *grid, int fixedCols = 0);

// The grid's visible columns stretched to its width (as
// StretchVisibleGridColumns) whenever the grid is resized: a grid in a
// dialog whose columns should follow the dialog's size.
void KeepGridColumnsStretched(QTableView *grid);

// Column headings sized from their text in the font the grid shows them
// in: each heading wraps onto as many lines as it needs, each visible
// column is at least as wide as the longest word of its heading, and the
// heading row is as high as the tallest heading, also after the columns
// are resized. Wider widths the screen set are kept; order and captions
// are untouched.
void FitColumnHeadings(QHeaderView *header);
// A column at least as wide as `sample` (the widest value it is meant to
// show, e.g. "9,999,999.99") needs in the grid's font, now and whenever the
// grid's columns are stretched (see StretchGridColumns).
// With `bold`, as a bold total of that width.
void FitColumnToSample(QTableView *grid, int column, const QString &sample, bool bold = false);
// A column at least as wide as the widest date of the year needs in
// `format` (the screens show "dd-MMM-yyyy").
void FitColumnToDates(QTableView *grid, int column, const QString &format = QStringLiteral("dd-MMM-yyyy"));
// A grid never narrower than its visible columns need, so its layout gives
// it the room to show them all without scrolling sideways.
void FitGridToColumns(QTableView *grid);
// The rows in sight as high as their wrapped text needs (never lower than
// the grid's default row height), again whenever the grid scrolls, its
// columns change width or its rows change: a long name reads whole, and a
// list of thousands of rows measures only the few shown.
void FitVisibleRowsToText(QTableView *grid);
// The rows in sight fitted to their text at once (a grid just filled, so
// that nothing moves after it shows).
void FitVisibleRowsNow(QTableView *grid);
// A grid whose rows grow to their text may hold a row higher than itself
// (a long name wrapped in a narrow column): it scrolls by pixels, so that
// the wheel and the scroll bar bring every line of such a row into sight,
// where scrolling a row at a time would jump from its first lines to the
// next row; Page Down and Page Up turn such a row's pages before they
// leave it, and Up or Page Up into such a row from below shows its end
// first. Every helper that grows rows sets it; one that grows rows only as
// they come into sight gives `fitRow`, which gives a row its height, so
// that the keys count the rows they go over at the heights they will have.
void ScrollRowsByPixels(QTableView *grid, std::function<void(int row)> fitRow = {});
// A list whose names run long (clients, projects) keeps a field of about
// `chars` characters, never widening its dialog: the list that drops down
// shows the names whole.
void KeepComboWidth(QComboBox *combo, int chars);

namespace ui {

// The program's open screens: its visible windows and the screens docked in
// the main window (which are not windows of their own but count as open
// screens all the same). Popups, tooltips and windows marked as no screen
// (the help window) are left out.
QList<QWidget *> openForms();
// Marks a screen placed inside another window, so that it counts as open.
void markDocked(QWidget *form);
// A docked screen hidden under the one shown over it: still open, not
// visible. The main window's docking panel sets and clears it.
void setCovered(QWidget *form, bool covered);
bool isCovered(const QWidget *form);
// Marks a window that must not count as an open screen.
void markNotAForm(QWidget *window);
bool isNotAForm(const QWidget *window);
// What a screen is headed with where a person sees it: a view docked in the
// main window shows no title bar, only the heading of its header. A screen
// is named to the person (as a window still open) by `shownName`: a docked
// view by its heading where it has one, every screen else by its title.
void setHeading(QWidget *screen, const QString &heading);
QString shownName(const QWidget *screen);
// The class name a screen is known by: the name it was made under by the
// screen registry (a twin screen may share one C++ class), else its own.
void setFormClassName(QWidget *form, const QString &className);
QString formClassName(const QWidget *form);

// A line of text that comes and goes as the entries change (a currency
// shown once a bank or client is chosen): its room is there, empty, from the
// start, so the fields below never move under the pointer.
void keepLineRoom(QLabel *label);

} // namespace ui

// The first open screen whose class name (ui::formClassName) is exactly
// `className`, case-sensitive; screens declare Q_OBJECT so that the name is
// their own.
QWidget *FindFormByClassName(const QString &className);
