#pragma once

#include "RegionalNumbers.h"

#include <QLocale>
#include <QString>

// A figure written as in C ("1,234.50") as a person of the region in force
// types it: the region's decimal separator and grouping, but a plain blank
// where the region groups with a no-break one, as no keyboard has that key.
inline QString typedFigure(const QString &cNumber)
{
    QString typed = regional(cNumber);
    typed.replace(QChar(0x202F), QLatin1Char(' ')).replace(QChar(0x00A0), QLatin1Char(' '));
    return typed;
}

// The region's short name of a weekday (1 is Monday) as a date stamp
// carries it: "Thu", "Do", "jeu", without an abbreviation's closing point.
inline QString regionalDayName(int day)
{
    QString name = QLocale::system().standaloneDayName(day, QLocale::ShortFormat);
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}
