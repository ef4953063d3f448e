#pragma once

#include <QString>
#include <functional>

class QHBoxLayout;
class QLabel;
class QWidget;

namespace ui {

// The right end of a view's header of links: `links` stretches over the
// header and a "Close" link (HTMLabel1) follows it, closing `view`. A click
// on one of `links` runs `click` with its anchor; resting on one shows
// `hint` of it as the links' tooltip, and none where the hint is empty.
// Returns the Close link.
QLabel *addLinksAndClose(QWidget *view, QHBoxLayout *headerLayout, QLabel *links,
                         std::function<void(const QString &anchor)> click,
                         std::function<QString(const QString &anchor)> hint);

} // namespace ui
