#pragma once

#include "platform/core/RegionalSettings.h"

#include <QRegularExpression>
#include <QString>
#include <QStringList>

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

// Every figure with decimals in a text ("Total: 1,234.50", "US$ 4,443.75")
// as the region writes it; other text (dates, "Invoice No.") stays.
inline QString regionalFigures(const QString &cText)
{
    static const QRegularExpression figure(QStringLiteral("\\d[\\d,]*\\.\\d+"));
    QString out;
    qsizetype at = 0;
    for (auto it = figure.globalMatch(cText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        out += cText.mid(at, m.capturedStart() - at) + regional(m.captured());
        at = m.capturedEnd();
    }
    return out + cText.mid(at);
}

// Each text of a list as `each` writes one.
template<class Each>
QStringList eachText(const QStringList &texts, Each each)
{
    QStringList out;
    out.reserve(texts.size());
    for (const QString &t : texts)
        out << each(t);
    return out;
}

inline QStringList regionalFigures(const QStringList &cTexts)
{
    return eachText(cTexts, [](const QString &t) { return regionalFigures(t); });
}
