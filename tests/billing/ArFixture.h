#pragma once

#include "SampleCompany.h"
#include "TestEnv.h"
#include "billing/ArRptDM.h"
#include "platform/db/Database.h"

#include <QDate>
#include <memory>

// The sample company: two open invoices of 22-Dec-2008, 005009 for Harbor
// Lumber & Supply (client 1, balance 819.65) and 005010 for Bluewater
// Printing (client 5, balance 1,260.00).
struct ArFixture
{
    TestEnv env;
    SampleCompany company{env.home()};

    static QDate invoiceDate() { return QDate(2008, 12, 22); }
    db::Database &db() { return company.db(); }

    std::unique_ptr<TArRptDM> newDM(bool multiCurrency = false)
    {
        BillingContext ctx = BillingContext::fromCompany(db());
        ctx.multiCurrency = multiCurrency;
        return std::make_unique<TArRptDM>(db(), ctx);
    }

    // An open item (a payment on account when the balance is negative).
    int addOpenItem(int cltId, const QDate &date, const QString &balance, int currencyId = 1, double rate = 1.0,
                    int typeTrans = 1)
    {
        Money m;
        Money::fromDecimalText(balance, &m);
        Record r;
        r.setValue("CltID", cltId);
        r.setValue("TransDate", date);
        r.setValue("TypeTrans", typeTrans);
        r.setValue("DocNo", QStringLiteral("X%1").arg(date.toString("MMdd")));
        r.setValue("Amt", QVariant::fromValue(m));
        r.setValue("Balance", QVariant::fromValue(m));
        r.setValue("CurrencyId", currencyId);
        r.setValue("ExchangeRate", rate);
        return int(db().insert(QStringLiteral("ArOpen"), r));
    }
};

inline Money money(const char *text)
{
    Money m;
    Money::fromDecimalText(QString::fromLatin1(text), &m);
    return m;
}
