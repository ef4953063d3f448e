#include "platform/core/Money.h"

#include "platform/core/Errors.h"

#include <cmath>
#include <limits>

namespace {
qint64 pow10(int n)
{
    qint64 p = 1;
    while (n-- > 0)
        p *= 10;
    return p;
}

// Integer division rounding halves away from zero.
qint64 divRound(qint64 value, qint64 divisor)
{
    const qint64 q = value / divisor;
    const qint64 r = value % divisor;
    if (2 * (r < 0 ? -r : r) >= divisor)
        return value < 0 ? q - 1 : q + 1;
    return q;
}
} // namespace

void Money::throwSumTooLarge()
{
    throw MoneySumRangeError();
}

bool Money::fromDouble(double value, Money *out)
{
    if (!std::isfinite(value))
        return false;
    // Go through the shortest decimal text of the double so that 2.675 (held
    // as 2.67499999...) is taken as the decimal the user meant.
    if (fromDecimalText(QString::number(value, 'f', 10), out))
        return true;
    // The text route stops a little short of the end of the range; the
    // last stretch is rounded as a double, never past the end.
    const double scaled = std::round(value * double(Scale));
    if (!(std::fabs(scaled) < 9.2e18))
        return false;
    *out = fromRaw(qint64(scaled));
    return true;
}

Money Money::fromDouble(double value)
{
    Money m;
    if (!fromDouble(value, &m))
        throw MoneyRangeError();
    return m;
}

bool Money::fromDecimalText(const QString &input, Money *out)
{
    const QString text = input.trimmed();
    if (text.isEmpty())
        return false;
    int i = 0;
    bool negative = false;
    if (text[0] == QLatin1Char('-') || text[0] == QLatin1Char('+')) {
        negative = text[0] == QLatin1Char('-');
        ++i;
    }
    qint64 whole = 0;
    qint64 frac = 0; // ten-thousandths
    int fracDigits = 0;
    bool roundUp = false;
    bool seenDigit = false;
    bool seenPoint = false;
    for (; i < text.size(); ++i) {
        const QChar c = text[i];
        if (c == QLatin1Char('.')) {
            if (seenPoint)
                return false;
            seenPoint = true;
            continue;
        }
        if (!c.isDigit())
            return false;
        seenDigit = true;
        const int d = c.digitValue();
        if (!seenPoint) {
            if (whole > (std::numeric_limits<qint64>::max() / Scale - 9) / 10)
                return false;
            whole = whole * 10 + d;
        } else if (fracDigits < 4) {
            frac = frac * 10 + d;
            ++fracDigits;
        } else if (fracDigits == 4) {
            roundUp = d >= 5;
            ++fracDigits;
        }
    }
    if (!seenDigit)
        return false;
    while (fracDigits < 4) {
        frac *= 10;
        ++fracDigits;
    }
    qint64 raw = whole * Scale + frac + (roundUp ? 1 : 0);
    *out = fromRaw(negative ? -raw : raw);
    return true;
}

Money Money::rounded(int decimals) const
{
    if (decimals >= 4)
        return *this;
    if (decimals < 0)
        decimals = 0;
    const qint64 unit = pow10(4 - decimals);
    // Rounding up at the very end of the range has no value to go to: the
    // amount then stays as it was rather than wrapping round.
    qint64 out = 0;
    if (__builtin_mul_overflow(divRound(m_raw, unit), unit, &out))
        return *this;
    return fromRaw(out);
}

QString Money::toPlainText(int decimals) const
{
    decimals = qBound(0, decimals, 4);
    const qint64 r = rounded(decimals).raw();
    const qint64 a = r < 0 ? -r : r;
    QString s = QString::number(a / Scale);
    if (decimals > 0) {
        const qint64 frac = (a % Scale) / pow10(4 - decimals);
        s += QLatin1Char('.') + QString::number(frac).rightJustified(decimals, QLatin1Char('0'));
    }
    return r < 0 ? QLatin1Char('-') + s : s;
}
