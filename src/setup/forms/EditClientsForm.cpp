/*
 * Client editor dialog for both single- and multi-currency companies; m_withCurrency decides the
 * phone widget, the currency combo and the tab order. NewClient and EditClient prime the
 * ClientsTbl buffer and PhonesMem. showRow then attaches the tagged widgets to data sources,
 * creating those sources on first use, fills the phone widget and runs the dialog modally.
 * OkBtnClick commits the typed text, writes back the rounding code and sheet phones, and posts the
 * client together with its phones. DeletePhoneBtnClick removes one stored phone after
 * confirmation, by a different route for each phone widget.
 */
#include "setup/forms/EditClientsForm.h"

#include "platform/ui/DataBinding.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/EditorUtils.h"
#include "setup/forms/PhoneGridWidget.h"
#include "setup/forms/PhonesSource.h"
#include "setup/forms/SetupTableSource.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFormLayout>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QHeaderView>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QVBoxLayout>

using setupforms::boundCheck;
using setupforms::boundEdit;
using setupforms::boundMemo;

namespace {

// The position in this list is the stored RoundingFlag code: showRow selects by it and OkBtnClick
// writes currentIndex back. Reordering or inserting entries therefore changes what stored codes
// mean; for example code 4 shows "Round to next 1/4 Hour".
const QStringList roundingChoices = {
    QStringLiteral("No Rounding"),           QStringLiteral("Round to next Minute"),
    QStringLiteral("Round to next 5 Minutes"), QStringLiteral("Round to next 10 Minutes"),
    QStringLiteral("Round to next 1/4 Hour"),  QStringLiteral("Round to next 1/2 Hour"),
    QStringLiteral("Round to next Hour"),      QStringLiteral("Round to next 2 Hours"),
    QStringLiteral("Round to next 4 Hours"),   QStringLiteral("Round to next 8 Hours")};

// Creates a tab page owned by the tab widget but not yet added to it; buildScreen adds the pages
// later in the order it chooses.
QWidget *page(QTabWidget *tabs, const QString &name)
{
    auto *w = new QWidget(tabs);
    w->setObjectName(name);
    return w;
}

} // namespace

// The public constructor always builds the single-currency variant.
TEditClientsForm::TEditClientsForm(const SetupScreenContext &context, QWidget *parent)
    : TEditClientsForm(context, false, parent)
{
}

// m_withCurrency is set in the init list because buildScreen reads it for every variant choice.
TEditClientsForm::TEditClientsForm(const SetupScreenContext &context, bool withCurrency, QWidget *parent)
    : TPhonesEditorForm(context, &TSetupDM::ClientsTbl, parent), m_withCurrency(withCurrency)
{
    setObjectName(QStringLiteral("EditClientsForm"));
    setWindowTitle(QStringLiteral("Client"));
    ui::setHelpContext(this, HelpContext);
    buildScreen();
}

