/*
 * Lets the user pick the language whose template fills the company's invoice label set, then hands
 * that set to TSetInvoiceLanguageForm for editing. The constructor loads the current label set
 * into LanguageMem and preselects its language. If loading fails or yields no rows, it reports the
 * problem and exec returns Rejected without showing the dialog. Choosing another language replaces
 * LanguageMem with that language's template. NextBtnClick hides this dialog, runs the picture
 * modally on the same TSetupDM, and then accepts.
 */
#include "setup/forms/SelectInvoiceLanguageForm.h"

#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/ui/Messages.h"
#include "setup/SetupDM.h"
#include "setup/forms/SetInvoiceLanguageForm.h"
#include "setup/forms/SetupFormKit.h"

#include <QComboBox>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QPushButton>

TSelectInvoiceLanguageForm::TSelectInvoiceLanguageForm(TKVAcctDM &kvacct, QWidget *parent)
    : QDialog(parent), m_kv(kvacct), m_setup(std::make_unique<TSetupDM>(kvacct))
{
    setupforms::dressDialog(this, QStringLiteral("SelectInvoiceLanguageForm"), QStringLiteral("Invoice Language"),
                            HelpContext);
    LanguageCombo = new QComboBox(this);
    LanguageCombo->setObjectName(QStringLiteral("LanguageCombo"));
    LanguageCombo->addItems({QStringLiteral("English"), QStringLiteral("French"), QStringLiteral("German"),
                             QStringLiteral("Dutch"), QStringLiteral("Italian"), QStringLiteral("Portuguese"),
                             QStringLiteral("Spanish"), QStringLiteral("User Defined")});
    // Starts with no selection, so a set whose language is not one of the seven listed shows
    // blank.
    LanguageCombo->setCurrentIndex(-1);
    NextBtn = setupforms::button(this, QStringLiteral("NextBtn"), QStringLiteral("&Next"));
    NextBtn->setDefault(true);
    CancelBtn = setupforms::button(this, QStringLiteral("CancelBtn"), QStringLiteral("&Cancel"));
    auto *form = new QFormLayout(this);
    form->addRow(QStringLiteral("Language:"), LanguageCombo);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(NextBtn);
    buttons->addWidget(CancelBtn);
    form->addRow(buttons);

    try {
        m_setup->LoadInvoiceLabels(1);
    } catch (const KorvelError &) {
        // Told below as the label set that could not be had.
        m_setup->LanguageMem.clear();
    }
    if (m_setup->LanguageMem.isEmpty()) {
        ui::Messages::error(QStringLiteral("A problem has occurred with the Language Tables.\r\nCould not continue."),
                            QStringLiteral("Error"));
        // The message is shown from the constructor; exec checks this flag and returns without
        // showing the dialog.
        m_closeAtOnce = true;
    } else {
        const int id = setLanguageId();
        // LanguageId 1 to 7 selects the matching entry, e.g. 3 selects index 2, German. An id of 0
        // (no rows), 8 (User Defined) or any other value leaves nothing selected. This runs before
        // the change handler is connected, so no template is loaded here.
        LanguageCombo->setCurrentIndex(id >= 1 && id <= 7 ? id - 1 : -1);
    }
    connect(LanguageCombo, &QComboBox::currentIndexChanged, this, &TSelectInvoiceLanguageForm::LanguageComboChange);
    connect(NextBtn, &QPushButton::clicked, this, &TSelectInvoiceLanguageForm::NextBtnClick);
    connect(CancelBtn, &QPushButton::clicked, this, &QDialog::reject);
}

TSelectInvoiceLanguageForm::~TSelectInvoiceLanguageForm() = default;

int TSelectInvoiceLanguageForm::exec()
{
    if (m_closeAtOnce) {
        // setResult keeps result() consistent with the returned code for callers that read it
        // later.
        setResult(QDialog::Rejected);
        return QDialog::Rejected;
    }
    return QDialog::exec();
}

int TSelectInvoiceLanguageForm::setLanguageId() const
{
    const db::MemTable &set = m_setup->LanguageMem;
    // The set's language is taken from its first row's LanguageId; an empty set counts as 0, which
    // matches no combo entry.
    return set.isEmpty() ? 0 : int(set.at(0).integer(QStringLiteral("LanguageId")));
}

void TSelectInvoiceLanguageForm::LanguageComboChange(int index)
{
    // Combo index 0 to 6 maps to language 1 to 7. Index 7 gives 8 and index -1 gives 0, and both
    // return early. Re-picking the set's own language also keeps the loaded set: with LanguageId
    // 3, picking German does nothing, but picking Dutch loads template 4.
    const int languageNo = index + 1;
    // "User Defined" goes on with the set as it is.
    if (languageNo < 1 || languageNo > 7 || languageNo == setLanguageId())
        return;
    // The set is emptied, filled from the language template and copied into the label rows, in
    // that order.
    m_setup->LanguageMem.clear();
    m_setup->LoadLanguageTemplate(languageNo);
    m_setup->CopyTemplateToInvoiceLabels();
}

void TSelectInvoiceLanguageForm::NextBtnClick()
{
    const int index = LanguageCombo->currentIndex();
    if (index < 0) {
        ui::Messages::show(QStringLiteral("Please select a Language."), QString(), ui::MsgIcon::Information,
                           QMessageBox::Ok);
        return;
    }
    // Hidden so only the picture shows. The picture is scoped so it is destroyed before accept.
    // accept runs whether or not the picture was saved, since ShowLanguage's result is not used.
    hide();
    {
        TSetInvoiceLanguageForm picture(this);
        picture.ShowLanguage(index + 1, *m_setup);
    }
    accept();
}
