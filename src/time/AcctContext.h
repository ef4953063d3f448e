#pragma once

#include "app/SettingsSource.h"
#include "platform/core/Money.h"

#include <QString>
#include <QVector>

// What the time and expense modules read of the open company: the
// multi-currency switch, the base currency, the currency cache with current
// rates, the company tax rate and the start/stop option. Filled from the
// start-up data module, or by hand in tests.
class TKVAcctDM;

struct CurrencyInfo
{
    int id = 0;
    QString descr;
    QString symbol;          // short code ("USD")
    double exchangeRate = 1.0;
    QString currencySymbol;  // amount template
};

// How the base-currency amount of an unbilled item is worked out: at the rate
// stored with it, or at its currency's rate today.
enum class ConvertUnbilledAt { StoredRate, CurrentRate };

struct ConvertedAmount
{
    Money amount;     // in the base currency
    double rate = 1.0; // the exchange rate it was converted at (1: not converted)
    QString symbol;   // short code of the item's currency (multi-currency only)
    QString text;     // the amount as a view shows it
};

struct AcctContext
{
    bool multiCurrency = false;
    int baseCurrencyId = 1;
    QString baseCurrencySymbol;
    double taxRate = 0.0;
    bool trackStartStopTimes = false;
    bool dateMask = false; // dates typed through a mask of the regional format
    QVector<CurrencyInfo> currencies;

    // Set by from(): the start-up data module it follows.
    SettingsSource settings;

    // What the start-up data module holds for the open company now.
    static AcctContext from(TKVAcctDM &acct);
    // Takes the settings anew when they changed since they were taken
    // (another program's change included); the start of every entry asks.
    // True when they were.
    bool followSettings();
    // Whether every item reads alike under `other`: the same figures in the
    // base currency and the same currency per item. Only the texts of the
    // amounts (the base currency's template) may differ. A currency added
    // counts for nothing: no item can be in a currency that did not exist.
    bool readsAlike(const AcctContext &other) const;

    const CurrencyInfo *findCurrency(int id) const
    {
        for (const CurrencyInfo &c : currencies)
            if (c.id == id)
                return &c;
        return nullptr;
    }

    // The currency a new item takes from a party's default currency: that
    // currency at its current rate while multi-currency is on and it exists,
    // else the base currency at 1.0.
    struct Choice { int id; double rate; };
    Choice currencyFor(int defaultCurrencyId) const
    {
        if (multiCurrency)
            if (const CurrencyInfo *c = findCurrency(defaultCurrencyId))
                return {c->id, c->exchangeRate};
        return {baseCurrencyId, 1.0};
    }

    // A billed copy amount in the base currency: a billed item at the rate
    // stored with it, an unbilled one as `unbilled` says (unconverted when
    // its currency is gone). Without multi-currency nothing is converted.
    ConvertedAmount convert(Money amtBilled, bool billed, double storedRate, int currencyId,
                            ConvertUnbilledAt unbilled) const;
    // The text convert() gives a converted amount.
    QString amountText(Money converted) const;
    // convert() without the text, for a caller that writes it out itself.
    ConvertedAmount convertAmount(Money amtBilled, bool billed, double storedRate, int currencyId,
                                  ConvertUnbilledAt unbilled) const;
};
