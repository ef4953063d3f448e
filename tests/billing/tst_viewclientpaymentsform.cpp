#include "TestEngine.h"
#include "Clicks.h"
#include "InvoiceFixture.h"
#include "RegionTyping.h"
#include "ScreenCheck.h"

#include "billing/ArTransDM.h"
#include "billing/forms/NewCltDepositForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "platform/core/Formats.h"
#include "platform/print/CaptureSink.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
#include <QTextDocumentFragment>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

using ui::ScriptedMessages;

// The Client Payments view over the sample company's December checks.
class TestViewClientPaymentsForm : public QObject
{
    Q_OBJECT
private slots:
    void listsGroupsChecksAndTotals_data();
    void listsGroupsChecksAndTotals();
    void deleteNewAndPrint();
    void newPaymentFromTheKeyboard();
    void linksStayPutAsTheSelectionMoves();
    void everyGroupClosesWithItsOwnTotals_data();
    void everyGroupClosesWithItsOwnTotals();
    void refusedOrFailedDeleteIsTold();
    void clickFromADateBoxKeepsTheRow();
    void totalOfPaymentsNearTheMoneyLimit();
};

namespace {
std::unique_ptr<TViewClientPaymentsForm> openView(InvoiceFixture &f, int sort = 0)
{
    auto view = std::make_unique<TViewClientPaymentsForm>(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    view->FromDateEdit->setDate(QDate(2008, 12, 1));
    view->ThruDateEdit->setDate(QDate(2009, 1, 31));
    view->SortByComboBox->setCurrentIndex(sort); // refreshes
    view->show();
    view->RefreshPayments();
    return view;
}

// Each grid line as "<kind>:<col 0>|<col 2>|<col 5>".
QStringList lines(const QTableWidget *g)
{
    QStringList out;
    auto cell = [g](int r, int c) { return g->item(r, c) ? g->item(r, c)->text() : QString(); };
    for (int r = 0; r < g->rowCount(); ++r)
        out << cell(r, 8) + ":" + cell(r, 0) + "|" + cell(r, 2) + "|" + cell(r, 5);
    return out;
}

// The same with the markup of the cells taken off.
QStringList plainLines(const QTableWidget *g)
{
    QStringList out;
    auto cell = [g](int r, int c) {
        return g->item(r, c) ? QTextDocumentFragment::fromHtml(g->item(r, c)->text()).toPlainText() : QString();
    };
    for (int r = 0; r < g->rowCount(); ++r)
        out << cell(r, 8) + ":" + cell(r, 0) + "|" + cell(r, 2) + "|" + cell(r, 5);
    return out;
}

// Selects a grid line and deletes it as a person does: a click on the line,
// a click on the "Delete" link.
bool clickDelete(TViewClientPaymentsForm &view, int row)
{
    return clicks::clickCell(view.DataGrid, row, 1) && clicks::clickAnchor(view.LinksPanel, "void");
}

int rowOfCheck(const QTableWidget *g, const QString &checkNo)
{
    for (int r = 0; r < g->rowCount(); ++r)
        if (g->item(r, 2) && g->item(r, 2)->text() == checkNo)
            return r;
    return -1;
}
} // namespace

void TestViewClientPaymentsForm::listsGroupsChecksAndTotals_data()
{
    QTest::addColumn<int>("sort");
    QTest::addColumn<QStringList>("expected");
    const QString bold = "<b>%1</b>";
    const QString total = "<p align=\"right\"><b>%1</b></p>";
    QTest::newRow("Bank / Date")
        << 0
        << QStringList{"1:" + bold.arg("Main Street Bank - Operating") + "||",
                       "2:Midland Parts Distributors|1187|500.00", ":||",
                       "2:Harbor Lumber & Supply|10452|1,200.00", ":||",
                       "2:Harbor Lumber & Supply|10467|1,000.00", ":||",
                       "3:" + total.arg("Bank Total:") + "||" + total.arg("2,700.00"), "4:||",
                       "3:" + total.arg("Final Total:") + "||" + total.arg("2,700.00")};
    // A single-line group has neither group total nor blank line.
    QTest::newRow("Client / Date")
        << 1
        << QStringList{"1:" + bold.arg("Harbor Lumber &amp; Supply") + "||",
                       "2:Main Street Bank - Operating|10452|1,200.00", ":||",
                       "2:Main Street Bank - Operating|10467|1,000.00", ":||",
                       "3:" + total.arg("Client Total:") + "||" + total.arg("2,200.00"), "4:||",
                       "1:" + bold.arg("Midland Parts Distributors") + "||",
                       "2:Main Street Bank - Operating|1187|500.00", ":||",
                       "3:" + total.arg("Final Total:") + "||" + total.arg("2,700.00")};
}

void TestViewClientPaymentsForm::listsGroupsChecksAndTotals()
{
    QFETCH(int, sort);
    QFETCH(QStringList, expected);
    InvoiceFixture f;
    auto view = openView(f, sort);
    QCOMPARE(view->windowTitle(), QString("Client Payments"));
    QCOMPARE(lines(view->DataGrid), regionalFigures(expected));
    QCOMPARE(view->DataGrid->currentRow(), view->DataGrid->rowCount() - 1);
    // Headings and totals are drawn bold, not shown as markup; every
    // amount and heading fits its column.
    screencheck::savePicture(view.get(), QString("ClientPayments-%1").arg(sort));
    const QStringList problems = screencheck::problems(view.get());
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
}

void TestViewClientPaymentsForm::deleteNewAndPrint()
{
    InvoiceFixture f;
    ScriptedMessages messages;
    auto view = openView(f);

    // On a heading: nothing, not even a question.
    QVERIFY(clicks::clickCell(view->DataGrid, 0, 0));
    QVERIFY(view->LinksPanel->text().contains("#C0C0C0"));
    QVERIFY(clicks::clickAnchor(view->LinksPanel, "void"));
    QCOMPARE(messages.count(), 0);

    // Check 10467 (line 5) goes; 5009 owes its 1,000.00 again.
    QVERIFY(clicks::clickCell(view->DataGrid, 5, 0));
    QVERIFY(!view->LinksPanel->text().contains("#C0C0C0"));
    QVERIFY(clicks::clickAnchor(view->LinksPanel, "void"));
    QCOMPARE(messages.last().text, QString("Delete this Entry?"));
    QCOMPARE(messages.last().defaultButton, QMessageBox::Yes);
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArPymt WHERE ID = 3").toInt(), 0);
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = 3")), f.money("1819.65"));
    QVERIFY(!lines(view->DataGrid).join("\n").contains("10467"));

    // New: the dialog pays 5009 in full and the list shows the check. The
    // dialog is gone when its run ends, and the view goes on.
    view->ThruDateEdit->setDate(QDate::currentDate());
    QPointer<QDialog> dialog;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        dialog = d;
        auto *form = static_cast<TNewCltDepositForm *>(d);
        [&] {
            QVERIFY(clicks::chooseItem(form->CltIdCombo, "Harbor Lumber & Supply"));
            QVERIFY(clicks::typeInto(form->CheckAmt2Edit, typedFigure("1819.65")));
            clicks::tab();
            QVERIFY(clicks::typeInto(form->suiDBEdit2, "3030"));
            clicks::tab();
            QVERIFY(clicks::click(form->PaymentInFullBtn));
            QVERIFY(clicks::click(form->OkBtn));
        }();
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(view->LinksPanel, "new"));
    QCOMPARE(runner.count(), 1);
    QVERIFY(!dialog);
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = 3")), Money());
    QVERIFY(lines(view->DataGrid).join("\n").contains(regionalFigures("|3030|1,819.65")));

    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(view->LinksPanel, "print"));
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.last().texts(1).contains("CLIENT PAYMENTS (BY BANK)"));
    QVERIFY(sink.last().texts(1).contains("3030"));
}

