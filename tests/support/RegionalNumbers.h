#pragma once

#include "platform/core/RegionalSettings.h"

#include <QString>

// A number written as in the C locale ("1,234.50") as a person of the region
// in force types and reads it ("1.234,50" under de_DE, "1 234,50" under
// fr_FR), so that one test says the same thing in every region it runs in.
inline QString regional(const QString &cNumber)
{
    const RegionalSettings &region = RegionalSettings::current();
    QString out;
    for (const QChar c : cNumber) {
        if (c == QLatin1Char('.'))
            out += region.decimalSeparator;
        else if (c == QLatin1Char(','))
            out += region.groupSeparator;
        else
            out += c;
    }
    return out;
}
