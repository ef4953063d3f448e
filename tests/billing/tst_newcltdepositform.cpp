/*
 * Drives the client payment dialog against a sample company database, either by calling its slots
 * and setting its widgets directly or by clicking and typing into a shown window. Each test builds
 * a fresh InvoiceFixture and sets up ScriptedMessages before the form exists, so every warning or
 * question is recorded and answered from a queue. Tests that open the dialog through ShowFor hand
 * its modal loop to a ScopedModalRunner, whose lambda plays the user and returns the dialog's
 * result. Afterwards each test checks what the form shows and what reached the ArPymt, ArOpen,
 * ArActy and Invoices tables. Data-driven tests read the rows of their _data twin through QFETCH,
 * and pass figures through regional or typedFigure before typing or comparing them.
 */
#include "Clicks.h"
#include "InvoiceFixture.h"
#include "RegionTyping.h"

#include "platform/core/Formats.h"
#include "billing/ArTransDM.h"
#include "CompanyInvariants.h"
#include "billing/forms/NewCltDepositForm.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QAbstractItemView>
#include <QComboBox>
#include <QDateEdit>
#include <QLabel>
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
    // QtTest runs each _data function before its twin and runs the twin once per row added there;
    // the slots without a twin run once.
    void tickingPaysTheRestAndOkPosts_data();
    void tickingPaysTheRestAndOkPosts();
    void checkWithoutItemsAsksForCashOnAccount_data();
    void checkWithoutItemsAsksForCashOnAccount();
    void cancelAsksFirst();
    void escapeAsksAsCancelDoes();
    void emptyPaymentIsRefused_data();
    void emptyPaymentIsRefused();
    void okRequiresBankDateAndClient_data();
    void okRequiresBankDateAndClient();
    void noBankAccountSaysWhereToSetOneUp();
    void amountCellsTakeNumbersOnly_data();
    void amountCellsTakeNumbersOnly();
    void anotherCurrencysBankReloadsTheItems();
    void fieldsStayWhereTheyWereWhenABankIsChosen_data();
    void fieldsStayWhereTheyWereWhenABankIsChosen();
    void paymentInFullWaitsForAClient();
    void itemPaidMeanwhileIsReloaded_data();
    void itemPaidMeanwhileIsReloaded();
};

