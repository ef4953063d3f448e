#pragma once

#include <QToolBox>

class QToolButton;

// The bar of panels at the left of the main window. A click on an item
// reports the captions of its panel and of the item as they read now, and
// the main window picks the command by those two texts.
class TOutlookBar : public QToolBox
{
    Q_OBJECT
public:
    explicit TOutlookBar(QWidget *parent = nullptr);

    void addPanel(const QString &caption);
    QToolButton *addItem(const QString &panel, const QString &caption, const QIcon &icon);
    // The item of that caption in the panel, or none.
    QToolButton *item(const QString &panel, const QString &caption) const;
    QStringList panels() const;
    QStringList items(const QString &panel) const;
    void openPanel(const QString &caption);
    // Clicks the item as the user would (nothing for a missing or hidden item).
    bool clickItem(const QString &panel, const QString &caption);

signals:
    void itemClick(const QString &panel, const QString &item);

protected:
    bool eventFilter(QObject *watched, QEvent *event) override;

private:
    int panelIndex(const QString &caption) const;
    // As wide as the widest item caption needs (never narrower than the
    // designed 117 pixels), so no caption is cut and nothing scrolls sideways.
    void fitWidth();
};
