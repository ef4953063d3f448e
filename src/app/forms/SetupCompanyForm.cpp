/*
 * Collects a new company's details and makes the company through a company module the dialog owns.
 * The constructor starts a new-company session with BeginNewCompany, whose proposed data folder
 * fills the folder field, and a confirmed cancel ends that session with CancelNewCompany. Any
 * change to the folder field, typed or browsed, is checked through DataFolderNameExit. OK runs the
 * number check, the folder check, the entry check, a confirmation and then the creation, stopping
 * at the first that fails.
 */
#include "app/forms/SetupCompanyForm.h"

#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/BrowseDialog.h"
#include "app/forms/Guarded.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QVBoxLayout>

TSetupCompanyForm::TSetupCompanyForm(TKVAcctDM &kv, QWidget *parent)
    : QDialog(parent), m_kv(kv), m_dm(std::make_unique<TCompanyDM>(kv))
{
    setObjectName(QStringLiteral("SetupCompanyForm"));
    setWindowTitle(QStringLiteral("NEW Company"));
    ui::setHelpContext(this, HelpContext);
    setModal(true);

    auto *form = new QFormLayout;
    m_fields = std::make_unique<CompanyFields>(this, form, CompanyFields::Kind::New);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(cancel, &QPushButton::clicked, this, &TSetupCompanyForm::reject);
    connect(m_fields->browse(), &QPushButton::clicked, this, &TSetupCompanyForm::BrowseBtnClick);
    connect(m_fields->dataPath(), &QLineEdit::editingFinished, this, [this] {
        if (m_fields->dataPath()->isModified())
            DataFolderNameExit();
    });
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    auto *layout = new QVBoxLayout(this);
    layout->addLayout(form);
    layout->addLayout(buttons);

    if (kv.UsesServer())
        m_fields->keepDataOnServer();
    // Multi-currency starts checked unless an open database supplies the stored flag.
    bool multi = true;
    if (kv.KVAcctDatabase.isOpen())
        multi = m_dm->MultiCurrencyFlag(true);
    m_fields->multiCurrency()->setChecked(multi);
    m_proposedFolder = m_dm->BeginNewCompany();
    m_row.setValue(QStringLiteral("DataFolderName"), m_proposedFolder);
    m_fields->load(m_row);
}

TSetupCompanyForm::~TSetupCompanyForm() = default;

bool TSetupCompanyForm::DataFolderNameExit()
{
    const QString path = m_fields->dataPath()->text().trimmed();
    // The modified flag is cleared first so that OK does not check the same path again; a refused
    // path puts focus back in the field for another try.
    m_fields->dataPath()->setModified(false);
    const TCompanyDM::NewFolderCheck check = m_dm->CheckNewDataFolder(path);
    switch (check.result) {
    case TCompanyDM::NewFolderCheck::Free:
        return true;
    case TCompanyDM::NewFolderCheck::Exists:
        // An existing folder is taken only when the user agrees to its data being erased;
        // declining falls through to refocus the field and return false.
        if (ui::Messages::confirm(QStringLiteral("This Data Folder already exists.  Do you wish to use it?\r\n\r\n"
                                                 "WARNING, any data will be erased.")))
            return true;
        break;
    case TCompanyDM::NewFolderCheck::Refused:
        // Another company's data on the server is never offered for erasing.
        ui::Messages::warning(check.why, windowTitle());
        break;
    }
    m_fields->dataPath()->setFocus();
    return false;
}

void TSetupCompanyForm::BrowseBtnClick()
{
    TBrowseDialog browse;
    browse.Title = QStringLiteral("Please select Data Folder");
    const QString typed = m_fields->dataPath()->text().trimmed();
    if (QDir(typed).exists())
        browse.Folder = typed;
    if (browse.Execute()) {
        m_fields->dataPath()->setText(browse.Folder);
        // setText clears the modified flag, so it is set again here; otherwise OK would not check
        // the browsed folder.
        m_fields->dataPath()->setModified(true);
    }
}

void TSetupCompanyForm::OkBtnClick()
{
    if (!m_fields->numbersValid())
        return;
    // Only a folder changed since its last check is checked again here.
    if (m_fields->dataPath()->isModified() && !DataFolderNameExit())
        return;
    const Record row = m_fields->values(m_row);
    // A company without a name is not asked about, let alone made.
    if (!m_fields->saveOrRefuse([&row] { TCompanyDM::CheckEntries(row); }))
        return;
    if (!ui::Messages::confirm(QStringLiteral("Setup ") + m_fields->name() + QStringLiteral("?")))
        return;
    const QString name = m_fields->name();
    const bool made = m_fields->saveOrRefuse([&] {
        ui::BusyCursor busy;
        // Whether the user kept the folder BeginNewCompany proposed; compared after trimming, so
        // surrounding spaces still count as the proposed folder.
        const bool proposed = row.text(QStringLiteral("DataFolderName")).trimmed() == m_proposedFolder;
        NewCompanyId = m_dm->CreateNewCompany(row, m_fields->multiCurrency()->isChecked(),
                                              [&name] {
                                                  return ui::Messages::confirm(QStringLiteral("Load Sample Data ")
                                                                               + name + QStringLiteral("?"));
                                              },
                                              proposed);
    });
    // A creation that failed leaves the dialog open for another try.
    if (!made)
        return;
    done(QDialog::Accepted);
}

void TSetupCompanyForm::reject()
{
    // Cancelling has to be confirmed; only then is the new-company session ended and the dialog
    // closed.
    if (!ui::Messages::confirm(QStringLiteral("Cancel the Setup of a NEW Company?")))
        return;
    m_dm->CancelNewCompany();
    QDialog::reject();
}
