#include "app/forms/RepairTablesForm.h"

#include "app/TableMaintenance.h"
#include "app/forms/BackupTablesForm.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QCoreApplication>
#include <QPushButton>

TRepairTablesForm::TRepairTablesForm(db::FolderDatabase &company, QWidget *parent)
    : TMaintenanceDialog(company, QStringLiteral("RepairTablesForm"), QStringLiteral("Repair Data"), HelpContext,
                         parent)
{
    m_backup = new QCheckBox(QStringLiteral("Backup Data"), this);
    m_backup->setObjectName(QStringLiteral("BackupCheckBox"));
    m_backup->setChecked(true);
    m_layout->addWidget(m_backup);
    addButtons(QStringLiteral("&OK"), [this] { OkBtnClick(); });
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
        TableMaintenance run(m_create, [this](const QString &line) { appendProgress(line); });
        run.processEvents = [] { QCoreApplication::processEvents(); };
        run.rowProgress = [this](qint64 done, qint64 total, const QString &) { showRows(done, total); };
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
    showFinished();
}
