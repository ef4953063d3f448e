/*
 * Tests the filter dialogs on their own and as the time-log and expense views open them.
 * TFilterTimeLogsForm serves both time logs and employee expenses: StartFromExpenses, or opening
 * it from the expenses view, makes it read and write ExpensesSettings rather than TimeLogSettings.
 * Views open it with F5 on the memo or a click on the "filter" anchor, and ScopedModalRunner runs
 * a lambda in place of the dialog's modal loop, with runner.count() telling how many dialogs came
 * up. Settings are put into f.kv before the dialog or view is built, since both read them when
 * made.
 */
#include "Clicks.h"
#include "ViewFixture.h"
#include "platform/ui/ModalRunner.h"
#include "time/forms/EnterExpensesForm.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "time/forms/FilterTimeLogsForm.h"
#include "time/forms/FilterVenExpensesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QGroupBox>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

namespace {

// Selects the item whose data is id; an id not in the list gives index -1, which leaves the combo
// with no selection.
void choose(QComboBox *combo, int id)
{
    combo->setCurrentIndex(combo->findData(id));
}

// Texts of every item, in list order.
QStringList items(const QComboBox *combo)
{
    QStringList l;
    for (int i = 0; i < combo->count(); ++i)
        l << combo->itemText(i);
    return l;
}

} // namespace

class TestFilterDialogs : public QObject
{
    Q_OBJECT

private slots:
    void okStoresTheChoice_data()
    {
        QTest::addColumn<bool>("expenses");
        QTest::newRow("time logs") << false;
        QTest::newRow("expenses") << true;
    }
    // Each caption keeps its own view's filter; OK untouched clears it.
    void okStoresTheChoice()
    {
        QFETCH(bool, expenses);
        ViewFixture f;
        f.kv.TimeLogSettings.EmpId = 5;
        f.kv.ExpensesSettings.EmpId = 6;
        f.kv.ExpensesSettings.UnbilledOnly = true;
        TFilterTimeLogsForm d(f.kv);
        if (expenses) {
            d.setWindowTitle("Filter Expenses");
            d.StartFromExpenses();
        }
        // The dialog takes the served view's employee, 6 for expenses and 5 for time logs, though
        // its combo shows blank.
        QCOMPARE(d.ResultEmpId, expenses ? 6 : 5);
        QCOMPARE(d.EmpIdCombo->currentIndex(), -1); // opens blank all the same
        QCOMPARE(d.BilledIndex(), 0);
        // Billed index 0, all logs, leaves Ignore dates disabled.
        QVERIFY(!d.IgnoreDatesCheckBox->isEnabled());
        // OK with the employee blank writes 0 into the served settings only; for expenses
        // UnbilledOnly is cleared as well, because billed index 0 is stored, while the time-log
        // run leaves it true.
        d.OkBtn->click();
        QCOMPARE(d.result(), int(QDialog::Accepted));
        QCOMPARE(d.ResultEmpId, 0);
        QCOMPARE(f.kv.TimeLogSettings.EmpId, expenses ? 5 : 0);
        QCOMPARE(f.kv.ExpensesSettings.EmpId, expenses ? 0 : 6);
        QCOMPARE(f.kv.ExpensesSettings.UnbilledOnly, !expenses);
    }

    void clientNarrowsProjectsButKeepsTheChoice()
    {
        ViewFixture f;
        TFilterTimeLogsForm d(f.kv);
        // The client list leaves out "Gone Co", while the project list starts with every project,
        // "Old" among them.
        QVERIFY(!items(d.CltIDCombo).contains("Gone Co"));
        QVERIFY(items(d.JobIDCombo).contains("Old"));
        choose(d.CltIDCombo, 900);
        // CltIDComboClick applies the client choice: the project list narrows to that client's
        // projects, closed ones included.
        d.CltIDComboClick();
        QCOMPARE(items(d.JobIDCombo), (QStringList{"Build", "Old"})); // closed ones too
        choose(d.JobIDCombo, 901);
        // Switching to client 901 afterwards keeps project 901 chosen, as ResultJobId shows after
        // OK.
        choose(d.CltIDCombo, 901);
        d.CltIDComboClick();
        choose(d.EmpIdCombo, 900);
        // Delete on the employee combo empties it, which OK stores as 0.
        QTest::keyClick(d.EmpIdCombo, Qt::Key_Delete); // back to all employees
        QCOMPARE(d.EmpIdCombo->currentIndex(), -1);
        d.OkBtn->click();
        QCOMPARE(d.ResultEmpId, 0);
        QCOMPARE(d.ResultCltId, 901);
        QCOMPARE(d.ResultJobId, 901);
    }

