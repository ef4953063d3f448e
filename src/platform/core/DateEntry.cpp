#include "platform/core/DateEntry.h"

#include "platform/core/RegionalSettings.h"

#include <QLocale>
#include <QRegularExpression>
#include <QStringList>

namespace dateentry {

namespace {

// The order of day, month and year in the regional short format, as the
// letters 'd', 'M' and 'y'; month first when the format lacks one of them.
QString regionalOrder()
{
    QString order;
    bool quoted = false;
    for (const QChar c : RegionalSettings::current().shortDateFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && (c == QLatin1Char('d') || c == QLatin1Char('M') || c == QLatin1Char('y'))
                 && !order.contains(c))
            order += c;
    }
    return order.size() == 3 ? order : QStringLiteral("Mdy");
}

// The year's width in a mask: its run of required digits ("0000" or "00").
int maskYearWidth(const QString &editMask)
{
    const QString mask = editMask.section(QLatin1Char(';'), 0, 0);
    static const QRegularExpression zeros(QStringLiteral("0+"));
    const QRegularExpressionMatch m = zeros.match(mask);
    return m.hasMatch() && m.capturedLength() < 4 ? 2 : 4;
}

// Two digits of a year: 50 to 99 are the 1900s, 00 to 49 the 2000s.
int fullYear(int year, int digits)
{
    if (digits > 2)
        return year;
    return year < 50 ? 2000 + year : 1900 + year;
}

QDate fromParts(int day, int month, int year, int yearDigits)
{
    const int y = fullYear(year, yearDigits);
    return y > 0 ? QDate(y, month, day) : QDate();
}

// A date in the regional order, the numbers apart or written as one run of
// digits with each number at its full width ("11022026").
QDate numericDate(const QString &text, const QString &editMask, bool complete)
{
    static const QRegularExpression digits(QStringLiteral("\\d+"));
    QStringList groups;
    for (auto it = digits.globalMatch(text); it.hasNext();)
        groups << it.next().captured();
    const QString order = regionalOrder();
    if (groups.size() == 1) {
        const QString run = groups.first();
        if (run.size() != 6 && run.size() != 8)
            return QDate();
        const int yw = int(run.size()) - 4;
        groups.clear();
        int at = 0;
        for (const QChar part : order) {
            const int w = part == QLatin1Char('y') ? yw : 2;
            groups << run.mid(at, w);
            at += w;
        }
    }
    if (groups.size() != 3)
        return QDate();
    int day = 0, month = 0, year = 0, yearDigits = 0;
    for (int i = 0; i < 3; ++i) {
        const int n = groups[i].toInt();
        switch (order[i].unicode()) {
        case 'd': day = n; break;
        case 'M': month = n; break;
        default:
            year = n;
            yearDigits = int(groups[i].size());
        }
    }
    // Under a mask the year has all its places: "12/01/20" is a date cut
    // short, not one of 2020. Typed freely, two digits stand for a year, but
    // a date still being typed is finished only with four.
    if (!editMask.isEmpty() && yearDigits != maskYearWidth(editMask))
        return QDate();
    if (complete && yearDigits != 4 && editMask.isEmpty())
        return QDate();
    if (yearDigits != 2 && yearDigits != 4)
        return QDate();
    return fromParts(day, month, year, yearDigits);
}

QString monthAbbreviation(int month)
{
    const QStringList &names = RegionalSettings::current().monthAbbreviations;
    return names.size() == 12 ? names.at(month - 1) : QLocale::c().monthName(month, QLocale::ShortFormat);
}

QString dayAbbreviation(int day)
{
    const QStringList &names = RegionalSettings::current().dayAbbreviations;
    return names.size() == 7 ? names.at(day - 1) : QLocale::c().dayName(day, QLocale::ShortFormat);
}

// The month a shown name stands for: the region's abbreviation or the
// English one, in any case; 0 for none.
int monthOfName(const QString &name)
{
    for (int month = 1; month <= 12; ++month)
        if (monthAbbreviation(month).compare(name, Qt::CaseInsensitive) == 0)
            return month;
    for (int month = 1; month <= 12; ++month)
        if (QLocale::c().monthName(month, QLocale::ShortFormat).compare(name, Qt::CaseInsensitive) == 0)
            return month;
    return 0;
}

// The way dates are shown: "02-Nov-2026", "02-Dez-2026", also with a
// two-digit year, blanks or points for the dashes.
QDate shownDate(const QString &text, bool complete)
{
    static const QRegularExpression shown(
        QStringLiteral("^(\\d{1,2})[-./\\s]+(\\p{L}+)\\.?[-./\\s]+(\\d{2}|\\d{4})$"),
        QRegularExpression::UseUnicodePropertiesOption);
    const QRegularExpressionMatch m = shown.match(text);
    if (!m.hasMatch())
        return QDate();
    const QString year = m.captured(3);
    if (complete && year.size() != 4)
        return QDate();
    const int month = monthOfName(m.captured(2));
    return month > 0 ? fromParts(m.captured(1).toInt(), month, year.toInt(), int(year.size())) : QDate();
}

QString quoted(QString literal)
{
    return QLatin1Char('\'') + literal.replace(QLatin1Char('\''), QStringLiteral("''")) + QLatin1Char('\'');
}

// `format` with its "MMM" and "ddd" written out as literals of the region's
// names for `date`, so that QLocale::c() writes the rest as digits.
QString regionalFormat(const QString &format, QDate date)
{
    QString out;
    bool inQuotes = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        if (c == QLatin1Char('\'') || inQuotes) {
            if (c == QLatin1Char('\''))
                inQuotes = !inQuotes;
            out += c;
            ++i;
            continue;
        }
        qsizetype j = i;
        while (j < format.size() && format.at(j) == c)
            ++j;
        if (c == QLatin1Char('M') && j - i == 3)
            out += quoted(monthAbbreviation(date.month()));
        else if (c == QLatin1Char('d') && j - i == 3)
            out += quoted(dayAbbreviation(date.dayOfWeek()));
        else
            out += format.mid(i, j - i);
        i = j;
    }
    return out;
}

