#include "platform/ui/WindowOpening.h"

#include <QAbstractButton>
#include <QAbstractItemView>
#include <QAbstractSpinBox>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QMainWindow>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScreen>
#include <QTextEdit>
#include <QToolButton>

namespace ui {

namespace {

bool canTakeFocus(const QWidget *w, const QWidget *window)
{
    return (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisibleTo(window) && !w->focusProxy();
}

QWidget *mainWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<QMainWindow *>(w) && w->isVisible())
            return w;
    return nullptr;
}

} // namespace

bool isEntryField(const QWidget *w)
{
    if (auto *e = qobject_cast<const QLineEdit *>(w))
        return !e->isReadOnly();
    if (auto *s = qobject_cast<const QAbstractSpinBox *>(w))
        return !s->isReadOnly();
    if (auto *m = qobject_cast<const QPlainTextEdit *>(w))
        return !m->isReadOnly();
    if (auto *t = qobject_cast<const QTextEdit *>(w))
        return !t->isReadOnly();
    if (qobject_cast<const QPushButton *>(w) || qobject_cast<const QToolButton *>(w))
        return false;
    return qobject_cast<const QComboBox *>(w) || qobject_cast<const QAbstractButton *>(w)
           || qobject_cast<const QAbstractItemView *>(w);
}

QWidget *firstEntryField(QWidget *window)
{
    for (QWidget *w = window->nextInFocusChain(); w && w != window; w = w->nextInFocusChain())
        if (w->window() == window && canTakeFocus(w, window) && isEntryField(w))
            return w;
    return nullptr;
}

void focusFirstField(QWidget *window)
{
    if (window->focusWidget())
        return;
    QWidget *field = firstEntryField(window);
    if (!field)
        return;
    field->setFocus(Qt::TabFocusReason);
    // A window that is not active yet gives the field the focus only when it
    // becomes active, and that focus does not select: select now, so the
    // first keys replace what the field holds (a masked "__:__" included).
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->selectAll();
}

void focusForTyping(QWidget *field)
{
    field->setFocus(Qt::OtherFocusReason);
    if (auto *e = qobject_cast<QLineEdit *>(field))
        e->selectAll();
}

void centreOnMainWindow(QWidget *window)
{
    QWidget *main = mainWindow();
    QScreen *screen = main ? main->screen() : QApplication::primaryScreen();
    if (!screen)
        return;
    const QRect over = main ? main->frameGeometry() : screen->availableGeometry();
    // The size it will show at: what it was given, else what showing it
    // would make it.
    if (!window->testAttribute(Qt::WA_Resized))
        window->adjustSize();
    QRect r(QPoint(), window->size());
    r.moveCenter(over.center());
    const QRect room = screen->availableGeometry();
    r.moveLeft(qBound(room.left(), r.left(), qMax(room.left(), room.right() - r.width())));
    r.moveTop(qBound(room.top(), r.top(), qMax(room.top(), room.bottom() - r.height())));
    window->move(r.topLeft());
}

void showWindow(QWidget *window)
{
    centreOnMainWindow(window);
    focusFirstField(window);
    window->show();
    window->raise();
    window->activateWindow();
}

} // namespace ui
