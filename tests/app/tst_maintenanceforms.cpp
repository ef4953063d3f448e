/*
 * Drives the backup, version-update and repair dialogs against a freshly installed company,
 * pressing their buttons as a person would and checking the memo, progress bar, messages and data
 * they leave. Each test builds an Installed company and a ScriptedMessages that records every
 * message box and gives back the answers queued on it. When a dialog opens another modally, a
 * ScopedModalRunner decides how that inner dialog runs and counts its runs. fullBackupDisk puts
 * the Backup folder on a full disk so that a backup fails, which lets the update and rebuild tests
 * show how each asks before going on without a backup.
 */
#include "SampleCompany.h"
#include "ReadOnlyFolder.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/CreateDM.h"
#include "app/KVAcctDM.h"
#include "app/TableMaintenance.h"
#include "app/forms/BackupTablesForm.h"
#include "app/forms/ConvertVersionsForm.h"
#include "app/forms/RepairTablesForm.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QCheckBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QProgressBar>
#include <QScrollBar>
#include <QPushButton>
#include <QtTest>

using ui::ScriptedMessages;

namespace {

// Members are built in declaration order, so the environment exists before the module, and the
// constructor body installs the first company only after both are ready.
struct Installed
{
    TestEnv env;
    TKVAcctDM kv;
    Installed() { installFirstCompany(kv, true); }
    // Statements run through db() change the same data the forms below open through
    // kv.KVAcctDatabase, which is how tests age or damage the company before a form sees it.
    db::Database &db() { return kv.KVAcctDatabase.db(); }
    // The company's Backup folder: in its data folder, or on this computer
    // for a company on a server.
    QString backupFolder() const { return TCreateDM::BackupFolderFor(kv.DataLocation(kv.DataFolderName)); }
};

QStringList memoLines(QDialog &d)
{
    // Empty parts are skipped, so size() and last() count only lines that have text; the 149 and
    // 56 compared below are counts of this kind.
    return d.findChild<QPlainTextEdit *>("ProgressMemo")->toPlainText().split('\n', Qt::SkipEmptyParts);
}

// The memo shows its newest line: scrolled to the end.
bool showsNewest(QDialog &d)
{
    const QScrollBar *bar = d.findChild<QPlainTextEdit *>("ProgressMemo")->verticalScrollBar();
    // A maximum of 0 means the memo has nothing to scroll, and then this is false even when every
    // line is in view, so it only proves scrolling for memos longer than the box.
    return bar->maximum() > 0 && bar->value() == bar->maximum();
}

QString said(const ScriptedMessages &m, int i)
{
    // Joins the i-th recorded message as title, colon, blank, text: the title Info and the text
    // Finished Backup give "Info: Finished Backup".
    return m.shown().at(i).title + ": " + m.shown().at(i).text;
}

// The company's Backup folder put on a full disk; null (with the reason)
// when this machine cannot make one.
std::unique_ptr<FullDiskFolder> fullBackupDisk(Installed &c, QString *why)
{
    // The Backup folder is made first, so FullDiskFolder receives a path that exists.
    const QString folder = c.backupFolder();
    QDir().mkpath(folder);
    auto full = std::make_unique<FullDiskFolder>(folder);
    // When ok() fails, the reason goes back through *why and the caller turns the null result into
    // a skip, not a failure.
    if (full->ok())
        return full;
    *why = "no full disk on this machine: " + full->error();
    return nullptr;
}

// The error a backup that wrote nothing gives, with its reason.
bool saysNoBackup(const ui::MessageShown &m)
{
    // Title, icon and both parts of the text must all match; the folder named between "No backup
    // was made in " and the reason is not checked.
    return m.title == "Backup" && m.icon == ui::MsgIcon::Error && m.text.startsWith("No backup was made in ")
           && m.text.contains("There is not enough free space on the disk");
}

void press(QPushButton *button)
{
    // Sends a real press and release at the button's centre, so a disabled button does not react,
    // unlike the QAbstractButton::click used in some tests below.
    QTest::mouseClick(button, Qt::LeftButton, {}, button->rect().center());
}

} // namespace

