/*
 * Drives the project screens against a seeded test company and checks what each one shows, stores
 * or refuses. These screens are the project list, the project edit dialog, the notes dialog and
 * the notes printout. Each test builds a fresh SetupTestCompany, optionally changes its rows with
 * SQL, then opens a form. A ScopedModalRunner stands in for each modal dialog: its lambda fills in
 * the dialog and returns the result that the dialog's caller receives. ScriptedMessages records
 * every message box and answers each one with the next queued button, and the checks then read the
 * database, the recorded messages and the printout captured by TCaptureSink.
 */
#include "TestEngine.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "SetupTestCompany.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/print/CaptureSink.h"
#include "setup/JobNotes.h"
#include "setup/forms/EditJobsCommentsForm.h"
#include "setup/forms/EditJobsWithCurrencyForm.h"
#include "setup/forms/PrintJobCommentsForm.h"
#include "setup/forms/SetupJobsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using ui::ScriptedMessages;

// Stands in for the time-log editor: remembers what the project list asked.
class FakeTimeLogForm : public QDialog
{
    Q_OBJECT
public:
    // Static, so the arguments can still be read after the form that received them has been
    // destroyed; tests clear it first so an earlier call cannot pass for a new one.
    static inline QVariantList lastCall;
    // Q_INVOKABLE makes it reachable through Qt's meta-object system, so a caller holding only a
    // QObject can invoke it by name.
    Q_INVOKABLE void NewTimeLogForProject(int cltId, const QString &jobName, int jobId)
    {
        // Kept in call order (client, project name, project id) so a test can compare the whole
        // call against one QVariantList.
        lastCall = {cltId, jobName, jobId};
    }
};

namespace {

// Types into a bound edit the way leaving it hands the text over.
void type(QLineEdit *edit, const QString &text)
{
    // setText alone does not emit editingFinished, so the signal is emitted by hand to run the
    // handlers that copy the text into the record and recompute dependent fields.
    edit->setText(text);
    emit edit->editingFinished();
}

// Returns the text each row of the list's model gives for one field, in row order, as displayed:
// money comes back formatted, for example "1,235", and an empty value comes back as "".
QStringList listed(const TSetupJobsForm &list, const QString &field)
{
    QStringList out;
    const db::RecordTableModel *m = list.model();
    const int col = m->columnOf(field);
    for (int r = 0; r < m->rowCount(); ++r)
        out << m->data(m->index(r, col)).toString();
    return out;
}

QString said(const ScriptedMessages &m)
{
    // Joins the most recent message's title and text, for example "Confirm: Discard Changes?", so
    // one comparison checks both.
    return m.last().title + ": " + m.last().text;
}

} // namespace

class TestProjectForms : public QObject
{
    Q_OBJECT
private slots:
    void projectDatesTypedKeptOrRefused_data();
    void projectDatesTypedKeptOrRefused();
    // Skips every test in the class when no test server is available, since each test needs a
    // SetupTestCompany database.
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void listFollowsOpenOnlyAndTheDialog();
    void listSumsEachProjectsTime_data();
    void listSumsEachProjectsTime();
    void budgetFollowsHoursAndRate();
    void clickIntoAnEmptyDateAndType();
    void pickedClientGivesRateAndCurrency_data();
    void pickedClientGivesRateAndCurrency();
    void poNumberRule_data();
    void poNumberRule();
    void cancelAsksOnlyAfterChanges_data();
    void cancelAsksOnlyAfterChanges();
    void emptyListDoesNothingButLogTime();
    void logTimeNamesTheRowAndReselectsIt();
    void deleteProject_data();
    void deleteProject();
    void notesStamp_data();
    void notesStamp();
    void notesDialogStampsAndSaves();
    void projectNotFound();
    void notesPrintout();
    void notesOfThreePagesPrintOnThreePages();
};

