#pragma once

#include "app/SettingsSource.h"
#include "platform/db/Record.h"
#include "setup/SetupDM.h"

#include <functional>
#include <optional>

class TKVAcctDM;

// What the reference list and editor screens read about the open company
// besides its tables: the currency mode (which editor opens), the base
// currency and tax rate new records start from, the company defaults, and
// whether Enter moves to the next field.
struct SetupScreenContext
{
    SetupContext setup;
    bool multiCurrency = false;
    int baseCurrencyId = 1;
    double taxRate = 0.0;
    bool enterAsTab = false;
    // The company's `Defaults` row, when it has one.
    std::function<std::optional<Record>()> defaults;

    // Set by from(): the start-up data module it follows.
    SettingsSource settings;

    static SetupScreenContext from(TKVAcctDM &kvacct);
    // Takes the currency mode, base currency and tax rate anew when they
    // changed since they were taken; a view asks each time it opens an
    // editor, so an editor follows an Edit Company made while it was open.
    bool followSettings();
};
