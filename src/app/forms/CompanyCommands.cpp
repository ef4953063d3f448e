/*
 * Decides whether a company command may run by counting the open forms, and refuses with a message
 * naming the command when anything besides one form is open.
 */
#include "app/forms/CompanyCommands.h"

#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"

#include <QWidget>

bool CompanyCommandAllowed(CompanyCommand command)
{
    // A count of one is the main window alone; zero is allowed too.
    if (ui::openForms().size() <= 1)
        return true;
    switch (command) {
    case CompanyCommand::Select:
        ui::Messages::show(QStringLiteral("Please close any other window you have open before Selecting a company."),
                           QStringLiteral("Select Company"), ui::MsgIcon::Information, QMessageBox::Ok);
        break;
    case CompanyCommand::New:
        ui::Messages::show(QStringLiteral("Please close any other window you have open before Setting up a company."),
                           QStringLiteral("New Company"), ui::MsgIcon::Information, QMessageBox::Ok);
        break;
    case CompanyCommand::Delete:
        ui::Messages::show(
            QStringLiteral("Please close any other window you have open before Selecting a company to DELETE."),
            QStringLiteral("Delete Company"), ui::MsgIcon::Information, QMessageBox::Ok);
        break;
    }
    // Every refused command reaches this point after its message, so the result is false.
    return false;
}
