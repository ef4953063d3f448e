/*
 * Builds the ArContext that the receivables code reads, either from a loaded TKVAcctDM (company
 * name, address, phone, files folder, logo setting and language captions) or from the company
 * database alone. It also answers caption and local-currency lookups on that context. Only the
 * first caption met for a LabelId is kept.
 */
#include "billing/ArContext.h"

#include "app/CompanyFiles.h"
#include "app/KVAcctDM.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

db::Database &ArContext::db() const
{
    return companyDb->db();
}

QString ArContext::labelText(int labelId, const QString &fallback) const
{
    // A label the company never captioned yields `fallback` unchanged.
    const auto it = labels.constFind(labelId);
    return it == labels.constEnd() ? fallback : it.value();
}

bool ArContext::localCurrencyDescr(QString *descr) const
{
    // The result is true whenever the base currency is in the table, even when `descr` is null;
    // when it is absent, `descr` is left untouched.
    const BillingCurrency *c = billing.findCurrency(billing.baseCurrencyId);
    if (c && descr)
        *descr = c->descr;
    return c != nullptr;
}

ArContext ArContext::fromKVAcct(TKVAcctDM &kvacct)
{
    ArContext ctx;
    ctx.companyDb = &kvacct.KVAcctDatabase;
    ctx.billing = BillingContext::fromKVAcct(kvacct, nullptr);
    ctx.coName = kvacct.CoName;
    const QString addr[5] = {kvacct.Addr1, kvacct.Addr2, kvacct.Addr3, kvacct.Addr4, kvacct.Addr5};
    for (int i = 0; i < 5; ++i)
        ctx.addr[i] = addr[i];
    ctx.phoneNo = kvacct.PhoneNo;
    ctx.dataFolder = companyfiles::filesFolder(kvacct);
    ctx.logoShrink = kvacct.LogoShrink;
    // QHash::insert would overwrite, so this check keeps the first row of a duplicated LabelId and
    // ignores later ones.
    for (const TLanguageRow &r : kvacct.LanguageMem.rows())
        if (!ctx.labels.contains(r.LabelId))
            ctx.labels.insert(r.LabelId, r.Caption);
    return ctx;
}

ArContext ArContext::fromCompany(db::FolderDatabase &companyDb)
{
    ArContext ctx;
    ctx.companyDb = &companyDb;
    ctx.billing = BillingContext::fromCompany(companyDb.db());
    // Ordering by ID makes the lowest-ID row the caption kept for a duplicated LabelId.
    for (const Record &r : companyDb.db().query(QStringLiteral("SELECT LabelId, Caption FROM Language ORDER BY ID")))
        if (!ctx.labels.contains(r.id(QStringLiteral("LabelId"))))
            ctx.labels.insert(r.id(QStringLiteral("LabelId")), r.text(QStringLiteral("Caption")));
    return ctx;
}
