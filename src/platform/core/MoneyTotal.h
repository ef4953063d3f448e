#pragma once

#include "platform/core/Money.h"

// A running total of amounts that may grow past what an amount holds (totals
// made by other means than the program's postings): it then stays "too
// large" instead of failing, so that a list still shows every row with that
// one total left out.
class MoneyTotal
{
public:
    MoneyTotal &operator+=(Money amount)
    {
        qint64 sum = 0;
        if (m_tooLarge || __builtin_add_overflow(m_sum.raw(), amount.raw(), &sum))
            m_tooLarge = true;
        else
            m_sum = Money::fromRaw(sum);
        return *this;
    }
    MoneyTotal &operator+=(const MoneyTotal &other)
    {
        if (other.m_tooLarge)
            m_tooLarge = true;
        return *this += other.m_sum;
    }
    bool tooLarge() const { return m_tooLarge; }
    // The total; zero when it is too large.
    Money value() const { return m_tooLarge ? Money() : m_sum; }

private:
    Money m_sum;
    bool m_tooLarge = false;
};
