/*
 * Tests the invoice creation screens (detail project or client, by task, by task and date, and
 * multi-project) by driving them as a person would and then reading what was posted. Each Show*
 * call opens a TInvoicePreviewForm modally. Runner's ScopedModalRunner hands it to `work`, which
 * reads the rows, clicks cells and ends the screen with OK or Cancel; override dialogs opened from
 * the screen go to `nested`. ScriptedMessages records every message shown and answers with the
 * buttons queued on it, so a Yes is queued before any click that asks "Discard Changes?". Once
 * Show* returns, the tests check invoice 5011, the time log flags and the tables in the fixture's
 * database. Rows are compared as "|"-joined strings whose first field is the row kind.
 */
#include "ExpectedDialog.h"
#include "CreationFixture.h"
#include "FigureLines.h"
#include "RegionTyping.h"
#include "ScreenCheck.h"

#include "app/forms/ScreenRegistry.h"
#include "billing/forms/CreateInvoiceByTaskDateForm.h"
#include "billing/forms/CreateMultiJobsInvoiceForm.h"
#include "billing/forms/NewDetailJobsInvoiceWithCurrencyForm.h"
#include "billing/forms/OverrideInvoiceForms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/VisibleRowSizer.h"

#include <QHeaderView>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QScrollBar>
#include <QTableView>
#include <QtTest>

// A layout standing in for the invoice printouts.
class FakeInvoiceLayout : public QObject
{
    Q_OBJECT
public:
    // Static, so it outlives each layout object and is shared by every test; a test reading it
    // clears it first.
    static inline QList<QList<int>> calls;
    // Records each call as {invId, invNo, type}. Q_INVOKABLE lets the call be made by name through
    // the meta-object system.
    Q_INVOKABLE void PrintInvoice(int invId, int invNo, int type) { calls << QList<int>{invId, invNo, type}; }
};

// The invoice creation screens: what they show, what ticking and
// overriding lines does to the totals, and what OK posts.
class TestInvoiceCreation : public QObject
{
    Q_OBJECT
private slots:
    void detailPreviewUntickAndPost();
    void overrideAndRestoreLine();
    void taskScreenOverrideKeepsTheLineName_data();
    void taskScreenOverrideKeepsTheLineName();
    void linesShowTheHoursUsed();
    void commentsRow_data();
    void commentsRow();
    void cancelledOverrideLeavesTheTick_data();
    void cancelledOverrideLeavesTheTick();
    void closingMessages_data();
    void closingMessages();
    void postingPastTheMoneyLimitRefused_data();
    void postingPastTheMoneyLimitRefused();
    void refusedPostGoesOnWithTheLinesReloaded_data();
    void refusedPostGoesOnWithTheLinesReloaded();
    void taskPreviewGroupsByTask_data();
    void taskPreviewGroupsByTask();
    void tasklessTimeIsShownAndBilledAsShown_data();
    void tasklessTimeIsShownAndBilledAsShown();
    void multiProjectPreviewAndComments();
    void longListFitsOnlyTheRowsInView();
    void lineTallerThanTheGridCanBeReadAndUnticked();
    void termsAndComments_data();
    void termsAndComments();
    void longNamesShowTheirStart_data();
    void longNamesShowTheirStart();
};

namespace {
// The invoice date passed to every Show* call in these tests.
const QDate kInvDate(2009, 1, 5);

// Runs each screen shown modally through `work`; dialogs opened from the
// screen go to `nested`.
struct Runner
{
    // Receives each modal preview form after it is shown. The form's result() once `work` returns
    // is what the modal run returns, so `work` settles it by clicking OK or Cancel.
    std::function<void(TInvoicePreviewForm &)> work;
    std::function<int(QDialog *)> nested;
    // Preview forms are shown and passed to `work`. Any other modal dialog goes to `nested`, or is
    // rejected when no `nested` is set.
    ui::ScopedModalRunner runner{[this](QDialog *d) {
        if (auto *screen = qobject_cast<TInvoicePreviewForm *>(d)) {
            screen->show();
            work(*screen);
            return screen->result();
        }
        return nested ? nested(d) : int(QDialog::Rejected);
    }};
};

// Fills the override line dialog and accepts it. editingFinished is emitted after each setText, as
// leaving the field would, so the dialog takes both values before OK. Returns Rejected if the
// dialog is not an override line form. With 2.5 and 80, the line becomes 2.5 × 80 = 200.00.
int overrideHours(QDialog *d, const QString &hours, const QString &rate)
{
    auto *dialog = expectedDialog<TOverrideInvoiceLineForm>(d);
    if (!dialog)
        return int(QDialog::Rejected);
    dialog->QuantityBilledEdit->setText(hours);
    emit dialog->QuantityBilledEdit->editingFinished();
    dialog->RateBilledEdit->setText(rate);
    emit dialog->RateBilledEdit->editingFinished();
    dialog->OkBtn->click();
    return dialog->result();
}
} // namespace

void TestInvoiceCreation::detailPreviewUntickAndPost()
{
    CreationFixture f;
    ui::ScriptedMessages messages;
    QStringList before, after;
    // Registers FakeInvoiceLayout under "TInvoiceRptForm" for this test. The static call list is
    // cleared because other tests share it.
    ScopedScreen layout("TInvoiceRptForm", [] { return new FakeInvoiceLayout; });
    FakeInvoiceLayout::calls.clear();
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        QCOMPARE(s.windowTitle(), QString("Detail Project Invoice"));
        QCOMPARE(s.CltNameEdit->text(), QString("Harbor Lumber & Supply"));
        QCOMPARE(s.JobNameEdit->text(), QString("Inventory Control System"));
        before = CreationFixture::rows(s);
        QVERIFY(CreationFixture::click(s, CreationFixture::rowOf(s, 1, 1), 0)); // untick 33
        after = CreationFixture::rows(s);
        s.OkBtn->click();
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForProject(1, 1, kInvDate, QDate(), false);

    // The comments row's text is read from the screen, not written out: the test only requires
    // that it ends with "Company thanks", and then compares it with what is posted.
    const QString comments = before.at(5).section('|', 1, 1);
    // The hours total is 262.50 + 168.75 = 431.25, and the total to bill is the same, with no
    // expenses.
    QCOMPARE(before, regionalFigures({"8|    Hours:||", "1|Physical count entry screen.|262.50|",
                                      "1|Layout of the count sheets.|168.75|", "9|Total for Hours  |431.25|",
                                      "12|Invoice Comments||", "13|" + comments + "||", "15|Total to Bill  |431.25|"}));
    QVERIFY(comments.endsWith("Company thanks"));
    // An unticked line keeps its name but loses its amount, so both totals drop back to the other
    // line's 262.50.
    QCOMPARE(after.at(2), QString("1|Layout of the count sheets.||"));
    QCOMPARE(after.at(3), regionalFigures("9|Total for Hours  |262.50|"));
    QCOMPARE(after.at(6), regionalFigures("15|Total to Bill  |262.50|"));

    // The posted invoice is number 5011, of type 3 and project 1, for the 262.50 left ticked.
    const auto inv = f.invoice(5011);
    QVERIFY(inv);
    QCOMPARE(inv->integer("TypeInvoice"), 3);
    QCOMPARE(inv->integer("JobId"), 1);
    QCOMPARE(inv->money("InvAmt"), f.money("262.50"));
    QCOMPARE(inv->text("InvCmts"), comments);
    QCOMPARE(f.db().scalar("SELECT Billed FROM TimeLog WHERE ID = 32").toInt(), 1);
    // COALESCE turns a NULL Billed into 0, so an unticked log passes whether it was left NULL or
    // set to 0.
    QCOMPARE(f.db().scalar("SELECT COALESCE(Billed, 0) FROM TimeLog WHERE ID = 33").toInt(), 0);
    QCOMPARE(screen.postedInvoiceId(), inv->id("ID"));
    // Then the invoice goes to its layout.
    // Posting closes the screen; invoices are printed from the invoice list.
    QVERIFY(FakeInvoiceLayout::calls.isEmpty());
    // A post with nothing wrong shows no message at all.
    QCOMPARE(messages.count(), 0);
}

