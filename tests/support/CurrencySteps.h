#pragma once

#include <QString>

#include <functional>

class TEditCurrencyForm;
class TKVAcctDM;

// The company's currencies changed through their own screens, as a person
// changes them while other windows stay open. Each returns false (and the
// test has failed, saying where) when a screen did not take the change.
namespace currencysteps {

// Edit Company: Multiple Currencies ticked or unticked, then OK.
bool switchMultiCurrency(TKVAcctDM &kv);
// A new currency from the currency screen; its ID, 0 when none was added.
// The rate is typed as the region writes it ("0.7843" in C's digits).
int addCurrency(TKVAcctDM &kv, const QString &descr, const QString &symbol, const QString &rate);
// A currency's editor: `change` fills its fields, then OK.
bool editCurrency(TKVAcctDM &kv, int id, const std::function<void(TEditCurrencyForm &)> &change);
// Its rate typed anew ("0.8125" in C's digits), then OK.
bool changeRate(TKVAcctDM &kv, int id, const QString &rate);
// The client's editor: the currency named by its description chosen, then OK.
bool giveClientCurrency(TKVAcctDM &kv, int cltId, const QString &cltName, const QString &currencyDescr);

} // namespace currencysteps
