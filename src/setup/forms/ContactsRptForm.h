/*
 * Declares the contacts phone list report, which is built entirely in its constructor.
 */
#pragma once

#include "setup/forms/ListRptForm.h"

class TContactsRptForm : public TListRptForm
{
    Q_OBJECT
public:
    TContactsRptForm(db::Database &database, const QString &coName);
};
