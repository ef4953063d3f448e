/*
 * Currency editor dialog working on a TSetupDM it owns, with line edits and a check box bound to
 * currency fields. NewCurrency and EditCurrency put CurrencyTbl into append or edit mode, clear
 * the modified flag, bind the row and return whether the modal dialog was accepted. OkBtnClick
 * posts the row, then reloads the currency data held in TKVAcctDM and warns when no local currency
 * remains. The test and euro buttons both act on the currency-symbol text.
 */
#include "setup/forms/EditCurrencyForm.h"

#include "app/KVAcctDM.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetupFormKit.h"
#include "setup/forms/TestCurrencySymbolForm.h"

#include <QCheckBox>
#include <QGridLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

using setupforms::bound;

TEditCurrencyForm::TEditCurrencyForm(TKVAcctDM &kvacct, QWidget *parent)
    : RecordDialog(parent), m_kv(kvacct), m_setup(std::make_unique<TSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("EditCurrencyForm"), QStringLiteral("Currency Information"),
                            HelpContext);
    DescrEdit = bound<QLineEdit>(this, QStringLiteral("DescrEdit"), QStringLiteral("Descr"));
    SymbolEdit = bound<QLineEdit>(this, QStringLiteral("SymbolEdit"), QStringLiteral("Symbol"));
    InvDescrEdit = bound<QLineEdit>(this, QStringLiteral("InvDescrEdit"), QStringLiteral("InvDescr"));
    ExchangeRateEdit = bound<QLineEdit>(this, QStringLiteral("ExchangeRateEdit"), QStringLiteral("ExchangeRate"));
    BaseCurrencyFlagCheckBox =
        bound<QCheckBox>(this, QStringLiteral("BaseCurrencyFlagCheckBox"), QStringLiteral("BaseCurrencyFlag"));
    BaseCurrencyFlagCheckBox->setText(QStringLiteral("Local Currency"));
    CurrencySymbolEdit =
        bound<QLineEdit>(this, QStringLiteral("CurrencySymbolEdit"), QStringLiteral("CurrencySymbol"));
    TestSymbolBtn = setupforms::button(this, QStringLiteral("TestSymbolBtn"), QStringLiteral("Test Currency Symbol"));
    EuroBtn = setupforms::button(this, QStringLiteral("EuroBtn"), QStringLiteral("Insert Euro Symbol"));
    makeButtons();

    auto *grid = new QGridLayout(this);
    int row = 0;
    // Each call puts a right-aligned caption in column 0 and the widget across columns 1–2, then
    // advances to the next row.
    auto add = [&](const QString &caption, QWidget *w) {
        grid->addWidget(new QLabel(caption, this), row, 0, Qt::AlignRight);
        grid->addWidget(w, row++, 1, 1, 2);
    };
    add(QStringLiteral("Description:"), DescrEdit);
    add(QStringLiteral("Currency Code:"), SymbolEdit);
    add(QStringLiteral("Description on Invoice:"), InvDescrEdit);
    add(QStringLiteral("Exchange Rate:"), ExchangeRateEdit);
    // These explanation lines take rows of their own under the rate, in columns 1–2 with no
    // caption.
    grid->addWidget(new QLabel(QStringLiteral("If this is your Local Currency, enter 1 for the Exchange Rate."), this),
                    row++, 1, 1, 2);
    grid->addWidget(new QLabel(QStringLiteral("Otherwise, enter the value needed to multiply this Currency to "
                                              "convert it to your Local Currency. "),
                               this),
                    row++, 1, 1, 2);
    grid->addWidget(BaseCurrencyFlagCheckBox, row++, 1, 1, 2);
    add(QStringLiteral("Currency Symbol:"), CurrencySymbolEdit);
    auto *help = new QLabel(QStringLiteral("The Currency Symbol may be left blank.\n"
                                           "\"$ %\" places the symbol before the amount with a space, "
                                           "\"% $\" after it, and \"% USD\" puts the code after the amount."),
                            this);
    help->setWordWrap(true);
    grid->addWidget(help, row++, 1, 1, 2);
    // Both buttons share one row, which is why only the second placement advances row.
    grid->addWidget(TestSymbolBtn, row, 1);
    grid->addWidget(EuroBtn, row++, 2);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    // The OK/Cancel row spans all three columns on the last row.
    grid->addLayout(buttons, row, 0, 1, 3);

    connect(TestSymbolBtn, &QPushButton::clicked, this, &TEditCurrencyForm::TestSymbolBtnClick);
    connect(EuroBtn, &QPushButton::clicked, this, &TEditCurrencyForm::EuroBtnClick);
}

TEditCurrencyForm::~TEditCurrencyForm()
{
    // An append or edit still open when the dialog goes away is cancelled rather than left pending
    // on the table.
    if (m_setup->CurrencyTbl.isEditing())
        m_setup->CurrencyTbl.Cancel();
    m_table = nullptr;
}

bool TEditCurrencyForm::NewCurrency()
{
    SetupTable &t = m_setup->CurrencyTbl;
    t.Append();
    // A new currency starts not flagged as local; clearing the modified flag afterwards keeps this
    // preset from counting as a change.
    t.buffer().setValue(QStringLiteral("BaseCurrencyFlag"), false);
    t.buffer().setModified(false);
    bindRow(t);
    return ui::execModal(this) == QDialog::Accepted;
}

bool TEditCurrencyForm::EditCurrency(qint64 id, const QString &descr)
{
    SetupTable &t = m_setup->CurrencyTbl;
    if (!t.row(id)) {
        ui::Messages::error(QStringLiteral("Could not find \"%1\" to edit.").arg(descr), QStringLiteral("Error"));
        return false;
    }
    t.Edit(id);
    t.buffer().setModified(false);
    bindRow(t);
    return ui::execModal(this) == QDialog::Accepted;
}

void TEditCurrencyForm::OkBtnClick()
{
    // A value the field refused keeps the focus, and nothing is saved.
    if (!ui::commitTyping(this))
        return;
    // If the post fails, the dialog stays open and nothing below runs.
    if (!postRow())
        return;
    // Reloads the currencies and then the base currency, so that NoBaseCurrency reflects the row
    // just saved.
    m_kv.LoadCurrencyMem();
    m_kv.ReadBaseCurrency();
    // The row is saved all the same: the user may be about to flag another.
    if (m_kv.NoBaseCurrency)
        ui::Messages::show(QStringLiteral("Warning, Local Currency is no longer selected."),
                           QStringLiteral("Currency"), ui::MsgIcon::Warning, QMessageBox::Ok);
    m_closing = true;
    accept();
}

void TEditCurrencyForm::TestSymbolBtnClick()
{
    // Previews the symbol as currently typed, saved or not, in a modal dialog; nothing is written
    // back.
    TTestCurrencySymbolForm test(CurrencySymbolEdit->text(), this);
    ui::execModal(&test);
}

void TEditCurrencyForm::EuroBtnClick()
{
    // Appends U+20AC, the euro sign, at the end of the text rather than at the cursor, then calls
    // storeTyped with the new text in place.
    CurrencySymbolEdit->setText(CurrencySymbolEdit->text() + QChar(0x20AC));
    storeTyped();
}
