#pragma once

#include "app/forms/BackupTablesForm.h"

class QCheckBox;

// "Repair Data": rebuilds the company tables one by one, then restores the
// open items invoices lost.
class TRepairTablesForm : public TMaintenanceDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22500;

    explicit TRepairTablesForm(db::FolderDatabase &company, QWidget *parent = nullptr);

    void OkBtnClick();

private:
    QCheckBox *m_backup;
};
