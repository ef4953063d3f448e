/*
 * Filters a view's events so that, after its first Show, each later Show or window activation
 * queues one call of followIfChanged for the next event-loop turn.
 */
#include "platform/ui/ReadsWhenFronted.h"

#include <QEvent>
#include <QTimer>
#include <QWidget>

namespace ui {

ReadsWhenFronted::ReadsWhenFronted(QWidget *view, std::function<void()> followIfChanged)
    : QObject(view), m_follow(std::move(followIfChanged))
{
    view->installEventFilter(this);
}

bool ReadsWhenFronted::eventFilter(QObject *watched, QEvent *event)
{
    const QEvent::Type type = event->type();
    if (type == QEvent::Show && !m_shownOnce) {
        // The first showing is the view's opening: it reads as it opens.
        m_shownOnce = true;
        return false;
    }
    // m_pending folds a Show and a WindowActivate arriving together into one queued call.
    if ((type == QEvent::Show || type == QEvent::WindowActivate) && !m_pending) {
        m_pending = true;
        QTimer::singleShot(0, this, [this, view = static_cast<QWidget *>(watched)] {
            m_pending = false;
            // A view hidden again before the call runs is not read.
            if (view->isVisible())
                m_follow();
        });
    }
    return false;
}

} // namespace ui
