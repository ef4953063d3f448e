#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/AboutForm.h"
#include "app/forms/BackupTablesForm.h"
#include "app/forms/ConvertVersionsForm.h"
#include "app/forms/EditCompanyForm.h"
#include "app/forms/FirstTimeNoFolderForm.h"
#include "app/forms/RepairTablesForm.h"
#include "app/forms/SelectCompanyForm.h"
#include "app/forms/SetupCompanyForm.h"
#include "app/forms/EditSMTPForm.h"
#include "app/forms/GettingStartedForm.h"
#include "app/forms/MenuForm.h"
#include "app/forms/ScreenRegistry.h"
#include "app/forms/SelectHomeViewForm.h"
#include "app/forms/ViewLogForm.h"
#include "billing/forms/EditInvoiceNumberForm.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/CodeListForms.h"
#include "setup/forms/EditJobsCommentsForm.h"
#include "setup/forms/EditJobsWithCurrencyForm.h"
#include "setup/forms/SetupJobsForm.h"

// Every screen the commands open by class name, one line each. A screen
// that needs the start-up modules takes them from their instances.
void registerProgramScreens()
{
    ScreenRegistry &r = ScreenRegistry::instance();
    auto kvacct = [] { return TKVAcctDM::instance(); };

    r.add(QStringLiteral("TAboutForm"), [=] { return new TAboutForm(kvacct()->ProductVersion); });
    r.add(QStringLiteral("TSelectHomeViewForm"), [=] { return new TSelectHomeViewForm(*kvacct()); });
    r.add(QStringLiteral("TGettingStartedForm"),
          [=] { return new TGettingStartedForm(*TMenuForm::instance(), *kvacct()); });
    r.add(QStringLiteral("TViewLogForm"), [] { return new TViewLogForm(*TDebugDM::instance()); });
    r.add(QStringLiteral("TViewTableStructuresForm"), [] { return new TViewTableStructuresForm(*TDebugDM::instance()); });
    r.add(QStringLiteral("TEditSMTPForm"), [=] {
        auto *form = new TEditSMTPForm(&kvacct()->SmtpSettings);
        form->showMessage = [](const QString &text, const QString &title) { ui::Messages::warning(text, title); };
        form->askYesNo = [](const QString &text, const QString &title) {
            return ui::Messages::confirm(text, QMessageBox::No, title);
        };
        ui::setHelpContext(form, TEditSMTPForm::HelpContext);
        return form;
    });
    r.add(QStringLiteral("TEditInvoiceNumberForm"),
          [=] { return new TEditInvoiceNumberForm(SetupContext::from(*kvacct())); });

    r.add(QStringLiteral("TFirstTimeNoFolderForm"), [=] { return new TFirstTimeNoFolderForm(*kvacct()); });
    r.add(QStringLiteral("TSetupCompanyForm"), [=] { return new TSetupCompanyForm(*kvacct()); });
    // The dialog itself is not open yet when it is made: it counts as one.
    r.add(QStringLiteral("TEditCompanyForm"),
          [=] { return new TEditCompanyForm(*kvacct(), int(ui::openForms().size()) + 1); });
    r.add(QStringLiteral("TSelectCompanyForm"), [=] { return new TSelectCompanyForm(*kvacct()); });
    r.add(QStringLiteral("TDeleteCompanyForm"), [=] { return new TDeleteCompanyForm(*kvacct()); });
    r.add(QStringLiteral("TConvertVersionsForm"), [=] { return new TConvertVersionsForm(*kvacct()); });
    r.add(QStringLiteral("TBackupTablesForm"), [=] { return new TBackupTablesForm(kvacct()->KVAcctDatabase); });
    r.add(QStringLiteral("TRepairTablesForm"), [=] { return new TRepairTablesForm(kvacct()->KVAcctDatabase); });

    // Projects and code lists
    auto setup = [=] { return SetupContext::from(*kvacct()); };
    r.add(QStringLiteral("TSetupJobsForm"), [=] { return new TSetupJobsForm(setup(), kvacct()->MultiCurrencyFlag); });
    r.add(QStringLiteral("TEditJobsWithCurrencyForm"),
          [=] { return new TEditJobsWithCurrencyForm(setup(), kvacct()->MultiCurrencyFlag); });
    r.add(QStringLiteral("TEditJobsCommentsForm"), [=] { return new TEditJobsCommentsForm(setup()); });
    r.add(QStringLiteral("TSetupTaskCodesForm"), [=] { return new TSetupTaskCodesForm(setup()); });
    r.add(QStringLiteral("TSetupExpenseCodesForm"), [=] { return new TSetupExpenseCodesForm(setup()); });
    r.add(QStringLiteral("TSetupCltTypesForm"), [=] { return new TSetupCltTypesForm(setup()); });
    r.add(QStringLiteral("TSetupBankAcctsForm"), [=] { return new TSetupBankAcctsForm(setup()); });
    r.add(QStringLiteral("TSetupInvTypesForm"), [=] { return new TSetupInvTypesForm(setup()); });
}
