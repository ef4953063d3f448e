/*
 * Qt Test suite that drives TNewTimeTrackerForm through direct method calls, mouse clicks on its
 * links and the keyboard, then checks the grid cells, the TimeLog rows and the TKVAcctDM flags.
 * Elapsed time comes from a FakeClock that makeForm installs in each form, so every duration is
 * exact and the tests never wait. Modal log and start/stop dialogs are answered inside
 * ScopedModalRunner callbacks, and message boxes by answers queued on ScriptedMessages. The
 * database and company are set up once in initTestCase, and init clears TimeLog and resets the
 * flags and clock before every test.
 */
#include "SampleCompany.h"
#include "Clicks.h"
#include "RegionalNumbers.h"
#include "TestEnv.h"
#include "app/DebugDM.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "time/TimerClock.h"
#include "time/forms/EditBillingTimeFromTimerForm.h"
#include "time/forms/EnterStartStopTimesForm.h"
#include "time/forms/NewTimeTrackerForm.h"

#include <QtTest>
#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTimer>
#include <memory>

using ui::ScriptedMessages;

namespace {

// A clock the test moves by hand.
struct FakeClock
{
    // Monotonic millisecond count returned by the clock's first function. The tests move it only
    // through advance and advanceMs, except wallClockChangesDoNotCount, which moves it apart from
    // the wall time.
    qint64 ms = 1000000;
    // Wall time returned by the clock's second function; this start is why the tests expect a
    // start of 09:00:00 and stored stop times from 09:00.
    QDateTime wall{QDate(2009, 3, 5), QTime(9, 0)};
    void advance(int seconds) { advanceMs(seconds * 1000); }
    // Moves both clocks by the same amount, so the elapsed time and the wall time agree.
    void advanceMs(qint64 elapsed)
    {
        ms += elapsed;
        wall = wall.addMSecs(elapsed);
    }
    // The lambdas capture this, so a form keeps reading this object's current fields. Assigning a
    // fresh FakeClock to m_clock in init resets what the form sees without reinstalling the clock.
    TimerClock clock()
    {
        return {[this] { return ms; }, [this] { return wall; }};
    }
};

using Col = TNewTimeTrackerForm::Column;


} // namespace

// Each private slot is a test case that Qt Test runs in turn; a slot with a _data partner runs
// once per row added there.
class TestTimeTracker : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void durationText_data();
    void durationText();
    void runningTimerCountsItsSeconds();
    void pauseAndResumeKeepEarlierRuns();
    void runsAddUpInMilliseconds();
    void wallClockChangesDoNotCount();
    void startPausesOthersWhenTicked_data();
    void startPausesOthersWhenTicked();
    void startStopModeOffersStopOnly();
    void stopAndLog_data();
    void stopAndLog();
    void cancelledLogKeepsTheTimer_data();
    void cancelledLogKeepsTheTimer();
    void startStopTimesOfATimersLog_data();
    void startStopTimesOfATimersLog();
    void cancelTimerAsks();
    void closeLinkAsksWhileTimersRun();
    void linksWorkARunningTimer();
    void keyboardWorksARunningTimer();
    void timersLogRoundedWhicheverOrder_data();
    void timersLogRoundedWhicheverOrder();

private:
    // Builds the form on the shared m_kvacct and installs the fake clock before show, so the first
    // start already reads fake time.
    std::unique_ptr<TNewTimeTrackerForm> makeForm()
    {
        auto form = std::make_unique<TNewTimeTrackerForm>(*m_kvacct);
        form->setClock(m_clock.clock());
        form->show();
        return form;
    }
    // The database behind TKVAcctDM, used to reset TimeLog, change a client's rate and read back
    // stored logs.
    db::Database &db() { return m_kvacct->KVAcctDatabase.db(); }

    // Created in initTestCase and kept for the whole run.
    std::unique_ptr<TestEnv> m_env;
    // Shared by every form the tests build; its CurrentEmpId, TrackStartStopTimes and TimerRunning
    // fields are read and checked across tests.
    std::unique_ptr<TKVAcctDM> m_kvacct;
    // Its address stays fixed for the whole run, which the captured lambdas in FakeClock::clock
    // rely on.
    FakeClock m_clock;
};

// Runs once before all tests, so any client data one test changes stays changed for the next
// unless that test restores it, as startStopTimesOfATimersLog does.
void TestTimeTracker::initTestCase()
{
    korvel::initCoreResources();
    QApplication::setApplicationName("Korvel Project Billing(tm)");
    m_env = std::make_unique<TestEnv>();
    m_kvacct = std::make_unique<TKVAcctDM>();
    installFirstCompany(*m_kvacct, true);
}

