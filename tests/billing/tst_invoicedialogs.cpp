/*
 * Drives the two small invoicing dialogs through their own widgets and checks their outcome in the
 * company database. Each case builds a fresh InvoiceFixture, whose stored last invoice number is
 * 5010, as the unchanged cases expect. ScriptedMessages records every prompt and answers it from
 * its queue. The number form is judged by three things: the prompt it raised, whether it closed,
 * and the NextInvNo it left. For accepted numbers, postedNumber then confirms that a real posting
 * continues from that value. The void-date form is checked through its public VoidDate, before and
 * after each button.
 */
#include "Clicks.h"
#include "InvoiceFixture.h"

#include "billing/forms/EditInvoiceNumberForm.h"
#include "billing/forms/SelectVoidDateForm.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"
#include "setup/SetupDM.h"

#include <QCalendarWidget>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

// The two small dialogs of invoicing: the last invoice number used, and the
// date of a void.
class TestInvoiceDialogs : public QObject
{
    Q_OBJECT
private slots:
    void invoiceNumber_data();
    void invoiceNumber();
    void refusedNumberIsSaidAndCanBeCorrected_data();
    void refusedNumberIsSaidAndCanBeCorrected();
    void emptyNumberingGetsRowHoldingZero();
    void voidDate_data();
    void voidDate();
};

namespace {
// Carries only the company database pointer into the fixture, so the fixture must outlive any form
// built from this context.
SetupContext contextOf(InvoiceFixture &f)
{
    SetupContext c;
    c.company = &f.company.companyDatabase();
    return c;
}

// Reads the stored value straight from NextNums, not from the form, so it shows what was actually
// saved.
int lastNumber(InvoiceFixture &f)
{
    return f.db().scalar("SELECT NextInvNo FROM NextNums").toInt();
}

// The number the next posted invoice gets.
int postedNumber(InvoiceFixture &f)
{
    // Posts a real invoice for client 2 with its unbilled time and expenses. This consumes a
    // number, so each call advances NextNums, and the tests call it only as their last check.
    auto dm = f.newDM();
    dm->InvHdrMem.setValue("CltId", 2);
    dm->InvHdrMem.setValue("InvDate", QDate(2009, 1, 5));
    dm->LoadUnbilledTimeLogs(2, 0, QDate(), false);
    dm->LoadUnbilledExpenses(2, 0, QDate());
    dm->PostInvoice(1);
    return dm->postedInvoiceNo();
}
} // namespace

void TestInvoiceDialogs::invoiceNumber_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("action");
    QTest::addColumn<int>("answer"); // to "Discard Changes?", when asked
    QTest::addColumn<bool>("asked");
    QTest::addColumn<bool>("closed");
    QTest::addColumn<int>("stored");
    // No floor is kept against going backwards: 12 is stored below the starting 5010. Every cancel
    // or close row expects 5010 untouched.
    QTest::newRow("OK stores") << "1000" << "ok" << 0 << false << true << 1000;
    QTest::newRow("lower numbers are taken") << "12" << "ok" << 0 << false << true << 12;
    QTest::newRow("cancel unchanged") << "" << "cancel" << 0 << false << true << 5010;
    QTest::newRow("cancel, discard") << "77" << "cancel" << int(QMessageBox::Yes) << true << true << 5010;
    QTest::newRow("cancel, keep editing") << "77" << "cancel" << int(QMessageBox::No) << true << false << 5010;
    QTest::newRow("close box") << "77" << "close" << 0 << false << true << 5010;
}

