/*
 * Declares the report form for the client billing list with currency.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TClientsBillingWithCurrencyRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TClientsBillingWithCurrencyRptForm(db::Database &database, const QString &coName);
};