// Runs before each test so that every test starts with no logs, employee 1, start/stop tracking
// off and the clock at 09:00:00.
void TestTimeTracker::init()
{
    // Several tests compare COUNT(*) of TimeLog or read its single row, which only works if
    // earlier tests' logs are gone.
    db().exec("DELETE FROM TimeLog");
    m_kvacct->CurrentEmpId = 1;
    m_kvacct->TrackStartStopTimes = false;
    m_kvacct->TimerRunning = 0;
    m_clock = FakeClock();
}

// 3725 is 3600 + 120 + 5, so 01:02:05; 360061 is 100 hours and 61 seconds, so the hours field
// grows past two digits instead of wrapping.
void TestTimeTracker::durationText_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("text");
    QTest::newRow("none") << qint64(0) << "00:00:00";
    QTest::newRow("3725") << qint64(3725) << "01:02:05";
    QTest::newRow("100 hours") << qint64(360000 + 61) << "100:01:01";
}

void TestTimeTracker::durationText()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, text);
    QCOMPARE(TimerDurationText(seconds), text);
}

// A started timer fills row 1 from the form's inputs and clears the description box; its duration
// then follows the clock.
void TestTimeTracker::runningTimerCountsItsSeconds()
{
    auto form = makeForm();
    QCOMPARE(form->EmpIdCombo->currentData().toInt(), 1); // the current employee
    // Picks the client with ID 1 by its data value, not by its text.
    form->CltIDCombo->setCurrentIndex(form->CltIDCombo->findData(1));
    form->DescrMemo->setPlainText("Reorder report");
    form->StartBtnClick();
    QCOMPARE(form->TimerCount, 1);
    QCOMPARE(m_kvacct->TimerRunning, 1);
    QVERIFY(form->Timer->isActive());
    QCOMPARE(form->cell(1, Col::ColEmployee), QString("Dana Whitcomb"));
    QCOMPARE(form->cell(1, Col::ColClientProject), QString("Harbor Lumber & Supply"));
    QCOMPARE(form->cell(1, Col::ColTaskDescr), QString("Reorder report"));
    QCOMPARE(form->cell(1, Col::ColStartedAt), QString("09:00:00"));
    QCOMPARE(form->cell(1, Col::ColState), QString("Running"));
    QCOMPARE(form->DescrMemo->toPlainText(), QString()); // ready for the next timer

    // Ten seconds are ten seconds, however late the tick.
    m_clock.advance(10);
    // One update after ten fake seconds shows ten seconds, so the duration comes from the clock
    // and not from the number of ticks. Adding 3715 more gives 3725 seconds, that is 01:02:05.
    form->UpdateRunningTimers();
    QCOMPARE(form->cell(1, Col::ColDuration), QString("00:00:10"));
    m_clock.advance(3715);
    form->UpdateRunningTimers();
    QCOMPARE(form->cell(1, Col::ColDuration), QString("01:02:05"));
    QCOMPARE(form->cell(1, Col::ColTotalSeconds), QString("3725"));
}

// Pausing moves the 60-second run into ColEarlierSeconds. The 500 seconds spent paused are
// skipped, and the 30 seconds after resuming bring the total to 90, shown as 00:01:30.
void TestTimeTracker::pauseAndResumeKeepEarlierRuns()
{
    auto form = makeForm();
    form->StartBtnClick();
    m_clock.advance(60);
    form->PauseTimer();
    QCOMPARE(form->cell(1, Col::ColEarlierSeconds), QString("60"));
    QCOMPARE(form->cell(1, Col::ColState), QString("Paused"));
    m_clock.advance(500); // paused: not counted
    form->UpdateRunningTimers();
    form->ResumeTimer();
    m_clock.advance(30);
    form->UpdateRunningTimers();
    QCOMPARE(form->cell(1, Col::ColDuration), QString("00:01:30"));
    QCOMPARE(form->cell(1, Col::ColStartedAt), QString("09:00:00")); // the first start stays
}

