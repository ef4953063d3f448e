/*
 * Builds the program as a test runs it and lists the screens its own screens open. SampleProgram
 * registers resources and screens, makes the test environment, installs the first company with a
 * short-lived TKVAcctDM, then builds the start-up module, the debug module on it and, if asked,
 * the main window on both. startAgain and the destructor take those three down in the reverse of
 * that order, so each goes before the module it was built on; env stays for the whole life of the
 * object. The factories from opened capture the given module by reference, so they may be called
 * only while it lives.
 */
#include "ProgramScreens.h"

#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/DebugDM.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/ArContext.h"
#include "billing/BillingContext.h"
#include "billing/InvoiceScreenContext.h"
#include "billing/forms/CreateInvoiceByTaskDateForm.h"
#include "billing/forms/CreateMultiJobsInvoiceForm.h"
#include "billing/forms/InvoiceWorksheetDetailForm.h"
#include "billing/forms/NewCltDepositForm.h"
#include "billing/forms/NewDetailJobsInvoiceWithCurrencyForm.h"
#include "billing/forms/OverrideInvoiceForms.h"
#include "billing/forms/SelectVoidDateForm.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "platform/core/Resources.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/UiResources.h"
#include "print/forms/ExportGridsForm.h"
#include "setup/forms/EditBankAcctWithCurrencyForm.h"
#include "setup/forms/EditClientsWithCurrencyForm.h"
#include "setup/forms/EditContactsForm.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/EditLanguageItemForm.h"
#include "setup/forms/EditVendorsForm.h"
#include "setup/forms/SetInvoiceLanguageForm.h"
#include "setup/forms/SetupScreenContext.h"
#include "setup/forms/TestCurrencySymbolForm.h"
#include "setup/forms/XPEditEmployeesForm.h"
#include "shell/MenuForm.h"
#include "time/forms/EnterStartStopTimesForm.h"
#include "time/forms/FilterTimeLogsForm.h"
#include "time/forms/FilterVenExpensesForm.h"

// The order is fixed: resources and the registry come before any module or screen is built, and
// the first company is installed before start opens it.
SampleProgram::SampleProgram(bool mainWindow)
{
    korvel::initCoreResources();
    korvel::initUiResources();
    registerProgramScreens();
    env = std::make_unique<TestEnv>();
    {
        // The inner block ends this installing module before start builds the one the program
        // keeps, so only one is open at a time.
        TKVAcctDM first;
        installFirstCompany(first, true);
    }
    start(mainWindow);
}

void SampleProgram::start(bool mainWindow)
{
    kv = std::make_unique<TKVAcctDM>();
    kv->GettingStarted = false;
    kv->DefaultView = 3; // nothing docked
    kv->DefaultEmpId = false;
    kv->MainFormSettings.Top = -1000;
    debug = std::make_unique<TDebugDM>(*kv);
    if (mainWindow) {
        menu = std::make_unique<TMenuForm>(*kv, debug.get());
        // The messages object lives only for the call to FormActivate, so it covers just the first
        // activation of the main window.
        ui::ScriptedMessages messages;
        menu->FormActivate();
    }
}

void SampleProgram::startAgain()
{
    // Whether the next run gets a main window is read from the current run before the window is
    // taken down.
    const bool mainWindow = menu != nullptr;
    // The window is closed before it is destroyed, so its closing runs as when the program ends,
    // before debug and kv, which it was built on, go.
    if (menu)
        menu->close();
    menu.reset();
    debug.reset();
    kv.reset();
    // A new process knows only what the settings say.
    ui::HelpWindow::setOwnPlacement(QRect());
    // env is kept, so the next run starts in the same program folder as the first.
    start(mainWindow);
}

SampleProgram::~SampleProgram()
{
    menu.reset();
    debug.reset();
    kv.reset();
}

