#pragma once

#include "RegionalNumbers.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"

#include <QDate>
#include <QLocale>
#include <QRegularExpression>
#include <QString>
#include <QStringList>

// Figures and dates as a person of the region in force types and reads
// them, so that a test written as in C and with English dates ("1,234.50",
// "01-Dec-2008") says the same thing in every region it runs in. Single
// figures: RegionalNumbers.h.

// Each figure of a list written as in C, as regional() writes one.
inline QStringList regional(const QStringList &cNumbers)
{
    QStringList out;
    for (const QString &n : cNumbers)
        out << regional(n);
    return out;
}

// A figure as the region shows it ("3.675,00" under de_DE) read as a person
// reads it, without the program's parsing: 3675.0.
inline double shownNumber(const QString &shown)
{
    const RegionalSettings &region = RegionalSettings::current();
    QString c = shown;
    c.remove(region.groupSeparator);
    c.replace(region.decimalSeparator, QStringLiteral("."));
    return c.toDouble();
}

// A regular expression written for figures as in C ("\\d,\\d{3}") with
// the region's group separator in place of its commas.
inline QString regionalPattern(const QString &cPattern)
{
    return QString(cPattern).replace(QLatin1Char(','),
                                     QRegularExpression::escape(RegionalSettings::current().groupSeparator));
}

// What a person types into a date field for `date`: under the date mask the
// digits alone, in the region's order ("12012026" in the United States,
// "01122026" in Germany); without it the region's short date ("12/1/2026",
// "01.12.2026").
inline QString typedDate(QDate date, bool masked)
{
    if (!masked)
        return dateentry::editText(date, QString());
    QString digits = dateentry::editText(date, DateEditMask(QStringLiteral("!99/99/00;1;_")));
    static const QRegularExpression notDigit(QStringLiteral("\\D"));
    return digits.remove(notDigit);
}

// Every English date "01-Dec-2008" in a text written as the region writes
// it ("01-Dez-2008" under de_DE, "01-déc-2008" under fr_FR); the rest stays.
inline QString regionalDates(const QString &englishText)
{
    static const QRegularExpression shown(
        QStringLiteral("\\b(\\d{2})-(Jan|Feb|Mar|Apr|May|Jun|Jul|Aug|Sep|Oct|Nov|Dec)-(\\d{4})\\b"));
    static const QStringList months{"Jan", "Feb", "Mar", "Apr", "May", "Jun",
                                    "Jul", "Aug", "Sep", "Oct", "Nov", "Dec"};
    QString out;
    qsizetype at = 0;
    for (auto it = shown.globalMatch(englishText); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        const QDate date(m.captured(3).toInt(), int(months.indexOf(m.captured(2))) + 1, m.captured(1).toInt());
        out += englishText.mid(at, m.capturedStart() - at) + dateentry::toText(date, QStringLiteral("dd-MMM-yyyy"));
        at = m.capturedEnd();
    }
    return out + englishText.mid(at);
}

inline QStringList regionalDates(const QStringList &englishTexts)
{
    QStringList out;
    for (const QString &t : englishTexts)
        out << regionalDates(t);
    return out;
}

// A text as the region shows it: its figures with decimals and its dates.
inline QString regionalText(const QString &cText)
{
    return regionalDates(regionalFigures(cText));
}

inline QStringList regionalText(const QStringList &cTexts)
{
    QStringList out;
    for (const QString &t : cTexts)
        out << regionalText(t);
    return out;
}
