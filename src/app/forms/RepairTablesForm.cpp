/*
 * A maintenance dialog that rebuilds the company's tables, first backing them up when the check
 * box (ticked by default) asks for it. OkBtnClick keeps both buttons disabled and m_running set
 * for the whole run, and it logs progress lines into the dialog.
 */
#include "app/forms/RepairTablesForm.h"

#include "app/TableMaintenance.h"
#include "app/forms/BackupTablesForm.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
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
    m_running = true;
    // Its destructor re-enables the buttons on every exit, including the early return and
    // exceptions.
    struct Enable
    {
        TRepairTablesForm *form;
        ~Enable()
        {
            form->m_ok->setEnabled(true);
            form->m_cancel->setEnabled(true);
            form->m_running = false;
        }
    } enable{this};
    {
        ui::BusyCursor busy;
        TableMaintenance run(m_create, [this](const QString &line) { appendProgress(line); });
        followProgress(run);
        // A backup that wrote nothing is said as such, and the rebuild then
        // goes on unprotected only when the user says so.
        if (m_backup->isChecked() && !run.RunBackup()) {
            // The normal cursor comes back for the error box and the question that follows.
            busy.restore();
            ui::Messages::show(run.BackupFailure(), QStringLiteral("Backup"), ui::MsgIcon::Error, QMessageBox::Ok);
            // Declining ends the run before any rebuild.
            if (!ContinueWithoutBackup())
                return;
        }
        ui::BusyCursor rebuilding;
        run.RunRebuild(false);
    }
    // This message is shown only after the rebuild call returns.
    ui::Messages::info(TableMaintenance::finishedRebuildMessage(), QStringLiteral("Info"));
    showFinished();
}
