#include "Clicks.h"
#include "platform/ui/LinkHeader.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QRadioButton>
#include <QStyle>
#include <QStyleOptionButton>
#include <QTabBar>
#include <QTabWidget>
#include <QTest>
#include <QWheelEvent>
#include <QWidget>
#include <QWindow>

#include <algorithm>
#include <vector>

namespace clicks {

namespace {

// QTest::keyClicks types a character beyond Latin-1 as nothing; a region's
// group separator (the narrow blank of fr_FR) is one, so each such key
// carries its character as the keyboard gives it.
void keyClicks(QWidget *w, const QString &text)
{
    for (const QChar c : text) {
        if (c.unicode() < 0x80)
            QTest::keyClick(w, char(c.unicode()));
        else
            QTest::sendKeyEvent(QTest::Click, w, Qt::Key_unknown, QString(c), Qt::NoModifier);
    }
}

bool reachable(QWidget *w)
{
    if (!w)
        return false;
    if (!w->isVisible()) {
        qWarning("clicks: %s is not visible", qPrintable(w->objectName()));
        return false;
    }
    if (!w->isEnabled()) {
        qWarning("clicks: %s is disabled", qPrintable(w->objectName()));
        return false;
    }
    // A person works in the window in front: the one that has the keyboard.
    if (!w->window()->isActiveWindow()) {
        w->window()->activateWindow();
        if (!QTest::qWaitForWindowActive(w->window(), 1000))
            qWarning("clicks: the window of %s cannot be activated", qPrintable(w->objectName()));
    }
    return true;
}

// Moves the mouse to `pos` of `w` through its window, as the window system
// reports a move: the window delivers it to whatever is drawn there. (A
// move by cursor position would go to whichever window of the screen lies
// there first, not necessarily the dialog on top.)
void moveOver(QWidget *w, const QPoint &pos)
{
    QWidget *top = w->window();
    if (QWindow *handle = top->windowHandle())
        QTest::mouseMove(handle, w->mapTo(top, pos));
    else
        QTest::mouseMove(w, pos);
}

// The mouse off the label: it forgets the link it last reported, so that
// coming back to that link reports it again.
void moveOff(QLabel *label)
{
    const QPointF off(-10, -10);
    QMouseEvent move(QEvent::MouseMove, off, label->mapToGlobal(off), Qt::NoButton, Qt::NoButton, Qt::NoModifier);
    QApplication::sendEvent(label, &move);
}

// Hover map of a label: each link with the points that report it.
std::vector<std::pair<QString, std::vector<QPoint>>> hoverMap(QLabel *label)
{
    std::vector<std::pair<QString, std::vector<QPoint>>> found;
    if (!label || !label->isVisible())
        return found;
    QString hovered;
    const auto conn = QObject::connect(label, &QLabel::linkHovered, label, [&](const QString &h) { hovered = h; });
    const QRect r = label->rect();
    moveOff(label);
    hovered.clear();
    for (int y = r.top() + 1; y < r.bottom(); y += 2) {
        for (int x = r.left() + 1; x < r.right(); x += 2) {
            moveOver(label, QPoint(x, y));
            if (hovered.isEmpty())
                continue;
            auto it = std::find_if(found.begin(), found.end(), [&](const auto &p) { return p.first == hovered; });
            if (it == found.end()) {
                found.push_back({hovered, {}});
                it = found.end() - 1;
            }
            it->second.push_back(QPoint(x, y));
        }
        // Leave the label between rows so a link never carries its hover over.
        moveOff(label);
        hovered.clear();
    }
    QObject::disconnect(conn);
    return found;
}

QPoint middle(const std::vector<QPoint> &points)
{
    // The point of the link's area nearest to the area's centre: a link
    // wrapped over two lines has no hit at its bounding box's centre.
    QPoint sum;
    for (const QPoint &p : points)
        sum += p;
    const QPoint centre = sum / int(points.size());
    QPoint best = points.front();
    for (const QPoint &p : points)
        if ((p - centre).manhattanLength() < (best - centre).manhattanLength())
            best = p;
    return best;
}

} // namespace

bool click(QWidget *w)
{
    if (!reachable(w))
        return false;
    // A check box or radio button takes clicks on its box and text only,
    // which a wide one does not reach at its centre: aim at the box.
    QPoint at = w->rect().center();
    const bool check = qobject_cast<QCheckBox *>(w) != nullptr;
    if (check || qobject_cast<QRadioButton *>(w)) {
        QStyleOptionButton option;
        option.initFrom(w);
        at = w->style()
                 ->subElementRect(check ? QStyle::SE_CheckBoxIndicator : QStyle::SE_RadioButtonIndicator, &option, w)
                 .center();
    }
    QTest::mouseClick(w, Qt::LeftButton, {}, at);
    return true;
}

bool clickChild(QWidget *root, const QString &objectName)
{
    auto *w = root ? root->findChild<QWidget *>(objectName) : nullptr;
    if (!w)
        qWarning("clicks: no child named %s", qPrintable(objectName));
    return click(w);
}

bool clickThroughWindow(QWidget *w, const QPoint &pos)
{
    QWidget *top = w ? w->window() : nullptr;
    QWindow *handle = top ? top->windowHandle() : nullptr;
    if (!handle || !w->isVisible())
        return false;
    QTest::mouseClick(handle, Qt::LeftButton, {}, w->mapTo(top, pos));
    return true;
}

bool wheelThroughWindow(QWidget *w, const QPoint &pos, int notches)
{
    QWidget *top = w ? w->window() : nullptr;
    QWindow *handle = top ? top->windowHandle() : nullptr;
    if (!handle || !w->isVisible())
        return false;
    const QPointF at = w->mapTo(top, pos);
    QWheelEvent wheel(at, handle->mapToGlobal(at), QPoint(), QPoint(0, -120 * notches), Qt::NoButton,
                      Qt::NoModifier, Qt::NoScrollPhase, false);
    QCoreApplication::sendEvent(handle, &wheel);
    return true;
}

QPoint anchorPosition(QLabel *label, const QString &href)
{
    for (const auto &[h, points] : hoverMap(label))
        if (h == href)
            return middle(points);
    return {};
}

QStringList anchors(QLabel *label)
{
    QStringList out;
    for (const auto &entry : hoverMap(label))
        out << entry.first;
    return out;
}

bool clickAnchor(QLabel *label, const QString &href)
{
    if (!reachable(label))
        return false;
    const QPoint at = anchorPosition(label, href);
    if (at.isNull()) {
        qWarning("clicks: %s draws no link \"%s\"", qPrintable(label->objectName()), qPrintable(href));
        return false;
    }
    QTest::mouseClick(label, Qt::LeftButton, {}, at);
    return true;
}

bool activate(QWidget *window)
{
    if (!reachable(window))
        return false;
    QApplication::setActiveWindow(window->window());
    return QTest::qWaitForWindowActive(window->window());
}

bool typeInto(QWidget *field, const QString &text)
{
    if (!reachable(field))
        return false;
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    if (!field->hasFocus())
        field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    keyClicks(field, text);
    return true;
}

void typeKeys(const QString &text)
{
    for (const QChar ch : text) {
        QWidget *w = focused();
        if (!w) {
            qWarning("clicks: nothing has the focus to type \"%s\" into", qPrintable(text));
            return;
        }
        keyClicks(w, QString(ch));
    }
}

bool chooseItem(QComboBox *combo, const QString &text)
{
    if (!reachable(combo) || combo->findText(text) < 0)
        return false;
    combo->setFocus(Qt::TabFocusReason);
    // Typed letters search from the item after the current one; a pause
    // between searches starts a new one. A person stops typing once the
    // item shows; a blank typed into a closed list opens it, and the person
    // then leaves the list with Escape, the item found kept.
    for (int tries = 0; tries < 3 && combo->currentText() != text; ++tries) {
        if (tries > 0)
            QTest::qWait(QApplication::keyboardInputInterval() + 10);
        for (qsizetype i = 0; i < text.size() && combo->currentText() != text; ++i)
            QTest::keyClicks(combo, text.mid(i, 1));
        if (QApplication::activePopupWidget() && combo->view()->isVisible())
            QTest::keyClick(combo->view(), Qt::Key_Escape);
    }
    return combo->currentText() == text;
}

bool keyAnchor(QLabel *label, const QString &href, int key, int tabs)
{
    auto *links = qobject_cast<ui::LinkLabel *>(label);
    if (!links || !reachable(label))
        return false;
    for (int i = 0; i <= tabs; ++i) {
        if (focused() == label && links->focusedLink() == href) {
            QTest::keyClick(label, Qt::Key(key));
            return true;
        }
        tab();
    }
    qWarning("clicks: Tab never reaches the link \"%s\" of %s", qPrintable(href), qPrintable(label->objectName()));
    return false;
}

void tab(bool backwards)
{
    QWidget *w = focused();
    if (!w)
        return;
    if (backwards)
        QTest::keyClick(w, Qt::Key_Backtab, Qt::ShiftModifier);
    else
        QTest::keyClick(w, Qt::Key_Tab);
}

QWidget *focused()
{
    return QApplication::focusWidget();
}

bool clickTab(QTabWidget *tabs, const QString &text)
{
    if (!reachable(tabs))
        return false;
    QTabBar *bar = tabs->tabBar();
    for (int i = 0; i < bar->count(); ++i) {
        if (QString(bar->tabText(i)).remove(QLatin1Char('&')) != text)
            continue;
        if (!bar->isTabVisible(i) || !bar->isTabEnabled(i)) {
            qWarning("clicks: the tab \"%s\" cannot be reached", qPrintable(text));
            return false;
        }
        QTest::mouseClick(bar, Qt::LeftButton, {}, bar->tabRect(i).center());
        return true;
    }
    qWarning("clicks: no tab \"%s\"", qPrintable(text));
    return false;
}

bool showPageOf(QWidget *w)
{
    for (QWidget *page = w; page && !page->isWindow(); page = page->parentWidget()) {
        QWidget *stack = page->parentWidget();
        auto *tabs = stack ? qobject_cast<QTabWidget *>(stack->parentWidget()) : nullptr;
        if (tabs && tabs->indexOf(page) >= 0)
            return clickTab(tabs, tabs->tabText(tabs->indexOf(page)));
    }
    return true;
}

namespace {
bool cellAction(QAbstractItemView *view, int row, int column, bool twice)
{
    // A person clicks what the screen shows once it has settled: pending
    // layouts (and a closed popup's hand-back of the active window) first,
    // then the cell scrolled into sight.
    QCoreApplication::processEvents();
    if (!reachable(view) || !view->model())
        return false;
    const QModelIndex index = view->model()->index(row, column);
    if (!index.isValid())
        return false;
    view->scrollTo(index);
    QCoreApplication::processEvents();
    const QRect r = view->visualRect(index);
    if (r.isEmpty())
        return false;
    QWidget *vp = view->viewport();
    QTest::mouseClick(vp, Qt::LeftButton, {}, r.center());
    if (twice)
        QTest::mouseDClick(vp, Qt::LeftButton, {}, r.center());
    return true;
}
} // namespace

bool clickCell(QAbstractItemView *view, int row, int column)
{
    return cellAction(view, row, column, false);
}

bool typeIntoCell(QAbstractItemView *grid, int row, int column, const QString &text)
{
    if (!clickCell(grid, row, column))
        return false;
    // A click on the cell that is current already opens its editor only
    // once no second click can follow; a person waits for it.
    if (focused() == grid && (grid->editTriggers() & QAbstractItemView::SelectedClicked))
        QTest::qWait(QApplication::doubleClickInterval() + 100);
    QWidget *editor = focused();
    if (!editor || editor == grid)
        return false;
    QTest::keyClick(editor, Qt::Key_A, Qt::ControlModifier);
    if (text.isEmpty())
        QTest::keyClick(editor, Qt::Key_Delete);
    else
        keyClicks(editor, text);
    QTest::keyClick(editor, Qt::Key_Tab);
    return true;
}

bool doubleClickCell(QAbstractItemView *view, int row, int column)
{
    return cellAction(view, row, column, true);
}

} // namespace clicks
