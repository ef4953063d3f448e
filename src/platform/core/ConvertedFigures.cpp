/*
 * Converts each part on its own and the parts' sum as a whole. The gap between the sum of the
 * converted parts and the converted whole is then added to the part with the largest absolute raw
 * amount, so the parts add up to the total.
 */
#include "platform/core/ConvertedFigures.h"

#include "platform/core/Formats.h"

ConvertedFigures::ConvertedFigures(double rate, bool converting, const std::vector<Money> &parts)
    : m_rate(rate), m_converting(converting)
{
    Money own, converted;
    int largest = -1;
    qint64 largestSize = -1;
    for (const Money amount : parts) {
        const Money c = figure(amount);
        own += amount;
        converted += c;
        const qint64 size = amount.raw() < 0 ? -amount.raw() : amount.raw();
        if (size > largestSize) {
            largest = int(m_parts.size());
            largestSize = size;
        }
        m_parts.push_back(c);
    }
    m_total = figure(own);
    // With no parts, largest stays -1 and nothing is adjusted.
    if (largest >= 0)
        m_parts[largest] += m_total - converted;
}

Money ConvertedFigures::figure(Money amount) const
{
    return m_converting ? AmountAtRate(amount, m_rate) : amount;
}