void TestProjectForms::listFollowsOpenOnlyAndTheDialog()
{
    // Default regional settings for this scope, so numbers format with a comma thousands separator
    // and dates in month/day/year order.
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    // BillingAmt is stored in ten-thousandths: 12345678 is 1234.5678, which the list rounds and
    // shows as "1,235". With no time logs, the Actual column stays empty.
    c.db().exec("INSERT INTO Jobs (ID, CltID, JobName, BillingAmt) VALUES (30, 6, 'No Work Yet', 12345678)");
    TSetupJobsForm list(c.context(), false);
    list.show();
    // The list starts with only open projects shown.
    QVERIFY(list.OpenJobsCheckBox->isChecked());
    QCOMPARE(list.DataGrid->model()->headerData(0, Qt::Horizontal).toString(), "Client");
    QVERIFY(listed(list, "JobName").contains("No Work Yet"));
    const int newRow = int(listed(list, "JobName").indexOf("No Work Yet"));
    QCOMPARE(listed(list, "AmtBilled").at(newRow), "");
    QCOMPARE(listed(list, "BillingAmt").at(newRow), "1,235");

    // Close "Job Costing Reports" in its dialog.
    const int row = int(listed(list, "JobName").indexOf("Job Costing Reports"));
    // Selects the project's row so the edit link acts on it.
    list.DataGrid->setCurrentIndex(list.model()->index(row, 0));
    ScriptedMessages messages;
    // The dialog opened by the edit link gets ticked closed and is accepted through its OK
    // handler.
    ui::ScopedModalRunner runner([](QDialog *d) {
        auto *dialog = qobject_cast<TEditJobsWithCurrencyForm *>(d);
        dialog->ClosedCheckBox->setChecked(true);
        dialog->OkBtnClick();
        return d->result();
    });
    // The link must open exactly one dialog, and no message may appear anywhere in the flow.
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "editproject"));
    QCOMPARE(runner.count(), 1);
    // Once closed, the project drops out of the open-only list as soon as the dialog returns.
    QVERIFY(!listed(list, "JobName").contains("Job Costing Reports"));

    // Unticking open-only brings closed projects back, with their Closed column reading "Yes".
    list.OpenJobsCheckBox->click();
    const int closed = int(listed(list, "JobName").indexOf("Job Costing Reports"));
    QVERIFY(closed >= 0);
    QCOMPARE(listed(list, "Closed").at(closed), "Yes");
    QCOMPARE(messages.count(), 0);
}

using TimeItems = QVector<QPair<qint64, int>>;

void TestProjectForms::listSumsEachProjectsTime_data()
{
    // The project's time logs as (AmtBilled in ten-thousandths, Billed:
    // 1, 0 or -1 for never set); its expenses' amount; the Actual shown.
    QTest::addColumn<TimeItems>("time");
    // Amounts in ten-thousandths, like BillingAmt: 5000000 is 500.
    QTest::addColumn<qint64>("expenses");
    QTest::addColumn<QString>("actual");
    // With no time logs, Actual is empty even when expenses exist; a single zero-amount log shows
    // "0", not empty.
    QTest::newRow("no time") << TimeItems{} << qint64(0) << "";
    QTest::newRow("expenses only") << TimeItems{} << qint64(5000000) << "";
    // 1500000 + 2500000 = 4000000 ten-thousandths, shown as "400".
    QTest::newRow("only billed time") << TimeItems{{1500000, 1}, {2500000, 1}} << qint64(0)
                                      << "400";
    // Billed, unbilled and NULL-billed logs all count: 10000000 + 20000000 + 30000000 = 60000000,
    // shown as "6,000". The 7000000 of expenses adds nothing.
    QTest::newRow("billed, unbilled and never marked")
        << TimeItems{{10000000, 1}, {20000000, 0}, {30000000, -1}} << qint64(7000000) << "6,000";
    QTest::newRow("time of nothing") << TimeItems{{0, 0}} << qint64(0) << "0";
}

// Each open project shows the sum of all its time logs, billed or not, and
// nothing for expenses; the other projects' sums are not disturbed by its
// rows, and a time log of no project counts nowhere.
void TestProjectForms::listSumsEachProjectsTime()
{
    QFETCH(TimeItems, time);
    QFETCH(qint64, expenses);
    QFETCH(QString, actual);
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    // Lists the seeded company's Actual column before project 30 and its rows exist, as the
    // baseline the other rows must still match afterwards.
    const auto before = [&c] {
        TSetupJobsForm list(c.context(), false);
        return listed(list, "AmtBilled");
    }();
    c.db().exec("INSERT INTO Jobs (ID, CltID, JobName, BillingAmt) VALUES (30, 6, 'Measured', 0)");
    // Billed -1 in the data is written as SQL NULL, the "never set" case.
    for (const auto &[amt, billed] : time)
        c.db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, AmtBilled, Billed) VALUES (1, 6, 30, "
                    "'2008-12-10', ?, ?)",
                    {amt, billed < 0 ? QVariant() : QVariant(billed)});
    // Expense rows are only inserted when the row has an amount, so the "no time" row shows
    // nothing has to be measured.
    if (expenses != 0)
        c.db().exec("INSERT INTO Expenses (EmpId, CltId, JobId, ExpDate, BillingAmt, AmtBilled, Billed) "
                    "VALUES (1, 6, 30, '2008-12-10', ?, ?, 0)",
                    {expenses, expenses});
    // A time log of job 0 belongs to no project; the unchanged remaining rows show it is added to
    // none of them.
    c.db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, AmtBilled, Billed) VALUES (1, 6, 0, "
                "'2008-12-10', 90000000, 0)");

    TSetupJobsForm list(c.context(), false);
    list.show();
    const QStringList shown = listed(list, "AmtBilled");
    const int row = int(listed(list, "JobName").indexOf("Measured"));
    QVERIFY(row >= 0);
    QCOMPARE(shown.at(row), actual);
    // Removing project 30's row must leave exactly the baseline, which shows the new rows moved no
    // other project's sum.
    QStringList rest = shown;
    rest.removeAt(row);
    QCOMPARE(rest, before);
}