namespace {
// Builds the dialog without showing it, on the fixture's company database and with a
// BillingContext read from that same database; tests using it call slots directly or run it
// through ShowFor under a modal runner.
std::unique_ptr<TNewCltDepositForm> newForm(InvoiceFixture &f)
{
    return std::make_unique<TNewCltDepositForm>(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
}

void chooseClient(TNewCltDepositForm &form, const QString &name)
{
    // A name that is not in the list makes findText return -1, and setCurrentIndex(-1) then leaves
    // the combo with no selection.
    form.CltIdCombo->setCurrentIndex(form.CltIdCombo->findText(name));
    // setCurrentIndex never emits activated, so the signal a user's pick would send is emitted
    // here by hand.
    emit form.CltIdCombo->activated(form.CltIdCombo->currentIndex());
}

void typeCheckAmount(TNewCltDepositForm &form, const QString &text)
{
    // setText does not emit editingFinished, so the signal that Tab or Enter would send is emitted
    // next for the form to take the text in.
    form.CheckAmt2Edit->setText(text);
    emit form.CheckAmt2Edit->editingFinished();
}

// Opens the list with a click, goes down to the entry with the arrow keys
// and takes it with Enter, as a person picks from it.
bool pick(QComboBox *combo, const QString &text)
{
    // A text that is not in the list, a click that fails or a popup that stays shut returns false
    // before any key is sent.
    const int row = combo->findText(text);
    if (row < 0 || !clicks::click(combo) || !combo->view()->isVisible())
        return false;
    // Home comes first so that the count of Down presses runs from the top, whatever was selected
    // before: for row 2 that is Home, Down, Down, Return.
    QTest::keyClick(combo->view(), Qt::Key_Home);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(combo->view(), Qt::Key_Down);
    QTest::keyClick(combo->view(), Qt::Key_Return);
    // Counts as a pick only when Return closed the popup and the combo now holds the row that was
    // aimed at.
    return !combo->view()->isVisible() && combo->currentIndex() == row;
}

using clicks::typeIntoCell;

// A shown form is closed before it goes, as the program's dialogs are: a
// test that stops half way leaves the focus in a field, and the focus leaving
// it as the dialog is destroyed would store into the form's data module,
// which is gone by then.
struct ClosedFirst
{
    void operator()(TNewCltDepositForm *form) const
    {
        form->hide();
        delete form;
    }
};

// Returns null when the window is not exposed in time, and callers catch that with QVERIFY(form);
// on any early return the deleter still hides the form before it deletes it.
std::unique_ptr<TNewCltDepositForm, ClosedFirst> shownForm(InvoiceFixture &f, BillingContext ctx)
{
    // Built with new straight into the ClosedFirst pointer, so no moment passes in which the form
    // could be deleted without being hidden first.
    std::unique_ptr<TNewCltDepositForm, ClosedFirst> form(
        new TNewCltDepositForm(f.company.companyDatabase(), std::move(ctx)));
    form->show();
    if (!QTest::qWaitForWindowExposed(form.get()))
        return nullptr;
    return form;
}

// A second currency, a bank account kept in it and one of Harbor Lumber's
// invoices owed in it (005100, 400.00); the company keeps several currencies.
BillingContext withEuroBank(InvoiceFixture &f)
{
    // The new currency has ID 2 and rate 1.25; the bank and the open item below both refer to it
    // by that ID.
    f.db().exec("INSERT INTO Currency (ID, Descr, Symbol, InvDescr, ExchangeRate, BaseCurrencyFlag, CurrencySymbol) "
                "VALUES (2, 'Euro', 'EUR', 'Euros', 1.25, 0, '')");
    // Without this flag BillingContext reports a single currency, as the one-currency row of
    // fieldsStayWhereTheyWereWhenABankIsChosen shows.
    f.db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
    f.db().exec("INSERT INTO BankAcct (ID, AcctName, CurrencyId) VALUES (2, 'Zenith Euro Account', 2)");
    // Amt and Balance are written in the raw form that Money::raw gives, and they are equal, so
    // nothing has been paid on 005100 yet; the item belongs to client 1, the client whose payments
    // the other tests post.
    f.db().exec("INSERT INTO ArOpen (CltID, TransDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, ApplyToType, Amt, "
                "Balance, CurrencyId, ExchangeRate) VALUES (1, '2008-12-28', 1, '005100', '005100', 99, 1, 4000000, "
                "4000000, 2, 1.25)");
    // The context is read after the inserts so that it sees the multi-currency flag;
    // anotherCurrencysBankReloadsTheItems checks that multiCurrency is true.
    return BillingContext::fromCompany(f.db());
}

Money balanceOf5009(InvoiceFixture &f)
{
    // Invoice 5009 is the Invoices row with ID 3; its balance is read as Money so it compares
    // directly with f.money values.
    return db::moneyOf(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = 3"));
}
} // namespace

void TestNewCltDepositForm::tickingPaysTheRestAndOkPosts_data()
{
    // typedCash is typed into the Cash cell before the tick, cashCell is what that cell shows
    // after the tick, and invoiceBalance is what is left on 5009 once OK posts.
    QTest::addColumn<QString>("typedCash");
    QTest::addColumn<QString>("cashCell"); // after the tick
    QTest::addColumn<QString>("invoiceBalance");
    // Nothing typed: the tick fills in all 819.65 owed, and posting that amount takes the invoice
    // to 0.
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
    // The sample has a single bank account, and the form preselects it, so OK never has to ask for
    // a bank here.
    QCOMPARE(form->windowTitle(), QString("Client Payment"));
    QCOMPARE(form->BankIdCombo->currentText(), QString("Main Street Bank - Operating"));
    chooseClient(*form, "Harbor Lumber & Supply");
    // Only the client's one open item is listed: column 1 holds the document number, column 2 the
    // balance and column 3 the cash, and column 4 reads 0.00 once the row is ticked.
    QCOMPARE(form->DataGrid->rowCount(), 1);
    QCOMPARE(form->DataGrid->item(0, 1)->text(), QString("005009"));
    QCOMPARE(form->DataGrid->item(0, 2)->text(), regional("819.65"));
    QCOMPARE(form->DataGrid->item(0, 0)->checkState(), Qt::Unchecked);

    if (!typedCash.isEmpty()) {
        // Set on the item itself rather than through an editor; the form reformats it to 300.00,
        // and DBEdit4 follows it.
        form->DataGrid->item(0, 3)->setText(typedCash);
        QCOMPARE(form->DataGrid->item(0, 3)->text(), regional("300.00"));
        QCOMPARE(form->DBEdit4->text(), regional("300.00"));
    }
    // Trace for the typed row: 819.65 owed less the 300 already typed leaves 519.65, which takes
    // the 300's place in the cell; Payment in Full is disabled afterwards.
    form->DataGrid->item(0, 0)->setCheckState(Qt::Checked);
    QCOMPARE(form->DataGrid->item(0, 3)->text(), regional(cashCell));
    QCOMPARE(form->DataGrid->item(0, 4)->text(), regional("0.00"));
    QCOMPARE(form->DBEdit4->text(), regional(cashCell));
    QVERIFY(!form->PaymentInFullBtn->isEnabled());
    // The check amount is made to match the cash on the item, so OK has no difference to ask
    // about; checkWithoutItemsAsksForCashOnAccount shows the question that a difference raises.
    typeCheckAmount(*form, typedFigure(cashCell));
    form->suiDBEdit2->setText("4411");
    emit form->suiDBEdit2->editingFinished();

    // Called as a slot on a dialog that was never shown; a message count of 0 proves that no
    // warning or question came up.
    form->OkBtnClick();
    QCOMPARE(messages.count(), 0);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    // 300.00 is left when 519.65 was posted on top of the typed amount, 0 when the whole 819.65
    // was posted.
    QCOMPARE(balanceOf5009(f), f.money(qPrintable(invoiceBalance)));
    // The newest ArPymt row is the one just posted, and its Amt is the cash on the item rather
    // than the invoice total.
    const Record pymt = *f.db().queryOne("SELECT * FROM ArPymt ORDER BY ID DESC LIMIT 1");
    QCOMPARE(pymt.text("CheckNo"), QString("4411"));
    QCOMPARE(pymt.money("Amt"), f.money(qPrintable(cashCell)));
    QCOMPARE(pymt.id("BankId"), 1);
}

void TestNewCltDepositForm::checkWithoutItemsAsksForCashOnAccount_data()
{
    // No must leave the dialog open with nothing written; Yes must accept the dialog and post the
    // check on account.
    QTest::addColumn<bool>("agree");
    QTest::newRow("No: stays open, nothing written") << false;
    QTest::newRow("Yes: the check goes on account") << true;
}

void TestNewCltDepositForm::checkWithoutItemsAsksForCashOnAccount()
{
    QFETCH(bool, agree);
    InvoiceFixture f;
    // Counted before the form exists, so any change afterwards comes from this payment alone.
    const int payments = f.db().scalar("SELECT count(*) FROM ArPymt").toInt();
    ScriptedMessages messages;
    // The answer is queued before the question can come up, so it is given the moment the question
    // is asked.
    messages.queue(agree ? QMessageBox::Yes : QMessageBox::No);
    auto form = newForm(f);
    // This client has no open items, so the grid stays empty and nothing of the check can be
    // applied to an invoice.
    chooseClient(*form, "Whitfield & Kerr CPAs");
    QCOMPARE(form->DataGrid->rowCount(), 0);
    typeCheckAmount(*form, "250");
    QCOMPARE(form->CheckAmt2Edit->text(), regional("250.00"));
    form->OkBtnClick();

    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().title, QString("Confirm"));
    QCOMPARE(messages.last().defaultButton, QMessageBox::No);
    // The first figure is the check, 250.00, and the second is the cash entered on invoices, .00,
    // both in regional form; the question's default is No.
    QCOMPARE(messages.last().text,
             QString("The \"Client Check Amount\" is for %1\r\n\r\nWhile the amount of Cash entered for the "
                     "Invoices is %2\r\n\r\nDo you want to post the difference is \"Cash on Account?\"")
                 .arg(regional("250.00"), regional(".00")));
    // Yes adds exactly one ArPymt row, and No adds none.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArPymt").toInt(), payments + (agree ? 1 : 0));
    QCOMPARE(form->result(), int(agree ? QDialog::Accepted : QDialog::Rejected));
    // On Yes the newest ArOpen row with TypeTrans 2 holds the 250.00 as a negative balance.
    if (agree)
        QCOMPARE(f.db().scalar("SELECT Balance FROM ArOpen WHERE TypeTrans = 2 ORDER BY ID DESC LIMIT 1").toLongLong(),
                 f.money("-250.00").raw());
}

void TestNewCltDepositForm::cancelAsksFirst()
{
    InvoiceFixture f;
    ScriptedMessages messages;
    // The answer to the first question; the second answer is queued inside the runner only once
    // the first Cancel has left the dialog open.
    messages.queue(QMessageBox::No);
    int runs = 0;
    // The runner stands in for the modal loop: Cancel is answered No, and if the dialog is still
    // visible or has no result, Yes is queued and Cancel is pressed again.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *form = static_cast<TNewCltDepositForm *>(d);
        ++runs;
        form->CancelBtnClick();
        if (d->isVisible() || d->result() == 0) {
            messages.queue(QMessageBox::Yes);
            form->CancelBtnClick();
        }
        // Whatever the runner returns becomes ShowFor's result.
        return d->result();
    });
    auto form = newForm(f);
    // The runner must have run once and two questions must have been asked, the first reading
    // Discard Changes? with No as its default.
    QCOMPARE(form->ShowFor(1), int(QDialog::Rejected));
    QCOMPARE(runs, 1);
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.shown().at(0).text, QString("Discard Changes?"));
    QCOMPARE(messages.shown().at(0).defaultButton, QMessageBox::No);
}

