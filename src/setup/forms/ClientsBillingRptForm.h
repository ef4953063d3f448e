#pragma once

#include "setup/forms/ListRptForm.h"

// The bands both client billing lists print; the multi-currency one adds the
// currency column.
void AddClientBillingBands(TListRptForm &form, TBandedReport &r, bool withCurrency);

class TClientsBillingRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TClientsBillingRptForm(db::Database &database, const QString &coName);
};
