/*
 * Drives the time-log editor, its timer variant and the start/stop-times dialog through simulated
 * clicks and keystrokes, then checks what the screens showed, which message boxes appeared and
 * what was written to the TimeLog table. Each test builds a form and installs a ScopedModalRunner.
 * The runner's callback plays the user's part for each dialog that goes modal; the test then calls
 * the form's entry method: NewTimeLogForEmployee, EditTimeLog or NewTimeLogFromTimer. Because one
 * callback sees both the editor and the start/stop dialog opened from it, the callback tells them
 * apart with qobject_cast and returns the dialog's result. ScriptedMessages catches message boxes
 * and feeds them queued answers. initTestCase installs a company once and init empties TimeLog
 * before every row. RoundingCodes, ClientTerms and qScopeGuard put back any client, employee or
 * company settings a test changes, so later tests see the originals.
 */
#include "SampleCompany.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "platform/core/DateEntry.h"
#include "ScreenCheck.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/core/Formats.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintObject.h"
#include "time/TimeDM.h"
#include "time/forms/EditBillingTimeForm.h"
#include "time/forms/EditBillingTimeFromTimerForm.h"
#include "time/forms/EnterStartStopTimesForm.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "time/forms/TimeLogsRptForm.h"
#include "billing/InvoiceDM.h"

#include <QtTest>
#include <QAbstractItemView>
#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <cmath>
#include <memory>

using ui::ScriptedMessages;

namespace {

// An open time-log view as the editors see it: it counts its reloads and
// the logs it is told of.
class ViewStub : public QWidget
{
    Q_OBJECT
public:
    // Counts RefreshTimeLogs calls; savingShowsTheLogInOpenViews expects it to stay at zero, so a
    // save must reach an open view through ShowTimeLog rather than through a full reload.
    int reloads = 0;
    // The ids handed to ShowTimeLog, in call order; a test compares the whole list, so a save
    // reported twice would show up as a duplicate id.
    QList<int> shown;
    // Both members are Q_INVOKABLE, so they can be called by name through
    // QMetaObject::invokeMethod by code that has no compile-time knowledge of this class.
    Q_INVOKABLE void RefreshTimeLogs() { ++reloads; }
    // Only the id is recorded; the write-span argument is accepted to match the call's signature
    // and is otherwise ignored.
    Q_INVOKABLE void ShowTimeLog(int id, const db::WriteSpan &) { shown << id; }
};

// Selects the combo entry whose item data equals `id`, as if the user had picked it from the list.
void pick(QComboBox *combo, int id)
{
    // findData returns -1 when no entry carries that data.
    const int i = combo->findData(id);
    // An id of zero or less may be absent. setCurrentIndex(-1) then clears the selection, which is
    // how a row asks for an empty combo; any other missing id fails the test with the combo's
    // object name. On failure QVERIFY2 returns from this helper only.
    QVERIFY2(i >= 0 || id <= 0, qPrintable(combo->objectName() + " lacks " + QString::number(id)));
    // Runs even after a failed check for an id of zero or less, which is what empties the combo.
    combo->setCurrentIndex(i);
}

// Sets the text in code and raises editingFinished by hand, because setText alone does not emit
// it; this stands in for a user leaving the field, without moving the focus.
void type(QLineEdit *edit, const QString &text)
{
    edit->setText(text);
    emit edit->editingFinished();
}

// Whether `part` appears in `texts` as one unbroken run.
bool containsRun(const QStringList &texts, const QStringList &part)
{
    // Slides a window of part.size() entries along `texts`; the bound keeps mid() inside the list.
    // For example, texts {a,b,c} and part {b,c} fail at i = 0 and match at i = 1. An empty part
    // matches at i = 0 even when texts is empty.
    for (int i = 0; i + part.size() <= texts.size(); ++i)
        if (texts.mid(i, part.size()) == part)
            return true;
    // Reached when no window matched, including when part is longer than texts.
    return false;
}

// What the editor says when it loads a log again that another user saved
// meanwhile: the edit goes on, so it does not ask to try again later.
const QString kChangedMeanwhile =
    QStringLiteral("Another user has Changed this Time Log entry\r\nwhile you were working with it.\r\n\r\n");

// Collects the text of every message box caught so far, in the order shown. Tests compare whole
// lists, so a message repeated by a second attempt appears twice.
QStringList texts(const ScriptedMessages &box)
{
    QStringList out;
    for (const ui::MessageShown &m : box.shown())
        out << m.text;
    return out;
}

// A log of employee 1 for client 1 as stored before the test: `hours` at
// `rate`, on invoice `invId` (billed) when that is not 0.
qint64 insertLog(db::Database &db, const QString &descr, double hours, double rate, int invId = 0)
{
    // Builds the row field by field, so each test states exactly what the editor finds when it
    // opens the log.
    Record r;
    r.setValue("EmpID", 1);
    r.setValue("CltID", 1);
    r.setValue("LogDate", QDate(2009, 1, 5));
    r.setValue("Descr", descr);
    // All three hour fields get the same value, so the billed and employee copies agree with the
    // billing hours, as on a log the editor saved itself.
    for (const char *f : {"NoHours", "NoHoursBilled", "EmpNoHours"})
        r.setValue(f, hours);
    for (const char *f : {"BillingRate", "RateBilled"})
        r.setValue(f, rate);
    // Works the amount out the way the tests expect the application to: ExtendAmount, then
    // RoundCurrency. For example, 9 hours at 90.00 gives 810.00 in both BillingAmt and AmtBilled.
    for (const char *f : {"BillingAmt", "AmtBilled"})
        r.setValue(f, QVariant::fromValue(RoundCurrency(ExtendAmount(rate, hours))));
    // Billed follows invId, so insertLog(db, ..., 77) stores a log already on invoice 77, and the
    // default of 0 stores an unbilled one.
    r.setValue("Billed", invId != 0);
    r.setValue("InvID", invId);
    r.setValue("Paid", false);
    // Returns the new row's id, which the callers pass to EditTimeLog or use in their own queries.
    return db.insert("TimeLog", r);
}

// Client 1's and employee 1's rounding codes for one test, put back after.
class RoundingCodes
{
public:
    // Sets the same rounding code on client 1 and on employee 1, so the editor's rounding is the
    // same whichever of the two it consults.
    RoundingCodes(db::Database &db, int code) : m_db(db)
    {
        // The old values are kept as QVariant, so a NULL code is written back as NULL rather than
        // as 0.
        m_client = m_db.scalar("SELECT RoundingFlag FROM Clients WHERE ID = 1");
        m_employee = m_db.scalar("SELECT RoundingFlag FROM Employee WHERE ID = 1");
        m_db.exec("UPDATE Clients SET RoundingFlag = ? WHERE ID = 1", {code});
        m_db.exec("UPDATE Employee SET RoundingFlag = ? WHERE ID = 1", {code});
    }
    // Restores in the destructor, so the old codes come back even when a failed QCOMPARE returns
    // early from the test function.
    ~RoundingCodes()
    {
        m_db.exec("UPDATE Clients SET RoundingFlag = ? WHERE ID = 1", {m_client});
        m_db.exec("UPDATE Employee SET RoundingFlag = ? WHERE ID = 1", {m_employee});
    }

private:
    db::Database &m_db;
    QVariant m_client, m_employee;
};

// A client's billing rate and rounding code for one test, put back after.
class ClientTerms
{
public:
    // Saves client `cltId`'s rate and rounding code, then overwrites both, for the lifetime of
    // this object.
    ClientTerms(db::Database &db, int cltId, double rate, int code) : m_db(db), m_id(cltId)
    {
        m_rate = m_db.scalar("SELECT BillingRate FROM Clients WHERE ID = ?", {cltId});
        m_code = m_db.scalar("SELECT RoundingFlag FROM Clients WHERE ID = ?", {cltId});
        m_db.exec("UPDATE Clients SET BillingRate = ?, RoundingFlag = ? WHERE ID = ?", {rate, code, cltId});
    }
    // Writes both old values back in one statement when the object goes out of scope, including on
    // an early return after a failed check.
    ~ClientTerms() { m_db.exec("UPDATE Clients SET BillingRate = ?, RoundingFlag = ? WHERE ID = ?", {m_rate, m_code, m_id}); }

private:
    db::Database &m_db;
    int m_id;
    QVariant m_rate, m_code;
};

// Types start/stop pairs ("hhmm" start, "hhmm" end, ...) into the dialog's
// rows, as a person does, and presses OK.
void typePairs(TEnterStartStopTimesForm *times, const QStringList &pairs)
{
    // Walks the list two entries at a time; entry i/2 is the dialog row. For example,
    // {"0800","1610","1700","1710"} fills row 0 and row 1. A lone trailing entry is ignored.
    for (int i = 0; i + 1 < pairs.size(); i += 2) {
        // Each time is followed by Tab, so the field's own leave handling runs before the next
        // field is typed into, as it does for a person.
        QVERIFY(clicks::typeInto(times->StartEdits[i / 2], pairs[i]));
        clicks::tab();
        QVERIFY(clicks::typeInto(times->EndEdits[i / 2], pairs[i + 1]));
        clicks::tab();
    }
    // OK is pressed even when no pairs were given, which closes the dialog with whatever it
    // already held.
    QVERIFY(clicks::click(times->OkBtn));
}

// Shift+Tab back from the focused field to `field`, then Ctrl+A and
// Backspace: how a person empties a time typed a moment ago.
bool emptyByShiftTab(QWidget *field)
{
    // At most twelve Shift+Tabs; the bound stops the walk when `field` is not in the focus chain,
    // and the function then reports false.
    for (int i = 0; i < 12 && clicks::focused() != field; ++i)
        clicks::tab(true);
    if (clicks::focused() != field)
        return false;
    // Ctrl+A before Backspace removes the whole text, including separators such as the colon in
    // "10:30", rather than one character.
    QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
    QTest::keyClick(field, Qt::Key_Backspace);
    return true;
}

// Clicks a list open and presses Escape in it, as a person who looks and
// picks nothing; false when no list opened or it stayed open.
bool openListAndLeaveIt(QComboBox *combo)
{
    // Fails when the click did not land or no popup list opened from it.
    if (!clicks::click(combo) || !QApplication::activePopupWidget())
        return false;
    // Escape goes to the open list's view, which closes the popup without choosing an entry.
    QTest::keyClick(combo->view(), Qt::Key_Escape);
    // Both must hold: the popup is gone and the focus is back on the combo, as after a person's
    // look-and-leave.
    return !QApplication::activePopupWidget() && clicks::focused() == combo;
}


// Shift+Tab back to `field` from wherever the focus is, then Tab `times`
// times on: the focus passes through the fields between as a person's does.
bool tabBackToAndOn(QWidget *field, int times)
{
    // The bound of twenty steps ends the walk when `field` is never reached; the caller then gets
    // false and no forward Tabs are sent.
    for (int i = 0; i < 20 && clicks::focused() != field; ++i)
        clicks::tab(true);
    if (clicks::focused() != field)
        return false;
    // Each forward Tab passes through the fields on the way, so any leave handling they have runs,
    // as for a person.
    for (int i = 0; i < times; ++i)
        clicks::tab();
    return true;
}

// The log's five pairs as stored: "08:00-09:00 10:00-" (a missing time
// left empty, pairs without any time left out).
QString storedPairs(const Record &r)
{
    // Pair 1 is StartTime/EndTime; pairs 2 to 5 carry their number as a suffix, as the name built
    // below shows.
    QStringList pairs;
    for (int p = 1; p <= 5; ++p) {
        const QString n = p == 1 ? QString() : QString::number(p);
        // A null time formats as an empty string, so a start of 10:00 with no end becomes
        // "10:00-", and an end alone becomes "-10:30".
        const QString start = r.time("StartTime" + n).toString("HH:mm");
        const QString end = r.time("EndTime" + n).toString("HH:mm");
        // Pairs with neither time are left out, so a log with only pair 1 gives a single entry
        // with no trailing blanks.
        if (!start.isEmpty() || !end.isEmpty())
            pairs << start + "-" + end;
    }
    return pairs.join(' ');
}

// What the start/stop dialog shows: each row with a time as
// "start-end=elapsed" (an empty time as nothing), then the total elapsed
// time.
QString shownPairs(const TEnterStartStopTimesForm *times)
{
    // Removes the colons and blanks before testing, so a field that shows only separators counts
    // as empty rather than as a time.
    const auto time = [](const QLineEdit *e) {
        const QString t = e->text();
        return QString(t).remove(':').trimmed().isEmpty() ? QString() : t;
    };
    QStringList rows;
    for (int i = 0; i < times->StartEdits.size(); ++i) {
        const QString start = time(times->StartEdits[i]);
        const QString end = time(times->EndEdits[i]);
        // A row with either time is listed. The row's duration text is appended after "=", so a
        // half-filled row reads like "10:00-=" when its duration field is blank.
        if (!start.isEmpty() || !end.isEmpty())
            rows << start + "-" + end + "=" + times->DurationEdits[i]->text();
    }
    // The total is appended even when no row has a time. A dialog with nothing typed and a blank
    // total then reads " total ", which typedFiguresOutliveTheirPairs uses to recognise an empty
    // dialog.
    return rows.join(' ') + " total " + times->TotalDurationEdit->text();
}

// A new log of employee 1 for client 1 entered as a person enters one, on
// the editor or, for a timer, on the timer's dialog: `entry` "typed" (the
// hours `input` typed), "start/stop" (pairs "hhmm hhmm" typed into their
// dialog) or "timer" (a run of `input` seconds). `change` runs on the screen
// then; `look` runs twice, as the screen stands and after the hours were
// entered and left without typing, before OK.
void enterLog(TKVAcctDM &kv, const QString &entry, const QString &input,
              const std::function<void(TEditBillingTimeForm &)> &change,
              const std::function<void(TEditBillingTimeForm &)> &look)
{
    // A timer entry opens the timer's dialog and skips the client pick, since NewTimeLogFromTimer
    // is handed client 1 directly.
    const bool timer = entry == "timer";
    std::unique_ptr<TEditBillingTimeForm> form(timer ? new TEditBillingTimeFromTimerForm(kv)
                                                     : new TEditBillingTimeForm(kv));
    TEditBillingTimeForm &f = *form;
    // The callback runs for each dialog that goes modal: first the editor, then the start/stop
    // dialog that the "start/stop" branch opens from inside it.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        // QVERIFY returns from the function it is written in; wrapping it in an immediately called
        // void lambda records the failure but lets this int-returning callback go on and return a
        // result. The same pattern is used throughout the file.
        [&] { QVERIFY(clicks::activate(d)); }();
        // The nested call for the start/stop dialog types the pairs from `input` ("0800 1610"
        // splits into one pair) and returns the dialog's result to the editor's click.
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            typePairs(times, input.split(' '));
            return d->result();
        }
        if (!timer)
            pick(f.CltIDCombo, 1);
        if (entry == "typed") {
            // regional() converts the decimal point in the data to the running locale's separator,
            // so a row such as "1.234" is typed correctly in any region.
            [&] { QVERIFY(clicks::typeInto(f.NoHoursEdit, regional(input))); }();
            clicks::tab();
        } else if (entry == "start/stop") {
            [&] { QVERIFY(clicks::click(f.StartStopTimesBtn)); }();
            // Re-activates the editor after the nested dialog closes, so the clicks that follow
            // are delivered to it.
            [&] { QVERIFY(clicks::activate(&f)); }();
        }
        if (change)
            change(f);
        // First look: the figures as entry left them, before the hours field is touched again.
        look(f);
        // Into the hours and out again without typing: they stay as they are.
        [&] { QVERIFY(clicks::click(f.NoHoursEdit)); }();
        // Entering the hours and leaving them untyped must not re-round or reformat; the second
        // look checks that it did not.
        clicks::tab();
        look(f);
        // The callback returns the editor's result after OK; the test reads the saved row
        // afterwards.
        [&] { QVERIFY(clicks::click(f.OkBtn)); }();
        return f.result();
    });
    // The timer ends at 11:00 on 5 March 2009, and its start is that minus `input` seconds. For
    // example, "45" starts at 10:59:15.
    if (timer) {
        const QDateTime stop(QDate(2009, 3, 5), QTime(11, 0));
        // The first argument is the employee, as timerLogStartStopTimes shows by passing 0 there
        // and getting "Please select an Employee". The seconds are passed both as the run's length
        // and as the distance between start and stop.
        static_cast<TEditBillingTimeFromTimerForm &>(f).NewTimeLogFromTimer(1, 1, 0, 0, "Call", input.toLongLong(),
                                                                            stop.addSecs(-input.toLongLong()), stop);
    } else {
        // Employee 1 and 5 March 2009; the runner above plays the whole session inside this call.
        f.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    }
}

} // namespace

class TestTimeLogForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void init();

    void newTimeLogThroughTheMainWindowsCall();
    void typedHoursAreStoredAsShown_data();
    void typedHoursAreStoredAsShown();
    void enterOnRefusedHoursSavesNothing();
    void saveButtonsStoreWhatTheScreenShows();
    void startStopCancelOnAnExistingLog();
    void startStopCancelChangesNothing_data();
    void startStopCancelChangesNothing();
    void typedTaxIsKept_data();
    void typedTaxIsKept();
    void typedTaxOutlivesTheRateOfTheSave_data();
    void typedTaxOutlivesTheRateOfTheSave();
    void saveChecks_data();
    void saveChecks();
    void dateTabHoursTabGoesIntoTheHours();
    void noToTheZeroQuestionLeavesTheHoursToRetype();
    void saveNextDayStartsTheNextLog();
    void billedLogOnlyTakesItsDescription();
    void logChangedMeanwhileIsReloaded();
    void logBilledOrVoidedMeanwhileIsEditedAsItNowIs_data();
    void logBilledOrVoidedMeanwhileIsEditedAsItNowIs();
    void missingLogIsReported();
    void cancelAsksBeforeDiscarding();
    void cancelOnAnOpenedLog_data();
    void cancelOnAnOpenedLog();
    void startStopTimesReplaceTheHours_data();
    void startStopTimesReplaceTheHours();
    void emptiedTimesCountNoTime_data();
    void emptiedTimesCountNoTime();
    void startStopTimesOnEitherClock_data();
    void startStopTimesOnEitherClock();
    void logDateTypedInTheRegionsOrder_data();
    void logDateTypedInTheRegionsOrder();
    void clickIntoAnEmptyTimeAndType_data();
    void clickIntoAnEmptyTimeAndType();
    void flatRateTaskLocksTheHours();
    void savingShowsTheLogInOpenViews();
    void savesShowInAnOpenViewAtOnce_data();
    void savesShowInAnOpenViewAtOnce();
    void typedFiguresOutliveTheirPairs_data();
    void typedFiguresOutliveTheirPairs();

    void timerLogOpensWithTheTimersHours_data();
    void timerLogOpensWithTheTimersHours();
    void timerLogTypedHours_data();
    void timerLogTypedHours();
    void timerLogStartStopTimes_data();
    void timerLogStartStopTimes();
    void timerLogCancelStoresNothing();
    void timerLogShowsTheAmountItStores_data();
    void timerLogShowsTheAmountItStores();

    void figuresAreUsedAsShown_data();
    void figuresAreUsedAsShown();
    void workedExamplesAreStoredExactly_data();
    void workedExamplesAreStoredExactly();
    void hoursMultiplyOutAtAnyRate_data();
    void hoursMultiplyOutAtAnyRate();
    void storedHoursStayAsStored_data();
    void storedHoursStayAsStored();
    void flatRateTaskKeepsItsOwnLogsHours_data();
    void flatRateTaskKeepsItsOwnLogsHours();

