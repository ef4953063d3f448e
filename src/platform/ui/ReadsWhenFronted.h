#pragma once

#include <QObject>

#include <functional>

class QWidget;

namespace ui {

// A view with a Refresh link reads again as it is brought to the front (a
// docked view shown over the others) or its window is activated, when what
// it shows changed since its read: a balance or an invoice number no longer
// stored is never shown as if it were. `followIfChanged` reads again only
// when something it reads was written since, and reads nothing otherwise;
// it runs on the next turn of the event loop, once, outside the event.
class ReadsWhenFronted : public QObject
{
public:
    ReadsWhenFronted(QWidget *view, std::function<void()> followIfChanged);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    std::function<void()> m_follow;
    bool m_pending = false;
    bool m_shownOnce = false;
};

} // namespace ui
