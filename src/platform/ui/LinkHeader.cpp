#include "platform/ui/LinkHeader.h"

#include <QHBoxLayout>
#include <QLabel>
#include <QToolTip>

namespace ui {

QLabel *addLinksAndClose(QWidget *view, QHBoxLayout *headerLayout, QLabel *links,
                         std::function<void(const QString &anchor)> click,
                         std::function<QString(const QString &anchor)> hint)
{
    auto *close = new QLabel(QStringLiteral("<a href=\"close\">Close</a>"), links->parentWidget());
    close->setObjectName(QStringLiteral("HTMLabel1"));
    headerLayout->addWidget(links, 1);
    headerLayout->addWidget(close);
    QObject::connect(links, &QLabel::linkActivated, view, std::move(click));
    QObject::connect(close, &QLabel::linkActivated, view, [view] { view->close(); });
    QObject::connect(links, &QLabel::linkHovered, view, [links, hint = std::move(hint)](const QString &anchor) {
        const QString text = hint(anchor);
        links->setToolTip(text);
        if (text.isEmpty())
            QToolTip::hideText();
    });
    return close;
}

} // namespace ui
