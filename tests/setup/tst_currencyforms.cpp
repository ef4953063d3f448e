/*
 * Qt Test cases that drive the currency setup forms and the bank-account-with-currency forms
 * against an InstalledCompany fixture, then check both the database rows and the in-memory state
 * in c.kv. Each modal editor is handled by a ScopedModalRunner lambda. The lambda gets the dialog
 * while it runs inside the call that opened it, fills its controls, clicks a button and returns
 * the dialog's result. ScriptedMessages records every message box and hands back answers queued
 * beforehand. Each case builds its own fixture, so no case depends on another's changes.
 */
#include "ExpectedDialog.h"
#include "Clicks.h"
#include "InstalledCompany.h"
#include "RegionalNumbers.h"
#include "platform/core/Errors.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditBankAcctWithCurrencyForm.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/SetupBankAcctsWithCurrencyForm.h"
#include "setup/forms/SetupCurrenciesForm.h"
#include "setup/forms/SetupCurrencyForm.h"
#include "setup/forms/TestCurrencySymbolForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using ui::ScriptedMessages;

class TestCurrencyForms : public QObject
{
    Q_OBJECT

private slots:
    // Unticking the local-currency flag on currency 1 still saves the edit, with exactly one
    // warning. kv then reports that no base currency is set, while BaseCurrencyId keeps the value
    // 1.
    void clearingTheOnlyLocalCurrencySavesAndWarns()
    {
        InstalledCompany c;
        ScriptedMessages box;
        // The runner is installed before EditCurrency because the editor runs modally inside that
        // call. When expectedDialog gives no form, the lambda returns Rejected without touching
        // the dialog.
        ui::ScopedModalRunner runner([](QDialog *d) {
            auto *f = expectedDialog<TEditCurrencyForm>(d);
            if (!f)
                return int(QDialog::Rejected);
            f->BaseCurrencyFlagCheckBox->setChecked(false);
            f->OkBtn->click();
            return d->result();
        });
        TEditCurrencyForm form(c.kv);
        QVERIFY(form.EditCurrency(1, "US Dollars"));
        QCOMPARE(allSaid(box), QStringList{"Currency: Warning, Local Currency is no longer selected."});
        QCOMPARE(c.scalar("SELECT BaseCurrencyFlag FROM Currency WHERE ID = 1").toInt(), 0);
        QVERIFY(c.kv.NoBaseCurrency);
        QCOMPARE(c.kv.BaseCurrencyId, 1);
    }

    // No currency with ID 99 is in the table. EditCurrency returns false and the runner counts no
    // dialog, so the error is reported without opening the editor.
    void editingAMissingCurrencySaysSoUnshown()
    {
        InstalledCompany c;
        ScriptedMessages box;
        ui::ScopedModalRunner runner([](QDialog *d) { return d->result(); });
        TEditCurrencyForm form(c.kv);
        QVERIFY(!form.EditCurrency(99, "Gone"));
        QCOMPARE(runner.count(), 0);
        QCOMPARE(allSaid(box), QStringList{"Error: Could not find \"Gone\" to edit."});
    }

    void newCurrencyWithEuroTemplate()
    {
        InstalledCompany c;
        ui::ScopedModalRunner runner([](QDialog *d) {
            auto *f = expectedDialog<TEditCurrencyForm>(d);
            if (!f)
                return int(QDialog::Rejected);
            f->DescrEdit->setText("Euro");
            f->SymbolEdit->setText("EUR");
            // regional() writes 1.25 with the current locale's separators, so the rate parses back
            // to 1.25 on any locale.
            f->ExchangeRateEdit->setText(regional("1.25"));
            f->CurrencySymbolEdit->setText("% ");
            // The Euro button is expected to append U+20AC to the symbol template already typed,
            // so "% " becomes "% €" in the stored CurrencySymbol.
            f->EuroBtn->click();
            f->OkBtn->click();
            return d->result();
        });
        TEditCurrencyForm form(c.kv);
        QVERIFY(form.NewCurrency());
        const auto row = c.db().queryOne("SELECT * FROM Currency WHERE Descr = 'Euro'");
        QVERIFY(row);
        QCOMPARE(row->text("CurrencySymbol"), QString("% ") + QChar(0x20AC));
        QCOMPARE(row->real("ExchangeRate"), 1.25);
        QVERIFY(!row->flag("BaseCurrencyFlag"));
        // The new row's ID must also be in kv.CurrencyMem, not only in the table.
        QVERIFY(c.kv.CurrencyMem.find(row->id("ID")));
    }