void TestInvoiceCreation::overrideAndRestoreLine()
{
    CreationFixture f;
    ui::ScriptedMessages messages;
    QStringList overridden, restored;
    Runner run;
    // Every override dialog in this test sets 2.5 hours at 80.
    run.nested = [](QDialog *d) { return overrideHours(d, regional("2.5"), "80"); };
    // Clicks in column 1 of the same line alternate: the first overrides it (2.50 at 80.00, so
    // 200.00), the second restores its 3.50 hours and 262.50, and the third overrides it again, so
    // the posted invoice carries the override.
    run.work = [&](TInvoicePreviewForm &s) {
        const int line = CreationFixture::rowOf(s, 1, 0);
        QVERIFY(CreationFixture::click(s, line, 1));
        overridden = CreationFixture::rows(s);
        QCOMPARE(s.cellText(line, 4), regional("2.50"));
        QCOMPARE(s.cellText(line, 5), regional("80.00"));
        QVERIFY(CreationFixture::click(s, line, 1));
        restored = CreationFixture::rows(s);
        QCOMPARE(s.cellText(line, 4), regional("3.50"));
        QVERIFY(CreationFixture::click(s, line, 1)); // and once more, to post
        s.OkBtn->click();
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForProject(1, 1, kInvDate, QDate(), false);
    QCOMPARE(overridden.at(1), regionalFigures("1|Physical count entry screen.|200.00|"));
    QCOMPARE(overridden.at(3), regionalFigures("9|Total for Hours  |368.75|"));
    QCOMPARE(restored.at(1), regionalFigures("1|Physical count entry screen.|262.50|"));
    QCOMPARE(restored.at(6), regionalFigures("15|Total to Bill  |431.25|"));
    const auto log = f.db().queryOne("SELECT * FROM TimeLog WHERE ID = 32");
    QCOMPARE(log->real("NoHoursBilled"), 2.5);
    QCOMPARE(log->money("AmtBilled"), f.money("200.00"));
    QCOMPARE(f.invoice(5011)->money("InvAmt"), f.money("368.75"));
    // No message shown during creation may offer to print the invoice.
    for (const auto &m : messages.shown())
        QVERIFY(!m.text.contains("Print Invoice"));
}

void TestInvoiceCreation::taskScreenOverrideKeepsTheLineName_data()
{
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<QString>("name");  // the line's name as the screen opens
    QTest::addColumn<bool>("keep");     // the dialog left with OK, else with Cancel
    QTest::addColumn<QString>("after"); // its name after the dialog
    QTest::addColumn<QString>("amount");
    // The screen opens at 262.50 + 168.75 + 50.00 + 60.00 (1.5 h at 40.00) = 541.25. Each OK
    // replaces one line with 2 hours at its rate. Design: 541.25 - 168.75 + 2 × 75 = 522.50. The
    // undescribed line: 541.25 - 60 + 2 × 40 = 561.25. The line of 2008-12-19: 541.25 - 50 + 2 ×
    // 50 = 591.25. Each Cancel leaves 541.25.
    QTest::addColumn<QString>("total"); // "Total to Bill" (541.25 as the screen opens)
    // The dialog always sets 2 hours and types a description. A line of a
    // task keeps its task's name; a line without one is named by its own
    // description, as the printed invoice names it.
    for (const bool byDate : {true, false}) {
        const char *screen = byDate ? "by task and date" : "by task";
        QTest::addRow("%s: a task, OK", screen) << byDate << "Design" << true << "Design" << "150.00" << "522.50";
        QTest::addRow("%s: a task, Cancel", screen)
            << byDate << "Design" << false << "Design" << "168.75" << "541.25";
        QTest::addRow("%s: no task nor description, OK", screen)
            << byDate << "(no description)" << true << "Fitted the gate" << "80.00" << "561.25";
        QTest::addRow("%s: no task nor description, Cancel", screen)
            << byDate << "(no description)" << false << "(no description)" << "60.00" << "541.25";
        QTest::addRow("%s: no task, OK", screen)
            << byDate << "Work of 2008-12-19" << true << "Fitted the gate" << "100.00" << "591.25";
        QTest::addRow("%s: no task, Cancel", screen)
            << byDate << "Work of 2008-12-19" << false << "Work of 2008-12-19" << "50.00" << "541.25";
    }
}

// The override dialog of a by-task screen, left with OK or with Cancel
// after changes: the line keeps the name the screen gave it, and its
// figures and the totals follow what the dialog left.
void TestInvoiceCreation::taskScreenOverrideKeepsTheLineName()
{
    QFETCH(bool, byDate);
    QFETCH(QString, name);
    QFETCH(bool, keep);
    QFETCH(QString, after);
    QFETCH(QString, amount);
    QFETCH(QString, total);
    CreationFixture f;
    // Project 1 of client 1: 32 (Programming, 262.50) and 33 (Design, 2.25 h
    // at 75.00); two lines without a task, one of them without a description.
    f.addTimeLog(1, 1, QDate(2008, 12, 19), 1.0, 50.0, 0);
    // This log's description is then emptied, so the screen shows it as "(no description)".
    const int blank = f.addTimeLog(1, 1, QDate(2008, 12, 20), 1.5, 40.0, 0);
    f.db().exec("UPDATE TimeLog SET Descr = '' WHERE ID = ?", {blank});
    ui::ScriptedMessages messages;
    QStringList before, shown;
    QString grandAfter;
    Runner run;
    // Types the way a person would: Ctrl+A selects the field's text so the keystrokes replace it,
    // and Tab leaves the field before the description is typed. Cancel after changes asks "Discard
    // Changes?", so a Yes is queued first.
    run.nested = [&](QDialog *d) {
        auto *dialog = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        dialog->QuantityBilledEdit->setFocus();
        QTest::keyClick(dialog->QuantityBilledEdit, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->QuantityBilledEdit, "2");
        QTest::keyClick(dialog->QuantityBilledEdit, Qt::Key_Tab);
        dialog->DescrMemo->setFocus();
        QTest::keyClick(dialog->DescrMemo, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(dialog->DescrMemo, "Fitted the gate");
        if (keep) {
            clicks::click(dialog->OkBtn);
        } else {
            messages.queue(QMessageBox::Yes); // "Discard Changes?"
            clicks::click(dialog->CancelBtn);
        }
        return dialog->result();
    };
    run.work = [&](TInvoicePreviewForm &s) {
        before = CreationFixture::rows(s);
        int line = -1;
        // Picks the first time line whose column 2 shows the row's starting name.
        for (int r = 0; r < s.rowCount() && line < 0; ++r)
            if (s.rowKind(r) == TInvoicePreviewForm::TimeLine && s.cellText(r, 2) == name)
                line = r;
        QVERIFY2(line >= 0, qPrintable(name + " not in " + before.join(" / ")));
        QVERIFY(CreationFixture::click(s, line, 1));
        shown = CreationFixture::rows(s);
        QCOMPARE(s.cellText(line, 2), after);
        QCOMPARE(s.cellText(line, 6), regional(amount));
        // Row kind 16 holds "Total to Bill" on these screens; its column 6 is read before the
        // screen is cancelled.
        grandAfter = s.cellText(CreationFixture::rowOf(s, 16), 6);
        // Cancelling the screen itself asks "Discard Changes?"; Yes closes it with nothing posted.
        messages.queue(QMessageBox::Yes); // the screen's own "Discard Changes?"
        s.CancelBtn->click();
    };
    TCreateInvoiceByTaskDateForm screen(f.context());
    if (byDate)
        screen.ShowByTaskDate(1, 1, kInvDate, QDate(), false);
    else
        screen.ShowByTask(1, 1, kInvDate, QDate(), false);
    QCOMPARE(grandAfter, regional(total));
    // A cancelled override must leave every row exactly as it was.
    if (!keep) {
        QCOMPARE(shown, before);
        return;
    }
    // Every other row as it was but the totals over the line.
    QCOMPARE(shown.size(), before.size());
    // After an OK, a row may differ only if it is the overridden line (now named `after`) or one
    // of the rows of kinds 12, 9 and 16 that carry totals on these screens.
    for (int r = 0; r < shown.size(); ++r) {
        const QString kind = shown.at(r).section('|', 0, 0);
        if (shown.at(r) != before.at(r))
            QVERIFY2(shown.at(r).section('|', 1, 1) == after || kind == "12" || kind == "9" || kind == "16",
                     qPrintable(before.at(r) + " became " + shown.at(r)));
    }
}

void TestInvoiceCreation::linesShowTheHoursUsed()
{
    // Hours as worked out or typed show with a leading zero and the fewest
    // decimals at which the line's hours times its rate is its amount, four
    // where they do and up to six where four would miss a cent; rates show
    // the decimals they are used with. So in the grid, in the override
    // dialog, and after an override.
    CreationFixture f;
    ui::ScriptedMessages messages;
    // Adds two lines to the shared set: 1.234 h at 75 gives 92.55 and shows as 1.234, and 0.5 h at
    // 0.67 gives 0.335, which rounds to 0.34 and shows as 0.50.
    QVector<FigureLine> lines = FigureLines();
    lines << FigureLine{1.234, 75, "92.55", "1.234"} << FigureLine{0.5, 0.67, "0.34", "0.50"};
    QStringList descriptions;
    // Each line is logged on its own day from 2008-12-10, so its "Work of <ISO date>" description
    // finds its row.
    for (int i = 0; i < lines.size(); ++i) {
        const QDate day(2008, 12, 10 + i);
        f.addTimeLog(1, 1, day, lines[i].hours, lines[i].rate);
        descriptions << QStringLiteral("Work of %1").arg(day.toString(Qt::ISODate));
    }
    QStringList inOverride;
    QStringList afterOverride;
    Runner run;
    run.nested = [&](QDialog *d) {
        auto *dialog = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->show();
        screencheck::savePicture(dialog, QStringLiteral("OverrideHoursAtRate %1").arg(inOverride.size()));
        // Records the original quantity, rate and amount, then the billed ones, as the dialog
        // opens.
        inOverride << dialog->OrigQuantityEdit->text() << dialog->OrigRateEdit->text()
                   << dialog->OrigAmtEdit->text() << dialog->QuantityBilledEdit->text()
                   << dialog->RateBilledEdit->text() << dialog->AmtBilledEdit->text();
        dialog->OkBtn->click();
        return dialog->result();
    };
    QStringList shown, expected;
    run.work = [&](TInvoicePreviewForm &s) {
        screencheck::savePicture(&s, QStringLiteral("CreationHoursAtRate"));
        // QCOMPARE returns from the function it is in when it fails. Inside the inner lambda, a
        // failure leaves only that lambda, and `work` still reaches OK and ends the modal screen.
        [&] { QCOMPARE(screencheck::problems(&s), QStringList()); }();
        for (int i = 0; i < lines.size(); ++i) {
            int line = -1;
            for (int r = 0; r < s.rowCount() && line < 0; ++r)
                if (s.cellText(r, 2) == descriptions[i])
                    line = r;
            QVERIFY2(line >= 0, qPrintable(descriptions[i]));
            shown << QStringLiteral("%1 x %2 = %3").arg(s.cellText(line, 4), s.cellText(line, 5), s.cellText(line, 6));
            expected << QStringLiteral("%1 x %2 = %3")
                            .arg(regional(lines[i].shown), FormatRate(lines[i].rate), regional(lines[i].amount));
            // As a person reads them: the hours shown times the rate shown.
            QCOMPARE(ExtendAmount(shownNumber(s.cellText(line, 4)), shownNumber(s.cellText(line, 5))).toPlainText(2),
                     QString::number(shownNumber(s.cellText(line, 6)), 'f', 2));
            // Only the first and the last line are overridden, and their dialogs are accepted
            // unchanged.
            if (i == 0 || i == lines.size() - 1) {
                QVERIFY(CreationFixture::click(s, line, 1)); // override, as it stands
                afterOverride << s.cellText(line, 4) << s.cellText(line, 5) << s.cellText(line, 6);
            }
        }
        s.OkBtn->click();
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForProject(1, 1, kInvDate, QDate(), false);
    QCOMPARE(shown, expected);
    // The first shared line shows 0.01667 h at 95.00 for 1.58, since 0.01667 × 95 = 1.58365. The
    // added last line shows 0.50 at 0.67 for 0.34. Each dialog opens with its billed figures equal
    // to the originals, and the grid shows the same figures after the override.
    QCOMPARE(inOverride, regional(QStringList({"0.01667", "95.00", "1.58", "0.01667", "95.00", "1.58", "0.50", "0.67",
                                               "0.34", "0.50", "0.67", "0.34"})));
    QCOMPARE(afterOverride, regional(QStringList({"0.01667", "95.00", "1.58", "0.50", "0.67", "0.34"})));
}

void TestInvoiceCreation::commentsRow_data()
{
    QTest::addColumn<QString>("action");
    QTest::addColumn<QString>("posted");
    QTest::newRow("as built") << "" << "built";
    QTest::newRow("unticked") << "untick" << "";
    QTest::newRow("overridden") << "override" << "Edited";
    QTest::newRow("overridden, then restored") << "override,restore" << "built";
}

void TestInvoiceCreation::commentsRow()
{
    QFETCH(QString, action);
    QFETCH(QString, posted);
    CreationFixture f;
    ui::ScriptedMessages messages;
    QString built;
    Runner run;
    run.nested = [](QDialog *d) {
        auto *dialog = expectedDialog<TOverrideInvoiceCommentsForm>(d);
        if (!dialog)
            return int(QDialog::Rejected);
        dialog->DescrMemo->setPlainText("Edited");
        dialog->OkBtn->click();
        return dialog->result();
    };
    run.work = [&](TInvoicePreviewForm &s) {
        // Row kind 13 is the comments text row; its column 2 holds the comments as built.
        const int row = CreationFixture::rowOf(s, 13);
        built = s.cellText(row, 2);
        // "untick" clicks the box in column 0. Every other action clicks column 1, so
        // "override,restore" clicks it twice and leaves the built text.
        for (const QString &a : action.split(',', Qt::SkipEmptyParts))
            QVERIFY(CreationFixture::click(s, row, a == "untick" ? 0 : 1));
        if (action == "override")
            QCOMPARE(s.cellText(row, 2), QString("Edited"));
        s.OkBtn->click();
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForClient(1, false, kInvDate, QDate(), false);
    // The posted InvCmts is the built text, an empty string when unticked, or "Edited" when
    // overridden.
    QCOMPARE(f.invoice(5011)->text("InvCmts"), posted == "built" ? built : posted);
}

void TestInvoiceCreation::cancelledOverrideLeavesTheTick_data()
{
    QTest::addColumn<int>("kind");
    // Each row kind (1 time, 2 employee expense, 3 vendor purchase, 13 comments) is tried once
    // with the Cancel button (0) and once with Escape.
    QTest::addColumn<int>("key"); // how the dialog is left: its Cancel button, or Escape
    for (const auto &[name, kind] : {std::pair{"time", 1}, std::pair{"employee expense", 2},
                                     std::pair{"vendor purchase", 3}, std::pair{"comments", 13}}) {
        QTest::addRow("%s, Cancel", name) << kind << 0;
        QTest::addRow("%s, Escape", name) << kind << int(Qt::Key_Escape);
    }
}

void TestInvoiceCreation::cancelledOverrideLeavesTheTick()
{
    // The person changes what the dialog shows, leaves it, and answers
    // "Discard Changes?" with Yes: the row as it was, the box unticked.
    // Overridden again and kept with OK, the box is ticked.
    QFETCH(int, kind);
    QFETCH(int, key);
    CreationFixture f;
    // One employee expense and one vendor purchase, so rows of kinds 2 and 3 exist.
    f.addExpense("Expenses", 1, 1, QDate(2008, 12, 19), 1, 10.0);
    f.addExpense("VenExps", 1, 1, QDate(2008, 12, 19), 2, 7.5);
    ui::ScriptedMessages messages;
    bool keep = false;
    QStringList before, cancelled, overridden;
    QList<bool> ticks;
    Runner run;
    run.nested = [&](QDialog *d) {
        d->show();
        auto *line = qobject_cast<TOverrideInvoiceLineForm *>(d);
        auto *comments = qobject_cast<TOverrideInvoiceCommentsForm *>(d);
        // A line dialog is edited in its quantity field and the comments dialog in its memo. Any
        // other dialog would make `comments` null here.
        QWidget *field = line ? static_cast<QWidget *>(line->QuantityBilledEdit) : comments->DescrMemo;
        field->setFocus();
        QTest::keyClick(field, Qt::Key_A, Qt::ControlModifier);
        QTest::keyClicks(field, "3"); // no line's quantity, nor the comments
        QTest::keyClick(field, Qt::Key_Tab);
        if (keep) {
            clicks::click(line ? line->OkBtn : comments->OkBtn);
        } else {
            messages.queue(QMessageBox::Yes);
            // Escape goes to the focused widget, or to the dialog itself when nothing has focus.
            if (key)
                QTest::keyClick(d->focusWidget() ? d->focusWidget() : d, Qt::Key(key));
            else
                clicks::click(line ? line->CancelBtn : comments->CancelBtn);
        }
        return d->result();
    };
    // Reads the check state of column 1 through the grid's model, as the view draws it.
    const auto ticked = [](const TInvoicePreviewForm &s, int row) {
        return s.DataGrid->model()->index(row, 1).data(Qt::CheckStateRole).toInt() == Qt::Checked;
    };
    run.work = [&](TInvoicePreviewForm &s) {
        const int row = CreationFixture::rowOf(s, kind);
        QVERIFY(row >= 0);
        before = CreationFixture::rows(s);
        ticks << ticked(s, row);
        QVERIFY(CreationFixture::click(s, row, 1));
        cancelled = CreationFixture::rows(s);
        ticks << ticked(s, row);
        keep = true;
        QVERIFY(CreationFixture::click(s, row, 1));
        overridden = CreationFixture::rows(s);
        ticks << ticked(s, row);
        s.CancelBtn->click();
    };
    // Queued before the screen opens, so with the Yes the dialog queues later there are two. Both
    // answers are Yes, so whichever prompt takes which does not matter.
    messages.queue(QMessageBox::Yes); // the screen's own "Discard" at the end
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForClient(1, false, kInvDate, QDate(), false);
    // The box starts unticked, stays unticked after the cancelled override, and is ticked by the
    // one kept with OK.
    QCOMPARE(ticks, (QList<bool>{false, false, true}));
    QCOMPARE(cancelled, before);
    QVERIFY(overridden != before);
    // The first message shown is the dialog's own prompt.
    QCOMPARE(messages.shown().first().text, QString("Discard Changes?"));
}

void TestInvoiceCreation::closingMessages_data()
{
    QTest::addColumn<int>("jobId");
    QTest::addColumn<QString>("button");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("message");
    QTest::addColumn<bool>("closed");
    // Project 2 has nothing to bill, so OK warns and the screen closes.
    QTest::newRow("nothing to invoice") << 2 << "ok" << 0 << "Warning: There is nothing to Invoice for this Client."
                                        << true;
    // The screen stays for lines to be ticked again; nothing is written.
    QTest::newRow("every line left off") << 1 << "untick all, ok" << 0
                                         << "Warning: There is nothing to Invoice for this Client." << false;
    QTest::newRow("cancel, discard") << 1 << "cancel" << int(QMessageBox::Yes) << "Confirm: Discard Changes?" << true;
    QTest::newRow("cancel, keep") << 1 << "cancel" << int(QMessageBox::No) << "Confirm: Discard Changes?" << false;
}

void TestInvoiceCreation::closingMessages()
{
    QFETCH(int, jobId);
    QFETCH(QString, button);
    QFETCH(int, answer);
    QFETCH(QString, message);
    QFETCH(bool, closed);
    CreationFixture f;
    ui::ScriptedMessages messages;
    // An answer of 0 queues nothing, for rows whose message only warns.
    if (answer)
        messages.queue(ui::Button(answer));
    // A snapshot to prove at the end that no invoice was written in any case.
    const RecordSet invoices = f.dump("Invoices");
    bool stillOpen = false;
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        // Project 2 shows only the comments rows and a total of 0.00.
        if (jobId == 2)
            QCOMPARE(CreationFixture::rows(s),
                     regionalFigures({"12|Invoice Comments||", "13|" + s.cellText(1, 2) + "||", "15|Total to Bill  |0.00|"}));
        if (button == "untick all, ok") {
            // Unticks every time, employee expense and vendor expense line, checking each was
            // included before its click and is not after.
            for (int r = 0; r < s.rowCount(); ++r)
                if (s.rowKind(r) >= TInvoicePreviewForm::TimeLine && s.rowKind(r) <= TInvoicePreviewForm::VendorExpenseLine)
                    QVERIFY(s.rowIncluded(r) && CreationFixture::click(s, r, 0) && !s.rowIncluded(r));
            QVERIFY(clicks::click(s.OkBtn));
        } else {
            (button == "ok" ? s.OkBtn : s.CancelBtn)->click();
        }
        // A screen that refused to close must still be ended for Show* to return, so it is
        // cancelled with a queued Yes.
        stillOpen = s.result() == 0 && !closed;
        if (stillOpen) {
            messages.queue(QMessageBox::Yes);
            s.CancelBtn->click();
        }
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForProject(1, jobId, kInvDate, QDate(), false);
    QVERIFY(!messages.shown().isEmpty());
    const ui::MessageShown first = messages.shown().first();
    QCOMPARE(first.title + ": " + first.text, message);
    // A confirmation defaults to No.
    if (first.title == "Confirm")
        QCOMPARE(first.defaultButton, QMessageBox::No);
    QCOMPARE(stillOpen, !closed);
    QCOMPARE(f.dump("Invoices"), invoices);
}

void TestInvoiceCreation::postingPastTheMoneyLimitRefused_data()
{
    QTest::addColumn<QString>("recorded"); // an amount of 900 trillion on file
    QTest::addColumn<QString>("line");     // line 32's amount, the invoice's total
    QTest::addColumn<bool>("posted");
    // An amount holds up to 922,337,203,685,477.5807: 900 trillion and 22
    // trillion more can be added up, 900 trillion and 30 trillion cannot,
    // whichever kind of amount holds the 900 trillion. A credit of 900
    // trillion and a charge of 30 trillion make totals from minus 900 to 30
    // trillion, every one of them held.
    const QString invoice = "UPDATE Invoices SET TimeLogAmt = 9000000000000000000 WHERE InvNo = 5007";
    QTest::newRow("an invoice's time, then 30 trillion") << invoice << "300000000000000000" << false;
    QTest::newRow("an invoice's time, then 22 trillion") << invoice << "220000000000000000" << true;
    QTest::newRow("an open item, then 30 trillion")
        << "UPDATE ArOpen SET Amt = 9000000000000000000 WHERE ID = (SELECT MIN(ID) FROM ArOpen)"
        << "300000000000000000" << false;
    QTest::newRow("a charge of the activity, then 30 trillion")
        << "UPDATE ArActy SET Amt = 9000000000000000000 WHERE ID = (SELECT MIN(ID) FROM ArActy)"
        << "300000000000000000" << false;
    QTest::newRow("a credit of the activity, then 30 trillion")
        << "UPDATE ArActy SET Amt = -9000000000000000000 WHERE ID = (SELECT MIN(ID) FROM ArActy)"
        << "300000000000000000" << true;
}

// An invoice whose posting would make the company's totals too large to be
// held is refused in words through its screen, which stays open with its
// lines, and nothing of it is written; one that keeps them holdable posts.
void TestInvoiceCreation::postingPastTheMoneyLimitRefused()
{
    QFETCH(QString, recorded);
    QFETCH(QString, line);
    QFETCH(bool, posted);
    CreationFixture f;
    f.db().exec(recorded);
    f.db().exec("UPDATE TimeLog SET BillingAmt = " + line + ", NoHours = 1, BillingRate = " + line
                + " / 10000.0 WHERE ID = 32");
    ui::ScriptedMessages messages;
    // Every table a posting writes is snapshotted, so a refusal can be shown to leave all five
    // unchanged.
    const RecordSet before[] = {f.dump("Invoices"), f.dump("ArOpen"), f.dump("ArActy"), f.dump("TimeLog"),
                                f.dump("NextNums")};
    int resultAfterOk = -1;
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        QVERIFY(clicks::click(s.OkBtn));
        resultAfterOk = s.result();
        // A refused post leaves the screen open with result 0; it is then cancelled with a queued
        // Yes.
        if (resultAfterOk == 0) {
            messages.queue(QMessageBox::Yes);
            QVERIFY(clicks::click(s.CancelBtn));
        }
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForProject(1, 1, kInvDate, QDate(), false);
    if (posted) {
        QCOMPARE(resultAfterOk, int(QDialog::Accepted));
        QCOMPARE(messages.count(), 0);
        const auto inv = f.invoice(5011);
        QVERIFY(inv);
        QCOMPARE(inv->money("TimeLogAmt"), Money::fromRaw(line.toLongLong()) + f.money("168.75"));
        return;
    }
    QCOMPARE(resultAfterOk, 0);
    QVERIFY(messages.count() >= 1);
    QCOMPARE(messages.shown().first().text,
             QString("An error occurred posting New Invoice.\nIts amounts are too large: with the invoices already "
                     "recorded, the company's totals could no longer be worked out. Nothing was posted. Check the "
                     "amounts of its time logs and expenses."));
    const char *tables[] = {"Invoices", "ArOpen", "ArActy", "TimeLog", "NextNums"};
    for (int i = 0; i < 5; ++i)
        QVERIFY2(f.dump(tables[i]) == before[i], tables[i]);
}

void TestInvoiceCreation::refusedPostGoesOnWithTheLinesReloaded_data()
{
    QTest::addColumn<QString>("meanwhile");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QStringList>("linesAfter");
    QTest::addColumn<QString>("invAmt");
    // Line 32 is overridden to 2.5 h at 80.00 first; another user then
    // bills or corrects line 33 (2.25 h, 168.75).
    QTest::newRow("billed meanwhile: left off")
        << "UPDATE TimeLog SET Billed = 1, InvID = 1 WHERE ID = 33"
        << "has been billed meanwhile on invoice 5007 and is left off."
        << QStringList{"1|Physical count entry screen.|200.00|"} << "200.00";
    // BillingAmt 2250000 is 225.00 in ten-thousandths, so the invoice becomes 200.00 + 225.00 =
    // 425.00.
    QTest::newRow("changed meanwhile: shown as stored")
        << "UPDATE TimeLog SET NoHours = 3, BillingAmt = 2250000, Descr = 'Layout of the count sheets, redone.' "
           "WHERE ID = 33"
        << "has been changed meanwhile and now shows what is stored."
        << QStringList{"1|Physical count entry screen.|200.00|", "1|Layout of the count sheets, redone.|225.00|"}
        << "425.00";
}

// A posting refused because another user billed or changed a line: the
// screen reads the lines again, keeps what was entered on the others, says
// what it read again, and the next OK posts what it shows.
void TestInvoiceCreation::refusedPostGoesOnWithTheLinesReloaded()
{
    QFETCH(QString, meanwhile);
    QFETCH(QString, said);
    QFETCH(QStringList, linesAfter);
    QFETCH(QString, invAmt);
    CreationFixture f;
    ui::ScriptedMessages messages;
    const RecordSet invoices = f.dump("Invoices");
    int resultAfterRefusal = -1;
    QStringList linesShown;
    Runner run;
    run.nested = [](QDialog *d) { return overrideHours(d, regional("2.5"), "80"); };
    run.work = [&](TInvoicePreviewForm &s) {
        // The override comes first, then the database is changed behind the open screen, so the
        // first OK is refused. The second OK posts what the screen reloaded.
        QVERIFY(CreationFixture::click(s, CreationFixture::rowOf(s, 1, 0), 1));
        f.db().exec(meanwhile);
        QVERIFY(clicks::click(s.OkBtn));
        resultAfterRefusal = s.result();
        for (const QString &row : CreationFixture::rows(s))
            if (row.startsWith("1|"))
                linesShown << row;
        QVERIFY(clicks::click(s.OkBtn));
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForProject(1, 1, kInvDate, QDate(), false);
    // Exactly one message: the refusal. The second OK posts silently.
    QCOMPARE(messages.count(), 1);
    const QString text = messages.shown().first().text;
    QVERIFY2(text.startsWith("An error occurred posting New Invoice.\nTime log 33 of "), qPrintable(text));
    // The parts of the message are separated by CR LF pairs, and the reloaded part ends with what
    // happened to log 33.
    QVERIFY2(text.contains("\r\n\r\nThe lines have been loaded again:\r\nTime log 33 of ") && text.endsWith(said),
             qPrintable(text));
    QCOMPARE(resultAfterRefusal, 0);
    QCOMPARE(linesShown, regionalFigures(linesAfter));
    QCOMPARE(screen.result(), int(QDialog::Accepted));
    QCOMPARE(f.invoice(5011)->money("InvAmt"), f.money(qPrintable(invAmt)));
    // The refusal wrote nothing, so only the final post adds an invoice.
    QCOMPARE(f.dump("Invoices").size(), invoices.size() + 1);
}

void TestInvoiceCreation::taskPreviewGroupsByTask_data()
{
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<QString>("caption");
    QTest::addColumn<int>("type");
    QTest::newRow("by task and date") << true << "Invoice by Task / Date" << 22;
    QTest::newRow("by task") << false << "Invoice by Task" << 23;
}

void TestInvoiceCreation::taskPreviewGroupsByTask()
{
    QFETCH(bool, byDate);
    QFETCH(QString, caption);
    QFETCH(int, type);
    CreationFixture f;
    // Project 1 of client 1: 32 (task 1, 262.50) and 33 (task 2, 168.75);
    // one more of task 1 and one without a task.
    f.addTimeLog(1, 1, QDate(2008, 12, 19), 1.0, 100.0, 1, 10.0);
    f.addTimeLog(1, 1, QDate(2008, 12, 19), 1.0, 50.0, 0);
    ui::ScriptedMessages messages;
    QStringList shown, unticked;
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        QCOMPARE(s.windowTitle(), caption);
        shown = CreationFixture::rows(s);
        QVERIFY(CreationFixture::click(s, CreationFixture::rowOf(s, 1, 1), 0)); // the Design line
        unticked = CreationFixture::rows(s);
        s.OkBtn->click();
    };
    TCreateInvoiceByTaskDateForm screen(f.context());
    if (byDate)
        screen.ShowByTaskDate(1, 1, kInvDate, QDate(), false);
    else
        screen.ShowByTask(1, 1, kInvDate, QDate(), false);
    // The time without a task comes first, named by its own description,
    // a line alone with no total of its own.
    const QStringList expected = {"8|    Hours:||",
                                  "1|Work of 2008-12-19|50.00|",
                                  "1|Design|168.75|",
                                  "12|Total for Design:  |168.75|",
                                  "1|Programming|262.50|",
                                  "1|Programming|100.00|10.00",
                                  "12|Total for Programming:  |362.50|10.00",
                                  "9|Total for Hours  |581.25|10.00"};
    // Programming totals 262.50 + 100.00 = 362.50 with 10.00 in the last column. The hours total
    // is 50.00 + 168.75 + 362.50 = 581.25.
    QCOMPARE(shown.mid(0, 8), regionalFigures(expected));
    QCOMPARE(unticked.at(3), regionalFigures("12|Total for Design:  |0.00|"));
    // Unticking Design zeroes its total and leaves 581.25 - 168.75 = 412.50, which is then posted,
    // with 10.00 as TaxAmt.
    QCOMPARE(unticked.at(7), regionalFigures("9|Total for Hours  |412.50|10.00"));
    QCOMPARE(unticked.last(), regionalFigures("16|Total to Bill  |412.50|10.00"));
    const auto inv = f.invoice(5011);
    QCOMPARE(inv->integer("TypeInvoice"), type);
    QCOMPARE(inv->money("InvAmt"), f.money("412.50"));
    QCOMPARE(inv->money("TaxAmt"), f.money("10.00"));
}

void TestInvoiceCreation::tasklessTimeIsShownAndBilledAsShown_data()
{
    QTest::addColumn<QString>("without");
    QTest::addColumn<bool>("byDate");
    QTest::addColumn<bool>("untickTaskless");
    for (const char *w : {"no task", "a task code that is gone", "a task without description"}) {
        QTest::newRow(qPrintable(QString("%1, by task and date, all billed").arg(w))) << QString(w) << true << false;
        QTest::newRow(qPrintable(QString("%1, by task, ticked out").arg(w))) << QString(w) << false << true;
    }
}

void TestInvoiceCreation::tasklessTimeIsShownAndBilledAsShown()
{
    QFETCH(QString, without);
    QFETCH(bool, byDate);
    QFETCH(bool, untickTaskless);
    CreationFixture f;
    int task = 0;
    // Each "without" case gives the new logs task 0, a task id that no TaskCode row has, or a new
    // TaskCode row whose Descr is null.
    if (without == "a task code that is gone")
        task = 9999;
    else if (without == "a task without description")
        task = int(f.db().insert("TaskCode", [] {
            Record r;
            r.setValue("Descr", QString());
            return r;
        }()));
    // Two task-less logs between the project's own (32 of task 1, 33 of task 2).
    const int a = f.addTimeLog(1, 1, QDate(2008, 12, 19), 2.0, 70.0, task, 10.0);
    const int b = f.addTimeLog(1, 1, QDate(2008, 12, 22), 1.5, 70.0, task);
    ui::ScriptedMessages messages;
    QString total, tax;
    QStringList shown;
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        // The task-less lines come first, each under its own description,
        // with no total that names no task.
        shown = CreationFixture::rows(s);
        QCOMPARE(shown.mid(0, 4), regionalFigures({"8|    Hours:||", "1|Work of 2008-12-19|140.00|14.00",
                                                   "1|Work of 2008-12-22|105.00|", "1|Design|168.75|"}));
        if (untickTaskless) {
            // Unticks both task-less lines. They are the first two time lines, so the hours total
            // falls back to the project's 431.25.
            QVERIFY(CreationFixture::click(s, CreationFixture::rowOf(s, 1, 0), 0));
            QVERIFY(CreationFixture::click(s, CreationFixture::rowOf(s, 1, 1), 0));
            QVERIFY(!s.rowIncluded(CreationFixture::rowOf(s, 1, 0)));
            QCOMPARE(s.cellText(CreationFixture::rowOf(s, 9), 6), regional("431.25"));
        }
        const int grand = CreationFixture::rowOf(s, 16);
        total = s.cellText(grand, 6);
        tax = s.cellText(grand, 7);
        s.OkBtn->click();
    };
    TCreateInvoiceByTaskDateForm screen(f.context());
    if (byDate)
        screen.ShowByTaskDate(1, 1, kInvDate, QDate(), false);
    else
        screen.ShowByTask(1, 1, kInvDate, QDate(), false);

    // No total may be labelled with an empty task name.
    QVERIFY(shown.filter("Total for :").isEmpty());
    // Billing everything gives 431.25 + 140.00 + 105.00 = 676.25.
    QCOMPARE(total, regional(untickTaskless ? "431.25" : "676.25"));
    const auto inv = f.invoice(5011);
    QVERIFY(inv);
    QCOMPARE(inv->integer("TypeInvoice"), byDate ? 22 : 23);
    QCOMPARE(FormatAmount(QString(), inv->money("InvAmt")), total);
    // With no tax on the remaining lines the cell is empty, which stands for a posted TaxAmt of
    // 0.00.
    QCOMPARE(FormatAmount(QString(), inv->money("TaxAmt")), tax.isEmpty() ? regional("0.00") : tax);
    for (int id : {a, b})
        QCOMPARE(f.db().scalar("SELECT COALESCE(Billed, 0) FROM TimeLog WHERE ID = ?", {id}).toInt(),
                 untickTaskless ? 0 : 1);
    QCOMPARE(f.db().scalar("SELECT Billed FROM TimeLog WHERE ID = 32").toInt(), 1);
}

void TestInvoiceCreation::multiProjectPreviewAndComments()
{
    CreationFixture f;
    // A time log with project 0, listed under "No Project Assigned", for 1 h at 90.00.
    f.addTimeLog(1, 0, QDate(2008, 12, 19), 1.0, 90.0);
    f.addExpense("VenExps", 1, 1, QDate(2008, 12, 19), 2, 7.5);
    f.db().exec("UPDATE Jobs SET InvComments = 'Count done on site' WHERE ID = 1");
    auto dm = f.newDM();
    dm->InvHdrMem.setValue("CltId", 1);
    dm->BuildSelectionList(1, QDate());
    // Marks every entry of the selection list before the screen opens, so all of them are on the
    // invoice.
    for (int i = 0; i < dm->SelInvMem.count(); ++i)
        dm->SelInvMem.setValue(i, "Selected", true);
    ui::ScriptedMessages messages;
    QStringList shown;
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        QCOMPARE(s.windowTitle(), QString("Multi-Project Invoice"));
        shown = CreationFixture::rows(s);
        // Unticks the project's comments, so no InvCmts row is written for the invoice.
        QVERIFY(CreationFixture::click(s, CreationFixture::rowOf(s, TInvoicePreviewForm::ProjectCommentsText), 0));
        s.OkBtn->click();
    };
    TCreateMultiJobsInvoiceForm screen(f.context());
    screen.ShowForClient(*dm, 1, kInvDate, QDate(), true);
    // The vendor expense is 2 × 7.50 = 15.00, so the project's total is 431.25 + 15.00 = 446.25.
    // The total to bill is 90.00 + 446.25 = 536.25.
    QCOMPARE(shown.mid(0, 16), regionalFigures({"4|No Project Assigned||",
                                            "8|    Hours:||",
                                            "1|Work of 2008-12-19|90.00|",
                                            "9|Total for Hours  |90.00|",
                                            "7|Total for \"No Project Assigned\"  |90.00|",
                                            "0|||",
                                            "4|Project: Inventory Control System||",
                                            "8|    Hours:||",
                                            "1|Physical count entry screen.|262.50|",
                                            "1|Layout of the count sheets.|168.75|",
                                            "9|Total for Hours  |431.25|",
                                            "10|    Expenses:||",
                                            "3|VenExps of 2008-12-19|15.00|",
                                            "11|Total for Expenses  |15.00|",
                                            "5|   Comments for Inventory Control System||",
                                            "6|Count done on site||"}));
    QCOMPARE(shown.at(16), regionalFigures("7|Total for Inventory Control System  |446.25|"));
    QCOMPARE(shown.last(), regionalFigures("15|Total to Bill  |536.25|"));
    const auto inv = f.invoice(5011);
    QCOMPARE(inv->integer("TypeInvoice"), 20);
    QCOMPARE(inv->money("InvAmt"), f.money("536.25"));
    QCOMPARE(f.db().scalar("SELECT count(*) FROM InvCmts WHERE InvId = ?", {inv->id("ID")}).toInt(), 0);
    QCOMPARE(f.db().scalar("SELECT Closed FROM Jobs WHERE ID = 1").toInt(), 1);
}

// A line whose description runs to a few hundred words stands taller than
// the grid: its boxes and amounts stand on its first line, where they are
// seen and clicked, and the grid scrolls through the rest of it.
void TestInvoiceCreation::lineTallerThanTheGridCanBeReadAndUnticked()
{
    CreationFixture f;
    f.db().exec("UPDATE TimeLog SET Descr = ? WHERE ID = 32",
                {QString("Counted the stock of aisle seven again and wrote up the bins. ").repeated(40)});
    ui::ScriptedMessages messages;
    messages.queue(QMessageBox::Yes); // "Discard Changes?"
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        s.resize(760, 560);
        QTableView *grid = s.DataGrid;
        // Wrapped in a lambda so that a failed QVERIFY leaves only the lambda, and the screen is
        // still cancelled.
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&s)); }();
        const int line = CreationFixture::rowOf(s, 1, 0);
        const QModelIndex descr = grid->model()->index(line, TInvoicePreviewModel::DescrCol);
        grid->scrollTo(descr, QAbstractItemView::PositionAtTop);
        // Renders the screen so the rows in view are painted before their heights are measured.
        s.grab();
        [&] {
            QVERIFY2(grid->rowHeight(line) > grid->viewport()->height(),
                     qPrintable(QString("%1 <= %2").arg(grid->rowHeight(line)).arg(grid->viewport()->height())));
            for (int col = 0; col < TInvoicePreviewModel::ColumnCount; ++col)
                QVERIFY(grid->model()->index(line, col).data(Qt::TextAlignmentRole).toInt() & Qt::AlignTop);
            // The Select box, on the line's first text line, takes a click.
            const QRect cell = grid->visualRect(grid->model()->index(line, TInvoicePreviewModel::SelectCol));
            // Aims half a default row height below the cell's top, on the line's first text line,
            // which stays inside the viewport even though the row is taller than it.
            const QPoint box(cell.center().x(), cell.top() + grid->verticalHeader()->defaultSectionSize() / 2);
            QVERIFY(grid->viewport()->rect().contains(box));
            QTest::mouseClick(grid->viewport(), Qt::LeftButton, {}, box);
            // The click unticks the line, so its amount cell is empty.
            QCOMPARE(s.cellText(line, TInvoicePreviewModel::AmountCol), QString());
            // The grid goes through the line a little at a time.
            const int top = grid->visualRect(descr).top();
            grid->verticalScrollBar()->triggerAction(QAbstractSlider::SliderSingleStepAdd);
            const int moved = top - grid->visualRect(descr).top();
            // One step of the scroll bar moves the view less than half its height, so the tall
            // line can be read in parts.
            QVERIFY2(moved > 0 && moved < grid->viewport()->height() / 2, qPrintable(QString::number(moved)));
            // A wider window gives the descriptions the room.
            const int width = grid->columnWidth(TInvoicePreviewModel::DescrCol);
            s.resize(s.width() + 200, s.height());
            QTest::qWait(0);
            // At least 150 of the 200 added pixels go to the description column.
            QVERIFY(grid->columnWidth(TInvoicePreviewModel::DescrCol) >= width + 150);
        }();
        s.CancelBtn->click();
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForProject(1, 1, kInvDate, QDate(), false);
}