void TestInvoiceDialogs::invoiceNumber()
{
    QFETCH(QString, typed);
    QFETCH(QString, action);
    QFETCH(int, answer);
    QFETCH(bool, asked);
    QFETCH(bool, closed);
    QFETCH(int, stored);
    InvoiceFixture f;
    ui::ScriptedMessages messages;
    // Only the cancel rows with a typed change queue a reply to "Discard Changes?". Rows with
    // answer 0 expect no prompt at all.
    if (answer)
        messages.queue(ui::Button(answer));
    TEditInvoiceNumberForm form(contextOf(f));
    QCOMPARE(form.windowTitle(), QString("Set Invoice Number"));
    form.show();
    QCOMPARE(form.NextInvNoEdit->text(), QString("5010"));
    // Selecting first makes the typed text replace 5010. Appending instead would turn "12" into
    // "501012".
    if (!typed.isEmpty()) {
        form.NextInvNoEdit->selectAll();
        QTest::keyClicks(form.NextInvNoEdit, typed);
    }
    if (action == "ok")
        form.OkBtn->click();
    else if (action == "cancel")
        form.CancelBtn->click();
    else
        form.close();
    // Cancel after a change asks before discarding, while the close box with the same change
    // closes without asking.
    QCOMPARE(messages.count(), asked ? 1 : 0);
    if (asked) {
        QCOMPARE(messages.last().text, QString("Discard Changes?"));
        QCOMPARE(messages.last().title, QString("Confirm"));
        QCOMPARE(messages.last().defaultButton, QMessageBox::No);
    }
    QCOMPARE(form.isVisible(), !closed);
    QCOMPARE(lastNumber(f), stored);
    // The next posting takes stored + 1, e.g. 12 gives invoice 13.
    if (action == "ok") {
        // The next posted invoice continues from the number stored.
        QCOMPARE(postedNumber(f), stored + 1);
    }
}

void TestInvoiceDialogs::refusedNumberIsSaidAndCanBeCorrected_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("mend");      // typed over the refused text, or at its end after a Backspace
    QTest::addColumn<bool>("slip");         // a one-digit slip: the last digit typed again
    QTest::addColumn<QString>("corrected"); // stored
    const QString noNumber = "Please enter the last Invoice Number used.";
    // The next invoice would get a number that cannot be held; the highest
    // number that can be followed is taken.
    const QString noSuccessor = "The last Invoice Number used can be at most 2147483646: the next invoice "
                                "takes the number after it, and invoice numbers go no higher than "
                                "2147483647.";
    // The next invoice would get a number below 1.
    const QString belowZero = "The last Invoice Number used can be no lower than 0: the next invoice takes the "
                              "number after it, and invoice numbers start at 1.";
    QTest::newRow("blank") << "" << noNumber << "6000" << false << "6000";
    QTest::newRow("a sign alone") << "-" << noNumber << "6000" << false << "6000";
    // Slip row: End and Backspace trim "2147483647" to "214748364", and typing "6" gives
    // 2147483646, the highest number that still has a successor.
    QTest::newRow("the highest number") << "2147483647" << noSuccessor << "6" << true << "2147483646";
    QTest::newRow("past the range") << "9999999999" << noSuccessor << "2147483646" << false << "2147483646";
    QTest::newRow("a negative number") << "-5" << belowZero << "5" << false << "5";
    QTest::newRow("minus one") << "-1" << belowZero << "0" << false << "0";
}

void TestInvoiceDialogs::refusedNumberIsSaidAndCanBeCorrected()
{
    // Said in words, nothing stored, the field ready for the correction.
    QFETCH(QString, typed);
    QFETCH(QString, message);
    QFETCH(QString, mend);
    QFETCH(bool, slip);
    QFETCH(QString, corrected);
    InvoiceFixture f;
    ui::ScriptedMessages messages;
    TEditInvoiceNumberForm form(contextOf(f));
    form.show();
    QVERIFY(QTest::qWaitForWindowActive(&form));
    QVERIFY(clicks::typeInto(form.NextInvNoEdit, typed));
    // The field must still read exactly what was typed after the stray Delete, so the refusal
    // below is about that text alone.
    QTest::keyClick(form.NextInvNoEdit, Qt::Key_Delete);
    QCOMPARE(form.NextInvNoEdit->text(), typed);
    QVERIFY(clicks::click(form.OkBtn));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, message);
    QVERIFY(form.isVisible());
    QCOMPARE(clicks::focused(), form.NextInvNoEdit);
    // The refused text stays to be mended.
    QCOMPARE(form.NextInvNoEdit->text(), typed);
    // A refused number leaves the stored 5010 in place.
    QCOMPARE(lastNumber(f), 5010);

    // The number mended from the refused one, or typed over it, is stored.
    if (slip) {
        QTest::keyClick(form.NextInvNoEdit, Qt::Key_End);
        QTest::keyClick(form.NextInvNoEdit, Qt::Key_Backspace);
    }
    // Outside the slip row, mend replaces the refused text rather than extending it: "-5" followed
    // by "5" reads "5", and "-" followed by "6000" reads "6000".
    QTest::keyClicks(form.NextInvNoEdit, mend);
    QCOMPARE(form.NextInvNoEdit->text(), corrected);
    QVERIFY(clicks::click(form.OkBtn));
    // Still one message: the corrected number is accepted without a further prompt.
    QCOMPARE(messages.count(), 1);
    QVERIFY(!form.isVisible());
    QCOMPARE(lastNumber(f), corrected.toInt());
    QCOMPARE(postedNumber(f), corrected.toInt() + 1);
}

