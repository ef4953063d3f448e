#pragma once

#include <QKeySequence>
#include <QList>
#include <QString>

class QAction;
class QWidget;

namespace ui {

// A control's text without the "&" that gives it its Alt+letter (the one
// QKeySequence::mnemonic reads: the first before a printable character),
// the letter written plainly and the ampersands written "&&" kept
// ("Save && &Next" gives "Save && Next").
QString withoutMnemonic(const QString &text);

// A control that answers an Alt+letter: a label with a buddy, a button, a
// group box's title, a tab, a menu bar's title.
struct Mnemonic
{
    QWidget *control = nullptr;
    QAction *menu = nullptr; // a menu bar's title
    int tab = -1;            // a tab bar's tab
    QKeySequence key;
    QString text;
};
// Every one under `root` and `root` itself, shown or not, in the order they
// were made.
QList<Mnemonic> mnemonics(QWidget *root);
// Whether the key reaches it now: Qt passes a letter only to a control that
// is shown and enabled in the active window.
bool answers(const Mnemonic &m);

// A screen placed inside a window (a view docked in the main window) gives
// up each Alt+letter the rest of that window answers (the menu bar's titles
// first of all) and keeps one control per letter of its own: the first made,
// one shown before one hidden. Two controls answering one letter would take
// the key in turns, so that Alt+F opened File on one press and went to the
// view's "From:" on the next. A control that gives its letter up shows it no
// longer underlined; its field is still reached by Tab and a click. Run
// again whenever the screen is shown, as what the window shows around it
// may have changed.
void yieldMnemonics(QWidget *screen);

} // namespace ui
