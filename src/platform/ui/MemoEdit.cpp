#include "platform/ui/MemoEdit.h"

#include <QFocusEvent>
#include <QKeyEvent>
#include <QTextCursor>

namespace ui {

MemoEdit::MemoEdit(QWidget *parent) : QPlainTextEdit(parent)
{
    setTabChangesFocus(true);
}

void MemoEdit::keyPressEvent(QKeyEvent *event)
{
    // Plain Tab never gets here (the widget moves the focus first); with Ctrl
    // held it would, and would type a tab.
    const int key = event->key();
    if ((key == Qt::Key_Tab || key == Qt::Key_Backtab) && (event->modifiers() & Qt::ControlModifier)) {
        const bool back = key == Qt::Key_Backtab || (event->modifiers() & Qt::ShiftModifier);
        focusNextPrevChild(!back);
        event->accept();
        return;
    }
    QPlainTextEdit::keyPressEvent(event);
}

void MemoEdit::focusInEvent(QFocusEvent *event)
{
    if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
        moveCursor(QTextCursor::End);
    QPlainTextEdit::focusInEvent(event);
}

} // namespace ui
