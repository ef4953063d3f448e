/*
 * Tests the invoice override dialogs: the line override for time logs and for expenses, and the
 * comments override, all run against a data module built on a CreationFixture. Each test opens a
 * dialog through ShowForLine or ShowForInvoice, and a ScopedModalRunner lambda types, tabs and
 * clicks in it as a user would, then returns its result. The lambda returns Rejected whenever
 * expectedDialog gives null. Afterwards the test compares the line in the module's in-memory
 * tables and the header's InvAmt and TaxAmt with the expected figures, while ScriptedMessages
 * records every message and answers any question from its queue.
 */
#include "ExpectedDialog.h"
#include "Clicks.h"
#include "CreationFixture.h"
#include "platform/core/Formats.h"
#include "RegionTyping.h"
#include "ScreenCheck.h"

#include "billing/forms/OverrideInvoiceForms.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QGroupBox>
#include <QLabel>
#include <QLineEdit>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

#include <optional>

// The override dialogs: what they change in a line and in the header
// totals, and how Cancel puts things back.
class TestOverrideInvoiceDialogs : public QObject
{
    Q_OBJECT
private slots:
    // Each slot with a _data twin runs once per row added there, and the others run once.
    void lineOverride_data();
    void lineOverride();
    void refusedEntryChangesNothing_data();
    void refusedEntryChangesNothing();
    void correctedEntryIsTaken_data();
    void correctedEntryIsTaken();
    void tabGoesFromValueToValue();
    void cancel_data();
    void cancel();
    void lineNotFound_data();
    void lineNotFound();
    void vendorExpense();
    void commentsCancelPutsTextBack();
    void goingThroughEveryFieldChangesNothing_data();
    void goingThroughEveryFieldChangesNothing();
};

namespace {
// Client 2 gets one time log: 3 hours at 100 with 10% tax.
struct Line
{
    // Declared first because dm and id are initialised from it, and members are initialised in
    // declaration order.
    CreationFixture f;
    std::unique_ptr<TInvoiceDM> dm = f.newDM();
    // Holds the id that addTimeLog returns, and line() finds the row by that id.
    int id = f.addTimeLog(2, 0, QDate(2009, 1, 2), 3.0, 100.0, 1, 10.0);
    // Loads client 2's unbilled time logs and expenses into the module's line tables, after which
    // the header totals 300.00, as lineOverride checks before anything is changed.
    Line()
    {
        dm->InvHdrMem.setValue("CltId", 2);
        dm->LoadUnbilledTimeLogs(2, -1, QDate(), false);
        dm->LoadUnbilledExpenses(2, -1, QDate());
    }
    // Looks the row up by ID on every call, so each read sees the line as it is at that moment.
    Record line() const { return dm->InvTimeLogMem.at(dm->InvTimeLogMem.find({db::SortKey{"ID"}}, {id})).toRecord(); }
};

// Typed into the field and left with Tab, as a person enters a value.
void type(QLineEdit *edit, const QString &text)
{
    // A failed typeInto returns from here before the Tab, and QtTest records the failure.
    QVERIFY(clicks::typeInto(edit, text));
    clicks::tab();
}
} // namespace

