#pragma once

#include "RegionalNumbers.h"

#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// A figure written as in C ("1,234.50") as a person of the region in force
// types it: the region's decimal separator and grouping, but a plain blank
// where the region groups with a no-break one, as no keyboard has that key.
inline QString typedFigure(const QString &cNumber)
{
    QString typed = regional(cNumber);
    typed.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return typed;
}

// The region's short name of a month or a weekday (1 is Monday) as a shown
// date carries it: "Mar", "Mär", "mars"; "Thu", "Do", "jeu", without an
// abbreviation's closing point.
inline QString regionalMonthName(int month)
{
    return QLocale::system().standaloneMonthName(month, QLocale::ShortFormat).remove(QRegularExpression("\\.$"));
}

inline QString regionalDayName(int day)
{
    return QLocale::system().standaloneDayName(day, QLocale::ShortFormat).remove(QRegularExpression("\\.$"));
}

// Any of the region's short month names, or day names, for a pattern:
// "(?:Jan|Feb|...)".
inline QString regionalNamesPattern(QString (*name)(int), int count)
{
    QStringList names;
    for (int i = 1; i <= count; ++i)
        names << QRegularExpression::escape(name(i));
    return QStringLiteral("(?:%1)").arg(names.join(QLatin1Char('|')));
}

inline QString regionalMonthsPattern()
{
    return regionalNamesPattern(regionalMonthName, 12);
}

inline QString regionalDaysPattern()
{
    return regionalNamesPattern(regionalDayName, 7);
}
