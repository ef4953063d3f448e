/*
 * Fills the screen registry with one factory per screen. Most are keyed by a class-name string,
 * and each is a lambda that builds a new form with new every time it runs. The factories fetch the
 * data modules and the menu window only when they run, not when they are registered. runProgram
 * registers them before it makes the data modules, so nothing here may touch a module directly. A
 * few report screens are registered through the template overload, which gives no name or factory
 * here.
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
#include "shell/GettingStartedForm.h"
#include "shell/MenuForm.h"
#include "app/forms/ScreenRegistry.h"
#include "app/forms/SelectHomeViewForm.h"
#include "app/forms/ViewLogForm.h"
#include "billing/InvoicesListRpt.h"
#include "billing/forms/EditInvoiceNumberForm.h"
#include "billing/InvoiceScreenContext.h"
#include "billing/forms/OverrideInvoiceForms.h"
#include "billing/forms/SelectForInvoicingForm.h"
#include "billing/forms/PrintInvoiceForm.h"
#include "billing/forms/InvoiceClientsForm.h"
#include "billing/forms/InvoiceWorksheetForm.h"
#include "shell/OutlookBar.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "billing/forms/PrintArActyForm.h"
#include "billing/forms/PrintArDetailAgingForm.h"
#include "billing/forms/PrintArStatementsForm.h"
#include "billing/forms/PrintArSummaryAgingForm.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "platform/ui/FormUtils.h"
#include "print/forms/TestXPosForm.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetupEmployeesForm.h"
#include "setup/forms/SetupVendorsForm.h"
#include "time/forms/EnterExpensesForm.h"
#include "time/forms/ExpenseEditor.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "time/forms/TimeLogsByClientDateRptForm.h"
#include "time/forms/TimeLogsByClientEmployeeRptForm.h"
#include "time/forms/TimeLogsByClientJobEmployeeRptForm.h"
#include "time/forms/TimeLogsByClientJobEmployeeTaskRptForm.h"
#include "time/forms/TimeLogsByClientJobRptForm.h"
#include "time/forms/TimeLogsByClientJobTaskRptForm.h"
#include "time/forms/TimeLogsByDateRptForm.h"
#include "time/forms/TimeLogsByEmployeeDateRptForm.h"
#include "setup/forms/JobsListRptForm.h"
#include "setup/forms/PrintJobsListForm.h"
#include "setup/forms/SetupClientsForm.h"
#include "setup/forms/SetupContactsForm.h"
#include "setup/forms/SelectInvoiceFormatForm.h"
#include "setup/forms/SelectInvoiceLanguageForm.h"
#include "setup/forms/SetInvoiceFontForm.h"
#include "setup/forms/SetInvoiceLogoForm.h"
#include "setup/forms/SetStartStopTimeTrackingForm.h"
#include "setup/forms/SetupBankAcctsWithCurrencyForm.h"
#include "setup/forms/SetupCurrenciesForm.h"
#include "setup/forms/SetupCurrencyForm.h"
#include "setup/forms/SetupInvoiceTermsForm.h"
#include "setup/forms/SetupLanguageTemplatesForm.h"
#include "setup/forms/ViewCurrencyMessageForm.h"
#include "time/forms/EditBillingTimeForm.h"
#include "time/forms/EditBillingTimeFromTimerForm.h"
#include "time/forms/NewTimeTrackerForm.h"
#include "setup/forms/ClientsBillingRptForm.h"
#include "setup/forms/ClientsBillingWithCurrencyRptForm.h"
#include "setup/forms/ClientsRptForm.h"
#include "setup/forms/ContactsRptForm.h"
#include "setup/forms/EmployeesRptForm.h"
#include "setup/forms/CltTypesRptForm.h"
#include "setup/forms/CurrenciesRptForm.h"
#include "setup/forms/BankAcctsRptForm.h"
#include "setup/forms/BankAcctsWithCurrencyRptForm.h"
#include "setup/forms/ExpenseCodesRptForm.h"
#include "setup/forms/TaskCodesRptForm.h"
#include "setup/forms/CodeListForms.h"
#include "setup/forms/EditJobsCommentsForm.h"
#include "setup/forms/EditJobsWithCurrencyForm.h"
#include "setup/forms/SetupJobsForm.h"
#include "views/forms/ClientHomeViewForm.h"
#include "views/forms/ClientHomeViewWithCurrencyForm.h"
#include "views/forms/EmployeeDayRecapViewForm.h"
#include "views/forms/NewViewEmployeeRecapForm.h"
#include "views/forms/ViewClientRecapForm.h"
#include "views/forms/PrintClientWriteUpDownReportForm.h"
#include "views/forms/PrintJobsBudgetVsActualForm.h"
#include "views/forms/ViewClientBillingsForm.h"
#include "views/forms/ViewClientTaskCodeBillingsForm.h"
#include "views/forms/ViewClientTypeBillingsForm.h"
#include "views/forms/ViewClientTypeClientBillingsForm.h"
#include "views/forms/ViewEmployeeBillingsForm.h"
#include "views/forms/ViewEmployeeClientBillingsForm.h"
#include "views/forms/ViewEmployeeTaskCodeBillingsForm.h"
#include "views/forms/ViewTaskCodeBillingsForm.h"

// Every screen the commands open by class name, one line each. A screen
// that needs the start-up modules takes them from their instances.
void registerProgramScreens()
{
    ScreenRegistry &r = ScreenRegistry::instance();
    // A lookup rather than a stored pointer: called inside each factory, it finds the module as it
    // is when the screen opens. A pointer taken here would predate the module, which is made only
    // after registration.
    auto kvacct = [] { return TKVAcctDM::instance(); };

    // The version is read at each opening and handed over as a value.
    r.add(QStringLiteral("TAboutForm"), [=] { return new TAboutForm(kvacct()->ProductVersion); });
    r.add(QStringLiteral("TSelectHomeViewForm"), [=] { return new TSelectHomeViewForm(*kvacct()); });
    // The menu window is looked up at opening, along with the module.
    r.add(QStringLiteral("TGettingStartedForm"),
          [=] { return new TGettingStartedForm(TMenuForm::instance(), *kvacct()); });
    // These two debug screens depend on the debug module existing when they open; the pointer is
    // dereferenced unchecked.
    r.add(QStringLiteral("TViewLogForm"), [] { return new TViewLogForm(*TDebugDM::instance()); });
    r.add(QStringLiteral("TViewTableStructuresForm"), [] { return new TViewTableStructuresForm(*TDebugDM::instance()); });
    r.add(QStringLiteral("TEditSMTPForm"), [=] {
        // The form gets a pointer to the module's own SMTP settings, so it works on that object
        // and not on a copy.
        auto *form = new TEditSMTPForm(&kvacct()->SmtpSettings);
        // The form's messages and yes/no questions go to the program's shared message boxes; the
        // question passes QMessageBox::No along to confirm.
        form->showMessage = [](const QString &text, const QString &title) { ui::Messages::warning(text, title); };
        form->askYesNo = [](const QString &text, const QString &title) {
            return ui::Messages::confirm(text, QMessageBox::No, title);
        };
        // Of all the factories here, only this one sets a help context on its form.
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
    // Backup and repair get only the module's database object, not the whole module.
    r.add(QStringLiteral("TBackupTablesForm"), [=] { return new TBackupTablesForm(kvacct()->KVAcctDatabase); });
    r.add(QStringLiteral("TRepairTablesForm"), [=] { return new TRepairTablesForm(kvacct()->KVAcctDatabase); });

    // Employees, vendors, preferences, login
    r.add(QStringLiteral("TSetupEmployeesForm"), [=] { return new TSetupEmployeesForm(*kvacct()); });
    r.add(QStringLiteral("TSetupVendorsForm"), [=] { return new TSetupVendorsForm(*kvacct()); });
    r.add(QStringLiteral("TSetPreferencesForm"), [=] {
        auto *form = new TSetPreferencesForm(*kvacct());
        // The callback finds the menu each time it is called and does nothing when there is no
        // menu.
        form->showOutlookBar = [](bool show) {
            if (TMenuForm *menu = TMenuForm::instance())
                menu->ShowOutlookBar(show);
        };
        return form;
    });
    // The login form also gets the menu window, or null if none exists yet.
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

    // Currencies, bank accounts, invoice setup, phrases
    r.add(QStringLiteral("TSetupCurrenciesForm"), [=] { return new TSetupCurrenciesForm(*kvacct()); });
    r.add(QStringLiteral("TSetupCurrencyForm"), [=] { return new TSetupCurrencyForm(*kvacct()); });
    r.add(QStringLiteral("TSetupBankAcctsWithCurrencyForm"),
          [=] { return new TSetupBankAcctsWithCurrencyForm(*kvacct()); });
    // This form needs nothing from the modules, so its lambda captures nothing.
    r.add(QStringLiteral("TViewCurrencyMessageForm"), [] { return new TViewCurrencyMessageForm; });
    r.add(QStringLiteral("TSetInvoiceFontForm"), [=] { return new TSetInvoiceFontForm(*kvacct()); });
    r.add(QStringLiteral("TSetupInvoiceTermsForm"), [=] { return new TSetupInvoiceTermsForm(*kvacct()); });
    r.add(QStringLiteral("TSetInvoiceLogoForm"), [=] { return new TSetInvoiceLogoForm(*kvacct()); });
    r.add(QStringLiteral("TSelectInvoiceFormatForm"), [=] { return new TSelectInvoiceFormatForm(*kvacct()); });
    r.add(QStringLiteral("TSetStartStopTimeTrackingForm"),
          [=] { return new TSetStartStopTimeTrackingForm(*kvacct()); });
    r.add(QStringLiteral("TSelectInvoiceLanguageForm"), [=] { return new TSelectInvoiceLanguageForm(*kvacct()); });
    r.add(QStringLiteral("TSetupLanguageTemplatesForm"), [=] { return new TSetupLanguageTemplatesForm(*kvacct()); });

    // Time logs and timers
    r.add(QStringLiteral("TEditBillingTimeForm"), [=] { return new TEditBillingTimeForm(*kvacct()); });
    r.add(QStringLiteral("TEditBillingTimeFromTimerForm"), [=] { return new TEditBillingTimeFromTimerForm(*kvacct()); });
    r.add(QStringLiteral("TNewTimeTrackerForm"), [=] { return new TNewTimeTrackerForm(*kvacct()); });

    // Reports
    r.add<TTimeLogsByEmployeeDateRptForm>();
    r.add<TTimeLogsByClientDateRptForm>();
    r.add<TTimeLogsByClientEmployeeRptForm>();
    r.add<TTimeLogsByClientJobRptForm>();
    r.add<TTimeLogsByClientJobEmployeeRptForm>();
    r.add<TTimeLogsByClientJobTaskRptForm>();
    r.add<TTimeLogsByClientJobEmployeeTaskRptForm>();
    r.add<TTimeLogsByDateRptForm>();
    r.add(QStringLiteral("TTestXPosForm"),
          [=] { return new TTestXPosForm(kvacct()->InvoiceFontName, kvacct()->LanguageMem); });
    r.add(QStringLiteral("TClientsBillingRptForm"),
          [=] { return new TClientsBillingRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TClientsBillingWithCurrencyRptForm"),
          [=] { return new TClientsBillingWithCurrencyRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TClientsRptForm"),
          [=] { return new TClientsRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TContactsRptForm"),
          [=] { return new TContactsRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TEmployeesRptForm"),
          [=] { return new TEmployeesRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TCltTypesRptForm"),
          [=] { return new TCltTypesRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TCurrenciesRptForm"),
          [=] { return new TCurrenciesRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TBankAcctsRptForm"),
          [=] { return new TBankAcctsRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TBankAcctsWithCurrencyRptForm"),
          [=] { return new TBankAcctsWithCurrencyRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TExpenseCodesRptForm"),
          [=] { return new TExpenseCodesRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    r.add(QStringLiteral("TTaskCodesRptForm"),
          [=] { return new TTaskCodesRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });

    // Projects list
    r.add(QStringLiteral("TJobsListRptForm"),
          [=] { return new TJobsListRptForm(kvacct()->KVAcctDatabase.db(), kvacct()->CoName); });
    // Unlike the list reports above, this print screen takes the whole module.
    r.add(QStringLiteral("TPrintJobsListForm"), [=] { return new TPrintJobsListForm(*kvacct()); });

    // Projects and code lists
    auto setup = [=] { return SetupContext::from(*kvacct()); };
    r.add(QStringLiteral("TSetupJobsForm"), [=] {
        TKVAcctDM *kv = kvacct();
        // The view starts with the flag as it is now, then gets a source to re-read it later.
        auto *view = new TSetupJobsForm(setup(), kv->MultiCurrencyFlag);
        // Each call refreshes the settings before it reads the flag, so the view can follow a
        // change made elsewhere. kv is captured as a raw pointer, so the module must outlive the
        // view.
        view->setMultiCurrencySource([kv] {
            kv->RefreshSettingsIfChanged();
            return kv->MultiCurrencyFlag;
        });
        return view;
    });
    r.add(QStringLiteral("TEditJobsWithCurrencyForm"), [=] {
        TKVAcctDM *kv = kvacct();
        // The flag is refreshed once before the form is made. Unlike TSetupJobsForm, this form
        // gets no source for reading the flag again.
        kv->RefreshSettingsIfChanged();
        return new TEditJobsWithCurrencyForm(setup(), kv->MultiCurrencyFlag);
    });
    r.add(QStringLiteral("TEditJobsCommentsForm"), [=] { return new TEditJobsCommentsForm(setup()); });
    r.add(QStringLiteral("TSetupTaskCodesForm"), [=] { return new TSetupTaskCodesForm(setup()); });
    r.add(QStringLiteral("TSetupExpenseCodesForm"), [=] { return new TSetupExpenseCodesForm(setup()); });
    r.add(QStringLiteral("TSetupCltTypesForm"), [=] { return new TSetupCltTypesForm(setup()); });
    r.add(QStringLiteral("TSetupBankAcctsForm"), [=] { return new TSetupBankAcctsForm(setup()); });
    r.add(QStringLiteral("TSetupInvTypesForm"), [=] { return new TSetupInvTypesForm(setup()); });

    // Invoice creation: the wizard (opened by the Invoices view) and its help
    r.add(QStringLiteral("TSelectForInvoicingForm"),
          [=] { return new TSelectForInvoicingForm(InvoiceScreenContext::from(*kvacct())); });
    r.add<TViewInvoiceTypesMessageForm>();

    // Printed invoices
    r.add(QStringLiteral("TPrintInvoiceForm"), [=] { return new TPrintInvoiceForm(*kvacct()); });

    // Invoice list and worksheets
    r.add(QStringLiteral("TInvoiceClientsForm"), [=] {
        // A narrow main window with its outlook bar showing gets the short link captions.
        const TMenuForm *menu = TMenuForm::instance();
        // Example: the bar is visible and the window is 800 wide, so the captions are narrow; at
        // 801, or with the bar hidden, they are not. With no menu or no bar, the narrow check
        // fails at once.
        const bool narrow = menu && menu->OutlookBar && menu->OutlookBar->isVisible() && menu->width() <= 800;
        return new TInvoiceClientsForm(*kvacct(), narrow);
    });
    r.add(QStringLiteral("TInvoiceWorksheetForm"), [=] { return new TInvoiceWorksheetForm(*kvacct()); });

    // Printed invoice lists
    r.add<TInvoicesByDateRptForm>();
    r.add<TInvoicesByNoRptForm>();
    r.add<TInvoicesByClientDateRptForm>();
    r.add<TInvoicesByClientJobRptForm>();

    // Client payments and printed lists
    r.add(QStringLiteral("TViewClientPaymentsForm"), [=] {
        // The payments screen gets the database object and a BillingContext built from the module
        // and the debug module, which is passed as a pointer.
        return new TViewClientPaymentsForm(kvacct()->KVAcctDatabase,
                                           BillingContext::fromKVAcct(*kvacct(), TDebugDM::instance()));
    });

    // Recaps and management reports
    r.add(QStringLiteral("TViewClientRecapForm"), [=] { return new TViewClientRecapForm(*kvacct()); });
    r.add(QStringLiteral("TNewViewEmployeeRecapForm"), [=] { return new TNewViewEmployeeRecapForm(*kvacct()); });
    r.add(QStringLiteral("TEmployeeDayRecapViewForm"), [=] { return new TEmployeeDayRecapViewForm(*kvacct()); });

    // Management reports
    r.add(QStringLiteral("TPrintClientWriteUpDownReportForm"),
          [=] { return new TPrintClientWriteUpDownReportForm(*kvacct()); });
    r.add(QStringLiteral("TPrintJobsBudgetVsActualForm"), [=] { return new TPrintJobsBudgetVsActualForm(*kvacct()); });

    // Client home view
    r.add(QStringLiteral("TClientHomeViewForm"), [=] { return new TClientHomeViewForm(*kvacct()); });
    r.add(QStringLiteral("TClientHomeViewWithCurrencyForm"),
          [=] { return new TClientHomeViewWithCurrencyForm(*kvacct()); });

    // Receivables
    auto ar = [=] { return ArContext::fromKVAcct(*kvacct()); };
    r.add(QStringLiteral("TViewArSummaryAgingForm"), [=] { return new TViewArSummaryAgingForm(ar()); });
    r.add(QStringLiteral("TPrintArStatementsForm"), [=] { return new TPrintArStatementsForm(ar()); });
    r.add(QStringLiteral("TPrintArSummaryAgingForm"), [=] { return new TPrintArSummaryAgingForm(ar()); });
    r.add(QStringLiteral("TPrintArDetailAgingForm"), [=] { return new TPrintArDetailAgingForm(ar()); });
    r.add(QStringLiteral("TPrintArActyForm"), [=] { return new TPrintArActyForm(ar()); });

    // Billings views: a new window on every request
    r.add(QStringLiteral("TViewClientBillingsForm"), [=] { return new TViewClientBillingsForm(*kvacct()); });
    r.add(QStringLiteral("TViewClientTaskCodeBillingsForm"), [=] { return new TViewClientTaskCodeBillingsForm(*kvacct()); });
    r.add(QStringLiteral("TViewClientTypeBillingsForm"), [=] { return new TViewClientTypeBillingsForm(*kvacct()); });
    r.add(QStringLiteral("TViewClientTypeClientBillingsForm"), [=] { return new TViewClientTypeClientBillingsForm(*kvacct()); });
    r.add(QStringLiteral("TViewEmployeeBillingsForm"), [=] { return new TViewEmployeeBillingsForm(*kvacct()); });
    r.add(QStringLiteral("TViewEmployeeClientBillingsForm"), [=] { return new TViewEmployeeClientBillingsForm(*kvacct()); });
    r.add(QStringLiteral("TViewEmployeeTaskCodeBillingsForm"), [=] { return new TViewEmployeeTaskCodeBillingsForm(*kvacct()); });
    // Last registration. Like every billings view above it, this screen takes the whole module.
    r.add(QStringLiteral("TViewTaskCodeBillingsForm"), [=] { return new TViewTaskCodeBillingsForm(*kvacct()); });
}
