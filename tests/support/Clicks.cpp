#include "Clicks.h"

#include <QAbstractItemView>
#include <QApplication>
#include <QLabel>
#include <QLineEdit>
#include <QMouseEvent>
#include <QTest>
#include <QWidget>

#include <algorithm>
#include <vector>

namespace clicks {

namespace {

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
    return true;
}

// The mouse moved over `w` at `at` with no button held, delivered to the
// widget itself: moving the system cursor would reach whichever window lies
// on top there, and a window opened over another is often not that one.
void hover(QWidget *w, QPoint at)
{
    QMouseEvent move(QEvent::MouseMove, QPointF(at), QPointF(w->mapToGlobal(at)), Qt::NoButton, Qt::NoButton,
                     Qt::NoModifier);
    QApplication::sendEvent(w, &move);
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
    for (int y = r.top() + 1; y < r.bottom(); y += 2) {
        for (int x = r.left() + 1; x < r.right(); x += 2) {
            hover(label, QPoint(x, y));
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
        hover(label, QPoint(r.right() + 5, y));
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
    QTest::mouseClick(w, Qt::LeftButton, {}, w->rect().center());
    return true;
}

bool clickChild(QWidget *root, const QString &objectName)
{
    auto *w = root ? root->findChild<QWidget *>(objectName) : nullptr;
    if (!w)
        qWarning("clicks: no child named %s", qPrintable(objectName));
    return click(w);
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

bool typeInto(QWidget *field, const QString &text)
{
    if (!reachable(field))
        return false;
    QTest::mouseClick(field, Qt::LeftButton, {}, field->rect().center());
    if (!field->hasFocus())
        field->setFocus(Qt::MouseFocusReason);
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClicks(field, text);
    return true;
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

namespace {
bool cellAction(QAbstractItemView *view, int row, int column, bool twice)
{
    if (!reachable(view) || !view->model())
        return false;
    const QModelIndex index = view->model()->index(row, column);
    if (!index.isValid())
        return false;
    view->scrollTo(index);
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

bool doubleClickCell(QAbstractItemView *view, int row, int column)
{
    return cellAction(view, row, column, true);
}

} // namespace clicks
