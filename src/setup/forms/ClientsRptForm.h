/*
 * Declares the report form for the client phone list.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TClientsRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TClientsRptForm(db::Database &database, const QString &coName);
};
