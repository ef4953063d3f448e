#pragma once

#include "platform/ui/DateEdit.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QFocusEvent>
#include <QPixmap>
#include <QTableView>
#include <QWidget>

#include <algorithm>

// What the view benches do to a view as a person would.

// Lets the view finish what it queued and draws what a screen would show.
inline void draw(QWidget *w)
{
    QApplication::processEvents();
    const QPixmap p = w->grab();
    Q_UNUSED(p);
}

// The field left for the next control, as a person leaves it.
inline void leave(QWidget *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(edit, &out);
}

inline ui::DateEdit *dateEdit(QWidget *w, const char *name)
{
    return w->findChild<ui::DateEdit *>(QString::fromLatin1(name));
}

// The view's grid rows (the largest model shown).
inline int gridRows(QWidget *w)
{
    int rows = 0;
    for (QTableView *t : w->findChildren<QTableView *>())
        if (t->model())
            rows = std::max(rows, t->model()->rowCount());
    return rows;
}
