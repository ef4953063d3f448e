#pragma once

#include "app/SettingsSource.h"

#include <QString>
#include <QStringList>
#include <QVector>
#include <functional>

namespace db { class Database; }
class TDebugDM;
class TKVAcctDM;

// What invoicing reads of the open company beyond its tables: the
// multi-currency switch, the currency cache with its current rates, and the
// debug log that long operations pass their steps to. Filled from the
// company's own tables here; the start-up data module fills the same.
struct BillingCurrency
{
    int id = 0;
    QString descr;
    QString symbol;
    QString invDescr;
    double exchangeRate = 1.0; // units of the base currency per unit
    bool baseCurrencyFlag = false;
    QString currencySymbol;    // amount template
    // The template its amounts are shown in where the currency must be
    // named: its own, or its code before the number when it has none
    // ("EUR 12.00").
    QString shownTemplate() const;
    // How a message names it: "Euro (EUR)", or the description alone when
    // the code is blank or the same.
    QString name() const;
};

struct BillingContext
{
    bool multiCurrency = false;
    // The date-mask preference: date fields get an edit mask fitted to the
    // regional date format, else none.
    bool dateMask = false;
    int baseCurrencyId = 1;
    QVector<BillingCurrency> CurrencyMem;
    // Receives each step of a posting or repair; may be empty.
    std::function<void(const QString &)> debugLine;
    // Whether the log keeps what debugLine receives now (unset: it does).
    std::function<bool()> debugLogging;

    const BillingCurrency *findCurrency(int id) const;
    void AddDebugLine(const QString &line) const
    {
        if (debugLine)
            debugLine(line);
    }
    // Lines made for every row of a long loop are made only when this holds.
    bool DebugLogging() const { return debugLine && (!debugLogging || debugLogging()); }

    // The currencies, their rates and the multi-currency switch as they
    // stood at one moment: what a list of amounts was converted at.
    struct Rates
    {
        bool multiCurrency = false;
        int baseCurrencyId = 1;
        QVector<BillingCurrency> currencies;
    };
    Rates rates() const { return {multiCurrency, baseCurrencyId, CurrencyMem}; }
    // One sentence for each difference between `before` and what this
    // holds now that changes what an amount converts to, or how a currency
    // is named; empty when they are the same.
    QStringList ratesChangedSince(const Rates &before) const;

    // Set by fromKVAcct(): the start-up data module it follows.
    SettingsSource settings;
    // Takes the settings anew when another program or screen changed them
    // since they were taken; the start of every entry and posting asks.
    // True when the currencies, their rates or the multi-currency switch
    // are not what they were.
    bool followSettings();

    // Multi-currency flag from Defaults, currencies from Currency.
    static BillingContext fromCompany(db::Database &db);
    // What the start-up data module holds of the open company, with the
    // steps going to the debug log when one is given.
    static BillingContext fromKVAcct(TKVAcctDM &kvacct, TDebugDM *debug);
};
