#pragma once

#include <QHash>
#include <QLabel>
#include <QString>
#include <QVector>
#include <functional>

class QAbstractItemView;
class QHBoxLayout;
class QWidget;

namespace ui {

// A label of rich text whose links are commands. The mouse clicks them as
// in any label; the keyboard reaches them too: Tab and Shift+Tab enter the
// label at its first (last) link and step from link to link, the focused
// link is drawn highlighted, Return, Enter or Space gives its command
// (linkActivated, as a click), and Tab past the last link goes on to the
// next control. A click leaves the focus where it was, so a link clicked
// while a field is being typed works on what the field shows. Every link
// header, link panel and help link of the screens is one of these.
class LinkLabel : public QLabel
{
    Q_OBJECT
public:
    explicit LinkLabel(QWidget *parent = nullptr);
    explicit LinkLabel(const QString &html, QWidget *parent = nullptr);

    // The target of the link the keyboard is on, empty when none is.
    QString focusedLink() const;
    // The targets of the links the label shows, in reading order.
    QStringList links() const;
    // Those of them the keyboard takes: all but the grey ones (greyLink).
    QStringList liveLinks() const;

signals:
    // The keyboard moved onto the link `href`, as the mouse resting on it
    // reports linkHovered.
    void linkFocused(const QString &href);

protected:
    void focusInEvent(QFocusEvent *event) override;
    void focusOutEvent(QFocusEvent *event) override;
    bool focusNextPrevChild(bool next) override;
    void keyPressEvent(QKeyEvent *event) override;
    void mousePressEvent(QMouseEvent *event) override;
    void mouseReleaseEvent(QMouseEvent *event) override;

private:
    struct Anchor
    {
        QString href;
        int start = 0;
        int length = 0;
        bool live = true; // not drawn grey (greyLink)
    };
    const QVector<Anchor> &anchors() const;
    // The next link the keyboard may take from `from` on, one `step` at a
    // time (-1 for none).
    int liveAnchor(int from, int step) const;
    void focusAnchor(int index, bool tell = true);

    mutable QString m_parsedText;
    mutable QVector<Anchor> m_anchors;
    int m_focused = -1;
    // The focus left with the window, to come back with it.
    bool m_leftWithWindow = false;
};

// A link of a label's markup drawn grey: its command cannot act on what is
// current. It stays where it stands, so that the links do not move, but the
// keyboard passes over it (Tab never stops on it, Return never gives it).
QString greyLink(const QString &href, const QString &text);

// The right end of a view's header of links: `links` stretches over the
// header and a "Close" link (HTMLabel1) follows it, closing `view`. A click
// on one of `links` runs `click` with its anchor; resting on one shows
// `hint` of it as the links' tooltip, and none where the hint is empty.
// Returns the Close link.
LinkLabel *addLinksAndClose(QWidget *view, QHBoxLayout *headerLayout, QLabel *links,
                            std::function<void(const QString &anchor)> click,
                            std::function<QString(const QString &anchor)> hint);

// Return (or Enter) on a row of `grid` does what a double-click on it does:
// the grid reports its current cell as double-clicked. Keys the screen
// handles itself before the grid sees them stay its own. Tab leaves it
// (tabLeavesGrid).
void openRowsOnReturn(QAbstractItemView *grid);

// A grid of rows read, not typed into: Tab leaves it for the next control
// (as from any field) instead of stepping unseen through the cells of the
// selected row and on down the rows; the arrows move between the rows.
void tabLeavesGrid(QAbstractItemView *grid);

// Keys of `grid` that give a command of the header `links`, as a click on
// the link would (Insert for its "new" link, Delete for its "delete" link).
void keysGiveLinks(QAbstractItemView *grid, QLabel *links, const QHash<int, QString> &keyToAnchor);

} // namespace ui