// Pauses and resumes through the links rather than method calls, then stops and logs, checking
// both the rounding and the debug output.
void TestTimeTracker::runsAddUpInMilliseconds()
{
    auto form = makeForm();
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // Collects debug lines while LoggingOn is set; the test turns LoggingOn off again at its end
    // because m_kvacct is shared.
    TDebugDM debug(*m_kvacct);
    m_kvacct->LoggingOn = true;
    form->CltIDCombo->setCurrentIndex(form->CltIDCombo->findData(1));
    QVERIFY(clicks::click(form->StartBtn));
    // Three runs of a second and a half, paused and resumed by the links.
    for (int run = 1; run <= 3; ++run) {
        m_clock.advanceMs(1500);
        QVERIFY(clicks::clickAnchor(form->AdvPanel1, "pause"));
        QCOMPARE(form->cell(1, Col::ColState), QString("Paused"));
        m_clock.advance(20); // paused: not counted
        if (run < 3)
            QVERIFY(clicks::clickAnchor(form->AdvPanel1, "resume"));
    }
    // 4.5 seconds: a second begun counts whole.
    QCOMPARE(form->cell(1, Col::ColEarlierSeconds), QString("5"));
    QCOMPARE(form->cell(1, Col::ColDuration), QString("00:00:05"));

    ScriptedMessages box;
    QString duration, hours;
    // Answers the log dialog when it opens: records the duration and hours shown, then presses OK.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *log = static_cast<TEditBillingTimeFromTimerForm *>(d);
        duration = log->DurationEdit->text();
        hours = log->NoHoursEdit->text();
        // QVERIFY returns with no value on failure, which this int-returning callback cannot do; a
        // void lambda holds the check so the callback still reaches return d->result().
        [&] { QVERIFY(clicks::activate(log)); }();
        [&] { QVERIFY(clicks::click(log->OkBtn)); }();
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(form->AdvPanel1, "stop"));
    QCOMPARE(runner.count(), 1);
    // No message box is expected when a one-minute log is confirmed.
    QCOMPARE(box.count(), 0);
    // Five seconds are one minute, which the client rounds to a quarter hour.
    QCOMPARE(duration, QString("00:01"));
    // regional converts the expected text to the format the edit shows, so the comparison does not
    // depend on the decimal separator.
    QCOMPARE(hours, regional("0.25"));
    // Dereferencing the result assumes the OK press stored a row.
    const Record r = *db().queryOne("SELECT * FROM TimeLog");
    QCOMPARE(r.real("NoHours"), 0.25);
    QCOMPARE(r.real("Duration"), 1.0);
    // Each step of the log reaches the debug log once.
    for (const char *line : {"NewTimeTrackerForm / #Seconds=5", "#Seconds=5", "#Hours=0"})
        QCOMPARE(debug.DebugLines.count(QString::fromLatin1(line)), 1);
    // The duration computation from the timer runs once per log.
    QCOMPARE(debug.DebugLines.count("ComputeTimeLogDurationFromTimer"), 1);
    QCOMPARE(form->TimerCount, 0);
    m_kvacct->LoggingOn = false;
}

// The elapsed-time clock and the wall time are moved apart, and only the elapsed-time clock must
// count.
void TestTimeTracker::wallClockChangesDoNotCount()
{
    auto form = makeForm();
    form->StartBtnClick();
    // Ten minutes pass while the clocks go forward an hour for summer time.
    m_clock.ms += 600000;
    m_clock.wall = m_clock.wall.addSecs(3600 + 600);
    form->UpdateRunningTimers();
    QCOMPARE(form->cell(1, Col::ColDuration), QString("00:10:00"));
    m_clock.ms += 600000;
    // Wall time goes back 3000 seconds while another ten minutes elapse; pausing shows 20 minutes
    // in all.
    m_clock.wall = m_clock.wall.addSecs(-3600 + 600); // and back again
    form->PauseTimer();
    QCOMPARE(form->cell(1, Col::ColDuration), QString("00:20:00"));
}

void TestTimeTracker::startPausesOthersWhenTicked_data()
{
    QTest::addColumn<bool>("pauseOthers");
    QTest::addColumn<QString>("firstState");
    QTest::newRow("ticked") << true << "Paused";
    QTest::newRow("unticked") << false << "Running";
}

// The checkbox starts ticked. A second start with it ticked pauses timer 1; unticked, both run.
// Either way the new timer, row 2, is selected.
void TestTimeTracker::startPausesOthersWhenTicked()
{
    QFETCH(bool, pauseOthers);
    QFETCH(QString, firstState);
    auto form = makeForm();
    QVERIFY(form->PauseOtherTimersCheckBox->isChecked());
    form->PauseOtherTimersCheckBox->setChecked(pauseOthers);
    form->StartBtnClick();
    m_clock.advance(5);
    form->StartBtnClick();
    QCOMPARE(form->cell(1, Col::ColState), firstState);
    QCOMPARE(form->cell(2, Col::ColState), QString("Running"));
    QCOMPARE(form->selectedTimer(), 2);
}

// With start/stop times tracked, only one timer at a time is offered: Add is disabled, Pause
// Others is unticked, and the link panel lacks pause and resume.
void TestTimeTracker::startStopModeOffersStopOnly()
{
    m_kvacct->TrackStartStopTimes = true;
    auto form = makeForm();
    QVERIFY(!form->AddBtn->isEnabled());
    QVERIFY(!form->PauseOtherTimersCheckBox->isChecked());
    QVERIFY(QTest::qWaitForWindowExposed(form.get()));
    // The links are drawn (found by hovering), not shown as markup.
    QCOMPARE(clicks::anchors(form->AdvPanel1), (QStringList{"stop", "cancel", "help"}));
}

