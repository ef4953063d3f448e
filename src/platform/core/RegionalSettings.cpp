#include "platform/core/RegionalSettings.h"

#include <QCoreApplication>

#include <clocale>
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
// The region is read through QLocale alone (fromLocale above), which takes
// it from the environment, never from the C library. Files need the C
// library's own numbers: the workbook library prints every number and column
// width with printf, and a decimal comma there makes a workbook no
// spreadsheet opens. Qt's application object sets every category from the
// environment as it starts; this runs right after it, in the program and in
// every test program alike, and puts the numbers back to "C" for the whole
// run (a setlocale around each write would race with any other thread).
void keepFileNumbersPlain()
{
    std::setlocale(LC_NUMERIC, "C");
}

// A name as it stands inside "14-Dez-2026": the standalone short form,
// whose closing point ("janv.") would read as a separator there.
QString abbreviation(QString name)
{
    if (name.endsWith(QLatin1Char('.')))
        name.chop(1);
    return name;
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(keepFileNumbersPlain)

RegionalSettings RegionalSettings::fromLocale(const QLocale &locale)
{
    RegionalSettings s;
    s.decimalSeparator = locale.decimalPoint();
    s.groupSeparator = locale.groupSeparator();
    s.shortDateFormat = locale.dateFormat(QLocale::ShortFormat);
    s.currencyDecimals = currencyDecimalsOf(locale);
    for (int month = 1; month <= 12; ++month)
        s.monthAbbreviations << abbreviation(locale.standaloneMonthName(month, QLocale::ShortFormat));
    for (int day = 1; day <= 7; ++day)
        s.dayAbbreviations << abbreviation(locale.standaloneDayName(day, QLocale::ShortFormat));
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
