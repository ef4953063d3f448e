#pragma once

#include "time/forms/FilterItemsForm.h"

class TExpensesDM;

// "Filter Vendor Expenses": the filter of the vendor expenses view.
class TFilterVenExpensesForm : public TFilterItemsForm
{
    Q_OBJECT
public:
    explicit TFilterVenExpensesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    int ResultVenId = 0; // -1: cancelled
    QComboBox *VenIdCombo;

protected:
    int &partyResult() override { return ResultVenId; }
    void storeResults() override;
    void showClientJobs(int cltId) override;
    void showAllJobs() override;

private:
    TExpensesDM *m_dm;
};
