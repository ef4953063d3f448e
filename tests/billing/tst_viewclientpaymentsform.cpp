#include "InvoiceFixture.h"

#include "billing/forms/NewCltDepositForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "print/CaptureSink.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QTableWidget>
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
};

namespace {
std::unique_ptr<TViewClientPaymentsForm> openView(InvoiceFixture &f, int sort = 0)
{
    auto view = std::make_unique<TViewClientPaymentsForm>(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    view->FromDateEdit->setDate(QDate(2008, 12, 1));
    view->ThruDateEdit->setDate(QDate(2009, 1, 31));
    view->SortByComboBox->setCurrentIndex(sort); // refreshes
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
    QCOMPARE(lines(view->DataGrid), expected);
    QCOMPARE(view->DataGrid->currentRow(), view->DataGrid->rowCount() - 1);
}

void TestViewClientPaymentsForm::deleteNewAndPrint()
{
    InvoiceFixture f;
    ScriptedMessages messages;
    auto view = openView(f);

    // On a heading: nothing, not even a question.
    view->DataGrid->setCurrentCell(0, 0);
    QVERIFY(view->LinksPanel->text().contains("#C0C0C0"));
    view->DeleteSelectedPayment();
    QCOMPARE(messages.count(), 0);

    // Check 10467 (line 5) goes; 5009 owes its 1,000.00 again.
    view->DataGrid->setCurrentCell(5, 0);
    QVERIFY(!view->LinksPanel->text().contains("#C0C0C0"));
    view->DeleteSelectedPayment();
    QCOMPARE(messages.last().text, QString("Delete this Entry?"));
    QCOMPARE(messages.last().defaultButton, QMessageBox::Yes);
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArPymt WHERE ID = 3").toInt(), 0);
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = 3")), f.money("1819.65"));
    QVERIFY(!lines(view->DataGrid).join("\n").contains("10467"));

    // New: the dialog pays 5009 in full and the list shows the check.
    view->ThruDateEdit->setDate(QDate::currentDate());
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *form = static_cast<TNewCltDepositForm *>(d);
        form->CltIdCombo->setCurrentIndex(form->CltIdCombo->findText("Harbor Lumber & Supply"));
        emit form->CltIdCombo->activated(form->CltIdCombo->currentIndex());
        form->CheckAmt2Edit->setText("1819.65");
        emit form->CheckAmt2Edit->editingFinished();
        form->suiDBEdit2->setText("3030");
        emit form->suiDBEdit2->editingFinished();
        form->PaymentInFullBtnClick();
        form->OkBtnClick();
        return d->result();
    });
    view->LinksPanelAnchorClick("new");
    QCOMPARE(runner.count(), 1);
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = 3")), Money());
    QVERIFY(lines(view->DataGrid).join("\n").contains("|3030|1,819.65"));

    TCaptureSink sink;
    view->LinksPanelAnchorClick("print");
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.last().texts(1).contains("CLIENT PAYMENTS (BY BANK)"));
    QVERIFY(sink.last().texts(1).contains("3030"));
}

QTEST_MAIN(TestViewClientPaymentsForm)
#include "tst_viewclientpaymentsform.moc"
