/*
 * Fills a BillingContext from one of two places (the company's Defaults and Currency tables, or
 * the start-up data module), and tells in sentences how two sets of rates differ. followSettings
 * ties these together. It keeps a Rates snapshot through rates(), takes the module's settings
 * again through takeSettings, and compares the two with ratesChangedSince. The messages name each
 * currency through name() and print each rate through rateText.
 */
#include "billing/BillingContext.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "platform/db/Database.h"

#include <QRegularExpression>

// The currency's own template wins whenever it is not blank, and also when the code is blank too,
// so a blank template can come back. With the code "EUR" and no template, amounts read "EUR
// 12.00".
QString BillingCurrency::shownTemplate() const
{
    if (!currencySymbol.trimmed().isEmpty() || symbol.trimmed().isEmpty())
        return currencySymbol;
    return symbol.trimmed() + QLatin1Char(' ');
}

namespace {
// A plain scan that returns a pointer into `list`, valid only while that vector is left unchanged;
// nullptr when no id matches.
const BillingCurrency *currencyIn(const QVector<BillingCurrency> &list, int id)
{
    for (const BillingCurrency &c : list)
        if (c.id == id)
            return &c;
    return nullptr;
}
} // namespace

const BillingCurrency *BillingContext::findCurrency(int id) const
{
    return currencyIn(CurrencyMem, id);
}

BillingContext BillingContext::fromCompany(db::Database &db)
{
    BillingContext ctx;
    // Only the first Defaults row by ID counts; with no row, multi-currency stays off. The date
    // mask is not read here and stays off.
    if (auto d = db.queryOne(QStringLiteral("SELECT MultiCurrencyFlag FROM Defaults ORDER BY ID LIMIT 1")))
        ctx.multiCurrency = d->flag(QStringLiteral("MultiCurrencyFlag"));
    bool baseSeen = false;
    for (const Record &r : db.query(QStringLiteral("SELECT * FROM Currency ORDER BY ID"))) {
        BillingCurrency c;
        c.id = r.id(QStringLiteral("ID"));
        c.descr = r.text(QStringLiteral("Descr"));
        c.symbol = r.text(QStringLiteral("Symbol"));
        c.invDescr = r.text(QStringLiteral("InvDescr"));
        c.exchangeRate = r.real(QStringLiteral("ExchangeRate"));
        c.baseCurrencyFlag = r.flag(QStringLiteral("BaseCurrencyFlag"));
        c.currencySymbol = r.text(QStringLiteral("CurrencySymbol"));
        // The first currency by ID that carries the base flag becomes the base; with none flagged,
        // baseCurrencyId keeps its default of 1.
        if (c.baseCurrencyFlag && !baseSeen) {
            ctx.baseCurrencyId = c.id;
            baseSeen = true;
        }
        ctx.CurrencyMem << c;
    }
    return ctx;
}

namespace {
// Replaces the whole currency list but leaves `settings` and the debug hooks as they were, so
// followSettings can call it again on a live context.
void takeSettings(BillingContext &ctx, const TKVAcctDM &kvacct)
{
    ctx.multiCurrency = kvacct.MultiCurrencyFlag;
    ctx.dateMask = kvacct.DateMask;
    ctx.baseCurrencyId = kvacct.BaseCurrencyId;
    ctx.CurrencyMem.clear();
    for (const TCurrencyRow &r : kvacct.CurrencyMem.rows())
        ctx.CurrencyMem << BillingCurrency{r.Id, r.Descr, r.Symbol, r.InvDescr, r.ExchangeRate, r.BaseCurrencyFlag,
                                           r.CurrencySymbol};
}

QString rateText(double rate)
{
    // Eight decimals, then trailing zeros, then a trailing dot stripped: 1.5 gives "1.50000000"
    // and then "1.5"; 2.0 gives "2.", then "2".
    return QString::number(rate, 'f', 8).remove(QRegularExpression(QStringLiteral("0+$"))).remove(
        QRegularExpression(QStringLiteral("\\.$")));
}

} // namespace

QString BillingCurrency::name() const
{
    const QString code = symbol.trimmed();
    // "Euro" with code "EUR" gives "Euro (EUR)"; with code "Euro" or a blank code, just "Euro".
    return code.isEmpty() || code == descr.trimmed() ? descr.trimmed()
                                                     : QStringLiteral("%1 (%2)").arg(descr.trimmed(), code);
}

// Sentences come in a fixed order: the switch, the base currency, each earlier currency (deleted,
// or a new rate and then other changes, so one currency can give two lines), and last the added
// ones. Rates are compared exactly, so any change in a double counts.
QStringList BillingContext::ratesChangedSince(const Rates &before) const
{
    QStringList said;
    if (multiCurrency != before.multiCurrency)
        said << (multiCurrency ? QStringLiteral("Multi-currency has been turned on.")
                               : QStringLiteral("Multi-currency has been turned off."));
    if (baseCurrencyId != before.baseCurrencyId) {
        const BillingCurrency *was = currencyIn(before.currencies, before.baseCurrencyId);
        const BillingCurrency *now = findCurrency(baseCurrencyId);
        said << QStringLiteral("The base currency has been changed from %1 to %2.")
                    .arg(was ? was->name() : QStringLiteral("none"),
                         now ? now->name() : QStringLiteral("none"));
    }
    for (const BillingCurrency &was : before.currencies) {
        const BillingCurrency *now = findCurrency(was.id);
        if (!now) {
            said << QStringLiteral("The currency %1 has been deleted.").arg(was.name());
            continue;
        }
        if (now->exchangeRate != was.exchangeRate)
            said << QStringLiteral("The exchange rate of %1 has been changed from %2 to %3.")
                        .arg(now->name(), rateText(was.exchangeRate), rateText(now->exchangeRate));
        if (now->descr != was.descr || now->symbol != was.symbol || now->invDescr != was.invDescr
            || now->currencySymbol != was.currencySymbol || now->baseCurrencyFlag != was.baseCurrencyFlag)
            said << QStringLiteral("The currency %1 has been changed.").arg(now->name());
    }
    for (const BillingCurrency &now : CurrencyMem)
        if (!currencyIn(before.currencies, now.id))
            said << QStringLiteral("The currency %1 has been added.").arg(now.name());
    return said;
}

bool BillingContext::followSettings()
{
    if (!settings.changed())
        return false;
    // The snapshot must be taken before takeSettings overwrites the fields it compares against.
    const Rates before = rates();
    takeSettings(*this, *settings.acct());
    return !ratesChangedSince(before).isEmpty();
}

BillingContext BillingContext::fromKVAcct(TKVAcctDM &kvacct, TDebugDM *debug)
{
    BillingContext ctx;
    ctx.settings = SettingsSource(kvacct);
    takeSettings(ctx, kvacct);
    if (debug) {
        // Both lambdas keep the raw pointer, so `debug` must outlive every copy of the context.
        ctx.debugLine = [debug](const QString &line) { debug->AddDebugLine(line); };
        ctx.debugLogging = [debug] { return debug->Logging(); };
    }
    return ctx;
}
