#pragma once

#include "platform/core/Money.h"

#include <vector>

// The figures of one row in another currency: an invoice's time, expenses
// and tax, a payment's cash, discount and adjustment. The row's whole amount
// is converted at once (AmountAtRate), as every view, list, report and the
// aging convert an invoice's or a payment's amount, so that one invoice has
// one local figure wherever it stands. Its parts are each converted on their
// own, and where their roundings come to a cent or two more or less than
// the whole, the difference goes to the largest part (the first of equal
// ones): the parts beside the whole add up to it, and no part of nothing
// takes a cent.
class ConvertedFigures
{
public:
    // `rate`: units of the other currency per unit of the figures'. Not
    // `converting` (one currency only): every figure as it stands.
    ConvertedFigures(double rate, bool converting, const std::vector<Money> &parts);

    // The i-th part, converted, the rounding difference taken in.
    Money part(int i) const { return m_parts.at(i); }
    // The parts' own sum converted whole: what they add up to.
    Money total() const { return m_total; }
    // Another amount of the row (a balance), converted whole as well: the
    // total when it is the parts' own sum.
    Money figure(Money amount) const;

private:
    double m_rate;
    bool m_converting;
    std::vector<Money> m_parts;
    Money m_total;
};
