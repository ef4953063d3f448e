#include "platform/core/NumberText.h"

#include "platform/core/RegionalSettings.h"

#include <cmath>

namespace {

bool isSpaceLike(QChar c)
{
    return c == QLatin1Char(' ') || c == QChar(0x00A0) || c == QChar(0x202F);
}

// A locale that groups with a (no-break) space gets any of the blanks
// typed for it: they look alike and users type the plain one.
bool isGroupSeparatorAt(const QString &text, qsizetype i, const QString &group)
{
    if (group.isEmpty())
        return false;
    if (group.size() == 1 && isSpaceLike(group[0]))
        return isSpaceLike(text[i]);
    return QStringView(text).mid(i).startsWith(group);
}

} // namespace

bool PlainDecimalFromText(const QString &typed, QString *plain)
{
    const RegionalSettings &regional = RegionalSettings::current();
    const QString point = regional.decimalSeparator.isEmpty() ? QStringLiteral(".") : regional.decimalSeparator;
    QString group = regional.groupSeparator;
    if (group == point)
        group.clear();

    const QString text = typed.trimmed();
    qsizetype i = 0;
    QString out;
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
            i += (group.size() == 1 && isSpaceLike(group[0])) ? 1 : group.size();
            continue;
        }
        break;
    }
    if (groups > 0 && groupDigits != 3)
        return false;

    QString decimals;
    if (i < text.size() && QStringView(text).mid(i).startsWith(point)) {
        i += point.size();
        while (i < text.size() && text[i] >= QLatin1Char('0') && text[i] <= QLatin1Char('9'))
            decimals += text[i++];
    }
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
    if (!ok || !std::isfinite(v))
        return false;
    *value = v;
    return true;
}

bool MoneyFromText(const QString &typed, Money *amount)
{
    QString plain;
    return PlainDecimalFromText(typed, &plain) && Money::fromDecimalText(plain, amount);
}
