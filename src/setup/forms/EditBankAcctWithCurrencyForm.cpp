/*
 * Dialog that edits one bank account's name and currency on a TSetupDM the dialog owns. NewAccount
 * and EditAccount put BankAcctTbl into append or edit mode, clear the modified flag, bind the row
 * and show the dialog modally. The destructor cancels any append or edit still pending. The
 * currency choice comes from the currency table and is enabled only for a multi-currency company.
 */
#include "setup/forms/EditBankAcctWithCurrencyForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using setupforms::bound;

TEditBankAcctWithCurrencyForm::TEditBankAcctWithCurrencyForm(TKVAcctDM &kvacct, QWidget *parent)
    : RecordDialog(parent), m_setup(std::make_unique<TSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("EditBankAcctWithCurrencyForm"),
                            QStringLiteral("Bank/Checking Account"), HelpContext);
    AcctNameEdit = bound<QLineEdit>(this, QStringLiteral("AcctNameEdit"), QStringLiteral("AcctName"));
    CurrencyCombo = bound<QComboBox>(this, QStringLiteral("CurrencyCombo"), QStringLiteral("CurrencyId"));
    CurrencyCombo->setMaxVisibleItems(15);
    // Each item shows the currency's Descr and carries its ID as item data.
    for (const Record &c : m_setup->CurrencyTbl.rows())
        CurrencyCombo->addItem(c.text(QStringLiteral("Descr")), c.integer(QStringLiteral("ID")));
    // Index -1 leaves the combo blank until a row is bound.
    CurrencyCombo->setCurrentIndex(-1);
    CurrencyLbl = new QLabel(QStringLiteral("Currency:"), this);
    CurrencyLbl->setObjectName(QStringLiteral("CurrencyLbl"));
    // One currency leaves nothing to choose.
    const bool multi = kvacct.MultiCurrencyFlag;
    CurrencyLbl->setEnabled(multi);
    CurrencyCombo->setEnabled(multi);
    makeButtons();

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Description:"), AcctNameEdit);
    form->addRow(CurrencyLbl, CurrencyCombo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    form->addRow(buttons);

    // Read by NewAccount, which presets every new account to this currency.
    m_baseCurrencyId = kvacct.BaseCurrencyId;
}

TEditBankAcctWithCurrencyForm::~TEditBankAcctWithCurrencyForm()
{
    // If the dialog goes away with an append or edit still open, that pending change is cancelled
    // rather than left on the table.
    if (m_setup->BankAcctTbl.isEditing())
        m_setup->BankAcctTbl.Cancel();
    m_table = nullptr;
}

bool TEditBankAcctWithCurrencyForm::NewAccount()
{
    SetupTable &t = m_setup->BankAcctTbl;
    t.Append();
    t.buffer().setValue(QStringLiteral("CurrencyId"), m_baseCurrencyId);
    // Clearing the flag after the CurrencyId preset keeps the preset alone from counting as a user
    // change.
    t.buffer().setModified(false);
    bindRow(t);
    return ui::execModal(this) == QDialog::Accepted;
}

bool TEditBankAcctWithCurrencyForm::EditAccount(qint64 id, const QString &acctName)
{
    SetupTable &t = m_setup->BankAcctTbl;
    if (!t.row(id)) {
        ui::Messages::error(QStringLiteral("Could not find \"%1\" to edit.").arg(acctName), QStringLiteral("Error"));
        return false;
    }
    t.Edit(id);
    t.buffer().setModified(false);
    bindRow(t);
    return ui::execModal(this) == QDialog::Accepted;
}
