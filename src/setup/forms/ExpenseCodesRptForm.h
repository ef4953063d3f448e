/*
 * The portrait expense codes list, laid out wholly by its constructor.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TExpenseCodesRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TExpenseCodesRptForm(db::Database &database, const QString &coName);
};
