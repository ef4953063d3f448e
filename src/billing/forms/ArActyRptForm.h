#pragma once

#include "billing/forms/ArRptForm.h"

#include <QDate>

// The A/R activity of a date range, by client.
class TArActyRptForm : public TArRptForm
{
    Q_OBJECT
public:
    explicit TArActyRptForm(const ArContext &context) : TArActyRptForm(context, false) {}

    Q_INVOKABLE void PreviewReport(int cltId, QDate fromDate, QDate thruDate);

protected:
    TArActyRptForm(const ArContext &context, bool withCurrency);
};

// The same in each row's own currency, with totals in the local currency.
class TArActyWithCurrencyRptForm : public TArActyRptForm
{
    Q_OBJECT
public:
    explicit TArActyWithCurrencyRptForm(const ArContext &context) : TArActyRptForm(context, true) {}
};