void TestTimeTracker::stopAndLog_data()
{
    QTest::addColumn<bool>("save");
    QTest::addColumn<int>("logs");
    QTest::newRow("OK stores the log") << true << 1;
    QTest::newRow("Cancel stores nothing and keeps the timer") << false << 0;
}

// With start/stop tracking on, a 5400-second run is stopped and logged; OK stores it and closes
// the form, Cancel keeps the timer.
void TestTimeTracker::stopAndLog()
{
    QFETCH(bool, save);
    QFETCH(int, logs);
    m_kvacct->TrackStartStopTimes = true;
    auto form = makeForm();
    form->CltIDCombo->setCurrentIndex(form->CltIDCombo->findData(1));
    form->DescrMemo->setPlainText("Site visit");
    form->StartBtnClick();
    m_clock.advance(5400);

    // Nothing happens with the selection below the last timer.
    form->selectTimer(5);
    ScriptedMessages box;
    // Only the Cancel row reaches this question; with OK the answer stays unused.
    box.queue(QMessageBox::Yes); // "Discard Changes?" when cancelling
    QString shownDuration;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *log = static_cast<TEditBillingTimeFromTimerForm *>(d);
        shownDuration = log->DurationEdit->text();
        (save ? log->OkBtn : log->CancelBtn)->click();
        return d->result();
    });
    form->StopAndLogTimer();
    QCOMPARE(runner.count(), 0);

    form->selectTimer(1);
    form->StopAndLogTimer();
    QCOMPARE(runner.count(), 1);
    // 5400 seconds is 90 minutes, shown as 01:30 and stored as 1.5 hours, with a stop of 09:00
    // plus 1:30, that is 10:30.
    QCOMPARE(shownDuration, QString("01:30"));
    QCOMPARE(int(db().scalar("SELECT COUNT(*) FROM TimeLog").toInt()), logs);
    if (save) {
        const Record r = *db().queryOne("SELECT * FROM TimeLog");
        QCOMPARE(r.real("NoHours"), 1.5);
        QCOMPARE(r.text("Descr"), QString("Site visit"));
        QCOMPARE(r.time("StartTime"), QTime(9, 0));
        QCOMPARE(r.time("EndTime"), QTime(10, 30));
    }
    // Cancel returns early, since the form and the running flag must stay as they were.
    if (!save) {
        QCOMPARE(form->TimerCount, 1);
        QVERIFY(form->isVisible());
        QCOMPARE(m_kvacct->TimerRunning, 1);
        return;
    }
    // The last timer gone, the window closes and the main window stops blinking.
    QCOMPARE(form->TimerCount, 0);
    QVERIFY(!form->isVisible());
    QCOMPARE(m_kvacct->TimerRunning, 0);
}

void TestTimeTracker::cancelledLogKeepsTheTimer_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Cancel") << "cancel";
    QTest::newRow("Escape") << "escape";
    QTest::newRow("the window's close") << "close";
}