private:
    // The company's data database, which every helper and test reads and seeds directly.
    db::Database &db() { return m_kvacct->KVAcctDatabase.db(); }
    // Counts every row. init empties the table before each row of data, so the count covers this
    // test's saves only.
    int timeLogCount() { return int(db().scalar("SELECT COUNT(*) FROM TimeLog").toInt()); }
    // Returns the row with the highest ID, the latest insert. Callers use it only where at least
    // one row is expected, since queryOne's result is dereferenced directly.
    Record lastLog() { return *db().queryOne("SELECT * FROM TimeLog ORDER BY ID DESC LIMIT 1"); }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kvacct;
};

// Runs once before all tests; everything set here is shared by every test function and data row.
void TestTimeLogForms::initTestCase()
{
    korvel::initCoreResources();
    // typedHoursAreStoredAsShown checks that a refusal box carries the application name as its
    // title, so the name set here is what those boxes must show.
    QApplication::setApplicationName("Korvel Project Billing(tm)");
    // Registers the program's screens, so that newTimeLogThroughTheMainWindowsCall can create the
    // editor by class name from ScreenRegistry.
    registerProgramScreens();
    m_env = std::make_unique<TestEnv>();
    m_kvacct = std::make_unique<TKVAcctDM>();
    // Installs the sample company that supplies clients, employees, rates and rounding codes; the
    // tests depend on them, for example client 1 at 90.00 an hour rounded up to the quarter hour.
    installFirstCompany(*m_kvacct, true);
}

// Runs before each test function and again before each of its data rows.
void TestTimeLogForms::init()
{
    // Deletes every log, so timeLogCount and lastLog see only the rows the current test saved.
    db().exec("DELETE FROM TimeLog");
    // saveChecks and other tests change these three settings; resetting them here keeps one row's
    // choice from leaking into the next.
    m_kvacct->CurrentEmpId = 1;
    m_kvacct->MultiCurrencyFlag = false;
    m_kvacct->TrackStartStopTimes = false;
}

// Creates the editor by name and calls its entry point through the meta-object system, as the main
// window's command does. The test checks the defaults that fill a log when only the client, the
// hours and a description are given.
void TestTimeLogForms::newTimeLogThroughTheMainWindowsCall()
{
    // create() returns null when the name is not registered; registerProgramScreens in
    // initTestCase is what makes it succeed.
    std::unique_ptr<QObject> screen(ScreenRegistry::instance().create("TEditBillingTimeForm"));
    QVERIFY(screen);
    ScriptedMessages box;
    ui::ScopedModalRunner runner([](QDialog *d) {
        auto *f = static_cast<TEditBillingTimeForm *>(d);
        [&] { pick(f->CltIDCombo, 1); }();
        type(f->NoHoursEdit, regional("2.5"));
        f->DescrMemo->setPlainText("Reorder report");
        f->OkBtn->click();
        return d->result();
    });
    // invokeMethod returns false unless a slot or invokable method NewTimeLogForEmployee takes
    // exactly (int, QDate); the 0 asks for no particular employee.
    QVERIFY(QMetaObject::invokeMethod(screen.get(), "NewTimeLogForEmployee", Q_ARG(int, 0),
                                      Q_ARG(QDate, QDate(2009, 3, 5))));
    // One modal run only: the editor itself, with no nested dialog and no message box.
    QCOMPARE(runner.count(), 1);
    QCOMPARE(box.count(), 0);
    QCOMPARE(timeLogCount(), 1);
    const Record r = lastLog();
    QCOMPARE(r.id("EmpID"), 1); // the current employee, as no id was given
    QCOMPARE(r.id("CltID"), 1);
    QCOMPARE(r.date("LogDate"), QDate(2009, 3, 5));
    // 2.5 hours at client 1's 90.00 gives 225.00 in both the billed amount and its copy.
    QCOMPARE(r.real("NoHours"), 2.5);
    QCOMPARE(r.real("BillingRate"), 90.0);
    QCOMPARE(r.money("BillingAmt").toPlainText(2), QString("225.00"));
    QCOMPARE(r.money("AmtBilled").toPlainText(2), QString("225.00"));
    // 100.00 for 2.5 hours means employee 1's pay works out to 40.00 an hour, independent of the
    // client's rate.
    QCOMPARE(r.money("EmpAmt").toPlainText(2), QString("100.00"));
    QCOMPARE(r.text("Descr"), QString("Reorder report"));
}

void TestTimeLogForms::typedHoursAreStoredAsShown_data()
{
    // Each row types hours and checks what shows after Tab and what is stored after OK.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");   // empty: taken
    QTest::addColumn<QString>("shownHours"); // after Tab
    QTest::addColumn<QString>("shownAmount");
    QTest::addColumn<double>("storedHours"); // after OK
    QTest::addColumn<QString>("storedAmount");
    const QString invalid = TTimeDM::invalidHoursMessage();
    // Client 1 bills 90.00 an hour and rounds minutes up to the quarter hour.
    QTest::newRow("decimal hours") << "2.5" << "" << "2.50" << "225.00" << 2.5 << "225.00";
    // "1:30" is read as hours and minutes, 1.5 hours; at 90.00 that gives 135.00.
    QTest::newRow("hours and minutes") << "1:30" << "" << "1.50" << "135.00" << 1.5 << "135.00";
    // 1 hour 20 minutes rounds up to the next quarter hour, 1:30, so the row shows 1.50 and bills
    // 135.00, not 120.00.
    QTest::newRow("minutes rounded by the client's code") << "1:20" << "" << "1.50" << "135.00" << 1.5 << "135.00";
    // A negative duration is kept negative: -0.5 × 90.00 = -45.00.
    QTest::newRow("a negative half hour") << "-0:30" << "" << "-0.50" << "-45.00" << -0.5 << "-45.00";
    // With grouping, 1234.5 × 90.00 = 111,105.00. Only the amount shows a group separator; the
    // hours show 1234.50.
    QTest::newRow("grouped thousands") << "1,234.5" << "" << "1234.50" << "111,105.00" << 1234.5 << "111105.00";
    // Refused: the message, the text and the focus stay; OK then saves nothing
    // until the hours are mended (to 2, below).
    QTest::newRow("group separator as a decimal") << "1,5" << invalid << "1,5" << "0.00" << 2.0 << "180.00";
    // The refused rows keep the typed text, show 0.00 as the amount, and end with the hours mended
    // to 2, so the stored row is 2 × 90.00 = 180.00.
    QTest::newRow("exponent") << "1e15" << invalid << "1e15" << "0.00" << 2.0 << "180.00";
    QTest::newRow("letters") << "abc" << invalid << "abc" << "0.00" << 2.0 << "180.00";
    // Hours whose amount at 90.00 exceeds what money can hold are refused with MoneyRangeError's
    // message rather than the invalid-hours one.
    QTest::newRow("an amount too large to hold") << "1000000000000000" << MoneyRangeError().message()
                                                 << "1000000000000000" << "0.00" << 2.0 << "180.00";
    QTest::newRow("hours past the largest amount") << "99999999999999999999" << MoneyRangeError().message()
                                                   << "99999999999999999999" << "0.00" << 2.0 << "180.00";
}

void TestTimeLogForms::typedHoursAreStoredAsShown()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, shownHours);
    QFETCH(QString, shownAmount);
    QFETCH(double, storedHours);
    QFETCH(QString, storedAmount);
    // Converts the data to the running locale, so separators in typed and expected text agree
    // wherever the test runs.
    typed = regional(typed);
    shownHours = regional(shownHours);
    shownAmount = regional(shownAmount);
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    QStringList afterTab, afterOk;
    QString hoursAfterTab, amountAfterTab;
    QWidget *focusAfterTab = nullptr, *focusAfterOk = nullptr;
    bool openAfterOk = false;
    // The callback argument is unused; only the editor goes modal in this test.
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&form)); }();
        pick(form.CltIDCombo, 1);
        [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, typed)); }();
        clicks::tab();
        afterTab = texts(box);
        hoursAfterTab = form.NoHoursEdit->text();
        amountAfterTab = form.BillingAmtEdit->text();
        focusAfterTab = clicks::focused();
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        afterOk = texts(box);
        focusAfterOk = clicks::focused();
        // A result other than Accepted after OK means the editor stayed open, which only the
        // refused rows expect.
        openAfterOk = form.result() != QDialog::Accepted;
        if (openAfterOk) {
            // Mends the refused text to "2" and presses OK again, so every row ends with one saved
            // log.
            [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, "2")); }();
            [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        }
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    // Compares the shown figures in both branches; the refused rows expect the raw typed text and
    // 0.00.
    QCOMPARE(hoursAfterTab, shownHours);
    QCOMPARE(amountAfterTab, shownAmount);
    // An empty message column means the hours were taken: no box, the focus moved on, and the
    // first OK closed the editor.
    if (message.isEmpty()) {
        QCOMPARE(afterTab, QStringList());
        QVERIFY(focusAfterTab != form.NoHoursEdit);
        QCOMPARE(afterOk, QStringList());
        QVERIFY(!openAfterOk);
    } else {
        // Each attempt to leave the field says why, once; the field keeps
        // the focus and OK saves nothing.
        QCOMPARE(afterTab, QStringList{message});
        // The refused field keeps the focus after Tab.
        QCOMPARE(focusAfterTab, form.NoHoursEdit);
        // The box list accumulates: one entry from the Tab, one from the OK, both with the same
        // text.
        QCOMPARE(afterOk, (QStringList{message, message}));
        QCOMPARE(focusAfterOk, form.NoHoursEdit);
        QVERIFY(openAfterOk);
        // The refusal box is titled with the application name that initTestCase set.
        QCOMPARE(box.shown().first().title, QApplication::applicationName());
    }
    // Every row ends Accepted with one log stored, because refused rows are mended before the
    // second OK.
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(timeLogCount(), 1);
    const Record r = lastLog();
    QCOMPARE(r.real("NoHours"), storedHours);
    QCOMPARE(r.money("BillingAmt").toPlainText(2), storedAmount);
    QCOMPARE(r.money("AmtBilled").toPlainText(2), storedAmount);
}

void TestTimeLogForms::enterOnRefusedHoursSavesNothing()
{
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    // Queued for the "Discard Changes?" question that the Cancel at the end raises.
    box.queue(QMessageBox::Yes); // "Discard Changes?"
    int resultAfterEnter = -1;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&form)); }();
        pick(form.CltIDCombo, 1);
        [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, "abc")); }();
        // Enter presses the default button, OK, from inside the field.
        QTest::keyClick(form.NoHoursEdit, Qt::Key_Return);
        // 0 means the editor did not close: Enter pressed OK, and OK stopped on the refused hours.
        resultAfterEnter = form.result();
        // The focus stays in the refused field after Enter, as it does after Tab.
        [&] { QCOMPARE(clicks::focused(), form.NoHoursEdit); }();
        [&] { QVERIFY(clicks::click(form.CancelBtn)); }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(resultAfterEnter, 0);
    // The refusal appears once, from the Enter, followed by the Cancel's question, and nothing is
    // saved.
    QCOMPARE(texts(box), (QStringList{TTimeDM::invalidHoursMessage(), "Discard Changes?"}));
    QCOMPARE(timeLogCount(), 0);
}

void TestTimeLogForms::saveButtonsStoreWhatTheScreenShows()
{
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    box.queue(QMessageBox::Yes); // "Discard Changes?" at the end
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&form)); }();
        pick(form.CltIDCombo, 1);
        [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, "15")); }();
        // Save & More is clicked with the focus still in the hours, so the save must read the
        // typed text without waiting for a Tab.
        [&] { QVERIFY(clicks::click(form.SaveMoreBtn)); }();
        // After Save & More the new entry starts with the previous log's hours, shown formatted as
        // 15.00.
        shown << form.NoHoursEdit->text(); // the next row carries the hours
        // Typed and clicked away at once, never tabbed out of.
        [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, "-0:30")); }();
        // Save & Next Day stores -0.5 hours, read from the field as typed and never tabbed out of.
        [&] { QVERIFY(clicks::click(form.SaveNextDayBtn)); }();
        shown << form.NoHoursEdit->text();
        // "1,5" uses the group separator where a decimal belongs and is refused, so this second
        // Save & Next Day stores nothing and the text stays on screen.
        [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, regional("1,5"))); }();
        [&] { QVERIFY(clicks::click(form.SaveNextDayBtn)); }();
        shown << form.NoHoursEdit->text();
        // The unsaved entry makes Cancel ask "Discard Changes?"; the Yes queued above answers it.
        [&] { QVERIFY(clicks::click(form.CancelBtn)); }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(shown, regional(QStringList{"15.00", "-0.50", "1,5"}));
    QCOMPARE(texts(box), (QStringList{TTimeDM::invalidHoursMessage(), "Discard Changes?"}));
    // Two rows only: the refused third save left nothing behind.
    const RecordSet rows = db().query("SELECT * FROM TimeLog ORDER BY ID");
    QCOMPARE(rows.size(), 2);
    QCOMPARE(rows[0].real("NoHours"), 15.0);
    // 15 × 90.00 = 1,350.00.
    QCOMPARE(rows[0].money("BillingAmt").toPlainText(2), QString("1350.00"));
    QCOMPARE(rows[1].real("NoHours"), -0.5);
    QCOMPARE(rows[1].money("BillingAmt").toPlainText(2), QString("-45.00"));
    // The log saved by Save & Next Day keeps 5 March; the button moves the date on for the entry
    // that follows, not for the one it saves.
    QCOMPARE(rows[1].date("LogDate"), QDate(2009, 3, 5));
}

void TestTimeLogForms::startStopCancelOnAnExistingLog()
{
    // A stored log of 4 hours from 08:00 to 12:00, so the test can tell whether anything typed in
    // a cancelled dialog leaked into it.
    const qint64 id = db().insert("TimeLog", [] {
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", 1);
        r.setValue("LogDate", QDate(2009, 1, 5));
        r.setValue("NoHours", 4.0);
        r.setValue("BillingRate", 90.0);
        r.setValue("BillingAmt", QVariant::fromValue(Money::fromUnits(360)));
        r.setValue("StartTime", QTime(8, 0));
        r.setValue("EndTime", QTime(12, 0));
        r.setValue("Billed", false);
        return r;
    }());
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    QString totalWhileTyping;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] { QVERIFY(clicks::activate(d)); }();
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            // Overwrites pair 1's start with 09:00, leaving its 12:00 end, then types a second
            // pair, 13:00 to 17:30.
            [&] { QVERIFY(clicks::typeInto(times->StartEdits[0], "0900")); }();
            clicks::tab();
            [&] { QVERIFY(clicks::typeInto(times->StartEdits[1], "1300")); }();
            clicks::tab();
            [&] { QVERIFY(clicks::typeInto(times->EndEdits[1], "1730")); }();
            clicks::tab();
            // The running total is read before Cancel: 3:00 plus 4:30.
            totalWhileTyping = times->TotalDurationEdit->text();
            // Cancel must throw away everything typed in the dialog, including the second pair.
            [&] { QVERIFY(clicks::click(times->CancelBtn)); }();
            return d->result();
        }
        [&] { QVERIFY(clicks::click(form.StartStopTimesBtn)); }();
        [&] { QVERIFY(clicks::activate(&form)); }();
        // OK in the editor saves the log as it stood before the dialog opened.
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        return d->result();
    });
    form.EditTimeLog(int(id), "Old log");
    // Two modal runs: the editor, and the start/stop dialog opened from it.
    QCOMPARE(runner.count(), 2);
    QCOMPARE(totalWhileTyping, QString("07:30")); // 09:00-12:00 and 13:00-17:30 were typed
    QCOMPARE(texts(box), QStringList());
    const Record r = lastLog();
    // Hours and pair 1 are as inserted, and pair 2 is still null, so the cancelled times never
    // reached the record.
    QCOMPARE(r.real("NoHours"), 4.0);
    QCOMPARE(r.time("StartTime"), QTime(8, 0));
    QCOMPARE(r.time("EndTime"), QTime(12, 0));
    QVERIFY(r.isNull("StartTime2"));
    QVERIFY(r.isNull("EndTime2"));
}

void TestTimeLogForms::startStopCancelChangesNothing_data()
{
    QTest::addColumn<QString>("log"); // "new", "existing" (08:00-09:02 for Harbor) or "timer" (a run of 62 min)
    // "ok [hhmm hhmm]": the dialog, pair 1 typed, OK; "cancel [hhmm hhmm]": pair 2
    // typed, Cancel; "escape" and "close": nothing typed, Escape or the
    // window's close; "client <name>": picked, then Tab.
    QTest::addColumn<QStringList>("steps");
    // After each step: the editor's hours and amount, after the total the
    // dialog showed as it opened ("[...]").
    QTest::addColumn<QStringList>("shown");
    QTest::addColumn<QString>("stored"); // hours, amount and pairs after OK in the editor
    const QString harbor = "client Harbor Lumber & Supply";
    const QString bluewater = "client Bluewater Printing"; // rounds to five minutes
    // 08:00 to 16:10 with no rounding is 8 + 10/60 = 8.1667 hours; at 97.00 that is 792.1667,
    // shown as 792.17.
    const QString whole = "8.1667 792.17";
    // A new log: the dialog opens empty ("[]"), and its pair sets the hours and the amount.
    QTest::newRow("new: OK") << "new" << QStringList{"ok 0800 1610"} << QStringList{"[] " + whole}
                             << "8.1667 792.17 08:00-16:10";
    // After the first OK, the dialog opens again on 8.1667. Cancel after typing, Escape and
    // closing the window must each leave the figures as they were.
    for (const QString &back : {QString("cancel 0900 1000"), QString("escape"), QString("close")})
        QTest::addRow("new: %s, then OK unchanged", qPrintable(back))
            << "new" << QStringList{"ok 0800 1610", back, "ok"}
            << QStringList{"[] " + whole, "[8.1667] " + whole, "[8.1667] " + whole} << "8.1667 792.17 08:00-16:10";
    // Client 5 rounds up to five minutes: 1:02 becomes 1:05, 1.0833 × 97.00 = 105.08. The dialog
    // cancelled there keeps 1.0833; picking client 1 back restores 1.0333 × 97.00 = 100.23.
    QTest::newRow("new: client with another rounding code, Cancel, client back")
        << "new" << QStringList{"ok 0800 0902", bluewater, "cancel", harbor}
        << QStringList{"[] 1.0333 100.23", "1.0833 105.08", "[1.0333] 1.0833 105.08", "1.0333 100.23"}
        << "1.0333 100.23 08:00-09:02";
    // The stored 62-minute log, edited: OK in the dialog without changes keeps 1.0333 and 100.23.
    QTest::newRow("existing: OK unchanged")
        << "existing" << QStringList{"ok"} << QStringList{"[1.0333] 1.0333 100.23"} << "1.0333 100.23 08:00-09:02";
    // Each way of leaving the dialog without OK, on a stored log, keeps the stored figures.
    for (const QString &back : {QString("cancel 0900 1000"), QString("escape"), QString("close")})
        QTest::addRow("existing: %s, then OK unchanged", qPrintable(back))
            << "existing" << QStringList{back, "ok"}
            << QStringList{"[1.0333] 1.0333 100.23", "[1.0333] 1.0333 100.23"} << "1.0333 100.23 08:00-09:02";
    // The last client picked is client 5, so the saved log carries that client's five-minute
    // rounding of the same pair: 1.0833 and 105.08.
    QTest::newRow("existing: Cancel, client with another rounding code and back")
        << "existing" << QStringList{"cancel 1300 1400", bluewater, harbor, bluewater}
        << QStringList{"[1.0333] 1.0333 100.23", "1.0833 105.08", "1.0333 100.23", "1.0833 105.08"}
        << "1.0833 105.08 08:00-09:02";
    // The timer's log holds the run's times: the dialog opens on them.
    QTest::newRow("timer: Cancel and Escape")
        << "timer" << QStringList{"cancel 1300 1400", "escape"}
        << QStringList{"[1.0333] 1.0333 100.23", "[1.0333] 1.0333 100.23"} << "1.0333 100.23 09:58-11:00";
}

