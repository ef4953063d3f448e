#include "platform/ui/FigureCells.h"

#include <QApplication>
#include <cmath>
#include <QFontMetrics>
#include <QProxyStyle>
#include <QRegularExpression>
#include <QStyleOptionViewItem>

namespace ui {

namespace {

// Draws the figures of item views that need more than their cell in a
// smaller font; everything else as the style it stands over.
class FigureFitStyle : public QProxyStyle
{
public:
    using QProxyStyle::QProxyStyle;

    void drawControl(ControlElement element, const QStyleOption *option, QPainter *painter,
                     const QWidget *widget) const override
    {
        const auto *item = qstyleoption_cast<const QStyleOptionViewItem *>(option);
        if (element != CE_ItemViewItem || !item || !(item->features & QStyleOptionViewItem::HasDisplay)
            || !isFigure(item->text)) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        // The room the style gives the text: its rectangle less the margin
        // it keeps on either side.
        const int margin = proxy()->pixelMetric(PM_FocusFrameHMargin, option, widget) + 1;
        const QRect textRect = proxy()->subElementRect(SE_ItemViewItemText, item, widget);
        const int room = textRect.width() - 2 * margin;
        if (QFontMetrics(item->font).horizontalAdvance(item->text) <= room) {
            QProxyStyle::drawControl(element, option, painter, widget);
            return;
        }
        QStyleOptionViewItem fitted = *item;
        fitted.font = figureFontToFit(item->font, room, item->text);
        fitted.fontMetrics = QFontMetrics(fitted.font);
        QProxyStyle::drawControl(element, &fitted, painter, widget);
    }
};

double pointsOf(const QFont &font)
{
    if (font.pointSizeF() > 0)
        return font.pointSizeF();
    // A font sized in pixels: its points at the screen's 96 dots an inch.
    return font.pixelSize() * 72.0 / 96.0;
}

} // namespace

bool isFigure(const QString &text)
{
    // Grouped as any region groups ("8 000 083 114" in France, with a narrow
    // no-break blank), and dates with any region's month names ("03-févr-2027").
    static const QRegularExpression number(QStringLiteral(
        "^\\(?[-+]?[^\\d\\s]{0,3}\\s?[-+]?\\d[\\d,.:/\\x{00A0}\\x{202F}\\x{2019}]*\\)?%?(\\s?[^\\d\\s]{1,3})?$"));
    static const QRegularExpression date(QStringLiteral("^\\d{1,2}[-/ ]\\p{L}{3,5}[-/ ]\\d{2,4}$"));
    const QString t = text.trimmed();
    return !t.isEmpty() && (number.match(t).hasMatch() || date.match(t).hasMatch());
}

QFont figureFontToFit(const QFont &font, int room, const std::function<int(const QFont &)> &widthIn)
{
    const int full = widthIn(font);
    if (full <= room)
        return font;
    const double from = pointsOf(font);
    QFont f = font;
    const auto fits = [&](double size) {
        f.setPointSizeF(size);
        return widthIn(f) <= room;
    };
    // A figure's width follows its size nearly in proportion: the size that
    // proportion gives, then half a point at a time, measures a cell two or
    // three times rather than once a step from its own size (a list sizes
    // its rows cell by cell). The largest size that fits keeps the figure
    // as near its neighbours' size as it can be.
    double size = qMin(from - 0.5, std::floor(2.0 * from * room / full) / 2.0);
    if (size < kFigureFloorPoints)
        size = kFigureFloorPoints;
    if (fits(size)) {
        while (size + 0.5 < from && fits(size + 0.5))
            size += 0.5;
        f.setPointSizeF(size);
        return f;
    }
    for (size -= 0.5; size >= kFigureFloorPoints; size -= 0.5)
        if (fits(size))
            return f;
    f.setPointSizeF(qMin(from, kFigureFloorPoints));
    return f;
}

QFont figureFontToFit(const QFont &font, int room, const QString &text)
{
    return figureFontToFit(font, room, [&text](const QFont &f) { return QFontMetrics(f).horizontalAdvance(text); });
}

void installFigureFitting()
{
    if (fitsFigures(nullptr))
        return;
    // The style in use becomes the one drawn over (the proxy takes it).
    QApplication::setStyle(new FigureFitStyle(QApplication::style()));
}

bool fitsFigures(const QWidget *w)
{
    // A widget with a style sheet of its own draws its items through the
    // program's style all the same.
    const QStyle *style = w ? w->style() : nullptr;
    return dynamic_cast<const FigureFitStyle *>(style) || dynamic_cast<const FigureFitStyle *>(QApplication::style());
}

} // namespace ui
