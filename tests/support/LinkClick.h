#pragma once

#include <QPoint>
#include <QString>
#include <optional>

class QLabel;

// Where a rich-text label shows the link with this anchor, found as a person
// finds it: by moving the mouse across the label until it hovers that link.
// The label must be visible. Empty when no such link is drawn.
std::optional<QPoint> linkPosition(QLabel *label, const QString &anchor);

// Clicks the link with the mouse at its position; false when the label
// draws no such link.
bool clickLink(QLabel *label, const QString &anchor);
