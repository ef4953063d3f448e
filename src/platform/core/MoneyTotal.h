#pragma once

#include "platform/core/Money.h"

#include <limits>

// A running total of amounts that may grow past what an amount holds (totals
// made by other means than the program's postings): it is then too large
// instead of failing, so that a list still shows every row with that one
// total left out. The sum is kept exactly, wider than an amount, so that an
// amount taken out again (a row that leaves a list kept up to date) leaves
// the very total made without it, too large or not.
class MoneyTotal
{
public:
    MoneyTotal &operator+=(Money amount)
    {
        m_sum += amount.raw();
        return *this;
    }
    MoneyTotal &operator-=(Money amount)
    {
        m_sum -= amount.raw();
        return *this;
    }
    MoneyTotal &operator+=(const MoneyTotal &other)
    {
        m_sum += other.m_sum;
        return *this;
    }
    bool tooLarge() const
    {
        return m_sum > std::numeric_limits<qint64>::max() || m_sum < std::numeric_limits<qint64>::min();
    }
    // The total; zero when it is too large.
    Money value() const { return tooLarge() ? Money() : Money::fromRaw(qint64(m_sum)); }
    // What a list shows in place of a total that cannot be held.
    static QString tooLargeText() { return QStringLiteral("too large"); }

private:
    // Amounts of 2^63 at most: 2^64 of them stay inside.
    __int128 m_sum = 0;
};