// A client with thousands of lines: the rows are fitted to their text as
// they come into view, not all of them when the screen opens.
void TestInvoiceCreation::longListFitsOnlyTheRowsInView()
{
    CreationFixture f;
    // Adds 3000 logs to project 1, each worth BillingAmt 100000, which is 10.00. Even-numbered
    // logs get a description long enough to wrap. The total to bill becomes 3000 × 10.00 + 431.25
    // = 30,431.25.
    f.db().exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 3000) "
                "INSERT INTO TimeLog (EmpID, CltID, JobID, TaskID, LogDate, Descr, NoHours, BillingRate, BillingAmt, "
                "BillingTaxAmt, NoHoursBilled, RateBilled, AmtBilled, TaxAmtBilled, Billed, BillingCurrencyId) "
                "SELECT 1, 1, 1, 1, '2008-12-01', CASE WHEN i % 2 = 0 THEN 'Line ' || i || ': counted the stock in "
                "every aisle, checked the bins against the reorder sheet and wrote up what was missing' "
                "ELSE 'Line ' || i END, 1, 10, 100000, 0, 1, 10, 100000, 0, 0, 1 FROM n");
    ui::ScriptedMessages messages;
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        s.resize(760, 560);
        QTableView *grid = s.DataGrid;
        auto *sizer = grid->findChild<ui::VisibleRowSizer *>();
        QVERIFY(sizer);
        s.grab();
        // 3002 time lines (the sample's two and the 3000 added) plus 5 rows of headings, totals
        // and comments.
        QCOMPARE(s.rowCount(), 3002 + 5);
        // Only the rows near the view are fitted to their text, not all 3007.
        QVERIFY2(sizer->fittedRows() > 0 && sizer->fittedRows() < 60, qPrintable(QString::number(sizer->fittedRows())));
        // In view, a line whose description wraps stands taller than one that does not.
        const int shortLine = CreationFixture::rowOf(s, 1, 0), longLine = CreationFixture::rowOf(s, 1, 1);
        QCOMPARE(s.cellText(shortLine, 2), QString("Line 1"));
        QVERIFY(grid->rowHeight(longLine) > grid->rowHeight(shortLine));
        // At the end of the list: fitted there too, the rest still not.
        grid->verticalScrollBar()->setValue(grid->verticalScrollBar()->maximum());
        s.grab();
        const int last = s.rowCount() - 1;
        QCOMPARE(s.cellText(last, 2), QString("Total to Bill  "));
        QCOMPARE(s.cellText(last, 6), regional("30,431.25"));
        // At the bottom of the list, the viewport's last pixel row shows either the last row or
        // empty space below it.
        QVERIFY(grid->rowAt(grid->viewport()->height() - 1) == last || grid->rowAt(grid->viewport()->height() - 1) < 0);
        QVERIFY2(sizer->fittedRows() < 120, qPrintable(QString::number(sizer->fittedRows())));
        // Ticking a line out at the end of the list (the sample's 168.75).
        QVERIFY(CreationFixture::click(s, CreationFixture::rowOf(s, 1, 3001), 0));
        // The 3002nd time line is the sample's 168.75 one, so the total drops to 30,262.50.
        QCOMPARE(s.cellText(last, 6), regional("30,262.50"));
        messages.queue(QMessageBox::Yes);
        s.CancelBtn->click();
    };
    TNewDetailJobsInvoiceWithCurrencyForm screen(f.context());
    screen.ShowForProject(1, 1, kInvDate, QDate(), false);
    // The screen was cancelled, so invoice 5011 was never written.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM Invoices WHERE InvNo = 5011").toInt(), 0);
}