    // Three outcomes of Cancel. If nothing changed, the editor closes without asking. If something
    // changed and the answer is No, the question is asked and the editor stays open. If something
    // changed and the answer is Yes, the editor closes. In no row does "Changed" reach the table.
    void cancelAsksOnlyWhenChanged_data()
    {
        QTest::addColumn<bool>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("messages");
        QTest::addColumn<bool>("closed");
        QTest::newRow("unchanged") << false << int(QMessageBox::No) << QStringList{} << true;
        QTest::newRow("changed, keep editing")
            << true << int(QMessageBox::No) << QStringList{"Confirm: Discard Changes?"} << false;
        QTest::newRow("changed, discard")
            << true << int(QMessageBox::Yes) << QStringList{"Confirm: Discard Changes?"} << true;
    }
    void cancelAsksOnlyWhenChanged()
    {
        QFETCH(bool, change);
        QFETCH(int, answer);
        QFETCH(QStringList, messages);
        QFETCH(bool, closed);
        InstalledCompany c;
        ScriptedMessages box;
        // The answer is queued before the editor opens, because the confirmation is asked while
        // the modal run is in progress.
        box.queue(QMessageBox::StandardButton(answer));
        int finished = 0;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *f = expectedDialog<TEditCurrencyForm>(d);
            if (!f)
                return int(QDialog::Rejected);
            // Counting finished shows whether Cancel actually closed the dialog. The connection
            // has f as its context, so it ends with the form.
            connect(f, &QDialog::finished, f, [&] { ++finished; });
            if (change)
                f->DescrEdit->setText("Changed");
            f->CancelBtn->click();
            return d->result();
        });
        TEditCurrencyForm form(c.kv);
        form.EditCurrency(1, "US Dollars");
        QCOMPARE(finished, closed ? 1 : 0);
        QCOMPARE(allSaid(box), messages);
        QVERIFY(c.scalar("SELECT Descr FROM Currency WHERE ID = 1").toString() != "Changed");
    }

    // In each template, % marks where the figure goes. With no %, the figure is placed right after
    // the template, as the "$" row expects. Tags and entities count as plain characters.
    void symbolTest_data()
    {
        QTest::addColumn<QString>("templ");
        QTest::addColumn<QString>("positive");
        QTest::addColumn<QString>("negative");
        QTest::newRow("blank") << "" << "123,456.78" << "-123,456.78";
        QTest::newRow("symbol before with a space") << "$ %" << "$ 123,456.78" << "$ -123,456.78";
        QTest::newRow("code after") << "% USD" << "123,456.78 USD" << "-123,456.78 USD";
        QTest::newRow("no place holder") << "$" << "$123,456.78" << "$-123,456.78";
        QTest::newRow("markup is text") << "<b>Fr</b>%" << "<b>Fr</b>123,456.78" << "<b>Fr</b>-123,456.78";
        QTest::newRow("entity is text") << "&amp; %" << "&amp; 123,456.78" << "&amp; -123,456.78";
    }
    void symbolTest()
    {
        QFETCH(QString, templ);
        QFETCH(QString, positive);
        QFETCH(QString, negative);
        positive = regionalFigures(positive);
        negative = regionalFigures(negative);
        TTestCurrencySymbolForm form(templ);
        QCOMPARE(form.windowTitle(), QString("Test Currency Symbol"));
        // Wide enough for its title to read whole in a window manager's
        // title bar: the title in bold, with an icon and the close box.
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QFont bold = form.font();
        bold.setBold(true);
        // The window needs 80 px beyond the bold title's advance for the icon and the close box.
        // For example, a 200 px title needs a window at least 280 px wide.
        const int title = QFontMetrics(bold).horizontalAdvance(form.windowTitle());
        QVERIFY2(form.width() >= title + 80, qPrintable(QString("%1 px for a title of %2 px").arg(form.width()).arg(title)));
        QCOMPARE(form.PositiveLbl->text(), positive);
        QCOMPARE(form.NegativeLbl->text(), negative);
        // Drawn as it reads: every character takes its room (markup drawn as
        // rich text would hide its tags and take less).
        for (QLabel *l : {form.PositiveLbl, form.NegativeLbl})
            QVERIFY2(l->sizeHint().width() >= QFontMetrics(l->font()).horizontalAdvance(l->text()) - 1,
                     qPrintable(l->text()));
    }

    // Covers three things in turn: a delete confirmed with Yes, a delete refused for a currency
    // clients still use, and CloseBtn refreshing kv.CurrencyMem with a row written straight to the
    // table.
    void listDeletesAndRefusesAndReloadsOnClose()
    {
        InstalledCompany c(true);
        c.db().exec("INSERT INTO Currency (Descr, Symbol, ExchangeRate, BaseCurrencyFlag) VALUES ('Alpha', 'ALP', 2.0, 0)");
        const int before = c.kv.CurrencyMem.count();
        ScriptedMessages box;
        TSetupCurrenciesForm form(c.kv);
        form.show();
        QCOMPARE(form.windowTitle(), QString("Currency / Exchange Rates"));
        QCOMPARE(form.model()->record(0).text("Descr"), QString("Alpha"));
        QCOMPARE(form.model()->index(0, 4).data().toString(), QString("No"));

        box.queue(QMessageBox::Yes);
        QVERIFY(clicks::clickAnchor(form.HeaderPanel, "delete"));
        QCOMPARE(box.last().text, QString("Delete \"Alpha\"?"));
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM Currency WHERE Descr = 'Alpha'").toInt(), 0);

        // The one left is every sample client's currency.
        form.Reopen(1);
        box.queue(QMessageBox::Yes);
        QString refusal;
        // The refusal comes out of the anchor click as a thrown KorvelError. It is caught here so
        // its message can be compared. The count that follows confirms the row is still there.
        try {
            QVERIFY(clicks::clickAnchor(form.HeaderPanel, "delete"));
        } catch (const KorvelError &e) {
            refusal = e.message();
        }
        QCOMPARE(refusal, QString("There are Clients using this Currency.  Cannot delete this Currency."));
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM Currency WHERE ID = 1").toInt(), 1);

        // Beta is written to the table behind the form's back, so it can appear in kv.CurrencyMem
        // only through the reload expected when the form closes.
        c.db().exec("INSERT INTO Currency (Descr, Symbol, ExchangeRate, BaseCurrencyFlag) VALUES ('Beta', 'BET', 3.0, 0)");
        form.CloseBtn->click();
        QCOMPARE(c.kv.CurrencyMem.count(), before + 1);
        QVERIFY(c.kv.CurrencyMem.find(int(c.scalar("SELECT ID FROM Currency WHERE Descr = 'Beta'").toInt())));
    }

    // With the Currency table emptied, building TSetupCurrencyForm must not write a row. OK then
    // stores exactly one row, with rate 1 and the local flag set, and makes it the current entry
    // of kv.CurrencyMem.
    void singleCurrencyDialogMakesAMissingRow()
    {
        InstalledCompany c;
        c.db().exec("DELETE FROM Currency");
        ui::ScopedModalRunner runner([](QDialog *d) { return d->result(); });
        TSetupCurrencyForm form(c.kv);
        // Stored by OK, once it has a name and a code: never a blank row.
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM Currency").toInt(), 0);
        form.DescrEdit->setText("Kroner");
        form.SymbolEdit->setText("DKK");
        form.OkBtn->click();
        QCOMPARE(c.scalar("SELECT COUNT(*) FROM Currency").toInt(), 1);
        QCOMPARE(c.scalar("SELECT Symbol FROM Currency").toString(), QString("DKK"));
        // The company's one currency is its local currency.
        QCOMPARE(c.scalar("SELECT ExchangeRate FROM Currency").toDouble(), 1.0);
        QCOMPARE(c.scalar("SELECT BaseCurrencyFlag FROM Currency").toInt(), 1);
        QCOMPARE(c.kv.CurrencyMem.current()->Descr, QString("Kroner"));
    }

    void newBankAccountStartsInTheLocalCurrency_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::newRow("one currency") << false;
        QTest::newRow("several currencies") << true;
    }
    void newBankAccountStartsInTheLocalCurrency()
    {
        QFETCH(bool, multi);
        InstalledCompany c;
        // Zloty becomes the only local currency and ReadBaseCurrency reloads kv. The check that
        // base is not 1 makes sure the preselected currency really is the local one, not just the
        // first row.
        c.db().exec("INSERT INTO Currency (Descr, Symbol, ExchangeRate, BaseCurrencyFlag) VALUES ('Zloty', 'PLN', 0.25, 1)");
        c.db().exec("UPDATE Currency SET BaseCurrencyFlag = 0 WHERE ID = 1");
        c.kv.ReadBaseCurrency();
        c.kv.MultiCurrencyFlag = multi;
        const int base = c.kv.BaseCurrencyId;
        QVERIFY(base != 1);
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *f = expectedDialog<TEditBankAcctWithCurrencyForm>(d);
            if (!f)
                return int(QDialog::Rejected);
            // QCOMPARE returns from its enclosing function when it fails. Wrapping the checks in
            // an immediately called void lambda keeps that return out of the runner lambda, which
            // must return an int.
            [&] {
                QCOMPARE(f->CurrencyCombo->currentText(), QString("Zloty"));
                QCOMPARE(f->CurrencyCombo->isEnabled(), multi);
                QCOMPARE(f->CurrencyLbl->isEnabled(), multi);
            }();
            f->AcctNameEdit->setText("Checking");
            f->OkBtn->click();
            return d->result();
        });
        TSetupBankAcctsWithCurrencyForm list(c.kv);
        list.show();
        QVERIFY(clicks::clickAnchor(list.HeaderPanel, "new"));
        QCOMPARE(runner.count(), 1);
        QCOMPARE(c.scalar("SELECT CurrencyId FROM BankAcct WHERE AcctName = 'Checking'").toInt(), base);
        // The row is found by account name. Column 1 shows the currency description and column 2
        // shows the rate to four places, so 0.25 reads "0.2500" in regional form.
        const int row = list.model()->table().locate({"AcctName"}, {"Checking"});
        QVERIFY(row >= 0);
        QCOMPARE(list.model()->index(row, 1).data().toString(), QString("Zloty"));
        QCOMPARE(list.model()->index(row, 2).data().toString(), regional("0.2500"));
    }

    // Insert and Delete in either list give its New and Delete links, as in
    // every other setup list.
    void insertAndDeleteGiveNewAndDelete_data()
    {
        QTest::addColumn<QString>("list");
        QTest::newRow("currencies") << "currencies";
        QTest::newRow("bank accounts") << "bank accounts";
    }
    void insertAndDeleteGiveNewAndDelete()
    {
        QFETCH(QString, list);
        InstalledCompany c(true);
        c.db().exec("INSERT INTO Currency (Descr, Symbol, ExchangeRate, BaseCurrencyFlag) VALUES ('Alpha', 'ALP', 2.0, 0)");
        c.db().exec("INSERT INTO BankAcct (AcctName, CurrencyId) VALUES ('Aardvark Savings', 1)");
        QStringList opened;
        ui::ScopedModalRunner runner([&](QDialog *d) {
            opened << d->metaObject()->className();
            return int(QDialog::Rejected);
        });
        ScriptedMessages box;
        // unique_ptr<QDialog> owns whichever list is built, so both branches share the key-press
        // steps below.
        std::unique_ptr<QDialog> form;
        QTableView *grid = nullptr;
        QString first, table, dialog;
        if (list == "currencies") {
            auto *f = new TSetupCurrenciesForm(c.kv);
            form.reset(f);
            grid = f->CurrencyGrid;
            first = "Alpha";
            table = "SELECT COUNT(*) FROM Currency WHERE Descr = 'Alpha'";
            dialog = "TEditCurrencyForm";
        } else {
            auto *f = new TSetupBankAcctsWithCurrencyForm(c.kv);
            form.reset(f);
            grid = f->BankAcctGrid;
            first = "Aardvark Savings";
            table = "SELECT COUNT(*) FROM BankAcct WHERE AcctName = 'Aardvark Savings'";
            dialog = "TEditBankAcctWithCurrencyForm";
        }
        form->show();
        // Activating the window and clicking cell (0,0) sends the key presses to the grid with the
        // first row current. The next check confirms that row holds the inserted record.
        QVERIFY(clicks::activate(form.get()));
        QVERIFY(clicks::clickCell(grid, 0, 0));
        QCOMPARE(grid->model()->index(0, 0).data().toString(), first);

        // The runner rejects every editor, so Insert only records which dialog class opened and
        // stores nothing.
        QTest::keyClick(grid, Qt::Key_Insert);
        QCOMPARE(opened, QStringList{dialog});

        // Asked first; No keeps it, Yes deletes it.
        box.queue(QMessageBox::No);
        QTest::keyClick(grid, Qt::Key_Delete);
        QCOMPARE(box.last().text, "Delete \"" + first + "\"?");
        QCOMPARE(c.scalar(table).toInt(), 1);
        box.queue(QMessageBox::Yes);
        QTest::keyClick(grid, Qt::Key_Delete);
        // Two messages mean one question per Delete press. opened staying at one shows that Delete
        // never opened an editor.
        QCOMPARE(box.count(), 2);
        QCOMPARE(c.scalar(table).toInt(), 0);
        QCOMPARE(opened.size(), 1);
    }
};

QTEST_MAIN(TestCurrencyForms)
#include "tst_currencyforms.moc"
