#include "platform/ui/LinkHeader.h"

#include "platform/ui/FocusLeaving.h"

#include <QAbstractItemDelegate>
#include <QAbstractItemView>
#include <QApplication>
#include <QColor>
#include <QFocusEvent>
#include <QHBoxLayout>
#include <QKeyEvent>
#include <QMouseEvent>
#include <QPointer>
#include <QTableView>
#include <QTextBlock>
#include <QTextDocument>
#include <QToolTip>

namespace ui {

namespace {
const QColor kGreyLink(0xC0, 0xC0, 0xC0);
}

QString greyLink(const QString &href, const QString &text)
{
    return QStringLiteral("<a href=\"%1\"><font color=\"%2\">%3</font></a>")
        .arg(href, kGreyLink.name(QColor::HexRgb).toUpper(), text);
}

LinkLabel::LinkLabel(QWidget *parent) : LinkLabel(QString(), parent) {}

LinkLabel::LinkLabel(const QString &html, QWidget *parent) : QLabel(parent)
{
    setTextFormat(Qt::RichText);
    // The keys are handled here, not by the label's own link handling: it
    // enters a label at no link, so Return there does nothing, and draws
    // the focused link only as a dotted outline of its letters.
    setTextInteractionFlags(Qt::LinksAccessibleByMouse);
    setFocusPolicy(Qt::TabFocus);
    setText(html);
}

const QVector<LinkLabel::Anchor> &LinkLabel::anchors() const
{
    if (m_parsedText == text() && !m_parsedText.isNull())
        return m_anchors;
    m_parsedText = text();
    m_anchors.clear();
    // The label lays its text out in a document made from the same markup,
    // so the places found here are the places of its links.
    QTextDocument doc;
    doc.setHtml(m_parsedText);
    for (QTextBlock block = doc.begin(); block.isValid(); block = block.next()) {
        for (auto it = block.begin(); !it.atEnd(); ++it) {
            const QTextFragment f = it.fragment();
            const QTextCharFormat format = f.charFormat();
            if (!format.isAnchor() || format.anchorHref().isEmpty())
                continue;
            const QString href = format.anchorHref();
            const bool live = !(format.hasProperty(QTextFormat::ForegroundBrush)
                                && format.foreground().color() == kGreyLink);
            if (!m_anchors.isEmpty() && m_anchors.last().href == href
                && m_anchors.last().start + m_anchors.last().length == f.position()) {
                m_anchors.last().length += f.length();
                m_anchors.last().live = m_anchors.last().live || live;
            } else {
                m_anchors.append({href, f.position(), f.length(), live});
            }
        }
    }
    return m_anchors;
}

QStringList LinkLabel::links() const
{
    QStringList out;
    for (const Anchor &a : anchors())
        out << a.href;
    return out;
}

QStringList LinkLabel::liveLinks() const
{
    QStringList out;
    for (const Anchor &a : anchors())
        if (a.live)
            out << a.href;
    return out;
}

QString LinkLabel::focusedLink() const
{
    const auto &all = anchors();
    return hasFocus() && m_focused >= 0 && m_focused < all.size() && all.at(m_focused).live ? all.at(m_focused).href
                                                                                           : QString();
}

int LinkLabel::liveAnchor(int from, int step) const
{
    const auto &all = anchors();
    for (int i = from; i >= 0 && i < all.size(); i += step)
        if (all.at(i).live)
            return i;
    return -1;
}

void LinkLabel::focusAnchor(int index, bool tell)
{
    const auto &all = anchors();
    m_focused = index;
    if (index >= 0 && index < all.size())
        setSelection(all.at(index).start, all.at(index).length);
    else
        setSelection(0, 0);
    update();
    if (tell && index >= 0 && index < all.size())
        emit linkFocused(all.at(index).href);
}

void LinkLabel::focusInEvent(QFocusEvent *event)
{
    QLabel::focusInEvent(event);
    const bool back = m_leftWithWindow;
    m_leftWithWindow = false;
    // A window opening gives its first control the focus: that is the
    // first field to type into, not a link.
    if (event->reason() == Qt::ActiveWindowFocusReason && !back) {
        for (QWidget *w = nextInFocusChain(); w && w != this; w = w->nextInFocusChain()) {
            if (w->window() == window() && (w->focusPolicy() & Qt::TabFocus) && w->isEnabled() && w->isVisible()
                && !w->focusProxy() && !qobject_cast<LinkLabel *>(w)) {
                w->setFocus(Qt::ActiveWindowFocusReason);
                return;
            }
        }
    }
    const int count = int(anchors().size());
    const int first = liveAnchor(0, 1);
    if (first < 0) {
        // No link that can act: Tab and Shift+Tab pass the label by.
        m_focused = -1;
        if (event->reason() == Qt::TabFocusReason || event->reason() == Qt::BacktabFocusReason)
            QWidget::focusNextPrevChild(event->reason() == Qt::TabFocusReason);
        return;
    }
    if (event->reason() == Qt::BacktabFocusReason)
        focusAnchor(liveAnchor(count - 1, -1));
    else if (event->reason() == Qt::TabFocusReason || m_focused < 0 || m_focused >= count)
        focusAnchor(first);
    else if (anchors().at(m_focused).live)
        focusAnchor(m_focused); // back in an activated window: where it was
    else
        focusAnchor(first);
}

void LinkLabel::focusOutEvent(QFocusEvent *event)
{
    QLabel::focusOutEvent(event);
    const auto reason = event->reason();
    m_leftWithWindow = !focusLeavesTheField(reason);
    if (!m_leftWithWindow)
        focusAnchor(-1);
}

// A label with a selection takes a click as the start of selecting, not as
// a click on a link: the keyboard's mark is taken off while the mouse works.
void LinkLabel::mousePressEvent(QMouseEvent *event)
{
    if (hasSelectedText())
        setSelection(0, 0);
    QLabel::mousePressEvent(event);
}

void LinkLabel::mouseReleaseEvent(QMouseEvent *event)
{
    // The link clicked may close the screen and free the label.
    QPointer<LinkLabel> self(this);
    QLabel::mouseReleaseEvent(event);
    if (self && hasFocus() && m_focused >= 0 && m_focused < anchors().size())
        focusAnchor(m_focused, false);
}

bool LinkLabel::focusNextPrevChild(bool next)
{
    const int count = int(anchors().size());
    if (hasFocus() && count > 0) {
        // Grey links are passed over.
        const int to = liveAnchor(qBound(-1, m_focused, count) + (next ? 1 : -1), next ? 1 : -1);
        if (to >= 0) {
            focusAnchor(to);
            return true;
        }
    }
    // Past the last (before the first) link: the next control.
    return QWidget::focusNextPrevChild(next);
}

void LinkLabel::keyPressEvent(QKeyEvent *event)
{
    const int key = event->key();
    const bool plain = (event->modifiers() & ~Qt::KeypadModifier) == Qt::NoModifier;
    if (plain && (key == Qt::Key_Return || key == Qt::Key_Enter || key == Qt::Key_Space)) {
        const QString href = focusedLink();
        if (!href.isEmpty()) {
            event->accept();
            emit linkActivated(href);
            return;
        }
    }
    QLabel::keyPressEvent(event);
}

LinkLabel *addLinksAndClose(QWidget *view, QHBoxLayout *headerLayout, QLabel *links,
                            std::function<void(const QString &anchor)> click,
                            std::function<QString(const QString &anchor)> hint)
{
    auto *close = new LinkLabel(QStringLiteral("<a href=\"close\">Close</a>"), links->parentWidget());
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

namespace {

// Keys a grid gets itself, not those a cell editor left unused and passed
// on to it (through its viewport): Return in an edited cell ends the edit,
// no more.
class GridKeys : public QObject
{
public:
    explicit GridKeys(QAbstractItemView *grid) : QObject(grid), m_grid(grid)
    {
        grid->installEventFilter(this);
        grid->viewport()->installEventFilter(this);
    }

    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if (watched != m_grid) {
            m_passedOn = {event, k->timestamp()};
            return false;
        }
        const bool passedOn = m_passedOn == std::pair<const QEvent *, quint64>(event, k->timestamp());
        m_passedOn = {};
        if (passedOn || (k->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        return key(k->key());
    }

protected:
    virtual bool key(int key) = 0;
    QAbstractItemView *m_grid;

private:
    std::pair<const QEvent *, quint64> m_passedOn;
};

class ReturnOpensRow : public GridKeys
{
public:
    using GridKeys::GridKeys;

protected:
    bool key(int key) override
    {
        if (key != Qt::Key_Return && key != Qt::Key_Enter)
            return false;
        const QModelIndex current = m_grid->currentIndex();
        if (current.isValid())
            emit m_grid->doubleClicked(current);
        return true;
    }
};

class KeysGiveLinks : public GridKeys
{
public:
    KeysGiveLinks(QAbstractItemView *grid, QLabel *links, const QHash<int, QString> &keys)
        : GridKeys(grid), m_links(links), m_keys(keys)
    {
    }

protected:
    bool key(int key) override
    {
        if (!m_keys.contains(key))
            return false;
        emit m_links->linkActivated(m_keys.value(key));
        return true;
    }

private:
    QLabel *m_links;
    QHash<int, QString> m_keys;
};

} // namespace
} // namespace ui

namespace {

// Tab leaves every grid of the program, read or typed into: Tab (Shift+Tab)
// in a grid, or in the editor of one of its cells, goes on to the control
// after (before) the grid, as from any field; with Ctrl too, as from a memo.
// A cell being typed keeps what was typed, as when it is left by the mouse.
// A grid would otherwise step through its cells and on down its rows: a
// sheet of a thousand empty rows could not be left by the keyboard at all.
// The arrows, Return and the mouse move between the cells.
class GridTabs : public QObject
{
public:
    using QObject::QObject;

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() != QEvent::KeyPress || m_moving)
            return false;
        auto *k = static_cast<QKeyEvent *>(event);
        if ((k->key() != Qt::Key_Tab && k->key() != Qt::Key_Backtab) || (k->modifiers() & Qt::AltModifier))
            return false;
        // Only as the key reaches the focus, not as it goes up to the
        // parents of a control that left it.
        auto *w = qobject_cast<QWidget *>(watched);
        if (!w || !w->hasFocus())
            return false;
        QTableView *grid = qobject_cast<QTableView *>(w);
        QWidget *cellEditor = nullptr;
        for (QWidget *p = w; !grid && p && !p->isWindow(); p = p->parentWidget()) {
            QWidget *viewport = p->parentWidget();
            auto *view = viewport ? qobject_cast<QTableView *>(viewport->parentWidget()) : nullptr;
            if (view && view->viewport() == viewport) {
                grid = view;
                cellEditor = p;
            }
        }
        if (!grid)
            return false;
        const bool back = k->key() == Qt::Key_Backtab || (k->modifiers() & Qt::ShiftModifier);
        QPointer<QTableView> g(grid);
        if (cellEditor) {
            if (QAbstractItemDelegate *cells = grid->itemDelegateForIndex(grid->currentIndex())) {
                emit cells->commitData(cellEditor);
                emit cells->closeEditor(cellEditor, QAbstractItemDelegate::NoHint);
            }
            if (!g)
                return true;
        }
        leave(g, back);
        return true;
    }

private:
    // The grid's own way on to the next control, which steps through its
    // cells instead while it keeps Tab for them.
    void leave(QTableView *grid, bool back)
    {
        QPointer<QTableView> g(grid);
        const bool cellsTake = grid->tabKeyNavigation();
        grid->setTabKeyNavigation(false);
        QKeyEvent tab(QEvent::KeyPress, back ? Qt::Key_Backtab : Qt::Key_Tab,
                      back ? Qt::ShiftModifier : Qt::NoModifier);
        m_moving = true;
        QCoreApplication::sendEvent(grid, &tab);
        m_moving = false;
        if (g)
            g->setTabKeyNavigation(cellsTake);
    }

    bool m_moving = false;
};

// Installed as every program with widgets starts, tests included.
void installGridTabs()
{
    if (auto *app = qobject_cast<QApplication *>(QCoreApplication::instance()))
        app->installEventFilter(new GridTabs(app));
}

} // namespace

Q_COREAPP_STARTUP_FUNCTION(installGridTabs)

namespace ui {

void openRowsOnReturn(QAbstractItemView *grid)
{
    new ReturnOpensRow(grid);
    tabLeavesGrid(grid);
}

void tabLeavesGrid(QAbstractItemView *grid)
{
    // A table leaves on Tab in any case (GridTabs); a list or tree does here.
    grid->setTabKeyNavigation(false);
}

void keysGiveLinks(QAbstractItemView *grid, QLabel *links, const QHash<int, QString> &keyToAnchor)
{
    new KeysGiveLinks(grid, links, keyToAnchor);
}

} // namespace ui
