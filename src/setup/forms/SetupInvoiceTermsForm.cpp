/*
 * Builds the dialog that edits the two default invoice terms lines. The two line edits are bound
 * by field name to the invoice setup's defaults table, which is put into edit at construction and
 * then attached to the dialog with bindRow. If the dialog is destroyed while that table is still
 * in edit, the open edit is cancelled.
 */
#include "setup/forms/SetupInvoiceTermsForm.h"

#include "setup/InvoiceSetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using setupforms::bound;

TSetupInvoiceTermsForm::TSetupInvoiceTermsForm(TKVAcctDM &kvacct, QWidget *parent)
    : RecordDialog(parent), m_setup(std::make_unique<TInvoiceSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("SetupInvoiceTermsForm"), QStringLiteral("Invoice Terms"),
                            HelpContext);
    // The third argument is the field each edit is bound to, so renaming a field means changing it
    // here too.
    Terms1Edit = bound<QLineEdit>(this, QStringLiteral("Terms1Edit"), QStringLiteral("InvoiceTermsPhrase1"));
    Terms2Edit = bound<QLineEdit>(this, QStringLiteral("Terms2Edit"), QStringLiteral("InvoiceTermsPhrase2"));
    makeButtons();
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Line 1 of Terms:"), Terms1Edit);
    form->addRow(QStringLiteral("Line 2 of Terms:"), Terms2Edit);
    auto *help = new QLabel(QStringLiteral("These Terms print on every Invoice.  Each Client can override them "
                                           "with Terms of its own."),
                            this);
    help->setWordWrap(true);
    form->addRow(help);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    form->addRow(buttons);
    // The width is fixed and the height follows the layout's hint, so the wrapped help text stays
    // visible.
    resize(520, sizeHint().height());

    // The defaults row must be in edit before bindRow, so the bound edits have a buffer to read
    // and write.
    m_setup->EditDefaults();
    bindRow(m_setup->DefaultsTbl);
}

TSetupInvoiceTermsForm::~TSetupInvoiceTermsForm()
{
    // A row still in edit at this point was never confirmed, so it is cancelled rather than left
    // open.
    if (m_setup->DefaultsTbl.isEditing())
        m_setup->DefaultsTbl.Cancel();
    m_table = nullptr;
}
