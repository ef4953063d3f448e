#pragma once

#include "app/CreateDM.h"

#include <QDialog>

class QPlainTextEdit;
class QPushButton;
class TableMaintenance;
namespace db {
class FolderDatabase;
}

// "Backup Data": one snapshot of the company into a new dated file in its
// "Backup" folder, listed table by table.
class TBackupTablesForm : public QDialog
{
    Q_OBJECT
public:
    static constexpr int HelpContext = 22510;

    explicit TBackupTablesForm(db::FolderDatabase &company, QWidget *parent = nullptr);

    // Starts the backup as soon as the dialog shows.
    bool StartAtOnce = false;
    // The copy is the one taken before a version update, which is kept for
    // good rather than pruned with the regular ones.
    bool BeforeUpdate = false;
    void StartBackup();
    // The backup ran to its end and wrote its file.
    bool Finished = false;

protected:
    void showEvent(QShowEvent *event) override;

private:
    TCreateDM m_create;
    QPlainTextEdit *m_memo;
    QPushButton *m_ok;
    QPushButton *m_cancel;
    bool m_started = false;
    bool m_running = false;
};

// Asked when a backup before an update or a rebuild wrote nothing: true to
// go on without one (No is the default).
bool ContinueWithoutBackup();

// The progress group both maintenance dialogs show; returns the memo.
QPlainTextEdit *addProgressGroup(QDialog *dialog, class QVBoxLayout *layout);
// Adds a line to that memo and scrolls to it: the newest line is in sight.
void appendProgress(QPlainTextEdit *memo, const QString &line);