// A log cancelled after Stop/Log gives the timer back, stopped, with its
// time and description; Stop/Log again logs that time, the run's start and
// stop as they were, however long the timer then waited.
void TestTimeTracker::cancelledLogKeepsTheTimer()
{
    // Names the way the first log dialog is dismissed: its Cancel button, Escape on the focused
    // widget, or closing the window.
    QFETCH(QString, how);
    m_kvacct->TrackStartStopTimes = true;
    auto form = makeForm();
    QVERIFY(clicks::activate(form.get()));
    form->CltIDCombo->setCurrentIndex(form->CltIDCombo->findData(1));
    QVERIFY(clicks::typeInto(form->DescrMemo, "Site visit"));
    QVERIFY(clicks::click(form->StartBtn));
    m_clock.advance(5410); // 1:30:10, every started minute counting: 1:31

    ScriptedMessages box;
    box.queue(QMessageBox::Yes); // "Discard Changes?"
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *log = static_cast<TEditBillingTimeFromTimerForm *>(d);
        [&] { QVERIFY(clicks::activate(log)); }();
        shown << log->DurationEdit->text() + " " + log->DescrMemo->toPlainText();
        // The count already includes the dialog being answered, so 1 means the first Stop/Log,
        // which is dismissed, and any later one is confirmed with OK.
        if (runner.count() == 1) {
            if (how == "cancel")
                [&] { QVERIFY(clicks::click(log->CancelBtn)); }();
            else if (how == "escape")
                QTest::keyClick(clicks::focused(), Qt::Key_Escape);
            else
                log->close();
        } else {
            [&] { QVERIFY(clicks::click(log->OkBtn)); }();
        }
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(form->AdvPanel1, "stop"));
    QCOMPARE(runner.count(), 1);
    // The single queued Yes answers the "Discard Changes?" question raised by dismissing the log.
    QCOMPARE(box.count(), 1);
    QCOMPARE(int(db().scalar("SELECT COUNT(*) FROM TimeLog").toInt()), 0);
    QCOMPARE(form->TimerCount, 1);
    QCOMPARE(form->selectedTimer(), 1);
    // The returned timer is paused and keeps its exact seconds, 01:30:10, not the rounded 01:31 of
    // the log.
    QCOMPARE(form->cell(1, Col::ColState), QString("Paused"));
    QCOMPARE(form->cell(1, Col::ColDuration), QString("01:30:10"));
    QCOMPARE(form->cell(1, Col::ColTaskDescr), QString("Site visit"));
    QCOMPARE(m_kvacct->TimerRunning, 1);
    QVERIFY(form->isVisible());

    // Stopped: the time it waits does not count.
    m_clock.advance(600);
    form->UpdateRunningTimers();
    QCOMPARE(form->cell(1, Col::ColDuration), QString("01:30:10"));
    QVERIFY(clicks::clickAnchor(form->AdvPanel1, "stop"));
    QCOMPARE(runner.count(), 2);
    // Both dialogs show the same 01:31 and description, so the cancelled dialog changed nothing in
    // the timer.
    QCOMPARE(shown, QStringList({"01:31 Site visit", "01:31 Site visit"}));
    const Record r = *db().queryOne("SELECT * FROM TimeLog");
    QCOMPARE(r.real("NoHours"), 1.75); // the client rounds to the next quarter hour
    QCOMPARE(r.text("Descr"), QString("Site visit"));
    QCOMPARE(r.time("StartTime"), QTime(9, 0));
    QCOMPARE(r.time("EndTime"), QTime(10, 30, 10));
    QCOMPARE(form->TimerCount, 0);
    QCOMPARE(m_kvacct->TimerRunning, 0);
}

void TestTimeTracker::startStopTimesOfATimersLog_data()
{
    QTest::addColumn<QString>("how");      // what is done in the start/stop dialog
    QTest::addColumn<QString>("inLog");    // the log's hours and duration after it
    QTest::addColumn<QStringList>("asked");
    // Each expected stored value is hours to two places, the amount, and the start and stop, with
    // "-" for a null time.
    QTest::addColumn<QString>("stored");   // hours, amount, start and stop
    // A run from 09:00:00 to 10:30:10 is 1:31, every started minute
    // counting, which client 1 rounds to 1.75 hours at 127.50 an hour.
    QTest::newRow("opened and OK unchanged") << "ok" << "1.75 01:31" << QStringList() << "1.75 223.13 09:00:00 10:30:10";
    QTest::newRow("opened and Cancel") << "cancel" << "1.75 01:31" << QStringList() << "1.75 223.13 09:00:00 10:30:10";
    // The pair the person types replaces the run: 09:00 to 11:07 is 2.25.
    QTest::newRow("the stop typed") << "typed" << "2.25 02:07" << QStringList() << "2.25 286.88 09:00:00 11:07:00";
    // With both times emptied the log has 0 hours and no duration, and saving asks once about the
    // zero amount; the stored start and stop are null.
    QTest::newRow("both times emptied")
        << "emptied" << "0.00 " << QStringList{"The Billing Amount is ZERO.  Do you wish to continue?"}
        << "0.00 0.00 - -";
}

