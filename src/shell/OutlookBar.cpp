/*
 * A narrow QToolBox of captioned panels, each page a vertical column of icon buttons that is kept
 * at the top by a trailing stretch. Panels and items are found only by their caption text, and the
 * first match wins. addPanel must come before any addItem for that panel. Each page is filtered by
 * the bar, so a layout request on any page re-runs fitWidth. A button click reads its panel's and
 * its own caption at that moment and emits itemClick with them.
 */
#include "shell/OutlookBar.h"

#include <QEvent>
#include <QScrollArea>
#include <QStyle>
#include <QToolButton>
#include <QVBoxLayout>

namespace {
// Floor for the bar's width, set by the constructor and kept by fitWidth.
constexpr int kDesignedWidth = 117;
}

TOutlookBar::TOutlookBar(QWidget *parent) : QToolBox(parent)
{
    setObjectName(QStringLiteral("OutlookBar"));
    setFixedWidth(kDesignedWidth);
}

void TOutlookBar::fitWidth()
{
    int content = 0;
    // Widest preferred width over all page layouts; a page without a layout adds nothing.
    for (int i = 0; i < count(); ++i)
        if (QWidget *page = widget(i); page && page->layout())
            content = qMax(content, page->layout()->sizeHint().width());
    // Each page sits in a scroll area of its own: its frame, and room for
    // the scroll bar a short window gives it.
    int frame = 0;
    // Only the first scroll area found is measured, and its frame counts twice, once for each
    // side.
    if (auto *area = findChild<QScrollArea *>())
        frame = 2 * area->frameWidth();
    const int bar = style()->pixelMetric(QStyle::PM_ScrollBarExtent, nullptr, this);
    // Example: content 120, frame 2 and bar 16 give 138; content 90 gives 108, so the floor of 117
    // holds.
    setFixedWidth(qMax(kDesignedWidth, content + frame + bar));
}

bool TOutlookBar::eventFilter(QObject *watched, QEvent *event)
{
    // An item's caption or visibility changed: its page asks for a new layout.
    if (event->type() == QEvent::LayoutRequest)
        fitWidth();
    // The event is always passed on, so filtering never swallows it.
    return QToolBox::eventFilter(watched, event);
}

int TOutlookBar::panelIndex(const QString &caption) const
{
    // With duplicate captions, later panels of the same caption are never found; -1 means no
    // match.
    for (int i = 0; i < count(); ++i)
        if (itemText(i) == caption)
            return i;
    return -1;
}

void TOutlookBar::addPanel(const QString &caption)
{
    auto *page = new QWidget;
    page->setObjectName(caption + QStringLiteral("Panel"));
    auto *layout = new QVBoxLayout(page);
    layout->setContentsMargins(2, 4, 2, 4);
    layout->setSpacing(2);
    // The stretch stays the last layout item; addItem inserts before it, so buttons stack at the
    // top in the order added.
    layout->addStretch();
    // Without this filter, a page's later layout changes would never reach fitWidth.
    page->installEventFilter(this);
    QToolBox::addItem(page, caption);
}

QToolButton *TOutlookBar::addItem(const QString &panel, const QString &caption, const QIcon &icon)
{
    // The panel must already exist, because the page and its layout are used without a check.
    QWidget *page = widget(panelIndex(panel));
    auto *button = new QToolButton(page);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    // The bar is narrow: at this size the longest captions ("Employee
    // Expenses") need little more than its designed width, which fitWidth
    // then gives it.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    button->setFont(font);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Preferred, QSizePolicy::Fixed);
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    // count() - 1 is the stretch's slot, so the button lands just above it.
    layout->insertWidget(layout->count() - 1, button);
    fitWidth();
    // indexOf(page) and button->text() are read at click time, so a renamed or moved panel reports
    // what it shows now.
    connect(button, &QToolButton::clicked, this, [this, page, button] {
        emit itemClick(itemText(indexOf(page)), button->text());
    });
    return button;
}

QToolButton *TOutlookBar::item(const QString &panel, const QString &caption) const
{
    const int i = panelIndex(panel);
    if (i < 0)
        return nullptr;
    // findChildren searches all descendants of the page; the first button whose text matches is
    // returned.
    const QList<QToolButton *> buttons = widget(i)->findChildren<QToolButton *>();
    for (QToolButton *b : buttons)
        if (b->text() == caption)
            return b;
    return nullptr;
}

QStringList TOutlookBar::panels() const
{
    QStringList out;
    for (int i = 0; i < count(); ++i)
        out << itemText(i);
    return out;
}

QStringList TOutlookBar::items(const QString &panel) const
{
    QStringList out;
    const int i = panelIndex(panel);
    if (i >= 0) {
        QLayout *layout = widget(i)->layout();
        // Walks the layout in order; the stretch has no widget, so the cast yields null and it is
        // skipped.
        for (int k = 0; k < layout->count(); ++k)
            if (auto *b = qobject_cast<QToolButton *>(layout->itemAt(k)->widget()))
                out << b->text();
    }
    return out;
}

void TOutlookBar::openPanel(const QString &caption)
{
    const int i = panelIndex(caption);
    if (i >= 0)
        setCurrentIndex(i);
}

bool TOutlookBar::clickItem(const QString &panel, const QString &caption)
{
    QToolButton *b = item(panel, caption);
    // A hidden item reports false and is not clicked.
    if (!b || b->isHidden())
        return false;
    b->click();
    return true;
}