void TestNewCltDepositForm::escapeAsksAsCancelDoes()
{
    // A payment typed, then Escape: the question Cancel asks, and No keeps
    // the payment on the screen; Yes throws it away.
    InvoiceFixture f;
    // Counted first, so that the last check proves neither press of Escape posted anything.
    const int payments = f.db().scalar("SELECT count(*) FROM ArPymt").toInt();
    ScriptedMessages messages;
    QStringList said;
    bool openAfterNo = false;
    QString amountAfterNo;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *form = static_cast<TNewCltDepositForm *>(d);
        // The steps run inside a lambda that is called at once, so a failed QVERIFY returns from
        // the lambda alone and the Escape steps still close the dialog.
        [&] {
            QVERIFY(clicks::activate(form));
            QVERIFY(pick(form->CltIdCombo, "Harbor Lumber & Supply"));
            QVERIFY(clicks::typeInto(form->CheckAmt2Edit, typedFigure("819.65")));
            // Tab leaves the amount field so that the typed check amount is taken in before
            // Escape.
            clicks::tab();
        }();
        QTest::keyClick(clicks::focused(), Qt::Key_Escape); // answered No
        // Still open means still visible with no result set.
        openAfterNo = form->isVisible() && form->result() == 0;
        amountAfterNo = form->CheckAmt2Edit->text();
        // Queued only now, so the second Escape gets Yes and closes the dialog.
        messages.queue(QMessageBox::Yes);
        QTest::keyClick(clicks::focused(), Qt::Key_Escape);
        for (const ui::MessageShown &m : messages.shown())
            said << m.title + ": " + m.text;
        return d->result();
    });
    auto form = newForm(f);
    QCOMPARE(form->ShowFor(1), int(QDialog::Rejected));
    // The same title and text both times: Escape asks the question that Cancel asks.
    QCOMPARE(said, QStringList({"Confirm: Discard Changes?", "Confirm: Discard Changes?"}));
    QVERIFY(openAfterNo);
    // The amount typed earlier is still shown after the first Escape.
    QCOMPARE(amountAfterNo, regional("819.65"));
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArPymt").toInt(), payments);
}