void TEditClientsForm::buildScreen()
{
    SetupTable &clients = m_setup->ClientsTbl;

    CltNameEdit = boundEdit(this, clients, QStringLiteral("CltName"));
    CltTypeCombo = setupforms::lookupCombo(this, QStringLiteral("CltTypeID"), QStringLiteral("CltTypeCombo"),
                                           m_setup->CltTypesTbl.rows(), QStringLiteral("Descr"));
    ActiveCheckBox = boundCheck(this, QStringLiteral("Active"), QStringLiteral("Active"), QStringLiteral("ActiveCheckBox"));
    auto *top = new QGridLayout;
    top->addWidget(new QLabel(QStringLiteral("Client Name:"), this), 0, 0);
    top->addWidget(CltNameEdit, 0, 1, 1, 2);
    top->addWidget(new QLabel(QStringLiteral("Client Type:"), this), 1, 0);
    top->addWidget(CltTypeCombo, 1, 1);
    top->addWidget(ActiveCheckBox, 1, 2);

    PageControl = new QTabWidget(this);
    // Every tab in sight: the dialog is as wide as its tab bar needs.
    PageControl->setUsesScrollButtons(false);
    PageControl->setObjectName(QStringLiteral("PageControl"));

    // Address / Phones
    AddressTab = page(PageControl, QStringLiteral("AddressTab"));
    auto *address = new QFormLayout(AddressTab);
    addAddressRows(address, AddressTab);
    auto *phonesBox = new QGroupBox(QStringLiteral(" Additional Phones "), AddressTab);
    phonesBox->setObjectName(QStringLiteral("PhonesGroupBox"));
    auto *phonesLayout = new QVBoxLayout(phonesBox);
    // Exactly one phone widget is created. Multi-currency uses a plain table view tagged 2, which
    // showRow later attaches to a PhonesSource over PhonesMem. Otherwise a PhoneGridWidget loads
    // and stores PhonesMem itself. The phone methods test which pointer is non-null.
    if (m_withCurrency) {
        PhonesGrid = new QTableView(phonesBox);
        PhonesGrid->setObjectName(QStringLiteral("PhonesGrid"));
        PhonesGrid->horizontalHeader()->setStretchLastSection(true);
        PhonesGrid->verticalHeader()->setFixedWidth(12);
        // Tag 2 is the tag that SetDataSourceByTag(this, m_phones, 2) in showRow looks for.
        ui::setTag(PhonesGrid, 2);
        phonesLayout->addWidget(PhonesGrid);
    } else {
        PhoneGrid = new PhoneGridWidget(phonesBox);
        PhoneGrid->setObjectName(QStringLiteral("PhoneGrid"));
        phonesLayout->addWidget(PhoneGrid);
    }
    DeletePhoneBtn = new QPushButton(QStringLiteral("&Delete"), phonesBox);
    DeletePhoneBtn->setObjectName(QStringLiteral("DeletePhoneBtn"));
    // Not auto-default, so focusing Delete never makes it the default button, and Enter cannot
    // delete a phone by accident.
    DeletePhoneBtn->setAutoDefault(false);
    phonesLayout->addWidget(DeletePhoneBtn, 0, Qt::AlignRight);
    address->addRow(phonesBox);

    // Modem / Web
    ModemTab = page(PageControl, QStringLiteral("ModemTab"));
    auto *modem = new QFormLayout(ModemTab);
    modem->addRow(QStringLiteral("EMail:"), boundEdit(ModemTab, clients, QStringLiteral("EMailAddr")));
    modem->addRow(QStringLiteral("Web URL:"), boundEdit(ModemTab, clients, QStringLiteral("WebAddr")));
    modem->addRow(QStringLiteral("Modem No.:"), boundEdit(ModemTab, clients, QStringLiteral("ModemNo")));
    modem->addRow(QStringLiteral("Login ID:"), boundEdit(ModemTab, clients, QStringLiteral("LoginId")));
    modem->addRow(QStringLiteral("Password:"), boundEdit(ModemTab, clients, QStringLiteral("LoginPassword")));

    // Billing
    BillingTab = page(PageControl, QStringLiteral("BillingTab"));
    auto *billing = new QFormLayout(BillingTab);
    billing->addRow(QStringLiteral("Billing Rate:"), boundEdit(BillingTab, clients, QStringLiteral("BillingRate")));
    RoundingCombo = new QComboBox(BillingTab);
    RoundingCombo->setObjectName(QStringLiteral("RoundingCombo"));
    // This combo is not bound to the record; showRow and OkBtnClick move its index to and from
    // RoundingFlag by hand.
    RoundingCombo->addItems(roundingChoices);
    billing->addRow(QStringLiteral("Round To:"), RoundingCombo);
    billing->addRow(boundCheck(BillingTab, QStringLiteral("Print Project Names on Invoices"),
                               QStringLiteral("PrintJobNameOnInvoice"), QStringLiteral("PrintJobNameCheckBox")));
    billing->addRow(boundCheck(BillingTab, QStringLiteral("Projects Required"), QStringLiteral("JobsRequired"),
                               QStringLiteral("JobsRequiredCheckBox")));
    billing->addRow(boundCheck(BillingTab, QStringLiteral("P/O Numbers required for Projects"),
                               QStringLiteral("PoNumbersRequired"), QStringLiteral("PoNumbersRequiredCheckBox")));
    billing->addRow(boundCheck(BillingTab, QStringLiteral("Taxable"), QStringLiteral("Taxable"),
                               QStringLiteral("TaxableCheckBox")));
    billing->addRow(QStringLiteral("Tax Exempt No.:"), boundEdit(BillingTab, clients, QStringLiteral("TaxExemptNo")));
    InvCommentsMemo = boundMemo(BillingTab, QStringLiteral("InvComments"), QStringLiteral("InvCommentsMemo"));
    billing->addRow(QStringLiteral("Invoice Comments:"), InvCommentsMemo);
    auto *terms = new QGroupBox(QStringLiteral(" Invoice Terms "), BillingTab);
    terms->setObjectName(QStringLiteral("TermsGroupBox"));
    auto *termsLayout = new QVBoxLayout(terms);
    termsLayout->addWidget(boundEdit(terms, clients, QStringLiteral("InvoiceTermsPhrase1")));
    termsLayout->addWidget(boundEdit(terms, clients, QStringLiteral("InvoiceTermsPhrase2")));
    billing->addRow(terms);
    // Only the multi-currency editor shows this field, although NewClient writes DefaultCurrencyId
    // in both variants.
    if (m_withCurrency) {
        CurrencyCombo = setupforms::lookupCombo(BillingTab, QStringLiteral("DefaultCurrencyId"),
                                                QStringLiteral("CurrencyCombo"), m_setup->CurrencyTbl.rows(),
                                                QStringLiteral("Descr"));
        billing->addRow(QStringLiteral("Currency"), CurrencyCombo);
    }

    // Comments
    CommentsTab = page(PageControl, QStringLiteral("CommentsTab"));
    auto *comments = new QVBoxLayout(CommentsTab);
    makeCommentsControls(CommentsTab);
    comments->addWidget(DateTimeBtn, 0, Qt::AlignLeft);
    comments->addWidget(CommentsMemo);

    // The pages are built in the same order for both variants; only these addTab calls decide the
    // tab order and which tab opens first.
    if (m_withCurrency) {
        PageControl->addTab(ModemTab, QStringLiteral("EMail / Web / Modem"));
        PageControl->addTab(CommentsTab, QStringLiteral("Comments"));
        PageControl->addTab(BillingTab, QStringLiteral("Billing"));
        PageControl->addTab(AddressTab, QStringLiteral("Address / Phones"));
    } else {
        PageControl->addTab(ModemTab, QStringLiteral("Modem / Web"));
        PageControl->addTab(AddressTab, QStringLiteral("Address / Phones"));
        PageControl->addTab(BillingTab, QStringLiteral("Billing"));
        PageControl->addTab(CommentsTab, QStringLiteral("Comments"));
    }

    makeOkCancel();
    if (m_withCurrency)
        setupforms::cancelTabStopWhileOkFocused(OkBtn, CancelBtn);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);

    auto *layout = new QVBoxLayout(this);
    layout->addLayout(top);
    layout->addWidget(PageControl);
    layout->addLayout(buttons);

    connectButtons();
}

