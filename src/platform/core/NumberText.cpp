/*
 * Reads numbers typed under the regional separators. PlainDecimalFromText is the single parser: it
 * checks the grammar and writes the number as plain text with '.' as the separator. NumberFromText
 * and MoneyFromText convert that text. The variant of NumberFromText with decimals first cuts the
 * text down with RoundPlainDecimal, so rounding happens on the digits as typed. PatternDecimals
 * counts the decimals a mask shows.
 */
#include "platform/core/NumberText.h"

#include "platform/core/RegionalSettings.h"

#include <algorithm>
#include <cmath>

namespace {

// The plain space, the no-break space and the narrow no-break space all count as alike.
bool isSpaceLike(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A locale that groups with a (no-break) space gets any of the blanks
// typed for it: they look alike and users type the plain one.
bool isGroupSeparatorAt(const QString &text, qsizetype i, const QString &group)
{
    // With no group separator, only ungrouped digits are accepted.
    if (group.isEmpty())
        return false;
    if (group.size() == 1 && isSpaceLike(group[0]))
        return isSpaceLike(text[i]);
    // A separator of several characters must match in full.
    return QStringView(text).mid(i).startsWith(group);
}

} // namespace

bool PlainDecimalFromText(const QString &typed, QString *plain)
{
    const RegionalSettings &regional = RegionalSettings::current();
    // An empty regional decimal separator falls back to '.'.
    const QString point = regional.decimalSeparator.isEmpty() ? QStringLiteral(".") : regional.decimalSeparator;
    QString group = regional.groupSeparator;
    // A group separator equal to the decimal one is ignored, so "1.234" reads as a decimal number,
    // not a grouped one.
    if (group == point)
        group.clear();

    const QString text = typed.trimmed();
    qsizetype i = 0;
    QString out;
    // A '+' is dropped and a '-' is kept in the output.
    if (i < text.size() && (text[i] == QLatin1Char('-') || text[i] == QLatin1Char('+'))) {
        if (text[i] == QLatin1Char('-'))
            out += QLatin1Char('-');
        ++i;
    }

    // The whole part: groups of digits split by the group separator.
    QString whole;
    int groupDigits = 0;   // digits of the group being read
    int groups = 0;        // separators seen
    while (i < text.size()) {
        const QChar c = text[i];
        if (c >= QLatin1Char('0') && c <= QLatin1Char('9')) {
            whole += c;
            ++groupDigits;
            ++i;
            continue;
        }
        if (isGroupSeparatorAt(text, i, group)) {
            // The first group has one to three digits, every later one three.
            if (groupDigits == 0 || groupDigits > 3 || (groups > 0 && groupDigits != 3))
                return false;
            ++groups;
            groupDigits = 0;
            // A blank separator always takes up exactly one character, whichever blank was typed.
            i += (group.size() == 1 && isSpaceLike(group[0])) ? 1 : group.size();
            continue;
        }
        break;
    }
    // The last group must have three digits as well: "12,345" passes and "12,34" is refused here.
    // "1234,567" was already refused above, because its first group is too long.
    if (groups > 0 && groupDigits != 3)
        return false;

    QString decimals;
    // Only digits may follow the point. Anything left over is refused below, so "1.2.3" fails on
    // its trailing ".3".
    if (i < text.size() && QStringView(text).mid(i).startsWith(point)) {
        i += point.size();
        while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            decimals += text[i++];
    }
    // A text with no digit at all ("-", ".") is refused. ".5" becomes "0.5", and "5." becomes "5".
    if (i != text.size() || (whole.isEmpty() && decimals.isEmpty()))
        return false;
    out += whole.isEmpty() ? QStringLiteral("0") : whole;
    if (!decimals.isEmpty())
        out += QLatin1Char('.') + decimals;
    *plain = out;
    return true;
}

bool NumberFromText(const QString &typed, double *value)
{
    QString plain;
    if (!PlainDecimalFromText(typed, &plain))
        return false;
    bool ok = false;
    const double v = plain.toDouble(&ok);
    // Text that reads as no finite double is refused as well.
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

QString RoundPlainDecimal(const QString &plain, int decimals)
{
    const qsizetype point = plain.indexOf(QLatin1Char('.'));
    // The text comes back unchanged when decimals is negative, when it has no point, or when it
    // has no more decimals than asked for.
    if (decimals < 0 || point < 0 || plain.size() - point - 1 <= decimals)
        return plain;
    const bool negative = plain.startsWith(QLatin1Char('-'));
    // The digits kept, as one run without the point; the first one dropped
    // decides (5 or more is half or more: away from zero).
    QString digits = plain.mid(negative ? 1 : 0, point - (negative ? 1 : 0)) + plain.mid(point + 1, decimals);
    // "12.345" to two decimals: the kept digits are "1234" and the next digit, '5', rounds up to
    // "1235", which gives "12.35". "-9.996" gives "999", which carries to "1000" and so to
    // "-10.00".
    if (plain.at(point + 1 + decimals) >= QLatin1Char('5')) {
        qsizetype i = digits.size() - 1;
        for (; i >= 0 && digits.at(i) == QLatin1Char('9'); --i)
            digits[i] = QLatin1Char('0');
        if (i < 0)
            digits.prepend(QLatin1Char('1'));
        else
            digits[i] = QChar(digits.at(i).unicode() + 1);
    }
    QString out = digits.left(digits.size() - decimals);
    if (decimals > 0)
        out += QLatin1Char('.') + digits.right(decimals);
    // No "-0.00" for a small negative number rounded to nothing.
    const bool zero = std::all_of(digits.cbegin(), digits.cend(), [](QChar c) { return c == QLatin1Char('0'); });
    return negative && !zero ? QLatin1Char('-') + out : out;
}

bool NumberFromText(const QString &typed, int decimals, double *value)
{
    QString plain;
    if (!PlainDecimalFromText(typed, &plain))
        return false;
    bool ok = false;
    const double v = RoundPlainDecimal(plain, decimals).toDouble(&ok);
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

// Counts the '0's and '#'s after the first point: "###,##0.00" gives 2, and a pattern without a
// point gives 0.
int PatternDecimals(const QString &pattern)
{
    if (pattern.isEmpty())
        return -1;
    const qsizetype point = pattern.indexOf(QLatin1Char('.'));
    if (point < 0)
        return 0;
    int places = 0;
    for (qsizetype i = point + 1; i < pattern.size(); ++i)
        if (pattern.at(i) == QLatin1Char('0') || pattern.at(i) == QLatin1Char('#'))
            ++places;
    return places;
}

bool MoneyFromText(const QString &typed, Money *amount)
{
    QString plain;
    // fromDecimalText rounds past four decimals and refuses a whole part beyond Money's range, so
    // amounts never go through a double.
    return PlainDecimalFromText(typed, &plain) && Money::fromDecimalText(plain, amount);
}