// From the grid, where a person reads the payments, Tab goes on round the
// view into the links: "New" is reached and Return opens the payment dialog.
void TestViewClientPaymentsForm::newPaymentFromTheKeyboard()
{
    InvoiceFixture f;
    ScriptedMessages messages;
    auto view = openView(f);
    QVERIFY(clicks::activate(view.get()));
    QVERIFY(clicks::clickCell(view->DataGrid, 5, 0));
    QStringList opened;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        opened << d->metaObject()->className();
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    QVERIFY(clicks::keyAnchor(view->LinksPanel, "new"));
    QCOMPARE(opened, QStringList{"TNewCltDepositForm"});
    // Back from the dialog the keyboard is where it was: Return again.
    QCOMPARE(clicks::focused(), view->LinksPanel);
    QTest::keyClick(view->LinksPanel, Qt::Key_Return);
    QCOMPARE(opened.size(), 2);
    QCOMPARE(messages.count(), 0);
}

void TestViewClientPaymentsForm::linksStayPutAsTheSelectionMoves()
{
    // Opened on a range without payments, then on December's: the header
    // keeps its title and each link its place, whatever line is selected,
    // so a click aimed at "New" a moment ago still hits it.
    InvoiceFixture f;
    ScriptedMessages messages;
    auto view = std::make_unique<TViewClientPaymentsForm>(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    view->FromDateEdit->setDate(QDate(2001, 1, 1));
    view->ThruDateEdit->setDate(QDate(2001, 1, 31));
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    QCOMPARE(view->DataGrid->rowCount(), 0);
    const QStringList links = clicks::anchors(view->LinksPanel);
    QCOMPARE(links, QStringList({"refresh", "new", "void", "print", "help"}));
    QMap<QString, QPoint> at;
    for (const QString &link : links)
        at[link] = clicks::anchorPosition(view->LinksPanel, link);

    view->FromDateEdit->setDate(QDate(2008, 12, 1));
    view->ThruDateEdit->setDate(QDate(2009, 1, 31));
    QVERIFY(clicks::clickAnchor(view->LinksPanel, "refresh"));
    for (int row : {0, 1, view->DataGrid->rowCount() - 1}) { // a heading, a payment, the final total
        QVERIFY(clicks::clickCell(view->DataGrid, row, 1));
        QVERIFY(view->LinksPanel->text().contains("Client Payments"));
        for (const QString &link : links)
            QCOMPARE(clicks::anchorPosition(view->LinksPanel, link), at[link]);
    }
    int runs = 0;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        ++runs;
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    QTest::mouseClick(view->LinksPanel, Qt::LeftButton, {}, at["new"]);
    QCOMPARE(runs, 1);
}

void TestViewClientPaymentsForm::everyGroupClosesWithItsOwnTotals_data()
{
    // InvoiceFixture::addChecksWithoutBankOrClient.
    QTest::addColumn<int>("sort");
    QTest::addColumn<QStringList>("expected");
    QTest::newRow("Bank / Date")
        << 0
        << QStringList{"1:||", "2:Midland Parts Distributors|8801|10.00", "2:Midland Parts Distributors|8801|20.00",
                       "3:Check Total:||30.00", "3:Bank Total:||30.00", "4:||",
                       "1:Main Street Bank - Operating||", "2:Harbor Lumber & Supply|8803|100.00", ":||",
                       "1:Zenith Savings||", "2:|8802|5.00", "2:|8802|7.00", "3:Check Total:||12.00",
                       "3:Bank Total:||12.00", "4:||", "3:Final Total:||142.00"};
    QTest::newRow("Client / Date")
        << 1
        << QStringList{"1:||", "2:Zenith Savings|8802|5.00", "2:Zenith Savings|8802|7.00", "3:Check Total:||12.00",
                       "3:Client Total:||12.00", "4:||",
                       "1:Harbor Lumber & Supply||", "2:Main Street Bank - Operating|8803|100.00", ":||",
                       "1:Midland Parts Distributors||", "2:|8801|10.00", "2:|8801|20.00", "3:Check Total:||30.00",
                       "3:Client Total:||30.00", "4:||", "3:Final Total:||142.00"};
}

void TestViewClientPaymentsForm::everyGroupClosesWithItsOwnTotals()
{
    QFETCH(int, sort);
    QFETCH(QStringList, expected);
    InvoiceFixture f;
    f.addChecksWithoutBankOrClient();
    auto view = openView(f, sort);
    view->FromDateEdit->setDate(QDate(2009, 1, 1));
    view->RefreshPayments();
    QCOMPARE(plainLines(view->DataGrid), regionalFigures(expected));
}

void TestViewClientPaymentsForm::refusedOrFailedDeleteIsTold()
{
    InvoiceFixture f;
    ScriptedMessages messages;
    // Check 7001 puts 250.00 on account for Whitfield & Kerr; check 7002
    // uses all of it.
    const BillingContext ctx = BillingContext::fromCompany(f.db());
    TArTransDM deposit(f.company.companyDatabase(), ctx);
    deposit.NewPayment(QDate(2009, 1, 10));
    deposit.CashHdrMem.setValue("BankID", 1);
    deposit.CashHdrMem.setValue("CltID", 2);
    deposit.CashHdrMem.setValue("CheckNo", "7001");
    deposit.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("250.00")));
    deposit.LoadOpenItems(2, 1);
    deposit.AddCashOnAccount();
    deposit.PostPayment();
    TArTransDM use(f.company.companyDatabase(), ctx);
    use.NewPayment(QDate(2009, 1, 11));
    use.CashHdrMem.setValue("BankID", 1);
    use.CashHdrMem.setValue("CltID", 2);
    use.CashHdrMem.setValue("CheckNo", "7002");
    use.LoadOpenItems(2, 1);
    use.SetDetailAmount(0, "AdjAmt", f.money("-250.00"));
    use.PostPayment();

    auto view = openView(f);
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view.get()));
    const QStringList before = lines(view->DataGrid);
    const QVector<RecordSet> tables = f.dumpReceivables();
    auto unchanged = [&] { return f.receivablesChangedFrom(tables).isEmpty() && lines(view->DataGrid) == before; };

    // The deposit's credit is in use: the refusal is shown, nothing changes.
    messages.queue(QMessageBox::Yes);
    QVERIFY(clickDelete(*view, rowOfCheck(view->DataGrid, "7001")));
    QCOMPARE(messages.count(), 2);
    QCOMPARE(messages.shown().at(0).text, QString("Delete this Entry?"));
    QCOMPARE(messages.last().icon, ui::MsgIcon::Error);
    QCOMPARE(messages.last().text,
             QString("The Cash on Account of check 7001 has been applied since; delete that payment first."));
    QVERIFY(unchanged());

    // A delete that fails says so (not "posting"), and changes nothing.
    testengine::addFailingTrigger(f.db(), "KeepPayments", "BEFORE DELETE ON ArPymt", {}, "disk full");
    messages.clear();
    messages.queue(QMessageBox::Yes);
    QVERIFY(clickDelete(*view, rowOfCheck(view->DataGrid, "10467")));
    QCOMPARE(messages.count(), 2);
    QVERIFY2(messages.last().text.startsWith("An error occurred deleting this Payment.\r\n")
                 && messages.last().text.endsWith("disk full."),
             qPrintable(messages.last().text));
    QVERIFY(unchanged());

    // Once the trigger is gone the later check goes, then the deposit.
    testengine::dropTrigger(f.db(), "KeepPayments", "ArPymt");
    for (const char *check : {"7002", "7001"}) {
        messages.clear();
        messages.queue(QMessageBox::Yes);
        QVERIFY(clickDelete(*view, rowOfCheck(view->DataGrid, check)));
        QCOMPARE(messages.count(), 1);
        QCOMPARE(rowOfCheck(view->DataGrid, check), -1);
    }
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArOpen WHERE CltID = 2").toInt(), 0);
}