void TestOverrideInvoiceDialogs::lineOverride_data()
{
    // The columns give the field to change, the text typed into it, then the amount and tax the
    // dialog shows before OK, the header totals after OK, and the stored rate, tax rate and hours.
    QTest::addColumn<QString>("field"); // empty: no change
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("amount"); // as shown: a typed amount stays as typed
    QTest::addColumn<QString>("tax");
    QTest::addColumn<QString>("invAmt"); // header after OK
    QTest::addColumn<QString>("taxAmt");
    QTest::addColumn<double>("rate"); // stored
    QTest::addColumn<double>("taxRate");
    QTest::addColumn<double>("hours"); // stored, as the field shows them after Tab
    // 2 hours x 100 = 200.00, with 10% tax giving 20.00; the rate row below works the same way, 3
    // x 80 = 240.00 with tax 24.00.
    QTest::newRow("hours") << "hours" << "2" << "200.00" << "20.00" << "200.00" << "20.00" << 100.0 << 10.0 << 2.0;
    QTest::newRow("rate") << "rate" << "80" << "240.00" << "24.00" << "240.00" << "24.00" << 80.0 << 10.0 << 3.0;
    // A rate shows the decimals it is used with, up to four: 3 x 12.345,
    // and 3 x 12.3457 for one typed with five.
    QTest::newRow("rate with three decimals")
        << "rate" << "12.345" << "37.04" << "3.70" << "37.04" << "3.70" << 12.345 << 10.0 << 3.0;
    // 12.34567 is stored as 12.3457; 3 x 12.3457 = 37.0371 shows 37.04, and 10% of that gives
    // 3.70.
    QTest::newRow("rate with more decimals than shown")
        << "rate" << "12.34567" << "37.04" << "3.70" << "37.04" << "3.70" << 12.3457 << 10.0 << 3.0;
    QTest::newRow("tax rate") << "taxrate" << "5" << "300.00" << "15.00" << "300.00" << "15.00" << 100.0 << 5.0 << 3.0;
    // 300 x 7.125% = 21.375, billed as 21.38.
    QTest::newRow("tax rate with three decimals")
        << "taxrate" << "7.125" << "300.00" << "21.38" << "300.00" << "21.38" << 100.0 << 7.125 << 3.0;
    // 7.12549 is stored as 7.1255; 300 x 7.1255% = 21.3765, also billed as 21.38.
    QTest::newRow("tax rate with more decimals than shown")
        << "taxrate" << "7.12549" << "300.00" << "21.38" << "300.00" << "21.38" << 100.0 << 7.1255 << 3.0;
    // The typed amount 250.00 is billed, but the tax stays at 30.00 rather than being worked out
    // again from the new amount.
    QTest::newRow("amount keeps tax") << "amount" << "250" << "250.00" << "30.00" << "250.00" << "30.00" << 100.0
                                      << 10.0 << 3.0;
    // Hours billed are taken as typed and show their decimals: 1.234 are
    // billed as 1.234 x 100.
    QTest::newRow("hours with three decimals")
        << "hours" << "1.234" << "123.40" << "12.34" << "123.40" << "12.34" << 100.0 << 10.0 << 1.234;
    // 0.125 x 100 = 12.50, with tax 1.25; the hours are stored as 0.125, not rounded to two
    // decimals.
    QTest::newRow("hours with a half beyond two decimals")
        << "hours" << "0.125" << "12.50" << "1.25" << "12.50" << "1.25" << 100.0 << 10.0 << 0.125;
    // With no field named nothing is typed and the description is left alone, so the line bills
    // what it did before.
    QTest::newRow("nothing") << "" << "" << "300.00" << "30.00" << "300.00" << "30.00" << 100.0 << 10.0 << 3.0;
    // A typed tax is billed as typed, OK pressed after Tab or in the field.
    QTest::newRow("tax typed over") << "tax" << "33" << "300.00" << "33.00" << "300.00" << "33.00" << 100.0 << 10.0
                                    << 3.0;
    // Without a Tab the field still shows 33 as it was typed, yet OK bills 33.00.
    QTest::newRow("tax typed over, OK in the field")
        << "tax in the field" << "33" << "300.00" << "33" << "300.00" << "33.00" << 100.0 << 10.0 << 3.0;
}

