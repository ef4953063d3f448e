/*
 * Contact list built on SetupListView, with rows read from TSetupDM's SelectContactsQry. Each new
 * or edit builds a temporary TEditContactsForm from the stored context and then reads the list
 * again. An edit returns to the edited contact, while new and delete go back to the first row.
 * Delete asks for confirmation, then catches any std::exception from the store and reports it
 * instead of letting it escape.
 */
#include "setup/forms/SetupContactsForm.h"

#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditContactsForm.h"
#include "setup/forms/EditorUtils.h"

TSetupContactsForm::TSetupContactsForm(const SetupScreenContext &context, QWidget *parent)
    : SetupListView(QStringLiteral("Contacts"),
                    {{QStringLiteral("New Contact"), QStringLiteral("new")},
                     {QStringLiteral("Edit Contact"), QStringLiteral("edit")},
                     {QStringLiteral("Delete Contact"), QStringLiteral("delete")},
                     {QStringLiteral("Help"), QStringLiteral("help")}},
                    HelpContext, parent)
    , m_context(context)
    , m_setup(std::make_unique<TSetupDM>(context.setup))
{
    setObjectName(QStringLiteral("SetupContactsForm"));
    setColumns({{QStringLiteral("ContactName"), QStringLiteral("Contact")},
                {QStringLiteral("CltName"), QStringLiteral("Client")},
                {QStringLiteral("PhoneNo"), QStringLiteral("Phone")}});
    ReopenContacts();
}

TSetupContactsForm::~TSetupContactsForm() = default;

void TSetupContactsForm::anchorClick(const QString &anchor)
{
    // The names compared here must match the link names given to the base constructor; "help" is
    // not handled in this method.
    if (anchor == QLatin1String("new"))
        NewContact();
    else if (anchor == QLatin1String("edit"))
        EditCurrentContact();
    else if (anchor == QLatin1String("delete"))
        DeleteCurrentContact();
}

void TSetupContactsForm::ReopenContacts(qint64 id)
{
    showRows(m_setup->SelectContactsQry.rows(), id);
}

void TSetupContactsForm::NewContact()
{
    // The temporary editor is destroyed at the end of the statement, before the list is read
    // again.
    TEditContactsForm(m_context).NewContact();
    ReopenContacts();
}

void TSetupContactsForm::EditCurrentContact()
{
    const Record current = currentRecord();
    // A record without field names means there is no current row, so nothing is edited.
    if (current.fieldNames().isEmpty())
        return;
    const qint64 id = current.integer(QStringLiteral("ID"));
    TEditContactsForm(m_context).EditContact(id, current.text(QStringLiteral("ContactName")));
    ReopenContacts(id);
}

void TSetupContactsForm::DeleteCurrentContact()
{
    const Record current = currentRecord();
    if (current.fieldNames().isEmpty())
        return;
    const QString name = current.text(QStringLiteral("ContactName"));
    // When the user declines, nothing is deleted, but the list is still read again below.
    if (ui::Messages::confirm(QStringLiteral("Delete %1?").arg(name))) {
        try {
            // The contact and its phones go in one step: a contact is never
            // left behind without the phones it had, nor the reverse.
            m_setup->DeleteContact(current.integer(QStringLiteral("ID")), name);
        } catch (const std::exception &e) {
            // The shown text is built by setupforms::deleteFailureText from the fixed lead line
            // and the caught exception.
            ui::Messages::error(setupforms::deleteFailureText(QStringLiteral("Could not delete Contact."), e),
                                QStringLiteral("Error"));
        }
    }
    ReopenContacts();
}
