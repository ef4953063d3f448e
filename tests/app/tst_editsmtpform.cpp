/*
 * Tests the SMTP e-mail settings dialog, which edits a TSmtpSettings object in place. make()
 * replaces the dialog's message and yes/no hooks with lambdas that record each text in a Run and
 * reply with Run::answer, so no real message box opens. The tests cover how fields load and
 * enable, what OK stores or refuses, the discard prompt on Cancel, and the warning for a settings
 * file that could not be read.
 */
#include "app/SmtpSettings.h"
#include "app/forms/EditSMTPForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTemporaryDir>
#include <QtTest>

class TestEditSMTPForm : public QObject
{
    Q_OBJECT
private slots:
    void opensFromTheSettings();
    void okStores_data();
    void okStores();
    void cancelAsksFirst();
    void unreadableFileIsToldAsItOpens_data();
    void unreadableFileIsToldAsItOpens();

private:
    struct Run
    {
        // Filled by make()'s lambdas as "title: text", so one string checks both.
        QStringList messages;
        QStringList questions;
        // Returned by every askYesNo call; a test may change it between clicks.
        bool answer = false;
    };
    static TEditSMTPForm *make(TSmtpSettings *s, Run *run)
    {
        auto *f = new TEditSMTPForm(s);
        f->showMessage = [run](const QString &t, const QString &title) { run->messages << title + ": " + t; };
        f->askYesNo = [run](const QString &t, const QString &title) {
            run->questions << title + ": " + t;
            return run->answer;
        };
        return f;
    }
    static QLineEdit *edit(QWidget *f, const char *name) { return f->findChild<QLineEdit *>(name); }
};

void TestEditSMTPForm::opensFromTheSettings()
{
    TSmtpSettings s;
    // EMailType 2 shows as the MAPI choice, with every SMTP field disabled until SMTP is picked.
    s.EMailType = 2;
    s.ServerAddr = "mail.example.net";
    s.Port = 587;
    Run run;
    QPointer<TEditSMTPForm> f = make(&s, &run);
    QCOMPARE(f->windowTitle(), QString("SMTP EMail Setup"));
    QVERIFY(f->findChild<QRadioButton *>("MapiRadioBtn")->isChecked());
    QCOMPARE(edit(f, "ServerAddrEdit")->text(), QString("mail.example.net"));
    QCOMPARE(edit(f, "PortEdit")->text(), QString("587"));
    for (const char *n : {"ServerAddrEdit", "PortEdit", "UserIdEdit", "PasswordEdit", "Password2Edit",
                          "SendersNameEdit", "SendersEMailAddrEdit"})
        QVERIFY2(!edit(f, n)->isEnabled(), n);
    QVERIFY(!f->findChild<QComboBox *>("AuthTypeComboBox")->isEnabled());
    f->findChild<QRadioButton *>("SmtpRadioBtn")->setChecked(true);
    QVERIFY(edit(f, "PortEdit")->isEnabled());
    QCOMPARE(edit(f, "PasswordEdit")->text(), QString());
    delete f;
}

// Rows with a message expect OK to refuse with that text and store nothing. The other rows give
// the stored result: blank passwords keep "old", and MAPI stores port 25 although 587 is in the
// field.
void TestEditSMTPForm::okStores_data()
{
    QTest::addColumn<bool>("smtp");
    QTest::addColumn<QString>("port");
    QTest::addColumn<QString>("pw1");
    QTest::addColumn<QString>("pw2");
    QTest::addColumn<QString>("message");
    QTest::addColumn<int>("storedPort");
    QTest::addColumn<QString>("storedPassword");

    QTest::newRow("smtp") << true << "587" << "new" << "new" << "" << 587 << "new";
    QTest::newRow("blank passwords keep") << true << "587" << "" << "" << "" << 587 << "old";
    QTest::newRow("port not a number") << true << "58x" << "" << "" << "SMTP Setup: The Port should be numbers only."
                                       << 0 << "";
    QTest::newRow("passwords differ") << true << "25" << "a" << "A"
                                      << "SMTP Setup: The Passwords entered are not the same." << 0 << "";
    QTest::newRow("mapi takes 25") << false << "587" << "" << "" << "" << 25 << "old";
}