void TestInvoiceDialogs::emptyNumberingGetsRowHoldingZero()
{
    InvoiceFixture f;
    // With no NextNums row, the form shows 0. Even a Cancel leaves exactly one row holding 0, so
    // later reads find a row.
    f.db().exec("DELETE FROM NextNums");
    {
        TEditInvoiceNumberForm form(contextOf(f));
        QCOMPARE(form.NextInvNoEdit->text(), QString("0"));
        form.CancelBtn->click();
    }
    QCOMPARE(f.db().scalar("SELECT count(*) FROM NextNums").toInt(), 1);
    QCOMPARE(lastNumber(f), 0);
}

void TestInvoiceDialogs::voidDate_data()
{
    // A null callerDate leaves VoidDate as the constructor set it, today.
    QTest::addColumn<QDate>("callerDate"); // null: left as the dialog set it
    QTest::addColumn<QString>("action");
    QTest::addColumn<QDate>("expected");    // null: today
    const QDate picked(2009, 2, 27);
    QTest::newRow("opens on today") << QDate() << "ok" << QDate();
    QTest::newRow("caller's date") << QDate(2009, 2, 2) << "ok" << QDate(2009, 2, 2);
    QTest::newRow("picked with ...") << QDate(2009, 2, 2) << "pick" << picked;
    QTest::newRow("cancel keeps it") << QDate(2009, 2, 2) << "cancel" << QDate(2009, 2, 2);
}

void TestInvoiceDialogs::voidDate()
{
    QFETCH(QDate, callerDate);
    QFETCH(QString, action);
    QFETCH(QDate, expected);
    InvoiceFixture f;
    TSelectVoidDateForm form(f.company.companyDatabase(), false);
    QCOMPARE(form.windowTitle(), QString("Date of Void"));
    // The constructor sets VoidDate to today before show. Show then copies VoidDate into the edit,
    // which is why a caller must assign it first.
    QCOMPARE(form.VoidDate, QDate::currentDate());
    if (callerDate.isValid())
        form.VoidDate = callerDate;
    form.show();
    QCOMPARE(form.VoidDateEdit->date(), form.VoidDate);
    if (action == "pick") {
        // Answers the date picker that CutoffDateBtn opens. It selects and clicks 27 Feb 2009 and
        // returns whatever result the picker then holds.
        ui::ScopedModalRunner runner([](QDialog *d) {
            auto *picker = qobject_cast<TSelectADateForm *>(d);
            picker->Calendar->setSelectedDate(QDate(2009, 2, 27));
            emit picker->Calendar->clicked(QDate(2009, 2, 27));
            return picker->result();
        });
        form.CutoffDateBtn->click();
        QCOMPARE(form.VoidDateEdit->date(), QDate(2009, 2, 27));
        form.OkBtn->click();
    } else if (action == "ok") {
        form.OkBtn->click();
    } else {
        form.CancelBtn->click();
    }
    // Cancel keeps the caller's date rather than resetting it. A null expected date stands for
    // today.
    QCOMPARE(form.VoidDate, expected.isValid() ? expected : QDate::currentDate());
    QCOMPARE(form.result(), int(action == "cancel" ? QDialog::Rejected : QDialog::Accepted));
}

QTEST_MAIN(TestInvoiceDialogs)
#include "tst_invoicedialogs.moc"