void TestOverrideInvoiceDialogs::lineOverride()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, amount);
    QFETCH(QString, tax);
    QFETCH(QString, invAmt);
    QFETCH(QString, taxAmt);
    QFETCH(double, rate);
    QFETCH(double, taxRate);
    QFETCH(double, hours);
    // The typed text and the shown figures are put in typed and regional form before use.
    typed = typedFigure(typed);
    amount = regional(amount);
    tax = regional(tax);
    Line l;
    ui::ScriptedMessages messages;
    QCOMPARE(l.dm->InvHdrMem.money("InvAmt"), l.f.money("300.00"));
    QStringList toBill, original, opening;
    // The runner plays the dialog: it types into the field the row names, reads what the dialog
    // shows, then presses OK.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *o = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!o)
            return int(QDialog::Rejected);
        // The title and the hours are read before any typing, so they show how the dialog opens.
        opening << o->windowTitle() << o->QuantityBilledEdit->text();
        if (field == "hours")
            type(o->QuantityBilledEdit, typed);
        else if (field == "rate")
            type(o->RateBilledEdit, typed);
        else if (field == "taxrate")
            type(o->TaxRateBilledEdit, typed);
        else if (field == "amount")
            type(o->AmtBilledEdit, typed);
        else if (field == "tax")
            type(o->TaxAmtBilledEdit, typed);
        else if (field == "tax in the field")
            [&] { QVERIFY(clicks::typeInto(o->TaxAmtBilledEdit, typed)); }();
        // The description changes only when a field is named, so the row with no field proves that
        // an untouched OK leaves Descr as it was.
        o->DescrMemo->setPlainText(field.isEmpty() ? o->DescrMemo->toPlainText() : QString("Changed"));
        // What the dialog shows to bill, and the original amount and tax, are read just before OK
        // is pressed.
        toBill << o->QuantityBilledEdit->text() << o->AmtBilledEdit->text() << o->TaxAmtBilledEdit->text();
        original << o->OrigAmtEdit->text() << o->OrigTaxAmtEdit->text();
        clicks::click(o->OkBtn);
        return o->result();
    });
    TOverrideInvoiceTimeLogForm dialog;
    QCOMPARE(dialog.ShowForLine(*l.dm, l.id, "Work"), int(QDialog::Accepted));
    QCOMPARE(opening, QStringList({"Override Time Log", regional("3.00")}));
    // The hours text is compared with FormatHours of the stored hours, so the shown and the stored
    // value must agree.
    QCOMPARE(toBill, QStringList({FormatHours(hours), amount, tax}));
    QCOMPARE(l.line().real("NoHoursBilled"), hours);
    QCOMPARE(original, QStringList({regional("300.00"), regional("30.00")}));
    QCOMPARE(l.line().money("AmtBilled"), l.f.money(invAmt.toLatin1()));
    // BillingAmt stays at 300.00 because the override changes AmtBilled alone.
    QCOMPARE(l.line().money("BillingAmt"), l.f.money("300.00"));
    QCOMPARE(l.dm->InvHdrMem.money("InvAmt"), l.f.money(invAmt.toLatin1()));
    QCOMPARE(l.dm->InvHdrMem.money("TaxAmt"), l.f.money(taxAmt.toLatin1()));
    QCOMPARE(l.line().text("Descr") == "Changed", !field.isEmpty());
    // The stored rates are compared as doubles: the five-decimal rows must come back as four
    // decimals exactly.
    QCOMPARE(l.line().real("RateBilled"), rate);
    QCOMPARE(l.line().real("TaxRateBilled"), taxRate);
    QCOMPARE(messages.count(), 0);
}

void TestOverrideInvoiceDialogs::refusedEntryChangesNothing_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    // The field column holds the objectName of the edit that the runner finds with findChild.
    QTest::newRow("hours: letters") << "NoHoursBilledEdit" << "abc" << InvalidNumberMessage("abc");
    // A group separator where the decimal point belongs is refused, rather than read as another
    // number.
    QTest::newRow("rate: a group separator as a decimal")
        << "RateBilledEdit" << typedFigure("1,5") << InvalidNumberMessage(typedFigure("1,5"));
    QTest::newRow("amount: letters") << "AmtBilledEdit" << "12abc" << InvalidNumberMessage("12abc");
    // Ten million million hours at 100 make an amount that Money cannot hold, so the refusal
    // carries MoneyRangeError's message.
    QTest::newRow("hours whose amount cannot be held") << "NoHoursBilledEdit" << typedFigure("10,000,000,000,000")
                                                       << MoneyRangeError().message();
}

