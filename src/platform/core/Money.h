#pragma once

#include <QMetaType>
#include <QVariant>
#include <QString>
#include <compare>
#include <cstdint>

// An amount of money held exactly as a count of ten-thousandths of a
// currency unit. Doubles only appear at the edges (rates times hours), and
// every such product is rounded into a Money before it is summed or stored.
class Money
{
public:
    static constexpr qint64 Scale = 10000;

    constexpr Money() = default;
    static constexpr Money fromRaw(qint64 tenThousandths) { Money m; m.m_raw = tenThousandths; return m; }
    static constexpr Money fromUnits(qint64 units) { return fromRaw(units * Scale); }
    // Nearest ten-thousandth, halves away from zero; false (and *out left
    // alone) for a value beyond the range or no number at all.
    static bool fromDouble(double value, Money *out);
    // The same; a value that cannot be held raises MoneyRangeError rather
    // than wrapping round into some other amount.
    static Money fromDouble(double value);
    // Exact decimal text such as "-1234.5" or "12.3449"; no group separators.
    // Returns false on anything else. More than four decimals are rounded
    // half away from zero on the exact digits.
    static bool fromDecimalText(const QString &text, Money *out);

    constexpr qint64 raw() const { return m_raw; }
    double toDouble() const { return double(m_raw) / double(Scale); }
    constexpr bool isZero() const { return m_raw == 0; }

    // Rounded to `decimals` (0..4) places, halves away from zero, exactly.
    Money rounded(int decimals) const;
    // Plain decimal text with exactly `decimals` places after rounding, '.' as
    // separator and no grouping ("-12.35").
    QString toPlainText(int decimals = 2) const;

    // Sums and differences that cannot be held raise MoneySumRangeError
    // ("too large"): a total is refused in words, never wrapped round into
    // some other amount.
    constexpr Money operator-() const { return Money() - *this; }
    constexpr Money operator+(Money o) const
    {
        qint64 sum = 0;
        if (__builtin_add_overflow(m_raw, o.m_raw, &sum))
            throwSumTooLarge();
        return fromRaw(sum);
    }
    constexpr Money operator-(Money o) const
    {
        qint64 difference = 0;
        if (__builtin_sub_overflow(m_raw, o.m_raw, &difference))
            throwSumTooLarge();
        return fromRaw(difference);
    }
    Money &operator+=(Money o) { return *this = *this + o; }
    Money &operator-=(Money o) { return *this = *this - o; }
    // `count` times this amount (so many items alike), held or refused as a sum.
    constexpr Money times(qint64 count) const
    {
        qint64 product = 0;
        if (__builtin_mul_overflow(m_raw, count, &product))
            throwSumTooLarge();
        return fromRaw(product);
    }
    constexpr auto operator<=>(const Money &) const = default;

private:
    [[noreturn]] static void throwSumTooLarge();

    qint64 m_raw = 0;
};

Q_DECLARE_METATYPE(Money)

// A Money as a field's or a bound parameter's value.
inline QVariant money(Money m)
{
    return QVariant::fromValue(m);
}