void TestInvoiceCreation::termsAndComments_data()
{
    QTest::addColumn<QVariant>("phrase1");
    QTest::addColumn<QVariant>("phrase2");
    QTest::addColumn<QString>("clientComments");
    QTest::addColumn<QString>("jobComments");
    QTest::addColumn<QString>("terms");
    QTest::addColumn<QString>("comments");
    const QVariant null;
    // Null phrases take the company's terms. The client's comments are followed by a blank line
    // and the company's text, and the job's blank "  " adds nothing.
    QTest::newRow("company terms") << null << null << "Client" << "  "
                                   << "ALL Invoices are due upon Receipt|Thank you for your business !!"
                                   << "Client\r\n\r\nCompany";
    // One phrase of the client's own, with the other null, gives an empty second phrase. The job's
    // comments stand in for the empty client comments.
    QTest::newRow("client's own, one null") << QVariant("Net 30") << null << "" << "Job" << "Net 30|"
                                            << "Job\r\n\r\nCompany";
    // Blank client comments are kept as they are and joined to the company's text with no line
    // breaks between.
    QTest::newRow("blank client comments") << QVariant("A") << QVariant("B") << "  " << "" << "A|B"
                                           << "  Company";
}

void TestInvoiceCreation::termsAndComments()
{
    QFETCH(QVariant, phrase1);
    QFETCH(QVariant, phrase2);
    QFETCH(QString, clientComments);
    QFETCH(QString, jobComments);
    QFETCH(QString, terms);
    QFETCH(QString, comments);
    CreationFixture f;
    f.db().exec("UPDATE Clients SET InvoiceTermsPhrase1 = ?, InvoiceTermsPhrase2 = ?, InvComments = ? WHERE ID = 1",
                {phrase1, phrase2, clientComments});
    f.db().exec("UPDATE Jobs SET InvComments = ? WHERE ID = 1", {jobComments});
    auto dm = f.newDM();
    dm->SetTermsPhrases(1);
    QCOMPARE(dm->InvHdrMem.text("InvoiceTermsPhrase1") + "|" + dm->InvHdrMem.text("InvoiceTermsPhrase2"), terms);
    // The comments for client 1 and project 1, with "Company" as the company's text.
    QCOMPARE(dm->InvoiceCommentsFor(1, 1, "Company"), comments);
}


