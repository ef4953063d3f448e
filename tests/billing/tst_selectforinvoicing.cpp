/*
 * Drives the Select for Invoicing form in-process and checks the grid of unbilled projects, which
 * preview screen OK opens, a full pass to a posted invoice, and the cancel and help buttons.
 * ScriptedMessages answers message boxes from a queue and records what was shown.
 * ScopedModalRunner receives each modal dialog the form opens, so a test can read its fields and
 * close it. The helpers act on the form's widgets as a user would: choosing a client, setting the
 * cutoff with its editingFinished signal, and toggling check boxes by project name.
 */
#include "CreationFixture.h"
#include "RegionalNumbers.h"

#include "billing/forms/OverrideInvoiceForms.h"
#include "billing/forms/SelectForInvoicingForm.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

// The Select for Invoicing wizard: the list of projects to bill and what
// "Next" opens.
class TestSelectForInvoicing : public QObject
{
    Q_OBJECT
private slots:
    void listFollowsClientAndCutoff();
    void dispatch_data();
    void dispatch();
    void wizardToPostedInvoice();
    void cancelAndHelp();
};

namespace {
void chooseClient(TSelectForInvoicingForm &w, int cltId)
{
    // findData gives -1 for a client not in the combo, which leaves no selection.
    w.CltIDCombo->setCurrentIndex(w.CltIDCombo->findData(cltId));
}

void setCutoff(TSelectForInvoicingForm &w, const QDate &d)
{
    // setDate is programmatic, so editingFinished is emitted by hand to act like a user finishing
    // the edit.
    w.CutoffDateEdit->setDate(d);
    emit w.CutoffDateEdit->editingFinished();
}

// Each grid row as "name|time|expenses|tax|total".
QStringList gridRows(const TSelectForInvoicingForm &w)
{
    QStringList out;
    for (int r = 0; r < w.DataGrid->rowCount(); ++r) {
        QStringList cells;
        // Columns 1 to 5 only, because column 0 holds the check box. A missing cell joins as an
        // empty field.
        for (int c = 1; c <= 5; ++c)
            cells << (w.DataGrid->item(r, c) ? w.DataGrid->item(r, c)->text() : QString());
        out << cells.join('|');
    }
    return out;
}

void tick(TSelectForInvoicingForm &w, const QString &project)
{
    // Toggles rather than sets, so a second tick on the same name unticks it. Every row whose
    // column 1 matches is toggled.
    for (int r = 0; r < w.DataGrid->rowCount(); ++r)
        if (w.DataGrid->item(r, 1) && w.DataGrid->item(r, 1)->text() == project)
            w.DataGrid->item(r, 0)->setCheckState(w.DataGrid->item(r, 0)->checkState() == Qt::Checked ? Qt::Unchecked
                                                                                                     : Qt::Checked);
}
} // namespace

void TestSelectForInvoicing::listFollowsClientAndCutoff()
{
    CreationFixture f;
    f.addTimeLog(1, 0, QDate(2008, 12, 19), 1.0, 90.0, 1, 10.0);
    ui::ScriptedMessages messages;
    TSelectForInvoicingForm w(f.context());
    w.show();
    QCOMPARE(w.windowTitle(), QString("Select for Invoicing"));
    // The cutoff starts at today, and OK stays disabled until a client is chosen.
    QCOMPARE(w.CutoffDateEdit->date(), QDate::currentDate());
    QVERIFY(!w.OkBtn->isEnabled());
    // No client yet: no list, whatever the cutoff does.
    setCutoff(w, QDate(2009, 1, 31));
    QCOMPARE(w.DataGrid->rowCount(), 0);
    QVERIFY(!w.OkBtn->isEnabled());

    chooseClient(w, 1);
    // The unbilled total adds the project rows: 90.00 + 431.25 = 521.25 time, plus 9.00 tax, gives
    // 530.25. "Total to Bill" stays zero until something is ticked.
    QCOMPARE(gridRows(w), regionalFigures({"No Project Assigned|90.00|0.00|9.00|99.00",
                                           "Inventory Control System|431.25|0.00|0.00|431.25",
                                           "Total Unbilled: |521.25|0.00|9.00|530.25",
                                           "Total to Bill: |0.00|0.00|0.00|0.00"}));
    QVERIFY(w.OkBtn->isEnabled());
    // Four rows counted from 0, so the "Total to Bill" row is index 3, the last.
    QCOMPARE(w.toBillRow(), 3);
    tick(w, "No Project Assigned");
    tick(w, "Inventory Control System");
    // Both rows ticked bring "Total to Bill" up to the full unbilled figures. Unticking the 99.00
    // row then leaves 431.25.
    QCOMPARE(gridRows(w).last(), regionalFigures("Total to Bill: |521.25|0.00|9.00|530.25"));
    tick(w, "No Project Assigned");
    QCOMPARE(gridRows(w).last(), regionalFigures("Total to Bill: |431.25|0.00|0.00|431.25"));

    // The same cutoff again keeps the ticks.
    setCutoff(w, QDate(2009, 1, 31));
    QCOMPARE(gridRows(w).last(), regionalFigures("Total to Bill: |431.25|0.00|0.00|431.25"));
    // A cutoff on the day of 32 keeps 32 (262.50) and leaves out 33 and
    // the later work; the ticks are gone.
    setCutoff(w, QDate(2008, 12, 18));
    QCOMPARE(gridRows(w), regionalFigures({"Inventory Control System|262.50|0.00|0.00|262.50",
                                           "Total Unbilled: |262.50|0.00|0.00|262.50",
                                           "Total to Bill: |0.00|0.00|0.00|0.00"}));
    // Rebuilding the list for a new cutoff clears every tick.
    QCOMPARE(w.DataGrid->item(0, 0)->checkState(), Qt::Unchecked);
    // Nothing up to the cutoff: the two total rows only.
    setCutoff(w, QDate(2008, 1, 1));
    QCOMPARE(gridRows(w), regionalFigures({"Total Unbilled: |0.00|0.00|0.00|0.00", "Total to Bill: |0.00|0.00|0.00|0.00"}));
    // Once a client is chosen OK stays enabled, even with only the two total rows.
    QVERIFY(w.OkBtn->isEnabled());
    QCOMPARE(messages.count(), 0);
}

