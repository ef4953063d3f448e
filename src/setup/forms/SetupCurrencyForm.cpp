/*
 * Edits the single currency of a single-currency company through RecordDialog. The constructor
 * puts CurrencyTbl's first row into edit, or appends a new row when the table is empty. It then
 * binds the three line edits to that row. OK posts the row and reloads the account module's
 * currency data. Closing any other way cancels the pending append or edit in the destructor.
 */
#include "setup/forms/SetupCurrencyForm.h"

#include "app/KVAcctDM.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>

using setupforms::bound;

TSetupCurrencyForm::TSetupCurrencyForm(TKVAcctDM &kvacct, QWidget *parent)
    : RecordDialog(parent), m_kv(kvacct), m_setup(std::make_unique<TSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("SetupCurrencyForm"), QStringLiteral("Currency Information"),
                            HelpContext);
    // `bound` creates the line edit and ties it to the named field of the row that bindRow
    // attaches below.
    DescrEdit = bound<QLineEdit>(this, QStringLiteral("DescrEdit"), QStringLiteral("Descr"));
    SymbolEdit = bound<QLineEdit>(this, QStringLiteral("SymbolEdit"), QStringLiteral("Symbol"));
    InvDescrEdit = bound<QLineEdit>(this, QStringLiteral("InvDescrEdit"), QStringLiteral("InvDescr"));
    // Creates OkBtn and CancelBtn, which the button row below needs.
    makeButtons();
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Description:"), DescrEdit);
    form->addRow(QStringLiteral("Currency Code:"), SymbolEdit);
    form->addRow(QStringLiteral("Description on Invoice:"), InvDescrEdit);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    form->addRow(buttons);

    SetupTable &t = m_setup->CurrencyTbl;
    const RecordSet rows = t.rows();
    if (rows.isEmpty()) {
        // The company's one currency, stored once it has a name and a code
        // (OK); it is the local currency, at the rate of 1.
        t.Append();
        for (const char *f : {"Descr", "Symbol", "InvDescr"})
            t.buffer().setValue(QString::fromLatin1(f), QString());
        t.buffer().setValue(QStringLiteral("ExchangeRate"), 1.0);
        t.buffer().setValue(QStringLiteral("BaseCurrencyFlag"), true);
    } else {
        // Only the first row is edited; any further rows are neither shown nor changed.
        t.Edit(rows.first().integer(QStringLiteral("ID")));
    }
    // Marked unmodified after the defaults are filled in, so defaults alone do not count as a
    // change.
    t.buffer().setModified(false);
    bindRow(t);
}

TSetupCurrencyForm::~TSetupCurrencyForm()
{
    // An append or edit that was never posted, for example after Cancel, is dropped here, so
    // nothing is stored.
    if (m_setup->CurrencyTbl.isEditing())
        m_setup->CurrencyTbl.Cancel();
    // Cleared while m_setup, which owns the bound table, still exists; this class's members are
    // destroyed before the RecordDialog part.
    m_table = nullptr;
}

void TSetupCurrencyForm::OkBtnClick()
{
    // When posting fails, the dialog stays open.
    if (!postRow())
        return;
    // Screens opened from now on show the new names and codes.
    m_kv.LoadCurrencyMem();
    // The base currency is read after the currency list has been reloaded.
    m_kv.ReadBaseCurrency();
    m_closing = true;
    accept();
}
