#pragma once

#include <QStringList>

class QRect;

class QWidget;

// Looks at a screen as it is shown now, the way a person reads it, and
// describes each place where what it shows does not come across: text cut
// by its control or its parent, a column heading, a number or a text cell
// too wide for its column (a wrapped one: a short word broken inside, or a
// row lower than its lines in sight), a grid row higher than its grid where
// the grid cannot scroll through it, a box that only shows a text and hides
// its start or hides that it goes on, a grid or panel that scrolls sideways,
// controls drawn over each other, markup shown as text, a mnemonic '&' shown
// as a character, a window title cut by the title bar.
// Sizes are compared with the controls' own size hints and the fonts'
// metrics, so the check holds on any font set. An empty list: all is seen.
namespace screencheck {

QStringList problems(QWidget *root);

// Saves a picture of the widget as <name>.png in the folder that
// KORVEL_SCREEN_PNGS names, when it is set: to look at what a test saw.
void savePicture(QWidget *w, const QString &name);

// The links a label's markup names (its href values), in order.
QStringList linkTargets(const QString &markup);

// Empty when the window beneath keeps its whole title bar (the top
// titleBarHeight pixels of its frame) in sight beside the window over it,
// frames given on the screen; else where the two stand.
QString titleBarCovered(const QRect &over, const QRect &beneath, int titleBarHeight);

} // namespace screencheck
