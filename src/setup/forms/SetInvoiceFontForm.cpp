/*
 * Lists the installed font families, previews the chosen one on a read-only sample line, and saves
 * the choice as the invoice font through a TInvoiceSetupDM made for each save. The constructor
 * selects the stored name. When that name is not installed, it selects the family the print engine
 * resolves it to, remembered in m_printedFace. OkBtnClick saves the stored name unchanged while
 * that entry is still selected, and otherwise the selected family.
 */
#include "setup/forms/SetInvoiceFontForm.h"

#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/print/PrintFonts.h"
#include "platform/ui/Messages.h"
#include "setup/InvoiceSetupDM.h"
#include "setup/forms/SetupFormKit.h"

#include <QComboBox>
#include <QFontDatabase>
#include <QFontInfo>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>

namespace {
const QString sampleText = QStringLiteral("Sample Invoice Data");
}

TSetInvoiceFontForm::TSetInvoiceFontForm(TKVAcctDM &kvacct, QWidget *parent) : QDialog(parent), m_kv(kvacct)
{
    setupforms::dressDialog(this, QStringLiteral("SetInvoiceFontForm"), QStringLiteral("Invoice Font"), HelpContext);
    FontCombo = new QComboBox(this);
    FontCombo->setObjectName(QStringLiteral("FontCombo"));
    SampleEdit = new QLineEdit(sampleText, this);
    SampleEdit->setObjectName(QStringLiteral("SampleEdit"));
    SampleEdit->setReadOnly(true);
    OkBtn = setupforms::button(this, QStringLiteral("OkBtn"), QStringLiteral("&OK"));
    OkBtn->setDefault(true);
    CancelBtn = setupforms::button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));

    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Fonts Available:"), FontCombo);
    form->addRow(QStringLiteral("Sample:"), SampleEdit);
    auto *help = new QLabel(QStringLiteral("Select the Font you wish to have print on your Invoices."), this);
    help->setWordWrap(true);
    form->addRow(help);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(OkBtn);
    buttons->addWidget(CancelBtn);
    form->addRow(buttons);

    QStringList faces = QFontDatabase::families();
    // Duplicates are removed and the list is sorted case-sensitively, matching the exact,
    // case-sensitive lookups below. An empty list leaves no entry selected.
    faces.removeDuplicates();
    faces.sort(Qt::CaseSensitive);
    FontCombo->addItems(faces);
    FontCombo->setCurrentIndex(faces.isEmpty() ? -1 : 0);
    int stored = FontCombo->findText(m_kv.InvoiceFontName, Qt::MatchExactly | Qt::MatchCaseSensitive);
    if (stored < 0) {
        // Not installed under its own name: the face the print engine draws
        // it in, rather than the first of the list, which a bare OK would
        // then store in its place.
        const QString printed = QFontInfo(MakePrintFont(m_kv.InvoiceFontName, 10, {})).family();
        stored = m_printedFace = FontCombo->findText(printed, Qt::MatchExactly | Qt::MatchCaseSensitive);
    }
    if (stored >= 0) {
        FontCombo->setCurrentIndex(stored);
        // Called directly because the change signal is connected only afterwards.
        FontComboChange(stored);
    }
    connect(FontCombo, &QComboBox::currentIndexChanged, this, &TSetInvoiceFontForm::FontComboChange);
    connect(OkBtn, &QPushButton::clicked, this, &TSetInvoiceFontForm::OkBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TSetInvoiceFontForm::~TSetInvoiceFontForm() = default;

void TSetInvoiceFontForm::FontComboChange(int index)
{
    if (index < 0)
        return;
    // Keeps the sample's size and style and changes only the family; the sample text is set again
    // with it.
    QFont font = SampleEdit->font();
    font.setFamily(FontCombo->itemText(index));
    SampleEdit->setFont(font);
    SampleEdit->setText(sampleText);
}

void TSetInvoiceFontForm::OkBtnClick()
{
    // True only while the entry for the resolved face is still selected. In that case OK saves the
    // stored, uninstalled name instead of the name of the face it is drawn in.
    const bool kept = m_printedFace >= 0 && FontCombo->currentIndex() == m_printedFace;
    try {
        TInvoiceSetupDM(m_kv).SaveInvoiceFont(kept ? m_kv.InvoiceFontName : FontCombo->currentText());
    } catch (const KorvelError &e) {
        // The KorvelError's message is appended after a blank line, and returning skips accept().
        ui::Messages::error(QStringLiteral("The invoice font could not be saved.\r\n\r\n") + e.message());
        return;
    }
    accept();
}
