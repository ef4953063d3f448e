/*
 * Drives the employee and vendor expense list views against an ExpenseViews fixture that holds two
 * employee expenses, one of them billed, and three vendor purchases, then reads the grid back
 * through RowKind and CellText. Each test sets the settings in f.kv before it builds a view,
 * because the view takes its filter, dates and sort from them; it then refreshes or sends keys and
 * clicks. Message boxes go through ScriptedMessages, which keeps what was shown and answers with
 * the buttons queued on it. ScopedScreen puts FakeExpenseEditor under an editor screen's name, so
 * an edit or a new entry only adds a line to its shared call list.
 */
#include "Clicks.h"
#include "ViewFixture.h"
#include "platform/core/Formats.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "time/forms/EnterExpensesForm.h"
#include "time/forms/FilterTimeLogsForm.h"
#include "app/DataFiles.h"
#include "platform/db/FolderDatabase.h"
#include "time/ExpensesDM.h"

#include <QComboBox>
#include <QFocusEvent>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>

using ui::ScriptedMessages;
using Kind = TExpensesDM::Kind;

namespace {

// Takes the views' calls to an editor screen by name, through Q_INVOKABLE, and records each call
// as one line of text.
class FakeExpenseEditor : public QObject
{
    Q_OBJECT
public:
    // Shared by every instance and kept from one test function to the next, so each test that
    // reads it clears it first.
    static inline QStringList calls;
    // Only the day of the date is recorded: vendor 900 with a date on day 31 gives "new 900 31".
    Q_INVOKABLE void NewExpenseForVendor(int id, QDate d) { calls << QString("new %1 %2").arg(id).arg(d.day()); }
    Q_INVOKABLE void EditExpense(int id, const QString &text) { calls << QString("edit %1 %2").arg(id).arg(text); }
};

// Vendor 900 buys for both "Acme" clients; employee 900 spends for one.
struct ExpenseViews : ViewFixture
{
    // Ids of the inserted rows, as expense returns them; e2 is the one passed true, the billed
    // Hotel.
    int e1, e2, v1, v2, v3;
    ExpenseViews()
    {
        e1 = expense("Expenses", "EmpId", 1, 900, 1000, "Taxi");
        e2 = expense("Expenses", "EmpId", 2, 900, 2000, "Hotel", true);
        v1 = expense("VenExps", "VenId", 1, 900, 1000, "Paper");
        v2 = expense("VenExps", "VenId", 2, 901, 2000, "Ink");
        v3 = expense("VenExps", "VenId", 3, 900, 4000, "Toner");
        // Both views start from day 1 through day 31, whatever the settings held before.
        for (auto *s : {&kv.ExpensesSettings.FromDate, &kv.VenExpensesSettings.FromDate})
            *s = day(1);
        for (auto *s : {&kv.ExpensesSettings.ThruDate, &kv.VenExpensesSettings.ThruDate})
            *s = day(31);
    }
};

// Kinds of the rows from row 1 up to the first row of kind 0 or the end of the grid. When row 1
// already has kind 0, as after a reload that finds nothing, the vector is empty.
QVector<int> rowKinds(const TExpenseListView &v)
{
    QVector<int> k;
    for (int r = 1; r < v.RowCount() && v.RowKind(r) != 0; ++r)
        k << v.RowKind(r);
    return k;
}

} // namespace

