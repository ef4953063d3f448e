#include "app/forms/RepairTablesForm.h"

#include "app/TableMaintenance.h"
#include "app/forms/BackupTablesForm.h"
#include "app/forms/Guarded.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/HelpWindow.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QHBoxLayout>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QVBoxLayout>

TRepairTablesForm::TRepairTablesForm(db::FolderDatabase &company, QWidget *parent)
    : QDialog(parent), m_create(company)
{
    setObjectName(QStringLiteral("RepairTablesForm"));
    setWindowTitle(QStringLiteral("Repair Data"));
    ui::setHelpContext(this, HelpContext);
    setModal(true);
    auto *layout = new QVBoxLayout(this);
    m_memo = addProgressGroup(this, layout);
    m_backup = new QCheckBox(QStringLiteral("Backup Data"), this);
    m_backup->setObjectName(QStringLiteral("BackupCheckBox"));
    m_backup->setChecked(true);
    layout->addWidget(m_backup);
    m_ok = new QPushButton(QStringLiteral("&OK"), this);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(m_ok, &QPushButton::clicked, this, guarded([this] { OkBtnClick(); }));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    layout->addLayout(buttons);
    resize(560, 400);
}

void TRepairTablesForm::OkBtnClick()
{
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    struct Enable
    {
        QPushButton *a, *b;
        ~Enable()
        {
            a->setEnabled(true);
            b->setEnabled(true);
        }
    } enable{m_ok, m_cancel};
    {
        ui::BusyCursor busy;
        TableMaintenance run(m_create, [this](const QString &line) { appendProgress(m_memo, line); });
        run.processEvents = [] { QCoreApplication::processEvents(); };
        // A backup that wrote nothing is said as such, and the rebuild then
        // goes on unprotected only when the user says so.
        if (m_backup->isChecked() && !run.RunBackup()) {
            busy.restore();
            ui::Messages::show(run.BackupFailure(), QStringLiteral("Backup"), ui::MsgIcon::Error, QMessageBox::Ok);
            if (!ContinueWithoutBackup())
                return;
        }
        ui::BusyCursor rebuilding;
        run.RunRebuild(false);
    }
    ui::Messages::info(TableMaintenance::finishedRebuildMessage(), QStringLiteral("Info"));
    m_cancel->setText(QStringLiteral("&Close"));
    m_cancel->setFocus();
    m_ok->hide();
}
