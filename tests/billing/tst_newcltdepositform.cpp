#include "InvoiceFixture.h"

#include "billing/ArTransDM.h"
#include "billing/forms/NewCltDepositForm.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QtTest>

using ui::ScriptedMessages;

// The Client Payment dialog on the sample company (one bank account; client
// "Harbor Lumber & Supply" owes 819.65 on invoice 5009).
class TestNewCltDepositForm : public QObject
{
    Q_OBJECT
private slots:
    void tickingPaysTheRestAndOkPosts_data();
    void tickingPaysTheRestAndOkPosts();
    void checkWithoutItemsAsksForCashOnAccount_data();
    void checkWithoutItemsAsksForCashOnAccount();
    void cancelAsksFirst();
    void emptyPaymentIsRefused_data();
    void emptyPaymentIsRefused();
};

namespace {
std::unique_ptr<TNewCltDepositForm> newForm(InvoiceFixture &f)
{
    return std::make_unique<TNewCltDepositForm>(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
}

void chooseClient(TNewCltDepositForm &form, const QString &name)
{
    form.CltIdCombo->setCurrentIndex(form.CltIdCombo->findText(name));
    emit form.CltIdCombo->activated(form.CltIdCombo->currentIndex());
}

void typeCheckAmount(TNewCltDepositForm &form, const QString &text)
{
    form.CheckAmt2Edit->setText(text);
    emit form.CheckAmt2Edit->editingFinished();
}

Money balanceOf5009(InvoiceFixture &f)
{
    return db::moneyOf(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = 3"));
}
} // namespace

void TestNewCltDepositForm::tickingPaysTheRestAndOkPosts_data()
{
    QTest::addColumn<QString>("typedCash");
    QTest::addColumn<QString>("cashCell"); // after the tick
    QTest::addColumn<QString>("invoiceBalance");
    QTest::newRow("tick only: the rest of 5009") << "" << "819.65" << "0";
    // The tick enters what is left after the typed amount, in its place.
    QTest::newRow("typed 300, then ticked") << "300" << "519.65" << "300.00";
}

void TestNewCltDepositForm::tickingPaysTheRestAndOkPosts()
{
    QFETCH(QString, typedCash);
    QFETCH(QString, cashCell);
    QFETCH(QString, invoiceBalance);
    InvoiceFixture f;
    ScriptedMessages messages;
    auto form = newForm(f);
    QCOMPARE(form->windowTitle(), QString("Client Payment"));
    QCOMPARE(form->BankIdCombo->currentText(), QString("Main Street Bank - Operating"));
    chooseClient(*form, "Harbor Lumber & Supply");
    QCOMPARE(form->DataGrid->rowCount(), 1);
    QCOMPARE(form->DataGrid->item(0, 1)->text(), QString("005009"));
    QCOMPARE(form->DataGrid->item(0, 2)->text(), QString("819.65"));
    QCOMPARE(form->DataGrid->item(0, 0)->checkState(), Qt::Unchecked);

    if (!typedCash.isEmpty()) {
        form->DataGrid->item(0, 3)->setText(typedCash);
        QCOMPARE(form->DataGrid->item(0, 3)->text(), QString("300.00"));
        QCOMPARE(form->DBEdit4->text(), QString("300.00"));
    }
    form->DataGrid->item(0, 0)->setCheckState(Qt::Checked);
    QCOMPARE(form->DataGrid->item(0, 3)->text(), cashCell);
    QCOMPARE(form->DataGrid->item(0, 4)->text(), QString("0.00"));
    QCOMPARE(form->DBEdit4->text(), cashCell);
    QVERIFY(!form->PaymentInFullBtn->isEnabled());
    typeCheckAmount(*form, cashCell);
    form->suiDBEdit2->setText("4411");
    emit form->suiDBEdit2->editingFinished();

    form->OkBtnClick();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(balanceOf5009(f), f.money(qPrintable(invoiceBalance)));
    const Record pymt = *f.db().queryOne("SELECT * FROM ArPymt ORDER BY ID DESC LIMIT 1");
    QCOMPARE(pymt.text("CheckNo"), QString("4411"));
    QCOMPARE(pymt.money("Amt"), f.money(qPrintable(cashCell)));
    QCOMPARE(pymt.id("BankId"), 1);
}

void TestNewCltDepositForm::checkWithoutItemsAsksForCashOnAccount_data()
{
    QTest::addColumn<bool>("agree");
    QTest::newRow("No: stays open, nothing written") << false;
    QTest::newRow("Yes: the check goes on account") << true;
}

void TestNewCltDepositForm::checkWithoutItemsAsksForCashOnAccount()
{
    QFETCH(bool, agree);
    InvoiceFixture f;
    const int payments = f.db().scalar("SELECT count(*) FROM ArPymt").toInt();
    ScriptedMessages messages;
    messages.queue(agree ? QMessageBox::Yes : QMessageBox::No);
    auto form = newForm(f);
    chooseClient(*form, "Whitfield & Kerr CPAs");
    QCOMPARE(form->DataGrid->rowCount(), 0);
    typeCheckAmount(*form, "250");
    QCOMPARE(form->CheckAmt2Edit->text(), QString("250.00"));
    form->OkBtnClick();

    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().title, QString("Confirm"));
    QCOMPARE(messages.last().defaultButton, QMessageBox::No);
    QCOMPARE(messages.last().text,
             QString("The \"Client Check Amount\" is for 250.00\r\n\r\nWhile the amount of Cash entered for the "
                     "Invoices is .00\r\n\r\nDo you want to post the difference is \"Cash on Account?\""));
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArPymt").toInt(), payments + (agree ? 1 : 0));
    QCOMPARE(form->result(), int(agree ? QDialog::Accepted : QDialog::Rejected));
    if (agree)
        QCOMPARE(f.db().scalar("SELECT Balance FROM ArOpen WHERE TypeTrans = 2 ORDER BY ID DESC LIMIT 1").toLongLong(),
                 f.money("-250.00").raw());
}

void TestNewCltDepositForm::cancelAsksFirst()
{
    InvoiceFixture f;
    ScriptedMessages messages;
    messages.queue(QMessageBox::No);
    int runs = 0;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *form = static_cast<TNewCltDepositForm *>(d);
        ++runs;
        form->CancelBtnClick();
        if (d->isVisible() || d->result() == 0) {
            messages.queue(QMessageBox::Yes);
            form->CancelBtnClick();
        }
        return d->result();
    });
    auto form = newForm(f);
    QCOMPARE(form->ShowFor(1), int(QDialog::Rejected));
    QCOMPARE(runs, 1);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.shown().at(0).text, QString("Discard Changes?"));
    QCOMPARE(messages.shown().at(0).defaultButton, QMessageBox::No);
}

