/*
 * Formats amounts and real numbers by a mask of '#', '0', ',' and '.', with any other text before
 * or after it kept as it stands. parse reads the mask into a Mask. FormatMoneyMask rounds exactly
 * through Money and passes the whole and fraction digits to assemble. FormatRealMask takes the
 * same route when the mask shows four decimals or fewer and the value fits in a Money; otherwise
 * it rounds the value's decimal text itself. assemble then trims, pads and groups the digits, and
 * places the regional separators and the sign.
 */
#include "platform/core/NumberMask.h"

#include "platform/core/RegionalSettings.h"

#include <algorithm>
#include <cmath>

namespace {
// minInt counts the '0's before the point. minDec runs up to the last '0' after the point. maxDec
// counts every '0' and '#' after it. For "##0.00##" that is 1, 2 and 4; "###,##0.00" also sets
// group.
struct Mask
{
    QString prefix, suffix;
    bool group = false;
    int minInt = 0;
    int minDec = 0;
    int maxDec = 0;
};

// The first and last number characters bound the number, and the text outside them becomes prefix
// and suffix. A '#' before the point adds nothing, and a ',' after the point is ignored.
Mask parse(const QString &mask)
{
    Mask m;
    int first = -1, last = -1;
    for (int i = 0; i < mask.size(); ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('#') || c == QLatin1Char('0') || c == QLatin1Char(',') || c == QLatin1Char('.')) {
            if (first < 0)
                first = i;
            last = i;
        }
    }
    // With no number characters at all, the whole mask is prefix and every count stays zero, so
    // the number is rounded to a whole one.
    if (first < 0) {
        m.prefix = mask;
        return m;
    }
    m.prefix = mask.left(first);
    m.suffix = mask.mid(last + 1);
    bool afterPoint = false;
    for (int i = first; i <= last; ++i) {
        const QChar c = mask[i];
        if (c == QLatin1Char('.')) {
            afterPoint = true;
        } else if (c == QLatin1Char(',')) {
            if (!afterPoint)
                m.group = true;
        } else if (c == QLatin1Char('0')) {
            if (afterPoint) {
                ++m.maxDec;
                m.minDec = m.maxDec;
            } else {
                ++m.minInt;
            }
        } else if (c == QLatin1Char('#')) {
            if (afterPoint)
                ++m.maxDec;
        }
    }
    return m;
}

// Digits of a non-negative number given as whole and fraction digit texts.
QString assemble(const Mask &m, bool negative, QString whole, QString frac)
{
    // Trailing zeros go down to minDec: "12.5000" under "0.00##" becomes "12.50".
    while (frac.size() > m.minDec && frac.endsWith(QLatin1Char('0')))
        frac.chop(1);
    while (whole.size() > 1 && whole.startsWith(QLatin1Char('0')))
        whole.remove(0, 1);
    if (whole == QLatin1String("0") && m.minInt == 0)
        whole.clear();
    if (whole.size() < m.minInt)
        whole = whole.rightJustified(m.minInt, QLatin1Char('0'));
    const RegionalSettings &regional = RegionalSettings::current();
    // A separator goes before each digit whose count of remaining digits is a multiple of three,
    // so "1234567" becomes "1,234,567".
    if (m.group && whole.size() > 3) {
        const QString sep = regional.groupSeparator;
        QString g;
        const int n = int(whole.size());
        for (int i = 0; i < n; ++i) {
            if (i > 0 && (n - i) % 3 == 0)
                g += sep;
            g += whole[i];
        }
        whole = g;
    }
    QString s = whole;
    if (!frac.isEmpty())
        s += regional.decimalSeparator + frac;
    if (s.isEmpty())
        s = QStringLiteral("0");
    // Checked by hand: amounts are formatted for every row of a long list.
    const bool allZero = std::none_of(s.cbegin(), s.cend(),
                                      [](QChar c) { return c >= QLatin1Char('1') && c <= QLatin1Char('9'); });
    // The minus sign is left out when no digit from 1 to 9 remains, so a negative value that
    // rounds to nothing shows as zero.
    return m.prefix + (negative && !allZero ? QStringLiteral("-") : QString()) + s + m.suffix;
}
} // namespace

QString FormatMoneyMask(Money amount, const QString &mask)
{
    const Mask m = parse(mask);
    // Money holds only four decimals. FormatRealMask with more than four never calls back here, so
    // the two cannot loop.
    if (m.maxDec > 4)
        return FormatRealMask(amount.toDouble(), mask);
    // For example, 1234.5 under "###,##0.00" gives the plain text "1234.50", whole "1234" and
    // fraction "50", which becomes "1,234.50".
    const QString plain = amount.rounded(m.maxDec).toPlainText(m.maxDec);
    const bool negative = plain.startsWith(QLatin1Char('-'));
    const QString digits = negative ? plain.mid(1) : plain;
    const int point = int(digits.indexOf(QLatin1Char('.')));
    return assemble(m, negative, point < 0 ? digits : digits.left(point), point < 0 ? QString() : digits.mid(point + 1));
}

QString FormatRealMask(double value, const QString &mask)
{
    const Mask m = parse(mask);
    if (!std::isfinite(value))
        return QString::number(value);
    // A figure no amount can hold (a rate stored by an older version) is
    // still shown as it is, so that its record opens and can be mended.
    Money held;
    // Within four decimals and Money's range, a real rounds exactly as an amount does, so the two
    // kinds of field show the same digits.
    if (m.maxDec <= 4 && Money::fromDouble(value, &held))
        return FormatMoneyMask(held, mask);
    // Beyond four decimals: round half away from zero on the shortest
    // decimal text of the value.
    const bool negative = value < 0;
    QString text = QString::number(std::fabs(value), 'f', 15);
    int point = int(text.indexOf(QLatin1Char('.')));
    QString whole = text.left(point);
    QString frac = text.mid(point + 1);
    // The digit just past maxDec decides the rounding. For 1/60 at five decimals the text
    // "0.016666…" has '6' there, so "001666" (whole and fraction run together) becomes "001667",
    // which is whole "0" and fraction "01667".
    const bool up = frac.size() > m.maxDec && frac[m.maxDec].digitValue() >= 5;
    frac = frac.left(m.maxDec);
    if (up) {
        QString all = whole + frac;
        int i = int(all.size()) - 1;
        while (i >= 0) {
            if (all[i] == QLatin1Char('9')) {
                all[i] = QLatin1Char('0');
                --i;
            } else {
                all[i] = QChar(all[i].unicode() + 1);
                break;
            }
        }
        // When the carry runs through every digit, all of them have turned to '0' and a '1' goes
        // in front, so the whole part grows by one digit.
        if (i < 0)
            all.prepend(QLatin1Char('1'));
        whole = all.left(all.size() - m.maxDec);
        frac = all.right(m.maxDec);
    }
    return assemble(m, negative, whole, frac);
}
