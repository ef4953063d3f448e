#include "billing/BillingContext.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "platform/db/Database.h"

#include <algorithm>

QString BillingCurrency::shownTemplate() const
{
    if (!currencySymbol.trimmed().isEmpty() || symbol.trimmed().isEmpty())
        return currencySymbol;
    return symbol.trimmed() + QLatin1Char(' ');
}

const BillingCurrency *BillingContext::findCurrency(int id) const
{
    for (const BillingCurrency &c : CurrencyMem)
        if (c.id == id)
            return &c;
    return nullptr;
}

BillingContext BillingContext::fromCompany(db::Database &db)
{
    BillingContext ctx;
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
        if (c.baseCurrencyFlag && !baseSeen) {
            ctx.baseCurrencyId = c.id;
            baseSeen = true;
        }
        ctx.CurrencyMem << c;
    }
    return ctx;
}

namespace {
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

bool sameCurrencies(const QVector<BillingCurrency> &a, const QVector<BillingCurrency> &b)
{
    return std::equal(a.begin(), a.end(), b.begin(), b.end(), [](const BillingCurrency &x, const BillingCurrency &y) {
        return x.id == y.id && x.exchangeRate == y.exchangeRate && x.baseCurrencyFlag == y.baseCurrencyFlag
            && x.symbol == y.symbol && x.descr == y.descr && x.invDescr == y.invDescr
            && x.currencySymbol == y.currencySymbol;
    });
}
} // namespace

bool BillingContext::followSettings()
{
    if (!settings.changed())
        return false;
    const BillingContext before = *this;
    takeSettings(*this, *settings.acct());
    return multiCurrency != before.multiCurrency || baseCurrencyId != before.baseCurrencyId
        || !sameCurrencies(CurrencyMem, before.CurrencyMem);
}

BillingContext BillingContext::fromKVAcct(TKVAcctDM &kvacct, TDebugDM *debug)
{
    BillingContext ctx;
    ctx.settings = SettingsSource(kvacct);
    takeSettings(ctx, kvacct);
    if (debug) {
        ctx.debugLine = [debug](const QString &line) { debug->AddDebugLine(line); };
        ctx.debugLogging = [debug] { return debug->Logging(); };
    }
    return ctx;
}
