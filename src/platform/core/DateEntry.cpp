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

bool regionalFourDigitYear()
{
    return RegionalSettings::current().shortDateFormat.contains(QLatin1String("yyyy"));
}

// The year's width in a mask: its run of required digits ("0000" or "00").
int maskYearWidth(const QString &editMask)
{
    const QString mask = editMask.section(QLatin1Char(';'), 0, 0);
    static const QRegularExpression zeros(QStringLiteral("0+"));
    const QRegularExpressionMatch m = zeros.match(mask);
    if (m.hasMatch())
        return m.capturedLength() >= 4 ? 4 : 2;
    return regionalFourDigitYear() ? 4 : 2;
}

int yearWidth(const QString &editMask)
{
    return editMask.isEmpty() ? (regionalFourDigitYear() ? 4 : 2) : maskYearWidth(editMask);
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
        const int yw = run.size() - 4;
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
    if (complete && yearDigits != yearWidth(editMask))
        return QDate();
    if (!complete && yearDigits != 2 && yearDigits != 4)
        return QDate();
    return fromParts(day, month, year, yearDigits);
}

// The way dates are shown: "02-Nov-2026", also with a two-digit year.
QDate shownDate(const QString &text, bool complete)
{
    static const QRegularExpression shown(QStringLiteral("^(\\d{1,2})-([A-Za-z]{3})-(\\d{2}|\\d{4})$"));
    const QRegularExpressionMatch m = shown.match(text);
    if (!m.hasMatch())
        return QDate();
    const QString year = m.captured(3);
    if (complete && year.size() != 4)
        return QDate();
    const QLocale english = QLocale::c();
    for (int month = 1; month <= 12; ++month)
        if (english.monthName(month, QLocale::ShortFormat).compare(m.captured(2), Qt::CaseInsensitive) == 0)
            return fromParts(m.captured(1).toInt(), month, year.toInt(), int(year.size()));
    return QDate();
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
        return RegionalSettings::current().shortDateFormat;
    QStringList parts;
    for (const QChar part : regionalOrder()) {
        if (part == QLatin1Char('y'))
            parts << QString(maskYearWidth(editMask), QLatin1Char('y'));
        else
            parts << QString(2, part);
    }
    return parts.join(separator());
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
    return date.isValid() ? QLocale::c().toString(date, editFormat(editMask)) : QString();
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

} // namespace dateentry