void TestSelectForInvoicing::dispatch_data()
{
    // type is the InvByComboBox index. An answer of 0 queues no message reply, and asked is
    // expected false in those rows.
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("ticked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QStringList>("opened"); // caption|project shown
    QTest::addColumn<bool>("asked");
    const QString icsDetail = "Detail Project Invoice|Inventory Control System";
    // The bar has nothing after it because the preview records an empty project when its
    // JobNameEdit is hidden or empty.
    const QString noJob = "Detail Project Invoice|";
    QTest::newRow("by project, one") << 0 << QStringList{"Inventory Control System"} << 0 << QStringList{icsDetail}
                                     << false;
    // A real project and "No Project Assigned" ticked together count as several invoices: the
    // confirmation appears, and Yes opens one preview each in the listed order.
    QTest::newRow("by project, with no project")
        << 0 << QStringList{"Inventory Control System", "No Project Assigned"} << int(QMessageBox::Yes)
        << QStringList{icsDetail, noJob} << true;
    // Answering No opens no preview, so the form stays visible.
    QTest::newRow("by project, answered No")
        << 0 << QStringList{"Inventory Control System", "Job Two"} << int(QMessageBox::No) << QStringList{} << true;
    QTest::newRow("two projects") << 0 << QStringList{"Inventory Control System", "Job Two"} << int(QMessageBox::Yes)
                                  << QStringList{icsDetail, "Detail Project Invoice|Job Two"} << true;
    QTest::newRow("no project only") << 0 << QStringList{"No Project Assigned"} << 0 << QStringList{noJob} << false;
    QTest::newRow("no project only, by task") << 3 << QStringList{"No Project Assigned"} << 0 << QStringList{noJob}
                                              << false;
    QTest::newRow("nothing ticked") << 0 << QStringList{} << 0 << QStringList{} << false;
    // By date, one no-project preview opens even with nothing ticked.
    QTest::newRow("by date ignores ticks") << 2 << QStringList{} << 0 << QStringList{noJob} << false;
    // Type 1 puts everything on a single Multi-Project Invoice, which shows no project name.
    QTest::newRow("all on one") << 1 << QStringList{"Job Two"} << 0 << QStringList{"Multi-Project Invoice|"} << false;
    QTest::newRow("by task") << 3 << QStringList{"Job Two"} << 0 << QStringList{"Invoice by Task|Job Two"} << false;
    // The previews open with Job Two first and the no-project one second, whatever order the rows
    // were ticked in.
    QTest::newRow("by task and date")
        << 4 << QStringList{"No Project Assigned", "Job Two"} << int(QMessageBox::Yes)
        << QStringList{"Invoice by Task / Date|Job Two", noJob} << true;
}

void TestSelectForInvoicing::dispatch()
{
    QFETCH(int, type);
    QFETCH(QStringList, ticked);
    QFETCH(int, answer);
    QFETCH(QStringList, opened);
    QFETCH(bool, asked);
    CreationFixture f;
    f.db().exec("INSERT INTO Jobs (ID, CltID, JobName) VALUES (50, 1, 'Job Two')");
    f.addTimeLog(1, 50, QDate(2008, 12, 19), 1.0, 60.0);
    f.addTimeLog(1, 0, QDate(2008, 12, 19), 1.0, 90.0);
    ui::ScriptedMessages messages;
    // Only rows that expect the confirmation queue a reply for it.
    if (answer)
        messages.queue(ui::Button(answer));
    QStringList got;
    // Each preview is logged as caption|project and then cancelled, which lets the form go on to
    // the next preview.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *s = qobject_cast<TInvoicePreviewForm *>(d);
        got << s->windowTitle() + "|" + (s->JobNameEdit->isHidden() ? QString() : s->JobNameEdit->text());
        // Cancelled: the next screen follows all the same.
        messages.queue(QMessageBox::Yes);
        s->CancelBtn->click();
        return s->result();
    });
    TSelectForInvoicingForm w(f.context());
    w.show();
    chooseClient(w, 1);
    setCutoff(w, QDate(2009, 1, 31));
    w.InvByComboBox->setCurrentIndex(type);
    for (const QString &p : ticked)
        tick(w, p);
    w.OkBtn->click();
    QCOMPARE(got, opened);
    // Only a first message starting with "Multiple" counts, so the "Yes" queued for each cancel
    // does not count as the question.
    const bool questioned = !messages.shown().isEmpty() && messages.shown().first().text.startsWith("Multiple");
    QCOMPARE(questioned, asked);
    if (asked) {
        const ui::MessageShown q = messages.shown().first();
        // The exact text, with CR-LF line breaks, default button and title, is compared.
        QCOMPARE(q.text, QString("Multiple Items have been selected to Invoice.\r\nThis means you will be creating "
                                 "mulitple Invoices for this Client.\r\n\r\nIs it ok to proceeed?"));
        QCOMPARE(q.title, QString("Confirm"));
        QCOMPARE(q.defaultButton, QMessageBox::Yes);
    }
    // The form closes only when at least one preview was opened.
    QCOMPARE(w.isVisible(), opened.isEmpty());
    // Every preview was cancelled, so no invoice numbered past 5010 may exist.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM Invoices WHERE InvNo > 5010").toInt(), 0);
}

