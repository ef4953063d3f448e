#pragma once

#include "setup/forms/PeopleListForm.h"

// "Vendors": the vendors in name order, active ones only while "Active Only"
// is checked; the editor follows the company's currency mode.
class TSetupVendorsForm : public PeopleListForm
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 32560;

    explicit TSetupVendorsForm(TKVAcctDM &kvacct, QWidget *parent = nullptr);

    void EditCurrentVendor();
    void DeleteCurrentVendor();

protected:
    void newRecord() override;
    void editCurrent() override { EditCurrentVendor(); }
    void deleteCurrent() override { DeleteCurrentVendor(); }
};