void TestNewCltDepositForm::emptyPaymentIsRefused_data()
{
    // One client has open items with nothing entered on them, and the other has none at all, so
    // both ways of an empty payment are covered.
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
    // Stays -1 unless the runner reaches the point just after OK.
    int afterOk = -1;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *form = static_cast<TNewCltDepositForm *>(d);
        chooseClient(*form, client);
        // A real mouse click on the OK button through QTest, not a call to the slot.
        QTest::mouseClick(form->OkBtn, Qt::LeftButton);
        afterOk = d->result();
        // Yes is queued so that the Discard question lets Cancel close the dialog.
        messages.queue(QMessageBox::Yes);
        form->CancelBtnClick();
        return d->result();
    });
    auto form = newForm(f);
    QCOMPARE(form->ShowFor(1), int(QDialog::Rejected));
    QCOMPARE(afterOk, 0); // still open after OK
    QCOMPARE(messages.shown().first().title + ": " + messages.shown().first().text,
             QString("Warning: There is nothing to Post for this Payment."));
    // Whole-table dumps taken before and after are compared, so not a single row may be added to
    // either table.
    QCOMPARE(f.dump("ArPymt"), payments);
    QCOMPARE(f.dump("ArActy"), activity);
}

void TestNewCltDepositForm::okRequiresBankDateAndClient_data()
{
    // missing names what is left out; message is the expected warning, and focused is the
    // objectName of the widget that must hold the focus afterwards.
    QTest::addColumn<QString>("missing");
    QTest::addColumn<QString>("message");
    QTest::addColumn<QString>("focused");
    QTest::newRow("no bank") << "bank" << "Please select a Bank" << "BankIdCombo";
    QTest::newRow("no client") << "client" << "Please select a Client" << "CltIdCombo";
    // A date of db::zeroDate() counts as no date at all.
    QTest::newRow("the zero date") << "date" << "Please enter a Deposit Date" << "CheckDateEdit";
}