// The regional short format with its year widened to four digits.
QString freeEditFormat()
{
    const QString format = RegionalSettings::current().shortDateFormat;
    QString out;
    bool inQuotes = false;
    for (qsizetype i = 0; i < format.size();) {
        const QChar c = format.at(i);
        qsizetype j = i + 1;
        if (c == QLatin1Char('\''))
            inQuotes = !inQuotes;
        else if (!inQuotes && c == QLatin1Char('y')) {
            while (j < format.size() && format.at(j) == c)
                ++j;
            out += QStringLiteral("yyyy");
            i = j;
            continue;
        }
        out += c;
        i = j;
    }
    return out;
}

// Day, month and year in `order` at their full widths, apart by `sep`.
QString digitsFormat(const QString &order, QChar sep, int yearWidth)
{
    QStringList parts;
    for (const QChar part : order)
        parts << QString(part == QLatin1Char('y') ? yearWidth : 2, part);
    return parts.join(sep);
}

} // namespace

QString displayFormat()
{
    return QStringLiteral("dd-MMM-yyyy");
}

QChar separator()
{
    bool quoted = false;
    for (const QChar c : RegionalSettings::current().shortDateFormat) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted && !c.isLetter())
            return c;
    }
    return QLatin1Char('/');
}

QString editFormat(const QString &editMask)
{
    if (editMask.isEmpty())
        return freeEditFormat();
    return digitsFormat(regionalOrder(), separator(), maskYearWidth(editMask));
}

QString digitsFormat()
{
    // A region that writes the month by name (the C locale's
    // "d MMM yyyy") has no form of its own in digits: there a date is
    // written month first with slashes, as the C library writes one.
    if (RegionalSettings::current().shortDateFormat.contains(QStringLiteral("MMM")))
        return digitsFormat(QStringLiteral("Mdy"), QLatin1Char('/'), 4);
    return digitsFormat(regionalOrder(), separator(), 4);
}

QString inputMask(const QString &editMask)
{
    if (editMask.isEmpty())
        return QString();
    const QStringList parts = editMask.split(QLatin1Char(';'));
    QString mask = parts.value(0);
    if (mask.startsWith(QLatin1Char('!')))
        mask.remove(0, 1);
    // The mask's "/" is the regional separator; one that is itself a mask
    // character is escaped so that it stands for itself.
    const QChar sep = separator();
    static const QString maskCharacters = QStringLiteral("AaNnXx90Dd#HhBb><!\\[]{};");
    const QString literal = maskCharacters.contains(sep) ? QStringLiteral("\\") + sep : QString(sep);
    mask.replace(QLatin1Char('/'), literal);
    const QString blank = parts.value(2);
    return blank.isEmpty() ? mask : mask + QLatin1Char(';') + blank.at(0);
}

QString editText(QDate date, const QString &editMask)
{
    return toText(date, editFormat(editMask));
}

QString toText(QDate date, const QString &format)
{
    return date.isValid() ? QLocale::c().toString(date, regionalFormat(format, date)) : QString();
}

QString toText(const QDateTime &when, const QString &format)
{
    return when.isValid() ? QLocale::c().toString(when, regionalFormat(format, when.date())) : QString();
}

bool isBlank(const QString &text)
{
    for (const QChar c : text)
        if (c.isLetterOrNumber())
            return false;
    return true;
}

QDate parse(const QString &text, const QString &editMask, bool complete)
{
    const QString t = text.trimmed();
    if (isBlank(t))
        return QDate();
    for (const QChar c : t)
        if (c.isLetter())
            return shownDate(t, complete);
    return numericDate(t, editMask, complete);
}

QString invalidDateMessage(const QString &typed, const QString &editMask)
{
    QStringList parts;
    for (const QChar part : regionalOrder())
        parts << (part == QLatin1Char('d')   ? QStringLiteral("the day")
                  : part == QLatin1Char('M') ? QStringLiteral("the month")
                                             : QStringLiteral("the year"));
    const QString order = parts.mid(0, 2).join(QStringLiteral(", ")) + QStringLiteral(" and ") + parts.last();
    // A day past the twelfth, so that the example shows which number is the
    // month.
    const QDate example(2026, 12, 25);
    QString how;
    if (editMask.isEmpty()) {
        how = QStringLiteral("Type %1 in this order, for example %2 for %3.")
                  .arg(order, editText(example, editMask), toText(example));
    } else {
        QString digits = editText(example, editMask);
        digits.remove(QRegularExpression(QStringLiteral("\\D")));
        how = QStringLiteral("Type %1 as digits, two for the day and the month and %2 for the year, for example %3 for %4.")
                  .arg(order)
                  .arg(maskYearWidth(editMask) == 4 ? QStringLiteral("four") : QStringLiteral("two"))
                  .arg(digits, toText(example));
    }
    return QStringLiteral("'%1' is not a valid date. ").arg(typed.trimmed()) + how;
}

} // namespace dateentry
