#pragma once

#include <QLocale>
#include <QString>
#include <QStringList>

// The user's number and date conventions as the whole program reads them:
// amounts, hours and date masks are formatted and parsed through these
// values, never through QLocale directly, so that one setting changes every
// screen and report alike and tests can pin a locale of their choosing.
struct RegionalSettings
{
    QString decimalSeparator = QStringLiteral(".");
    QString groupSeparator = QStringLiteral(",");
    // In QLocale's notation ("M/d/yy", "dd.MM.yyyy").
    QString shortDateFormat = QStringLiteral("M/d/yyyy");
    // Places to which amounts are rounded before they are stored.
    int currencyDecimals = 2;
    // The region's short month and day names ("Dez", "Mo") as shown dates
    // carry them, without an abbreviation's closing point; empty for the
    // English ones.
    QStringList monthAbbreviations;
    QStringList dayAbbreviations;

    static RegionalSettings fromLocale(const QLocale &locale);
    // Taken from the system locale on first use unless set before.
    static const RegionalSettings &current();
    static void setCurrent(const RegionalSettings &settings);
};

// Sets the settings for the life of the object and puts the previous ones back.
class ScopedRegionalSettings
{
public:
    explicit ScopedRegionalSettings(const RegionalSettings &settings)
        : m_saved(RegionalSettings::current())
    {
        RegionalSettings::setCurrent(settings);
    }
    ~ScopedRegionalSettings() { RegionalSettings::setCurrent(m_saved); }
    ScopedRegionalSettings(const ScopedRegionalSettings &) = delete;
    ScopedRegionalSettings &operator=(const ScopedRegionalSettings &) = delete;

private:
    RegionalSettings m_saved;
};
