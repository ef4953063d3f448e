/*
 * Declares the task codes list report, which its constructor builds entirely.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TTaskCodesRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TTaskCodesRptForm(db::Database &database, const QString &coName);
};