// Budget is billing rate times hours, and total is budget plus expenses: 75 × 10 = 750.00, plus 50
// makes 800.00. A budget typed over the computed one is kept, and the total follows it: 1,000.50 +
// 50 = 1,050.50.
void TestProjectForms::budgetFollowsHoursAndRate()
{
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    TEditJobsWithCurrencyForm dialog(c.context(), false);
    ui::ScopedModalRunner runner([](QDialog *d) {
        auto *f = qobject_cast<TEditJobsWithCurrencyForm *>(d);
        type(f->JobNameEdit, "Warehouse Move");
        f->CltIdCombo->setCurrentIndex(f->CltIdCombo->findText("Bluewater Printing"));
        type(f->BillingRateEdit, "75");
        type(f->NoHoursEdit, "10");
        type(f->ExpenseAmtEdit, "50");
        // Negative returns mark which check failed inside the runner, because the dialog's result
        // would otherwise hide it.
        if (f->BillingAmtEdit->text() != "750.00" || f->TotalAmtEdit->text() != "800.00")
            return -1;
        type(f->BillingAmtEdit, "1,000.50");
        if (f->TotalAmtEdit->text() != "1,050.50")
            return -2;
        f->OkBtnClick();
        return d->result();
    });
    // NewProject returns what the runner returned, so Accepted here means both checks passed and
    // OK saved.
    QCOMPARE(dialog.NewProject(), int(QDialog::Accepted));
    const Record stored = *c.db().queryOne("SELECT * FROM Jobs WHERE JobName = 'Warehouse Move'");
    // 1,000.50 stored in ten-thousandths is 10005000.
    QCOMPARE(stored.money("BillingAmt"), Money::fromRaw(10005000));
    QCOMPARE(stored.real("NoHours"), 10.0);
    QCOMPARE(stored.integer("CltID"), 5);
    QCOMPARE(stored.flag("Closed"), false);
    // A new project is stored as explicitly not closed, not as NULL.
    QVERIFY(!stored.isNull("Closed"));
}

void TestProjectForms::projectDatesTypedKeptOrRefused_data()
{
    // Whether the context's date mask is on for the dialog's date edits.
    QTest::addColumn<bool>("masked");
    QTest::addColumn<QString>("typed"); // into the Request Date, which held 2 November 2026
    QTest::addColumn<QDate>("stored");  // an invalid date: stored empty
    QTest::addColumn<bool>("refused");
    // Eight digits fill month, day and year in order: 12, 01, 2026 is 1 December 2026.
    QTest::newRow("mask, eight digits") << true << "12012026" << QDate(2026, 12, 1) << false;
    // A separator typed moves on to the next place, the region's and the
    // ones other regions write: taken as meant.
    QTest::newRow("mask, a short date with separators") << true << "1/5/2025" << QDate(2025, 1, 5) << false;
    QTest::newRow("mask, another region's separators") << true << "1.5.2025" << QDate(2025, 1, 5) << false;
    QTest::newRow("mask, dashes") << true << "1-5-2025" << QDate(2025, 1, 5) << false;
    // Refused rows expect the old 2 November 2026 to remain stored, since nothing is saved.
    QTest::newRow("mask, another region's order") << true << "25.12.2025" << QDate(2026, 11, 2) << true;
    // Seven digits cannot fill month, day and four-digit year, so the date is refused with the
    // mask on or off.
    QTest::newRow("mask, seven digits") << true << "1052025" << QDate(2026, 11, 2) << true;
    // An emptied date is valid input and is stored as NULL, shown here as an invalid QDate.
    QTest::newRow("mask, emptied") << true << "" << QDate() << false;
    QTest::newRow("free, a short date") << false << "1/5/2025" << QDate(2025, 1, 5) << false;
    QTest::newRow("free, seven digits") << false << "1052025" << QDate(2026, 11, 2) << true;
    QTest::newRow("free, emptied") << false << "" << QDate() << false;
}

