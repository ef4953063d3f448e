#pragma once

#include "setup/forms/PeopleListForm.h"

// "Employees": the employees in name order, active ones only while "Active
// Only" is checked; the editor follows the company's currency mode.
class TSetupEmployeesForm : public PeopleListForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 32500;

    explicit TSetupEmployeesForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    void EditCurrentEmployee();
    void DeleteCurrentEmployee();

protected:
    void newRecord() override;
    void editCurrent() override { EditCurrentEmployee(); }
    void deleteCurrent() override { DeleteCurrentEmployee(); }
};
