#include "platform/core/ConvertedFigures.h"

#include "platform/core/Formats.h"

Money ConvertedFigures::convert(Money amount) const
{
    return m_converting ? AmountAtRate(amount, m_rate) : amount;
}

Money ConvertedFigures::part(Money amount)
{
    const Money converted = convert(amount);
    m_own += amount;
    m_converted += converted;
    return converted;
}

Money ConvertedFigures::figure(Money amount) const
{
    return amount == m_own ? m_converted : convert(amount);
}
