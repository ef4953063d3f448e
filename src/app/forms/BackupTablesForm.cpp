/*
 * TMaintenanceDialog lays out a read-only progress memo with a bar beneath it that stays hidden
 * until the first progress report; a subclass adds its own controls and then calls addButtons.
 * followProgress routes a TableMaintenance run's callbacks to showRows, showBytes and showStep,
 * and each of these pumps events so the window repaints during a long run. While m_running is set,
 * Cancel, Escape and the close button are all ignored. TBackupTablesForm runs one backup, from
 * Start or automatically on showing; a failure is reported as an error and rejects the dialog,
 * while success is announced and turns Cancel into Close.
 */
#include "app/forms/BackupTablesForm.h"

#include "app/TableMaintenance.h"
#include "app/forms/Guarded.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/MemoEdit.h"

#include <QCloseEvent>
#include <QCoreApplication>
#include <QGroupBox>
#include <QHBoxLayout>
#include <QLocale>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QPushButton>
#include <QScopeGuard>
#include <QScrollBar>
#include <QTimer>
#include <QVBoxLayout>

TMaintenanceDialog::TMaintenanceDialog(db::FolderDatabase &company, const QString &name, const QString &title,
                                       int helpContext, QWidget *parent)
    : QDialog(parent), m_create(company)
{
    setObjectName(name);
    setWindowTitle(title);
    ui::setHelpContext(this, helpContext);
    setModal(true);
    m_layout = new QVBoxLayout(this);
    auto *group = new QGroupBox(QStringLiteral(" Progress "), this);
    group->setObjectName(QStringLiteral("ProgressGroupBox"));
    auto *memo = new ui::MemoEdit(group);
    memo->setObjectName(QStringLiteral("ProgressMemo"));
    memo->setReadOnly(true);
    auto *inner = new QVBoxLayout(group);
    inner->addWidget(memo);
    m_rows = new QProgressBar(group);
    m_rows->setObjectName(QStringLiteral("RowsProgressBar"));
    // Hidden here and shown by the first showRows, showBytes or showStep call.
    m_rows->hide();
    inner->addWidget(m_rows);
    m_layout->addWidget(group);
    m_memo = memo;
}

void TMaintenanceDialog::addButtons(const QString &okText, std::function<void()> okClick)
{
    m_ok = new QPushButton(okText, this);
    m_ok->setObjectName(QStringLiteral("OkBtn"));
    m_cancel = new QPushButton(QStringLiteral("&Cancel"), this);
    m_cancel->setObjectName(QStringLiteral("CancelBtn"));
    connect(m_ok, &QPushButton::clicked, this, guarded(std::move(okClick)));
    connect(m_cancel, &QPushButton::clicked, this, &QDialog::reject);
    auto *buttons = new QHBoxLayout;
    buttons->addStretch();
    buttons->addWidget(m_ok);
    buttons->addWidget(m_cancel);
    m_layout->addLayout(buttons);
    resize(560, 400);
}

void TMaintenanceDialog::appendProgress(const QString &line)
{
    m_memo->appendPlainText(line);
    // Scrolling to the maximum keeps the newest line in view after each append.
    m_memo->verticalScrollBar()->setValue(m_memo->verticalScrollBar()->maximum());
}

void TMaintenanceDialog::showRows(qint64 done, qint64 total)
{
    // A bar of at most 10,000 steps whatever the number of rows.
    const int steps = int(qMin<qint64>(total, 10000));
    // With no rows the range is 0..1 rather than 0..0, which would turn the bar into a busy
    // indicator.
    m_rows->setRange(0, qMax(1, steps));
    m_rows->setValue(total > 0 ? int(done * steps / total) : 0);
    m_rows->setFormat(QStringLiteral("%1 of %2 rows").arg(QLocale().toString(done), QLocale().toString(total)));
    m_rows->show();
    QCoreApplication::processEvents();
}

void TMaintenanceDialog::showBytes(qint64 done, qint64 total)
{
    const QLocale words;
    m_rows->setRange(0, 1000);
    // The value is in thousandths, so 3 MB of 12 MB copied gives 250.
    m_rows->setValue(total > 0 ? int(done * 1000 / total) : 0);
    m_rows->setFormat(QStringLiteral("%1 of %2 copied")
                          .arg(words.formattedDataSize(done, 1, QLocale::DataSizeTraditionalFormat),
                               words.formattedDataSize(total, 1, QLocale::DataSizeTraditionalFormat)));
    m_rows->show();
    QCoreApplication::processEvents();
}

