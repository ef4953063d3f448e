/*
 * Employee list built on PeopleListForm. It passes the base the title, the singular noun, the help
 * context, a function that picks EmployeeTbl from the base's TSetupDM, and three columns. New and
 * edit build a fresh editor each time, chosen after refreshing the account's settings, so a change
 * of currency mode takes effect without reopening the list. Each command then reads the list
 * again.
 */
#include "setup/forms/SetupEmployeesForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/XPEditEmployeesForm.h"

namespace {

// The base calls this to get the table it lists from its own TSetupDM.
SetupTable *employeesTable(TSetupDM &dm)
{
    return &dm.EmployeeTbl;
}

std::unique_ptr<TXPEditEmployeesForm> makeEmployeeEditor(TKVAcctDM &kvacct)
{
    // The currency mode as it stands now, not as it was when the list opened.
    kvacct.RefreshSettingsIfChanged();
    // TXPEditEmployeesWithCurrencyForm is returned through the TXPEditEmployeesForm pointer, so
    // both are used through the same calls.
    if (kvacct.MultiCurrencyFlag)
        return std::make_unique<TXPEditEmployeesWithCurrencyForm>(kvacct);
    return std::make_unique<TXPEditEmployeesForm>(kvacct);
}

} // namespace

TSetupEmployeesForm::TSetupEmployeesForm(TKVAcctDM &kvacct, QWidget *parent)
    : PeopleListForm(kvacct,
                     {QStringLiteral("Employees"), QStringLiteral("Employee"), HelpContext, employeesTable,
                      {{QStringLiteral("Initials"), QStringLiteral("Initials")},
                       {QStringLiteral("EmpName"), QStringLiteral("Employee Name")},
                       {QStringLiteral("PhoneNo"), QStringLiteral("Phone")}}},
                     parent)
{
    setObjectName(QStringLiteral("SetupEmployeesForm"));
}

void TSetupEmployeesForm::newRecord()
{
    // The temporary editor is destroyed before reopen reads the list.
    makeEmployeeEditor(kvacct())->NewEmployee();
    reopen();
}

void TSetupEmployeesForm::EditCurrentEmployee()
{
    const std::optional<Record> row = currentRow();
    // An empty optional means there is no current row.
    if (!row)
        return;
    const qint64 id = row->integer(QStringLiteral("ID"));
    makeEmployeeEditor(kvacct())->EditEmployee(id, row->text(QStringLiteral("EmpName")));
    reopen(id);
}

void TSetupEmployeesForm::DeleteCurrentEmployee()
{
    const std::optional<Record> row = currentRow();
    if (!row)
        return;
    const QString name = row->text(QStringLiteral("EmpName"));
    // The user must confirm by name; declining leaves the list as it is.
    if (!ui::Messages::confirm(QStringLiteral("Delete \"%1\"?").arg(name), QMessageBox::No))
        return;
    setup().DeleteEmployee(row->integer(QStringLiteral("ID")), name);
    reopen();
}
