/*
 * Contact editor dialog: a name, a client link, and two tabs holding e-mail and web details,
 * comments, the address and a phone sheet. NewContact and EditContact fill PhonesMem and the
 * sheet, put ContactsTbl into append or edit mode, bind the tagged widgets through a
 * SetupTableSource created on first show, and run the dialog modally. OkBtnClick commits the typed
 * text, copies the sheet into PhonesMem and posts the contact together with its phones.
 * DeletePhoneBtnClick deletes one already stored phone after confirmation.
 */
#include "setup/forms/EditContactsForm.h"

#include "platform/ui/DataBinding.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditorUtils.h"
#include "setup/forms/PhoneGridWidget.h"
#include "setup/forms/SetupTableSource.h"

#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QVBoxLayout>

using setupforms::boundEdit;

TEditContactsForm::TEditContactsForm(const SetupScreenContext &context, QWidget *parent)
    : TPhonesEditorForm(context, &TSetupDM::ContactsTbl, parent)
{
    setObjectName(QStringLiteral("EditContactsForm"));
    setWindowTitle(QStringLiteral("Edit Contact"));
    ui::setHelpContext(this, HelpContext);
    buildScreen();
}

void TEditContactsForm::buildScreen()
{
    SetupTable &contacts = m_setup->ContactsTbl;
    ContactNameEdit = boundEdit(this, contacts, QStringLiteral("ContactName"));
    // The client choices are the ClientsTbl rows, shown by CltName and tied to the contact's
    // ClientID field.
    ClientCombo = setupforms::lookupCombo(this, QStringLiteral("ClientID"), QStringLiteral("ClientCombo"),
                                          m_setup->ClientsTbl.rows(), QStringLiteral("CltName"));
    auto *top = new QFormLayout;
    top->addRow(new QLabel(QStringLiteral("Contact Name:"), this), ContactNameEdit);
    top->addRow(new QLabel(QStringLiteral("Client:"), this), ClientCombo);

    PageControl = new QTabWidget(this);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    EMailTab = new QWidget(PageControl);
    EMailTab->setObjectName(QStringLiteral("EMailTab"));
    auto *email = new QFormLayout(EMailTab);
    email->addRow(QStringLiteral("EMail:"), boundEdit(EMailTab, contacts, QStringLiteral("EMailAddr")));
    email->addRow(QStringLiteral("Web URL:"), boundEdit(EMailTab, contacts, QStringLiteral("WebAddr")));
    auto *commentsBox = new QGroupBox(QStringLiteral(" Comments "), EMailTab);
    commentsBox->setObjectName(QStringLiteral("CommentsGroupBox"));
    auto *commentsLayout = new QVBoxLayout(commentsBox);
    // Creates DateTimeBtn and CommentsMemo inside the group box; they are placed in the layout
    // just below.
    makeCommentsControls(commentsBox);
    commentsLayout->addWidget(DateTimeBtn, 0, Qt::AlignLeft);
    commentsLayout->addWidget(CommentsMemo);
    email->addRow(commentsBox);

    AddressTab = new QWidget(PageControl);
    AddressTab->setObjectName(QStringLiteral("AddressTab"));
    auto *address = new QFormLayout(AddressTab);
    addAddressRows(address, AddressTab);
    auto *phonesBox = new QGroupBox(QStringLiteral(" Additional Phones "), AddressTab);
    phonesBox->setObjectName(QStringLiteral("PhonesGroupBox"));
    auto *phonesLayout = new QVBoxLayout(phonesBox);
    PhoneGrid = new PhoneGridWidget(phonesBox);
    PhoneGrid->setObjectName(QStringLiteral("PhoneGrid"));
    DeletePhoneBtn = new QPushButton(QStringLiteral("&Delete"), phonesBox);
    DeletePhoneBtn->setObjectName(QStringLiteral("DeletePhoneBtn"));
    // Not auto-default, so Enter never presses Delete when that button has focus.
    DeletePhoneBtn->setAutoDefault(false);
    phonesLayout->addWidget(PhoneGrid);
    phonesLayout->addWidget(DeletePhoneBtn, 0, Qt::AlignRight);
    address->addRow(phonesBox);

    PageControl->addTab(EMailTab, QStringLiteral("EMail / Web / Comments"));
    PageControl->addTab(AddressTab, QStringLiteral("Address / Phones"));

    makeOkCancel();
    setupforms::cancelTabStopWhileOkFocused(OkBtn, CancelBtn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(CancelBtn);
    buttons->addWidget(OkBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    connectButtons();
}

void TEditContactsForm::showRow()
{
    // The source is created and bound on the first show only; later shows refresh it instead of
    // binding again.
    if (!m_source) {
        m_source = new SetupTableSource(m_setup->ContactsTbl, this);
        SetDataSourceByTag(this, m_source, 1);
    } else {
        m_source->refreshAll();
    }
}

int TEditContactsForm::NewContact()
{
    m_setup->PhonesMem.clear();
    // Loading the emptied PhonesMem clears the sheet too, so a reused dialog shows no phones from
    // an earlier contact.
    PhoneGrid->load(m_setup->PhonesMem);
    m_setup->ContactsTbl.Append();
    showRow();
    return runModal();
}

int TEditContactsForm::EditContact(qint64 id, const QString &name)
{
    SetupTable &contacts = m_setup->ContactsTbl;
    if (!contacts.row(id)) {
        ui::Messages::error(QStringLiteral("Could not find \"%1\" to edit.").arg(name), QStringLiteral("Error"));
        // Sets the result to Rejected without the dialog being shown.
        done(QDialog::Rejected);
        return QDialog::Rejected;
    }
    m_setup->PhonesMem.clear();
    // This contact's phones replace whatever PhonesMem held, and the sheet is filled from them
    // before the row enters edit mode.
    m_setup->LoadContactPhones(id);
    PhoneGrid->load(m_setup->PhonesMem);
    contacts.Edit(id);
    showRow();
    return runModal();
}

void TEditContactsForm::OkBtnClick()
{
    if (!ui::commitTyping(this))
        return;
    m_source->takeTypedText(this);
    // The sheet's rows replace PhonesMem before the contact and its phones are posted.
    PhoneGrid->store(m_setup->PhonesMem);
    // The contact and its phones land together or not at all.
    if (!ui::saveOrRefuse(this, [this] { m_postedId = m_setup->PostContactWithPhones(); }))
        return;
    // Reached only after a successful post, which leaves m_postedId set.
    accept();
}

void TEditContactsForm::DeletePhoneBtnClick()
{
    const int row = PhoneGrid->currentRow();
    const qint64 id = PhoneGrid->storedId(row);
    // Only a phone already stored (ID above 0) is deleted from storage. A row typed but never
    // saved, or an empty row, is left alone and focus simply returns to the sheet.
    if (id > 0) {
        const QString number = PhoneGrid->number(row);
        if (ui::Messages::confirm(QStringLiteral("Delete \"%1\"?").arg(number), QMessageBox::No)) {
            try {
                m_setup->DeleteContactPhone(id, number);
                // The sheet row is removed only after the delete succeeds; an exception leaves the
                // row and reports the error.
                PhoneGrid->removeSheetRow(row);
            } catch (const std::exception &e) {
                ui::Messages::error(setupforms::deleteFailureText(QStringLiteral("Could not delete Phone."), e),
                                    QStringLiteral("Error"));
            }
        }
    }
    PhoneGrid->setFocus();
}

bool TEditContactsForm::phonesChanged() const
{
    // Reports the sheet's own change flag.
    return PhoneGrid->phonesChanged();
}
