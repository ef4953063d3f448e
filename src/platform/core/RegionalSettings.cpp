#include "platform/core/RegionalSettings.h"

#include <optional>

namespace {
std::optional<RegionalSettings> &currentSettings()
{
    static std::optional<RegionalSettings> settings;
    return settings;
}

// QLocale knows each currency's usual places but only shows them through
// its currency formatting, so count the digits after the decimal point of a
// formatted zero; a locale without one uses whole units.
int currencyDecimalsOf(const QLocale &locale)
{
    const QString text = locale.toCurrencyString(0.0, QStringLiteral("X"));
    const QString point = locale.decimalPoint();
    const qsizetype at = point.isEmpty() ? -1 : text.indexOf(point);
    if (at < 0)
        return text.isEmpty() ? 2 : 0;
    int digits = 0;
    for (qsizetype i = at + point.size(); i < text.size() && text[i].isDigit(); ++i)
        ++digits;
    return qBound(0, digits, 4);
}
} // namespace

RegionalSettings RegionalSettings::fromLocale(const QLocale &locale)
{
    RegionalSettings s;
    s.decimalSeparator = locale.decimalPoint();
    s.groupSeparator = locale.groupSeparator();
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.currencyDecimals = currencyDecimalsOf(locale);
    return s;
}

const RegionalSettings &RegionalSettings::current()
{
    auto &s = currentSettings();
    if (!s)
        s = fromLocale(QLocale::system());
    return *s;
}

void RegionalSettings::setCurrent(const RegionalSettings &settings)
{
    currentSettings() = settings;
}
