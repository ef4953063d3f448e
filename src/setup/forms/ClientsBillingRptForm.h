#pragma once

#include "setup/forms/ListRptForm.h"

class TClientsBillingRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TClientsBillingRptForm(db::Database &database, const QString &coName);
};
