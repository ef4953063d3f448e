#include "ViewFixture.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "time/forms/ExpenseEditor.h"

#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using ui::ScriptedMessages;
using Kind = TExpensesDM::Kind;

namespace {

QString said(const ScriptedMessages &m)
{
    QStringList l;
    for (const ui::MessageShown &s : m.shown())
        l << s.title + ": " + s.text;
    return l.join(" | ");
}

qint64 count(ViewFixture &f, const char *table)
{
    return f.kv.KVAcctDatabase.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

} // namespace

class TestExpenseEditors : public QObject
{
    Q_OBJECT

private slots:
    void okChecksInOrder_data()
    {
        QTest::addColumn<int>("empId");
        QTest::addColumn<int>("cltId");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("saved");
        QTest::newRow("no employee, no client") << 0 << 0 << "Warning: Please select an Employee" << false;
        QTest::newRow("no client") << 900 << 0 << "Warning: Please select a Client" << false;
        QTest::newRow("client needs a project") << 900 << 901 << "Warning: Please select a Project for this Client" << false;
        QTest::newRow("zero amount, answered no")
            << 900 << 900 << "Confirm: The Billing Amount is ZERO.  Do you wish to continue?" << false;
    }
    void okChecksInOrder()
    {
        QFETCH(int, empId);
        QFETCH(int, cltId);
        QFETCH(QString, said);
        QFETCH(bool, saved);
        ViewFixture f;
        f.kv.KVAcctDatabase.db().exec("UPDATE Clients SET JobsRequired = 1 WHERE ID = 901");
        const qint64 before = count(f, "Expenses");
        ScriptedMessages box;
        bool stayedOpen = false;
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            if (cltId)
                d->expensesDM().setValue(Kind::Employee, "CltId", cltId);
            d->OkBtn->click();
            stayedOpen = d->result() == 0;
            d->expensesDM().setValue(Kind::Employee, "Descr", "typed");
            box.queue(QMessageBox::Yes); // discard
            d->CancelBtn->click();
            return d->result();
        });
        TEditBillingExpensesForm editor(f.kv);
        editor.NewExpenseForEmployee(empId, f.day(1));
        QVERIFY(stayedOpen);
        QCOMPARE(::said(box).section(" | ", 0, 0), said);
        QCOMPARE(count(f, "Expenses"), before + (saved ? 1 : 0));
    }

    void vendorSaveAndMoreCarriesThePurchaseOver()
    {
        ViewFixture f;
        const qint64 before = count(f, "VenExps");
        Record next;
        ScriptedMessages box;
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            TExpensesDM &dm = d->expensesDM();
            dm.setValue(Kind::Vendor, "CltId", 900);
            dm.setValue(Kind::Vendor, "JobId", 900);
            d->DescrMemo->setPlainText("Ream of paper");
            d->BillingRateEdit->setText("4.50");
            emit d->BillingRateEdit->editingFinished();
            d->BillingTaxRateEdit->setText("6");
            emit d->BillingTaxRateEdit->editingFinished();
            // No units: a zero amount, saved without the question.
            d->SaveBtn->click();
            next = dm.record(Kind::Vendor);
            d->CancelBtn->click(); // the fresh record goes without a question
            return d->result();
        });
        TEditBillingVendorExpensesForm editor(f.kv);
        editor.NewExpenseForVendor(900, f.day(7));
        QCOMPARE(box.count(), 0);
        QCOMPARE(count(f, "VenExps"), before + 1);
        QCOMPARE(next.id("VenId"), 900);
        QCOMPARE(next.date("ExpDate"), f.day(7));
        QCOMPARE(next.id("CltId"), 900);
        QCOMPARE(next.id("JobId"), 900);
        QCOMPARE(next.text("Descr"), QString("Ream of paper"));
        QCOMPARE(next.real("BillingRate"), 4.5);
        QCOMPARE(next.real("BillingTaxRate"), 6.0);
        QCOMPARE(next.real("VenRate"), 4.5);
        QCOMPARE(next.real("NoUnits"), 0.0);
        QVERIFY(next.money("BillingAmt").isZero());
    }

    void okSavesAfterTheChecks()
    {
        ViewFixture f;
        QString amountShown;
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            d->expensesDM().setValue(Kind::Employee, "CltId", 900);
            d->NoUnitsEdit->setText("2");
            emit d->NoUnitsEdit->editingFinished();
            d->BillingRateEdit->setText("12.25");
            emit d->BillingRateEdit->editingFinished();
            amountShown = d->BillingAmtEdit->text();
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(d->ExpDateEdit, Qt::Key_Plus);
            d->OkBtn->click();
            return d->result();
        });
        ScriptedMessages box;
        TEditBillingExpensesForm editor(f.kv);
        editor.NewExpenseForEmployee(900, f.day(1));
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(amountShown, QString("24.50"));
        QCOMPARE(box.count(), 0);
        const auto row = f.kv.KVAcctDatabase.db().queryOne("SELECT * FROM Expenses WHERE ExpDate = ?", {"2031-03-04"});
        QVERIFY(row);
        QCOMPARE(row->money("BillingAmt"), Money::fromRaw(245000));
    }

    void cancelAsksOnlyAboutChanges()
    {
        ViewFixture f;
        const int id = f.expense("Expenses", "EmpId", 1, 900, 1000, "Taxi");
        ScriptedMessages box;
        {
            ui::ScopedModalRunner runner([&](QDialog *dialog) {
                dialog->findChild<QPushButton *>("CancelBtn")->click();
                return dialog->result();
            });
            TEditBillingExpensesForm untouched(f.kv);
            untouched.EditExpense(id, "Taxi");
            QCOMPARE(untouched.result(), int(QDialog::Rejected));
            QCOMPARE(box.count(), 0);
        }
        int afterNo = -1;
        ui::ScopedModalRunner typed([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            d->DescrMemo->setPlainText("Taxi home");
            d->CancelBtn->click(); // default No: stays
            afterNo = d->result();
            box.queue(QMessageBox::Yes);
            d->CancelBtn->click();
            return d->result();
        });
        TEditBillingExpensesForm editor(f.kv);
        editor.EditExpense(id, "Taxi");
        QCOMPARE(afterNo, 0);
        QCOMPARE(said(box), QString("Confirm: Discard Changes? | Confirm: Discard Changes?"));
        QCOMPARE(f.kv.KVAcctDatabase.db().queryOne("SELECT Descr FROM Expenses WHERE ID = ?", {id})->text("Descr"),
                 QString("Taxi"));
    }

    void missingExpenseIsReported()
    {
        ViewFixture f;
        ScriptedMessages box;
        ui::ScopedModalRunner runner([](QDialog *) { return 0; });
        TEditBillingVendorExpensesForm editor(f.kv);
        editor.EditVendorExpense(987654, "Lost paper");
        QCOMPARE(runner.count(), 0);
        QCOMPARE(said(box), QString("Warning: Could not locate Expense: Lost paper"));
    }
};

QTEST_MAIN(TestExpenseEditors)
#include "tst_expenseeditors.moc"
