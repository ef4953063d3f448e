#include "setup/forms/SetupScreenContext.h"

#include "app/KVAcctDM.h"

SetupScreenContext SetupScreenContext::from(TKVAcctDM &kvacct)
{
    SetupScreenContext c;
    c.setup = SetupContext::from(kvacct);
    c.multiCurrency = kvacct.MultiCurrencyFlag;
    c.baseCurrencyId = kvacct.BaseCurrencyId;
    c.taxRate = kvacct.TaxRate;
    c.enterAsTab = kvacct.EnterAsTab;
    c.defaults = [&kvacct] { return kvacct.DefaultsRecord(); };
    return c;
}
