/*
 * Prints the client billing list with the currency column, on a landscape page to fit the wider
 * band.
 */
#include "setup/forms/ClientsBillingWithCurrencyRptForm.h"

#include "setup/forms/ClientsBillingRptForm.h"

TClientsBillingWithCurrencyRptForm::TClientsBillingWithCurrencyRptForm(db::Database &database, const QString &coName)
    : TListRptForm(database, coName, QStringLiteral("CLIENT BILLING LIST"), poLandscape)
{
    AddClientBillingBands(*this, qrpt, true);
}
