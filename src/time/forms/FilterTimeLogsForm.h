#pragma once

#include "time/forms/FilterItemsForm.h"

class TTimeDM;

// "Filter Time Logs"; captioned "Filter Expenses" it serves the employee
// expenses view, and then keeps that view's filter instead.
class TFilterTimeLogsForm : public TFilterItemsForm
{
    Q_OBJECT
public:
    explicit TFilterTimeLogsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    int ResultEmpId = 0; // -1: cancelled
    QComboBox *EmpIdCombo;

    // Sets the six result fields from the employee expenses' remembered filter.
    void StartFromExpenses();

protected:
    int &partyResult() override { return ResultEmpId; }
    void storeResults() override;
    void showClientJobs(int cltId) override;
    void showAllJobs() override;

private:
    TTimeDM *m_dm;
};
