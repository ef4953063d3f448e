/*
 * Drives the employee and vendor expense editors end to end through their modal dialogs. Each test
 * builds a ViewFixture, then sets up a ScriptedMessages log and a ui::ScopedModalRunner. The
 * runner's callback receives the dialog while it runs, types and clicks in it, and copies what it
 * saw into captured locals. Only after that does the test open the editor with
 * NewExpenseForEmployee, NewExpenseForVendor, EditExpense or EditVendorExpense, because the
 * callback runs inside that call. Once the call returns, the test compares the captured values,
 * the messages shown and the stored rows; data-driven tests carry the Kind as an int, and most run
 * each case for both kinds through editorOf and openNew.
 */
#include "Clicks.h"
#include "RegionTyping.h"
#include "ViewFixture.h"
#include "billing/InvoiceDM.h"
#include "platform/core/Formats.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "time/forms/ExpenseEditor.h"

#include <QApplication>
#include <QComboBox>
#include <QLabel>
#include <QDateEdit>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QtTest>

using ui::ScriptedMessages;
using Kind = TExpensesDM::Kind;

namespace {

// Joins every message shown as "title: text" with " | " between them. A test can then compare the
// whole sequence at once, or only the first message through section(" | ", 0, 0).
QString messagesSaid(const ScriptedMessages &m)
{
    QStringList l;
    for (const ui::MessageShown &s : m.shown())
        l << s.title + ": " + s.text;
    return l.join(" | ");
}

// Counts a table's rows through the fixture's own connection. Tests take the count before and
// after a dialog to tell whether anything was saved.
qint64 count(ViewFixture &f, const char *table)
{
    return f.kv.KVAcctDatabase.db().scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toLongLong();
}

// Like messagesSaid, but keeps only the texts as a list, so comparisons do not involve the titles.
QStringList texts(const ScriptedMessages &m)
{
    QStringList l;
    for (const ui::MessageShown &s : m.shown())
        l << s.text;
    return l;
}

// Types into a field of the dialog as a person does, then leaves it by Tab.
void typeAndTab(QWidget *field, const QString &text)
{
    // QVERIFY returns from this helper only: the failure is recorded, yet the caller goes on to
    // its next step.
    QVERIFY(clicks::typeInto(field, text));
    clicks::tab();
}

// Presses Tab from the first field until the focus reaches OK, as a user
// going through the whole record without changing anything.
QStringList tabThrough(TExpenseEditor *d)
{
    QStringList visited;
    // The focus is set with TabFocusReason so the party field is entered as though reached by Tab.
    // In the employee editor this field's object name is EmpIdCombo, the first name the tabbing
    // test expects.
    d->PartyCombo->setFocus(Qt::TabFocusReason);
    // OK is tested before anything is recorded, so it never appears in the list. The cap of 40
    // presses ends the loop if the focus never reaches OK.
    for (int i = 0; i < 40 && clicks::focused() != d->OkBtn; ++i) {
        // A name equal to the last one is skipped, so a widget that keeps the focus over several
        // presses is listed once.
        if (QWidget *w = clicks::focused(); w && (visited.isEmpty() || visited.last() != w->objectName()))
            visited << w->objectName();
        clicks::tab();
    }
    return visited;
}

std::unique_ptr<TExpenseEditor> editorOf(ViewFixture &f, Kind kind)
{
    // Vendor gives the vendor form and any other kind the employee form. Both come back as
    // TExpenseEditor, so a test reaches the shared widgets and expensesDM() the same way for
    // either kind.
    if (kind == Kind::Vendor)
        return std::make_unique<TEditBillingVendorExpensesForm>(f.kv);
    return std::make_unique<TEditBillingExpensesForm>(f.kv);
}

void openNew(TExpenseEditor &editor, Kind kind, const QDate &date)
{
    // The static_cast holds only for an editor made by editorOf with the same kind. Party 900 is
    // the fixture's employee or vendor, and the date becomes the new expense's ExpDate, as later
    // checks of that field show.
    if (kind == Kind::Vendor)
        static_cast<TEditBillingVendorExpensesForm &>(editor).NewExpenseForVendor(900, date);
    else
        static_cast<TEditBillingExpensesForm &>(editor).NewExpenseForEmployee(900, date);
}

} // namespace