void TEditClientsForm::copyDefaultTerms()
{
    // An empty defaults callback means there are no company terms to copy.
    if (!m_context.defaults)
        return;
    // Copies both invoice-terms phrases from the defaults record into the client buffer; a
    // callback that returns no record changes nothing.
    if (const std::optional<Record> defaults = m_context.defaults()) {
        db::EditBuffer &row = m_setup->ClientsTbl.buffer();
        row.setValue(QStringLiteral("InvoiceTermsPhrase1"), defaults->value(QStringLiteral("InvoiceTermsPhrase1")));
        row.setValue(QStringLiteral("InvoiceTermsPhrase2"), defaults->value(QStringLiteral("InvoiceTermsPhrase2")));
    }
}

void TEditClientsForm::showRow()
{
    // A code outside 0..9 (for example -1 or 12) falls back to index 0, "No Rounding".
    const qint64 code = m_setup->ClientsTbl.buffer().integer(QStringLiteral("RoundingFlag"));
    RoundingCombo->setCurrentIndex(code >= 0 && code < roundingChoices.size() ? int(code) : 0);
    // On first show the sources are created and the tagged widgets are bound once; later shows
    // only refresh the existing source.
    if (!m_source) {
        m_source = new SetupTableSource(m_setup->ClientsTbl, this);
        SetDataSourceByTag(this, m_source, 1);
        if (m_withCurrency) {
            m_phones = new PhonesSource(m_setup->PhonesMem, this);
            SetDataSourceByTag(this, m_phones, 2);
        }
    } else {
        m_source->refreshAll();
    }
    // Runs after the sources exist, so the multi-currency phones model is there to reload.
    loadPhones();
}

void TEditClientsForm::loadPhones()
{
    // The sheet copies PhonesMem in, and the data-grid model re-reads it; both expect PhonesMem to
    // have been filled by NewClient or EditClient.
    if (PhoneGrid)
        PhoneGrid->load(m_setup->PhonesMem);
    if (m_phones)
        m_phones->phonesModel()->reload();
}

int TEditClientsForm::NewClient()
{
    // Clears phones left from an earlier client, since showRow allows the same dialog to be shown
    // again.
    m_setup->PhonesMem.clear();
    SetupTable &clients = m_setup->ClientsTbl;
    clients.Append();
    db::EditBuffer &row = clients.buffer();
    row.setValue(QStringLiteral("DefaultCurrencyId"), m_context.baseCurrencyId);
    row.setValue(QStringLiteral("Active"), true);
    row.setValue(QStringLiteral("PrintJobNameOnInvoice"), true);
    row.setValue(QStringLiteral("JobsRequired"), false);
    row.setValue(QStringLiteral("PoNumbersRequired"), false);
    // Taxable starts on only when the company tax rate is positive; a rate of 0 gives false.
    row.setValue(QStringLiteral("Taxable"), m_context.taxRate > 0);
    // Default terms are copied after the other presets, and showRow then displays them all.
    copyDefaultTerms();
    showRow();
    return runModal();
}

