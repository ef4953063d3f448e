/*
 * Client list built on SetupListView. The base supplies the header links, the grid and the hooks
 * anchorClick, editCurrent and refresh; this class gives it rows from TSetupDM's ClientsTbl. The
 * Active Only box switches the table's filter on and off and starts checked. Each new or edit
 * calls m_context.followSettings(), builds a fresh editor chosen by the context's multiCurrency
 * flag, and then reads the list again.
 */
#include "setup/forms/SetupClientsForm.h"

#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditClientsForm.h"
#include "setup/forms/EditClientsWithCurrencyForm.h"

#include <QCheckBox>
#include <QTableView>
#include <QVBoxLayout>

TSetupClientsForm::TSetupClientsForm(const SetupScreenContext &context, QWidget *parent)
    : SetupListView(QStringLiteral("Clients"),
                    {{QStringLiteral("New Client"), QStringLiteral("newclient")},
                     {QStringLiteral("Edit Client"), QStringLiteral("editclient")},
                     {QStringLiteral("Delete Client"), QStringLiteral("deleteclient")},
                     {QStringLiteral("Help"), QStringLiteral("help")}},
                    HelpContext, parent)
    , m_context(context)
    , m_setup(std::make_unique<TSetupDM>(context.setup))
{
    setObjectName(QStringLiteral("SetupClientsForm"));
    ActiveCheckBox = new QCheckBox(QStringLiteral("Active Only"), this);
    ActiveCheckBox->setObjectName(QStringLiteral("ActiveCheckBox"));
    ActiveCheckBox->setChecked(true);
    // Placed at position 1 of the base's body layout, right after its first item.
    body()->insertWidget(1, ActiveCheckBox);
    // The connection is on clicked rather than toggled, so the setChecked(true) above does not
    // trigger a reload; only user clicks do.
    connect(ActiveCheckBox, &QCheckBox::clicked, this, &TSetupClientsForm::ActiveCheckBoxClick);

    setColumns({{QStringLiteral("CltName"), QStringLiteral("Client")}, {QStringLiteral("PhoneNo"), QStringLiteral("Phone")}});
    // The filter is set before the first read, so the first list matches the checked box.
    m_setup->ClientsTbl.setFiltered(true);
    ReopenClients();
}

TSetupClientsForm::~TSetupClientsForm() = default;

void TSetupClientsForm::anchorClick(const QString &anchor)
{
    // Names that are not listed here, such as "help", do nothing in this method.
    if (anchor == QLatin1String("newclient"))
        NewClient();
    else if (anchor == QLatin1String("editclient"))
        EditCurrentClient();
    else if (anchor == QLatin1String("deleteclient"))
        DeleteCurrentClient();
}

void TSetupClientsForm::ReopenClients(qint64 id)
{
    showRows(m_setup->ClientsTbl.rows(), id);
}

void TSetupClientsForm::ActiveCheckBoxClick()
{
    m_setup->ClientsTbl.setFiltered(ActiveCheckBox->isChecked());
    ReopenClients();
    // Focus goes back to the grid after the click had moved it to the box.
    DataGrid->setFocus();
}

namespace {

// The editor is returned through the TEditClientsForm pointer, so both kinds are driven through
// the same NewClient and EditClient calls.
std::unique_ptr<TEditClientsForm> clientEditor(const SetupScreenContext &context)
{
    if (context.multiCurrency)
        return std::make_unique<TEditClientsWithCurrencyForm>(context);
    return std::make_unique<TEditClientsForm>(context);
}

} // namespace

void TSetupClientsForm::NewClient()
{
    m_context.followSettings();
    // The temporary editor is destroyed at the end of this statement, before the list is read
    // again.
    clientEditor(m_context)->NewClient();
    ReopenClients();
}

void TSetupClientsForm::EditCurrentClient()
{
    const Record current = currentRecord();
    // A record with no field names means there is no current row.
    if (current.fieldNames().isEmpty())
        return;
    const qint64 id = current.integer(QStringLiteral("ID"));
    m_context.followSettings();
    clientEditor(m_context)->EditClient(id, current.text(QStringLiteral("CltName")));
    ReopenClients(id);
}

void TSetupClientsForm::DeleteCurrentClient()
{
    const Record current = currentRecord();
    if (current.fieldNames().isEmpty())
        return;
    const QString name = current.text(QStringLiteral("CltName"));
    if (!ui::Messages::confirm(QStringLiteral("Delete \"%1\"?").arg(name)))
        return;
    // Errors from DeleteClient are not caught here.
    m_setup->DeleteClient(current.integer(QStringLiteral("ID")), name);
    ReopenClients();
}