// With two banks none is preset. Whatever is missing is asked for, OK
// leaves the dialog open and nothing is written; given, the payment posts.
void TestNewCltDepositForm::okRequiresBankDateAndClient()
{
    QFETCH(QString, missing);
    QFETCH(QString, message);
    QFETCH(QString, focused);
    InvoiceFixture f;
    // A second bank in the base currency means no bank is preset, so currentIndex is -1.
    f.db().exec("INSERT INTO BankAcct (ID, AcctName, CurrencyId) VALUES (2, 'Zenith Savings', 1)");
    const RecordSet payments = f.dump("ArPymt");
    ScriptedMessages messages;
    auto form = shownForm(f, BillingContext::fromCompany(f.db()));
    QVERIFY(form);
    QCOMPARE(form->BankIdCombo->currentIndex(), -1);
    if (missing != "bank")
        QVERIFY(pick(form->BankIdCombo, "Zenith Savings"));
    if (missing != "client")
        QVERIFY(pick(form->CltIdCombo, "Harbor Lumber & Supply"));
    if (missing == "date")
        form->CheckDateEdit->setDate(db::zeroDate());
    // 100 is typed but no cash goes on the items, so the later OK asks about cash on account.
    QVERIFY(clicks::typeInto(form->CheckAmt2Edit, "100"));
    clicks::tab();
    QVERIFY(clicks::click(form->OkBtn));

    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, message);
    QCOMPARE(messages.last().icon, ui::MsgIcon::Warning);
    // The focus goes to the field that is missing, so the user can fill it in straight away.
    QCOMPARE(clicks::focused()->objectName(), focused);
    QVERIFY(form->isVisible());
    QCOMPARE(f.dump("ArPymt"), payments);

    // Given what was missing, OK asks about the cash on account and posts.
    if (missing == "bank")
        QVERIFY(pick(form->BankIdCombo, "Zenith Savings"));
    if (missing == "client")
        QVERIFY(pick(form->CltIdCombo, "Harbor Lumber & Supply"));
    if (missing == "date")
        form->CheckDateEdit->setDate(QDate(2009, 1, 20));
    // Yes answers the cash-on-account Confirm; the title checked next proves that question was the
    // last one asked.
    messages.queue(QMessageBox::Yes);
    QVERIFY(clicks::click(form->OkBtn));
    QCOMPARE(messages.last().title, QString("Confirm"));
    QCOMPARE(form->result(), int(QDialog::Accepted));
    const Record pymt = *f.db().queryOne("SELECT * FROM ArPymt ORDER BY ID DESC LIMIT 1");
    // The payment goes to bank 2, the one that was picked, for client ID 1, with the 100.00 that
    // was typed.
    QCOMPARE(pymt.id("BankId"), 2);
    QCOMPARE(pymt.id("CltId"), 1);
    QCOMPARE(pymt.money("Amt"), f.money("100.00"));
}

// The first payment of a company without a bank account: an empty list
// has nothing to select, so the message says what to do first and where.
void TestNewCltDepositForm::noBankAccountSaysWhereToSetOneUp()
{
    InvoiceFixture f;
    // With every bank row gone the combo is empty, so the message says where to set a bank up
    // instead of asking for one to be picked.
    f.db().exec("DELETE FROM BankAcct");
    const RecordSet payments = f.dump("ArPymt");
    ScriptedMessages messages;
    auto form = shownForm(f, BillingContext::fromCompany(f.db()));
    QVERIFY(form);
    QCOMPARE(form->BankIdCombo->count(), 0);
    QVERIFY(pick(form->CltIdCombo, "Harbor Lumber & Supply"));
    QVERIFY(clicks::typeInto(form->CheckAmt2Edit, "100"));
    clicks::tab();
    QVERIFY(clicks::click(form->OkBtn));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QString("There is no Bank Account to deposit this payment in.\n"
                                           "Please set one up first under Setup > Bank Accounts."));
    QVERIFY(form->isVisible());
    // Refused before anything is written, as the dump comparison shows.
    QCOMPARE(f.dump("ArPymt"), payments);
}

void TestNewCltDepositForm::amountCellsTakeNumbersOnly_data()
{
    // cash is what the row holds afterwards and shown is what the cell shows; 100.00 in both means
    // the text was refused and the earlier 100 kept.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cash");  // stored afterwards
    QTest::addColumn<QString>("shown"); // in the cell afterwards
    QTest::newRow("exponent") << "1e5" << "100.00" << "100.00";
    QTest::newRow("two points") << "1.2.3" << "100.00" << "100.00";
    QTest::newRow("letters after digits") << "12abc" << "100.00" << "100.00";
    QTest::newRow("two signs") << "--5" << "100.00" << "100.00";
    // Groups of two digits are refused, while 1,234.5 below, in groups of three, is taken as
    // 1234.50 and shown grouped.
    QTest::newRow("groups of two") << "1,23,456" << "100.00" << "100.00";
    QTest::newRow("grouped with decimals") << "1,234.5" << "1234.50" << "1,234.50";
    QTest::newRow("blanks around") << " 300 " << "300.00" << "300.00";
    QTest::newRow("negative") << "-80.35" << "-80.35" << "-80.35";
    QTest::newRow("no whole part") << ".5" << "0.50" << "0.50";
    // Emptying the cell sets it to zero rather than refusing it.
    QTest::newRow("emptied: 0") << "" << "0" << "0.00";
}