void TestNewCltDepositForm::emptyPaymentIsRefused_data()
{
    QTest::addColumn<QString>("client");
    QTest::newRow("open items, nothing entered") << "Harbor Lumber & Supply";
    QTest::newRow("no open items, no check") << "Whitfield & Kerr CPAs";
}

// OK on a payment with nothing in it would post a check with no activity.
void TestNewCltDepositForm::emptyPaymentIsRefused()
{
    QFETCH(QString, client);
    InvoiceFixture f;
    const RecordSet payments = f.dump("ArPymt");
    const RecordSet activity = f.dump("ArActy");
    ScriptedMessages messages;
    int afterOk = -1;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *form = static_cast<TNewCltDepositForm *>(d);
        chooseClient(*form, client);
        QTest::mouseClick(form->OkBtn, Qt::LeftButton);
        afterOk = d->result();
        messages.queue(QMessageBox::Yes);
        form->CancelBtnClick();
        return d->result();
    });
    auto form = newForm(f);
    QCOMPARE(form->ShowFor(1), int(QDialog::Rejected));
    QCOMPARE(afterOk, 0); // still open after OK
    QCOMPARE(messages.shown().first().title + ": " + messages.shown().first().text,
             QString("Warning: There is nothing to Post for this Payment."));
    QCOMPARE(f.dump("ArPymt"), payments);
    QCOMPARE(f.dump("ArActy"), activity);
}

QTEST_MAIN(TestNewCltDepositForm)
#include "tst_newcltdepositform.moc"
