#include "LinkClick.h"

#include <QLabel>
#include <QtTest>
#include <algorithm>

std::optional<QPoint> linkPosition(QLabel *label, const QString &anchor)
{
    QString hovered;
    const QMetaObject::Connection c =
        QObject::connect(label, &QLabel::linkHovered, label, [&](const QString &link) { hovered = link; });
    // Sweep the label row by row from its centre line outwards (links sit
    // on text lines) and take the middle of the first run of points that
    // hover the anchor.
    const int step = 2;
    QVector<int> rows;
    for (int y = 0; y < label->height(); y += step)
        rows << y;
    const int mid = label->height() / 2;
    std::stable_sort(rows.begin(), rows.end(), [mid](int a, int b) { return qAbs(a - mid) < qAbs(b - mid); });
    std::optional<QPoint> found;
    for (int y : rows) {
        int first = -1, last = -1;
        for (int x = 0; x < label->width(); x += step) {
            QTest::mouseMove(label, QPoint(x, y));
            if (hovered == anchor) {
                if (first < 0)
                    first = x;
                last = x;
            } else if (first >= 0) {
                break;
            }
        }
        if (first >= 0) {
            found = QPoint((first + last) / 2, y);
            break;
        }
    }
    QObject::disconnect(c);
    return found;
}

bool clickLink(QLabel *label, const QString &anchor)
{
    const std::optional<QPoint> at = linkPosition(label, anchor);
    if (!at)
        return false;
    QTest::mouseClick(label, Qt::LeftButton, Qt::NoModifier, *at);
    return true;
}