void TestOverrideInvoiceDialogs::refusedEntryChangesNothing()
{
    QFETCH(QString, field);
    QFETCH(QString, typed);
    QFETCH(QString, message);
    Line l;
    const Record before = l.line();
    ui::ScriptedMessages messages;
    QStringList said;
    QWidget *focus = nullptr, *edit = nullptr;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *o = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!o)
            return int(QDialog::Rejected);
        // Found by objectName, so each row can name the field it types into.
        edit = o->findChild<QLineEdit *>(field);
        // Run in a lambda that is called at once, so a failed step returns only from the lambda
        // and Cancel still closes the dialog.
        [&] {
            QVERIFY(clicks::activate(o));
            QVERIFY(clicks::typeInto(edit, typed));
            QVERIFY(clicks::click(o->OkBtn));
        }();
        // The messages are collected before Cancel, so said holds only the refusal.
        for (const ui::MessageShown &m : messages.shown())
            said << m.text;
        // Read after the refusal, because the focus must be back in the refused field.
        focus = clicks::focused();
        // Yes is queued in case Cancel asks whether to discard the typed text, so the dialog
        // closes either way.
        messages.queue(QMessageBox::Yes);
        o->CancelBtn->click();
        return o->result();
    });
    TOverrideInvoiceTimeLogForm dialog;
    QCOMPARE(dialog.ShowForLine(*l.dm, l.id, "Work"), int(QDialog::Rejected));
    QCOMPARE(said, QStringList{message});
    QCOMPARE(focus, edit);
    // The whole line compares equal to its copy from before, and the header still totals 300.00.
    QVERIFY(l.line() == before);
    QCOMPARE(l.dm->InvHdrMem.money("InvAmt"), l.f.money("300.00"));
}

void TestOverrideInvoiceDialogs::correctedEntryIsTaken_data()
{
    // refusedByOk chooses whether OK or Tab triggers the refusal; boxOnScreen chooses between a
    // real message box and a scripted one.
    QTest::addColumn<bool>("refusedByOk"); // else by Tab
    QTest::addColumn<bool>("boxOnScreen"); // the message shown and closed as a person does, else scripted
    QTest::newRow("refused on leaving the field") << false << false;
    QTest::newRow("refused on OK") << true << false;
    QTest::newRow("refused on leaving the field, the box closed with Enter") << false << true;
    QTest::newRow("refused on OK, the box closed with Enter") << true << true;
}