// The Cash cell of 005009 holds 100.00; then something else is typed.
void TestNewCltDepositForm::amountCellsTakeNumbersOnly()
{
    QFETCH(QString, typed);
    QFETCH(QString, cash);
    QFETCH(QString, shown);
    // The text is turned into its typed and regional form here, once, before anything is typed or
    // compared.
    typed = typedFigure(typed);
    shown = regional(shown);
    InvoiceFixture f;
    ScriptedMessages messages;
    auto form = shownForm(f, BillingContext::fromCompany(f.db()));
    QVERIFY(form);
    QVERIFY(pick(form->CltIdCombo, "Harbor Lumber & Supply"));
    // 100 goes in first, so that a refused entry has an earlier value to fall back on.
    QVERIFY(typeIntoCell(form->DataGrid, 0, TNewCltDepositForm::ColCash, "100"));
    QCOMPARE(form->DataGrid->item(0, TNewCltDepositForm::ColCash)->text(), regional("100.00"));
    QVERIFY(typeIntoCell(form->DataGrid, 0, TNewCltDepositForm::ColCash, typed));
    QCOMPARE(form->DataGrid->item(0, TNewCltDepositForm::ColCash)->text(), shown);
    // The stored CashAmt of row 0 is checked apart from the cell text, since the two could differ.
    QCOMPARE(form->dm().CashDtlMem.at(0).money("CashAmt"), f.money(qPrintable(cash)));
    // DBEdit4 must show the stored cash formatted by FormatAmount, not the text that was typed.
    QCOMPARE(form->DBEdit4->text(), FormatAmount(QString(), f.money(qPrintable(cash))));
    // Text that is no number is refused in words, and the cell shows what
    // its row still holds.
    const bool refused = cash == "100.00" && typed != "100";
    QCOMPARE(messages.count(), refused ? 1 : 0);
    if (refused)
        QCOMPARE(messages.last().text, QString("\"%1\" is not a valid number.").arg(typed.trimmed()));

    // The check amount takes numbers only as well: the refused text stays in
    // the field for the user to mend, and the check keeps its amount.
    QVERIFY(clicks::typeInto(form->CheckAmt2Edit, "250"));
    clicks::tab();
    // 250 was taken in on the Tab above; 1e5 must now be refused, with CheckAmt keeping 250.00,
    // the field keeping the text and the focus back in the field.
    QVERIFY(clicks::typeInto(form->CheckAmt2Edit, "1e5"));
    clicks::tab();
    QCOMPARE(form->dm().CashHdrMem.money("CheckAmt"), f.money("250.00"));
    QCOMPARE(form->CheckAmt2Edit->text(), QString("1e5"));
    QCOMPARE(messages.last().text, QString("\"1e5\" is not a valid number."));
    QCOMPARE(clicks::focused(), form->CheckAmt2Edit);
}

// Multi-currency: bank 2 keeps euros. Choosing it after the client loads
// the client's euro items in place of the dollar ones, so the payment never
// writes euros over a dollar item.
void TestNewCltDepositForm::anotherCurrencysBankReloadsTheItems()
{
    InvoiceFixture f;
    // The euro bank and the euro item are added, and the context read afterwards has
    // multi-currency set.
    const BillingContext ctx = withEuroBank(f);
    QVERIFY(ctx.multiCurrency);
    // A full copy of the dollar item, so that the end of the test can prove no field of it
    // changed.
    const Record dollarItem = *f.db().queryOne("SELECT * FROM ArOpen WHERE ID = 3");
    ScriptedMessages messages;
    auto form = shownForm(f, ctx);
    QVERIFY(form);
    // The dollar bank is picked first and the client second, so the grid loads the dollar item
    // 005009.
    QVERIFY(pick(form->BankIdCombo, "Main Street Bank - Operating"));
    QVERIFY(pick(form->CltIdCombo, "Harbor Lumber & Supply"));
    QCOMPARE(form->DataGrid->rowCount(), 1);
    QCOMPARE(form->DataGrid->item(0, TNewCltDepositForm::ColDocNo)->text(), QString("005009"));
    // 100 is typed on the dollar item, and it must not carry over to the euro item.
    QVERIFY(typeIntoCell(form->DataGrid, 0, TNewCltDepositForm::ColCash, "100"));

    // Choosing the euro bank reloads the grid with 005100 and an empty cash cell, and sets the
    // header currency to 2.
    QVERIFY(pick(form->BankIdCombo, "Zenith Euro Account"));
    QCOMPARE(form->CurrencyLabel->text(), QString("Euro"));
    // The bank's currency shows as typed, whatever it holds.
    QCOMPARE(form->CurrencyLabel->textFormat(), Qt::PlainText);
    QCOMPARE(form->DataGrid->rowCount(), 1);
    QCOMPARE(form->DataGrid->item(0, TNewCltDepositForm::ColDocNo)->text(), QString("005100"));
    QCOMPARE(form->DataGrid->item(0, TNewCltDepositForm::ColCash)->text(), QString());
    QCOMPARE(form->dm().CashHdrMem.id("CurrencyId"), 2);

    // 150 goes on the euro item with a check amount to match, so OK asks nothing.
    QVERIFY(typeIntoCell(form->DataGrid, 0, TNewCltDepositForm::ColCash, "150"));
    QVERIFY(clicks::typeInto(form->CheckAmt2Edit, "150"));
    clicks::tab();
    QVERIFY(clicks::click(form->OkBtn));
    QCOMPARE(messages.count(), 0);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    // The dollar row compares equal field by field, so nothing was written over it.
    QCOMPARE(*f.db().queryOne("SELECT * FROM ArOpen WHERE ID = 3"), dollarItem);
    const Record euro = *f.db().queryOne("SELECT * FROM ArOpen WHERE DocNo = '005100'");
    // 400.00 less the 150.00 paid leaves 250.00 on 005100, still in currency 2.
    QCOMPARE(euro.money("Balance"), f.money("250.00"));
    QCOMPARE(euro.id("CurrencyId"), 2);
}

