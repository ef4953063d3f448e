/*
 * Tests the Messages facade in its two modes. While a ScriptedMessages lives, each message is
 * recorded as a MessageShown and answered from its queue or the box's default instead of being
 * shown. Without a script, a real QMessageBox is built and run through execModal, where a
 * ScopedModalRunner stands in for the user. Runners nest: the innermost one takes each dialog, and
 * the outer one takes over again once the inner goes out of scope.
 */
#include "ScreenCheck.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/core/Errors.h"

#include <QtTest>
#include <QApplication>
#include <QDialog>
#include <QMessageBox>
#include <QPushButton>

using namespace ui;

class TestMessages : public QObject
{
    Q_OBJECT
private slots:
    void recordsWhatWasSaid();
    void answersFromTheQueueThenDefaults_data();
    void answersFromTheQueueThenDefaults();
    void unhandledErrorIsTitledWithTheApplication();
    void realBoxGoesThroughTheModalRunner();
    void modalRunnerOwnsLikeExec();
    void modalRunnerIsRestored();
    void boxesShowAllTheyHold_data();
    void boxesShowAllTheyHold();
};

void TestMessages::recordsWhatWasSaid()
{
    // Each test makes its own script, so recordings and queued answers never carry over from one
    // test to the next.
    ScriptedMessages script;
    Messages::warning("Please select a Client.");
    Messages::info("Finished Backup");
    const bool yes = Messages::confirm("Delete \"Acme\"?");

    QCOMPARE(script.count(), 3);
    const MessageShown w = script.shown()[0];
    QCOMPARE(w.text, QString("Please select a Client."));
    QCOMPARE(w.title, QString("Warning"));
    QCOMPARE(w.icon, MsgIcon::Warning);
    QCOMPARE(w.buttons, Buttons(QMessageBox::Ok));
    QCOMPARE(script.shown()[1].title, QString("Info"));
    QCOMPARE(script.shown()[1].icon, MsgIcon::Information);

    const MessageShown q = script.last();
    QCOMPARE(q.title, QString("Confirm"));
    QCOMPARE(q.icon, MsgIcon::Question);
    QCOMPARE(q.buttons, Buttons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(q.defaultButton, QMessageBox::No);
    // Nothing was queued, so the answer falls back to the default No, and confirm returns false.
    QCOMPARE(q.answer, QMessageBox::No);
    QVERIFY(!yes);
}

void TestMessages::answersFromTheQueueThenDefaults_data()
{
    QTest::addColumn<QVector<int>>("queued");
    QTest::addColumn<int>("defaultButton");
    QTest::addColumn<QVector<int>>("expected");

    // The columns hold plain ints, so the buttons are stored as int and cast back to Button in the
    // test.
    const int yes = QMessageBox::Yes, no = QMessageBox::No, cancel = QMessageBox::Cancel;
    QTest::newRow("empty queue, default No") << QVector<int>{} << no << QVector<int>{no, no};
    QTest::newRow("empty queue, default Yes") << QVector<int>{} << yes << QVector<int>{yes, yes};
    // Queued answers are used in order, Yes and then Cancel; the third call finds the queue empty
    // and gets the default No.
    QTest::newRow("queue in order, then default") << QVector<int>{yes, cancel} << no << QVector<int>{yes, cancel, no};
    // With NoButton as the default and an empty queue, the answer is the first button offered,
    // Yes.
    QTest::newRow("no default: first button") << QVector<int>{} << int(QMessageBox::NoButton) << QVector<int>{yes};
}

void TestMessages::answersFromTheQueueThenDefaults()
{
    QFETCH(QVector<int>, queued);
    QFETCH(int, defaultButton);
    QFETCH(QVector<int>, expected);

    ScriptedMessages script;
    for (int a : queued)
        script.queue(Button(a));
    // Calling once per expected answer can run past the queue to exercise the fallback;
    // pendingAnswers of 0 afterwards shows every queued answer was used.
    for (int i = 0; i < expected.size(); ++i) {
        const Button got = Messages::show("Save Information?", "Confirm", MsgIcon::Question,
                                          QMessageBox::Yes | QMessageBox::No | QMessageBox::Cancel,
                                          Button(defaultButton));
        QCOMPARE(int(got), expected[i]);
        QCOMPARE(int(script.shown()[i].answer), expected[i]);
    }
    QCOMPARE(script.pendingAnswers(), 0);
}

void TestMessages::unhandledErrorIsTitledWithTheApplication()
{
    // An unhandled error takes its title from this application name, not from a fixed word such as
    // Warning.
    QApplication::setApplicationName("Korvel Project Billing(tm)");
    ScriptedMessages script;
    Messages::showUnhandled(AppError("An error occurred posting this Payment."));
    QCOMPARE(script.last().text, QString("An error occurred posting this Payment."));
    QCOMPARE(script.last().title, QString("Korvel Project Billing(tm)"));
    QCOMPARE(script.last().icon, MsgIcon::Error);
}

void TestMessages::realBoxGoesThroughTheModalRunner()
{
    // Without a script the box is built and run; the runner plays the user.
    QString seenText;
    QString defaultText;
    // The runner gets the dialog in place of exec. Clicking Yes sets the box's result, and
    // returning that result makes confirm read it as the user's answer.
    ScopedModalRunner runner([&](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        seenText = box->text();
        defaultText = box->defaultButton()->text();
        box->button(QMessageBox::Yes)->click();
        return int(box->result());
    });
    const bool yes = Messages::confirm("You have Timers running, close anyway?");
    QVERIFY(yes);
    QCOMPARE(runner.count(), 1);
    QCOMPARE(seenText, QString("You have Timers running, close anyway?"));
    // The expected label comes from a freshly made box's No button, so the check holds whatever
    // language Qt uses for its button texts.
    QCOMPARE(defaultText, QMessageBox(QMessageBox::Question, "", "", QMessageBox::No).button(QMessageBox::No)->text());
}

void TestMessages::modalRunnerOwnsLikeExec()
{
    // The dialog is on screen while the runner plays the user, hidden after,
    // and a dialog that deletes itself on close is gone when the run ends,
    // as exec() leaves it: a caller that used it afterwards would crash here.
    bool shownDuringRun = false;
    ScopedModalRunner runner([&](QDialog *d) {
        shownDuringRun = d->isVisible();
        d->accept();
        return d->result();
    });
    // QPointer becomes null when its dialog is deleted, so isNull below shows execModal closed and
    // deleted the WA_DeleteOnClose dialog.
    QPointer<QDialog> selfDeleting = new QDialog;
    selfDeleting->setAttribute(Qt::WA_DeleteOnClose);
    QCOMPARE(execModal(selfDeleting), int(QDialog::Accepted));
    QVERIFY(shownDuringRun);
    QVERIFY(selfDeleting.isNull());

    QDialog kept;
    QCOMPARE(execModal(&kept), int(QDialog::Accepted));
    QVERIFY(!kept.isVisible());
    QCOMPARE(kept.result(), int(QDialog::Accepted));
}

void TestMessages::boxesShowAllTheyHold_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::newRow("sample data") << "Sample data has been added.\r\n\r\nThe sample data contains dates from 2008"
                                 << "Sample Data";
    QTest::newRow("long title") << "Delete this Entry?" << "A title longer than the text it stands over";
}