class TestExpenseViews : public QObject
{
    Q_OBJECT

private slots:
    // Each row pairs a SortBy value with the kinds the grid should show and the amounts of its
    // kind-2 rows, top to bottom. Sort 9 lays the rows out as sort 0 does, and sort 6 as sort 1.
    void vendorGroupsFollowTheOrder_data()
    {
        QTest::addColumn<int>("sortBy");
        QTest::addColumn<QVector<int>>("kinds");
        QTest::addColumn<QVector<qint64>>("totals");
        QTest::newRow("vendor") << 0 << QVector<int>{1, 1, 1, 2, 2, 2} << QVector<qint64>{7000, 7000};
        // Both clients are "Acme": the two of client 900 sort together only by date.
        QTest::newRow("vendor, client") << 1 << QVector<int>{1, 2, 2, 1, 2, 2, 1, 2, 2, 2}
                                        << QVector<qint64>{1000, 2000, 4000, 7000};
        QTest::newRow("date") << 6 << QVector<int>{1, 2, 2, 1, 2, 2, 1, 2, 2, 2}
                              << QVector<qint64>{1000, 2000, 4000, 7000};
        QTest::newRow("out of the list") << 9 << QVector<int>{1, 1, 1, 2, 2, 2} << QVector<qint64>{7000, 7000};
    }
    void vendorGroupsFollowTheOrder()
    {
        QFETCH(int, sortBy);
        QFETCH(QVector<int>, kinds);
        QFETCH(QVector<qint64>, totals);
        ExpenseViews f;
        // Set before the view is built, since the view reads its settings.
        f.kv.VenExpensesSettings.SortBy = sortBy;
        TEnterVendorExpensesForm view(f.kv);
        QCOMPARE(view.windowTitle(), QString("Vendor Expenses"));
        view.RefreshVendorExpenses();
        QCOMPARE(rowKinds(view), kinds);
        QVector<qint64> got;
        // Only kind-2 rows with a non-empty amount cell count; each amount is parsed back and
        // compared in raw units, the units the fixture's 1000, 2000 and 4000 are given in.
        for (int r = 1; r < view.RowCount(); ++r)
            if (view.RowKind(r) == 2 && !view.CellText(r, view.AmountCol).isEmpty())
                got << AmountFromText(view.CellText(r, view.AmountCol)).raw();
        QCOMPARE(got, totals);
        // In every order here row 1 is a detail row whose column 2 holds the vendor name.
        QCOMPARE(view.CellText(1, 2), QString("Paper Mill"));
    }

    // Totals past what an amount holds (amounts put in by other means) say
    // so, and every expense is still listed.
    void totalsPastTheLimitSaySo()
    {
        ExpenseViews f;
        // A fourth purchase for the fixture, with an amount near the top of the qint64 range.
        f.expense("VenExps", "VenId", 4, 900, Q_INT64_C(9223372036854770000), "Press");
        f.kv.VenExpensesSettings.SortBy = 0;
        TEnterVendorExpensesForm view(f.kv);
        view.RefreshVendorExpenses();
        // Every purchase keeps a row of its own, the large one included; below them, rows 5 and 7
        // show "too large" in place of an amount.
        QCOMPARE(rowKinds(view), (QVector<int>{1, 1, 1, 1, 2, 2, 2}));
        QCOMPARE(view.CellText(4, view.DescrCol), QString("Press"));
        QCOMPARE(view.CellText(5, view.AmountCol), QString("too large"));
        QCOMPARE(view.CellText(7, view.AmountCol), QString("too large"));
    }

    void filterTextAndEmptyList()
    {
        ExpenseViews f;
        // Employee 900, unbilled only, on day 1 alone; the memo text is built from these settings
        // when the view is made, before any refresh.
        f.kv.ExpensesSettings.EmpId = 900;
        f.kv.ExpensesSettings.UnbilledOnly = true;
        f.kv.ExpensesSettings.ThruDate = f.day(1);
        f.kv.ExpensesSettings.FromDate = f.day(1);
        TEnterExpensesForm view(f.kv);
        QCOMPARE(view.FilterMemo->toPlainText(), QString("Filter: Employee=Zed Able\nUNBILLED ONLY\n"));
        view.RefreshExpenses();
        // One expense row followed by three kind-2 rows.
        QCOMPARE(rowKinds(view), (QVector<int>{1, 2, 2, 2}));
        // Leaving the Thru date reloads: nothing unbilled on the 2nd alone.
        view.FromDateEdit->setDate(f.day(2));
        view.ThruDateEdit->setDate(f.day(2));
        // A focus-out sent straight to the Thru date edit acts as tabbing away from it: the view
        // stores the Thru date into the settings and reloads.
        QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
        QCoreApplication::sendEvent(view.ThruDateEdit, &out);
        QCOMPARE(rowKinds(view), QVector<int>{});
        // The grid keeps its 100 rows when nothing is found; rowKinds is empty because row 1 has
        // kind 0.
        QCOMPARE(view.RowCount(), 100);
        QCOMPARE(f.kv.ExpensesSettings.ThruDate, f.day(2));
    }