void TestInvoiceCreation::longNamesShowTheirStart_data()
{
    QTest::addColumn<QString>("screen");
    QTest::addColumn<bool>("projectShown");
    QTest::newRow("detail, one project") << "project" << true;
    QTest::newRow("detail, the whole client") << "client" << false;
    QTest::newRow("by task") << "task" << true;
    QTest::newRow("multi-project") << "multi" << false;
}

// The client and the project at the full length of their fields: each box
// shows where its name starts (a name that looks like markup, as typed), a
// sign that it goes on, and the whole name on hover.
void TestInvoiceCreation::longNamesShowTheirStart()
{
    QFETCH(QString, screen);
    QFETCH(bool, projectShown);
    CreationFixture f;
    // Exactly 40 and 100 characters, as the QCOMPAREs below check. The client name contains "<",
    // ">", "&" and quotes, which must show as typed.
    const QString client = QStringLiteral("3>X</B> & \"Q\" Harbor Lumber WWWWWWWWWWWW");
    const QString project = QStringLiteral("BOUNDARIES ON EVERY LAYOUT Inventory Control System of the warehouses "
                                           "WWWWWWWWWWWWWWWWWWWWWWWWWWWWWW");
    QCOMPARE(client.size(), 40);
    QCOMPARE(project.size(), 100);
    // Each update must change exactly one row.
    QCOMPARE(f.db().exec("UPDATE Clients SET CltName = ? WHERE ID = 1", {client}), 1);
    QCOMPARE(f.db().exec("UPDATE Jobs SET JobName = ? WHERE ID = 1", {project}), 1);
    ui::ScriptedMessages messages;
    messages.queue(QMessageBox::Yes); // "Discard Changes?"
    int boxes = 0;
    Runner run;
    run.work = [&](TInvoicePreviewForm &s) {
        [&] { QVERIFY(QTest::qWaitForWindowExposed(&s)); }();
        // The detail screen for the whole client and the multi-project screen show no project box.
        QCOMPARE(s.JobNameEdit->isVisible(), projectShown);
        screencheck::savePicture(&s, QStringLiteral("long_names_") + screen);
        const std::pair<QLineEdit *, QString> shown[] = {{s.CltNameEdit, client}, {s.JobNameEdit, project}};
        for (const auto &[box, name] : shown) {
            if (!box->isVisible())
                continue;
            ++boxes;
            QCOMPARE(box->text(), name);
            // The cursor at 0 keeps the start of a long name in view, and the tooltip carries the
            // whole name.
            QCOMPARE(box->cursorPosition(), 0);
            QCOMPARE(box->toolTip(), name);
            const QStringList problems = screencheck::problems(box);
            QVERIFY2(problems.isEmpty(), qPrintable(problems.join('\n')));
        }
        s.CancelBtn->click();
    };
    if (screen == "multi") {
        auto dm = f.newDM();
        dm->InvHdrMem.setValue("CltId", 1);
        dm->BuildSelectionList(1, QDate());
        TCreateMultiJobsInvoiceForm form(f.context());
        form.ShowForClient(*dm, 1, kInvDate, QDate(), false);
    } else if (screen == "task") {
        TCreateInvoiceByTaskDateForm form(f.context());
        form.ShowByTask(1, 1, kInvDate, QDate(), false);
    } else {
        TNewDetailJobsInvoiceWithCurrencyForm form(f.context());
        if (screen == "project")
            form.ShowForProject(1, 1, kInvDate, QDate(), false);
        else
            form.ShowForClient(1, false, kInvDate, QDate(), false);
    }
    // The client box always counts, and the project box counts only where it is shown.
    QCOMPARE(boxes, projectShown ? 2 : 1);
}

QTEST_MAIN(TestInvoiceCreation)
#include "tst_invoicecreation.moc"