void TestViewClientPaymentsForm::clickFromADateBoxKeepsTheRow()
{
    // Leaving a date box unchanged for the grid must not reload the list
    // under the mouse: the row clicked is the row selected (and the one a
    // Delete would take).
    InvoiceFixture f;
    auto view = openView(f);
    QVERIFY(clicks::click(view->FromDateEdit));
    QCOMPARE(clicks::focused(), view->FromDateEdit);
    QVERIFY(clicks::clickCell(view->DataGrid, 3, 2));
    QCOMPARE(view->DataGrid->currentRow(), 3);
    QCOMPARE(view->DataGrid->item(3, 2)->text(), QString("10452"));
    // A changed date reloads when the box is left.
    QVERIFY(clicks::click(view->FromDateEdit));
    view->FromDateEdit->setDate(QDate(2008, 12, 16));
    QVERIFY(clicks::click(view->ThruDateEdit));
    QVERIFY(!lines(view->DataGrid).join("\n").contains("1187"));
}

// Two checks of 900 trillion on one bank, stored before payments were held
// to totals that can be worked out: their Bank Total is refused in words,
// never shown wrapped round (once minus 44 trillion), and the list is not
// shown half. One of them at a time is listed and printed as it is.
void TestViewClientPaymentsForm::totalOfPaymentsNearTheMoneyLimit()
{
    InvoiceFixture f;
    const qint64 nineHundredTrillion = 9000000000000000000LL;
    const QDate dates[] = {QDate(2009, 1, 10), QDate(2009, 1, 20)};
    for (int i = 0; i < 2; ++i) {
        Record r;
        r.setValue("ArPaymentID", 900 + i);
        r.setValue("CltID", 2 + i);
        r.setValue("BankID", 1);
        r.setValue("TransDate", dates[i]);
        r.setValue("TypeTrans", 2);
        r.setValue("DocNo", QString("990%1").arg(i));
        r.setValue("Amt", -nineHundredTrillion);
        r.setValue("CashAmt", nineHundredTrillion);
        r.setValue("DiscAmt", qint64(0));
        r.setValue("AdjAmt", qint64(0));
        r.setValue("CurrencyId", 1);
        r.setValue("ExchangeRate", 1.0);
        f.db().insert("ArActy", r);
    }
    ScriptedMessages messages;
    auto view = openView(f);
    QVERIFY(!messages.shown().isEmpty());
    for (const ui::MessageShown &m : messages.shown())
        QVERIFY2(m.text.startsWith("A total of these amounts is too large to be worked out."), qPrintable(m.text));
    QCOMPARE(view->DataGrid->rowCount(), 0);
    QVERIFY(view->DataGrid->updatesEnabled());

    // Printed, the same refusal, and no list.
    const int told = messages.count();
    {
        TCaptureSink sink;
        QVERIFY(clicks::clickAnchor(view->LinksPanel, "print"));
        QCOMPARE(sink.reports.size(), 0);
    }
    QCOMPARE(messages.count(), told + 1);
    QVERIFY(messages.shown().last().text.contains("too large"));

    // One client's check alone: listed, totalled and printed in full.
    // (Its first letter picks it: a blank typed would open the list.)
    view->CltIdCombo->setFocus(Qt::TabFocusReason);
    QTest::keyClick(view->CltIdCombo, Qt::Key_W);
    QCOMPARE(view->CltIdCombo->currentText(), QString("Whitfield & Kerr CPAs"));
    QCOMPARE(messages.count(), told + 1);
    const QString amount = FormatAmount(Money::fromRaw(nineHundredTrillion));
    // A cell read as plain text, as plainLines reads it (a no-break group
    // separator, fr_FR's, reads as a blank there).
    const QString shown = QTextDocumentFragment::fromHtml(amount.toHtmlEscaped()).toPlainText();
    QCOMPARE(plainLines(view->DataGrid), QStringList({"1:Main Street Bank - Operating||",
                                                      "2:Whitfield & Kerr CPAs|9900|" + shown, ":||",
                                                      "3:Final Total:||" + shown}));
    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(view->LinksPanel, "print"));
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.last().texts(1).count(amount) >= 2);
    QCOMPARE(messages.count(), told + 1);
}

QTEST_MAIN(TestViewClientPaymentsForm)
#include "tst_viewclientpaymentsform.moc"