    void billedExpensesAreNeitherEditedNorDeleted_data()
    {
        QTest::addColumn<int>("key");
        QTest::newRow("edit") << int(Qt::Key_F4);
        QTest::newRow("delete") << int(Qt::Key_Delete);
    }
    void billedExpensesAreNeitherEditedNorDeleted()
    {
        QFETCH(int, key);
        ExpenseViews f;
        f.kv.ExpensesSettings.SortBy = 5; // date: Taxi, then Hotel (billed)
        ScopedScreen editor("TEditBillingExpensesForm", [] { return new FakeExpenseEditor; });
        FakeExpenseEditor::calls.clear();
        TEnterExpensesForm view(f.kv);
        view.RefreshExpenses();
        ScriptedMessages box;
        // Under sort 5, row 4 holds Hotel, the billed expense.
        view.SelectRow(4);
        QTest::keyClick(view.DataGrid, Qt::Key(key));
        // No answer is queued yet, so the billed row only gets the warning; nothing is opened or
        // deleted.
        QCOMPARE(box.last().title + ": " + box.last().text, QString("Warning: This Expense has been BILLED."));
        // This Yes answers the confirmation that a delete of the unbilled Taxi asks for; on the F4
        // path no box comes and it goes unused.
        box.queue(QMessageBox::Yes);
        view.SelectRow(1);
        QTest::keyClick(view.DataGrid, Qt::Key(key));
        if (key == Qt::Key_F4) {
            QCOMPARE(FakeExpenseEditor::calls, QStringList{QString("edit %1 Taxi").arg(f.e1)});
        } else {
            QCOMPARE(box.last().text, QString("Delete \"Taxi\"?"));
            // queryOne gives an empty result once the row is gone.
            QVERIFY(!f.kv.KVAcctDatabase.db().queryOne("SELECT ID FROM Expenses WHERE ID = ?", {f.e1}));
            // After the delete the view reloads, leaving Hotel's row and three kind-2 rows.
            QCOMPARE(rowKinds(view), (QVector<int>{1, 2, 2, 2}));
        }
    }

    // Another user has the expense open in the editor: the delete is refused
    // saying so and the expense stays; once the editor is closed, it goes.
    void deleteOfExpenseOpenElsewhereIsRefused_data()
    {
        QTest::addColumn<bool>("vendor");
        QTest::newRow("employee expense") << false;
        QTest::newRow("vendor purchase") << true;
    }
    void deleteOfExpenseOpenElsewhereIsRefused()
    {
        QFETCH(bool, vendor);
        ExpenseViews f;
        const Kind kind = vendor ? Kind::Vendor : Kind::Employee;
        const int id = vendor ? f.v1 : f.e1;
        const QString table = vendor ? "VenExps" : "Expenses";
        const QString descr = vendor ? "Paper" : "Taxi";
        f.kv.ExpensesSettings.SortBy = 5;    // date: Taxi first
        f.kv.VenExpensesSettings.SortBy = 6; // date: Paper first
        std::unique_ptr<TExpenseListView> view;
        if (vendor)
            view = std::make_unique<TEnterVendorExpensesForm>(f.kv);
        else
            view = std::make_unique<TEnterExpensesForm>(f.kv);
        // The view is held as TExpenseListView and the two forms name their refresh differently,
        // so it is called by name through the meta-object system.
        QMetaObject::invokeMethod(view.get(), vendor ? "RefreshVendorExpenses" : "RefreshExpenses");
        // A second database on the same folder acts as the other user; editRecord there holds the
        // record open, which the view's delete then runs into.
        db::FolderDatabase other{datafiles::companyDataFileName()};
        other.openFolder(f.kv.KVAcctDatabase.folder());
        TExpensesDM otherEditor(other, AcctContext());
        QVERIFY(otherEditor.editRecord(kind, id));
        // Queries the fixture's database, the one the view works on, so it shows what the delete
        // left.
        const auto stillThere = [&] {
            return bool(f.kv.KVAcctDatabase.db().queryOne(QString("SELECT ID FROM %1 WHERE ID = ?").arg(table), {id}));
        };

        ScriptedMessages box;
        box.queue(QMessageBox::Yes);
        view->SelectRow(1);
        QTest::keyClick(view->DataGrid, Qt::Key_Delete);
        // Two boxes: the confirmation, answered with the queued Yes, and then the refusal.
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.shown().first().text, "Delete \"" + descr + "\"?");
        QCOMPARE(box.last().title + ": " + box.last().text,
                 QString("Warning: This Expense is being edited by another user and cannot be deleted now.\r\n"
                         "Please try again once it has been closed."));
        QVERIFY(stillThere());