void TestNewCltDepositForm::fieldsStayWhereTheyWereWhenABankIsChosen_data()
{
    QTest::addColumn<bool>("severalCurrencies");
    QTest::addColumn<QString>("bank");
    // currencyLine is what the label reads, or empty when the label is hidden.
    QTest::addColumn<QString>("currencyLine");
    QTest::newRow("one currency") << false << "Main Street Bank - Operating" << "";
    QTest::newRow("a bank in euros") << true << "Zenith Euro Account" << "Euro";
    // Once the company keeps several currencies, even a bank in the base currency shows its
    // currency's name.
    QTest::newRow("a bank in the base currency") << true << "Main Street Bank - Operating" << "U.S. Dollars";
}

void TestNewCltDepositForm::fieldsStayWhereTheyWereWhenABankIsChosen()
{
    // The bank's currency line has its room from the start: choosing a bank
    // moves nothing below it, so the next click lands where it was aimed
    // (the check number typed there, not into the amount).
    QFETCH(bool, severalCurrencies);
    QFETCH(QString, bank);
    QFETCH(QString, currencyLine);
    InvoiceFixture f;
    // withEuroBank both adds the euro bank and turns multi-currency on; without it the company
    // keeps one currency.
    const BillingContext ctx = severalCurrencies ? withEuroBank(f) : BillingContext::fromCompany(f.db());
    QCOMPARE(ctx.multiCurrency, severalCurrencies);
    ScriptedMessages messages;
    auto form = shownForm(f, ctx);
    QVERIFY(form);
    // Widgets below the bank row, in this order; index 3 is the check number field, which the
    // click below aims at.
    const QList<QWidget *> below = {form->CheckDateEdit, form->CltIdCombo, form->CheckAmt2Edit, form->suiDBEdit2,
                                    form->DataGrid, form->OkBtn};
    // Each rectangle is mapped to form coordinates, so a shift anywhere up the parent chain shows
    // up as well.
    auto places = [&] {
        QList<QRect> out;
        for (QWidget *w : below)
            out << QRect(w->mapTo(form.get(), QPoint()), w->size());
        return out;
    };
    const QList<QRect> before = places();
    const QSize sizeBefore = form->size();
    QVERIFY(pick(form->BankIdCombo, bank));
    // Lets any layout change caused by the bank choice take effect before the places are read
    // again.
    QCoreApplication::processEvents();
    QCOMPARE(form->CurrencyLabel->isVisible() ? form->CurrencyLabel->text() : QString(), currencyLine);
    QCOMPARE(places(), before);
    // The window keeps its size as well as its places, so the room for the currency line was there
    // from the start.
    QCOMPARE(form->size(), sizeBefore);
    // The number typed where the check number was goes there.
    QVERIFY(clicks::activate(form.get()));
    // The click is aimed at the check number field's old centre, so if anything had moved the keys
    // would land elsewhere; the empty CheckAmt below proves they did not reach the amount.
    QVERIFY(clicks::clickThroughWindow(form.get(), before.at(3).center()));
    clicks::typeKeys("4411");
    clicks::tab();
    QCOMPARE(form->suiDBEdit2->text(), QString("4411"));
    QCOMPARE(form->dm().CashHdrMem.text("CheckNo"), QString("4411"));
    // A default Money: nothing typed reached the check amount.
    QCOMPARE(form->dm().CashHdrMem.money("CheckAmt"), Money());
}

void TestNewCltDepositForm::paymentInFullWaitsForAClient()
{
    // Pressed before a client is chosen it has nothing to pay and stays
    // usable; once the client's items are there it pays them all.
    InvoiceFixture f;
    ScriptedMessages messages;
    auto form = shownForm(f, BillingContext::fromCompany(f.db()));
    QVERIFY(form);
    // No client is chosen, so there are no items: the click changes nothing, the button stays
    // enabled and the total stays 0.00.
    QVERIFY(clicks::click(form->PaymentInFullBtn));
    QVERIFY(form->PaymentInFullBtn->isEnabled());
    QCOMPARE(form->DBEdit4->text(), regional("0.00"));
    QVERIFY(pick(form->CltIdCombo, "Harbor Lumber & Supply"));
    QVERIFY(clicks::click(form->PaymentInFullBtn));
    QCOMPARE(form->DataGrid->item(0, TNewCltDepositForm::ColCash)->text(), regional("819.65"));
    QCOMPARE(form->DBEdit4->text(), regional("819.65"));
    // Once everything owed has been entered the button is disabled.
    QVERIFY(!form->PaymentInFullBtn->isEnabled());
    QCOMPARE(messages.count(), 0);
}

