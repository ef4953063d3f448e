#pragma once

#include <QStringList>
#include <functional>

// Breaks text into lines no wider than `width` (as `measure` gives widths):
// at line breaks in the text, then between words, and inside a word that is
// wider than a line by itself. Empty lines inside the text are kept, line
// breaks at its end are dropped.
QStringList WrapText(const QString &text, double width, const std::function<double(const QString &)> &measure);
