/*
 * Converts item amounts into the base currency and formats them, and holds a copy of the company's
 * accounting settings that it can refresh. convert runs convertAmount and then amountText on the
 * result. from ties a context to a settings source and copies the settings through takeSettings;
 * followSettings copies them again through the same function only when that source reports a
 * change. readsAlike compares two contexts' currency caches, so a caller can tell whether
 * converted figures would come out differently.
 */
#include "time/AcctContext.h"

#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"

ConvertedAmount AcctContext::convertAmount(Money amtBilled, bool billed, double storedRate, int currencyId,
                                           ConvertUnbilledAt unbilled) const
{
    ConvertedAmount r;
    // Single-currency: the amount passes through with rate 1.0 and no symbol.
    if (!multiCurrency) {
        r.amount = amtBilled;
        return r;
    }
    const CurrencyInfo *c = findCurrency(currencyId);
    if (c)
        r.symbol = c->symbol;
    // A billed item always uses the rate stored with it; an unbilled one does so only when the
    // caller asks for StoredRate.
    const bool atStoredRate = billed || unbilled == ConvertUnbilledAt::StoredRate;
    // The current rate needs the currency in the cache, so a missing currency leaves the amount
    // unconverted with rate 1.0.
    if (!atStoredRate && !c) {
        r.amount = amtBilled; // its currency is gone: as it stands
        return r;
    }
    r.rate = atStoredRate ? storedRate : c->exchangeRate;
    r.amount = AmountAtRate(amtBilled, r.rate);
    return r;
}

QString AcctContext::amountText(Money converted) const
{
    // Without multi-currency the amount is formatted with no symbol at all.
    return FormatAmount(multiCurrency ? baseCurrencySymbol : QString(), converted);
}

ConvertedAmount AcctContext::convert(Money amtBilled, bool billed, double storedRate, int currencyId,
                                     ConvertUnbilledAt unbilled) const
{
    ConvertedAmount r = convertAmount(amtBilled, billed, storedRate, currencyId, unbilled);
    r.text = amountText(r.amount);
    return r;
}

namespace {
void takeSettings(AcctContext &c, const TKVAcctDM &acct)
{
    c.multiCurrency = acct.MultiCurrencyFlag;
    c.baseCurrencyId = acct.BaseCurrencyId;
    c.baseCurrencySymbol = acct.BaseCurrencySymbol;
    c.taxRate = acct.TaxRate;
    c.trackStartStopTimes = acct.TrackStartStopTimes;
    c.dateMask = acct.DateMask;
    // Cleared first, so a refresh replaces the cache instead of appending duplicate currencies.
    c.currencies.clear();
    for (const TCurrencyRow &r : acct.CurrencyMem.rows())
        c.currencies.append({r.Id, r.Descr, r.Symbol, r.ExchangeRate, r.CurrencySymbol});
}
} // namespace

AcctContext AcctContext::from(TKVAcctDM &acct)
{
    AcctContext c;
    c.settings = SettingsSource(acct);
    takeSettings(c, acct);
    return c;
}

bool AcctContext::readsAlike(const AcctContext &other) const
{
    if (multiCurrency != other.multiCurrency)
        return false;
    // With multi-currency off in both, nothing is converted, so the caches need no comparison.
    if (!multiCurrency)
        return true;
    // Only this context's currencies are looked up in other, so a currency present only in other
    // is never checked.
    for (const CurrencyInfo &c : currencies) {
        const CurrencyInfo *now = other.findCurrency(c.id);
        if (!now || now->exchangeRate != c.exchangeRate || now->symbol != c.symbol)
            return false;
    }
    return true;
}

bool AcctContext::followSettings()
{
    // Unchanged settings leave every field as it is and return false.
    if (!settings.changed())
        return false;
    takeSettings(*this, *settings.acct());
    return true;
}
