#include "billing/BillingContext.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "platform/db/Database.h"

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

BillingContext BillingContext::fromKVAcct(const TKVAcctDM &kvacct, TDebugDM *debug)
{
    BillingContext ctx;
    ctx.multiCurrency = kvacct.MultiCurrencyFlag;
    ctx.dateMask = kvacct.DateMask;
    ctx.baseCurrencyId = kvacct.BaseCurrencyId;
    for (const TCurrencyRow &r : kvacct.CurrencyMem.rows())
        ctx.CurrencyMem << BillingCurrency{r.Id, r.Descr, r.Symbol, r.InvDescr, r.ExchangeRate, r.BaseCurrencyFlag,
                                           r.CurrencySymbol};
    if (debug) {
        ctx.debugLine = [debug](const QString &line) { debug->AddDebugLine(line); };
        ctx.debugLogging = [debug] { return debug->Logging(); };
    }
    return ctx;
}
