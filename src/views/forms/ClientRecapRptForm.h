/*
 * Declares the client recap report: TRecapRptForm's client variant, whose data comes from a
 * TCltTimeDM that it owns.
 */
#pragma once

#include "views/CltTimeDM.h"
#include "views/forms/RecapRptForm.h"

class TClientRecapRptForm : public TRecapRptForm
{
    Q_OBJECT
public:
    /* The title, group field and caption go to the base; the time data module opens on the same
       database and context. */
    TClientRecapRptForm(db::Database &database, const AcctContext &context, const QString &coName);

    TCltTimeDM CltTimeDM;

protected:
    /* Fills recap and total for From..Thru; the base calls it. */
    void Build(QDate fromDate, QDate thruDate, db::MemTable &recap, db::MemTable &total,
               const std::function<void()> &breathe) override;
};