int TEditClientsForm::EditClient(qint64 id, const QString &name)
{
    SetupTable &clients = m_setup->ClientsTbl;
    if (!clients.row(id)) {
        ui::Messages::error(QStringLiteral("Could not find Client \"%1\" to Edit.").arg(name),
                            QStringLiteral("Edit Client"));
        // Sets the result to Rejected without the dialog ever being shown.
        done(QDialog::Rejected);
        return QDialog::Rejected;
    }
    clients.Edit(id);
    db::EditBuffer &row = clients.buffer();
    // Defaults are copied only when both phrases are empty; a client with either phrase set keeps
    // its own terms.
    if (row.text(QStringLiteral("InvoiceTermsPhrase1")).isEmpty()
        && row.text(QStringLiteral("InvoiceTermsPhrase2")).isEmpty())
        copyDefaultTerms();
    // Clearing first and then loading this client's phones ensures no phones from a previous
    // client remain.
    m_setup->PhonesMem.clear();
    m_setup->LoadClientPhones(id);
    showRow();
    return runModal();
}

void TEditClientsForm::OkBtnClick()
{
    SetupTable &clients = m_setup->ClientsTbl;
    // A value the field refused keeps the focus, and nothing is saved.
    if (!ui::commitTyping(this))
        return;
    // Moves the typed text into the clients buffer before the rounding code and phones are added
    // and the row is posted.
    m_source->takeTypedText(this);
    // The combo index is the stored code, as laid out in roundingChoices.
    clients.buffer().setValue(QStringLiteral("RoundingFlag"), RoundingCombo->currentIndex());
    // Only the single-currency sheet needs copying; the data grid works on PhonesMem through its
    // PhonesSource.
    if (PhoneGrid)
        PhoneGrid->store(m_setup->PhonesMem);
    // The client and its phones land together or not at all; after a
    // failure the dialog still holds all that was typed, and OK tries it all.
    if (!ui::saveOrRefuse(this, [this] { m_postedId = m_setup->PostClientWithPhones(); }))
        return;
    // Reached only after a successful post, so m_postedId holds the value that
    // PostClientWithPhones returned.
    accept();
}

void TEditClientsForm::DeletePhoneBtnClick()
{
    qint64 id = 0;
    QString number;
    int memRow = -1;
    if (PhoneGrid) {
        const int row = PhoneGrid->currentRow();
        id = PhoneGrid->storedId(row);
        // A number typed here and never stored, or an empty row.
        if (id <= 0) {
            PhoneGrid->setFocus();
            return;
        }
        number = PhoneGrid->number(row);
    } else {
        const db::MemTable &phones = m_setup->PhonesMem;
        memRow = PhonesGrid->currentIndex().row();
        // When the list has rows but none is current, focus goes back to the grid without asking.
        if (!phones.isEmpty() && (memRow < 0 || memRow >= phones.count())) {
            PhonesGrid->setFocus();
            return;
        }
        // Takes the stored ID and number from the in-memory phone row at the grid's current index.
        if (memRow >= 0 && memRow < phones.count()) {
            id = phones.at(memRow).integer(QStringLiteral("ID"));
            number = phones.at(memRow).text(QStringLiteral("PhoneNo"));
        }
    }
    // QMessageBox::No is passed as the default answer.
    if (ui::Messages::confirm(QStringLiteral("Delete \"%1\"?").arg(number), QMessageBox::No)) {
        try {
            if (PhoneGrid) {
                const int row = PhoneGrid->currentRow();
                m_setup->DeleteClientPhone(id, number);
                PhoneGrid->removeSheetRow(row);
            } else {
                // The data-grid variant also passes the in-memory row, then reloads the model from
                // PhonesMem so the grid reflects the change.
                m_setup->DeleteClientPhone(id, number, memRow);
                m_phones->phonesModel()->reload();
            }
        } catch (const std::exception &e) {
            ui::Messages::error(setupforms::deleteFailureText(QStringLiteral("Could not delete Phone."), e),
                                QStringLiteral("Error"));
        }
    }
    // Focus returns to whichever phone widget exists, whether or not anything was deleted.
    if (PhoneGrid)
        PhoneGrid->setFocus();
    else
        PhonesGrid->setFocus();
}

bool TEditClientsForm::phonesChanged() const
{
    // Without a sheet (the multi-currency variant) this always reports no change.
    return PhoneGrid && PhoneGrid->phonesChanged();
}