// A project's Request Date typed as a person types it: a date is stored, a
// date emptied on purpose is stored empty, and text that is no date is
// refused in words with the text and the focus kept, OK then storing nothing.
void TestProjectForms::projectDatesTypedKeptOrRefused()
{
    QFETCH(bool, masked);
    QFETCH(QString, typed);
    QFETCH(QDate, stored);
    QFETCH(bool, refused);
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    // Gives project 1 a known Request Date, which the refused rows expect to survive.
    c.db().exec("UPDATE Jobs SET RequestDate = '2026-11-02' WHERE ID = 1");
    SetupContext context = c.context();
    context.dateMask = masked;
    TEditJobsWithCurrencyForm dialog(context, false);
    ScriptedMessages messages;
    // The inner lambda exists because QVERIFY and QCOMPARE return from the function they are in on
    // failure; wrapped this way, the runner still returns the dialog's result and the dialog
    // closes.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *f = qobject_cast<TEditJobsWithCurrencyForm *>(d);
        [&] {
            QVERIFY(clicks::activate(f));
            QVERIFY(clicks::typeInto(f->RequestDateEdit, typed));
            // Typing nothing leaves the old date in place, so Delete is sent to clear the field as
            // a person would.
            if (typed.isEmpty())
                QTest::keyClick(f->RequestDateEdit, Qt::Key_Delete);
            // Read before leaving, so the check can show that the refused text survives the
            // message unchanged.
            const QString onScreen = f->RequestDateEdit->text();
            // Leaving the field by Tab triggers the date check; a refusal shows one message and
            // keeps the focus.
            clicks::tab();
            if (refused) {
                QCOMPARE(messages.count(), 1);
                QVERIFY2(messages.last().text.startsWith("'" + onScreen.trimmed()
                                                         + "' is not a valid date. Type the month, the day and the year"),
                         qPrintable(messages.last().text));
                QCOMPARE(clicks::focused(), f->RequestDateEdit);
                QCOMPARE(f->RequestDateEdit->text(), onScreen);
                // OK checks the date again and refuses again, which is the second message, so the
                // dialog stays open.
                QVERIFY(clicks::click(f->OkBtn));
                QCOMPARE(messages.count(), 2);
                // Cancel then asks whether to discard the changes; Yes closes the dialog without
                // saving.
                messages.queue(QMessageBox::Yes); // "Discard Changes?"
                QVERIFY(clicks::click(f->CancelBtn));
                return;
            }
            QCOMPARE(messages.count(), 0);
            QVERIFY(clicks::click(f->OkBtn));
        }();
        return d->result();
    });
    dialog.EditProject(1, "project 1");
    const Record job = *c.db().queryOne("SELECT * FROM Jobs WHERE ID = 1");
    QCOMPARE(job.date("RequestDate"), stored);
    // Checked in SQL as well, so an emptied date is shown to be NULL in the table and not some
    // other empty value.
    QCOMPARE(c.db().scalar("SELECT COUNT(*) FROM Jobs WHERE ID = 1 AND RequestDate IS NULL").toInt(),
             stored.isValid() ? 0 : 1);
}

// With the date masks on, a person clicks into an empty date of a new
// project and types its digits: they go in from the first place, wherever
// the click fell, and the date is stored.
void TestProjectForms::clickIntoAnEmptyDateAndType()
{
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    SetupContext context = c.context();
    context.dateMask = true;
    TEditJobsWithCurrencyForm dialog(context, false);
    ScriptedMessages messages;
    QStringList shown;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *f = qobject_cast<TEditJobsWithCurrencyForm *>(d);
        [&] {
            QVERIFY(clicks::activate(f));
            type(f->JobNameEdit, "Dock Repairs");
            f->CltIdCombo->setCurrentIndex(f->CltIdCombo->findText("Bluewater Printing"));
            // Each click lands at a share of the field's width: the middle for the start date and
            // near the right end for the completion date.
            const struct
            {
                QLineEdit *edit;
                double at; // share of the field's width
                const char *digits;
            } dates[] = {{f->StartDateEdit, 0.5, "11022026"}, {f->CompletionDateEdit, 0.95, "01152027"}};
            for (const auto &date : dates) {
                QTest::mouseClick(date.edit, Qt::LeftButton, {},
                                  QPoint(int(date.edit->width() * date.at), date.edit->height() / 2));
                QCOMPARE(clicks::focused(), date.edit);
                // Plain digits, no separators: the mask must place them from the first position
                // whatever the click position was.
                QTest::keyClicks(date.edit, date.digits);
                shown << date.edit->text();
            }
            QVERIFY(clicks::click(f->OkBtn));
        }();
        return d->result();
    });
    QCOMPARE(dialog.NewProject(), int(QDialog::Accepted));
    QCOMPARE(messages.count(), 0);
    // The edits show the masked form, separators included, before OK.
    QCOMPARE(shown, (QStringList{"11/02/2026", "01/15/2027"}));
    const Record stored = *c.db().queryOne("SELECT * FROM Jobs WHERE JobName = 'Dock Repairs'");
    QCOMPARE(stored.date("StartDate"), QDate(2026, 11, 2));
    QCOMPARE(stored.date("CompletionDate"), QDate(2027, 1, 15));
}

void TestProjectForms::pickedClientGivesRateAndCurrency_data()
{
    QTest::addColumn<qint64>("jobId");
    QTest::addColumn<bool>("multiCurrency");
    QTest::addColumn<QString>("rate");
    QTest::addColumn<bool>("labelShown");
    // Project 7 has its own rate cleared to 0, so picking client "Granite Ridge Stone Co." fills
    // in that client's 110.00. Project 5 keeps its own 95.00.
    QTest::newRow("no rate takes the client's") << qint64(7) << true << "110.00" << true;
    QTest::newRow("own rate stays") << qint64(5) << true << "95.00" << true;
    QTest::newRow("one currency shows none") << qint64(7) << false << "110.00" << false;
}