void TestOverrideInvoiceDialogs::correctedEntryIsTaken()
{
    // After the refusal the field has the focus again; the hours meant,
    // typed over the refused text and left with Tab, are taken at once: the
    // field shows them formatted and the amount follows, before OK.
    QFETCH(bool, refusedByOk);
    QFETCH(bool, boxOnScreen);
    Line l;
    // Optional, so the messages are scripted only when no real box is wanted; otherwise a real
    // QMessageBox goes through the runner.
    std::optional<ui::ScriptedMessages> messages;
    if (!boxOnScreen)
        messages.emplace();
    QWidget *focus = nullptr;
    QString shown;
    QString amountShown;
    QStringList said;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        // The runner is also called for the message box itself: its text is recorded and the box
        // is closed with Return once it is active.
        if (auto *box = qobject_cast<QMessageBox *>(d)) {
            said << box->text();
            [&] { QVERIFY(QTest::qWaitForWindowActive(box)); }();
            QTest::keyClick(box, Qt::Key_Return);
            return box->result();
        }
        auto *o = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!o)
            return int(QDialog::Rejected);
        [&] {
            QVERIFY(clicks::activate(o));
            QVERIFY(clicks::typeInto(o->QuantityBilledEdit, "abc"));
            if (refusedByOk)
                QVERIFY(clicks::click(o->OkBtn));
            else
                clicks::tab();
            // Waits until the override dialog is the active window again after the box has closed.
            QTRY_VERIFY(o->isActiveWindow());
        }();
        focus = clicks::focused();
        // The hours meant typed over the refused text, and the field left.
        QTest::keyClick(clicks::focused(), Qt::Key_A, Qt::ControlModifier);
        clicks::typeKeys("2");
        clicks::tab();
        shown = o->QuantityBilledEdit->text();
        amountShown = o->AmtBilledEdit->text();
        clicks::click(o->OkBtn);
        // Scripted messages are read from their log here, while real ones were collected in the
        // box branch, so said holds exactly one text either way.
        if (messages)
            for (const ui::MessageShown &m : messages->shown())
                said << m.text;
        return o->result();
    });
    TOverrideInvoiceTimeLogForm dialog;
    QCOMPARE(dialog.ShowForLine(*l.dm, l.id, "Work"), int(QDialog::Accepted));
    // The focus went back to the hours field after the refusal.
    QCOMPARE(focus, static_cast<QWidget *>(dialog.QuantityBilledEdit));
    QCOMPARE(shown, regional("2.00"));
    QCOMPARE(amountShown, regional("200.00"));
    QCOMPARE(said, QStringList{InvalidNumberMessage("abc")});
    QCOMPARE(l.line().money("AmtBilled"), l.f.money("200.00"));
    QCOMPARE(l.dm->InvHdrMem.money("InvAmt"), l.f.money("200.00"));
}

void TestOverrideInvoiceDialogs::tabGoesFromValueToValue()
{
    // What is only shown (the employee, the date, the original values) is
    // passed over: Tab goes from one value to bill to the next.
    Line l;
    ui::ScriptedMessages messages;
    QList<QWidget *> path;
    QList<QWidget *> expected;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *o = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!o)
            return int(QDialog::Rejected);
        // Six stops: the five values to bill, then OK.
        expected = {o->QuantityBilledEdit, o->RateBilledEdit, o->AmtBilledEdit, o->TaxRateBilledEdit,
                    o->TaxAmtBilledEdit, o->OkBtn};
        [&] { QVERIFY(clicks::activate(o)); }();
        // Starts in the description, so the first Tab is expected to reach the hours to bill.
        [&] { QVERIFY(clicks::click(o->DescrMemo)); }();
        for (int i = 0; i < expected.size(); ++i) {
            clicks::tab();
            path << clicks::focused();
        }
        o->CancelBtn->click();
        return o->result();
    });
    // Only the path of the focus is checked; Cancel's result is not.
    TOverrideInvoiceTimeLogForm().ShowForLine(*l.dm, l.id, "Work");
    QCOMPARE(path, expected);
}

void TestOverrideInvoiceDialogs::cancel_data()
{
    // answer is the reply queued for the Discard question, 0 when none is queued; asked and closed
    // give the expected outcome.
    QTest::addColumn<bool>("change");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<bool>("escape"); // Escape in place of Cancel
    // Every case runs once with the Cancel button and once with Escape, which makes six rows.
    for (bool escape : {false, true}) {
        const char *how = escape ? "Escape" : "Cancel";
        QTest::addRow("%s: unchanged closes at once", how) << false << 0 << false << true << escape;
        QTest::addRow("%s: changed, discard", how) << true << int(QMessageBox::Yes) << true << true << escape;
        QTest::addRow("%s: changed, keep editing", how) << true << int(QMessageBox::No) << true << false << escape;
    }
}