// Start/Stop Times closed any way but OK leaves the pairs, their total, the
// log's hours and amount as they were; the hours go on following the pairs
// under the log's rounding code through any later change of client.
void TestTimeLogForms::startStopCancelChangesNothing()
{
    // Each row chains steps on one editor session and records the figures after each step.
    QFETCH(QString, log);
    QFETCH(QStringList, steps);
    QFETCH(QStringList, shown);
    QFETCH(QString, stored);
    // With tracking on, a timer's start and stop become the log's first pair. The timer row's
    // stored pairs, 09:58-11:00, depend on that.
    m_kvacct->TrackStartStopTimes = true;
    // Both clients bill 97.00; only their rounding codes differ (0 and 2), so a change of client
    // changes the figures through rounding alone.
    const ClientTerms harbor(db(), 1, 97.0, 0);
    const ClientTerms bluewater(db(), 5, 97.0, 2);
    qint64 id = 0;
    // The stored log of 62 minutes, 08:00 to 09:02, with 97.00 and rounding code 0 recorded on the
    // log itself.
    if (log == "existing") {
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", 1);
        r.setValue("LogDate", QDate(2009, 1, 5));
        r.setValue("RoundingFlag", 0);
        r.setValue("NoHours", 62 / 60.0);
        r.setValue("BillingRate", 97.0);
        r.setValue("BillingAmt", QVariant::fromValue(Money::fromRaw(1002300)));
        r.setValue("StartTime", QTime(8, 0));
        r.setValue("EndTime", QTime(9, 2));
        r.setValue("Billed", false);
        r.setValue("Paid", false);
        id = db().insert("TimeLog", r);
    }
    std::unique_ptr<TEditBillingTimeForm> form(log == "timer" ? new TEditBillingTimeFromTimerForm(*m_kvacct)
                                                              : new TEditBillingTimeForm(*m_kvacct));
    TEditBillingTimeForm &f = *form;
    ScriptedMessages box;
    // Set before StartStopTimesBtn is clicked, so the nested callback knows which of the dialog
    // actions this step asks for.
    QString step;  // the dialog's part of the step under way
    QString total; // what the dialog showed as it opened
    QStringList seen;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] { QVERIFY(clicks::activate(d)); }();
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            // Read as the dialog opens, before anything is typed, so the bracket shows the total
            // it started from.
            total = times->TotalHoursEdit->text();
            const QStringList words = step.split(' ');
            // "ok hhmm hhmm" types pair 1 and presses OK; a bare "ok" presses OK on the dialog as
            // it stands.
            if (words[0] == "ok" && words.size() == 3) {
                typePairs(times, words.mid(1));
            } else if (words[0] == "ok") {
                [&] { QVERIFY(clicks::click(times->OkBtn)); }();
            } else if (words[0] == "cancel") {
                // A cancel with times types pair 2 first, so there are changes in the dialog for
                // Cancel to drop.
                if (words.size() == 3) {
                    [&] { QVERIFY(clicks::typeInto(times->StartEdits[1], words[1])); }();
                    clicks::tab();
                    [&] { QVERIFY(clicks::typeInto(times->EndEdits[1], words[2])); }();
                    clicks::tab();
                }
                [&] { QVERIFY(clicks::click(times->CancelBtn)); }();
            } else if (words[0] == "escape") {
                // Escape goes to whichever field has the focus, as a person's key press would.
                QTest::keyClick(clicks::focused(), Qt::Key_Escape);
            } else {
                // close() plays the window's close button; the dialog's result is returned as for
                // any other way out.
                d->close();
            }
            return d->result();
        }
        // A new log needs a client before the steps, so pick client 1.
        if (log == "new")
            [&] { QVERIFY(clicks::chooseItem(f.CltIDCombo, "Harbor Lumber & Supply")); }();
        for (const QString &s : std::as_const(steps)) {
            // "client <name>" steps skip the dialog: mid(7) drops the seven characters of "client
            // ", and Tab leaves the combo so the new client's rounding is applied.
            if (s.startsWith("client ")) {
                [&] { QVERIFY(clicks::chooseItem(f.CltIDCombo, s.mid(7))); }();
                clicks::tab();
                seen << f.NoHoursEdit->text() + " " + f.BillingAmtEdit->text();
                continue;
            }
            step = s;
            // Cleared so that a dialog that did not open leaves an empty bracket in `seen`.
            total.clear();
            [&] { QVERIFY(clicks::click(f.StartStopTimesBtn)); }();
            [&] { QVERIFY(clicks::activate(&f)); }();
            // The bracket holds the total the dialog opened with, followed by the editor's figures
            // after it closed.
            seen << "[" + total + "] " + f.NoHoursEdit->text() + " " + f.BillingAmtEdit->text();
        }
        [&] { QVERIFY(clicks::click(f.OkBtn)); }();
        return f.result();
    });
    if (log == "existing") {
        f.EditTimeLog(int(id), "Harbor");
    } else if (log == "timer") {
        const QDateTime stop(QDate(2009, 3, 5), QTime(11, 0));
        static_cast<TEditBillingTimeFromTimerForm &>(f).NewTimeLogFromTimer(1, 1, 0, 0, "Call", 3720,
                                                                            stop.addSecs(-3720), stop);
    } else {
        f.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    }
    // regionalFigures converts the data's separators to the running locale before comparing.
    QCOMPARE(seen, regionalFigures(shown));
    QCOMPARE(texts(box), QStringList());
    QCOMPARE(f.result(), int(QDialog::Accepted));
    QCOMPARE(timeLogCount(), 1);
    const Record r = lastLog();
    // Hours, amount and pairs as one string, so a mismatch prints everything stored at once.
    QCOMPARE(FormatHours(r.real("NoHours")) + " " + regional(r.money("BillingAmt").toPlainText(2)) + " "
                 + storedPairs(r),
             regionalFigures(stored));
    // The billed copy of the amount must equal the amount after every path.
    QCOMPARE(r.money("AmtBilled"), r.money("BillingAmt"));
}

void TestTimeLogForms::typedTaxIsKept_data()
{
    QTest::addColumn<bool>("tab");       // Tab after the tax, or OK with the focus in it
    QTest::addColumn<QString>("reopen"); // "field=text" typed when the log is opened again, or nothing
    QTest::addColumn<QString>("tax");    // stored, and billed by the invoice made from the log
    // 2 hours at a typed 100.00 and tax rate 20, with 33 typed over the worked-out 40.00 tax: both
    // ways of leaving the field keep 33.
    QTest::newRow("OK in the field, opened again and OK") << false << "" << "33.00";
    QTest::newRow("Tab, opened again and OK") << true << "" << "33.00";
    // A later change of what the tax is worked out of works it out again.
    QTest::newRow("Tab, then the hours") << true << "NoHoursEdit=3" << "60.00";
    // Reopened with the rate changed to 110: 2 × 110.00 = 220.00, and 20 % of that is 44.00,
    // replacing the typed 33.
    QTest::newRow("OK in the field, then the rate") << false << "BillingRateEdit=110" << "44.00";
    // Reopened with the tax rate changed to 10: 10 % of 200.00 is 20.00.
    QTest::newRow("OK in the field, then the tax rate") << false << "BillingTaxRateEdit=10" << "20.00";
}

// A tax typed over what the rule gave is stored and billed as typed.
void TestTimeLogForms::typedTaxIsKept()
{
    // Two editor sessions on one log: it is made with a typed tax, then opened again, optionally
    // changed, and saved; after that, an invoice is posted from it.
    QFETCH(bool, tab);
    QFETCH(QString, reopen);
    QFETCH(QString, tax);
    ScriptedMessages box;
    QString shown;
    {
        TEditBillingTimeForm form(*m_kvacct);
        ui::ScopedModalRunner runner([&](QDialog *) {
            [&] {
                QVERIFY(clicks::activate(&form));
                QVERIFY(clicks::chooseItem(form.CltIDCombo, "Harbor Lumber & Supply"));
                QVERIFY(clicks::typeInto(form.NoHoursEdit, "2"));
                clicks::tab();
                // The override checkbox unlocks the rate and tax fields typed into below.
                QVERIFY(clicks::click(form.BillingOverrideCheckBox));
                QVERIFY(clicks::typeInto(form.BillingRateEdit, "100"));
                clicks::tab();
                QVERIFY(clicks::typeInto(form.BillingTaxRateEdit, "20"));
                clicks::tab();
                QVERIFY(clicks::typeInto(form.BillingTaxAmtEdit, "33"));
                if (tab)
                    clicks::tab();
                shown = form.BillingTaxAmtEdit->text();
                QVERIFY(clicks::click(form.OkBtn));
            }();
            return form.result();
        });
        form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    }
    // After Tab the tax shows formatted; without Tab it is the raw "33" that was typed.
    QCOMPARE(shown, tab ? regional("33.00") : QString("33"));
    Record r = lastLog();
    QCOMPARE(r.money("BillingTaxAmt").toPlainText(2), QString("33.00"));
    QCOMPARE(r.money("TaxAmtBilled").toPlainText(2), QString("33.00"));
    // 2 hours at the typed 100.00.
    QCOMPARE(r.money("BillingAmt").toPlainText(2), QString("200.00"));

    {
        TEditBillingTimeForm form(*m_kvacct);
        ui::ScopedModalRunner runner([&](QDialog *) {
            [&] {
                QVERIFY(clicks::activate(&form));
                if (!reopen.isEmpty()) {
                    QVERIFY(clicks::click(form.BillingOverrideCheckBox));
                    // The field is found by the object name before "=" in the data, and the text
                    // after "=" is typed into it.
                    auto *field = form.findChild<QLineEdit *>(reopen.section('=', 0, 0));
                    QVERIFY(clicks::typeInto(field, reopen.section('=', 1)));
                    clicks::tab();
                }
                QVERIFY(clicks::click(form.OkBtn));
            }();
            return form.result();
        });
        // The log's id comes from the row just read; the second argument names it in any message
        // the editor shows.
        form.EditTimeLog(int(r.integer("ID")), "Typed tax");
        QCOMPARE(form.result(), int(QDialog::Accepted));
    }
    r = lastLog();
    QCOMPARE(r.money("BillingTaxAmt").toPlainText(2), tax);
    QCOMPARE(r.money("TaxAmtBilled").toPlainText(2), tax);

    // Bills the log through the invoice module, to check that the stored tax is what the invoice
    // charges.
    TInvoiceDM invoice(*m_kvacct);
    invoice.NewInvoiceHeader();
    invoice.InvHdrMem.setValue("CltId", 1);
    invoice.InvHdrMem.setValue("InvDate", QDate(2009, 3, 31));
    // Loads client 1's unbilled logs into the new invoice; exactly one, this test's log, is
    // expected.
    invoice.LoadUnbilledTimeLogs(1, 0, QDate(), false);
    QCOMPARE(invoice.InvTimeLogMem.count(), 1);
    const int invId = invoice.PostInvoice(1);
    // The posted invoice's tax equals the log's final tax.
    QCOMPARE(db().queryOne("SELECT TaxAmt FROM Invoices WHERE ID = ?", {invId})->money("TaxAmt").toPlainText(2), tax);
    // The log's billed tax still equals its tax after the invoice is posted.
    QCOMPARE(lastLog().money("TaxAmtBilled").toPlainText(2), tax);
    QCOMPARE(texts(box), QStringList());
}

void TestTimeLogForms::typedTaxOutlivesTheRateOfTheSave_data()
{
    QTest::addColumn<QString>("typed"); // over the tax, then Tab
    QTest::addColumn<QString>("tax");   // stored
    QTest::newRow("tax typed over") << "33" << "33.00";
    QTest::newRow("tax as worked out") << "" << "45.00";
}

// The company's tax rate changes while a log of a taxable client is open:
// the save takes the new rate, and works out the tax again only where
// nobody typed it.
void TestTimeLogForms::typedTaxOutlivesTheRateOfTheSave()
{
    QFETCH(QString, typed);
    QFETCH(QString, tax);
    // The company's tax rate lives in a separate company database, not in the data database that
    // db() returns.
    db::Database &catalog = m_kvacct->CompanyDatabase.db();
    const QVariant companyRate = catalog.scalar("SELECT TaxRate FROM Company WHERE ID = ?", {m_kvacct->OpenCompanyId});
    // Puts back the client's taxable flag and the company's rate, then has the data module re-read
    // its settings, so its cached rate follows the restored value.
    const auto restore = qScopeGuard([&] {
        db().exec("UPDATE Clients SET Taxable = 0 WHERE ID = 1");
        catalog.exec("UPDATE Company SET TaxRate = ? WHERE ID = ?", {companyRate, m_kvacct->OpenCompanyId});
        m_kvacct->RefreshSettingsIfChanged();
    });
    db().exec("UPDATE Clients SET Taxable = 1 WHERE ID = 1");
    // 20 % while the editor opens; the rate is changed to 25 % later, with the editor still open.
    catalog.exec("UPDATE Company SET TaxRate = 20 WHERE ID = ?", {m_kvacct->OpenCompanyId});
    // Rounding off for client 1 and employee 1, so the 2 typed hours stay exactly 2.
    const RoundingCodes codes(db(), 0);
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] {
            QVERIFY(clicks::activate(&form));
            QVERIFY(clicks::chooseItem(form.CltIDCombo, "Harbor Lumber & Supply"));
            clicks::tab();
            QVERIFY(clicks::typeInto(form.NoHoursEdit, "2"));
            clicks::tab();
            // At 20 %, 2 hours at 90.00 is 180.00, and the tax is 36.00.
            shown << form.BillingTaxRateEdit->text() << form.BillingTaxAmtEdit->text();
            if (!typed.isEmpty()) {
                QVERIFY(clicks::click(form.BillingOverrideCheckBox));
                QVERIFY(clicks::typeInto(form.BillingTaxAmtEdit, typed));
                clicks::tab();
            }
            // Changes the company rate behind the open editor, just before OK.
            catalog.exec("UPDATE Company SET TaxRate = 25 WHERE ID = ?", {m_kvacct->OpenCompanyId});
            QVERIFY(clicks::click(form.OkBtn));
        }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(texts(box), QStringList());
    QCOMPARE(shown, regional(QStringList{"20.00", "36.00"}));
    const Record r = lastLog();
    // The save takes the rate in force when OK is pressed: 25 %, so the untyped row's tax is
    // 180.00 × 25 % = 45.00.
    QCOMPARE(r.real("BillingTaxRate"), 25.0);
    QCOMPARE(r.money("BillingTaxAmt").toPlainText(2), tax);
    QCOMPARE(r.money("TaxAmtBilled").toPlainText(2), tax);
}

void TestTimeLogForms::saveChecks_data()
{
    QTest::addColumn<int>("empId");
    QTest::addColumn<int>("cltId");
    QTest::addColumn<QString>("hours");
    QTest::addColumn<QString>("button");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("saved");
    // Client 2 requires a project.
    QTest::newRow("no employee") << -1 << 1 << "1" << "OkBtn" << "Please select an Employee" << false;
    // Client 0 is absent from the combo, so pick() is skipped and no client is chosen.
    QTest::newRow("no client") << 1 << 0 << "1" << "OkBtn" << "Please select a Client" << false;
    // Client 2 requires a project, which neither button may save without.
    QTest::newRow("project required") << 1 << 2 << "1" << "OkBtn" << "Please select a Project for this Client" << false;
    QTest::newRow("project required, save more") << 1 << 2 << "1" << "SaveMoreBtn"
                                                 << "Please select a Project for this Client" << false;
    // No answer is queued for the zero-amount question; the row expects the editor to stay open
    // with nothing stored.
    QTest::newRow("zero hours asks, No keeps it open")
        << 1 << 1 << "0" << "OkBtn" << "The Billing Amount is ZERO.  Do you wish to continue?" << false;
    // Save & More saves a log with a zero amount without asking.
    QTest::newRow("save & more does not ask") << 1 << 1 << "0" << "SaveMoreBtn" << "" << true;
}

void TestTimeLogForms::saveChecks()
{
    QFETCH(int, empId);
    QFETCH(int, cltId);
    QFETCH(QString, hours);
    QFETCH(QString, button);
    QFETCH(QString, message);
    QFETCH(bool, saved);
    // Sets the current employee as well, so the "no employee" row has no fallback to employee 1.
    m_kvacct->CurrentEmpId = empId;
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    ui::ScopedModalRunner runner([&](QDialog *) {
        // Rows with client 0 leave the client combo untouched.
        if (cltId > 0)
            pick(form.CltIDCombo, cltId);
        type(form.NoHoursEdit, hours);
        // The button is found by the object name in the data and clicked directly.
        form.findChild<QPushButton *>(button)->click();
        return form.result();
    });
    form.NewTimeLogForEmployee(empId, QDate(2009, 3, 5));
    QCOMPARE(texts(box), message.isEmpty() ? QStringList() : QStringList{message});
    // Only the Save & More row saves.
    QCOMPARE(timeLogCount(), saved ? 1 : 0);
    // Every row leaves the editor open: after a refusal, after the zero question, and after Save &
    // More, which starts the next entry.
    QCOMPARE(form.result(), int(QDialog::Rejected)); // still open
}

void TestTimeLogForms::dateTabHoursTabGoesIntoTheHours()
{
    // A date, Tab, the hours, Tab: the "..." beside the date is no stop on
    // the way, so the hours land in the hours and Save & More saves them.
    TEditBillingTimeForm form(*m_kvacct);
    // Answers the "Discard Changes?" that the Cancel on the fresh next entry raises.
    ScriptedMessages box;
    box.queue(QMessageBox::Yes); // "Discard Changes?" of the next, untouched row
    QWidget *afterDate = nullptr;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&form)); }();
        pick(form.CltIDCombo, 1);
        [&] { QVERIFY(clicks::click(form.LogDateEdit)); }();
        // "+" moves the date on by one day, which the stored 6 March confirms.
        QTest::keyClicks(clicks::focused(), "+"); // the next day
        clicks::tab();
        // The widget that holds the focus after one Tab from the date; it must be the hours field.
        afterDate = clicks::focused();
        // Typed into whatever has the focus, so the hours are stored only if the Tab landed in the
        // hours field.
        clicks::typeKeys(regional("2.5"));
        clicks::tab();
        [&] { QVERIFY(clicks::click(form.SaveMoreBtn)); }();
        // Cancel on the entry that Save & More started; nothing more is saved.
        [&] { QVERIFY(clicks::click(form.CancelBtn)); }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(afterDate, static_cast<QWidget *>(form.NoHoursEdit));
    QCOMPARE(timeLogCount(), 1);
    const Record r = lastLog();
    QCOMPARE(r.date("LogDate"), QDate(2009, 3, 6));
    QCOMPARE(r.real("NoHours"), 2.5);
}