void TestProjectForms::pickedClientGivesRateAndCurrency()
{
    QFETCH(qint64, jobId);
    QFETCH(bool, multiCurrency);
    QFETCH(QString, rate);
    QFETCH(bool, labelShown);
    ScopedRegionalSettings english{RegionalSettings()};
    SetupTestCompany c;
    c.db().exec("UPDATE Jobs SET BillingRate = 0 WHERE ID = 7");
    // Gives client 3 the lowest-ID currency as its default; the label must then show that
    // currency's description.
    c.db().exec("UPDATE Clients SET DefaultCurrencyId = (SELECT MIN(ID) FROM Currency) WHERE ID = 3");
    const QString currency = c.db().scalar("SELECT Descr FROM Currency ORDER BY ID LIMIT 1").toString();
    TEditJobsWithCurrencyForm dialog(c.context(), multiCurrency);
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *f = qobject_cast<TEditJobsWithCurrencyForm *>(d);
        f->CltIdCombo->setCurrentIndex(f->CltIdCombo->findText("Granite Ridge Stone Co."));
        // Setting the combo's index is not treated as a pick, so the click handler is called to
        // apply the client's rate and currency.
        f->CltIdComboClick();
        // The label must be hidden exactly when the dialog was built for a single currency.
        if (f->BillingRateEdit->text() != rate || f->CurrencyLabel->isHidden() == labelShown
            || (labelShown && f->CurrencyLabel->text() != currency))
            return -1;
        // Picking a client counts as a change, so Cancel asks "Discard Changes?", answered Yes by
        // the message queued below, and returns Rejected.
        f->CancelBtnClick();
        return d->result();
    });
    ScriptedMessages messages;
    messages.queue(QMessageBox::Yes);
    QCOMPARE(dialog.EditProject(jobId, "x"), int(QDialog::Rejected));
    QCOMPARE(said(messages), "Confirm: Discard Changes?");
}

void TestProjectForms::poNumberRule_data()
{
    QTest::addColumn<QString>("po");
    QTest::addColumn<bool>("leaveToCancel");
    QTest::addColumn<bool>("saved");
    // A P/O number of blanks counts as none, and this client requires one.
    QTest::newRow("blanks only") << "   " << false << false;
    QTest::newRow("blanks, leaving for Cancel") << "   " << true << false;
    QTest::newRow("a number") << "WK-1" << false << true;
}

void TestProjectForms::poNumberRule()
{
    QFETCH(QString, po);
    QFETCH(bool, leaveToCancel);
    QFETCH(bool, saved);
    SetupTestCompany c;
    TEditJobsWithCurrencyForm dialog(c.context(), false);
    ScriptedMessages messages;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *f = qobject_cast<TEditJobsWithCurrencyForm *>(d);
        f->CustomerPoNoEdit->setText(po);
        // Returns whether the edit may be left for the given next control: blanks may only be left
        // toward Cancel, and a real number may be left anywhere.
        const bool left = f->CustomerPoNoEditExit(leaveToCancel ? f->CancelBtn : f->OkBtn);
        if (left != (saved || leaveToCancel))
            return -1;
        if (leaveToCancel) {
            // Leaving toward Cancel must not warn about the blank number.
            if (messages.count() != 0)
                return -2;
            messages.queue(QMessageBox::Yes);
            f->CancelBtnClick();
            return d->result();
        }
        // -5 is a result no button sets, so after OkBtnClick it shows whether OK really accepted
        // the dialog.
        d->setResult(-5);
        f->OkBtnClick();
        if (d->result() == QDialog::Accepted)
            return d->result();
        // The refused OK left the dialog open, so the runner closes it itself and returns -3 to
        // say so.
        d->done(QDialog::Rejected);
        return -3;
    });
    const int result = dialog.EditProject(6, "Tax Season Network Upgrade");
    const QString stored = c.db().scalar("SELECT CustomerPoNo FROM Jobs WHERE ID = 6").toString();
    if (saved) {
        QCOMPARE(result, int(QDialog::Accepted));
        QCOMPARE(stored, po);
        QCOMPARE(messages.count(), 0);
    } else {
        // The seeded P/O number of project 6 stays in the table whenever nothing was saved.
        QCOMPARE(stored, "WK-0912");
        if (!leaveToCancel) {
            QCOMPARE(result, -3);
            // Both the refused leave and the refused OK warn, with the same text.
            QCOMPARE(messages.count(), 2); // on leaving the edit and on OK
            QCOMPARE(said(messages), "Warning: A P/O Number is required for this Client");
        }
    }
}

