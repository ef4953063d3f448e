#pragma once

#include <cmath>

// A running sum of real numbers (hours) that comes to one figure whatever
// the order of its terms, and from which a term taken out again leaves the
// very figure made without it: each term is held as a whole number of
// 2^-56ths (every bit of a number of hours from 1/16 up, and far below the
// ten-thousandths any hours show), the terms added exactly, and the sum
// rounded to the nearest double only when it is read. A list summed row by
// row and the same list kept up to date as rows come and go read alike.
// A term of 2^38 or more (a quarter of a million million hours) or one that
// is not a number cannot be held: the sum is then too large, until every
// such term is taken out again.
class RealTotal
{
public:
    RealTotal &operator+=(double term)
    {
        add(term, 1);
        return *this;
    }
    RealTotal &operator-=(double term)
    {
        add(term, -1);
        return *this;
    }
    bool tooLarge() const { return m_outside != 0; }
    // The sum; zero when it is too large.
    double value() const { return tooLarge() ? 0.0 : double(m_sum) * 0x1p-56; }

private:
    static constexpr double kLimit = 0x1p38;

    void add(double term, int sign)
    {
        if (!(std::fabs(term) < kLimit)) {
            m_outside += sign;
            return;
        }
        // Scaled by a power of two, exactly; the bits below the last kept
        // are cut off, the same way for the same term every time.
        const __int128 held = static_cast<__int128>(term * 0x1p56);
        m_sum += sign > 0 ? held : -held;
    }

    // At most 2^94 a term: two thousand million terms stay far inside.
    __int128 m_sum = 0;
    int m_outside = 0;
};
