/*
 * Carries out Tab, Up, Down, End and F1 for the focused widget by calling that widget's own
 * functions. SendKeyPress turns away any press with Alt or Ctrl, then picks the handler: Tab walks
 * the focus chain within the focused window, Up and Down step item views, combo boxes, spin boxes
 * and text edits, End moves the caret to the end of the line, and F1 opens help through
 * showHelpFor. The other Send functions are fixed presses passed through it.
 */
#include "platform/ui/SendKeys.h"

#include "platform/ui/HelpWindow.h"

#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QTextEdit>

namespace {

bool tabFocusable(QWidget *w)
{
    // A widget with a focus proxy is passed over, as focus set on it would go to the proxy.
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible() && !w->focusProxy();
}

bool moveFocus(bool forward)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    QWidget *window = focus->window();
    QWidget *w = focus;
    for (;;) {
        // The chain is followed until it returns to the focused widget or ends, and widgets of
        // other windows met on it are skipped; with no other candidate Tab does nothing and
        // returns false.
        w = forward ? w->nextInFocusChain() : w->previousInFocusChain();
        if (!w || w == focus)
            return false;
        if (w->window() == window && tabFocusable(w)) {
            w->setFocus(forward ? Qt::TabFocusReason : Qt::BacktabFocusReason);
            return true;
        }
    }
}

bool step(int delta)
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return false;
    if (auto *view = qobject_cast<QAbstractItemView *>(focus)) {
        QAbstractItemModel *model = view->model();
        if (!model || model->rowCount() == 0)
            return false;
        const QModelIndex cur = view->currentIndex();
        // With no current index the row starts at −delta, so both +1 and −1 land on row 0;
        // otherwise the row is clamped, so Down on the last of 6 rows stays on row 5. The column
        // is kept.
        const int row = qBound(0, (cur.isValid() ? cur.row() : -delta) + delta, model->rowCount() - 1);
        view->setCurrentIndex(model->index(row, cur.isValid() ? cur.column() : 0));
        return true;
    }
    if (auto *combo = qobject_cast<QComboBox *>(focus)) {
        // At either end the index is left alone, yet the key still counts as handled.
        const int i = combo->currentIndex() + delta;
        if (i >= 0 && i < combo->count())
            combo->setCurrentIndex(i);
        return true;
    }
    if (auto *spin = qobject_cast<QAbstractSpinBox *>(focus)) {
        // The spin box applies its own range and wrapping.
        spin->stepBy(delta);
        return true;
    }
    if (auto *edit = qobject_cast<QPlainTextEdit *>(focus)) {
        edit->moveCursor(delta < 0 ? QTextCursor::Up : QTextCursor::Down);
        return true;
    }
    if (auto *edit = qobject_cast<QTextEdit *>(focus)) {
        edit->moveCursor(delta < 0 ? QTextCursor::Up : QTextCursor::Down);
        return true;
    }
    return false;
}

QLineEdit *focusedLineEdit()
{
    QWidget *focus = QApplication::focusWidget();
    if (!focus)
        return nullptr;
    if (auto *e = qobject_cast<QLineEdit *>(focus))
        return e;
    // A spin box, or an editable combo box, edits through an inner QLineEdit; a combo box without
    // one gives nullptr, and End then returns false for it.
    if (qobject_cast<QAbstractSpinBox *>(focus) || qobject_cast<QComboBox *>(focus))
        return focus->findChild<QLineEdit *>();
    return nullptr;
}

bool end(bool select)
{
    if (QLineEdit *e = focusedLineEdit()) {
        e->end(select);
        return true;
    }
    QWidget *focus = QApplication::focusWidget();
    const auto mode = select ? QTextCursor::KeepAnchor : QTextCursor::MoveAnchor;
    if (auto *m = qobject_cast<QPlainTextEdit *>(focus)) {
        // EndOfLine reaches the end of the caret's line, not of the whole text.
        m->moveCursor(QTextCursor::EndOfLine, mode);
        return true;
    }
    if (auto *t = qobject_cast<QTextEdit *>(focus)) {
        t->moveCursor(QTextCursor::EndOfLine, mode);
        return true;
    }
    return false;
}

} // namespace

bool SendKeyPress(int virtualKey, int shift, bool /*extended*/)
{
    const bool withShift = shift & ShiftShift;
    // Any press with Alt or Ctrl held does nothing and returns false.
    if (shift & (ShiftAlt | ShiftCtrl))
        return false;
    switch (virtualKey) {
    case vk::Tab: return moveFocus(!withShift);
    case vk::Up: return step(-1);
    case vk::Down: return step(1);
    case vk::End: return end(withShift);
    case vk::F1: return ui::showHelpFor(QApplication::focusWidget());
    default: return false;
    }
}

bool SendKey(int virtualKey)
{
    return SendKeyPress(virtualKey, ShiftNone, false);
}

bool SendTabKey()
{
    return SendKeyPress(vk::Tab, ShiftNone, false);
}

bool SendUpKey()
{
    return SendKeyPress(vk::Up, ShiftNone, false);
}

bool SendDownKey()
{
    return SendKeyPress(vk::Down, ShiftNone, false);
}

bool SendShiftEndKeys()
{
    // The extended flag passed here is ignored by SendKeyPress.
    return SendKeyPress(vk::End, ShiftShift, true);
}
