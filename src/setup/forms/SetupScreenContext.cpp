/*
 * Gathers the account settings that setup screens read into a SetupScreenContext. from() copies
 * the settings once, and followSettings() copies them again only when the source reports a change.
 * The currency and tax fields follow later changes, while enterAsTab keeps its value from
 * creation.
 */
#include "setup/forms/SetupScreenContext.h"

#include "app/KVAcctDM.h"

namespace {
void takeSettings(SetupScreenContext &c, const TKVAcctDM &kvacct)
{
    c.multiCurrency = kvacct.MultiCurrencyFlag;
    c.baseCurrencyId = kvacct.BaseCurrencyId;
    c.taxRate = kvacct.TaxRate;
}
} // namespace

bool SetupScreenContext::followSettings()
{
    // Returns false and leaves the values alone when nothing changed, so callers refresh only on
    // true.
    if (!settings.changed())
        return false;
    takeSettings(*this, *settings.acct());
    return true;
}

SetupScreenContext SetupScreenContext::from(TKVAcctDM &kvacct)
{
    SetupScreenContext c;
    c.settings = SettingsSource(kvacct);
    c.setup = SetupContext::from(kvacct);
    takeSettings(c, kvacct);
    c.enterAsTab = kvacct.EnterAsTab;
    // The account is captured by reference, so it must outlive the context.
    c.defaults = [&kvacct] { return kvacct.DefaultsRecord(); };
    return c;
}
