/*
 * Turns a report's font name, point size and style flags into a QFont for printing, maps common
 * faces to Liberation ones, and spells a style's flags as letters (bold, italic, underline,
 * strike-out gives "BIUS").
 */
#include "print/PrintFonts.h"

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
    // Names are compared trimmed and lower-cased, so " Arial " and "ARIAL" both map to the sans
    // face.
    const QString key = name.trimmed().toLower();
    if (key == QLatin1String("arial") || key == QLatin1String("ms sans serif") || key == QLatin1String("helvetica"))
        return QStringLiteral("Liberation Sans");
    if (key == QLatin1String("lucida console") || key == QLatin1String("courier new") || key == QLatin1String("courier"))
        return QStringLiteral("Liberation Mono");
    if (key == QLatin1String("times new roman") || key == QLatin1String("times"))
        return QStringLiteral("Liberation Serif");
    // A blank name falls back to the sans face; any other unknown name is returned as given,
    // untrimmed.
    return name.trimmed().isEmpty() ? QStringLiteral("Liberation Sans") : name;
}

QFont MakePrintFont(const QString &name, int size, TFontStyles style)
{
    QFont f(MapFontFamily(name));
    // A size of zero or below becomes 1 point.
    f.setPointSizeF(size > 0 ? size : 1);
    f.setBold(style & fsBold);
    f.setItalic(style & fsItalic);
    f.setUnderline(style & fsUnderline);
    f.setStrikeOut(style & fsStrikeOut);
    f.setKerning(false);
    f.setHintingPreference(QFont::PreferNoHinting);
    f.setStyleStrategy(QFont::PreferOutline);
    return f;
}