class TestMaintenanceForms : public QObject
{
    Q_OBJECT

private slots:
    void backupStartsAtOnceAndEndsWithClose()
    {
        Installed c;
        ScriptedMessages box;
        TBackupTablesForm form(c.kv.KVAcctDatabase);
        QCOMPARE(form.windowTitle(), QString("Backup Data"));
        // Set before show(): the backup then begins as the window comes up, without OK being
        // pressed.
        form.StartAtOnce = true;
        form.show();
        // One pass of the event loop lets the backup run to its end, so Finished can be checked at
        // once.
        QCoreApplication::processEvents();
        QVERIFY(form.Finished);
        // The count of non-empty memo lines for the installed company; rebuildHonoursBackupData
        // expects the same count ahead of its own lines when a backup runs before the rebuild.
        QCOMPARE(memoLines(form).size(), 149);
        // The newest line names the written file, whose name starts with KorvelData- inside the
        // company's Backup folder.
        QVERIFY(memoLines(form).last().startsWith("Backup written to " + QDir(c.backupFolder()).filePath("KorvelData-")));
        QVERIFY(showsNewest(form));
        QCOMPARE(box.count(), 1);
        QCOMPARE(said(box, 0), QString("Info: Finished Backup"));
        // Once the backup is finished, Cancel reads "&Close" and OK is hidden, so the only thing
        // left to do is leave.
        QCOMPARE(form.findChild<QPushButton *>("CancelBtn")->text(), QString("&Close"));
        QVERIFY(form.findChild<QPushButton *>("OkBtn")->isHidden());
        // A server company is copied row by row, a company file a few
        // megabytes at a time, and the bar under the memo says how far and
        // ends full.
        const QProgressBar *bar = form.findChild<QProgressBar *>("RowsProgressBar");
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), bar->maximum());
        // Picks the unit the bar's text must end with. The part before " of " must then equal the
        // part after it with the unit cut off: "40 of 40 rows" gives "40" on both sides, while "39
        // of 40 rows" fails.
        const QString unit = testengine::onServer() ? " rows" : " copied";
        QVERIFY2(bar->text().endsWith(unit)
                     && bar->text().section(" of ", 0, 0) == bar->text().section(" of ", 1).chopped(unit.size()),
                 qPrintable(bar->text()));
    }

    // Two causes that keep the Backup folder from being made: a plain file holding its name, and a
    // parent folder this account may not write.
    void backupWithoutItsFolderSaysWhyAndCloses_data()
    {
        QTest::addColumn<QString>("blocker");
        QTest::newRow("a file in its place") << "file";
        QTest::newRow("a folder this account may not write") << "read-only";
    }
    // The Backup folder cannot be made: the message says which folder, why,
    // and what to do about it; nothing is copied, and once the cause is
    // gone the backup runs.
    void backupWithoutItsFolderSaysWhyAndCloses()
    {
        QFETCH(QString, blocker);
        Installed c;
        const QString folder = c.backupFolder();
        // above is the Backup folder's parent; making it leaves the Backup folder itself as the
        // only thing missing, so the blocker acts on that one step.
        const QString above = QFileInfo(folder).path();
        QVERIFY(QDir().mkpath(above));
        std::unique_ptr<ReadOnlyFolder> readOnly;
        QString why;
        if (blocker == "file") {
            // An empty file at the folder's exact path: mkpath cannot make a folder where a file
            // stands.
            QFile file(folder);
            QVERIFY(file.open(QIODevice::WriteOnly));
            file.close();
            why = QString("a file named %1 is in its place. Move or rename that file, then try again.")
                      .arg(QFileInfo(folder).fileName());
        } else {
            // Held until readOnly.reset() below, which gives the rights back for the second
            // backup.
            readOnly = std::make_unique<ReadOnlyFolder>(above);
            if (!readOnly->ok())
                QSKIP(qPrintable("no read-only folder on this machine: " + readOnly->error()));
            why = QString("this account may not make a folder in %1. Ask whoever looks after this computer for the "
                          "right to write in it, then try again.")
                      .arg(QDir::toNativeSeparators(above));
        }
        ScriptedMessages box;
        {
            // The first form lives in this inner block, so it is destroyed before the second form
            // is made from the same module.
            TBackupTablesForm form(c.kv.KVAcctDatabase);
            form.show();
            press(form.findChild<QPushButton *>("OkBtn"));
            QCOMPARE(box.count(), 1);
            const QString text = said(box, 0);
            // A read-only disk and a folder this account may not write are
            // told apart where the system tells them apart.
            if (blocker == "read-only" && text.contains("read-only disk"))
                why = QString("%1 is on a read-only disk. Keep the company's data on a disk that can be written, "
                              "then try again.")
                          .arg(QDir::toNativeSeparators(above));
            // The message is a fixed heading, a line break, then the native folder path and the
            // reason, compared whole; for the read-only row the reason may have switched to the
            // read-only-disk wording just above.
            QCOMPARE(text, QString("Backup: An error occurred creating Backup folder.\r\nThe folder %1 could not be "
                                   "made: %2")
                               .arg(QDir::toNativeSeparators(folder), why));
            QCOMPARE(box.last().icon, ui::MsgIcon::Error);
            // The form has closed and its memo is empty: the failure came before any copying.
            QVERIFY(!form.isVisible());
            QVERIFY(memoLines(form).isEmpty());
        }
        // What was there stays; without the cause the same backup is made.
        if (blocker == "file") {
            // The failed backup left the blocking file as it was; removing it clears the cause.
            QVERIFY(QFileInfo(folder).isFile());
            QVERIFY(QFile::remove(folder));
        }
        // Lifts the read-only guard; for the file row the pointer is null and reset does nothing.
        readOnly.reset();
        // Cleared so that said(box, 0) reads the second backup's message.
        box.clear();
        TBackupTablesForm again(c.kv.KVAcctDatabase);
        again.show();
        press(again.findChild<QPushButton *>("OkBtn"));
        QVERIFY(again.Finished);
        QCOMPARE(said(box, 0), QString("Info: Finished Backup"));
    }

    void backupOnAFullDiskIsAnErrorNotFinished()
    {
        Installed c;
        QString why;
        // full is kept until the end of the test, so the disk stays full while the form runs.
        const auto full = fullBackupDisk(c, &why);
        if (!full)
            QSKIP(qPrintable(why));
        ScriptedMessages box;
        TBackupTablesForm form(c.kv.KVAcctDatabase);
        form.show();
        press(form.findChild<QPushButton *>("OkBtn"));
        QCOMPARE(box.count(), 1);
        QVERIFY2(saysNoBackup(box.last()), qPrintable(box.last().text));
        // The form is closed without being Finished, its memo holds a single line and has no
        // "complete @" line: no copy step was reported done.
        QVERIFY(!form.Finished);
        QVERIFY(!form.isVisible());
        QCOMPARE(memoLines(form).size(), 1);
        QVERIFY(memoLines(form).filter("complete @").isEmpty());
    }

    void updateAsksBeforeGoingOnWithoutABackup()
    {
        Installed c;
        // The stored version is set back and a column dropped, so the data looks older and the
        // update has something to add; ReadDatabaseVersion then reloads the version into kv.
        c.db().exec("UPDATE Version SET VersionNo = '1.5.2'");
        c.db().exec("ALTER TABLE Defaults DROP COLUMN InvoiceFontName");
        c.kv.ReadDatabaseVersion();
        QString why;
        const auto full = fullBackupDisk(c, &why);
        if (!full)
            QSKIP(qPrintable(why));
        // The update opens the backup dialog modally. The runner starts its backup directly and
        // returns the dialog's result, which on the full disk is a failure.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            static_cast<TBackupTablesForm *>(d)->StartBackup();
            return d->result();
        });
        ScriptedMessages box;
        TConvertVersionsForm form(c.kv);
        form.show();
        auto *ok = form.findChild<QPushButton *>("OkBtn");
        // No (the default) to going on: nothing is updated, the dialog stays.
        press(ok);
        // Two messages: the backup's error, then the question whether to go on, with No as its
        // default button.
        QCOMPARE(box.count(), 2);
        QVERIFY2(saysNoBackup(box.shown()[0]), qPrintable(box.shown()[0].text));
        QCOMPARE(box.shown()[1].text, QString("Continue without a backup?"));
        QCOMPARE(box.shown()[1].title, QString("Confirm"));
        QCOMPARE(box.shown()[1].defaultButton, QMessageBox::No);
        QVERIFY(!form.Updated);
        QVERIFY(form.isVisible());
        QCOMPARE(c.db().scalar("SELECT VersionNo FROM Version").toString(), QString("1.5.2"));

        // Yes: the update goes on without one.
        box.queue(QMessageBox::Ok);
        box.queue(QMessageBox::Yes);
        // Queued answers are used in the order the boxes appear: Ok for the backup's error, then
        // Yes for the question.
        press(ok);
        QCOMPARE(runner.count(), 2); // the backup was tried again first
        QVERIFY(form.Updated);
        QCOMPARE(c.db().scalar("SELECT VersionNo FROM Version").toString(), QString("1.7.0"));
    }

    void rebuildAsksBeforeGoingOnWithoutABackup()
    {
        Installed c;
        QString why;
        const auto full = fullBackupDisk(c, &why);
        if (!full)
            QSKIP(qPrintable(why));
        ScriptedMessages box;
        TRepairTablesForm form(c.kv.KVAcctDatabase);
        form.show();
        auto *ok = form.findChild<QPushButton *>("OkBtn");
        press(ok);
        // The first press meets the failed backup and the No default, so no table is rebuilt
        // (there is no "Build of" line) and OK stays usable for another try.
        QCOMPARE(box.count(), 2);
        QVERIFY2(saysNoBackup(box.shown()[0]), qPrintable(box.shown()[0].text));
        QCOMPARE(box.shown()[1].text, QString("Continue without a backup?"));
        QCOMPARE(box.shown()[1].defaultButton, QMessageBox::No);
        QVERIFY(memoLines(form).filter("Build of").isEmpty());
        QVERIFY(!ok->isHidden() && ok->isEnabled());

        // Cleared so that count and last() refer only to the second press.
        box.clear();
        box.queue(QMessageBox::Ok);
        box.queue(QMessageBox::Yes);
        press(ok);
        QCOMPARE(box.last().title + ": " + box.last().text, QString("Info: Finished Rebuild"));
        // With the rebuild run to its end, the number of " complete @ " lines is fixed for this
        // data.
        QCOMPARE(memoLines(form).filter(" complete @ ").size(), 28);
    }

    void rebuildHonoursBackupData_data()
    {
        QTest::addColumn<bool>("backup");
        QTest::addColumn<int>("lines");
        // 149 + 56 is the backup's memo lines, as counted in backupStartsAtOnceAndEndsWithClose,
        // followed by the rebuild's own 56.
        QTest::newRow("backup checked") << true << 149 + 56;
        QTest::newRow("backup cleared") << false << 56;
    }
    void rebuildHonoursBackupData()
    {
        QFETCH(bool, backup);
        QFETCH(int, lines);
        Installed c;
        ScriptedMessages box;
        TRepairTablesForm form(c.kv.KVAcctDatabase);
        QCOMPARE(form.windowTitle(), QString("Repair Data"));
        // Backup is checked when the dialog opens; the row's value then sets it.
        QVERIFY(form.findChild<QCheckBox *>("BackupCheckBox")->isChecked());
        form.findChild<QCheckBox *>("BackupCheckBox")->setChecked(backup);
        form.show();
        form.findChild<QPushButton *>("OkBtn")->click();
        QCOMPARE(memoLines(form).size(), lines);
        QVERIFY(showsNewest(form));
        QCOMPARE(box.last().title + ": " + box.last().text, QString("Info: Finished Rebuild"));
        QCOMPARE(form.findChild<QPushButton *>("CancelBtn")->text(), QString("&Close"));
        // A fresh company has no Backup folder, so the folder exists afterwards only if the backup
        // ran.
        QCOMPARE(QFileInfo::exists(c.backupFolder()), backup);
        // The bar followed each table's steps, the last table's all done.
        const QProgressBar *bar = form.findChild<QProgressBar *>("RowsProgressBar");
        QVERIFY(bar->isVisible());
        QCOMPARE(bar->value(), bar->maximum());
        // %1 appears twice and arg fills both places, so a maximum of 7 expects the text to start
        // with "Version: step 7 of 7, ".
        QVERIFY2(bar->text().startsWith(QString("Version: step %1 of %1, ").arg(bar->maximum())), qPrintable(bar->text()));
    }

    void failedRebuildKeepsOk()
    {
        Installed c;
        // With Deducts dropped, the rebuild fails on that table. The form is never shown and
        // Backup is cleared; click() still fires on the hidden button.
        c.db().exec("DROP TABLE Deducts");
        ScriptedMessages box;
        TRepairTablesForm form(c.kv.KVAcctDatabase);
        form.findChild<QCheckBox *>("BackupCheckBox")->setChecked(false);
        form.findChild<QPushButton *>("OkBtn")->click();
        QCOMPARE(box.count(), 1);
        QVERIFY2(box.last().text.startsWith("An error occurred Rebuilding: Deductions(Deducts)\r\nThe table Deducts is "
                                            "missing from the company's data.\r\n"),
                 qPrintable(box.last().text));
        // After the failure OK is still there and Cancel keeps its caption, so the user can try
        // again or leave.
        QVERIFY(!form.findChild<QPushButton *>("OkBtn")->isHidden());
        QCOMPARE(form.findChild<QPushButton *>("CancelBtn")->text(), QString("&Cancel"));
    }

    void updateRefusesNewerDataWithoutOfferingIt()
    {
        Installed c;
        // A stored version above the program's own.
        c.db().exec("UPDATE Version SET VersionNo = '1.8.0'");
        c.kv.ReadDatabaseVersion();
        // Rejects any modal dialog; the runner.count() of 0 below proves that none was opened.
        ui::ScopedModalRunner runner([](QDialog *) { return int(QDialog::Rejected); });
        ScriptedMessages box;
        TConvertVersionsForm form(c.kv);
        form.show();
        // Waits until the window is on screen before the label is read.
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        // The dialog says why at once; there is nothing to press but Cancel.
        const QString refusal = form.findChild<QLabel *>("VersionLabel")->text();
        QVERIFY2(refusal.contains("1.8.0") && refusal.contains("newer than this program"), qPrintable(refusal));
        QVERIFY(!refusal.contains("This will update"));
        QVERIFY(form.findChild<QPushButton *>("OkBtn")->isHidden());
        QVERIFY(form.findChild<QCheckBox *>("BackupCheckBox")->isHidden());
        auto *cancel = form.findChild<QPushButton *>("CancelBtn");
        QTest::mouseClick(cancel, Qt::LeftButton, {}, cancel->rect().center());
        QVERIFY(!form.isVisible());
        QVERIFY(!form.Updated);
        QCOMPARE(runner.count(), 0); // no backup was taken
        QCOMPARE(box.count(), 0);
        // No Backup folder was made either.
        QVERIFY(!QFileInfo::exists(c.backupFolder()));
        QCOMPARE(c.db().scalar("SELECT VersionNo FROM Version").toString(), QString("1.8.0"));
    }

    void updateBacksUpOnceAndStampsOnlyWhenDone()
    {
        Installed c;
        c.db().exec("UPDATE Version SET VersionNo = '1.5.2'");
        c.db().exec("ALTER TABLE Defaults DROP COLUMN InvoiceFontName");
        c.db().exec("ALTER TABLE TaskCode RENAME TO TaskCodeAside");   // makes the shape check fail
        c.kv.ReadDatabaseVersion();
        int backups = 0;
        // Counts each backup dialog that opens, runs its backup and accepts it, so the update can
        // go on.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            ++backups;
            static_cast<TBackupTablesForm *>(d)->StartBackup();
            d->done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
        ScriptedMessages box;
        TConvertVersionsForm form(c.kv);
        QCOMPARE(form.windowTitle(), QString("Version Update"));
        QCOMPARE(form.findChild<QLabel *>("VersionLabel")->text(), QString("This will update your system to Version 1.7.0"));
        // First try: the shape check fails on the renamed table, nothing is stamped, and
        // DataVersion stays 1.5.2.
        form.findChild<QPushButton *>("OkBtn")->click();
        QVERIFY(!form.Updated);
        QCOMPARE(c.kv.DataVersion, QString("1.5.2"));

        // With the table back the second try succeeds; backups staying at 1 shows that the backup
        // from the first try was not made again.
        c.db().exec("ALTER TABLE TaskCodeAside RENAME TO TaskCode");
        form.findChild<QPushButton *>("OkBtn")->click();
        QCOMPARE(backups, 1);
        QVERIFY(form.Updated);
        QCOMPARE(c.kv.DataVersion, QString("1.7.0"));
        // The dropped column is back, filled with "Arial".
        QCOMPARE(c.db().scalar("SELECT InvoiceFontName FROM Defaults").toString(), QString("Arial"));
        // The backup holds the data as it was before the first try.
        const QDir backupDir(c.backupFolder());
        const QStringList copies = backupDir.entryList(QDir::Files);
        QVERIFY2(copies.size() == 1, qPrintable(copies.join(",")));
        QVERIFY2(copies[0].startsWith("KorvelData-before-update-"), qPrintable(copies[0]));
        // Opening the single file shows it still holds 1.5.2 and lacks InvoiceFontName: it was
        // taken before the first try changed anything.
        auto copy = db::Database::open(backupDir.filePath(copies[0]));
        QCOMPARE(copy->scalar("SELECT VersionNo FROM Version").toString(), QString("1.5.2"));
        QVERIFY(!copy->columnNames("Defaults").contains("InvoiceFontName", Qt::CaseInsensitive));
    }
};

// QTEST_MAIN makes the application and runs each private slot in turn; each *_data slot supplies
// the rows for the slot of the same name.
QTEST_MAIN(TestMaintenanceForms)
#include "tst_maintenanceforms.moc"
