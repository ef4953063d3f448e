#pragma once

#include "app/CreateDM.h"

#include <QDialog>
#include <functional>

class QPlainTextEdit;
class TableMaintenance;
class QProgressBar;
class QPushButton;
class QVBoxLayout;
namespace db {
class FolderDatabase;
}

// The body both maintenance dialogs share: a "Progress" memo that keeps its
// newest line in sight, what the dialog adds below it, then its OK and
// Cancel buttons.
class TMaintenanceDialog : public QDialog
{
    Q_OBJECT
protected:
    TMaintenanceDialog(db::FolderDatabase &company, const QString &name, const QString &title, int helpContext,
                       QWidget *parent);
    // OK (`okText`, running `okClick`) and Cancel at the foot; called after
    // what the dialog adds, so that Tab reaches the buttons last.
    void addButtons(const QString &okText, std::function<void()> okClick);
    void appendProgress(const QString &line);
    // Shows the rows a backup has copied on a bar under the memo (the bar
    // appears with the first count) and lets the window paint.
    void showRows(qint64 done, qint64 total);
    // The same for the bytes of a company file's copy.
    void showBytes(qint64 done, qint64 total);
    // The steps of the table being rebuilt on the bar, with the seconds it
    // has taken so far, and lets the window paint.
    void showStep(const QString &description, int done, int steps, qint64 ms);
    // The bar and paint hooks of a run, set on `run`.
    void followProgress(TableMaintenance &run);
    // After a run: Cancel becomes Close and takes the focus, OK goes.
    void showFinished();
    // While a run goes on (the window paints and takes events meanwhile),
    // Escape and the window's close button leave the dialog open.
    void reject() override;
    void closeEvent(QCloseEvent *event) override;
    bool m_running = false;

    TCreateDM m_create;
    QVBoxLayout *m_layout;
    QPlainTextEdit *m_memo;
    QProgressBar *m_rows;
    QPushButton *m_ok = nullptr;
    QPushButton *m_cancel = nullptr;
};

// "Backup Data": one snapshot of the company into a new dated file in its
// "Backup" folder, listed table by table.
class TBackupTablesForm : public TMaintenanceDialog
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
    bool m_started = false;
};

// Asked when a backup before an update or a rebuild wrote nothing: true to
// go on without one (No is the default).
bool ContinueWithoutBackup();
