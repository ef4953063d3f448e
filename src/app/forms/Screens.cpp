/*
 * Fills the ScreenRegistry singleton with one factory per screen class name, so the openers can
 * build screens by name. Nothing is built here: each factory runs only when a screen is created,
 * and only then fetches the start-up modules it needs from their instances, so those modules have
 * to exist by the time a screen is opened, not when this runs. Some factories also wire the new
 * screen's callbacks or help context before handing it back. Registering a name twice keeps only
 * the later factory, because add overwrites.
 */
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
#include "app/forms/EmployeeLoginForm.h"
#include "app/forms/SetPreferencesForm.h"
#include "app/forms/GettingStartedForm.h"
#include "app/forms/MenuForm.h"
#include "app/forms/ScreenRegistry.h"
#include "app/forms/SelectHomeViewForm.h"
#include "app/forms/ViewLogForm.h"
#include "billing/forms/EditInvoiceNumberForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetupEmployeesForm.h"
#include "setup/forms/SetupVendorsForm.h"
#include "time/forms/EnterExpensesForm.h"
#include "time/forms/ExpenseEditor.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "setup/forms/SetupClientsForm.h"
#include "setup/forms/SetupContactsForm.h"

// Every screen the commands open by class name, one line each. A screen
// that needs the start-up modules takes them from their instances.
void registerProgramScreens()
{
    ScreenRegistry &r = ScreenRegistry::instance();
    // Looked up on each call rather than captured once, so every screen gets whichever instance
    // exists when it is made; the factories below copy only this lambda.
    auto kvacct = [] { return TKVAcctDM::instance(); };

    r.add(QStringLiteral("TAboutForm"), [=] { return new TAboutForm(kvacct()->ProductVersion); });
    r.add(QStringLiteral("TSelectHomeViewForm"), [=] { return new TSelectHomeViewForm(*kvacct()); });
    r.add(QStringLiteral("TGettingStartedForm"),
          [=] { return new TGettingStartedForm(*TMenuForm::instance(), *kvacct()); });
    r.add(QStringLiteral("TViewLogForm"), [] { return new TViewLogForm(*TDebugDM::instance()); });
    r.add(QStringLiteral("TViewTableStructuresForm"), [] { return new TViewTableStructuresForm(*TDebugDM::instance()); });
    r.add(QStringLiteral("TEditSMTPForm"), [=] {
        // The form reports and asks through these two callbacks; here they go to the program's
        // message boxes, with No as the default answer of the yes/no question.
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
    // Backup and repair get the company's database itself, not the whole start-up module.
    r.add(QStringLiteral("TBackupTablesForm"), [=] { return new TBackupTablesForm(kvacct()->KVAcctDatabase); });
    r.add(QStringLiteral("TRepairTablesForm"), [=] { return new TRepairTablesForm(kvacct()->KVAcctDatabase); });

    // Employees, vendors, preferences, login
    r.add(QStringLiteral("TSetupEmployeesForm"), [=] { return new TSetupEmployeesForm(*kvacct()); });
    r.add(QStringLiteral("TSetupVendorsForm"), [=] { return new TSetupVendorsForm(*kvacct()); });
    r.add(QStringLiteral("TSetPreferencesForm"), [=] {
        auto *form = new TSetPreferencesForm(*kvacct());
        // The menu form is looked up each time the switch is used, not when the form is made; with
        // no menu form the choice still reaches the settings but nothing is shown or hidden.
        form->showOutlookBar = [](bool show) {
            if (TMenuForm *menu = TMenuForm::instance())
                menu->ShowOutlookBar(show);
        };
        return form;
    });
    // The login form also gets the main menu form, which can be null here, as the check above
    // allows for.
    r.add(QStringLiteral("TEmployeeLoginForm"), [=] { return new TEmployeeLoginForm(*kvacct(), TMenuForm::instance()); });

    // Time-log and expense views
    r.add(QStringLiteral("TEnterTimeLogs800Form"), [=] { return new TEnterTimeLogs800Form(*kvacct()); });
    r.add(QStringLiteral("TEnterTimeLogsWithCurrencyForm"),
          [=] { return new TEnterTimeLogsWithCurrencyForm(*kvacct()); });
    r.add(QStringLiteral("TEnterExpensesForm"), [=] { return new TEnterExpensesForm(*kvacct()); });
    r.add(QStringLiteral("TEnterVendorExpensesForm"), [=] { return new TEnterVendorExpensesForm(*kvacct()); });
    r.add(QStringLiteral("TEditBillingExpensesForm"), [=] { return new TEditBillingExpensesForm(*kvacct()); });
    r.add(QStringLiteral("TEditBillingVendorExpensesForm"),
          [=] { return new TEditBillingVendorExpensesForm(*kvacct()); });

    // Clients and contacts
    r.add(QStringLiteral("TSetupClientsForm"),
          [=] { return new TSetupClientsForm(SetupScreenContext::from(*kvacct())); });
    r.add(QStringLiteral("TSetupContactsForm"),
          [=] { return new TSetupContactsForm(SetupScreenContext::from(*kvacct())); });

    // Client payments and printed lists
    r.add(QStringLiteral("TViewClientPaymentsForm"), [=] {
        // The payments view gets the company database plus a billing context built from the
        // start-up module and the debug module.
        return new TViewClientPaymentsForm(kvacct()->KVAcctDatabase,
                                           BillingContext::fromKVAcct(*kvacct(), TDebugDM::instance()));
    });
}
