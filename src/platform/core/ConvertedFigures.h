#pragma once

#include "platform/core/Money.h"

// The figures of one row, or of one total, shown in another currency. Each
// part is converted on its own (AmountAtRate), and the total they stand
// beside is the sum of what they became, so that the converted row adds
// across as it did in its own currency: 1,531.64 and 291.01 beside a total
// converted on its own would stand beside 1,822.66, not their 1,822.65.
class ConvertedFigures
{
public:
    // `rate`: units of the other currency per unit of the figures'. Not
    // `converting` (one currency only): every figure as it stands.
    explicit ConvertedFigures(double rate, bool converting = true) : m_rate(rate), m_converting(converting) {}

    // One part of the total, converted, and counted in it.
    Money part(Money amount);
    // The parts, each as converted, summed.
    Money total() const { return m_converted; }
    // Another figure of the row that is not one of the parts (a balance):
    // the converted total when it is the parts' own total, else converted
    // on its own.
    Money figure(Money amount) const;

private:
    Money convert(Money amount) const;

    double m_rate;
    bool m_converting;
    Money m_own;
    Money m_converted;
};