class TestExpenseEditors : public QObject
{
    Q_OBJECT

private slots:
    // Each row satisfies one more check than the row before, so the expected first message shows
    // which check OK runs next: employee before client, client before project, then the zero
    // amount. The last row queues no answer, the question is taken as No, and no row is saved.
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
        // Client 901 is made to require a project, which the third row's message depends on; the
        // fourth row, with client 900, gets past this check to the amount.
        f.kv.KVAcctDatabase.db().exec("UPDATE Clients SET JobsRequired = 1 WHERE ID = 901");
        const qint64 before = count(f, "Expenses");
        ScriptedMessages box;
        bool stayedOpen = false;
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            // A client of 0 is left as opened, so the first two rows reach OK without one.
            if (cltId)
                d->expensesDM().setValue(Kind::Employee, "CltId", cltId);
            d->OkBtn->click();
            // After a refused OK the dialog has been neither accepted nor rejected, so result() is
            // still 0.
            stayedOpen = d->result() == 0;
            // Changing the record makes Cancel ask Discard Changes?; the Yes queued next answers
            // it and closes the dialog, so the open call can return.
            d->expensesDM().setValue(Kind::Employee, "Descr", "typed");
            box.queue(QMessageBox::Yes); // discard
            d->CancelBtn->click();
            return d->result();
        });
        TEditBillingExpensesForm editor(f.kv);
        editor.NewExpenseForEmployee(empId, f.day(1));
        QVERIFY(stayedOpen);
        // Only the first message is compared, because the discard question follows it in the log.
        QCOMPARE(messagesSaid(box).section(" | ", 0, 0), said);
        // saved is false in every row, so the count has to stay as it was.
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
            // Save, not OK, stores the vendor expense and starts the next one. The record read
            // before Cancel shows what is carried over: vendor, date, client, project,
            // description, billing and tax rates, and a vendor rate equal to the billing rate,
            // with units and amount back at zero.
            dm.setValue(Kind::Vendor, "CltId", 900);
            dm.setValue(Kind::Vendor, "JobId", 900);
            d->DescrMemo->setPlainText("Ream of paper");
            d->BillingRateEdit->setText(regional("4.50"));
            // setText does not emit editingFinished, so the signal is emitted here to run what the
            // editor does when the field is left.
            emit d->BillingRateEdit->editingFinished();
            d->BillingTaxRateEdit->setText("6");
            emit d->BillingTaxRateEdit->editingFinished();
            // No units: a zero amount, saved without the question.
            d->SaveBtn->click();
            // The record is read while the dialog is still open, so it is the fresh record that
            // Save started.
            next = dm.record(Kind::Vendor);
            d->CancelBtn->click(); // the fresh record goes without a question
            return d->result();
        });
        TEditBillingVendorExpensesForm editor(f.kv);
        editor.NewExpenseForVendor(900, f.day(7));
        // No message at all: Save asked nothing about the zero amount, and Cancel asked nothing
        // about the fresh record.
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
            d->BillingRateEdit->setText(regional("12.25"));
            emit d->BillingRateEdit->editingFinished();
            // Read before OK: 2 units at 12.25 give 24.50, shown with two decimals.
            amountShown = d->BillingAmtEdit->text();
            // The saved row is looked up on 4 March, so the three + presses moved the date from 1
            // March to the 4th.
            for (int i = 0; i < 3; ++i)
                QTest::keyClick(d->ExpDateEdit, Qt::Key_Plus);
            d->OkBtn->click();
            return d->result();
        });
        ScriptedMessages box;
        TEditBillingExpensesForm editor(f.kv);
        editor.NewExpenseForEmployee(900, f.day(1));
        QCOMPARE(editor.result(), int(QDialog::Accepted));
        QCOMPARE(amountShown, regional("24.50"));
        QCOMPARE(box.count(), 0);
        const auto row = f.kv.KVAcctDatabase.db().queryOne("SELECT * FROM Expenses WHERE ExpDate = ?", {"2031-03-04"});
        QVERIFY(row);
        // Amounts are held in ten-thousandths: 24.50 × 10000 = 245000.
        QCOMPARE(row->money("BillingAmt"), Money::fromRaw(245000));
    }

    void cancelAsksOnlyAboutChanges()
    {
        ViewFixture f;
        // An amount of 1000 ten-thousandths is 0.10. The description "Taxi" is what the second
        // dialog must leave in the row.
        const int id = f.expense("Expenses", "EmpId", 1, 900, 1000, "Taxi");
        ScriptedMessages box;
        {
            ui::ScopedModalRunner runner([&](QDialog *dialog) {
                dialog->findChild<QPushButton *>("CancelBtn")->click();
                return dialog->result();
            });
            TEditBillingExpensesForm untouched(f.kv);
            untouched.EditExpense(id, "Taxi");
            // Opened and cancelled without a change: no question is asked and the result is
            // Rejected.
            QCOMPARE(untouched.result(), int(QDialog::Rejected));
            QCOMPARE(box.count(), 0);
        }
        int afterNo = -1;
        ui::ScopedModalRunner typed([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            d->DescrMemo->setPlainText("Taxi home");
            d->CancelBtn->click(); // default No: stays
            // 0: the unanswered question counted as No and kept the dialog open.
            afterNo = d->result();
            // This Yes answers the second Discard Changes?, so the dialog closes and the typed
            // description never reaches the row.
            box.queue(QMessageBox::Yes);
            d->CancelBtn->click();
            return d->result();
        });
        TEditBillingExpensesForm editor(f.kv);
        editor.EditExpense(id, "Taxi");
        QCOMPARE(afterNo, 0);
        // Both Cancel clicks asked, so the question appears twice in the log.
        QCOMPARE(messagesSaid(box), QString("Confirm: Discard Changes? | Confirm: Discard Changes?"));
        QCOMPARE(f.kv.KVAcctDatabase.db().queryOne("SELECT Descr FROM Expenses WHERE ID = ?", {id})->text("Descr"),
                 QString("Taxi"));
    }

    void billingTypedThroughTheWidgets_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("unitsTyped");
        QTest::addColumn<QString>("unitsShown");
        QTest::addColumn<double>("units");        // stored, and the pay side's
        QTest::addColumn<QString>("rateTyped");
        QTest::addColumn<QString>("rateShown");
        QTest::addColumn<double>("rate");         // stored, and the pay side's
        QTest::addColumn<QString>("amountTyped"); // empty: the amount follows units x rate
        QTest::addColumn<QString>("amount");
        QTest::addColumn<QString>("tax");
        for (Kind kind : {Kind::Employee, Kind::Vendor}) {
            const char *who = kind == Kind::Vendor ? "vendor" : "employee";
            // 3 units at 12.50 give 37.50, and the tax rate of 8 typed later gives a tax of 3.00.
            QTest::addRow("%s: units x rate, tax", who) << int(kind) << "3" << "3.00" << 3.0 << "12.5" << "12.50"
                                                        << 12.5 << "" << "37.50" << "3.00";
            // The typed amount 40 replaces 37.50, and the tax follows it: 40.00 × 8% = 3.20.
            QTest::addRow("%s: amount typed over", who) << int(kind) << "3" << "3.00" << 3.0 << "12.5" << "12.50"
                                                        << 12.5 << "40" << "40.00" << "3.20";
            // A group separator is accepted in the amount: 1,250.50 × 8% = 100.04.
            QTest::addRow("%s: grouped amount", who) << int(kind) << "3" << "3.00" << 3.0 << "12.5" << "12.50" << 12.5
                                                     << "1,250.5" << "1,250.50" << "100.04";
            // The rate and the units kept are the ones shown (four decimals
            // at most): 2.34567 units are billed as the 2.3457 shown.
            QTest::addRow("%s: rate with more decimals than shown", who)
                << int(kind) << "3" << "3.00" << 3.0 << "12.34567" << "12.3457" << 12.3457 << "" << "37.04" << "2.96";
            // 2.3457 × 100 = 234.57, and 8% of it is 18.7656, shown as 18.77.
            QTest::addRow("%s: units with more decimals than shown", who)
                << int(kind) << "2.34567" << "2.3457" << 2.3457 << "100" << "100.00" << 100.0 << "" << "234.57"
                << "18.77";
            // Three decimals are within four, so they are kept as typed: 2.345 × 10 = 23.45, with
            // a tax of 1.876 shown as 1.88.
            QTest::addRow("%s: units with three decimals", who) << int(kind) << "2.345" << "2.345" << 2.345 << "10"
                                                                << "10.00" << 10.0 << "" << "23.45" << "1.88";
            // Both figures round to four decimals before the product: 0.33335 to 0.3334, and
            // 99.99995 to 100.0000, shown as 100.00. That gives 0.3334 × 100 = 33.34 and a tax of
            // 2.6672, shown as 2.67.
            QTest::addRow("%s: units and rate past four decimals", who)
                << int(kind) << "0.33335" << "0.3334" << 0.3334 << "99.99995" << "100.00" << 100.0 << "" << "33.34"
                << "2.67";
        }
    }
    void billingTypedThroughTheWidgets()
    {
        QFETCH(int, kind);
        QFETCH(QString, unitsTyped);
        QFETCH(QString, unitsShown);
        QFETCH(double, units);
        QFETCH(QString, rateTyped);
        QFETCH(QString, rateShown);
        QFETCH(double, rate);
        QFETCH(QString, amountTyped);
        QFETCH(QString, amount);
        QFETCH(QString, tax);
        // The rows are written with a point for decimals and commas for groups; each figure passes
        // through regional before it is typed or compared.
        for (QString *figure : {&unitsTyped, &unitsShown, &rateTyped, &rateShown, &amountTyped, &amount, &tax})
            *figure = regional(*figure);
        const Kind k = Kind(kind);
        ViewFixture f;
        ScriptedMessages box;
        QStringList shown;
        auto editor = editorOf(f, k);
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            // QVERIFY returns without a value, while the callback returns an int, so the check is
            // wrapped in a lambda that is called at once. A failure ends only that lambda.
            [&] { QVERIFY(clicks::activate(d)); }();
            // The client is chosen by its data, 900, without any typing.
            d->CltIDCombo->setCurrentIndex(d->CltIDCombo->findData(900));
            typeAndTab(d->NoUnitsEdit, unitsTyped);
            typeAndTab(d->BillingRateEdit, rateTyped);
            // The tax rate is 8 in every row, so each expected tax is 8% of the amount.
            typeAndTab(d->BillingTaxRateEdit, "8");
            if (!amountTyped.isEmpty())
                typeAndTab(d->BillingAmtEdit, amountTyped);
            // Read before OK, while the fields show the figures as formatted after each Tab.
            shown << d->NoUnitsEdit->text() << d->BillingRateEdit->text() << d->BillingAmtEdit->text()
                  << d->BillingTaxAmtEdit->text();
            [&] { QVERIFY(clicks::click(d->OkBtn)); }();
            return d->result();
        });
        openNew(*editor, k, f.day(2));
        // An empty list: no question or warning came, not even about the amount.
        QCOMPARE(texts(box), QStringList());
        QCOMPARE(shown, (QStringList{unitsShown, rateShown, amount, tax}));
        const char *table = k == Kind::Vendor ? "VenExps" : "Expenses";
        // The newest row by ID is the one this dialog saved.
        const Record r = *f.kv.KVAcctDatabase.db().queryOne(QStringLiteral("SELECT * FROM %1 ORDER BY ID DESC LIMIT 1").arg(table));
        // The billed copies, AmtBilled, NoUnitsBilled and RateBilled, are stored equal to the
        // billing figures.
        QCOMPARE(FormatAmount(QString(), r.money("BillingAmt")), amount);
        QCOMPARE(FormatAmount(QString(), r.money("AmtBilled")), amount);
        QCOMPARE(FormatAmount(QString(), r.money("BillingTaxAmt")), tax);
        QCOMPARE(r.real("NoUnits"), units);
        QCOMPARE(r.real("NoUnitsBilled"), units);
        QCOMPARE(r.real("BillingRate"), rate);
        QCOMPARE(r.real("RateBilled"), rate);
        // Unless typed over, the amount is the shown units times the shown rate.
        if (amountTyped.isEmpty())
            QCOMPARE(FormatAmount(QString(), ExtendAmount(TypedUnits(unitsShown), TypedRate(rateShown))), amount);
        // The pay side follows the first rate typed.
        const QString party = k == Kind::Vendor ? "Ven" : "Emp";
        QCOMPARE(r.real(party + "Rate"), rate);
        QCOMPARE(r.real(party + "Units"), units);
        QCOMPARE(r.real(party + "UnitsPaid"), units);
        // EmpAmt or VenAmt is the stored units times the stored rate, extended the same way as the
        // billing amount.
        QCOMPARE(r.money(party + "Amt"), ExtendAmount(units, rate));
    }

    void typedTaxIsKept_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("tab");       // Tab after the tax, or OK with the focus in it
        QTest::addColumn<QString>("reopen"); // "field=text" typed when the expense is opened again
        QTest::addColumn<QString>("tax");    // stored, and billed by the invoice made from it
        for (Kind kind : {Kind::Employee, Kind::Vendor}) {
            const char *who = kind == Kind::Vendor ? "vendor" : "employee";
            // Base case: 1 unit at 1,250.00 with a tax rate of 20 gives 250.00, which is typed
            // over as 300. Reopened and confirmed, the 300.00 is kept; units changed to 2 give
            // 2,500.00 × 20% = 500.00; an amount of 1000 gives 200.00.
            QTest::addRow("%s: OK in the field, opened again and OK", who) << int(kind) << false << "" << "300.00";
            QTest::addRow("%s: Tab, opened again and OK", who) << int(kind) << true << "" << "300.00";
            // A later change of what the tax is worked out of works it out again.
            QTest::addRow("%s: Tab, then the units", who) << int(kind) << true << "NoUnitsEdit=2" << "500.00";
            QTest::addRow("%s: OK in the field, then the amount", who)
                << int(kind) << false << "BillingAmtEdit=1000" << "200.00";
        }
    }
    // A tax typed over what the rule gave is stored and billed as typed.
    void typedTaxIsKept()
    {
        QFETCH(int, kind);
        QFETCH(bool, tab);
        QFETCH(QString, reopen);
        QFETCH(QString, tax);
        tax = regional(tax);
        const Kind k = Kind(kind);
        ViewFixture f;
        db::Database &db = f.kv.KVAcctDatabase.db();
        const QString table = k == Kind::Vendor ? "VenExps" : "Expenses";
        // Reads the newest row of the kind's table, the one this test saved.
        const auto stored = [&] {
            return *db.queryOne(QStringLiteral("SELECT * FROM %1 ORDER BY ID DESC LIMIT 1").arg(table));
        };
        ScriptedMessages box;
        QString shown;
        {
            // The first editor and its runner end with these braces, before the expense is opened
            // again.
            auto editor = editorOf(f, k);
            ui::ScopedModalRunner runner([&](QDialog *dialog) {
                auto *d = qobject_cast<TExpenseEditor *>(dialog);
                [&] {
                    QVERIFY(clicks::activate(d));
                    d->CltIDCombo->setCurrentIndex(d->CltIDCombo->findData(900));
                    typeAndTab(d->NoUnitsEdit, "1");
                    typeAndTab(d->BillingRateEdit, regional("1,250.00"));
                    typeAndTab(d->BillingTaxRateEdit, "20");
                    // The tax is typed without Tab. When tab is false, OK is pressed while the
                    // focus is still in the field.
                    QVERIFY(clicks::typeInto(d->BillingTaxAmtEdit, "300"));
                    if (tab)
                        clicks::tab();
                    shown = d->BillingTaxAmtEdit->text();
                    QVERIFY(clicks::click(d->OkBtn));
                }();
                return d->result();
            });
            openNew(*editor, k, f.day(2));
        }
        // Leaving by Tab formats the figure as 300.00. With OK pressed inside the field the text
        // stays 300, yet the stored tax is 300.00 either way.
        QCOMPARE(shown, tab ? regional("300.00") : QString("300"));
        Record r = stored();
        QCOMPARE(FormatAmount(QString(), r.money("BillingAmt")), regional("1,250.00"));
        QCOMPARE(FormatAmount(QString(), r.money("BillingTaxAmt")), regional("300.00"));
        // TaxAmtBilled is stored equal to the typed tax as well.
        QCOMPARE(FormatAmount(QString(), r.money("TaxAmtBilled")), regional("300.00"));

        {
            auto editor = editorOf(f, k);
            ui::ScopedModalRunner runner([&](QDialog *dialog) {
                auto *d = qobject_cast<TExpenseEditor *>(dialog);
                [&] {
                    QVERIFY(clicks::activate(d));
                    if (!reopen.isEmpty())
                        typeAndTab(d->findChild<QLineEdit *>(reopen.section('=', 0, 0)), reopen.section('=', 1));
                    QVERIFY(clicks::click(d->OkBtn));
                }();
                return d->result();
            });
            if (k == Kind::Vendor)
                static_cast<TEditBillingVendorExpensesForm &>(*editor).EditVendorExpense(int(r.integer("ID")), "Typed");
            else
                static_cast<TEditBillingExpensesForm &>(*editor).EditExpense(int(r.integer("ID")), "Typed");
            // Accepted: the second OK saved without a refusal.
            QCOMPARE(editor->result(), int(QDialog::Accepted));
        }
        r = stored();
        QCOMPARE(FormatAmount(QString(), r.money("BillingTaxAmt")), tax);
        QCOMPARE(FormatAmount(QString(), r.money("TaxAmtBilled")), tax);

        // An invoice for client 900, dated 20 March, takes the unbilled expenses. Exactly one is
        // loaded, and after posting the invoice's tax equals the stored tax.
        TInvoiceDM invoice(f.kv);
        invoice.NewInvoiceHeader();
        invoice.InvHdrMem.setValue("CltId", 900);
        invoice.InvHdrMem.setValue("InvDate", f.day(20));
        invoice.LoadUnbilledExpenses(900, 0, QDate());
        QCOMPARE(invoice.InvExpensesMem.count(), 1);
        const int invId = invoice.PostInvoice(1);
        QCOMPARE(FormatAmount(QString(), db.queryOne("SELECT TaxAmt FROM Invoices WHERE ID = ?", {invId})->money("TaxAmt")),
                 tax);
        // Posting leaves TaxAmtBilled at the typed figure.
        QCOMPARE(FormatAmount(QString(), stored().money("TaxAmtBilled")), tax);
        QCOMPARE(texts(box), QStringList());
    }

    void amountAloneIsWhatThePartyIsOwed_data()
    {
        QTest::addColumn<int>("kind");
        QTest::newRow("employee") << int(Kind::Employee);
        QTest::newRow("vendor") << int(Kind::Vendor);
    }
    void amountAloneIsWhatThePartyIsOwed()
    {
        // A receipt of 25.00 entered as an amount alone, no units or rate:
        // the employee (the vendor) paid 25.00 and is owed it.
        QFETCH(int, kind);
        const Kind k = Kind(kind);
        ViewFixture f;
        ScriptedMessages box;
        auto editor = editorOf(f, k);
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            [&] { QVERIFY(clicks::activate(d)); }();
            d->CltIDCombo->setCurrentIndex(d->CltIDCombo->findData(900));
            // Only the amount is typed, with no units and no rate.
            typeAndTab(d->BillingAmtEdit, "25");
            [&] { QVERIFY(clicks::click(d->OkBtn)); }();
            return d->result();
        });
        openNew(*editor, k, f.day(2));
        QCOMPARE(texts(box), QStringList());
        const char *table = k == Kind::Vendor ? "VenExps" : "Expenses";
        const Record r = *f.kv.KVAcctDatabase.db().queryOne(QStringLiteral("SELECT * FROM %1 ORDER BY ID DESC LIMIT 1").arg(table));
        const QString party = k == Kind::Vendor ? "Ven" : "Emp";
        QCOMPARE(FormatAmount(QString(), r.money("BillingAmt")), regional("25.00"));
        // The party's amount and the amount paid both equal the 25.00 typed, with no units or rate
        // to work them out from.
        QCOMPARE(FormatAmount(QString(), r.money(party + "Amt")), regional("25.00"));
        QCOMPARE(FormatAmount(QString(), r.money(party + "AmtPaid")), regional("25.00"));
    }

    void keepsItsShapeAsTheClientIsChosen()
    {
        // With several currencies the client's currency shows once the
        // client is chosen: the dialog keeps its size and its buttons.
        ViewFixture f;
        // With more than one currency in use, the client's currency label appears once a client is
        // chosen.
        f.kv.MultiCurrencyFlag = true;
        ScriptedMessages box;
        // Choosing the client changes the record, so Cancel at the end asks Discard Changes?, and
        // this Yes answers it.
        box.queue(QMessageBox::Yes); // "Discard Changes?"
        QSize before, after;
        QPoint okBefore, okAfter;
        bool currencyShown = false;
        auto editor = editorOf(f, Kind::Employee);
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            [&] { QVERIFY(clicks::activate(d)); }();
            // grab renders the dialog, which brings its layout up to date before the size and
            // position are read.
            d->grab();
            before = d->size();
            // OK's top-left corner in the dialog's coordinates; the same point before and after
            // means the buttons did not move.
            okBefore = d->OkBtn->mapTo(d, QPoint());
            [&] { QVERIFY(clicks::chooseItem(d->CltIDCombo, "Acme")); }();
            clicks::tab();
            d->grab();
            // The label counts as shown only when it is visible and has text.
            currencyShown = d->BillingCurrencyLabel->isVisible() && !d->BillingCurrencyLabel->text().isEmpty();
            after = d->size();
            okAfter = d->OkBtn->mapTo(d, QPoint());
            d->CancelBtn->click();
            return d->result();
        });
        openNew(*editor, Kind::Employee, f.day(2));
        QVERIFY(currencyShown);
        QCOMPARE(after, before);
        QCOMPARE(okAfter, okBefore);
    }

    void noToTheZeroQuestionLeavesTheUnitsToRetype()
    {
        ViewFixture f;
        ScriptedMessages box;
        // The No declines to save a zero amount.
        box.queue(QMessageBox::No); // "The Billing Amount is ZERO."
        QString retyped;
        QWidget *focus = nullptr;
        auto editor = editorOf(f, Kind::Employee);
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            [&] { QVERIFY(clicks::activate(d)); }();
            d->CltIDCombo->setCurrentIndex(d->CltIDCombo->findData(900));
            typeAndTab(d->BillingRateEdit, regional("12.5"));
            [&] { QVERIFY(clicks::click(d->OkBtn)); }();
            // The focus after the No is expected in the units field.
            focus = clicks::focused();
            // The field reads exactly "3" afterwards, so the typing replaced whatever it held
            // before.
            clicks::typeKeys("3");
            retyped = d->NoUnitsEdit->text();
            clicks::tab();
            // 3 × 12.50 = 37.50 is not zero, so this OK saves without a further question.
            [&] { QVERIFY(clicks::click(d->OkBtn)); }();
            return d->result();
        });
        openNew(*editor, Kind::Employee, f.day(2));
        // One question in the log: the second OK asked nothing.
        QCOMPARE(texts(box), QStringList{"The Billing Amount is ZERO.  Do you wish to continue?"});
        QCOMPARE(focus, static_cast<QWidget *>(editor->NoUnitsEdit));
        QCOMPARE(retyped, QString("3"));
        const Record r = *f.kv.KVAcctDatabase.db().queryOne("SELECT * FROM Expenses ORDER BY ID DESC LIMIT 1");
        QCOMPARE(r.real("NoUnits"), 3.0);
        QCOMPARE(FormatAmount(QString(), r.money("BillingAmt")), regional("37.50"));
    }

    void lettersRefusedInNumberFields_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("field");
        QTest::addColumn<QString>("typed");
        QTest::addColumn<QString>("message");
        // The message for a figure too large to hold comes from MoneyRangeError itself, so the
        // rows match whatever it says.
        const QString tooLarge = MoneyRangeError().message();
        for (Kind kind : {Kind::Employee, Kind::Vendor}) {
            const char *who = kind == Kind::Vendor ? "vendor" : "employee";
            // Letters alone are refused in each of the five number fields, with the invalid-number
            // message naming the text.
            for (const char *field : {"NoUnitsEdit", "BillingRateEdit", "BillingAmtEdit", "BillingTaxRateEdit",
                                      "BillingTaxAmtEdit"})
                QTest::addRow("%s %s: letters", who, field) << int(kind) << field << "abc" << InvalidNumberMessage("abc");
            QTest::addRow("%s: digits then letters", who) << int(kind) << "NoUnitsEdit" << "12abc"
                                                          << InvalidNumberMessage("12abc");
            // A group separator where a decimal point belongs, as in 1,5, is refused rather than
            // read as a decimal.
            QTest::addRow("%s: a group separator as a decimal", who) << int(kind) << "BillingRateEdit"
                                                                     << regional("1,5")
                                                                     << InvalidNumberMessage(regional("1,5"));
            // Units of 10^15 at the rate of 10 typed by the test give an amount beyond what can be
            // held, so the range message comes from the units field.
            QTest::addRow("%s: units whose amount cannot be held", who)
                << int(kind) << "NoUnitsEdit" << regional("1,000,000,000,000,000") << tooLarge;
            // An amount of 10^15 typed directly gets the same range message.
            QTest::addRow("%s: an amount beyond the range", who) << int(kind) << "BillingAmtEdit"
                                                                 << regional("1,000,000,000,000,000") << tooLarge;
        }
    }
    void lettersRefusedInNumberFields()
    {
        QFETCH(int, kind);
        QFETCH(QString, field);
        QFETCH(QString, typed);
        QFETCH(QString, message);
        const Kind k = Kind(kind);
        ViewFixture f;
        const char *table = k == Kind::Vendor ? "VenExps" : "Expenses";
        const qint64 before = count(f, table);
        ScriptedMessages box;
        QStringList afterTab, afterOk;
        QString shown, amountShown;
        QWidget *edit = nullptr, *focusAfterTab = nullptr, *focusAfterOk = nullptr;
        Record held;
        auto editor = editorOf(f, k);
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            edit = d->findChild<QLineEdit *>(field);
            [&] { QVERIFY(clicks::activate(d)); }();
            d->CltIDCombo->setCurrentIndex(d->CltIDCombo->findData(900));
            typeAndTab(d->NoUnitsEdit, "2");
            typeAndTab(d->BillingRateEdit, "10");
            // held is the record with 2 units at 10 and an amount of 20.00, taken before the bad
            // text; the fields compared below must still equal it.
            held = d->expensesDM().record(k);
            // The bad text is typed into the chosen field and left by Tab, which brings up the
            // message once.
            typeAndTab(edit, typed);
            afterTab = texts(box);
            focusAfterTab = clicks::focused();
            shown = static_cast<QLineEdit *>(edit)->text();
            amountShown = d->BillingAmtEdit->text();
            [&] { QVERIFY(clicks::click(d->OkBtn)); }();
            afterOk = texts(box);
            focusAfterOk = clicks::focused();
            // Nothing of the refused text reached the record.
            for (const char *f : {"NoUnits", "BillingRate", "BillingAmt", "BillingTaxRate", "BillingTaxAmt"})
                [&] { QVERIFY2(Record::sameValue(d->expensesDM().record(k).value(f), held.value(f)), f); }();
            // This Yes answers the discard question asked by Cancel, so the dialog closes with
            // nothing saved.
            box.queue(QMessageBox::Yes); // discard
            [&] { QVERIFY(clicks::click(d->CancelBtn)); }();
            return d->result();
        });
        openNew(*editor, k, f.day(2));
        QCOMPARE(afterTab, QStringList{message});
        QCOMPARE(focusAfterTab, edit);
        // The refused text stays in the field as typed; it is not reverted.
        QCOMPARE(shown, typed);
        // Unless the amount itself was the bad field, 2 × 10 still shows as 20.00.
        if (field != "BillingAmtEdit")
            QCOMPARE(amountShown, regional("20.00"));
        // OK shows the same message again, making two, and the focus stays in the field.
        QCOMPARE(afterOk, (QStringList{message, message}));
        QCOMPARE(focusAfterOk, edit);
        // The message's title is the application's name.
        QCOMPARE(box.shown().first().title, QApplication::applicationName());
        QCOMPARE(count(f, table), before);
    }

    void tabbingThroughChangesNothingThenATypedRateReachesEmpRate()
    {
        ViewFixture f;
        // An expense with a zero amount and no rate set, so EmpRate and BillingRate start empty.
        const int id = f.expense("Expenses", "EmpId", 1, 900, 0, "Taxi");
        ScriptedMessages box;
        QStringList visited;
        bool modifiedAfterTabbing = true;
        {
            ui::ScopedModalRunner runner([&](QDialog *dialog) {
                auto *d = qobject_cast<TExpenseEditor *>(dialog);
                [&] { QVERIFY(clicks::activate(d)); }();
                visited = tabThrough(d);
                // Tabbing through every field without typing must leave the record unmodified.
                modifiedAfterTabbing = d->expensesDM().isModified(Kind::Employee);
                [&] { QVERIFY(clicks::click(d->CancelBtn)); }(); // nothing changed: no question
                return d->result();
            });
            TEditBillingExpensesForm editor(f.kv);
            editor.EditExpense(id, "Taxi");
        }
        // The tab order from the party field to the tax amount, with OK left out.
        QCOMPARE(visited, (QStringList{"EmpIdCombo", "ExpDateEdit", "CltIDCombo", "JobIDCombo", "ExpIDCombo",
                                       "DescrMemo", "NoUnitsEdit", "BillingRateEdit", "BillingAmtEdit",
                                       "BillingTaxRateEdit", "BillingTaxAmtEdit"}));
        QVERIFY(!modifiedAfterTabbing);
        QCOMPARE(box.count(), 0);
        const Record untouched = *f.kv.KVAcctDatabase.db().queryOne("SELECT * FROM Expenses WHERE ID = ?", {id});
        // Still empty after the first dialog: tabbing past the rates stored nothing in them.
        QVERIFY(untouched.isNull("EmpRate"));
        QVERIFY(untouched.isNull("BillingRate"));

        // Through the record once more, then the rate and units typed: the
        // first rate becomes the employee's.
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            [&] { QVERIFY(clicks::activate(d)); }();
            tabThrough(d);
            // The rate is typed first, then the units; the employee's rate, units and amount
            // follow them.
            typeAndTab(d->BillingRateEdit, regional("12.5"));
            typeAndTab(d->NoUnitsEdit, "2");
            [&] { QVERIFY(clicks::click(d->OkBtn)); }();
            return d->result();
        });
        TEditBillingExpensesForm editor(f.kv);
        editor.EditExpense(id, "Taxi");
        QCOMPARE(box.count(), 0);
        const Record r = *f.kv.KVAcctDatabase.db().queryOne("SELECT * FROM Expenses WHERE ID = ?", {id});
        QCOMPARE(r.real("BillingRate"), 12.5);
        QCOMPARE(r.real("EmpRate"), 12.5);
        QCOMPARE(r.real("EmpUnits"), 2.0);
        // 2 × 12.50 = 25.00 for the employee's amount, the amount paid and the billing amount
        // alike.
        QCOMPARE(r.money("EmpAmt"), Money::fromUnits(25));
        QCOMPARE(r.money("EmpAmtPaid"), Money::fromUnits(25));
        QCOMPARE(r.money("BillingAmt"), Money::fromUnits(25));
    }

    void typingFollowsTheFilledDescription_data()
    {
        QTest::addColumn<int>("kind");
        QTest::addColumn<bool>("backwards"); // reached with Shift+Tab from the units
        for (Kind kind : {Kind::Employee, Kind::Vendor}) {
            const char *who = kind == Kind::Vendor ? "vendor" : "employee";
            QTest::addRow("%s: Tab from the expense", who) << int(kind) << false;
            QTest::addRow("%s: Shift+Tab from the units", who) << int(kind) << true;
        }
    }
    void typingFollowsTheFilledDescription()
    {
        // Picking an expense fills the description; reached from the
        // keyboard, the description takes the typing after what was filled,
        // never in front of it.
        QFETCH(int, kind);
        QFETCH(bool, backwards);
        const Kind k = Kind(kind);
        ViewFixture f;
        ScriptedMessages box;
        QString filled;
        QString described;
        auto editor = editorOf(f, k);
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            [&] {
                QVERIFY(clicks::activate(d));
                // Choosing "Meals" in the expense list fills the description with "Meals".
                QVERIFY(clicks::chooseItem(d->ExpIDCombo, "Meals"));
                filled = d->DescrMemo->toPlainText();
                // Tab from the expense list lands in the description, as in the tab order checked
                // earlier.
                clicks::tab();
                if (backwards) {
                    // Backwards: a second Tab moves on to the units, and Shift+Tab comes back to
                    // the description.
                    clicks::tab();
                    clicks::tab(true);
                }
                QCOMPARE(clicks::focused(), static_cast<QWidget *>(d->DescrMemo));
            }();
            // The typing has to land after "Meals" and give "Meals with client".
            clicks::typeKeys(" with client");
            described = d->DescrMemo->toPlainText();
            // The chosen expense changed the record, so Cancel asks, and this Yes discards it.
            box.queue(QMessageBox::Yes); // discard
            d->CancelBtn->click();
            return d->result();
        });
        openNew(*editor, k, f.day(2));
        QCOMPARE(filled, QString("Meals"));
        QCOMPARE(described, QString("Meals with client"));
    }

    // Another user's writer that takes no record lock changes (or bills) the
    // open expense: OK is refused, the dialog shows the row as it is stored
    // now with what was typed here kept where it still applies, the message
    // says what was read again, and the next OK saves that.
    void editorGoesOnAfterARefusal_data()
    {
        // In the first row the other user changes the rate and description: the reload keeps the 3
        // units typed here, takes rate 12 and the new description, and shows 3 × 12 = 36.00. In
        // the second row the other user bills the row: only the typed description survives, the
        // units fall back to 2 at rate 10 for 20.00, and the units field is disabled.
        QTest::addColumn<int>("kind");
        QTest::addColumn<QString>("descrTyped");  // empty: none
        QTest::addColumn<QString>("otherSets");   // what the other user stores
        QTest::addColumn<QString>("reloaded");    // the second part of the message
        QTest::addColumn<QStringList>("shown");   // units, rate, amount, description after the refusal
        QTest::addColumn<bool>("unitsEnabled");
        QTest::addColumn<QString>("stored");      // the row after the second OK
        const QString changed = "The Expense has been loaded again as the other user saved it (Description, Rate), "
                                "with what you typed kept over it.\r\nPress OK to save it.";
        const QString billed = "The Expense has been billed meanwhile and has been loaded again as it is billed "
                               "(Billed): only its description can still be changed, so what you typed anywhere else "
                               "has been dropped.\r\nPress OK to save it.";
        for (Kind kind : {Kind::Employee, Kind::Vendor}) {
            const char *who = kind == Kind::Vendor ? "vendor" : "employee";
            QTest::addRow("%s: rate and description changed meanwhile", who)
                << int(kind) << "" << "BillingRate = 12, Descr = 'Taxi to the airport'" << changed
                << QStringList{"3.00", "12.00", "36.00", "Taxi to the airport"} << true
                << "NoUnits=3;BillingRate=12;BillingAmt=36.00;AmtBilled=36.00;NoUnitsBilled=3;"
                   "Descr=Taxi to the airport;Billed=0";
            QTest::addRow("%s: billed meanwhile", who)
                << int(kind) << "Taxi, late night" << "Billed = 1, InvID = 77, DateBilled = '2031-03-20'" << billed
                << QStringList{"2.00", "10.00", "20.00", "Taxi, late night"} << false
                << "NoUnits=2;BillingRate=10;BillingAmt=20.00;AmtBilled=20.00;NoUnitsBilled=2;"
                   "Descr=Taxi, late night;Billed=1;InvID=77";
        }
    }
    void editorGoesOnAfterARefusal()
    {
        QFETCH(int, kind);
        QFETCH(QString, descrTyped);
        QFETCH(QString, otherSets);
        QFETCH(QString, reloaded);
        QFETCH(QStringList, shown);
        QFETCH(bool, unitsEnabled);
        QFETCH(QString, stored);
        const Kind k = Kind(kind);
        const QString table = k == Kind::Vendor ? "VenExps" : "Expenses";
        const QString party = k == Kind::Vendor ? "Ven" : "Emp";
        ViewFixture f;
        // The row both connections start from: 2 units at 10.00, with 200000 ten-thousandths, that
        // is 20.00, not billed and not paid.
        const int id = int(f.kv.KVAcctDatabase.db().insert(
            table, ViewFixture::rec({{qPrintable(party + "Id"), 900}, {"CltId", 900}, {"JobId", 0},
                                     {"ExpDate", "2031-03-02"}, {"Descr", "Taxi"}, {"NoUnits", 2.0},
                                     {"BillingRate", 10.0}, {"BillingAmt", 200000}, {"NoUnitsBilled", 2.0},
                                     {"RateBilled", 10.0}, {"AmtBilled", 200000}, {"Billed", false},
                                     {"Paid", false}})));
        // The other user's own connection to the company.
        const std::unique_ptr<db::Database> other = f.env.openCompany(1);
        ScriptedMessages box;
        int resultAfterRefusal = -1;
        QStringList shownAfter;
        bool unitsEnabledAfter = !unitsEnabled;
        auto editor = editorOf(f, k);
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            auto *d = qobject_cast<TExpenseEditor *>(dialog);
            [&] {
                QVERIFY(clicks::activate(d));
                typeAndTab(d->NoUnitsEdit, "3");
                if (!descrTyped.isEmpty())
                    typeAndTab(d->DescrMemo, descrTyped);
                // The other connection changes the row after the units were typed here and before
                // OK, so this editor's save meets a row that is no longer as it was read.
                other->exec(QString("UPDATE %1 SET %2 WHERE ID = ?").arg(table, otherSets), {id});
                QVERIFY(clicks::click(d->OkBtn));
                // 0: the refused OK neither accepted nor rejected the dialog.
                resultAfterRefusal = d->result();
                shownAfter << d->NoUnitsEdit->text() << d->BillingRateEdit->text() << d->BillingAmtEdit->text()
                           << d->DescrMemo->toPlainText();
                unitsEnabledAfter = d->NoUnitsEdit->isEnabled();
                QVERIFY(d->DescrMemo->isEnabled());
                // The second OK saves what the dialog shows after the reload.
                QVERIFY(clicks::click(d->OkBtn));
            }();
            return d->result();
        });
        if (k == Kind::Vendor)
            static_cast<TEditBillingVendorExpensesForm &>(*editor).EditVendorExpense(id, "Taxi");
        else
            static_cast<TEditBillingExpensesForm &>(*editor).EditExpense(id, "Taxi");
        // Exactly one message: the changed-row line, a blank line, then what was loaded again.
        QCOMPARE(texts(box), QStringList{"The record was changed by another user.\r\n\r\n" + reloaded});
        QCOMPARE(resultAfterRefusal, 0);
        QCOMPARE(shownAfter, regionalFigures(shown));
        QCOMPARE(unitsEnabledAfter, unitsEnabled);
        QCOMPARE(editor->result(), int(QDialog::Accepted));
        const Record r = *f.kv.KVAcctDatabase.db().queryOne(QString("SELECT * FROM %1 WHERE ID = ?").arg(table), {id});
        // stored holds "Field=value" pairs separated by ';'. Fields with Amt in the name are
        // formatted as amounts, Descr is read as text, and every other field as a number, so
        // Billed=1 and InvID=77 compare as plain numbers.
        for (const QString &pair : stored.split(';')) {
            const QString field = pair.section('=', 0, 0);
            const QString got = field.contains("Amt")  ? FormatAmount(QString(), r.money(field))
                                : field == "Descr" ? r.text(field)
                                                   : QString::number(r.real(field));
            QCOMPARE(field + "=" + got, regionalFigures(pair));
        }
    }

    void missingExpenseIsReported()
    {
        ViewFixture f;
        ScriptedMessages box;
        // The callback answers 0 if a dialog ever reached it; count() below shows none did.
        ui::ScopedModalRunner runner([](QDialog *) { return 0; });
        TEditBillingVendorExpensesForm editor(f.kv);
        editor.EditVendorExpense(987654, "Lost paper");
        // No dialog opened for an ID without a row, and the warning names the text passed in.
        QCOMPARE(runner.count(), 0);
        QCOMPARE(messagesSaid(box), QString("Warning: Could not locate Expense: Lost paper"));
    }
};

// QTEST_MAIN supplies main, creating the application and running each private slot as a test, fed
// with the rows of its _data slot. The moc include is needed because the Q_OBJECT class is
// declared in this .cpp.
QTEST_MAIN(TestExpenseEditors)
#include "tst_expenseeditors.moc"