    void ignoreDatesStaysTickedWhenDisabled()
    {
        ViewFixture f;
        // A billed time log outside the range set below.
        f.timeLog(1, 900, 900, 0, 1.0, 100, "Old billed work", false, true);
        f.kv.TimeLogSettings.FromDate = f.day(20);
        f.kv.TimeLogSettings.ThruDate = f.day(21);
        TEnterTimeLogs800Form view(f.kv);
        // Billed index 1 enables Ignore dates so it can be ticked; index 2 then disables it, and
        // the lambda rejects the dialog if it is still enabled, which makes the checks below fail.
        ui::ScopedModalRunner runner([](QDialog *dialog) {
            auto *d = qobject_cast<TFilterTimeLogsForm *>(dialog);
            d->SetBilledIndex(1);
            d->IgnoreDatesCheckBox->setChecked(true);
            d->SetBilledIndex(2);
            if (d->IgnoreDatesCheckBox->isEnabled())
                return int(QDialog::Rejected);
            d->OkBtn->click();
            return d->result();
        });
        QTest::keyClick(view.FilterMemo, Qt::Key_F5);
        QCOMPARE(runner.count(), 1);
        // Ignore dates was stored even though its box was disabled when OK was pressed.
        QVERIFY(f.kv.TimeLogSettings.IgnoreDates && f.kv.TimeLogSettings.BilledOnly);
        // The time-log view's memo has no "Filter:" prefix.
        QCOMPARE(view.FilterMemo->toPlainText(), QString("BILLED ONLY"));
        QCOMPARE(view.RowKind(1), 1); // billed, outside the dates
    }

    void filterNamesWhatWasAddedMeanwhile_data()
    {
        QTest::addColumn<bool>("expenses");
        QTest::newRow("time logs") << false;
        QTest::newRow("employee expenses") << true;
    }
    // A client and an employee entered while the view is open are filtered
    // on, and the "Filter:" text names them.
    void filterNamesWhatWasAddedMeanwhile()
    {
        QFETCH(bool, expenses);
        ViewFixture f;
        std::unique_ptr<QWidget> view;
        QPlainTextEdit *memo = nullptr;
        QLabel *links = nullptr;
        if (expenses) {
            auto *v = new TEnterExpensesForm(f.kv);
            memo = v->FilterMemo;
            links = v->AdvPanel1;
            view.reset(v);
        } else {
            auto *v = new TEnterTimeLogs800Form(f.kv);
            memo = v->FilterMemo;
            links = v->AdvPanel1;
            view.reset(v);
        }
        view->show();
        QVERIFY(QTest::qWaitForWindowExposed(view.get()));
        // Added straight to the database after the view is on screen, so they can only be chosen
        // if the dialog reads its lists when it opens.
        f.kv.KVAcctDatabase.db().exec("INSERT INTO Clients (ID, CltName, Active) VALUES (950, 'Newcomer Ltd', 1)");
        f.kv.KVAcctDatabase.db().exec("INSERT INTO Employee (ID, EmpName, Active) VALUES (950, 'Nora New', 1)");
        ui::ScopedModalRunner runner([](QDialog *dialog) {
            auto *d = qobject_cast<TFilterTimeLogsForm *>(dialog);
            // QVERIFY returns from the function it is in, so the checks run in an inner void
            // lambda while the runner's lambda still returns the dialog's result.
            [&] {
                QVERIFY(clicks::activate(d));
                QVERIFY(clicks::chooseItem(d->EmpIdCombo, "Nora New"));
                QVERIFY(clicks::chooseItem(d->CltIDCombo, "Newcomer Ltd"));
                QVERIFY(clicks::click(d->OkBtn));
            }();
            return d->result();
        });
        QVERIFY(clicks::clickAnchor(links, "filter"));
        QCOMPARE(runner.count(), 1);
        const QString names = "Employee=Nora New\nClient=Newcomer Ltd";
        // The expenses view writes "Filter: " before the names and a newline after them; the
        // time-log view writes the names alone.
        QCOMPARE(memo->toPlainText(), expenses ? "Filter: " + names + "\n" : names);
    }

    void cancelLeavesTheFilter()
    {
        ViewFixture f;
        f.kv.TimeLogSettings.EmpId = 900;
        TEnterTimeLogs800Form view(f.kv);
        view.show();
        ui::ScopedModalRunner runner([](QDialog *dialog) {
            // Only Cancel is pressed; the employee filter and the memo must stay as they were.
            auto *d = qobject_cast<TFilterItemsForm *>(dialog);
            d->CancelBtn->click();
            return d->result();
        });
        QVERIFY(clicks::clickAnchor(view.AdvPanel1, "filter"));
        QCOMPARE(runner.count(), 1);
        QCOMPARE(f.kv.TimeLogSettings.EmpId, 900);
        QCOMPARE(view.FilterMemo->toPlainText(), QString("Employee=Zed Able"));
    }

    void vendorDialogKeepsTheVendorFilter()
    {
        ViewFixture f;
        TFilterVenExpensesForm d(f.kv);
        // The vendor dialog has its own title and vendor list; billed index 1 stores UnbilledOnly
        // in the vendor settings.
        QCOMPARE(d.windowTitle(), QString("Filter Vendor Expenses"));
        QVERIFY(items(d.VenIdCombo).contains("Paper Mill"));
        choose(d.VenIdCombo, 900);
        d.SetBilledIndex(1);
        d.OkBtn->click();
        QCOMPARE(f.kv.VenExpensesSettings.VenId, 900);
        QVERIFY(f.kv.VenExpensesSettings.UnbilledOnly);
        TFilterVenExpensesForm cancelled(f.kv);
        cancelled.CancelBtn->click();
        // A cancelled vendor dialog leaves ResultVenId at -1.
        QCOMPARE(cancelled.ResultVenId, -1);
    }
};

QTEST_MAIN(TestFilterDialogs)
#include "tst_filterdialogs.moc"
