/*
 * Declares the report form for the bank accounts with currency list.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TBankAcctsWithCurrencyRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TBankAcctsWithCurrencyRptForm(db::Database &database, const QString &coName);
};