void TestNewCltDepositForm::itemPaidMeanwhileIsReloaded_data()
{
    // typed goes on 005009 before another payment of 300.00 lands on it and its balance drops from
    // 819.65 to 519.65; the other columns give what follows.
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("cashAfterReload");
    QTest::addColumn<QString>("said");
    QTest::addColumn<QString>("typedAgain");
    QTest::addColumn<QString>("balanceAfter");
    // 300 still fits under 519.65, so it is kept, and posting it leaves 519.65 - 300 = 219.65.
    QTest::newRow("300.00 still fits what is left: kept")
        << "300" << "300.00" << "Invoice 005009 now has a balance of 519.65 (it was 819.65); what you entered on it is kept."
        << "" << "219.65";
    // 819.65 is more than the 519.65 left, so the cell is cleared; 519.65 is typed again, and
    // posting it leaves 0.00.
    QTest::newRow("819.65 would pay it past 0: entered again")
        << "819.65" << ""
        << "Invoice 005009 now has a balance of 519.65 (it was 819.65); please enter what this check pays on it again."
        << "519.65" << "0.00";
}

// Another user posts a check on the same invoice while this one is typed:
// OK is refused, the open items are read again with what was typed kept
// where it still fits, the message says what changed, and the next OK posts.
void TestNewCltDepositForm::itemPaidMeanwhileIsReloaded()
{
    QFETCH(QString, typed);
    QFETCH(QString, cashAfterReload);
    QFETCH(QString, said);
    QFETCH(QString, typedAgain);
    QFETCH(QString, balanceAfter);
    // The data is turned into typed and regional form once, before it is used.
    typed = typedFigure(typed);
    cashAfterReload = regional(cashAfterReload);
    said = regionalFigures(said);
    typedAgain = typedFigure(typedAgain);
    InvoiceFixture f;
    // Scripted from the start: a message while the payment is typed fails
    // the test, saying what it said, instead of waiting for an answer.
    ScriptedMessages messages;
    auto form = shownForm(f, BillingContext::fromCompany(f.db()));
    QVERIFY(form);
    QVERIFY(pick(form->CltIdCombo, "Harbor Lumber & Supply"));
    // Column 3 is the cash column.
    QVERIFY(typeIntoCell(form->DataGrid, 0, 3, typed));
    QVERIFY(clicks::typeInto(form->CheckAmt2Edit, typed));
    QVERIFY(clicks::typeInto(form->suiDBEdit2, "4411"));
    // Checks that nothing has been said while the payment was typed.
    QCOMPARE(messages.last().text, QString());

    // The invoice's client is read from the database rather than assumed.
    const int client = f.db().scalar("SELECT CltId FROM Invoices WHERE ID = 3").toInt();
    // A second data module on the same company database plays the other user: it loads the open
    // items for this client and bank 1, puts 300.00 on the first item and posts it with check 8001
    // for the same amount.
    TArTransDM other(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    other.NewPayment(QDate(2009, 1, 12));
    other.CashHdrMem.setValue("BankID", 1);
    other.CashHdrMem.setValue("CltID", client);
    other.CashHdrMem.setValue("CheckNo", "8001");
    other.LoadOpenItems(client, 1);
    other.SetDetailAmount(0, "CashAmt", f.money("300.00"));
    other.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("300.00")));
    // The post is taken as done only when PostPayment returns more than 0.
    QVERIFY(other.PostPayment() > 0);

    // OK now finds 005009 changed since it was loaded, so the posting is refused, the items are
    // reloaded and the dialog stays open.
    QVERIFY(clicks::click(form->OkBtn));
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, "An error occurred posting this Payment.\nInvoice 005009 has been changed by another "
                                   "user since it was loaded.\r\n\r\nThe open items have been loaded again:\r\n"
                                   + said);
    QVERIFY(form->isVisible());
    // The reloaded balance is 519.65, and the cash cell holds what the row kept, or is empty.
    QCOMPARE(form->DataGrid->item(0, 2)->text(), regional("519.65"));
    QCOMPARE(form->DataGrid->item(0, 3)->text(), cashAfterReload);

    // Only the row whose cash was cleared types again, on the cell and on the check amount alike.
    if (!typedAgain.isEmpty()) {
        QVERIFY(typeIntoCell(form->DataGrid, 0, 3, typedAgain));
        QVERIFY(clicks::typeInto(form->CheckAmt2Edit, typedAgain));
    }
    QVERIFY(clicks::click(form->OkBtn));
    // Still a single message: the second OK posts without saying anything.
    QCOMPARE(messages.count(), 1);
    QCOMPARE(form->result(), int(QDialog::Accepted));
    QCOMPARE(balanceOf5009(f), f.money(qPrintable(balanceAfter)));
    // Must come back empty after both postings; if it does not, its lines are printed with the
    // failure.
    const QStringList breaches = companyInvariantBreaches(f.db());
    QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join('\n')));
}

QTEST_MAIN(TestNewCltDepositForm)
#include "tst_newcltdepositform.moc"
