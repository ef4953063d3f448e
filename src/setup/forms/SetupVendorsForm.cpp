/*
 * Runs the Vendors list screen on the shared PeopleListForm: the vendors table with name and phone
 * columns, filtered to active vendors, and new, edit and delete actions. Each action opens a
 * vendor editor chosen by the company's current currency mode and reloads the list afterwards.
 */
#include "setup/forms/SetupVendorsForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditVendorsForm.h"

namespace {

// Hands PeopleListForm the vendors table of whichever setup data module it passes in.
SetupTable *vendorsTable(TSetupDM &dm)
{
    return &dm.VendorsTbl;
}

// Refreshes the company settings first, then builds the currency-aware editor when the
// multi-currency flag is set; the caller owns the editor, and a temporary one is destroyed once
// the call using it returns.
std::unique_ptr<TEditVendorsForm> makeVendorEditor(TKVAcctDM &kvacct)
{
    // The currency mode as it stands now, not as it was when the list opened.
    kvacct.RefreshSettingsIfChanged();
    if (kvacct.MultiCurrencyFlag)
        return std::make_unique<TEditVendorsWithCurrencyForm>(kvacct);
    return std::make_unique<TEditVendorsForm>(kvacct);
}

} // namespace

TSetupVendorsForm::TSetupVendorsForm(TKVAcctDM &kvacct, QWidget *parent)
    : PeopleListForm(kvacct,
                     {QStringLiteral("Vendors"), QStringLiteral("Vendor"), HelpContext, vendorsTable,
                      {{QStringLiteral("VenName"), QStringLiteral("Vendor")},
                       {QStringLiteral("PhoneNo"), QStringLiteral("Phone")}}},
                     parent)
{
    setObjectName(QStringLiteral("SetupVendorsForm"));
    // The box says "Active Only", so the list's copy of the table gets the
    // filter that the employees' table carries.
    table().setFilter(QStringLiteral("Active=true"), QStringLiteral("Active = 1"), true);
    // The filter is set before the first reopen, so the very first load already lists active
    // vendors only.
    reopen();
}

void TSetupVendorsForm::newRecord()
{
    // The editor's result is not looked at: the list reloads whether or not a new vendor was
    // saved.
    makeVendorEditor(kvacct())->NewVendor();
    reopen();
}

void TSetupVendorsForm::EditCurrentVendor()
{
    const std::optional<Record> row = currentRow();
    if (!row)
        return;
    const qint64 id = row->integer(QStringLiteral("ID"));
    makeVendorEditor(kvacct())->EditVendor(id, row->text(QStringLiteral("VenName")));
    // Reopens with the edited vendor's id rather than plainly, unlike new and delete.
    reopen(id);
}

void TSetupVendorsForm::DeleteCurrentVendor()
{
    const std::optional<Record> row = currentRow();
    if (!row)
        return;
    const QString name = row->text(QStringLiteral("VenName"));
    // No is the default button, so pressing Enter alone does not delete the vendor.
    if (!ui::Messages::confirm(QStringLiteral("Delete \"%1\"?").arg(name), QMessageBox::No))
        return;
    setup().DeleteVendor(row->integer(QStringLiteral("ID")), name);
    reopen();
}
