/*
 * Declares the currencies list report, whose columns are set up in its constructor.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TCurrenciesRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TCurrenciesRptForm(db::Database &database, const QString &coName);
};