// With start/stop times kept, the start/stop dialog of a timer's log opens
// on the run's start and stop; left unchanged it keeps the run's hours, and
// what is typed there replaces them.
void TestTimeTracker::startStopTimesOfATimersLog()
{
    QFETCH(QString, how);
    QFETCH(QString, inLog);
    QFETCH(QStringList, asked);
    QFETCH(QString, stored);
    // Client 1's rate is saved and restored by a scope guard, since init does not reset Clients
    // and later tests bill this client.
    const QVariant rate = db().scalar("SELECT BillingRate FROM Clients WHERE ID = 1");
    const auto restore = qScopeGuard([&] { db().exec("UPDATE Clients SET BillingRate = ? WHERE ID = 1", {rate}); });
    db().exec("UPDATE Clients SET BillingRate = 127.50 WHERE ID = 1");
    m_kvacct->TrackStartStopTimes = true;
    auto form = makeForm();
    QVERIFY(clicks::activate(form.get()));
    QVERIFY(clicks::chooseItem(form->CltIDCombo, "Harbor Lumber & Supply"));
    QVERIFY(clicks::click(form->StartBtn));
    m_clock.advance(5410);

    ScriptedMessages box;
    // One Yes is queued for each question the row expects, so an unexpected extra question finds
    // no queued answer.
    for (int i = 0; i < asked.size(); ++i)
        box.queue(QMessageBox::Yes);
    QString pairShown, logShown;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] { QVERIFY(clicks::activate(d)); }();
        // The runner receives both the log dialog and the start/stop dialog opened from it;
        // qobject_cast tells them apart, and the static_cast below assumes any other dialog is the
        // log.
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            QStringList texts;
            for (QLineEdit *e : {times->StartEdits[0], times->EndEdits[0], times->DurationEdits[0],
                                 times->StartEdits[1], times->TotalDurationEdit})
                texts << e->text();
            // simplified collapses the gap left by the empty second start, giving "09:00 10:30
            // 01:30 01:30" for the first pair and the total.
            pairShown = texts.join(' ').simplified();
            [&] {
                if (how == "typed") {
                    // The digits 1107 are stored as 11:07:00, and tab leaves the field so the
                    // duration is recomputed before OK.
                    QVERIFY(clicks::typeInto(times->EndEdits[0], "1107"));
                    clicks::tab();
                } else if (how == "emptied") {
                    // Each time field is emptied, then Backspace and tab, so the empty value is
                    // taken in before OK.
                    for (QLineEdit *e : {times->StartEdits[0], times->EndEdits[0]}) {
                        QVERIFY(clicks::typeInto(e, QString()));
                        QTest::keyClick(e, Qt::Key_Backspace);
                        clicks::tab();
                    }
                }
                QVERIFY(clicks::click(how == "cancel" ? times->CancelBtn : times->OkBtn));
            }();
            return d->result();
        }
        auto *log = static_cast<TEditBillingTimeFromTimerForm *>(d);
        [&] {
            // The log first shows the run's own 1.75 hours and 01:31, whatever the row does next
            // in the start/stop dialog.
            QCOMPARE(log->NoHoursEdit->text() + " " + log->DurationEdit->text(), regional("1.75 01:31"));
            QVERIFY(clicks::click(log->StartStopTimesBtn));
            QVERIFY(clicks::activate(log));
            logShown = log->NoHoursEdit->text() + " " + log->DurationEdit->text();
            QVERIFY(clicks::click(log->OkBtn));
        }();
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(form->AdvPanel1, "stop"));
    // Two dialogs: the log, and the start/stop dialog opened from its button.
    QCOMPARE(runner.count(), 2);
    QCOMPARE(pairShown, QString("09:00 10:30 01:30 01:30"));
    QCOMPARE(logShown, regional(inLog));
    QCOMPARE(box.count(), asked.size());
    for (int i = 0; i < asked.size(); ++i)
        QCOMPARE(box.shown()[i].text, asked[i]);
    const Record r = *db().queryOne("SELECT * FROM TimeLog");
    // Formats a stored time as HH:mm:ss, or "-" when the column is null.
    const auto time = [&](const char *field) {
        return r.isNull(field) ? QString("-") : r.time(field).toString("HH:mm:ss");
    };
    QCOMPARE(QString::number(r.real("NoHours"), 'f', 2) + " " + r.money("BillingAmt").toPlainText(2) + " "
                 + time("StartTime") + " " + time("EndTime"),
             stored);
    QCOMPARE(form->TimerCount, 0);
}

// Cancelling a timer asks first; No keeps it, and Yes removes it while the other timer stays and
// moves up.
void TestTimeTracker::cancelTimerAsks()
{
    auto form = makeForm();
    form->StartBtnClick();
    // The added timer starts paused, as cell 2 shows.
    form->AddBtnClick();
    QCOMPARE(form->cell(2, Col::ColState), QString("Paused"));
    ScriptedMessages box;
    form->selectTimer(1);
    // Nothing is queued here, so the box gives its default answer.
    form->CancelTimer(); // No is the default
    QCOMPARE(form->TimerCount, 2);
    box.queue(QMessageBox::Yes);
    form->CancelTimer();
    // Both calls asked, the first answered No and the second Yes.
    QCOMPARE(box.count(), 2);
    QCOMPARE(box.last().text, QString("Cancel Timer?"));
    QCOMPARE(form->TimerCount, 1);
    QCOMPARE(form->cell(1, Col::ColState), QString("Paused")); // the second moved up
    QVERIFY(form->isVisible());
}