void TestSelectForInvoicing::wizardToPostedInvoice()
{
    CreationFixture f;
    f.addExpense("Expenses", 1, 1, QDate(2008, 12, 19), 1, 40.0, 5.0);
    ui::ScriptedMessages messages;
    QDate invDate, cutoff;
    // This runner accepts the preview with OK and records the dates the wizard passed to it.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *s = qobject_cast<TInvoicePreviewForm *>(d);
        invDate = s->InvDateEdit->date();
        cutoff = s->CutoffDateEdit->date();
        s->OkBtn->click();
        return s->result();
    });
    TSelectForInvoicingForm w(f.context());
    w.show();
    chooseClient(w, 1);
    setCutoff(w, QDate(2008, 12, 31));
    w.InvDateEdit->setDate(QDate(2009, 1, 5));
    // Closing jobs is checked at the end through the Closed flag on job 1.
    w.CloseJobsCheckBox->setChecked(true);
    tick(w, "Inventory Control System");
    w.OkBtn->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(invDate, QDate(2009, 1, 5));
    QCOMPARE(cutoff, QDate(2008, 12, 31));
    const auto inv = f.invoice(5011);
    QVERIFY(inv);
    QCOMPARE(inv->date("InvDate"), QDate(2009, 1, 5));
    QCOMPARE(inv->money("TimeLogAmt"), f.money("431.25"));
    QCOMPARE(inv->money("ExpensesAmt"), f.money("40.00"));
    QCOMPARE(inv->money("TaxAmt"), f.money("2.00"));
    // Balance = 431.25 time + 40.00 expenses + 2.00 tax = 473.25.
    QCOMPARE(inv->money("Balance"), f.money("473.25"));
    // The ArOpen balance is read as an integer and compared with Money's raw value.
    QCOMPARE(f.db().scalar("SELECT Balance FROM ArOpen WHERE ApplyToID = ? AND ApplyToType = 1", {inv->id("ID")})
                 .toLongLong(),
             f.money("473.25").raw());
    QCOMPARE(f.db().scalar("SELECT Closed FROM Jobs WHERE ID = 1").toInt(), 1);
}

void TestSelectForInvoicing::cancelAndHelp()
{
    CreationFixture f;
    ui::ScriptedMessages messages;
    QStringList opened;
    // The only modal expected here is the invoice-types help, which is closed at once.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        opened << d->windowTitle();
        auto *help = qobject_cast<TViewInvoiceTypesMessageForm *>(d);
        help->CloseBtn->click();
        return d->result();
    });
    TSelectForInvoicingForm w(f.context());
    w.show();
    // "+" and "-" step the date a day and are not typed.
    QTest::keyClick(w.InvDateEdit, Qt::Key_Plus, Qt::NoModifier);
    QTest::keyClick(w.InvDateEdit, Qt::Key_Plus, Qt::NoModifier);
    QTest::keyClick(w.InvDateEdit, Qt::Key_Minus, Qt::NoModifier);
    // Read from the data module's InvHdrMem, which shows the key steps reached the invoice header
    // and not just the widget.
    QCOMPARE(w.dataModule().InvHdrMem.date("InvDate"), QDate::currentDate().addDays(1));
    w.HTMLabel2Click();
    QCOMPARE(opened, QStringList{"Type of Invoices"});
    // "No" to "Discard Changes?" keeps the form open; the next "Yes" closes it.
    messages.queue(QMessageBox::No);
    w.CancelBtn->click();
    QVERIFY(w.isVisible());
    messages.queue(QMessageBox::Yes);
    w.CancelBtn->click();
    QVERIFY(!w.isVisible());
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.last().text, QString("Discard Changes?"));
    // The discard question defaults to No.
    QCOMPARE(messages.last().defaultButton, QMessageBox::No);
}

QTEST_MAIN(TestSelectForInvoicing)
#include "tst_selectforinvoicing.moc"
