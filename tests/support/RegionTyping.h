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
    return eachText(cNumbers, [](const QString &t) { return regional(t); });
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
    return eachText(englishTexts, [](const QString &t) { return regionalDates(t); });
}

// Every date written in digits month first, as in the United States
// ("12/01/2008"), in a text written as the region writes a date in digits:
// "01.12.2008" in Germany, "01/12/2008" in France, year first where the
// region puts the year first; the same where the region names its months
// in a short date (the C locale), as it has no such form of its own.
inline QString regionalDigitDates(const QString &monthFirstText)
{
    const QString shortFormat = RegionalSettings::current().shortDateFormat;
    if (shortFormat.contains(QStringLiteral("MMM")))
        return monthFirstText;
    static const QRegularExpression order(QStringLiteral("([dMy])+([^dMy]+)([dMy])+[^dMy]+([dMy])+"));
    const QRegularExpressionMatch m = order.match(shortFormat);
    if (!m.hasMatch())
        return monthFirstText;
    const QString sep = m.captured(2);
    static const QRegularExpression monthFirst(QStringLiteral("\\b(\\d{2})/(\\d{2})/(\\d{4})\\b"));
    QString out;
    qsizetype at = 0;
    for (auto it = monthFirst.globalMatch(monthFirstText); it.hasNext();) {
        const QRegularExpressionMatch d = it.next();
        QStringList parts;
        for (int i : {1, 3, 4}) {
            const QChar part = m.captured(i).at(0);
            parts << (part == QLatin1Char('d') ? d.captured(2) : part == QLatin1Char('M') ? d.captured(1) : d.captured(3));
        }
        out += monthFirstText.mid(at, d.capturedStart() - at) + parts.join(sep);
        at = d.capturedEnd();
    }
    return out + monthFirstText.mid(at);
}

inline QStringList regionalDigitDates(const QStringList &monthFirstTexts)
{
    return eachText(monthFirstTexts, [](const QString &t) { return regionalDigitDates(t); });
}

// A text as the region shows it: its figures with decimals and its dates.
inline QString regionalText(const QString &cText)
{
    return regionalDates(regionalFigures(cText));
}

inline QStringList regionalText(const QStringList &cTexts)
{
    return eachText(cTexts, [](const QString &t) { return regionalText(t); });
}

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
