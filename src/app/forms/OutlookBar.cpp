/*
 * A fixed-width QToolBox whose pages are panels of large icon buttons, found by caption text. Each
 * panel page has a vertical layout ending in a stretch, and buttons are inserted just before it,
 * so they stack from the top in the order added. A click emits itemClick with the panel's and the
 * button's captions, and clickItem lets callers trigger the same by name.
 */
#include "app/forms/OutlookBar.h"

#include <QToolButton>
#include <QVBoxLayout>

TOutlookBar::TOutlookBar(QWidget *parent) : QToolBox(parent)
{
    setObjectName(QStringLiteral("OutlookBar"));
    setFixedWidth(117);
}

int TOutlookBar::panelIndex(const QString &caption) const
{
    // This is a linear search: the first panel with that caption wins, and -1 means none.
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
    layout->addStretch();
    QToolBox::addItem(page, caption);
}

QToolButton *TOutlookBar::addItem(const QString &panel, const QString &caption, const QIcon &icon)
{
    // The panel must already have been added; panelIndex's -1 would give no page.
    QWidget *page = widget(panelIndex(panel));
    auto *button = new QToolButton(page);
    button->setText(caption);
    button->setIcon(icon);
    button->setIconSize(QSize(32, 32));
    // The bar is narrow: the longest captions ("Employee Expenses") fit at
    // this size, and a wider one is cut rather than scrolled sideways.
    QFont font(QStringLiteral("Arial"));
    font.setPointSize(8);
    button->setFont(font);
    button->setMinimumWidth(0);
    button->setToolButtonStyle(Qt::ToolButtonTextUnderIcon);
    button->setAutoRaise(true);
    button->setSizePolicy(QSizePolicy::Ignored, QSizePolicy::Fixed);
    auto *layout = static_cast<QVBoxLayout *>(page->layout());
    // count() - 1 is the stretch, so the button goes just above it.
    layout->insertWidget(layout->count() - 1, button);
    connect(button, &QToolButton::clicked, this, [this, page, button] {
        // Both captions are read at click time, using the page's current position.
        emit itemClick(itemText(indexOf(page)), button->text());
    });
    return button;
}

QToolButton *TOutlookBar::item(const QString &panel, const QString &caption) const
{
    const int i = panelIndex(panel);
    if (i < 0)
        return nullptr;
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
        // This walks the layout rather than the children, so the list is in display order and the
        // stretch is skipped.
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
    // A hidden button counts as absent: the method returns false and emits no itemClick.
    if (!b || b->isHidden())
        return false;
    b->click();
    return true;
}