void TestOverrideInvoiceDialogs::cancel()
{
    QFETCH(bool, change);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(bool, escape);
    Line l;
    const Record before = l.line();
    ui::ScriptedMessages messages;
    // Nothing is queued for an unchanged dialog, which must close without asking.
    if (answer)
        messages.queue(ui::Button(answer));
    bool stillOpen = false;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *o = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!o)
            return int(QDialog::Rejected);
        if (change)
            type(o->QuantityBilledEdit, "1");
        if (escape)
            QTest::keyClick(clicks::focused() ? clicks::focused() : o, Qt::Key_Escape);
        else
            clicks::click(o->CancelBtn);
        // Trace: when closed is expected, stillOpen is false whatever the result; when it is not,
        // stillOpen is true only if no result has been set.
        stillOpen = o->result() == 0 && !closed;
        return o->result();
    });
    TOverrideInvoiceTimeLogForm dialog;
    dialog.ShowForLine(*l.dm, l.id, "Work");
    QCOMPARE(messages.count(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(messages.last().text, QString("Discard Changes?"));
        QCOMPARE(messages.last().defaultButton, QMessageBox::No);
    }
    QCOMPARE(stillOpen, !closed);
    // The line is compared only when the dialog closed, where any change must have been dropped.
    if (closed)
        QCOMPARE(l.line(), before);
    // The header total is unchanged in every row, even those in which 1 hour was typed.
    QCOMPARE(l.dm->InvHdrMem.money("InvAmt"), l.f.money("300.00"));
}

void TestOverrideInvoiceDialogs::lineNotFound_data()
{
    QTest::addColumn<bool>("expense");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("text");
    // The time log warning has the title Warning, while the expense message has an empty title.
    QTest::newRow("time log") << false << "Warning" << "Could not locate Time Log: Gone line";
    QTest::newRow("expense") << true << "" << "Could not locate Expense: Gone line";
}

void TestOverrideInvoiceDialogs::lineNotFound()
{
    QFETCH(bool, expense);
    QFETCH(QString, title);
    QFETCH(QString, text);
    Line l;
    ui::ScriptedMessages messages;
    // Accepts anything, but it must never be called, since no dialog opens for a line that does
    // not exist.
    ui::ScopedModalRunner runner([](QDialog *) { return int(QDialog::Accepted); });
    if (expense)
        TOverrideInvoiceExpenseForm().ShowForLine(*l.dm, 9999, "Gone line", 2);
    else
        TOverrideInvoiceTimeLogForm().ShowForLine(*l.dm, 9999, "Gone line");
    // A count of 0 proves ShowForLine warned and returned without opening the dialog.
    QCOMPARE(runner.count(), 0);
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().title, title);
    QCOMPARE(messages.last().text, text);
}

void TestOverrideInvoiceDialogs::vendorExpense()
{
    Line l;
    // An employee and a vendor expense with the same id.
    const int id = l.f.addExpense("Expenses", 2, 0, QDate(2009, 1, 2), 2, 10.0);
    l.f.db().exec("INSERT INTO VenExps (ID, VenId, CltId, JobId, ExpDate, Descr, NoUnits, BillingRate, BillingAmt, "
                  "Billed) VALUES (?, 1, 2, 0, '2009-01-02', 'Paper', 4, 5.0, 200000, 0)",
                  {id});
    // Reloaded so that both lines are in InvExpensesMem, told apart by TypeExpense, 2 for the
    // employee and 3 for the vendor.
    l.dm->LoadUnbilledExpenses(2, -1, QDate());
    QString label, units, amount;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *o = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!o)
            return int(QDialog::Rejected);
        label = o->EmpNameLbl->text();
        // Units are kept to four decimals, 3.3334 at 5.00 for 16.67, and
        // show the fewest at which they come to that amount: 3.333.
        type(o->QuantityBilledEdit, typedFigure("3.33335"));
        units = o->QuantityBilledEdit->text();
        amount = o->AmtBilledEdit->text();
        clicks::click(o->OkBtn);
        return o->result();
    });
    // The 3 opens the vendor line, whose name label reads Vendor:.
    TOverrideInvoiceExpenseForm().ShowForLine(*l.dm, id, "Paper", 3);
    QCOMPARE(label, QString("Vendor:"));
    QCOMPARE(units, regional("3.333"));
    QCOMPARE(amount, regional("16.67"));
    const db::SortKeys byIdType = {db::SortKey{"ID"}, db::SortKey{"TypeExpense"}};
    const db::Row vendorLine = l.dm->InvExpensesMem.at(l.dm->InvExpensesMem.find(byIdType, {id, 3}));
    QCOMPARE(vendorLine.money("AmtBilled"), l.f.money("16.67"));
    // Stored to four decimals, not as the three that the field shows.
    QCOMPARE(vendorLine.real("NoUnitsBilled"), 3.3334);
    // The employee line with the same id still bills 20.00, so the override reached only the
    // vendor line.
    QCOMPARE(l.dm->InvExpensesMem.at(l.dm->InvExpensesMem.find(byIdType, {id, 2})).money("AmtBilled"),
             l.f.money("20.00"));
}

