/*
 * Declares the report form for the bank/checking account name list.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TBankAcctsRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TBankAcctsRptForm(db::Database &database, const QString &coName);
};
