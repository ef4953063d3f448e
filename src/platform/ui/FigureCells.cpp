#include "platform/ui/FigureCells.h"

#include "platform/core/DateEntry.h"
#include "platform/core/RegionalSettings.h"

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

namespace {

// `text` with each group separator between two digits written as a comma:
// the region's own, which may be a point, an apostrophe or a space of some
// width ("8 000 083 114" in France has narrow no-break spaces), and the
// no-break spaces any region's figures may be written with.
QString commaGrouped(const QString &text)
{
    const QString regional = RegionalSettings::current().groupSeparator;
    const auto isGroup = [&regional](QChar c) {
        return c == QChar(0x00A0) || c == QChar(0x202F) || (regional.size() == 1 && c == regional.at(0));
    };
    QString out = text;
    for (qsizetype i = 1; i + 1 < out.size(); ++i)
        if (isGroup(out.at(i)) && out.at(i - 1).isDigit() && out.at(i + 1).isDigit())
            out[i] = QLatin1Char(',');
    return out;
}

} // namespace

bool isFigure(const QString &text)
{
    static const QRegularExpression number(
        QStringLiteral("^\\(?[-+]?[^\\d\\s]{0,3}\\s?[-+]?\\d[\\d,.:/]*\\)?%?(\\s?[^\\d\\s]{1,3})?$"));
    const QString t = text.trimmed();
    if (t.isEmpty())
        return false;
    if (number.match(commaGrouped(t)).hasMatch())
        return true;
    // A date as the program shows it, with the region's month names
    // ("14-déc-2026") or the English ones.
    for (const QChar c : t)
        if (c.isLetter())
            return dateentry::parse(t, QString()).isValid();
    return false;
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