void TestOverrideInvoiceDialogs::commentsCancelPutsTextBack()
{
    Line l;
    l.dm->InvHdrMem.setValue("InvComments", "As built");
    ui::ScriptedMessages messages;
    // The first answer, No, keeps the dialog open after the first Cancel, and Yes lets the second
    // Cancel close it.
    messages.queue(QMessageBox::No);
    messages.queue(QMessageBox::Yes);
    QString shown;
    int afterNo = -1;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *o = expectedDialog<TOverrideInvoiceCommentsForm>(d);
        if (!o)
            return int(QDialog::Rejected);
        shown = o->DescrMemo->toPlainText();
        o->DescrMemo->setPlainText("Typed");
        // A typed change makes Cancel ask first.
        o->CancelBtn->click(); // No: stays
        afterNo = o->result();
        o->CancelBtn->click(); // Yes
        return o->result();
    });
    TOverrideInvoiceCommentsForm dialog;
    QCOMPARE(dialog.windowTitle(), QString("Override Comments"));
    dialog.ShowForInvoice(*l.dm);
    QCOMPARE(shown, QString("As built"));
    QCOMPARE(afterNo, 0);
    QCOMPARE(messages.count(), 2);
    // After Cancel the comments read As built again: the typed text never reaches the header.
    QCOMPARE(l.dm->InvHdrMem.text("InvComments"), QString("As built"));
}

void TestOverrideInvoiceDialogs::goingThroughEveryFieldChangesNothing_data()
{
    // Each kind of line is run once with OK and once with Cancel.
    QTest::addColumn<bool>("expense");
    QTest::addColumn<bool>("ok");
    QTest::newRow("time log, OK") << false << true;
    QTest::newRow("time log, Cancel") << false << false;
    QTest::newRow("expense, OK") << true << true;
    QTest::newRow("expense, Cancel") << true << false;
}

