#include "app/forms/ConvertVersionsForm.h"

#include "app/ConvertDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/BackupTablesForm.h"
#include "app/forms/Guarded.h"
#include "platform/core/Errors.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/ModalRunner.h"

#include <QCheckBox>
#include <QHBoxLayout>
#include <QLabel>
#include <QPushButton>
#include <QVBoxLayout>

TConvertVersionsForm::TConvertVersionsForm(TKVAcctDM &kv, QWidget *parent) : QDialog(parent), m_kv(kv)
{
    setObjectName(QStringLiteral("ConvertVersionsForm"));
    setWindowTitle(QStringLiteral("Version Update"));
    ui::setHelpContext(this, HelpContext);
    setModal(true);
    auto *welcome = new QLabel(QStringLiteral("Korvel Project Billing Version Update"), this);
    welcome->setObjectName(QStringLiteral("WelcomeLabel"));
    auto *version = new QLabel(QStringLiteral("This will update your system to Version ") + TConvertDM::programVersion(), this);
    version->setObjectName(QStringLiteral("VersionLabel"));
    m_backup = new QCheckBox(QStringLiteral("Backup Data"), this);
    m_backup->setObjectName(QStringLiteral("BackupCheckBox"));
    m_backup->setChecked(true);
    auto *ok = new QPushButton(QStringLiteral("&OK"), this);
    ok->setObjectName(QStringLiteral("OkBtn"));
    ok->setDefault(true);
    auto *cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(ok, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(cancel, &QPushButton::clicked, this, &QDialog::reject);
    // Data of a newer program is refused at once: the dialog then only says
    // so, and offers neither the update nor its backup.
    m_refusal = TConvertDM::RefusalFor(TConvertDM(m_kv.KVAcctDatabase).ReadDataVersion());
    if (!m_refusal.isEmpty()) {
        version->setText(m_refusal);
        m_backup->setChecked(false);
        m_backup->hide();
        ok->hide();
        cancel->setDefault(true);
    }
    auto *layout = new QVBoxLayout(this);
    layout->addWidget(welcome);
    layout->addWidget(version);
    layout->addWidget(m_backup);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(ok);
    buttons->addWidget(cancel);
    layout->addLayout(buttons);
}

void TConvertVersionsForm::OkBtnClick()
{
    // Data of a newer program is refused before anything is copied or changed.
    if (!m_refusal.isEmpty())
        throw AppError(m_refusal);
    TConvertDM convert(m_kv.KVAcctDatabase);
    TConvertDM::StepsFor(convert.ReadDataVersion());
    // The backup is of the tables as they were before any step: pressing OK
    // again after a failed step must not overwrite it with half-converted ones.
    if (m_backup->isChecked() && !m_backedUp) {
        TBackupTablesForm backup(m_kv.KVAcctDatabase, this);
        backup.StartAtOnce = true;
        backup.BeforeUpdate = true;
        ui::execModal(&backup);
        // A backup that wrote nothing has said why; the update then goes on
        // only when the user says so, and OK tries the backup again later.
        if (!backup.Finished && !ContinueWithoutBackup())
            return;
        m_backedUp = backup.Finished;
    }
    ui::BusyCursor busy;
    convert.Upgrade();
    m_kv.ReadDatabaseVersion();
    m_kv.LoadCurrencyMem();
    m_kv.LoadLanguageMem();
    m_kv.ReadDefaults();
    m_kv.ReadBaseCurrency();
    Updated = true;
    busy.restore();
    done(QDialog::Accepted);
}