void TestTimeLogForms::noToTheZeroQuestionLeavesTheHoursToRetype()
{
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    // No to "The Billing Amount is ZERO." returns to the editor instead of saving.
    box.queue(QMessageBox::No); // "The Billing Amount is ZERO."
    QString retyped;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&form)); }();
        pick(form.CltIDCombo, 1);
        [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, "0")); }();
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        // After No, the focus sits in the hours field, ready for retyping.
        [&] { QCOMPARE(clicks::focused(), static_cast<QWidget *>(form.NoHoursEdit)); }();
        // What is typed now replaces the hours.
        clicks::typeKeys(regional("2.75"));
        // Read before Tab: the field holds exactly what was typed, with no trace of the 0.
        retyped = form.NoHoursEdit->text();
        clicks::tab();
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(texts(box), QStringList{"The Billing Amount is ZERO.  Do you wish to continue?"});
    QCOMPARE(retyped, regional("2.75"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The second OK saves the retyped 2.75 hours.
    QCOMPARE(lastLog().real("NoHours"), 2.75);
}

void TestTimeLogForms::saveNextDayStartsTheNextLog()
{
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    ui::ScopedModalRunner runner([&](QDialog *) {
        // Employee 2, client 1, project 3 and task 2 are picked, and a description and 1.75 hours
        // are entered.
        pick(form.CltIDCombo, 1);
        pick(form.JobIDCombo, 3);
        pick(form.TaskIDCombo, 2);
        form.DescrMemo->setPlainText("Order pages");
        type(form.NoHoursEdit, regional("1.75"));
        // Save & Next Day saves the first log and starts the next one; OK then saves that second
        // entry unchanged.
        form.SaveNextDayBtn->click();
        form.OkBtn->click();
        return form.result();
    });
    form.NewTimeLogForEmployee(2, QDate(2009, 3, 5));
    // No box at all: neither save asked about anything.
    QCOMPARE(box.count(), 0);
    const RecordSet rows = db().query("SELECT * FROM TimeLog ORDER BY ID");
    QCOMPARE(rows.size(), 2);
    // The only field that differs is the date, moved on by one day.
    QCOMPARE(rows[1].date("LogDate"), QDate(2009, 3, 6));
    // Every other field carried over to the next day's log must hold the same value; sameValue
    // compares the two values.
    for (const char *f : {"EmpID", "CltID", "JobID", "TaskID", "Descr", "NoHours", "BillingRate", "BillingAmt",
                          "BillingTaxRate", "BillingTaxAmt", "EmpNoHours", "EmpRate", "EmpAmt", "AmtBilled"})
        QVERIFY2(Record::sameValue(rows[0].value(f), rows[1].value(f)), f);
    // Project 3's rate of 80.00 replaces the client's 90.00: 1.75 × 80.00 = 140.00.
    QCOMPARE(rows[1].real("BillingRate"), 80.0); // the project's rate
    QCOMPARE(rows[1].money("BillingAmt").toPlainText(2), QString("140.00"));
}

void TestTimeLogForms::billedLogOnlyTakesItsDescription()
{
    const qint64 id = db().insert("TimeLog", [] {
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", 1);
        r.setValue("LogDate", QDate(2009, 1, 5));
        r.setValue("NoHours", 3.0);
        r.setValue("BillingRate", 100.0);
        r.setValue("BillingAmt", QVariant::fromValue(Money::fromUnits(300)));
        // The billed copy, 270.00, deliberately differs from the 300.00 amount; saving the
        // description must leave the billed figures as stored.
        r.setValue("AmtBilled", QVariant::fromValue(Money::fromUnits(270)));
        r.setValue("NoHoursBilled", 3.0);
        r.setValue("Billed", true);
        r.setValue("Descr", "Old text");
        return r;
    }());
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    QStringList lockedButEnabled;
    bool descrEnabled = false;
    ui::ScopedModalRunner runner([&](QDialog *) {
        // Every widget that could change what was billed; each must be disabled on a billed log.
        const QStringList locked{"EmpIdCombo", "CltIDCombo", "JobIDCombo", "TaskIDCombo", "LogDateEdit",
                                 "LogDateBtn", "NoHoursEdit", "BillingRateEdit", "BillingAmtEdit",
                                 "BillingOverrideCheckBox", "StartStopTimesBtn"};
        // Each name is looked up with findChild and checked for isEnabled; any that is still
        // enabled is collected, and the test expects the collection to be empty.
        for (const QString &name : locked)
            if (QWidget *w = form.findChild<QWidget *>(name); w->isEnabled())
                lockedButEnabled << w->objectName();
        descrEnabled = form.DescrMemo->isEnabled();
        // The description is the one field a billed log still takes.
        form.DescrMemo->setPlainText("New text");
        form.OkBtn->click();
        return form.result();
    });
    form.EditTimeLog(int(id), "Old text");
    QCOMPARE(box.count(), 0);
    QCOMPARE(lockedButEnabled, QStringList());
    QVERIFY(descrEnabled);
    const Record r = lastLog();
    QCOMPARE(r.text("Descr"), QString("New text"));
    // The billed copy is still the stored 270.00, so the save wrote only the description.
    QCOMPARE(r.money("AmtBilled").toPlainText(2), QString("270.00"));
}

// Another user's writer that takes no record lock changes the open log: OK
// is refused, the log is shown as stored now with the hours typed here kept
// (and its amount worked out again at the new rate), the message says what
// was read again, and the next OK saves that.
void TestTimeLogForms::logChangedMeanwhileIsReloaded()
{
    const qint64 id = db().insert("TimeLog", [] {
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", 1);
        r.setValue("LogDate", QDate(2009, 1, 5));
        r.setValue("NoHours", 2.0);
        r.setValue("BillingRate", 100.0);
        r.setValue("BillingAmt", QVariant::fromValue(Money::fromUnits(200)));
        r.setValue("Descr", "First note");
        r.setValue("Billed", false);
        r.setValue("Paid", false);
        return r;
    }());
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    int resultAfterRefusal = -1;
    QString descrShown, hoursShown;
    ui::ScopedModalRunner runner([&](QDialog *) {
        form.show();
        [&] {
            QVERIFY(clicks::typeInto(form.NoHoursEdit, "3"));
            // Changes the description and the rate behind the open editor, through the test's own
            // database handle, with no record lock taken.
            db().exec("UPDATE TimeLog SET Descr = 'Corrected by the office', BillingRate = 120 WHERE ID = ?", {id});
            // The first OK is refused: the editor sees the row changed and loads it again.
            QVERIFY(clicks::click(form.OkBtn));
            resultAfterRefusal = form.result();
            // Read after the reload: the other user's description and the hours typed here are
            // both on screen.
            descrShown = form.DescrMemo->toPlainText();
            hoursShown = form.NoHoursEdit->text();
            // The second OK saves the reloaded log with the hours kept.
            QVERIFY(clicks::click(form.OkBtn));
        }();
        return form.result();
    });
    form.EditTimeLog(int(id), "First note");
    // One box only: the reload notice, with no second refusal on the next OK.
    QCOMPARE(box.count(), 1);
    const QString text = box.last().text;
    QVERIFY2(text.startsWith(kChangedMeanwhile + "The Time Log has been loaded again as the other user saved it ("),
             qPrintable(text));
    QVERIFY2(!text.contains("try again"), qPrintable(text));
    // The message names the fields read again: the description and the rate.
    QVERIFY2(text.contains("Description") && text.contains("Rate"), qPrintable(text));
    QCOMPARE(resultAfterRefusal, 0);
    QCOMPARE(descrShown, QString("Corrected by the office"));
    QCOMPARE(hoursShown, regional("3.00"));
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const Record r = *db().queryOne("SELECT * FROM TimeLog WHERE ID = ?", {id});
    QCOMPARE(r.text("Descr"), QString("Corrected by the office"));
    QCOMPARE(r.real("NoHours"), 3.0);
    QCOMPARE(r.real("BillingRate"), 120.0);
    // 3 hours typed here at the other user's rate of 120.00: 360.00, in both the amount and its
    // billed copy.
    QCOMPARE(r.money("BillingAmt").toPlainText(2), QString("360.00"));
    QCOMPARE(r.money("AmtBilled").toPlainText(2), QString("360.00"));
}

void TestTimeLogForms::logBilledOrVoidedMeanwhileIsEditedAsItNowIs_data()
{
    QTest::addColumn<bool>("billedAtOpen");
    QTest::addColumn<QString>("hoursTyped");       // before the refusal; empty: none
    QTest::addColumn<QString>("descrTyped");       // before the refusal; empty: none
    QTest::addColumn<QString>("otherSets");        // what the other user stores
    QTest::addColumn<QString>("reloaded");         // the message's second part
    QTest::addColumn<QString>("hoursShown");       // after the refusal
    QTest::addColumn<bool>("hoursEnabled");        // after the refusal
    QTest::addColumn<QString>("hoursTypedAfter");  // empty: none
    QTest::addColumn<QString>("stored");           // after the second OK
    // The other user's change that bills the log: invoice 77 and a billed date.
    const QString bill = "Billed = 1, InvID = 77, DateBilled = '2009-02-01'";
    // The expected second part of the message when the log was billed meanwhile: only the
    // description survives.
    const QString billed = "The Time Log has been billed meanwhile and has been loaded again as it is billed (Billed): "
                           "only its description can still be changed, so what you typed anywhere else has been "
                           "dropped.\r\nPress OK to save it.";
    // 9 hours at client 1's 90.00, billed at 810.00: whatever was typed here,
    // an invoice's log keeps the hours and amounts it was billed with.
    QTest::newRow("billed meanwhile: the typed description stays, the hours go")
        << false << "5" << "Design review, second pass" << bill << billed << "9.00" << false << ""
        << "NoHours=9;BillingAmt=810.00;NoHoursBilled=9;AmtBilled=810.00;Billed=1;InvID=77;"
           "Descr=Design review, second pass";
    // With only hours typed, the billed log keeps its 9 hours and its original description.
    QTest::newRow("billed meanwhile: only hours typed")
        << false << "5" << "" << bill << billed << "9.00" << false << ""
        << "NoHours=9;BillingAmt=810.00;NoHoursBilled=9;AmtBilled=810.00;Billed=1;InvID=77;Descr=Design review";
    // The invoice voided meanwhile: the log opens up, and its copies follow
    // what is typed again.
    QTest::newRow("voided meanwhile")
        << true << "" << "Design review, second pass" << "Billed = 0, InvID = 0, DateBilled = NULL"
        << "The Time Log has been loaded again as the other user saved it (Billed), with what you typed kept over "
           "it.\r\nPress OK to save it."
        << "9.00" << true << "5"
        << "NoHours=5;BillingAmt=450.00;NoHoursBilled=5;AmtBilled=450.00;Billed=0;InvID=0;"
           "Descr=Design review, second pass";
}

void TestTimeLogForms::logBilledOrVoidedMeanwhileIsEditedAsItNowIs()
{
    QFETCH(bool, billedAtOpen);
    QFETCH(QString, hoursTyped);
    QFETCH(QString, descrTyped);
    QFETCH(QString, otherSets);
    QFETCH(QString, reloaded);
    QFETCH(QString, hoursShown);
    QFETCH(bool, hoursEnabled);
    QFETCH(QString, hoursTypedAfter);
    QFETCH(QString, stored);
    // 9 hours at 90.00; the voided row starts already billed on invoice 77.
    const qint64 id = insertLog(db(), "Design review", 9.0, 90.0, billedAtOpen ? 77 : 0);
    // The other user's own connection to the company.
    const std::unique_ptr<db::Database> other = m_env->openCompany(1);
    // The editor works through the test's main handle while the change comes through the second
    // connection.
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    int resultAfterRefusal = -1;
    QString hoursShownAfter;
    // Starts as the opposite of the expected value, so a check that is never reached fails instead
    // of passing by default.
    bool hoursEnabledAfter = !hoursEnabled;
    bool descrEnabledAfter = false;
    ui::ScopedModalRunner runner([&](QDialog *) {
        form.show();
        [&] {
            // A log that is billed when opened has its hours disabled from the start.
            QCOMPARE(form.NoHoursEdit->isEnabled(), !billedAtOpen);
            if (!hoursTyped.isEmpty())
                QVERIFY(clicks::typeInto(form.NoHoursEdit, hoursTyped));
            if (!descrTyped.isEmpty())
                QVERIFY(clicks::typeInto(form.DescrMemo, descrTyped));
            // The SET clause comes from the data rows; the id is bound as a parameter.
            other->exec(QString("UPDATE TimeLog SET %1 WHERE ID = ?").arg(otherSets), {id});
            QVERIFY(clicks::click(form.OkBtn));
            resultAfterRefusal = form.result();
            hoursShownAfter = form.NoHoursEdit->text();
            // Counts as enabled only if the hours, the override and the client are all enabled,
            // since they unlock together.
            hoursEnabledAfter = form.NoHoursEdit->isEnabled() && form.BillingOverrideCheckBox->isEnabled()
                                && form.CltIDCombo->isEnabled();
            descrEnabledAfter = form.DescrMemo->isEnabled();
            if (!hoursTypedAfter.isEmpty())
                QVERIFY(clicks::typeInto(form.NoHoursEdit, hoursTypedAfter));
            // The second OK saves the log as reloaded, with whatever was typed afterwards.
            QVERIFY(clicks::click(form.OkBtn));
        }();
        return form.result();
    });
    form.EditTimeLog(int(id), "Design review");
    // The message is the common opening followed by the row's second part, and appears once.
    QCOMPARE(texts(box), QStringList{kChangedMeanwhile + reloaded});
    QCOMPARE(resultAfterRefusal, 0);
    QCOMPARE(hoursShownAfter, regional(hoursShown));
    QCOMPARE(hoursEnabledAfter, hoursEnabled);
    QVERIFY(descrEnabledAfter);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    const Record r = *db().queryOne("SELECT * FROM TimeLog WHERE ID = ?", {id});
    // Each "field=value" is checked on its own. Amount fields compare as money with two decimals,
    // Descr as text, and the rest through QString::number, which prints 9.0 as "9", matching
    // "NoHours=9".
    for (const QString &pair : stored.split(';')) {
        const QString field = pair.section('=', 0, 0);
        const QString got = field.contains("Amt")  ? r.money(field).toPlainText(2)
                            : field == "Descr" ? r.text(field)
                                               : QString::number(r.real(field));
        QCOMPARE(field + "=" + got, pair);
    }
}

void TestTimeLogForms::cancelOnAnOpenedLog_data()
{
    // false, or an empty QVariant stored as NULL in both Billed and Paid.
    QTest::addColumn<QVariant>("flags"); // Billed and Paid as stored
    QTest::addColumn<QString>("typed");  // into the description
    QTest::addColumn<QStringList>("asked");
    QTest::newRow("opened and left") << QVariant(false) << "" << QStringList();
    // As another program (or an older one) leaves them: empty.
    QTest::newRow("empty flags, opened and left") << QVariant() << "" << QStringList();
    // Typing into the description makes Cancel ask; the queued Yes answers it.
    QTest::newRow("description typed") << QVariant(false) << "Extra" << QStringList{"Discard Changes?"};
    QTest::newRow("empty flags, description typed") << QVariant() << "Extra" << QStringList{"Discard Changes?"};
}

// A log opened and closed again with Cancel, nothing typed, closes without
// a question; something typed is asked about.
void TestTimeLogForms::cancelOnAnOpenedLog()
{
    QFETCH(QVariant, flags);
    QFETCH(QString, typed);
    QFETCH(QStringList, asked);
    // Captures `flags` by reference, so each row stores its own Billed and Paid value.
    const qint64 id = db().insert("TimeLog", [&] {
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", 1);
        r.setValue("LogDate", QDate(2009, 1, 5));
        r.setValue("Descr", "Site visit");
        r.setValue("NoHours", 2.5);
        r.setValue("BillingRate", 90.0);
        r.setValue("BillingAmt", QVariant::fromValue(Money::fromUnits(225)));
        r.setValue("Billed", flags);
        r.setValue("Paid", flags);
        return r;
    }());
    // The whole row is read before the session, so the last check can compare every column at
    // once.
    const Record before = *db().queryOne("SELECT * FROM TimeLog WHERE ID = ?", {id});
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    // A single Yes is queued; in rows with nothing typed no question comes and the answer is left
    // unused.
    box.queue(QMessageBox::Yes);
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] {
            form.show();
            QVERIFY(clicks::activate(&form));
            if (!typed.isEmpty())
                QVERIFY(clicks::typeInto(form.DescrMemo, typed));
            QVERIFY(clicks::click(form.CancelBtn));
        }();
        return form.result();
    });
    form.EditTimeLog(int(id), "Site visit");
    QCOMPARE(texts(box), asked);
    QCOMPARE(form.result(), int(QDialog::Rejected));
    // Record equality on the whole row: the Cancel wrote nothing, whether or not it asked.
    QCOMPARE(*db().queryOne("SELECT * FROM TimeLog WHERE ID = ?", {id}), before);
}

void TestTimeLogForms::missingLogIsReported()
{
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    // The callback only returns the result; count 0 afterwards proves the editor never went modal.
    ui::ScopedModalRunner runner([](QDialog *d) { return d->result(); });
    form.EditTimeLog(9999, "Gone row");
    QCOMPARE(runner.count(), 0);
    // A missing id is reported as a warning that quotes the description passed to EditTimeLog.
    QCOMPARE(box.last().text, QString("Could not locate Time Log: Gone row"));
    QCOMPARE(box.last().title, QString("Warning"));
}