// The close link shuts the form at once with no timers, but asks first while a timer exists and
// closes only on Yes.
void TestTimeTracker::closeLinkAsksWhileTimersRun()
{
    auto form = makeForm();
    {
        ScriptedMessages box;
        QVERIFY(clicks::clickAnchor(form->HTMLabel1, "close"));
        QCOMPARE(box.count(), 0); // no timers: closes at once
        QVERIFY(!form->isVisible());
    }
    form->show();
    form->StartBtnClick();
    ScriptedMessages box;
    QVERIFY(clicks::clickAnchor(form->HTMLabel1, "close"));
    // No answer is queued, so the question is declined and the form stays open.
    QCOMPARE(box.last().text, QString("Stop ALL Timers?"));
    QVERIFY(form->isVisible());
    box.queue(QMessageBox::Yes);
    QVERIFY(clicks::clickAnchor(form->HTMLabel1, "close"));
    QVERIFY(!form->isVisible());
    // Closing through Yes clears the running flag.
    QCOMPARE(m_kvacct->TimerRunning, 0);
}

void TestTimeTracker::linksWorkARunningTimer()
{
    auto form = makeForm();
    // Without start/stop tracking, the panel offers all five links, against the three in
    // startStopModeOffersStopOnly.
    QCOMPARE(clicks::anchors(form->AdvPanel1), QStringList({"pause", "resume", "stop", "cancel", "help"}));
    form->CltIDCombo->setCurrentIndex(form->CltIDCombo->findData(1));
    QVERIFY(clicks::click(form->StartBtn));
    QCOMPARE(form->cell(1, Col::ColState), QString("Running"));

    QVERIFY(clicks::clickAnchor(form->AdvPanel1, "pause"));
    QCOMPARE(form->cell(1, Col::ColState), QString("Paused"));
    QVERIFY(clicks::clickAnchor(form->AdvPanel1, "resume"));
    QCOMPARE(form->cell(1, Col::ColState), QString("Running"));

    // Stop/Log offers the time log; cancelled, the timer stays, stopped.
    m_clock.advance(1800);
    QVERIFY(clicks::click(form->StartBtn));
    QCOMPARE(form->TimerCount, 2);
    ScriptedMessages box;
    box.queue(QMessageBox::Yes); // "Discard Changes?"
    QStringList logs;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *log = static_cast<TEditBillingTimeFromTimerForm *>(d);
        logs << log->DurationEdit->text();
        log->CancelBtn->click();
        return d->result();
    });
    form->selectTimer(1);
    QVERIFY(clicks::clickAnchor(form->AdvPanel1, "stop"));
    QCOMPARE(logs, QStringList{"00:30"});
    QCOMPARE(form->TimerCount, 2);
    // The cancelled log leaves timer 1 paused with its 30 minutes.
    QCOMPARE(form->cell(1, Col::ColState), QString("Paused"));
    QCOMPARE(form->cell(1, Col::ColDuration), QString("00:30:00"));

    // Stop/Cancel asks first; Yes drops the timer, and with the last one the
    // window closes.
    for (int left : {1, 0}) {
        box.queue(QMessageBox::Yes);
        form->selectTimer(1);
        QVERIFY(clicks::clickAnchor(form->AdvPanel1, "cancel"));
        QCOMPARE(box.last().text, QString("Cancel Timer?"));
        QCOMPARE(form->TimerCount, left);
    }
    QCOMPARE(m_kvacct->TimerRunning, 0);
}

// The same from the keyboard alone: Tab to the buttons and on into the
// links, Space and Return to give them.
void TestTimeTracker::keyboardWorksARunningTimer()
{
    auto form = makeForm();
    QVERIFY(clicks::activate(form.get()));
    ScriptedMessages box;
    // Tabs at most 30 times, so a widget that focus never reaches fails the check instead of
    // looping forever.
    const auto tabTo = [](QWidget *w) {
        for (int i = 0; i < 30 && clicks::focused() != w; ++i)
            clicks::tab();
        return clicks::focused() == w;
    };
    QVERIFY(tabTo(form->CltIDCombo));
    // Chooses the client with ID 1 by its item text, as a keyboard user would.
    QVERIFY(clicks::chooseItem(form->CltIDCombo, form->CltIDCombo->itemText(form->CltIDCombo->findData(1))));
    QVERIFY(tabTo(form->StartBtn));
    QTest::keyClick(form->StartBtn, Qt::Key_Space);
    QVERIFY(tabTo(form->AddBtn));
    QTest::keyClick(form->AddBtn, Qt::Key_Space);
    QCOMPARE(form->TimerCount, 2);
    form->selectTimer(1);
    QCOMPARE(form->cell(1, Col::ColState), QString("Running"));

    QVERIFY(clicks::keyAnchor(form->AdvPanel1, "pause"));
    QCOMPARE(form->cell(1, Col::ColState), QString("Paused"));
    // Resume is given with Space to cover that key; the other keyAnchor calls use the helper's
    // default key.
    QVERIFY(clicks::keyAnchor(form->AdvPanel1, "resume", Qt::Key_Space));
    QCOMPARE(form->cell(1, Col::ColState), QString("Running"));

    // Stop/Log: the log of the run, stored on OK; the timer is gone.
    m_clock.advance(2700);
    QStringList logs;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *log = static_cast<TEditBillingTimeFromTimerForm *>(d);
        logs << log->DurationEdit->text();
        log->OkBtn->click();
        return d->result();
    });
    QVERIFY(clicks::keyAnchor(form->AdvPanel1, "stop"));
    QCOMPARE(logs, QStringList{"00:45"});
    // Confirming the log raises no message box.
    QCOMPARE(box.count(), 0);
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM TimeLog").toInt(), 1);
    QCOMPARE(form->TimerCount, 1);

    // Stop/Cancel: asked, and Yes drops the last timer and the window.
    box.queue(QMessageBox::Yes);
    form->selectTimer(1);
    QVERIFY(clicks::keyAnchor(form->AdvPanel1, "cancel"));
    QCOMPARE(box.last().text, QString("Cancel Timer?"));
    QCOMPARE(form->TimerCount, 0);
    // Cancelling the last timer stores no further log.
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM TimeLog").toInt(), 1);
    QVERIFY(!form->isVisible());
    QCOMPARE(m_kvacct->TimerRunning, 0);
}