void TestProjectForms::cancelAsksOnlyAfterChanges_data()
{
    QTest::addColumn<bool>("edit");
    QTest::addColumn<int>("answer");
    QTest::addColumn<int>("questions");
    QTest::addColumn<bool>("closed");
    // Without edits, Cancel closes at once and asks nothing. After an edit it asks once, and the
    // answer decides whether the dialog closes.
    QTest::newRow("no changes") << false << int(QMessageBox::No) << 0 << true;
    QTest::newRow("changes kept") << true << int(QMessageBox::No) << 1 << false;
    QTest::newRow("changes dropped") << true << int(QMessageBox::Yes) << 1 << true;
}

void TestProjectForms::cancelAsksOnlyAfterChanges()
{
    QFETCH(bool, edit);
    QFETCH(int, answer);
    QFETCH(int, questions);
    QFETCH(bool, closed);
    SetupTestCompany c;
    ScriptedMessages messages;
    messages.queue(QMessageBox::StandardButton(answer));
    bool closedByCancel = false;
    TEditJobsWithCurrencyForm dialog(c.context(), false);
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *f = qobject_cast<TEditJobsWithCurrencyForm *>(d);
        if (edit)
            type(f->RequestedByEdit, "Someone Else");
        // -5 is a sentinel, so Rejected afterwards proves Cancel itself closed the dialog.
        d->setResult(-5);
        f->CancelBtnClick();
        // Counts as closed by Cancel only if the dialog was rejected after exactly the expected
        // number of questions.
        closedByCancel = d->result() == QDialog::Rejected && messages.count() == questions;
        // Whenever Cancel left the dialog open, it is closed here so EditProject returns.
        if (!closedByCancel)
            d->done(QDialog::Rejected);
        return d->result();
    });
    dialog.EditProject(1, "Inventory Control System");
    QCOMPARE(closedByCancel, closed);
    QCOMPARE(messages.count(), questions);
    if (questions)
        QCOMPARE(messages.last().defaultButton, QMessageBox::No);
    // Cancel never saves, so the seeded value stays whatever the answer was.
    QCOMPARE(c.db().scalar("SELECT RequestedBy FROM Jobs WHERE ID = 1").toString(), "Tom Harrow");
}

void TestProjectForms::emptyListDoesNothingButLogTime()
{
    SetupTestCompany c;
    // With no projects, the edit and delete links and Return in the grid must open no dialog and
    // show no message.
    c.db().exec("DELETE FROM Jobs");
    TSetupJobsForm list(c.context(), false);
    list.show();
    ScriptedMessages messages;
    ui::ScopedModalRunner runner([](QDialog *d) { return d->result(); });
    // Registers the fake under the screen name the time-log link looks up, for this scope only.
    ScopedScreen timeLog("TEditBillingTimeForm", [] { return new FakeTimeLogForm; });
    FakeTimeLogForm::lastCall.clear();
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "editproject"));
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "deleteproject"));
    QTest::keyClick(list.DataGrid, Qt::Key_Return);
    QCOMPARE(runner.count(), 0);
    QCOMPARE(messages.count(), 0);
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "timelog"));
    // Log Time still opens with no row: client 0, an empty name and project 0.
    QCOMPARE(FakeTimeLogForm::lastCall, (QVariantList{0, QString(), 0}));
}

void TestProjectForms::logTimeNamesTheRowAndReselectsIt()
{
    SetupTestCompany c;
    TSetupJobsForm list(c.context(), false);
    list.show();
    const int row = int(listed(list, "JobName").indexOf("EDI Order Interface"));
    // Column 1, not 0, so the call is shown to use the row's project whatever cell is current.
    list.DataGrid->setCurrentIndex(list.model()->index(row, 1));
    ScopedScreen timeLog("TEditBillingTimeForm", [] { return new FakeTimeLogForm; });
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "timelog"));
    QCOMPARE(FakeTimeLogForm::lastCall, (QVariantList{4, QString("EDI Order Interface"), 4}));
    // The same row is selected again after the time-log form returns.
    QCOMPARE(list.currentRow(), row);

    ScriptedMessages messages;
    // The scope is opened first, and the name is then removed outright, so the link finds no
    // screen and says so in a message.
    ScopedScreen notThere("TEditBillingTimeForm", {});
    ScreenRegistry::instance().remove("TEditBillingTimeForm");
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "timelog"));
    QCOMPARE(said(messages), "Not Available: \"Log Time\" is not available yet.");
}

void TestProjectForms::deleteProject_data()
{
    QTest::addColumn<bool>("hasTimeLogs");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("error");
    QTest::addColumn<bool>("gone");
    // Every row shows the confirmation first. With time logs, the Yes answer is followed by an
    // AppError with this text and the project stays.
    QTest::newRow("refused while time logs use it")
        << true << int(QMessageBox::Yes) << "There are Time Logs for this Job.  Cannot delete this Job." << false;
    QTest::newRow("answered No") << false << int(QMessageBox::No) << "" << false;
    QTest::newRow("deleted") << false << int(QMessageBox::Yes) << "" << true;
}