void TestTimeLogForms::cancelAsksBeforeDiscarding()
{
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    // Answers in order: No to the first "Discard Changes?", Yes to the second.
    box.queue(QMessageBox::No);
    box.queue(QMessageBox::Yes);
    bool openAfterNo = false;
    ui::ScopedModalRunner runner([&](QDialog *) {
        pick(form.CltIDCombo, 1);
        form.CancelBtn->click();
        // After No the data module is still in an editing state, not Browse, so the entry is kept.
        openAfterNo = form.timeDM().state() != TTimeDM::State::Browse;
        form.CancelBtn->click();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(texts(box), QStringList({"Discard Changes?", "Discard Changes?"}));
    QVERIFY(openAfterNo);
    // After Yes the module is back in Browse and nothing was written.
    QCOMPARE(form.timeDM().state(), TTimeDM::State::Browse);
    QCOMPARE(timeLogCount(), 0);
}

void TestTimeLogForms::startStopTimesReplaceTheHours_data()
{
    QTest::addColumn<bool>("ok");
    QTest::addColumn<double>("hours");
    // Client 1 rounds to the next quarter hour: 8:10 becomes 8.25.
    QTest::newRow("OK takes the total and the times") << true << 8.25;
    // Cancel keeps the typed 2 hours, and the pairs stay null.
    QTest::newRow("Cancel keeps the hours and the pairs as they were") << false << 2.0;
}

void TestTimeLogForms::startStopTimesReplaceTheHours()
{
    QFETCH(bool, ok);
    QFETCH(double, hours);
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            // Pair 1 is 08:00 to 12:00, four hours.
            type(times->StartEdits[0], "08:00");
            type(times->EndEdits[0], "12:00");
            type(times->StartEdits[1], "11:00");
            // 11:00 to 03:10 counts as 4:10, so the end is read as 15:10. Together with pair 1
            // that makes 8:10, which client 1 rounds up to 8.25.
            type(times->EndEdits[1], "03:10"); // an afternoon end, on a 12-hour reading
            [&] { QCOMPARE(times->TotalDurationEdit->text(), QString("08:10")); }();
            (ok ? times->OkBtn : times->CancelBtn)->click();
            return d->result();
        }
        pick(form.CltIDCombo, 1);
        type(form.NoHoursEdit, "2");
        form.StartStopTimesBtn->click();
        form.OkBtn->click();
        return d->result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(runner.count(), 2);
    const Record r = lastLog();
    // 8.25 after OK and the typed 2.0 after Cancel.
    QCOMPARE(r.real("NoHours"), hours);
    // Cancel puts the pairs back: times typed and cancelled never reach the log.
    QCOMPARE(r.time("StartTime"), ok ? QTime(8, 0) : QTime());
    // Pair 2's end is stored as 15:10 on the 24-hour clock.
    QCOMPARE(r.time("EndTime2"), ok ? QTime(15, 10) : QTime());
}

void TestTimeLogForms::emptiedTimesCountNoTime_data()
{
    QTest::addColumn<QString>("typed");      // "hhmm" times, pair by pair
    QTest::addColumn<QStringList>("emptied"); // the fields emptied, from the last typed backwards
    QTest::addColumn<QString>("pairs");      // stored, and shown when the log is opened again
    QTest::addColumn<QString>("shown");      // the dialog's rows as it opens again
    QTest::addColumn<double>("hours");
    QTest::addColumn<QString>("amount");     // at client 1's 90.00
    // Typed 08:00-09:00 and 10:00-10:30, then both times of pair 2 emptied: one hour, 90.00.
    QTest::newRow("pair 2")
        << "0800 0900 1000 1030" << QStringList{"EndTime2Edit", "StartTime2Edit"} << "08:00-09:00"
        << "08:00-09:00=01:00 total 01:00" << 1.0 << "90.00";
    // Pairs 2 and 3 emptied, leaving 8:10 unrounded (8.1667 hours): 8 × 90.00 + 10 × 1.50 =
    // 735.00.
    QTest::newRow("pairs 2 and 3")
        << "0800 1610 1700 1710 1800 1810"
        << QStringList{"EndTime3Edit", "StartTime3Edit", "EndTime2Edit", "StartTime2Edit"} << "08:00-16:10"
        << "08:00-16:10=08:10 total 08:10" << 8 + 10 / 60.0 << "735.00";
    // Pair 2 keeps only its start; a pair without both times adds nothing, so the total stays at
    // one hour.
    QTest::newRow("the end of pair 2 alone")
        << "0800 0900 1000 1030" << QStringList{"EndTime2Edit"} << "08:00-09:00 10:00-"
        << "08:00-09:00=01:00 10:00-= total 01:00" << 1.0 << "90.00";
    // Pair 2 keeps only its end: stored as "-10:30", still one hour.
    QTest::newRow("the start of pair 2 alone")
        << "0800 0900 1000 1030" << QStringList{"StartTime2Edit"} << "08:00-09:00 -10:30"
        << "08:00-09:00=01:00 -10:30= total 01:00" << 1.0 << "90.00";
    // The only pair loses its end: no time at all, a blank total, 0 hours and 0.00. This row
    // triggers the zero-amount question.
    QTest::newRow("the end of the only pair")
        << "0800 0900" << QStringList{"EndTimeEdit"} << "08:00-" << "08:00-= total " << 0.0 << "0.00";
}

// A time emptied in the start/stop dialog is stored empty, and a pair
// without both of its times counts no time: the pairs, their totals and
// the log's hours and amount agree when the dialog closes with OK, when the
// log is opened again, and after Cancel in the dialog then.
void TestTimeLogForms::emptiedTimesCountNoTime()
{
    QFETCH(QString, typed);
    QFETCH(QStringList, emptied);
    QFETCH(QString, pairs);
    QFETCH(QString, shown);
    QFETCH(double, hours);
    QFETCH(QString, amount);
    // No rounding on client 1 or employee 1, so the sums in the rows are exact minutes over 60.
    const RoundingCodes codes(db(), 0);
    // Used after the first save and again after the reopened dialog's Cancel; `when` names the
    // stage in any failure message.
    const auto checkStored = [&](const char *when) {
        const Record r = lastLog();
        QVERIFY2(storedPairs(r) == pairs, qPrintable(QString(when) + ": " + storedPairs(r)));
        // Compared within 1e-9, since sums such as 8 + 10/60 are not exact in binary.
        for (const char *field : {"NoHours", "NoHoursBilled", "EmpNoHours"})
            QVERIFY2(qAbs(r.real(field) - hours) < 1e-9,
                     qPrintable(QString("%1, %2 is %3").arg(when, field).arg(r.real(field))));
        QCOMPARE(r.money("BillingAmt").toPlainText(2), amount);
        QCOMPARE(r.money("AmtBilled").toPlainText(2), amount);
    };
    ScriptedMessages box;
    // A log of no hours asks before it is saved.
    const auto answerZero = [&] {
        // Yes is queued only for the zero-hour row, where OK asks first. The final pendingAnswers
        // check proves that every queued answer was used.
        if (hours == 0.0)
            box.queue(QMessageBox::Yes);
    };

    // Typed, some emptied again before OK.
    QString shownAtOk;
    {
        // The first session: a new log whose pairs are typed, partly emptied, and saved.
        TEditBillingTimeForm form(*m_kvacct);
        ui::ScopedModalRunner runner([&](QDialog *d) {
            [&] { QVERIFY(clicks::activate(d)); }();
            if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
                const QStringList t = typed.split(' ');
                for (int i = 0; i + 1 < t.size(); i += 2) {
                    [&] { QVERIFY(clicks::typeInto(times->StartEdits[i / 2], t[i])); }();
                    clicks::tab();
                    [&] { QVERIFY(clicks::typeInto(times->EndEdits[i / 2], t[i + 1])); }();
                    clicks::tab();
                }
                // Emptied in the listed order, from the last typed field backwards, the way
                // Shift+Tab walks.
                for (const QString &name : emptied)
                    [&] { QVERIFY(emptyByShiftTab(times->findChild<QLineEdit *>(name))); }();
                // OK first; the dialog's fields are read afterwards, to see what it showed as it
                // closed.
                [&] { QVERIFY(clicks::click(times->OkBtn)); }();
                shownAtOk = shownPairs(times);
                return d->result();
            }
            pick(form.CltIDCombo, 1);
            [&] { QVERIFY(clicks::click(form.StartStopTimesBtn)); }();
            [&] { QVERIFY(clicks::activate(&form)); }();
            answerZero();
            [&] { QVERIFY(clicks::click(form.OkBtn)); }();
            return form.result();
        });
        form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
        // Two modal runs: the editor, and the start/stop dialog.
        QCOMPARE(runner.count(), 2);
    }
    QCOMPARE(shownAtOk, shown);
    QCOMPARE(timeLogCount(), 1);
    checkStored("saved");

    // Opened again: the dialog shows the pairs as stored; Cancel in it and
    // OK leave the log as it was.
    QString shownAgain;
    {
        // The second session: the saved log opened again, the dialog viewed and cancelled, and the
        // editor saved with OK.
        TEditBillingTimeForm form(*m_kvacct);
        ui::ScopedModalRunner runner([&](QDialog *d) {
            [&] { QVERIFY(clicks::activate(d)); }();
            if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
                shownAgain = shownPairs(times);
                [&] { QVERIFY(clicks::click(times->CancelBtn)); }();
                return d->result();
            }
            [&] { QVERIFY(clicks::click(form.StartStopTimesBtn)); }();
            [&] { QVERIFY(clicks::activate(&form)); }();
            answerZero();
            [&] { QVERIFY(clicks::click(form.OkBtn)); }();
            return form.result();
        });
        // Opens the log just saved; its id is read from the table.
        form.EditTimeLog(int(lastLog().integer("ID")), "Pairs");
        QCOMPARE(runner.count(), 2);
    }
    QCOMPARE(shownAgain, shown);
    checkStored("opened again, Cancel in the dialog");
    // Every queued answer was consumed, so the zero question came exactly in the sessions that
    // expected it.
    QCOMPARE(box.pendingAnswers(), 0);
}

void TestTimeLogForms::startStopTimesOnEitherClock_data()
{
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    // Rows whose expected time is invalid expect the typed text to be refused.
    QTest::addColumn<QTime>("storedStart"); // an invalid time: refused
    QTest::addColumn<QTime>("storedEnd");
    // A 12-hour time with PM, read as 13:30 and 15:45 and shown on the 24-hour clock.
    QTest::newRow("afternoon, PM") << "1:30 PM" << "3:45 PM" << QTime(13, 30) << QTime(15, 45);
    QTest::newRow("24-hour clock") << "13:30" << "15:45" << QTime(13, 30) << QTime(15, 45);
    QTest::newRow("digits only") << "1330" << "1545" << QTime(13, 30) << QTime(15, 45);
    QTest::newRow("hours and minutes apart by h") << "13h30" << "15H45" << QTime(13, 30) << QTime(15, 45);
    // An "h" with no minutes is a whole hour.
    QTest::newRow("whole hours with h") << "13h" << "15h" << QTime(13, 0) << QTime(15, 0);
    // 25h is no hour and is refused.
    QTest::newRow("no such hour with h") << "25h" << "15h" << QTime() << QTime();
    QTest::newRow("small letters, no blank") << "1:30pm" << "3:45p.m." << QTime(13, 30) << QTime(15, 45);
    QTest::newRow("morning, AM") << "9:05 AM" << "11:50 am" << QTime(9, 5) << QTime(11, 50);
    // 12:10 AM is ten past midnight (00:10); 12:40 PM is twenty to one in the afternoon (12:40).
    QTest::newRow("after midnight, before one") << "12:10 AM" << "12:40 PM" << QTime(0, 10) << QTime(12, 40);
    // 13 with PM is no hour on a 12-hour clock and is refused.
    QTest::newRow("no such hour on a 12-hour clock") << "13:30 PM" << "3:45 PM" << QTime() << QTime();
    // 75 minutes is refused.
    QTest::newRow("no such minute") << "1:75 PM" << "3:45 PM" << QTime() << QTime();
}

// The second pair of start/stop times typed on a 24-hour clock or on a
// 12-hour one with AM or PM: stored as meant and shown so when the dialog
// opens again; text that is no time is refused in words with the focus
// kept, and nothing of it is stored.
void TestTimeLogForms::startStopTimesOnEitherClock()
{
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QTime, storedStart);
    QFETCH(QTime, storedEnd);
    // An invalid expected start marks a refusal row.
    const bool taken = storedStart.isValid();
    const int logsBefore = timeLogCount();
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] { QVERIFY(clicks::activate(d)); }();
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            [&] {
                // Pair 1 is typed first, so the times under test go into the second row.
                QVERIFY(clicks::typeInto(times->StartEdits[0], "0800"));
                clicks::tab();
                QVERIFY(clicks::typeInto(times->EndEdits[0], "0900"));
                clicks::tab();
                QVERIFY(clicks::typeInto(times->StartEdits[1], start));
                clicks::tab();
                // On a refusal the message comes at Tab; the focus and the text stay. After
                // Cancel, `return` leaves only the inner lambda, and the callback still returns
                // the dialog's result.
                if (!taken) {
                    QCOMPARE(box.count(), 1);
                    QCOMPARE(box.last().text, QString("\"%1\" is not a valid time. Type the hours and the minutes, "
                                                      "as 13:30 or 1:30 PM.").arg(start));
                    QCOMPARE(clicks::focused(), times->StartEdits[1]);
                    QCOMPARE(times->StartEdits[1]->text(), start);
                    QVERIFY(clicks::click(times->CancelBtn));
                    return;
                }
                QVERIFY(clicks::typeInto(times->EndEdits[1], end));
                clicks::tab();
                // Read before OK, so these are the times as the dialog formatted them on leaving
                // each field.
                shown << times->StartEdits[1]->text() << times->EndEdits[1]->text();
                QVERIFY(clicks::click(times->OkBtn));
            }();
            return d->result();
        }
        pick(form.CltIDCombo, 1);
        [&] { QVERIFY(clicks::click(form.StartStopTimesBtn)); }();
        [&] { QVERIFY(clicks::activate(&form)); }();
        // After the refused dialog is cancelled, the editor still holds the picked client, so its
        // Cancel asks about discarding; Yes is queued for it.
        if (!taken)
            box.queue(QMessageBox::Yes); // discard the client picked
        [&] { QVERIFY(clicks::click(taken ? form.OkBtn : form.CancelBtn)); }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    if (!taken) {
        QCOMPARE(timeLogCount(), logsBefore);
        return;
    }
    QCOMPARE(box.count(), 0);
    // Both times show on the 24-hour clock as "HH:mm", whatever clock they were typed on.
    QCOMPARE(shown, (QStringList{storedStart.toString("HH:mm"), storedEnd.toString("HH:mm")}));
    const Record r = lastLog();
    QCOMPARE(r.time("StartTime2"), storedStart);
    QCOMPARE(r.time("EndTime2"), storedEnd);
}

void TestTimeLogForms::logDateTypedInTheRegionsOrder_data()
{
    QTest::addColumn<QString>("typed");  // empty: the digits of 1 December 2026 in the region's order
    QTest::addColumn<bool>("taken");
    QTest::newRow("eight digits") << QString() << true;
    // Seven digits are refused whatever the region's order.
    QTest::newRow("seven digits") << "1052025" << false;
    // A two-digit year is refused, so only the eight-digit form is taken.
    QTest::newRow("the year cut to two") << "120126" << false;
}

// The Log Date typed as a person in the region the tests run in types it
// (the process locale: "12012026" in the United States, "01122026" in
// Germany) is stored whole; a short date is refused with the text and the
// focus kept, and OK then saves nothing.
void TestTimeLogForms::logDateTypedInTheRegionsOrder()
{
    QFETCH(QString, typed);
    QFETCH(bool, taken);
    if (typed.isEmpty()) {
        // The region's short date format gives the order of day, month and year. Each letter's
        // first position is found, and sorting by position lines the parts up. For example,
        // "M/d/yy" puts M at 0, d at 2 and y at 4, giving "12" + "01" + "2026".
        const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
        QList<std::pair<qsizetype, QString>> parts = {
            {format.indexOf('d'), "01"}, {format.indexOf('M'), "12"}, {format.indexOf('y'), "2026"}};
        std::sort(parts.begin(), parts.end());
        typed = parts[0].second + parts[1].second + parts[2].second;
    }
    const int logsBefore = timeLogCount();
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] {
            QVERIFY(clicks::activate(&form));
            pick(form.CltIDCombo, 1);
            QVERIFY(clicks::typeInto(form.LogDateEdit, typed));
            // Captured before Tab, so the refusal can be checked to keep the text exactly as it
            // was.
            const QString onScreen = form.LogDateEdit->text();
            clicks::tab();
            if (taken) {
                QCOMPARE(box.count(), 0);
                // A taken date is re-shown in the application's own date text, as toText gives it.
                QCOMPARE(form.LogDateEdit->text(), dateentry::toText(QDate(2026, 12, 1)));
                // After Tab the focus is in the hours, so the "2" becomes 2 hours and OK can save.
                clicks::typeKeys("2");
                clicks::tab();
                QVERIFY(clicks::click(form.OkBtn));
                return;
            }
            QCOMPARE(box.count(), 1);
            // The message quotes the shown text, trimmed, between single quotes.
            QVERIFY2(box.last().text.startsWith("'" + onScreen.trimmed() + "' is not a valid date. Type the "),
                     qPrintable(box.last().text));
            QCOMPARE(clicks::focused(), form.LogDateEdit);
            QCOMPARE(form.LogDateEdit->text(), onScreen);
            // OK stops on it, saying it again.
            QVERIFY(clicks::click(form.OkBtn));
            // A second box: OK repeats the refusal.
            QCOMPARE(box.count(), 2);
            QCOMPARE(clicks::focused(), form.LogDateEdit);
            // Queued for the Cancel's "Discard Changes?".
            box.queue(QMessageBox::Yes); // "Discard Changes?"
            QVERIFY(clicks::click(form.CancelBtn));
        }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    // Refused rows add no log; the taken row adds one, dated 1 December 2026.
    QCOMPARE(timeLogCount(), logsBefore + (taken ? 1 : 0));
    if (taken)
        QCOMPARE(lastLog().date("LogDate"), QDate(2026, 12, 1));
}

void TestTimeLogForms::clickIntoAnEmptyTimeAndType_data()
{
    // 0.5, 0.9 and 0.1 place the click in the middle, near the right end and near the left end.
    QTest::addColumn<double>("at"); // where the click falls, as a share of the field's width
    QTest::newRow("in the middle") << 0.5;
    QTest::newRow("near the right end") << 0.9;
    QTest::newRow("near the left end") << 0.1;
}

// A person clicks into an empty start or stop time and types its digits:
// they go in from the first place, wherever the click fell.
void TestTimeLogForms::clickIntoAnEmptyTimeAndType()
{
    QFETCH(double, at);
    // No rounding, so 3 h 52 min is stored as is.
    const RoundingCodes codes(db(), 0);
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] { QVERIFY(clicks::activate(d)); }();
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            for (QLineEdit *edit : {times->StartEdits[0], times->EndEdits[0]}) {
                // The click lands at the row's share of the field's width, halfway down.
                const QPoint point(int(edit->width() * at), edit->height() / 2);
                QTest::mouseClick(edit, Qt::LeftButton, {}, point);
                // Typed straight after the click, with no select-all first, so the digits land
                // where the click put the caret.
                QTest::keyClicks(edit, edit == times->StartEdits[0] ? "0800" : "1152");
            }
            [&] { QVERIFY(clicks::click(times->OkBtn)); }();
            // As stored, on the 24-hour clock.
            shown << times->StartEdits[0]->text() << times->EndEdits[0]->text() << times->DurationEdits[0]->text();
            // The values read after OK show the times and the duration the dialog held when it
            // closed.
            return d->result();
        }
        pick(form.CltIDCombo, 1);
        [&] { QVERIFY(clicks::click(form.StartStopTimesBtn)); }();
        [&] { QVERIFY(clicks::activate(&form)); }();
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(texts(box), QStringList());
    // 11:52 minus 08:00 is 3:52.
    QCOMPARE(shown, (QStringList{"08:00", "11:52", "03:52"}));
    const Record r = lastLog();
    QCOMPARE(storedPairs(r), QString("08:00-11:52"));
    // 3 + 52/60 hours, compared within 1e-9.
    QVERIFY(qAbs(r.real("NoHours") - (3 + 52 / 60.0)) < 1e-9);
    // 3.8667 hours at 90.00 is 348.00 (90 × 232/60).
    QCOMPARE(r.money("BillingAmt").toPlainText(2), QString("348.00"));
}

void TestTimeLogForms::flatRateTaskLocksTheHours()
{
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    ui::ScopedModalRunner runner([&](QDialog *) {
        pick(form.CltIDCombo, 1);
        // 3 hours are typed before the flat task is picked, to show that the task overrides them.
        type(form.NoHoursEdit, "3");
        pick(form.TaskIDCombo, 14); // "Monthly Support": flat rate, not hourly
        // The task's handler is called directly after the pick, as a click on the list would call
        // it.
        form.TaskIDComboClick();
        [&] {
            QVERIFY(form.NoHoursEdit->isReadOnly());
            QVERIFY(!form.StartStopTimesBtn->isEnabled());
            // The flat task replaces the typed 3 hours with 1.00, locks the hours and disables the
            // start/stop button.
            QCOMPARE(form.NoHoursEdit->text(), regional("1.00"));
        }();
        pick(form.TaskIDCombo, 1);
        // Back on task 1, an hourly task, the hours unlock.
        form.TaskIDComboClick();
        [&] {
            QVERIFY(!form.NoHoursEdit->isReadOnly());
            // The label is back to its hourly wording.
            QCOMPARE(form.BillingHoursLbl->text(), QString("Billing Hours:"));
        }();
        // Cancel is called in code; the entry has a client and hours, so it asks about discarding.
        form.CancelBtnClick();
        return form.result();
    });
    // Queued before the session, since the whole session runs inside NewTimeLogForEmployee.
    box.queue(QMessageBox::Yes);
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(runner.count(), 1);
}

