#pragma once

#include "billing/forms/ArRptForm.h"

#include <QDate>

// Every open item aged against an aging date, by client.
class TArDetailAgingRptForm : public TArRptForm
{
    Q_OBJECT
public:
    explicit TArDetailAgingRptForm(const ArContext &context) : TArDetailAgingRptForm(context, false) {}

    Q_INVOKABLE void PreviewReport(int cltId, QDate agingDate);

protected:
    TArDetailAgingRptForm(const ArContext &context, bool withCurrency);
};

// The same in each item's own currency, with totals in the local currency.
class TArDetailAgingWithCurrencyRptForm : public TArDetailAgingRptForm
{
    Q_OBJECT
public:
    explicit TArDetailAgingWithCurrencyRptForm(const ArContext &context) : TArDetailAgingRptForm(context, true) {}
};
