#include "platform/print/PrintFonts.h"

#include <cmath>

QString FontStyleLetters(TFontStyles style)
{
    QString s;
    if (style & fsBold)
        s += QLatin1Char('B');
    if (style & fsItalic)
        s += QLatin1Char('I');
    if (style & fsUnderline)
        s += QLatin1Char('U');
    if (style & fsStrikeOut)
        s += QLatin1Char('S');
    return s;
}

QString MapFontFamily(const QString &name)
{
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("arial") || key == QLatin1String("ms sans serif") || key == QLatin1String("helvetica"))
        return QStringLiteral("Liberation Sans");
    if (key == QLatin1String("lucida console") || key == QLatin1String("courier new") || key == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    if (key == QLatin1String("times new roman") || key == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    return name.trimmed().isEmpty() ? QStringLiteral("Liberation Sans") : name;
}

QFont MakePrintFont(const QString &name, int size, TFontStyles style)
{
    QFont f(MapFontFamily(name));
    // Layout measures on a 96-dpi image, where a point size becomes a whole
    // number of pixels (10 pt is 13 px, 9.75 pt). Every device draws the font
    // at that measured size, so printed text scales exactly with the layout
    // instead of coming out a little wider than the columns it was fitted to.
    const double pixelsAt96 = std::max(1.0, std::round((size > 0 ? size : 1) * 96.0 / 72.0));
    f.setPointSizeF(pixelsAt96 * 72.0 / 96.0);
    f.setBold(style & fsBold);
    f.setItalic(style & fsItalic);
    f.setUnderline(style & fsUnderline);
    f.setStrikeOut(style & fsStrikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}