// A save tells the open views of the log saved; none reads its rows again.
void TestTimeLogForms::savingShowsTheLogInOpenViews()
{
    ViewStub view;
    // Gives the stub the class name of the real Time Logs view, so that it stands where an open
    // view of that kind would.
    ui::setFormClassName(&view, "TEnterTimeLogsWithCurrencyForm");
    view.show();
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    ui::ScopedModalRunner runner([&](QDialog *) {
        pick(form.CltIDCombo, 1);
        type(form.NoHoursEdit, "1");
        form.OkBtn->click();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(view.reloads, 0);
    // The stub must have been told of exactly the saved row's id.
    const QVariant saved = m_kvacct->KVAcctDatabase.db().scalar("SELECT MAX(ID) FROM TimeLog");
    QCOMPARE(view.shown, QList<int>{saved.toInt()});
}

void TestTimeLogForms::savesShowInAnOpenViewAtOnce_data()
{
    QTest::addColumn<QString>("button");
    QTest::addColumn<QStringList>("days"); // the logs the view lists after Cancel
    // Save & More keeps the date, so both logs are on day 05.
    QTest::newRow("Save & More") << "SaveMoreBtn" << QStringList{"05", "05"};
    // Save & Next Day moves the second log to day 06.
    QTest::newRow("Save & Next Day") << "SaveNextDayBtn" << QStringList{"05", "06"};
}

// A Time Logs view open while logs are entered from elsewhere (the main
// window's command): each log saved with Save & More or Save & Next Day
// shows in it at once, and stays when the dialog is then cancelled.
void TestTimeLogForms::savesShowInAnOpenViewAtOnce()
{
    QFETCH(QString, button);
    QFETCH(QStringList, days);
    // The whole settings struct is copied and put back by the scope guard, so the view filters set
    // below do not outlive the test.
    const TTimeLogSettings settings = m_kvacct->TimeLogSettings;
    const auto restore = qScopeGuard([&] { m_kvacct->TimeLogSettings = settings; });
    // All of March 2009 and no employee, client or project filter, so both saved logs fall inside
    // the view.
    m_kvacct->TimeLogSettings.FromDate = QDate(2009, 3, 1);
    m_kvacct->TimeLogSettings.ThruDate = QDate(2009, 3, 31);
    m_kvacct->TimeLogSettings.EmpId = 0;
    m_kvacct->TimeLogSettings.CltId = 0;
    m_kvacct->TimeLogSettings.JobId = 0;
    m_kvacct->TimeLogSettings.ShowDescr = true;
    m_kvacct->TimeLogSettings.SortBy = 7; // by date
    TEnterTimeLogsWithCurrencyForm view(*m_kvacct);
    view.show();
    // The initial read; everything after it must reach the view without another read.
    view.RefreshTimeLogs();
    const auto listed = [&] {
        QStringList out;
        // Walks the rows from 1 on. It keeps only rows of kind 1 whose description holds "Survey",
        // and takes the first two characters of column 1, which the data rows compare with day
        // numbers.
        for (int r = 1; r < view.RowCount(); ++r)
            if (view.RowKind(r) == 1 && view.CellText(r, view.DescrCol()).contains("Survey"))
                out << view.CellText(r, 1).left(2);
        return out;
    };
    QCOMPARE(listed(), QStringList());
    // The view's read count before the saves; it must be unchanged at the end.
    const int reads = view.ReadCount();

    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    box.queue(QMessageBox::Yes); // "Discard Changes?" for the next log, started and left
    QStringList listedBeforeCancel;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] {
            QVERIFY(clicks::activate(&form));
            QVERIFY(clicks::chooseItem(form.CltIDCombo, "Harbor Lumber & Supply"));
            QVERIFY(clicks::typeInto(form.DescrMemo, "Survey"));
            QVERIFY(clicks::typeInto(form.NoHoursEdit, "2"));
            clicks::tab();
            // Clicks the button named in the data; the second click below saves the second log the
            // same way.
            QVERIFY(clicks::clickChild(&form, button));
            QVERIFY(clicks::typeInto(form.NoHoursEdit, "3"));
            clicks::tab();
            QVERIFY(clicks::clickChild(&form, button));
            // Read while the editor is still open, to show the logs appear before it closes.
            listedBeforeCancel = listed();
            QVERIFY(clicks::click(form.CancelBtn));
        }();
        return form.result();
    });
    // Called by name, as the main window's command calls it; the session runs inside this call.
    QMetaObject::invokeMethod(&form, "NewTimeLogForEmployee", Q_ARG(int, 1), Q_ARG(QDate, QDate(2009, 3, 5)));
    QCOMPARE(texts(box), QStringList{"Discard Changes?"});
    // The entry that the second click started and the Cancel discarded adds nothing.
    QCOMPARE(timeLogCount(), 2);
    QCOMPARE(listedBeforeCancel, days);
    QCOMPARE(listed(), days);
    // Not by reading the month again, and with the totals a read gives.
    QCOMPARE(view.ReadCount(), reads);
    // The hours and amount of every row, as updated in place by the saves.
    QStringList shown;
    for (int r = 1; r < view.RowCount(); ++r)
        shown << view.CellText(r, view.HoursCol()) + " " + view.CellText(r, view.AmountCol());
    // A full read to compare with.
    view.RefreshTimeLogs();
    // Compares the row counts first; value(r - 1) would return an empty string for a missing row
    // instead of failing.
    QCOMPARE(shown.size(), view.RowCount() - 1);
    // Row by row, the totals after the in-place updates must equal those after a full read.
    for (int r = 1; r < view.RowCount(); ++r)
        QCOMPARE(shown.value(r - 1), view.CellText(r, view.HoursCol()) + " " + view.CellText(r, view.AmountCol()));
}

void TestTimeLogForms::typedFiguresOutliveTheirPairs_data()
{
    QTest::addColumn<bool>("existing"); // saved first, then opened again
    QTest::addColumn<QString>("typed");  // the figure typed over the pairs: hours, amount or tax
    QTest::addColumn<QString>("action");
    QTest::addColumn<QStringList>("asked");
    QTest::addColumn<QString>("shown");  // hours, amount, tax on the screen before OK or Cancel
    QTest::addColumn<QString>("stored"); // hours, amount, tax, employee hours; empty: no log
    // Granite Ridge bills 142.50 an hour, rounded up to the quarter hour,
    // taxed at 7.75 %; the pair 08:00-16:10 gives 8.25 hours, 1,175.63 and
    // 91.11. Dana's own hours are not rounded (8:10 is 8.1667); Marco's
    // round up to the hour (9.00).
    struct Figures
    {
        // Which figure is typed, what the editor should show after that, and employee 1's hours as
        // stored.
        const char *typed, *shown, *empHours;
    };
    // Typed hours: 7 × 142.50 = 997.50, taxed at 7.75 % = 77.31, and the employee's hours follow
    // the typed 7. A typed amount: 412.34, whose tax is 31.96. A typed tax: 33.00 on the worked
    // 1,175.63. In the last two cases the employee's hours stay at the pair's 8:10.
    const Figures asTyped[] = {{"hours", "7.00 997.50 77.31", "7.0000"},
                               {"amount", "8.25 412.34 31.96", "8.1667"},
                               {"tax", "8.25 1,175.63 33.00", "8.1667"}};
    // The figures the pair gives with nothing typed: 8.25 × 142.50 = 1,175.625, rounded to
    // 1,175.63, taxed at 91.11.
    const QString worked = "8.25 1,175.63 91.11";
    // The stored string drops the grouping commas, since stored amounts print without them, and
    // appends the employee's hours.
    const auto stored = [](const QString &shown, const char *empHours) {
        return QString(shown).remove(',') + " " + empHours;
    };
    // Every figure and action is run on a new log and on a saved log opened again.
    for (const bool existing : {false, true}) {
        for (const Figures &f : asTyped) {
            const QString name = QString(existing ? "existing" : "new") + ", " + f.typed + " typed, ";
            const auto row = [&](const char *action) { return qPrintable(name + action); };
            // OK keeps the typed figure in the stored row.
            QTest::newRow(row("OK")) << existing << f.typed << "ok" << QStringList() << QString(f.shown)
                                     << stored(f.shown, f.empHours);
            // A new log is asked about and not stored; an opened one left
            // alone closes without a question, as it was.
            QTest::newRow(row("Cancel")) << existing << f.typed << "cancel"
                                         << (existing ? QStringList() : QStringList{"Discard Changes?"})
                                         << QString(f.shown) << (existing ? stored(f.shown, f.empHours) : QString());
            // Only an opened log can be changed and cancelled. It shows 5 × 142.50 = 712.50, with
            // tax 55.22, before Cancel and Yes; the stored row still holds what was saved first.
            if (existing)
                QTest::newRow(row("hours changed, Cancel and Yes"))
                    << existing << f.typed << "change and cancel" << QStringList{"Discard Changes?"}
                    << "5.00 712.50 55.22" << stored(f.shown, f.empHours);
            // Opening the client list and leaving it is no change of client, so the typed figure
            // stays.
            QTest::newRow(row("the client list opened and left"))
                << existing << f.typed << "list" << QStringList() << QString(f.shown) << stored(f.shown, f.empHours);
            // Tabbing through employee and client without changing them keeps the typed figure.
            QTest::newRow(row("Tab through employee and client"))
                << existing << f.typed << "tab" << QStringList() << QString(f.shown) << stored(f.shown, f.empHours);
            // The start/stop dialog opened and closed with OK on the same pair keeps the typed
            // figure.
            QTest::newRow(row("the start/stop times opened and OK unchanged"))
                << existing << f.typed << "times" << QStringList() << QString(f.shown) << stored(f.shown, f.empHours);
            // Another client and the first again: its rate, tax rate and
            // rounding of the pairs, whatever was typed.
            QTest::newRow(row("another client picked and the first picked back"))
                << existing << f.typed << "client" << QStringList() << worked << stored(worked, "8.1667");
            // Marco's rounding code: the hours are worked out again from the
            // pairs; an amount or tax typed over hours that come out the
            // same stays.
            const QString afterCode = QString(f.typed) == QLatin1String("hours") ? worked : QString(f.shown);
            // Employee 2's code rounds up to the hour, so the employee's hours become 9.0000.
            // Typed hours give way to the pair's 8.25; a typed amount or tax stays, as the billed
            // hours come out at 8.25 either way.
            QTest::newRow(row("another employee's rounding code"))
                << existing << f.typed << "code" << QStringList() << afterCode << stored(afterCode, "9.0000");
        }
    }
}

// Hours, an amount or a tax typed over what a log's start/stop pairs give
// stay as typed, in a new log and in one opened again, until the pairs,
// the client, the employee or a rounding code change.
void TestTimeLogForms::typedFiguresOutliveTheirPairs()
{
    QFETCH(bool, existing);
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(QStringList, asked);
    QFETCH(QString, shown);
    QFETCH(QString, stored);
    // Client 3 bills 142.50 with rounding code 4 for the test's duration.
    const ClientTerms granite(db(), 3, 142.50, 4);
    const double taxRate = m_kvacct->TaxRate;
    const QVariant taxable = db().scalar("SELECT Taxable FROM Clients WHERE ID = 3");
    const QVariant marcosCode = db().scalar("SELECT RoundingFlag FROM Employee WHERE ID = 2");
    const auto restore = qScopeGuard([&] {
        m_kvacct->TaxRate = taxRate;
        db().exec("UPDATE Clients SET Taxable = ? WHERE ID = 3", {taxable});
        db().exec("UPDATE Employee SET RoundingFlag = ? WHERE ID = 2", {marcosCode});
    });
    // The data module's tax rate is set directly, and client 3 is made taxable.
    m_kvacct->TaxRate = 7.75;
    db().exec("UPDATE Clients SET Taxable = 1 WHERE ID = 3");
    // Employee 2 gets rounding code 6.
    db().exec("UPDATE Employee SET RoundingFlag = 6 WHERE ID = 2");

    ScriptedMessages box;
    const auto figures = [](const TEditBillingTimeForm &f) {
        return f.NoHoursEdit->text() + " " + f.BillingAmtEdit->text() + " " + f.BillingTaxAmtEdit->text();
    };
    // Pairs typed and the figure typed over them, in a new log.
    const auto enterFigures = [&](TEditBillingTimeForm &f) {
        // QVERIFY inside this lambda returns from the lambda only; the callers wrap or sequence it
        // accordingly.
        QVERIFY(clicks::activate(&f));
        QVERIFY(clicks::chooseItem(f.CltIDCombo, "Granite Ridge Stone Co."));
        QVERIFY(clicks::click(f.StartStopTimesBtn)); // the runner types the pair
        QVERIFY(clicks::activate(&f));
        // The pair gives 8.25 hours, 1,175.63 and 91.11 before anything is typed.
        QCOMPARE(figures(f), regional("8.25 1,175.63 91.11"));
        // Hours can be typed as they are; the amount and the tax need the override first.
        if (typed != "hours")
            QVERIFY(clicks::click(f.BillingOverrideCheckBox));
        QLineEdit *edit = typed == "hours" ? f.NoHoursEdit : typed == "amount" ? f.BillingAmtEdit : f.BillingTaxAmtEdit;
        QVERIFY(clicks::typeInto(edit, regional(typed == "hours" ? "7" : typed == "amount" ? "412.34" : "33")));
        clicks::tab();
    };
    const auto act = [&](TEditBillingTimeForm &f) {
        if (action == "list") {
            // The client list opened and left with Escape.
            QVERIFY(openListAndLeaveIt(f.CltIDCombo));
        } else if (action == "tab") {
            // Shift+Tab back to the employee list, then two Tabs forward; the focus passes the
            // client and lands on the project list.
            QVERIFY(tabBackToAndOn(f.EmpIdCombo, 2));
            QCOMPARE(clicks::focused(), static_cast<QWidget *>(f.JobIDCombo));
        } else if (action == "times") {
            QVERIFY(clicks::click(f.StartStopTimesBtn)); // the runner presses OK
            QVERIFY(clicks::activate(&f));
        } else if (action == "client") {
            QVERIFY(clicks::chooseItem(f.CltIDCombo, "Harbor Lumber & Supply"));
            // On the other client the same pair bills 742.50, which is 8.25 × 90.00.
            QCOMPARE(f.BillingAmtEdit->text(), regional("742.50"));
            QVERIFY(clicks::chooseItem(f.CltIDCombo, "Granite Ridge Stone Co."));
        } else if (action == "code") {
            // Picking employee 2 brings in that employee's rounding code.
            QVERIFY(clicks::chooseItem(f.EmpIdCombo, "Marco Reyes"));
        } else if (action == "change and cancel") {
            // Only the "change and cancel" action types new hours, then leaves the field.
            QVERIFY(clicks::typeInto(f.NoHoursEdit, "5"));
            clicks::tab();
        }
    };
    QString shownAtEnd;
    const auto finish = [&](TEditBillingTimeForm &f) {
        shownAtEnd = figures(f);
        // Matches both "cancel" and "change and cancel".
        if (action.contains("cancel")) {
            // An answer is queued only where a question is expected, so an unexpected question
            // goes unanswered and shows up in the box list.
            if (!asked.isEmpty())
                box.queue(QMessageBox::Yes);
            QVERIFY(clicks::click(f.CancelBtn));
        } else {
            QVERIFY(clicks::click(f.OkBtn));
        }
    };
    // The start/stop dialog: the pair typed into a new log; opened again,
    // it shows the pair and is left with OK unchanged.
    QString pairsShown;
    // Handles the start/stop dialog for every session: an empty dialog gets the pair typed, and
    // one that opens on the pair is recorded and closed with OK.
    const auto times = [&](TEnterStartStopTimesForm *t) {
        QVERIFY(clicks::activate(t));
        // " total " is what shownPairs gives for a dialog with no time and a blank total, which
        // marks a new log.
        if (shownPairs(t) == " total ") {
            typePairs(t, {"0800", "1610"});
            return;
        }
        pairsShown = shownPairs(t);
        QVERIFY(clicks::click(t->OkBtn));
    };

    QString shownAtSave;
    {
        TEditBillingTimeForm form(*m_kvacct);
        ui::ScopedModalRunner runner([&](QDialog *d) {
            if (auto *t = qobject_cast<TEnterStartStopTimesForm *>(d)) {
                times(t);
                return d->result();
            }
            enterFigures(form);
            // A new log runs the action and finish in this session; a log to be opened again is
            // first saved as entered.
            if (!existing) {
                act(form);
                finish(form);
            } else {
                // The figures at the first save, compared with what the log shows when it is
                // opened again.
                shownAtSave = figures(form);
                [&] { QVERIFY(clicks::click(form.OkBtn)); }();
            }
            return form.result();
        });
        form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    }
    // The second session opens the saved log and runs the action and finish there.
    if (existing) {
        QCOMPARE(timeLogCount(), 1);
        TEditBillingTimeForm form(*m_kvacct);
        QString shownAtOpen;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            if (auto *t = qobject_cast<TEnterStartStopTimesForm *>(d)) {
                times(t);
                return d->result();
            }
            [&] { QVERIFY(clicks::activate(&form)); }();
            shownAtOpen = figures(form);
            act(form);
            finish(form);
            return form.result();
        });
        // Opens the only log in the table.
        form.EditTimeLog(int(lastLog().integer("ID")), "Granite Ridge");
        // Opened, it shows what it was saved with.
        QCOMPARE(shownAtOpen, shownAtSave);
    }
    // The opened dialog showed the stored pair, 8:10 long.
    if (action == "times")
        QCOMPARE(pairsShown, QString("08:00-16:10=08:10 total 08:10"));
    QCOMPARE(texts(box), asked);
    QCOMPARE(shownAtEnd, regional(shown));
    // An empty stored column is the Cancel on a new log: nothing saved.
    if (stored.isEmpty()) {
        QCOMPARE(timeLogCount(), 0);
        return;
    }
    QCOMPARE(timeLogCount(), 1);
    const Record r = lastLog();
    // Hours with two decimals and employee hours with four, matching the data's stored strings.
    const QString got = QString::number(r.real("NoHours"), 'f', 2) + " " + r.money("BillingAmt").toPlainText(2) + " "
                        + r.money("BillingTaxAmt").toPlainText(2) + " " + QString::number(r.real("EmpNoHours"), 'f', 4);
    QCOMPARE(got, stored);
    // The billed copies are what the log holds.
    QCOMPARE(r.real("NoHoursBilled"), r.real("NoHours"));
    // The billed copies hold the same amount and tax as the log.
    QCOMPARE(r.money("AmtBilled"), r.money("BillingAmt"));
    QCOMPARE(r.money("TaxAmtBilled"), r.money("BillingTaxAmt"));
    // The pair itself stays 08:00-16:10 through every action.
    QCOMPARE(storedPairs(r), QString("08:00-16:10"));
    // Only the employee action moves the log to employee 2; the client is client 3 in every row.
    QCOMPARE(r.id("EmpID"), action == "code" ? 2 : 1);
    QCOMPARE(r.id("CltID"), 3);
}

// ---- the dialog that logs a stopped timer ----

void TestTimeLogForms::timerLogOpensWithTheTimersHours_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<double>("hours");
    // Client 1 rounds to the next quarter hour; a run of N seconds is N
    // seconds, every started minute counting.
    QTest::newRow("45 s") << qint64(45) << "00:01" << 0.25;
    // 3600 s is one hour exactly, which needs no rounding.
    QTest::newRow("3600 s") << qint64(3600) << "01:00" << 1.0;
    // 90 minutes is already on a quarter hour.
    QTest::newRow("5400 s") << qint64(5400) << "01:30" << 1.5;
    // 5401 s starts a 91st minute: 01:31, which rounds up to 1.75.
    QTest::newRow("5401 s") << qint64(5401) << "01:31" << 1.75;
}