void TestProjectForms::deleteProject()
{
    QFETCH(bool, hasTimeLogs);
    QFETCH(int, answer);
    QFETCH(QString, error);
    QFETCH(bool, gone);
    SetupTestCompany c;
    // Uses a project some time log references when needed. Otherwise it uses the spare project 30,
    // which has none.
    const qint64 jobId = hasTimeLogs ? c.db().scalar("SELECT MIN(JobID) FROM TimeLog WHERE JobID > 0").toLongLong() : 30;
    c.db().exec("INSERT INTO Jobs (ID, CltID, JobName) VALUES (30, 6, 'Spare Project')");
    TSetupJobsForm list(c.context(), false);
    // The list's project ids before any delete, which must be unchanged when nothing is deleted.
    const QStringList before = listed(list, "JobId");
    const QString name = c.db().scalar("SELECT JobName FROM Jobs WHERE ID = ?", {jobId}).toString();
    const int row = int(listed(list, "JobName").indexOf(name));
    list.DataGrid->setCurrentIndex(list.model()->index(row, 0));

    ScriptedMessages messages;
    messages.queue(QMessageBox::StandardButton(answer));
    QString raised;
    // The refusal comes as an AppError thrown out of DeleteCurrentProject, caught here to compare
    // its text.
    try {
        list.DeleteCurrentProject();
    } catch (const AppError &e) {
        raised = e.message();
    }
    QCOMPARE(raised, error);
    QCOMPARE(said(messages), "Confirm: Delete \"" + name + "\"?");
    // The delete question defaults to No.
    QCOMPARE(messages.last().defaultButton, QMessageBox::No);
    QCOMPARE(c.count("SELECT COUNT(*) FROM Jobs WHERE ID = ?", {jobId}), gone ? 0 : 1);
    if (!gone) {
        QCOMPARE(listed(list, "JobId"), before);
        // When nothing is deleted, the selection stays on the same row.
        QCOMPARE(list.currentRow(), row);
    } else {
        QVERIFY(!listed(list, "JobId").contains("30"));
        // After a delete, the selection moves to the first row.
        QCOMPARE(list.currentRow(), 0);
    }
}

void TestProjectForms::notesStamp_data()
{
    QTest::addColumn<QString>("notes");
    QTest::addColumn<QString>("expected");
    // The stamp is the regional date, the day name, the time and two trailing spaces, so typing
    // can follow straight on.
    const QString stamp = regionalDates("05-Mar-2009 ") + regionalDayName(4) + " 14:07:33  ";
    QTest::newRow("empty") << "" << stamp;
    // Notes of only blanks and newlines are replaced by the stamp instead of being kept ahead of
    // it.
    QTest::newRow("blanks only") << "  \n " << stamp;
    // Existing notes keep their text, and the stamp follows after a blank line.
    QTest::newRow("existing notes") << "Called Tom." << "Called Tom.\n\n" + stamp;
}

void TestProjectForms::notesStamp()
{
    QFETCH(QString, notes);
    QFETCH(QString, expected);
    QCOMPARE(AddNotesStamp(notes, QDateTime(QDate(2009, 3, 5), QTime(14, 7, 33))), expected);
}

void TestProjectForms::notesDialogStampsAndSaves()
{
    SetupTestCompany c;
    c.db().exec("UPDATE Jobs SET Comments = 'First call.' WHERE ID = 4");
    TEditJobsCommentsForm dialog(c.context());
    QCOMPARE(dialog.windowTitle(), "Project Notes");
    ui::ScopedModalRunner runner([](QDialog *d) {
        auto *f = qobject_cast<TEditJobsCommentsForm *>(d);
        if (f->JobNameEdit->text() != "EDI Order Interface" || f->CltNameEdit->text() != "Midland Parts Distributors")
            return -1;
        // The stamp button appends a stamp to the existing notes, and the caret must end after it
        // so typed text follows the stamp.
        f->DateTimeBtnClick();
        if (f->CommentsMemo->textCursor().position() != f->CommentsMemo->toPlainText().size())
            return -2;
        f->CommentsMemo->insertPlainText("Sent the quote.");
        f->OkBtnClick();
        return d->result();
    });
    QCOMPARE(dialog.EditJobNotes(4, "EDI Order Interface"), int(QDialog::Accepted));
    const QString notes = c.db().scalar("SELECT Comments FROM Jobs WHERE ID = 4").toString();
    // The pattern accepts any regional month and day names; it checks the old note, the blank
    // line, the stamp's shape and the typed text in order.
    QVERIFY2(QRegularExpression(QString("^First call\\.\n\n\\d\\d-%1-\\d{4} %2 \\d\\d:\\d\\d:\\d\\d  "
                                        "Sent the quote\\.$")
                                    .arg(regionalMonthsPattern(), regionalDaysPattern()))
                 .match(notes)
                 .hasMatch(),
             qPrintable(notes));
}