void TMaintenanceDialog::showStep(const QString &description, int done, int steps, qint64 ms)
{
    m_rows->setRange(0, qMax(1, steps));
    // A done count past steps is clamped so the bar never exceeds its range.
    m_rows->setValue(qMin(done, steps));
    // The step shown is the one in progress, counted from one: done 2 of 5 shows "step 3 of 5",
    // and done 5 of 5 stays "step 5 of 5". The seconds are whole seconds truncated, so 2,500 ms
    // shows 2 s.
    m_rows->setFormat(QStringLiteral("%1: step %2 of %3, %4 s")
                          .arg(description, QLocale().toString(qMin(done + 1, steps)), QLocale().toString(steps),
                               QLocale().toString(ms / 1000)));
    m_rows->show();
    QCoreApplication::processEvents();
}

void TMaintenanceDialog::followProgress(TableMaintenance &run)
{
    run.processEvents = [] { QCoreApplication::processEvents(); };
    // The row callback's text argument is not used; only the counts reach the bar.
    run.rowProgress = [this](qint64 done, qint64 total, const QString &) { showRows(done, total); };
    run.byteProgress = [this](qint64 done, qint64 total) { showBytes(done, total); };
    run.stepProgress = [this](const QString &description, int done, int steps, qint64 ms) {
        showStep(description, done, steps, ms);
    };
}

void TMaintenanceDialog::reject()
{
    // This also covers the Cancel button, which is connected to reject.
    if (!m_running)
        QDialog::reject();
}

void TMaintenanceDialog::closeEvent(QCloseEvent *event)
{
    if (m_running)
        event->ignore();
    else
        QDialog::closeEvent(event);
}

void TMaintenanceDialog::showFinished()
{
    // The same button that was Cancel now closes the dialog, through reject, because the run is
    // over.
    m_cancel->setText(QStringLiteral("&Close"));
    m_cancel->setFocus();
    m_ok->hide();
}

bool ContinueWithoutBackup()
{
    // No is the default button, so pressing Enter declines to continue.
    return ui::Messages::confirm(QStringLiteral("Continue without a backup?"), QMessageBox::No);
}

TBackupTablesForm::TBackupTablesForm(db::FolderDatabase &company, QWidget *parent)
    : TMaintenanceDialog(company, QStringLiteral("BackupTablesForm"), QStringLiteral("Backup Data"), HelpContext,
                         parent)
{
    addButtons(QStringLiteral("&Start"), [this] { StartBackup(); });
}

void TBackupTablesForm::showEvent(QShowEvent *event)
{
    QDialog::showEvent(event);
    // Queued with a zero delay so the dialog finishes showing and paints before the backup takes
    // over; m_started stops a second show from starting it again.
    if (StartAtOnce && !m_started)
        QTimer::singleShot(0, this, guarded([this] { StartBackup(); }));
}

void TBackupTablesForm::StartBackup()
{
    // The backup lets events through while it runs, and the start queued by
    // showing the dialog may arrive then: one backup at a time.
    if ((m_started && Finished) || m_running)
        return;
    m_started = true;
    m_running = true;
    // Clears m_running on every exit, including when RunBackup throws.
    const auto notRunning = qScopeGuard([this] { m_running = false; });
    m_ok->setEnabled(false);
    m_cancel->setEnabled(false);
    ui::BusyCursor busy;
    TableMaintenance run(m_create, [this](const QString &line) { appendProgress(line); });
    followProgress(run);
    const bool done = run.RunBackup(BeforeUpdate ? TCreateDM::BackupKind::BeforeUpdate : TCreateDM::BackupKind::Regular);
    // Cleared before the failure branch, because reject() below does nothing while m_running is
    // set.
    m_running = false;
    // The normal cursor returns before any message box is shown.
    busy.restore();
    m_ok->setEnabled(true);
    m_cancel->setEnabled(true);
    if (!done) {
        // Said as an error, never as "Finished": no copy exists.
        ui::Messages::show(run.BackupFailure(), QStringLiteral("Backup"), ui::MsgIcon::Error, QMessageBox::Ok);
        // Closes with Rejected while Finished stays false, so the caller sees that no backup was
        // written.
        reject();
        return;
    }
    // Set before the message, so Finished is already true by the time the user has read it.
    Finished = true;
    ui::Messages::info(TableMaintenance::finishedBackupMessage(), QStringLiteral("Info"));
    showFinished();
}