void TestTimeLogForms::timerLogOpensWithTheTimersHours()
{
    QFETCH(qint64, seconds);
    QFETCH(QString, duration);
    QFETCH(double, hours);
    TEditBillingTimeFromTimerForm form(*m_kvacct);
    ScriptedMessages box;
    QString shownDuration, shownHours;
    ui::ScopedModalRunner runner([&](QDialog *) {
        shownDuration = form.DurationEdit->text();
        shownHours = form.NoHoursEdit->text();
        form.OkBtn->click();
        return form.result();
    });
    const QDateTime stop(QDate(2009, 3, 5), QTime(11, 0));
    // The start is stop minus the run, so both times cover exactly `seconds`.
    form.NewTimeLogFromTimer(1, 1, 0, 0, "Timer work", seconds, stop.addSecs(-seconds), stop);
    // The timer's dialog is titled as a new log.
    QCOMPARE(form.windowTitle(), QString("New Time Log"));
    QCOMPARE(shownDuration, duration);
    // The hours show with two decimals in the running locale.
    QCOMPARE(shownHours, regional(QString::number(hours, 'f', 2)));
    QCOMPARE(box.count(), 0);
    const Record r = lastLog();
    QCOMPARE(r.real("NoHours"), hours);
    QCOMPARE(r.text("Descr"), QString("Timer work"));
    // The log is dated today, not with the timer's stop date.
    QCOMPARE(r.date("LogDate"), QDate::currentDate());
}

void TestTimeLogForms::timerLogTypedHours_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<double>("hours");
    // 1:20 rounds up to 1:30 under client 1's quarter-hour code: 1.5.
    QTest::newRow("h:mm rounded by the client's code") << "1:20" << "" << 1.5;
    // A decimal is taken as typed: 1.2, with no rounding.
    QTest::newRow("decimal as typed") << "1.2" << "" << 1.2;
    // A refused text keeps the focus; mended to 0:50 it is saved as 1.0.
    QTest::newRow("minutes beyond 59 refused") << "1:75" << "Invalid Entry for Hours" << 1.0;
    // "1,5" uses the group separator as a decimal and is refused, as in the editor.
    QTest::newRow("group separator as a decimal refused") << "1,5" << "Invalid Entry for Hours" << 1.0;
    QTest::newRow("hours whose amount cannot be held refused") << "1000000000000000" << MoneyRangeError().message()
                                                               << 1.0;
}

void TestTimeLogForms::timerLogTypedHours()
{
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(double, hours);
    // Only the typed text is made regional; the mending "0:50" needs no conversion.
    typed = regional(typed);
    TEditBillingTimeFromTimerForm form(*m_kvacct);
    ScriptedMessages box;
    QWidget *focusAfterTab = nullptr;
    QString shownAfterTab;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&form)); }();
        [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, typed)); }();
        clicks::tab();
        focusAfterTab = clicks::focused();
        shownAfterTab = form.NoHoursEdit->text();
        // On a refusal, 0:50 is typed over the refused text; it rounds up to a quarter hour to
        // give 1.0.
        if (!message.isEmpty())
            [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, "0:50")); }();
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        return form.result();
    });
    // 600 seconds with no start or stop time; the typed hours replace the timer's.
    form.NewTimeLogFromTimer(1, 1, 0, 0, QString(), 600, QDateTime(), QDateTime());
    QCOMPARE(texts(box), message.isEmpty() ? QStringList() : QStringList{message});
    if (message.isEmpty()) {
        // Taken text moves the focus on and shows as the rounded or typed hours with two decimals.
        QVERIFY(focusAfterTab != form.NoHoursEdit);
        QCOMPARE(shownAfterTab, regional(QString::number(hours, 'f', 2)));
    } else {
        QCOMPARE(focusAfterTab, form.NoHoursEdit);
        // Refused text stays exactly as typed, with the focus kept.
        QCOMPARE(shownAfterTab, typed);
    }
    QCOMPARE(form.result(), int(QDialog::Accepted));
    QCOMPARE(lastLog().real("NoHours"), hours);
}

void TestTimeLogForms::timerLogStartStopTimes_data()
{
    QTest::addColumn<bool>("tracking");
    QTest::addColumn<int>("empId");
    QTest::addColumn<QString>("message");
    QTest::newRow("tracking on") << true << 1 << "";
    QTest::newRow("tracking off") << false << 1 << "";
    // Employee 0 is refused at OK, and nothing is stored.
    QTest::newRow("no employee") << false << 0 << "Please select an Employee";
}

void TestTimeLogForms::timerLogStartStopTimes()
{
    QFETCH(bool, tracking);
    QFETCH(int, empId);
    QFETCH(QString, message);
    // Tracking decides whether the timer's times are stored as the first pair.
    m_kvacct->TrackStartStopTimes = tracking;
    TEditBillingTimeFromTimerForm form(*m_kvacct);
    ScriptedMessages box;
    ui::ScopedModalRunner runner([&](QDialog *) {
        form.OkBtn->click();
        return form.result();
    });
    // A run from 09:15:20 to 09:45:20, seconds included.
    form.NewTimeLogFromTimer(empId, 1, 0, 0, "Run", 1800, QDateTime(QDate(2009, 3, 5), QTime(9, 15, 20)),
                             QDateTime(QDate(2009, 3, 5), QTime(9, 45, 20)));
    QCOMPARE(texts(box), message.isEmpty() ? QStringList() : QStringList{message});
    // The refused row stops here, with nothing stored.
    if (!message.isEmpty()) {
        QCOMPARE(timeLogCount(), 0);
        return;
    }
    const Record r = lastLog();
    // With tracking the times are stored to the second; without it both stay null.
    QCOMPARE(r.time("StartTime"), tracking ? QTime(9, 15, 20) : QTime());
    QCOMPARE(r.time("EndTime"), tracking ? QTime(9, 45, 20) : QTime());
}

void TestTimeLogForms::timerLogCancelStoresNothing()
{
    TEditBillingTimeFromTimerForm form(*m_kvacct);
    ScriptedMessages box;
    // Answers the "Discard Changes?" raised by Cancel on the timer's new log.
    box.queue(QMessageBox::Yes);
    ui::ScopedModalRunner runner([&](QDialog *) {
        form.CancelBtn->click();
        return form.result();
    });
    form.NewTimeLogFromTimer(1, 1, 0, 0, "Run", 1800, QDateTime(), QDateTime());
    // The timer's dialog counts as changed from the start, so Cancel asks even with nothing typed.
    QCOMPARE(texts(box), QStringList{"Discard Changes?"});
    QCOMPARE(timeLogCount(), 0);
}

void TestTimeLogForms::timerLogShowsTheAmountItStores_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<int>("roundingFlag");
    QTest::addColumn<QString>("hours"); // shown as the dialog opens, and stored
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("tax");
    // The client bills 140.00 an hour, taxed at 8.125 %: the hours are the
    // minutes / 60, the amount is worked out from them, and they show with
    // the decimals at which they times 140.00 are that amount (0.0333 would
    // give 4.66, 0.8333 116.66, 0.1667 23.34).
    QTest::newRow("2 minutes, no rounding") << qint64(120) << 0 << "0.03333" << "4.67" << "0.38";
    // 50 minutes is 0.83333 h: × 140.00 = 116.667, billed 116.67; tax 8.125 % = 9.479, shown 9.48.
    // Four decimals would have given 116.66.
    QTest::newRow("50 minutes, no rounding") << qint64(3000) << 0 << "0.83333" << "116.67" << "9.48";
    // 7 minutes rounds up to 10 = 0.16667 h: 23.333, billed 23.33; tax 1.896, shown 1.90.
    QTest::newRow("7 minutes to the next 5") << qint64(420) << 2 << "0.16667" << "23.33" << "1.90";
    // 45 s is one started minute, rounded up to 0.25 h: 35.00; tax 2.84375, shown 2.84.
    QTest::newRow("45 s to the next quarter hour") << qint64(45) << 4 << "0.25" << "35.00" << "2.84";
}

void TestTimeLogForms::timerLogShowsTheAmountItStores()
{
    QFETCH(qint64, seconds);
    QFETCH(int, roundingFlag);
    QFETCH(QString, hours);
    QFETCH(QString, amount);
    QFETCH(QString, tax);
    // The three client settings are read together and put back together by the guard.
    const Record client = *db().queryOne("SELECT BillingRate, RoundingFlag, Taxable FROM Clients WHERE ID = 1");
    const double taxRate = m_kvacct->TaxRate;
    const auto restore = qScopeGuard([&] {
        db().exec("UPDATE Clients SET BillingRate = ?, RoundingFlag = ?, Taxable = ? WHERE ID = 1",
                  {client.value("BillingRate"), client.value("RoundingFlag"), client.value("Taxable")});
        m_kvacct->TaxRate = taxRate;
    });
    // Sets the row's rounding code on client 1, with 140.00 and taxable.
    db().exec("UPDATE Clients SET BillingRate = 140, RoundingFlag = ?, Taxable = 1 WHERE ID = 1", {roundingFlag});
    m_kvacct->TaxRate = 8.125;

    TEditBillingTimeFromTimerForm form(*m_kvacct);
    ScriptedMessages box;
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&form)); }();
        // Read as the dialog opens, before any input.
        shown << form.NoHoursEdit->text() << form.BillingAmtEdit->text() << form.BillingTaxAmtEdit->text();
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        return form.result();
    });
    const QDateTime stop(QDate(2009, 3, 5), QTime(11, 0));
    form.NewTimeLogFromTimer(1, 1, 0, 0, "Call", seconds, stop.addSecs(-seconds), stop);
    QCOMPARE(shown, regional(QStringList{hours, amount, tax}));
    QCOMPARE(box.count(), 0);
    const Record r = lastLog();
    // FormatHoursAt picks the decimals at which the stored hours times the stored rate give the
    // stored amount; they must match what the dialog showed.
    QCOMPARE(FormatHoursAt(r.real("NoHours"), r.real("BillingRate"), r.money("BillingAmt")), regional(hours));
    // Whole minutes: the hours stored are those minutes / 60 exactly.
    const double minutes = r.real("NoHours") * 60;
    // The stored hours are whole minutes over 60, not the shown figure read back.
    QVERIFY2(qAbs(minutes - std::round(minutes)) < 1e-9, qPrintable(r.value("NoHours").toString()));
    QCOMPARE(r.money("BillingAmt").toPlainText(2), amount);
    QCOMPARE(r.money("BillingTaxAmt").toPlainText(2), tax);
    QCOMPARE(r.money("AmtBilled").toPlainText(2), amount);
    QCOMPARE(r.money("TaxAmtBilled").toPlainText(2), tax);
}

void TestTimeLogForms::figuresAreUsedAsShown_data()
{
    QTest::addColumn<bool>("timer");     // the dialog that logs a timer, else the editor
    QTest::addColumn<QString>("field");  // typed into: NoHours, BillingRate or BillingTaxRate
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("shown");  // after Tab
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("amount"); // shown, stored and printed
    QTest::addColumn<QString>("tax");
    // Client 1 bills 90.00 an hour, untaxed, and rounds minutes up to the
    // quarter hour; where the rate is typed the editor's hours are 8.25, the
    // timer's 5400 seconds give 1.50.
    QTest::newRow("rate with three decimals") << false << "BillingRate" << "12.345" << "12.345" << 12.345
                                              << "101.85" << "0.00";
    // Five decimals are cut to four: 12.3457 × 8.25 = 101.852, billed 101.85.
    QTest::newRow("rate with five decimals keeps four")
        << false << "BillingRate" << "12.34567" << "12.3457" << 12.3457 << "101.85" << "0.00";
    // One decimal shows as two (12.50): 12.5 × 8.25 = 103.125, billed 103.13.
    QTest::newRow("rate with one decimal") << false << "BillingRate" << "12.5" << "12.50" << 12.5 << "103.13"
                                           << "0.00";
    // 8.25 × 90.00 = 742.50, taxed at 8.875 % = 65.896875, shown 65.90.
    QTest::newRow("tax rate with three decimals") << false << "BillingTaxRate" << "8.875" << "8.875" << 8.875
                                                  << "742.50" << "65.90";
    // On the timer, 1.50 h × 12.345 = 18.5175, billed 18.52.
    QTest::newRow("timer: rate with three decimals") << true << "BillingRate" << "12.345" << "12.345" << 12.345
                                                     << "18.52" << "0.00";
    // On the timer, 1.50 h × 90.00 = 135.00, taxed at 8.875 % = 11.98.
    QTest::newRow("timer: tax rate with three decimals") << true << "BillingTaxRate" << "8.875" << "8.875" << 8.875
                                                         << "135.00" << "11.98";
    // Typed hours are taken as typed and show the decimals they carry:
    // 1.234 h at 90.00 are billed 111.06 and show 1.234.
    QTest::newRow("hours with three decimals") << false << "NoHours" << "1.234" << "1.234" << 1.234 << "111.06"
                                               << "0.00";
    // 1.235 × 90.00 = 111.15; the third decimal is kept, not rounded to two.
    QTest::newRow("hours with a half beyond two decimals") << false << "NoHours" << "1.235" << "1.235" << 1.235
                                                           << "111.15" << "0.00";
    // -0.125 × 90.00 = -11.25, with the sign and all three decimals kept.
    QTest::newRow("negative hours with three decimals") << false << "NoHours" << "-0.125" << "-0.125" << -0.125
                                                        << "-11.25" << "0.00";
    // 0.25 × 90.00 = 22.50.
    QTest::newRow("quarter hours stand") << false << "NoHours" << "0.25" << "0.25" << 0.25 << "22.50" << "0.00";
    // 0.1 shows with two decimals, as 0.10: 9.00.
    QTest::newRow("tenths stand") << false << "NoHours" << "0.1" << "0.10" << 0.1 << "9.00" << "0.00";
    // The timer's dialog takes typed hours as the editor does: 1.234 × 90.00 = 111.06.
    QTest::newRow("timer: hours with three decimals") << true << "NoHours" << "1.234" << "1.234" << 1.234
                                                      << "111.06" << "0.00";
    // 1.999 × 90.00 = 179.91; no rounding up to 2.
    QTest::newRow("timer: hours a thousandth short of two") << true << "NoHours" << "1.999" << "1.999" << 1.999
                                                            << "179.91" << "0.00";
}

void TestTimeLogForms::figuresAreUsedAsShown()
{
    QFETCH(bool, timer);
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, shown);
    QFETCH(double, stored);
    QFETCH(QString, amount);
    QFETCH(QString, tax);
    std::unique_ptr<TEditBillingTimeForm> form(timer ? new TEditBillingTimeFromTimerForm(*m_kvacct)
                                                     : new TEditBillingTimeForm(*m_kvacct));
    TEditBillingTimeForm &f = *form;
    // Hours rows type into the hours; rate rows type into the rate or the tax rate.
    const bool hours = field == "NoHours";
    QLineEdit *edit = hours ? f.NoHoursEdit : field == "BillingTaxRate" ? f.BillingTaxRateEdit : f.BillingRateEdit;
    ScriptedMessages box;
    QStringList afterTab;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&f)); }();
        if (!timer)
            pick(f.CltIDCombo, 1);
        // Rate rows need hours first: the editor gets 8.25 typed, and the timer already has 1.50
        // from its 5400 s. The override then unlocks the rate fields.
        if (!hours) {
            if (!timer) {
                [&] { QVERIFY(clicks::typeInto(f.NoHoursEdit, regional("8.25"))); }();
                clicks::tab();
            }
            [&] { QVERIFY(clicks::click(f.BillingOverrideCheckBox)); }();
        }
        [&] { QVERIFY(clicks::typeInto(edit, regional(typed))); }();
        clicks::tab();
        // After Tab: the typed field as formatted, the amount, and the tax.
        afterTab << edit->text() << f.BillingAmtEdit->text() << f.BillingTaxAmtEdit->text();
        [&] { QVERIFY(clicks::click(f.OkBtn)); }();
        return f.result();
    });
    if (timer) {
        const QDateTime stop(QDate(2009, 3, 5), QTime(11, 0));
        // 5400 seconds ending at 11:00.
        static_cast<TEditBillingTimeFromTimerForm &>(f).NewTimeLogFromTimer(1, 1, 0, 0, "Run", 5400,
                                                                            stop.addSecs(-5400), stop);
    } else {
        f.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    }
    QCOMPARE(texts(box), QStringList());
    QCOMPARE(afterTab, regional(QStringList{shown, amount, tax}));
    const Record r = lastLog();
    // The billed copy that must match the typed field.
    const QString copy = hours ? "NoHoursBilled" : field == "BillingTaxRate" ? "TaxRateBilled" : "RateBilled";
    QCOMPARE(r.real(field), stored);
    QCOMPARE(r.real(copy), stored);
    // Typed hours are copied to the employee's hours and to the hours paid.
    if (hours) {
        QCOMPARE(r.real("EmpNoHours"), stored);
        QCOMPARE(r.real("EmpHoursPaid"), stored);
    }
    QCOMPARE(r.money("BillingAmt").toPlainText(2), amount);
    QCOMPARE(r.money("AmtBilled").toPlainText(2), amount);
    QCOMPARE(r.money("BillingTaxAmt").toPlainText(2), tax);
    // Whatever was typed, the amount is the shown hours times the shown rate,
    // and the employee's the shown hours times the employee's shown rate.
    const auto shownTimes = [&](const char *hoursField, const char *rateField) {
        // Parses the shown hours and rate back as a person would read them, then multiplies. The
        // product must equal the stored amount to four decimals, for the client and the employee
        // alike.
        return ExtendAmount(TypedNumber(FormatHours(r.real(hoursField))), TypedRate(FormatRate(r.real(rateField))))
            .toPlainText(4);
    };
    QCOMPARE(shownTimes("NoHours", "BillingRate"), r.money("BillingAmt").toPlainText(4));
    QCOMPARE(shownTimes("EmpNoHours", "EmpRate"), r.money("EmpAmt").toPlainText(4));

    // Printed with the hours and the rate it was worked out from, side by
    // side on the row.
    TTimeDM timeDM(*m_kvacct);
    // Loads the logs into a time data module for the report, ordered by LogDate.
    timeDM.SelectTimeLogs(0, 0, 0, QDate(), QDate(), false, false, true, "LogDate");
    std::unique_ptr<TTimeLogsRptForm> report(TTimeLogsRptForm::Create(0, nullptr));
    // The sink is not passed to PrintTimeLogs; the test relies on it catching the report printed
    // while it exists.
    TCaptureSink sink;
    report->PrintTimeLogs(&timeDM);
    QCOMPARE(sink.reports.size(), 1);
    QStringList printed;
    // Gathers the printed text of every page into one list.
    for (int p = 1; p <= sink.last().pageCount; ++p)
        printed += sink.last().texts(p);
    // Hours, rate and amount as three adjacent pieces of text on the printed row. The rate is the
    // typed one only when the rate itself was typed.
    const QStringList row{hours ? regional(shown) : FormatHours(r.real("NoHours")),
                          regional(field == "BillingRate" ? shown : "90.00"), regional(amount)};
    // Hours of more than two decimals on the listing are the listing's own
    // tests' to check.
    const double cents = r.real("NoHours") * 100;
    // The run is looked for only when the hours are whole hundredths: 0.25 × 100 = 25 is checked,
    // while 1.234 × 100 = 123.4 is skipped.
    if (qAbs(cents - std::round(cents)) < 1e-9)
        QVERIFY2(containsRun(printed, row), qPrintable(printed.join(" | ")));
}