void TestOverrideInvoiceDialogs::goingThroughEveryFieldChangesNothing()
{
    QFETCH(bool, expense);
    QFETCH(bool, ok);
    // Quantities and rates with more decimals than the fields show: a field
    // that stored what it shows would round them.
    Line l;
    // 2.125 units at 45.555 with 7.5% tax, more decimals than the fields show.
    const int id = expense ? l.f.addExpense("Expenses", 2, 0, QDate(2009, 1, 2), 2.125, 45.555, 7.5)
                           : l.f.addTimeLog(2, 0, QDate(2009, 1, 3), 2.125, 45.555, 1, 7.5);
    // Reloaded so that the line just added is in the module's tables.
    l.dm->LoadUnbilledTimeLogs(2, -1, QDate(), false);
    l.dm->LoadUnbilledExpenses(2, -1, QDate());
    const db::MemTable &lines = expense ? l.dm->InvExpensesMem : l.dm->InvTimeLogMem;
    // Expense lines need TypeExpense in their key as well as ID; 2 picks the employee expense.
    const db::SortKeys key = expense ? db::SortKeys{db::SortKey{"ID"}, db::SortKey{"TypeExpense"}}
                                     : db::SortKeys{db::SortKey{"ID"}};
    const QVariantList keyValues = expense ? QVariantList{id, 2} : QVariantList{id};
    // Looks the line up afresh on each call, so the comparison after the dialog reads the stored
    // state.
    const auto line = [&] { return lines.at(lines.find(key, keyValues)); };
    const Record before = line().toRecord();
    const Money invAmt = l.dm->InvHdrMem.money("InvAmt");
    const Money taxAmt = l.dm->InvHdrMem.money("TaxAmt");
    ui::ScriptedMessages messages;
    QList<QWidget *> visited;
    QList<QWidget *> readOnly;
    QStringList problems;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *o = expectedDialog<TOverrideInvoiceLineForm>(d);
        if (!o)
            return int(QDialog::Rejected);
        // Read once the dialog is up, and the test fails below unless the list is empty.
        problems = screencheck::problems(o);
        QList<QWidget *> fields;
        // Only visible line and memo edits are taken, so the walk never aims at a hidden widget.
        for (QWidget *w : o->findChildren<QWidget *>())
            if ((qobject_cast<QLineEdit *>(w) || qobject_cast<QPlainTextEdit *>(w)) && w->isVisible())
                fields << w;
        // A click into each field, then Tab from the first around the
        // dialog twice, as someone looking over the line does.
        readOnly = {o->EmpNameEdit, o->DateEdit, o->OrigQuantityEdit, o->OrigRateEdit, o->OrigAmtEdit,
                    o->OrigTaxRateEdit, o->OrigTaxAmtEdit};
        // Every field is clicked, the read-only ones included, and each one that takes the click
        // is recorded.
        for (QWidget *f : std::as_const(fields))
            if (clicks::click(f))
                visited << f;
        clicks::click(fields.first());
        // Twice round the fields plus six more stops; with 12 fields that makes 30 steps.
        for (int i = 0; i < 2 * fields.size() + 6; ++i) {
            // Out of the description by a click on the next field (Tab in
            // a memo is the keyboard's business, tested with the memos).
            if (auto *memo = qobject_cast<QPlainTextEdit *>(clicks::focused())) {
                const qsizetype at = fields.indexOf(memo);
                // Past the last field value() falls back to the first, so the walk wraps around.
                clicks::click(fields.value(at + 1, fields.first()));
                continue;
            }
            clicks::tab();
        }
        (ok ? o->OkBtn : o->CancelBtn)->click();
        return o->result();
    });
    int result = 0;
    if (expense)
        result = TOverrideInvoiceExpenseForm().ShowForLine(*l.dm, id, "Line", 2);
    else
        result = TOverrideInvoiceTimeLogForm().ShowForLine(*l.dm, id, "Line");
    // OK must accept and Cancel must reject, since nothing was typed to ask about.
    QCOMPARE(result, ok ? int(QDialog::Accepted) : int(QDialog::Rejected));
    for (QWidget *f : std::as_const(readOnly))
        QVERIFY(visited.contains(f));
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    // Nothing was typed: no question on Cancel, and the line and the
    // invoice's totals are as they were, to the last decimal.
    QCOMPARE(messages.count(), 0);
    const Record after = line().toRecord();
    // Compared with == field by field, so a rate or quantity rounded by a field is caught; the
    // message gives the field and both values.
    for (const QString &field : before.fieldNames())
        QVERIFY2(after.value(field) == before.value(field),
                 qPrintable(QString("%1: %2 became %3").arg(field, before.value(field).toString(), after.value(field).toString())));
    QCOMPARE(l.dm->InvHdrMem.money("InvAmt"), invAmt);
    // The header totals must match to the last decimal as well.
    QCOMPARE(l.dm->InvHdrMem.money("TaxAmt"), taxAmt);
}

// QTEST_MAIN creates the application object and runs every private slot; the .moc include supplies
// the Q_OBJECT code for the class declared in this file.
QTEST_MAIN(TestOverrideInvoiceDialogs)
#include "tst_overrideinvoicedialogs.moc"
