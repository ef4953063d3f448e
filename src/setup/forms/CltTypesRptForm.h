/*
 * Declares a TListRptForm subclass constructed from a database reference and coName.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TCltTypesRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TCltTypesRptForm(db::Database &database, const QString &coName);
};