void TestTimeLogForms::workedExamplesAreStoredExactly_data()
{
    QTest::addColumn<QString>("entry"); // "typed", "start/stop" or "timer"
    QTest::addColumn<QString>("input"); // typed hours; "hhmm hhmm" pairs; a timer's seconds
    QTest::addColumn<int>("code");      // the client's and the employee's rounding code
    QTest::addColumn<double>("hours");  // stored, to bill and to pay
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("amount"); // at client 1's 90.00, shown and stored
    // Decimal hours are taken as typed.
    QTest::newRow("typed 1.234") << "typed" << "1.234" << 4 << 1.234 << "1.234" << "111.06";
    // 8.25 is already a quarter hour: 742.50.
    QTest::newRow("typed 8.25") << "typed" << "8.25" << 4 << 8.25 << "8.25" << "742.50";
    // 0.5 shows as 0.50: 45.00.
    QTest::newRow("typed 0.5") << "typed" << "0.5" << 4 << 0.5 << "0.50" << "45.00";
    // "h:mm", start/stop totals and timers are h + m / 60 after the code.
    QTest::newRow("1:02, No Rounding") << "typed" << "1:02" << 0 << 1 + 2 / 60.0 << "1.0333" << "93.00";
    // 1:02 rounds up to 1:05: 1.0833 × 90.00 = 97.50.
    QTest::newRow("1:02, Next 5 Minutes") << "typed" << "1:02" << 2 << 1 + 5 / 60.0 << "1.0833" << "97.50";
    // 1:02 rounds up to the next quarter hour: 1.25, 112.50.
    QTest::newRow("1:02, Next 1/4 Hour") << "typed" << "1:02" << 4 << 1.25 << "1.25" << "112.50";
    // 1:02 rounds up to the next hour: 2.00, 180.00.
    QTest::newRow("1:02, Next Hour") << "typed" << "1:02" << 6 << 2.0 << "2.00" << "180.00";
    // One unrounded minute: 1/60 h shows as 0.0167, billed 1.50.
    QTest::newRow("0:01, No Rounding") << "typed" << "0:01" << 0 << 1 / 60.0 << "0.0167" << "1.50";
    // 8:10 unrounded: 8.1667 × 90.00 = 735.00.
    QTest::newRow("08:00-16:10, No Rounding") << "start/stop" << "0800 1610" << 0 << 8 + 10 / 60.0 << "8.1667"
                                              << "735.00";
    // 8:10 is already a multiple of five minutes, so the code changes nothing.
    QTest::newRow("08:00-16:10, Next 5 Minutes") << "start/stop" << "0800 1610" << 2 << 8 + 10 / 60.0 << "8.1667"
                                                 << "735.00";
    // 8:10 rounds up to 8:15: 8.25, 742.50.
    QTest::newRow("08:00-16:10, Next 1/4 Hour") << "start/stop" << "0800 1610" << 4 << 8.25 << "8.25" << "742.50";
    // 8:10 rounds up to 9:00: 810.00.
    QTest::newRow("08:00-16:10, Next Hour") << "start/stop" << "0800 1610" << 6 << 9.0 << "9.00" << "810.00";
    // A timer counts every started minute.
    QTest::newRow("45 s, No Rounding") << "timer" << "45" << 0 << 1 / 60.0 << "0.0167" << "1.50";
    // 45 s is one started minute, rounded up to 5: 0.0833 h, billed 7.50.
    QTest::newRow("45 s, Next 5 Minutes") << "timer" << "45" << 2 << 5 / 60.0 << "0.0833" << "7.50";
    // The minute rounds up to a quarter hour: 22.50.
    QTest::newRow("45 s, Next 1/4 Hour") << "timer" << "45" << 4 << 0.25 << "0.25" << "22.50";
    // The minute rounds up to one hour: 90.00.
    QTest::newRow("45 s, Next Hour") << "timer" << "45" << 6 << 1.0 << "1.00" << "90.00";
    // 3599 s is 59 minutes 59 seconds; the started 60th minute makes one hour under every code.
    for (const int code : {0, 2, 4, 6})
        QTest::addRow("3,599 s, code %d", code) << "timer" << "3599" << code << 1.0 << "1.00" << "90.00";
    // 5400 s is exactly 90 minutes, on every boundary except the hour.
    QTest::newRow("5,400 s, No Rounding") << "timer" << "5400" << 0 << 1.5 << "1.50" << "135.00";
    QTest::newRow("5,400 s, Next 5 Minutes") << "timer" << "5400" << 2 << 1.5 << "1.50" << "135.00";
    QTest::newRow("5,400 s, Next 1/4 Hour") << "timer" << "5400" << 4 << 1.5 << "1.50" << "135.00";
    // Only the hour code rounds 1.5 up, to 2.00: 180.00.
    QTest::newRow("5,400 s, Next Hour") << "timer" << "5400" << 6 << 2.0 << "2.00" << "180.00";
}

void TestTimeLogForms::workedExamplesAreStoredExactly()
{
    QFETCH(QString, entry);
    QFETCH(QString, input);
    QFETCH(int, code);
    QFETCH(double, hours);
    QFETCH(QString, shown);
    QFETCH(QString, amount);
    // The same code for client 1 and employee 1, so billed and paid hours round alike.
    const RoundingCodes codes(db(), code);
    ScriptedMessages box;
    QStringList onScreen;
    // No change step; the look records the hours and amount twice, before and after the untyped
    // visit to the hours.
    enterLog(*m_kvacct, entry, input, {},
             [&](TEditBillingTimeForm &f) { onScreen << f.NoHoursEdit->text() << f.BillingAmtEdit->text(); });
    QCOMPARE(texts(box), QStringList());
    // Both looks must show the same two figures.
    QCOMPARE(onScreen, regional(QStringList{shown, amount, shown, amount}));
    QCOMPARE(timeLogCount(), 1);
    const Record r = lastLog();
    // Billed, employee and paid hours all equal the expected hours within 1e-9, printed to 17
    // digits on failure.
    for (const char *field : {"NoHours", "NoHoursBilled", "EmpNoHours", "EmpHoursPaid"})
        QVERIFY2(qAbs(r.real(field) - hours) < 1e-9,
                 qPrintable(QString("%1 is %2").arg(field).arg(r.real(field), 0, 'g', 17)));
    QCOMPARE(r.money("BillingAmt").toPlainText(2), amount);
    QCOMPARE(r.money("AmtBilled").toPlainText(2), amount);
    // The employee's amount is the employee's rate times the unrounded expected hours, rounded to
    // currency.
    QCOMPARE(r.money("EmpAmt"), RoundCurrency(ExtendAmount(r.real("EmpRate"), hours)));
}

void TestTimeLogForms::hoursMultiplyOutAtAnyRate_data()
{
    QTest::addColumn<QString>("entry");    // "typed", "start/stop" or "timer", as above
    QTest::addColumn<QString>("input");
    QTest::addColumn<double>("rate");      // the client's
    QTest::addColumn<QString>("typedRate"); // typed over it afterwards, when given
    QTest::addColumn<double>("hours");     // stored
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("amount");
    // No rounding. A minute shown as 0.0167 misses a cent at 95.00 (1.59 for
    // 1.58) and at 450.00, not at 97.00; 8 h 10 min as 8.1667 misses 3,675.00
    // at 450.00. The hours show the decimals that give the amount.
    QTest::newRow("45 s at 95.00") << "timer" << "45" << 95.0 << "" << 1 / 60.0 << "0.01667" << "1.58";
    // At 97.00 four decimals are enough: 0.0167 × 97.00 = 1.6199, which matches 97/60 = 1.6167,
    // both giving 1.62.
    QTest::newRow("45 s at 97.00") << "timer" << "45" << 97.0 << "" << 1 / 60.0 << "0.0167" << "1.62";
    // 450.00 typed later: 0.0167 × 450.00 would give 7.52, so the hours show 0.01667 (7.5015) for
    // the correct 7.50.
    QTest::newRow("45 s at 90.00, then 450 typed") << "timer" << "45" << 90.0 << "450" << 1 / 60.0 << "0.01667"
                                                   << "7.50";
    // 8.16667 × 450.00 = 3,675.0015, giving 3,675.00; four decimals would give 3,675.02.
    QTest::newRow("08:00-16:10 at 450.00") << "start/stop" << "0800 1610" << 450.0 << "" << 8 + 10 / 60.0
                                           << "8.16667" << "3,675.00";
    // A typed 0:01 at 450.00 shows five decimals for the same reason.
    QTest::newRow("0:01 at 450.00") << "typed" << "0:01" << 450.0 << "" << 1 / 60.0 << "0.01667" << "7.50";
    // Typed 8:10 at 90.00 needs four decimals; with 450.00 typed afterwards, the hours change to
    // five.
    QTest::newRow("8:10 at 90.00, then 450 typed") << "typed" << "8:10" << 90.0 << "450" << 8 + 10 / 60.0
                                                   << "8.16667" << "3,675.00";
}

// The hours beside the rate and amount on the editor and on the timer's
// dialog: their shown hours times the shown rate is the amount to the cent,
// and hours left as shown keep what they were worked out as.
void TestTimeLogForms::hoursMultiplyOutAtAnyRate()
{
    QFETCH(QString, entry);
    QFETCH(QString, input);
    QFETCH(double, rate);
    QFETCH(QString, typedRate);
    QFETCH(double, hours);
    QFETCH(QString, shown);
    QFETCH(QString, amount);
    // No rounding, so every row's hours are exact minutes over 60.
    const RoundingCodes codes(db(), 0);
    const QVariant clientRate = db().scalar("SELECT BillingRate FROM Clients WHERE ID = 1");
    const auto restore =
        qScopeGuard([&] { db().exec("UPDATE Clients SET BillingRate = ? WHERE ID = 1", {clientRate}); });
    // The client's rate for the row, restored by the guard above.
    db().exec("UPDATE Clients SET BillingRate = ? WHERE ID = 1", {rate});
    ScriptedMessages box;
    QStringList onScreen;
    // Runs as enterLog's change step; a row without a typed rate leaves the client's rate.
    const auto typeRate = [&](TEditBillingTimeForm &f) {
        if (typedRate.isEmpty())
            return;
        [&] { QVERIFY(clicks::click(f.BillingOverrideCheckBox)); }();
        [&] { QVERIFY(clicks::typeInto(f.BillingRateEdit, typedRate)); }();
        clicks::tab();
    };
    enterLog(*m_kvacct, entry, input, typeRate, [&](TEditBillingTimeForm &f) {
        onScreen << f.NoHoursEdit->text() << f.BillingRateEdit->text() << f.BillingAmtEdit->text();
        // Saves a picture of the screen under the row's tag, then checks the screen for any
        // problems screencheck reports.
        screencheck::savePicture(&f, QStringLiteral("HoursAtRate %1").arg(QTest::currentDataTag()));
        [&] { QCOMPARE(screencheck::problems(&f), QStringList()); }();
    });
    QCOMPARE(texts(box), QStringList());
    // The rate as the editor formats it, for the comparison of what was on screen.
    const QString shownRate = FormatRate(typedRate.isEmpty() ? rate : typedRate.toDouble());
    QCOMPARE(onScreen, (QStringList{regional(shown), shownRate, regional(amount), regional(shown), shownRate,
                                    regional(amount)}));
    const Record r = lastLog();
    // The stored hours are exact within 1e-12, not the shown figure.
    QVERIFY2(qAbs(r.real("NoHours") - hours) < 1e-12, qPrintable(QString::number(r.real("NoHours"), 'g', 17)));
    QCOMPARE(FormatAmount(r.money("BillingAmt")), regional(amount));
    // As a person reads them: the hours shown times the rate shown.
    QString digits = amount;
    QCOMPARE(ExtendAmount(shown.toDouble(), shownNumber(shownRate)).toPlainText(2), digits.remove(','));
}

void TestTimeLogForms::storedHoursStayAsStored_data()
{
    QTest::addColumn<double>("stored");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("amount"); // at a rate of 100.00 typed over the log's
    // 8.17 × 100.00 = 817.00.
    QTest::newRow("two decimals") << 8.17 << "8.17" << "817.00";
    // 1.234 × 100.00 = 123.40, with the third decimal kept on screen.
    QTest::newRow("three decimals") << 1.234 << "1.234" << "123.40";
    // 0.0125 × 100.00 = 1.25.
    QTest::newRow("four decimals") << 0.0125 << "0.0125" << "1.25";
}

// A log stored before keeps its hours: they show with their decimals, a new
// rate is worked out from them, and Save & More carries them over as they are.
void TestTimeLogForms::storedHoursStayAsStored()
{
    QFETCH(double, stored);
    QFETCH(QString, shown);
    QFETCH(QString, amount);
    // Stored at 90.00; the test overrides the rate with 100.00.
    const qint64 id = insertLog(db(), "Survey", stored, 90.0);
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    QStringList onScreen;
    ui::ScopedModalRunner runner([&](QDialog *) {
        [&] { QVERIFY(clicks::activate(&form)); }();
        // Read as the log opens, before anything is touched.
        onScreen << form.NoHoursEdit->text();
        [&] { QVERIFY(clicks::click(form.BillingOverrideCheckBox)); }();
        [&] { QVERIFY(clicks::typeInto(form.BillingRateEdit, "100")); }();
        clicks::tab();
        onScreen << form.BillingAmtEdit->text();
        // Save & More saves the opened log and starts a new one that carries the same hours and
        // amount.
        [&] { QVERIFY(clicks::click(form.SaveMoreBtn)); }();
        onScreen << form.NoHoursEdit->text() << form.BillingAmtEdit->text();
        // OK saves the carried entry as a second row.
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        return form.result();
    });
    form.EditTimeLog(int(id), "Survey");
    QCOMPARE(texts(box), QStringList());
    QCOMPARE(onScreen, regional(QStringList{shown, amount, shown, amount}));
    const RecordSet rows = db().query("SELECT * FROM TimeLog ORDER BY ID");
    QCOMPARE(rows.size(), 2);
    for (const Record &r : rows) {
        // Both rows keep the stored hours in every copy, and the amount worked from them.
        QCOMPARE(r.real("NoHours"), stored);
        QCOMPARE(r.real("NoHoursBilled"), stored);
        QCOMPARE(r.real("EmpNoHours"), stored);
        QCOMPARE(r.money("BillingAmt").toPlainText(2), amount);
        QCOMPARE(r.money("AmtBilled").toPlainText(2), amount);
    }
}

void TestTimeLogForms::flatRateTaskKeepsItsOwnLogsHours_data()
{
    QTest::addColumn<QStringList>("pairs"); // of the first log
    QTest::addColumn<QString>("typed");     // the second log's hours
    QTest::addColumn<bool>("nonHourly");    // the flat task's
    QTest::addColumn<QString>("firstShown");
    QTest::addColumn<double>("hours");      // of the third log, with the flat task
    QTest::addColumn<QString>("shown");
    QTest::addColumn<QString>("amount");
    // No rounding; the flat task's rate is 750.00. An hourly flat task bills
    // the log's own hours (6.5, carried over from the second log); one that
    // is not hourly bills one unit of its rate.
    const QStringList morning{"0810", "1152", "1305", "1413"};
    // 08:10-11:52 is 3:42 and 13:05-14:13 is 1:08, 4:50 in all = 4.8333. The hourly flat task
    // bills the third log's own 6.5 h: 6.5 × 750.00 = 4,875.00.
    QTest::newRow("4:50 of pairs, 6.5 typed, hourly flat task")
        << morning << "6.5" << false << "4.8333" << 6.5 << "6.50" << "4,875.00";
    // A flat task by the unit bills one unit: 1.00 × 750.00.
    QTest::newRow("4:50 of pairs, 6.5 typed, flat task by the unit")
        << morning << "6.5" << true << "4.8333" << 1.0 << "1.00" << "750.00";
    // An hour of pairs, with 2.50 typed on the second log: 2.5 × 750.00 = 1,875.00.
    QTest::newRow("an hour of pairs, 2.50 typed, hourly flat task")
        << QStringList{"0800", "0900"} << "2.50" << false << "1.00" << 2.5 << "2.50" << "1,875.00";
}

// Save & More twice, the first log from start/stop times, then a flat-rate
// task picked for the third: its hours are the ones on its screen, never
// the first log's total.
void TestTimeLogForms::flatRateTaskKeepsItsOwnLogsHours()
{
    QFETCH(QStringList, pairs);
    QFETCH(QString, typed);
    QFETCH(bool, nonHourly);
    QFETCH(QString, firstShown);
    QFETCH(double, hours);
    QFETCH(QString, shown);
    QFETCH(QString, amount);
    const RoundingCodes codes(db(), 0);
    // Adds task 20: billable, flat rate, at 750.00, with NonHourly taken from the row. The guard
    // below removes it.
    db().exec("INSERT INTO TaskCode (ID, Abbr, Descr, Taxable, Billable, Rate, NonHourly, FlatRate, UseAsDefaultDescr) "
              "VALUES (20, 'SURV', 'Site Survey', 'N', ?, 750, ?, ?, ?)",
              {true, nonHourly, true, false});
    const auto dropTask = qScopeGuard([&] { db().exec("DELETE FROM TaskCode WHERE ID = 20"); });
    TEditBillingTimeForm form(*m_kvacct);
    ScriptedMessages box;
    QString shownFirst, shownThird, amountThird;
    bool hoursLocked = false;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        [&] { QVERIFY(clicks::activate(d)); }();
        if (auto *times = qobject_cast<TEnterStartStopTimesForm *>(d)) {
            typePairs(times, pairs);
            return d->result();
        }
        pick(form.CltIDCombo, 1);
        [&] { QVERIFY(clicks::click(form.StartStopTimesBtn)); }();
        [&] { QVERIFY(clicks::activate(&form)); }();
        // The first log's hours as the pairs gave them.
        shownFirst = form.NoHoursEdit->text();
        [&] { QVERIFY(clicks::click(form.SaveMoreBtn)); }();
        // The second log's hours are typed over the carried total and saved without a Tab.
        [&] { QVERIFY(clicks::typeInto(form.NoHoursEdit, regional(typed))); }();
        [&] { QVERIFY(clicks::click(form.SaveMoreBtn)); }();
        // From the employee list, where Save & More leaves the focus, to
        // the task list.
        [&] { QCOMPARE(clicks::focused(), form.EmpIdCombo); }();
        // The third entry gets the flat task; its hours must come from this screen.
        [&] { QVERIFY(clicks::chooseItem(form.TaskIDCombo, "Site Survey")); }();
        shownThird = form.NoHoursEdit->text();
        // The hours are read-only under the flat task in every row.
        hoursLocked = form.NoHoursEdit->isReadOnly();
        amountThird = form.BillingAmtEdit->text();
        [&] { QVERIFY(clicks::click(form.OkBtn)); }();
        return form.result();
    });
    form.NewTimeLogForEmployee(1, QDate(2009, 3, 5));
    QCOMPARE(texts(box), QStringList());
    QCOMPARE(shownFirst, regional(firstShown));
    QCOMPARE(shownThird, regional(shown));
    QVERIFY(hoursLocked);
    QCOMPARE(amountThird, regional(amount));
    const RecordSet rows = db().query("SELECT * FROM TimeLog ORDER BY ID");
    QCOMPARE(rows.size(), 3);
    QCOMPARE(FormatHours(rows[0].real("NoHours")), regional(firstShown));
    QCOMPARE(rows[1].real("NoHours"), typed.toDouble());
    QCOMPARE(rows[2].id("TaskID"), 20);
    // The third log stores its own hours, never the first log's total.
    QCOMPARE(rows[2].real("NoHours"), hours);
    QCOMPARE(rows[2].money("BillingAmt").toPlainText(2), QString(amount).remove(','));
    QCOMPARE(rows[2].money("AmtBilled").toPlainText(2), QString(amount).remove(','));
}

// Builds the application object (a QApplication when the widgets module is linked) and runs each
// private slot as a test. Each _data slot feeds its rows to the slot of the same name without the
// suffix.
QTEST_MAIN(TestTimeLogForms)
#include "tst_timelogforms.moc"