// Amounts are in ten-thousandths: 0.25 × 110.00 = 27.50 gives 275000; 960 seconds is 16 minutes,
// rounded up to 0.5 hours, 55.00 gives 550000; hours typed as 0.1 are kept and give 11.00, that is
// 110000.
void TestTimeTracker::timersLogRoundedWhicheverOrder_data()
{
    QTest::addColumn<bool>("clientFirst"); // the client picked before Start
    QTest::addColumn<int>("seconds");
    QTest::addColumn<QString>("typedHours"); // typed in the log dialog before the picks
    QTest::addColumn<double>("hours");
    QTest::addColumn<qint64>("amount"); // ten-thousandths, at Granite Ridge's 110.00
    QTest::newRow("client before Start") << true << 60 << QString() << 0.25 << qint64(275000);
    QTest::newRow("client in the log dialog") << false << 60 << QString() << 0.25 << qint64(275000);
    QTest::newRow("16 minutes, client in the log dialog") << false << 960 << QString() << 0.5 << qint64(550000);
    QTest::newRow("typed decimal hours stay as typed") << false << 60 << QString("0.1") << 0.1 << qint64(110000);
}

// The same run bills the same whether its client was chosen before Start or
// in the dialog that logs it: the client's code (Next 1/4 Hour) rounds it.
void TestTimeTracker::timersLogRoundedWhicheverOrder()
{
    QFETCH(bool, clientFirst);
    QFETCH(int, seconds);
    QFETCH(QString, typedHours);
    QFETCH(double, hours);
    QFETCH(qint64, amount);
    auto form = makeForm();
    QVERIFY(clicks::activate(form.get()));
    if (clientFirst)
        QVERIFY(clicks::chooseItem(form->CltIDCombo, "Granite Ridge Stone Co."));
    else
        QCOMPARE(form->CltIDCombo->currentData().toInt(), 0);
    form->StartBtnClick();
    m_clock.advance(seconds);
    form->selectTimer(1);
    ScriptedMessages box;
    bool picked = false;
    // The explicit int return type matches d->result(), which the runner receives as the dialog's
    // result.
    ui::ScopedModalRunner runner([&](QDialog *d) -> int {
        auto *log = static_cast<TEditBillingTimeFromTimerForm *>(d);
        if (!typedHours.isEmpty()) {
            clicks::typeInto(log->NoHoursEdit, regional(typedHours));
            clicks::tab();
        }
        // Employee and client are picked in the dialog; the stored row must then hold employee 2
        // and client 3.
        picked = clicks::chooseItem(log->EmpIdCombo, "Marco Reyes")
                 && clicks::chooseItem(log->CltIDCombo, "Granite Ridge Stone Co.");
        // Tab leaves the combo so the pick is applied before OK.
        clicks::tab();
        log->OkBtn->click();
        return d->result();
    });
    QVERIFY(clicks::keyAnchor(form->AdvPanel1, "stop"));
    QCOMPARE(runner.count(), 1);
    QVERIFY(picked);
    QCOMPARE(box.count(), 0);
    const Record r = *db().queryOne("SELECT * FROM TimeLog");
    QCOMPARE(r.integer("CltID"), 3);
    QCOMPARE(r.integer("EmpID"), 2);
    QCOMPARE(r.real("NoHours"), hours);
    // raw gives the amount in ten-thousandths, matching the amount column.
    QCOMPARE(r.money("BillingAmt").raw(), amount);
}

// Creates the application and runs every test slot; the moc include below supplies the meta-object
// for this in-file Q_OBJECT class.
QTEST_MAIN(TestTimeTracker)
#include "tst_timetracker.moc"