void TestEditSMTPForm::okStores()
{
    QFETCH(bool, smtp);
    QFETCH(QString, port);
    QFETCH(QString, pw1);
    QFETCH(QString, pw2);
    QFETCH(QString, message);
    QFETCH(int, storedPort);
    QFETCH(QString, storedPassword);

    TSmtpSettings s;
    // Starts as type 1, the value the SMTP choice stores, so the MAPI row must change it to 2.
    s.EMailType = 1;
    s.Port = 587;
    s.Password = "old";
    Run run;
    QPointer<TEditSMTPForm> f = make(&s, &run);
    f->findChild<QRadioButton *>(smtp ? "SmtpRadioBtn" : "MapiRadioBtn")->setChecked(true);
    edit(f, "PortEdit")->setText(port);
    edit(f, "PasswordEdit")->setText(pw1);
    edit(f, "Password2Edit")->setText(pw2);
    edit(f, "UserIdEdit")->setText("me");
    f->findChild<QComboBox *>("AuthTypeComboBox")->setCurrentIndex(1);
    f->findChild<QPushButton *>("OkBtn")->click();
    // A refusal leaves the dialog open and not accepted, ChangedByUser false and the old password.
    if (!message.isEmpty()) {
        QCOMPARE(run.messages, QStringList{message});
        QVERIFY(f);
        QVERIFY(f->result() != QDialog::Accepted);
        QVERIFY(!s.ChangedByUser);
        QCOMPARE(s.Password, QString("old"));
        delete f;
        return;
    }
    QVERIFY(run.messages.isEmpty());
    QVERIFY(s.ChangedByUser);
    QCOMPARE(s.EMailType, smtp ? 1 : 2);
    QCOMPARE(s.Port, storedPort);
    QCOMPARE(s.Password, storedPassword);
    // Combo index 1 is stored as AuthType 1.
    QCOMPARE(s.AuthType, 1);
    QCOMPARE(s.UserId, QString("me"));
    QCOMPARE(f->result(), int(QDialog::Accepted));
    delete f;
}

// After an edit, Cancel asks first. No keeps the dialog open; Yes closes it without writing the
// typed server into the settings.
void TestEditSMTPForm::cancelAsksFirst()
{
    TSmtpSettings s;
    Run run;
    QPointer<TEditSMTPForm> f = make(&s, &run);
    f->show();
    edit(f, "ServerAddrEdit")->setText("changed");
    f->findChild<QPushButton *>("CancelBtn")->click();
    QCOMPARE(run.questions, QStringList{"Confirm: Discard Changes?"});
    QVERIFY(f->isVisible());
    run.answer = true;
    f->findChild<QPushButton *>("CancelBtn")->click();
    QVERIFY(!f || !f->isVisible());
    QCOMPARE(s.ServerAddr, QString());
    delete f;
}

void TestEditSMTPForm::unreadableFileIsToldAsItOpens_data()
{
    QTest::addColumn<QByteArray>("file");
    QTest::addColumn<bool>("savedThisRun");
    QTest::addColumn<bool>("told");
    // A file saved by TSmtpSettings loads without warning. Eighty bytes that are no such file
    // warn, unless this run's settings have replaced them.
    QTest::newRow("a file of records") << QByteArray() << false << false;
    QTest::newRow("a file that is no such file") << QByteArray(80, '\x55') << false << true;
    QTest::newRow("new settings stored since") << QByteArray(80, '\x55') << true << false;
}

// A file that could not be read at start is told when the e-mail settings
// open (each time), over the dialog, until settings of this run replace it.
void TestEditSMTPForm::unreadableFileIsToldAsItOpens()
{
    QFETCH(QByteArray, file);
    QFETCH(bool, savedThisRun);
    QFETCH(bool, told);
    QTemporaryDir dir;
    const QString key = "5C1E83A07D92F4B6E0A15D38C7294F6B";
    // An empty file column stands for a real file saved with the same key.
    if (file.isEmpty()) {
        TSmtpSettings made;
        made.ChangedByUser = true;
        made.Save(dir.path(), key);
    } else {
        QFile f(dir.filePath("SMTP.INI"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(file);
    }
    TSmtpSettings s;
    const QString warning = s.Load(dir.path(), key);
    QCOMPARE(s.loadWarning(), warning);
    // Settings changed in this run stop the warning.
    s.ChangedByUser = savedThisRun;
    // Opened twice because the warning must come at each opening, not only the first.
    for (int opening = 0; opening < 2; ++opening) {
        Run run;
        QPointer<TEditSMTPForm> f = make(&s, &run);
        // Nothing is told during construction; the warning comes only after the dialog is shown.
        QVERIFY(run.messages.isEmpty());
        f->show();
        // The dialog tells it with the events that follow its showing.
        for (int i = 0; i < 3; ++i)
            QCoreApplication::processEvents();
        QCOMPARE(run.messages, told ? QStringList{"SMTP Setup: " + warning} : QStringList());
        QVERIFY(f->isVisible());
        QVERIFY(!told || warning.startsWith("The e-mail settings file " + QDir::toNativeSeparators(dir.filePath("SMTP.INI"))
                                            + " could not be read (Invalid file format.)"));
        delete f;
    }
}

QTEST_MAIN(TestEditSMTPForm)
#include "tst_editsmtpform.moc"
