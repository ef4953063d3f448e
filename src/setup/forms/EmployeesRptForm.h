/*
 * The portrait employees phone list, built entirely by its constructor.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TEmployeesRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TEmployeesRptForm(db::Database &database, const QString &coName);
};