namespace programscreens {

// Each call of a factory builds a new screen with new and hands it to the caller, who owns it. The
// factories capture kv by reference and debug as a pointer, so neither may be used after its
// module is gone; six of them capture nothing. A name not in the map has no factory.
QMap<QString, Factory> opened(TKVAcctDM &kv, TDebugDM *debug)
{
    return {
        {"TEditClientsForm", [&kv] { return new TEditClientsForm(SetupScreenContext::from(kv)); }},
        {"TEditClientsWithCurrencyForm",
         [&kv] { return new TEditClientsWithCurrencyForm(SetupScreenContext::from(kv)); }},
        {"TEditContactsForm", [&kv] { return new TEditContactsForm(SetupScreenContext::from(kv)); }},
        {"TXPEditEmployeesForm", [&kv] { return new TXPEditEmployeesForm(kv); }},
        {"TEditVendorsForm", [&kv] { return new TEditVendorsForm(kv); }},
        {"TEditCurrencyForm", [&kv] { return new TEditCurrencyForm(kv); }},
        {"TTestCurrencySymbolForm", [] { return new TTestCurrencySymbolForm(QStringLiteral("$%s")); }},
        {"TEditBankAcctWithCurrencyForm", [&kv] { return new TEditBankAcctWithCurrencyForm(kv); }},
        {"TSetInvoiceLanguageForm", [] { return new TSetInvoiceLanguageForm; }},
        {"TEditLanguageItemForm", [] { return new TEditLanguageItemForm; }},
        {"TFilterTimeLogsForm", [&kv] { return new TFilterTimeLogsForm(kv); }},
        {"TFilterVenExpensesForm", [&kv] { return new TFilterVenExpensesForm(kv); }},
        {"TEnterStartStopTimesForm", [] { return new TEnterStartStopTimesForm; }},
        {"TExportGridsForm", [] { return new TExportGridsForm; }},
        {"TNewDetailJobsInvoiceWithCurrencyForm",
         [&kv] { return new TNewDetailJobsInvoiceWithCurrencyForm(InvoiceScreenContext::from(kv)); }},
        {"TCreateMultiJobsInvoiceForm",
         [&kv] { return new TCreateMultiJobsInvoiceForm(InvoiceScreenContext::from(kv)); }},
        {"TCreateInvoiceByTaskDateForm",
         [&kv] { return new TCreateInvoiceByTaskDateForm(InvoiceScreenContext::from(kv)); }},
        {"TOverrideInvoiceTimeLogForm", [] { return new TOverrideInvoiceTimeLogForm; }},
        {"TOverrideInvoiceExpenseForm", [] { return new TOverrideInvoiceExpenseForm; }},
        {"TOverrideInvoiceCommentsForm", [] { return new TOverrideInvoiceCommentsForm; }},
        {"TInvoiceWorksheetDetailForm", [&kv] { return new TInvoiceWorksheetDetailForm(kv); }},
        {"TNewCltDepositForm",
         [&kv, debug] { return new TNewCltDepositForm(kv.KVAcctDatabase, BillingContext::fromKVAcct(kv, debug)); }},
        {"TViewClientArForm", [&kv] { return new TViewClientArForm(ArContext::fromKVAcct(kv)); }},
        {"TViewClientArActyForm", [&kv] { return new TViewClientArActyForm(ArContext::fromKVAcct(kv)); }},
        {"TViewClientArWithCurrencyForm",
         [&kv] { return new TViewClientArWithCurrencyForm(ArContext::fromKVAcct(kv)); }},
        {"TViewClientArActyWithCurrencyForm",
         [&kv] { return new TViewClientArActyWithCurrencyForm(ArContext::fromKVAcct(kv)); }},
        {"TEditVendorsWithCurrencyForm", [&kv] { return new TEditVendorsWithCurrencyForm(kv); }},
        {"TXPEditEmployeesWithCurrencyForm", [&kv] { return new TXPEditEmployeesWithCurrencyForm(kv); }},
        {"TSelectVoidDateForm", [&kv] { return new TSelectVoidDateForm(kv.KVAcctDatabase, false); }},
        {"TSelectADateForm", [] { return new TSelectADateForm(nullptr); }},
    };
}

} // namespace programscreens
