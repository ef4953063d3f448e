#pragma once

#include <QFont>
#include <QString>

#include <functional>

class QWidget;

// Figures in grids (amounts, hours, counts, dates) are read digit by digit:
// a figure cut short or elided ("8,000,0…") reads as another number. A grid
// whose column cannot give a figure its full width draws it in a smaller
// font instead, down to a floor that still reads, as the printouts do.
namespace ui {

// Text a grid shows as a figure: digits with their separators, a sign or
// parentheses, a currency symbol or code before or after, a percent sign;
// or a date.
bool isFigure(const QString &text);

// The smallest size, in points, a figure is drawn in to fit its cell.
constexpr double kFigureFloorPoints = 6.0;

// The font a figure is drawn in: `font` when the figure is no wider than
// `room` in it, else the largest smaller size (in half points) in which it
// is, down to kFigureFloorPoints; at the floor when even that is too wide.
// `widthIn` measures the figure in a font.
QFont figureFontToFit(const QFont &font, int room, const std::function<int(const QFont &)> &widthIn);
// The same for plain text.
QFont figureFontToFit(const QFont &font, int room, const QString &text);

// Makes every grid of the program draw its too-wide figures smaller rather
// than elide them (the program's run calls it once, after the style is set).
void installFigureFitting();
// Whether the grids of `w` draw figures that way.
bool fitsFigures(const QWidget *w);

} // namespace ui