void TestMessages::boxesShowAllTheyHold()
{
    QFETCH(QString, text);
    QFETCH(QString, title);
    QStringList problems;
    QString shown;
    ScopedModalRunner runner([&](QDialog *d) {
        auto *box = qobject_cast<QMessageBox *>(d);
        // A short wait lets the box lay itself out before it is pictured and checked for problems.
        QTest::qWait(10);
        shown = box->text();
        screencheck::savePicture(box, QTest::currentDataTag());
        problems = screencheck::problems(box);
        box->button(QMessageBox::Ok)->click();
        return int(box->result());
    });
    Messages::info(text, title);
    // A text with \r\n line breaks is shown with \n only.
    QCOMPARE(shown, QString(text).replace("\r\n", "\n"));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
}

void TestMessages::modalRunnerIsRestored()
{
    int outer = 0, inner = 0;
    ScopedModalRunner a([&](QDialog *) { return ++outer; });
    {
        // Inside this block runner b takes the dialog. Once b is destroyed, a takes the next
        // dialog, so each counter ends at 1.
        ScopedModalRunner b([&](QDialog *) { return ++inner; });
        QDialog d;
        execModal(&d);
    }
    QDialog d;
    execModal(&d);
    QCOMPARE(inner, 1);
    QCOMPARE(outer, 1);
}

QTEST_MAIN(TestMessages)
#include "tst_messages.moc"
