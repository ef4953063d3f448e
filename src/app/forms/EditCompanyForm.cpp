/*
 * Edits the current company's catalog row through TCompanyDM. The constructor opens the row for
 * editing, where it stays held until OK or Cancel, loads it into CompanyFields, and records the
 * original folder and multi-currency flag. A changed data path is checked when the field is left
 * and again at OK, with refusals before questions; a Yes to creating a new place is remembered in
 * m_confirmed, so the same path is not asked about twice. OK saves through saveOrRefuse and
 * accepts, while Cancel and Escape ask before discarding real changes and then end the edit.
 */
#include "app/forms/EditCompanyForm.h"

#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/BrowseDialog.h"
#include "app/forms/Guarded.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Messages.h"
#include "platform/ui/WindowOpening.h"

#include <QCheckBox>
#include <QDir>
#include <QFormLayout>
#include <QHBoxLayout>
#include <QLineEdit>
#include <QPushButton>
#include <QTimer>
#include <QVBoxLayout>

TEditCompanyForm::TEditCompanyForm(TKVAcctDM &kv, int openForms, QWidget *parent)
    : QDialog(parent), m_kv(kv), m_dm(std::make_unique<TCompanyDM>(kv))
{
    setObjectName(QStringLiteral("EditCompanyForm"));
    setWindowTitle(QStringLiteral("Edit Current Company Info."));
    ui::setHelpContext(this, HelpContext);
    setModal(true);

    auto *form = new QFormLayout;
    m_fields = std::make_unique<CompanyFields>(this, form, CompanyFields::Kind::Edit);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    // Connected to the override so the Cancel button gets the same discard question as Escape.
    connect(cancel, &QPushButton::clicked, this, &TEditCompanyForm::reject);
    connect(m_fields->browse(), &QPushButton::clicked, this, &TEditCompanyForm::BrowseBtnClick);
    connect(m_fields->dataPath(), &QLineEdit::editingFinished, this, [this] {
        // editingFinished fires on Enter and on losing focus; the modified check skips a path
        // untouched since load or since the last check.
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
    // The data path is locked while getting started, or when the caller reports more than two open
    // forms.
    if (kv.GettingStarted || openForms > 2) {
        m_fields->dataPath()->setEnabled(false);
        m_fields->browse()->setEnabled(false);
    }
    std::optional<Record> row;
    try {
        // Held from here until OK or Cancel: no other user's Edit Company
        // opens it meanwhile, so no one's OK undoes another's.
        row = m_dm->EditCompany(kv.CurrentCompany);
    } catch (const std::exception &e) {
        ui::Messages::showUnhandled(e);
        // Queued because the dialog cannot close from its constructor; the zero-delay timer runs
        // once its event loop starts. Located stays false, so reject asks nothing.
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
        return;
    }
    if (row) {
        Located = true;
        m_row = *row;
        // The original folder is what every SameFolder comparison and the save measure a change
        // against.
        m_oldFolder = row->text(QStringLiteral("DataFolderName"));
        m_fields->load(m_row);
        // Read under the row's lock, as the row is: what the last OK left.
        m_multiAtStart = m_dm->MultiCurrencyFlag(false);
        m_fields->multiCurrency()->setChecked(m_multiAtStart);
        // Data that already mixes currencies cannot go back to one.
        if (m_multiAtStart && !TCompanyDM::CanClearMultiCurrency(kv.KVAcctDatabase.db()))
            m_fields->multiCurrency()->setEnabled(false);
    } else {
        ui::Messages::error(QStringLiteral("Could not locate current Company information."));
        QTimer::singleShot(0, this, [this] { done(QDialog::Rejected); });
    }
}

TEditCompanyForm::~TEditCompanyForm() = default;

bool TEditCompanyForm::DataFolderNameExit()
{
    const QString path = m_fields->dataPath()->text().trimmed();
    // Clearing the flag stops the check from repeating until the path is typed or browsed again.
    m_fields->dataPath()->setModified(false);
    if (TCompanyDM::SameFolder(path, m_oldFolder))
        return true;
    if (refuseDataPath(path))
        return false;
    // An empty path, or a folder that already exists, needs no question about making a new place.
    if (path.isEmpty() || m_dm->DataPathExists(path))
        return true;
    // Asked only of a change that may go ahead: one refused anyway (another
    // program has the company open) is told at OK, and asked there once it
    // may go ahead.
    if (!m_dm->FolderChangeRefusal().isEmpty())
        return true;
    return confirmNewPlace(path);
}

bool TEditCompanyForm::confirmNewPlace(const QString &path)
{
    // A path already confirmed is not asked about again, whether at field exit or at OK.
    if (!m_confirmed.isEmpty() && TCompanyDM::SameFolder(path, m_confirmed))
        return true;
    // Cleared before asking, so a No also forgets an earlier Yes for a different path.
    m_confirmed.clear();
    if (ui::Messages::confirm(m_dm->NewDataPlaceQuestion(path))) {
        m_confirmed = path;
        return true;
    }
    m_fields->dataPath()->setFocus();
    return false;
}

bool TEditCompanyForm::refuseDataPath(const QString &path)
{
    // The original folder is never refused.
    if (TCompanyDM::SameFolder(path, m_oldFolder))
        return false;
    const QString why = m_dm->DataPathRefusal(path);
    if (why.isEmpty())
        return false;
    ui::Messages::warning(why, windowTitle());
    ui::focusForTyping(m_fields->dataPath());
    return true;
}

void TEditCompanyForm::BrowseBtnClick()
{
    if (m_kv.GettingStarted)
        return;
    TBrowseDialog browse;
    browse.Title = QStringLiteral("Please select Data Folder");
    const QString typed = m_fields->dataPath()->text().trimmed();
    // The chooser starts from the typed path only when that folder exists; otherwise it opens at
    // the root.
    if (QDir(typed).exists())
        browse.Folder = typed;
    if (browse.Execute()) {
        m_fields->dataPath()->setText(browse.Folder);
        // setText clears the modified flag, so the flag is set again; this makes OK run the exit
        // checks on the chosen folder.
        m_fields->dataPath()->setModified(true);
    }
}

void TEditCompanyForm::OkBtnClick()
{
    // Checked first, so values() below never reads a rate that is not a number.
    if (!m_fields->numbersValid())
        return;
    // A path still pending since its last edit gets the full exit check before anything is saved.
    if (m_fields->dataPath()->isModified() && !DataFolderNameExit())
        return;
    // Built on m_row, so catalog fields the dialog does not show keep their stored values.
    const Record row = m_fields->values(m_row);
    const QString folder = row.text(QStringLiteral("DataFolderName"));
    if (!TCompanyDM::SameFolder(folder, m_oldFolder)) {
        // Before any question about the new folder: no answer would help.
        if (refuseDataPath(folder))
            return;
        if (const QString why = m_dm->FolderChangeRefusal(); !why.isEmpty()) {
            ui::Messages::error(why);
            m_fields->dataPath()->setFocus();
            return;
        }
        // Only a Yes makes a new place: a No when the path was left keeps
        // the company where it is, and this OK asks again.
        if (!folder.isEmpty() && !m_dm->DataPathExists(folder) && !confirmNewPlace(folder))
            return;
    }
    // A new folder that already holds a company needs an explicit Yes; a No leaves the dialog open
    // on the path.
    if (!TCompanyDM::SameFolder(folder, m_oldFolder) && TCompanyDM::FolderHoldsCompany(m_kv.DataLocation(folder))
        && !ui::Messages::confirm(m_dm->HeldPlaceQuestion(folder))) {
        m_fields->dataPath()->setFocus();
        return;
    }
    const bool saved = m_fields->saveOrRefuse([&] {
        // The busy cursor ends with the lambda, before any refusal message appears.
        ui::BusyCursor busy;
        m_dm->SaveCompanyEdit(row, m_fields->multiCurrency()->isChecked(), m_oldFolder);
    });
    if (!saved)
        return;
    // The dialog is accepted only after the save has gone through.
    done(QDialog::Accepted);
}

void TEditCompanyForm::reject()
{
    // When nothing was located, nothing can have changed and no question is asked.
    const bool changed = Located
                         && (m_fields->modified() || m_fields->multiCurrency()->isChecked() != m_multiAtStart);
    if (changed && !ui::Messages::confirm(QStringLiteral("Discard Changes?")))
        return;
    // Called whether or not the row was located, before the dialog closes.
    m_dm->CancelCompanyEdit();
    QDialog::reject();
}