        // Closing the other editor frees the record; the next delete shows only one more box, the
        // confirmation, and removes the row.
        otherEditor.cancelRecord(kind);
        box.queue(QMessageBox::Yes);
        view->SelectRow(1);
        QTest::keyClick(view->DataGrid, Qt::Key_Delete);
        QCOMPARE(box.count(), 3);
        QVERIFY(!stillThere());
    }

    void newVendorExpenseTakesTheFilter()
    {
        ExpenseViews f;
        f.kv.VenExpensesSettings.VenId = 900;
        ScopedScreen editor("TEditBillingVendorExpensesForm", [] { return new FakeExpenseEditor; });
        FakeExpenseEditor::calls.clear();
        TEnterVendorExpensesForm view(f.kv);
        view.show();
        QVERIFY(clicks::clickAnchor(view.AdvPanel1, "new"));
        // The new entry takes vendor 900 from the filter and a date on day 31, the Thru date the
        // fixture set.
        QCOMPARE(FakeExpenseEditor::calls, QStringList{"new 900 31"});
    }

    // The one dialog keeps the employee expenses' filter apart from the time logs'.
    void filterDialogKeepsTheExpensesFilter()
    {
        ExpenseViews f;
        f.kv.TimeLogSettings.CltId = 901;
        f.kv.ExpensesSettings.CltId = 900;
        TEnterExpensesForm view(f.kv);
        int started = -1;
        // Runs the filter dialog in place of its modal loop: the lambda reads the client it
        // started from, picks billed only, presses OK and hands back the dialog's result as exec
        // would.
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TFilterTimeLogsForm *>(dialog);
            started = d->ResultCltId;
            d->SetBilledIndex(2);
            d->OkBtn->click();
            return d->result();
        });
        // F5 on the memo opens the filter dialog.
        QTest::keyClick(view.FilterMemo, Qt::Key_F5);
        // The dialog started from the expenses' client 900, not the time logs' 901.
        QCOMPARE(started, 900);
        // OK with the client left blank clears the expenses' client filter, while the time logs'
        // client stays 901.
        QCOMPARE(f.kv.ExpensesSettings.CltId, 0);
        QVERIFY(f.kv.ExpensesSettings.BilledOnly);
        QCOMPARE(f.kv.TimeLogSettings.CltId, 901);
        // The reload after OK shows one expense row and three kind-2 rows.
        QCOMPARE(rowKinds(view), (QVector<int>{1, 2, 2, 2}));
    }

    void hintsShowWhereverTheFocusIs()
    {
        ExpenseViews f;
        f.kv.Hints = true;
        TEnterExpensesForm view(f.kv);
        // With Hints on, the hint for the "edit" anchor names the F4 key.
        QCOMPARE(view.AdvPanel1AnchorHint("edit"), QString("Or, press the \"F4\" key"));
    }
};

// QTEST_MAIN makes a QApplication, which the widgets need; the .moc include is needed because the
// Q_OBJECT classes are declared in this file.
QTEST_MAIN(TestExpenseViews)
#include "tst_expenseviews.moc"
