#pragma once

#include "app/CreateDM.h"

#include <QDialog>

class QCheckBox;
class QPlainTextEdit;
class QPushButton;
namespace db {
class FolderDatabase;
}

// "Repair Data": rebuilds the company tables one by one, then restores the
// open items invoices lost.
class TRepairTablesForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22500;

    explicit TRepairTablesForm(db::FolderDatabase &company, QWidget *parent = nullptr);

    void OkBtnClick();

private:
    TCreateDM m_create;
    QPlainTextEdit *m_memo;
    QCheckBox *m_backup;
    QPushButton *m_ok;
    QPushButton *m_cancel;
};