void TestProjectForms::projectNotFound()
{
    SetupTestCompany c;
    ScriptedMessages messages;
    ui::ScopedModalRunner runner([](QDialog *d) { return d->result(); });
    TEditJobsCommentsForm notes(c.context());
    // Neither dialog opens for a project id that does not exist: an error message is shown,
    // Rejected is returned, and the runner never runs.
    QCOMPARE(notes.EditJobNotes(99, "Gone Project"), int(QDialog::Rejected));
    QCOMPARE(said(messages), "Error: Could not find \"Gone Project to edit.");
    TEditJobsWithCurrencyForm project(c.context(), false);
    QCOMPARE(project.EditProject(99, "Gone Too"), int(QDialog::Rejected));
    QCOMPARE(said(messages), "Error: Could not find \"Gone Too to edit.");
    QCOMPARE(runner.count(), 0);
}

void TestProjectForms::notesPrintout()
{
    SetupTestCompany c;
    TCaptureSink sink;
    ScriptedMessages messages;
    TPrintJobCommentsForm print(c.context());
    QString longLine;
    for (int i = 0; i < 60; ++i)
        longLine += "word" + QString::number(i) + " ";
    // The notes text passed in is what gets printed, but the heading takes the client and project
    // names stored for project 4, not the name passed.
    print.PrintJobNotes(4, "Renamed but not saved", "Line one\n\n" + longLine.trimmed());
    QCOMPARE(messages.count(), 0);
    QCOMPARE(sink.reports.size(), 1);
    const QStringList texts = sink.last().texts(1);
    QVERIFY(texts.contains("PROJECT COMMENTS"));
    QVERIFY(texts.contains("Client: Midland Parts Distributors"));
    QVERIFY(texts.contains("Project: EDI Order Interface"));
    QVERIFY(texts.contains("Line one"));
    // PrintLines wraps the long line into several lines that join back with single spaces, so
    // wrapping only breaks at spaces. Each piece must appear on page 1.
    const QStringList wrapped = TPrintJobCommentsForm::PrintLines(longLine.trimmed());
    QVERIFY(wrapped.size() > 1);
    QCOMPARE(wrapped.join(' '), longLine.trimmed());
    for (const QString &line : wrapped)
        QVERIFY(texts.contains(line));

    // Long notes run onto further pages, each with its heading.
    print.PrintJobNotes(4, "EDI Order Interface", QString("line\n").repeated(150));
    QVERIFY(sink.last().pageCount >= 2);
    QVERIFY(sink.last().texts(2).contains("Project: EDI Order Interface"));
    QVERIFY(sink.last().texts(2).count("line") > 20);

    // A project that was never saved.
    print.PrintJobNotes(0, "New One", "notes");
    QCOMPARE(said(messages), "Error: Could not find \"New One to print.");
    QCOMPARE(sink.reports.size(), 2);
}

void TestProjectForms::notesOfThreePagesPrintOnThreePages()
{
    SetupTestCompany c;
    TCaptureSink sink;
    TPrintJobCommentsForm print(c.context());
    const auto numbered = [](int count) {
        QStringList lines;
        for (int i = 1; i <= count; ++i)
            lines << QString("Note line %1").arg(i, 3, 10, QChar('0'));
        return lines;
    };
    // Keeps only note lines from a page, leaving headings out.
    const auto onPage = [&](int page) {
        QStringList out;
        for (const QString &t : sink.last().texts(page))
            if (t.startsWith("Note line "))
                out << t;
        return out;
    };
    // How many note lines a page holds under its heading.
    print.PrintJobNotes(4, "EDI Order Interface", numbered(300).join('\n'));
    const int perPage = int(onPage(1).size());
    QVERIFY(perPage > 20);

    // Two and a half pages of lines: with 40 per page, 100 lines print as 40, 40 and 20 across
    // exactly three pages, in order and with none lost or repeated.
    const QStringList notes = numbered(2 * perPage + perPage / 2);
    print.PrintJobNotes(4, "EDI Order Interface", notes.join('\n'));
    QCOMPARE(sink.last().pageCount, 3);
    QCOMPARE(onPage(1), notes.mid(0, perPage));
    QCOMPARE(onPage(2), notes.mid(perPage, perPage));
    QCOMPARE(onPage(3), notes.mid(2 * perPage));
    // Every page, the last, partly filled one included, repeats the title and the project heading.
    for (int page = 1; page <= 3; ++page) {
        QVERIFY(sink.last().texts(page).contains("PROJECT COMMENTS"));
        QVERIFY(sink.last().texts(page).contains("Project: EDI Order Interface"));
    }
}

QTEST_MAIN(TestProjectForms)
#include "tst_projectforms.moc"
