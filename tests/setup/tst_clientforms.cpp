/*
 * Tests the client list (TSetupClientsForm) and the client editors: TEditClientsForm, and
 * TEditClientsWithCurrencyForm when the context is multi-currency. Each test sets f.onDialog
 * before the action that opens an editor. The fixture's modal runner then calls that lambda with
 * the dialog instead of running an event loop, and returns the dialog's result, so the lambda
 * inspects and works the editor and ends it with OK or Cancel. Message boxes take answers queued
 * on f.box beforehand and are read back through f.said(). Results are checked in the Clients and
 * CltPhone tables.
 */
#include "TestEngine.h"
#include "Clicks.h"
#include "ClientFormsFixture.h"
#include "RegionTyping.h"
#include "setup/forms/EditClientsForm.h"
#include "setup/forms/EditClientsWithCurrencyForm.h"
#include "setup/forms/EditorUtils.h"
#include "setup/forms/PhoneGridWidget.h"
#include "setup/forms/SetupClientsForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

namespace {

// Reads one column through the model's display data in model row order, which is how the list
// appears in the grid.
QStringList gridTexts(QTableView *grid, int column = 0)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

TEditClientsForm *editor(QDialog *d)
{
    // Multi-currency dialogs also pass through this cast in the tests below, so
    // TEditClientsWithCurrencyForm must derive from TEditClientsForm.
    auto *e = qobject_cast<TEditClientsForm *>(d);
    Q_ASSERT(e);
    return e;
}

QString edit(QWidget *w, const char *name)
{
    return w->findChild<QLineEdit *>(name)->text();
}

void type(QWidget *w, const char *name, const QString &text)
{
    // setText fills the field directly, without key events, unlike clicks::typeInto.
    w->findChild<QLineEdit *>(name)->setText(text);
}

void selectClient(TSetupClientsForm &list, const QString &name)
{
    const QStringList names = gridTexts(list.DataGrid);
    // A failing QVERIFY here returns only from this helper, so the calling test goes on running.
    QVERIFY2(names.contains(name), qPrintable(name));
    list.DataGrid->setCurrentIndex(list.DataGrid->model()->index(int(names.indexOf(name)), 0));
}

// Types a number into the first empty row of the editor's phones.
bool typePhone(TEditClientsForm *e, const QString &number)
{
    // The sheet gets its first empty row. The grid gets its last row, the blank one for a new
    // entry, which shows as the trailing "" in deletedPhoneStaysDeletedAfterCancel.
    if (e->PhoneGrid)
        return typePhone(e->PhoneGrid, number);
    if (!clicks::clickCell(e->PhonesGrid, e->PhonesGrid->model()->rowCount() - 1, 0))
        return false;
    clicks::typeKeys(number);
    clicks::tab();
    return true;
}

} // namespace

class TestClientForms : public QObject
{
    Q_OBJECT

private slots:
    void listShowsActiveClientsUntilUnchecked()
    {
        ClientFormsFixture f;
        // With one client made inactive, the checked ActiveCheckBox must hide it until a click
        // unchecks the box.
        f.c.db().exec("UPDATE Clients SET Active = 0 WHERE CltName = 'Bluewater Printing'");
        TSetupClientsForm list(f.context);
        list.show();
        QCOMPARE(list.windowTitle(), QString("Clients"));
        QCOMPARE(list.DataGrid->model()->headerData(0, Qt::Horizontal).toString(), QString("Client"));
        QCOMPARE(list.DataGrid->model()->headerData(1, Qt::Horizontal).toString(), QString("Phone"));
        QVERIFY(list.ActiveCheckBox->isChecked());
        QVERIFY(!gridTexts(list.DataGrid).contains("Bluewater Printing"));
        QCOMPARE(gridTexts(list.DataGrid), f.column("SELECT CltName FROM Clients WHERE Active = 1 ORDER BY CltName"));

        list.ActiveCheckBox->click();
        selectClient(list, "Bluewater Printing");
        QString opened;
        // The lambda only reads the name and closes nothing, so the runner returns whatever result
        // the dialog holds.
        f.onDialog = [&](QDialog *d) { opened = edit(d, "CltNameEdit"); };
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "editclient"));
        QCOMPARE(opened, QString("Bluewater Printing"));
        // Enter in the grid edits the current client too.
        opened.clear();
        // Return in the grid opens the same editor as the "editclient" anchor.
        QTest::keyClick(list.DataGrid, Qt::Key_Return);
        QCOMPARE(opened, QString("Bluewater Printing"));
        QCOMPARE(list.currentRecord().text("CltName"), QString("Bluewater Printing"));
    }

    void newClientStartsFromTheCompany_data()
    {
        QTest::addColumn<double>("taxRate");
        QTest::addColumn<bool>("taxable");
        QTest::newRow("no tax") << 0.0 << false;
        QTest::newRow("tax 7.5") << 7.5 << true;
    }
    void newClientStartsFromTheCompany()
    {
        QFETCH(double, taxRate);
        QFETCH(bool, taxable);
        ClientFormsFixture f;
        // A tax rate of 0 leaves a new client not taxable, while 7.5 makes it taxable.
        // baseCurrencyId 2 must come back as DefaultCurrencyId.
        f.context.taxRate = taxRate;
        f.context.baseCurrencyId = 2;
        TSetupClientsForm list(f.context);
        list.show();
        const Record defaults = *f.c.db().queryOne("SELECT * FROM Defaults");
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QCOMPARE(e->PageControl->currentWidget(), e->AddressTab);
            QVERIFY(e->findChild<QCheckBox *>("ActiveCheckBox")->isChecked());
            QVERIFY(e->findChild<QCheckBox *>("PrintJobNameCheckBox")->isChecked());
            QVERIFY(!e->findChild<QCheckBox *>("JobsRequiredCheckBox")->isChecked());
            QVERIFY(!e->findChild<QCheckBox *>("PoNumbersRequiredCheckBox")->isChecked());
            QCOMPARE(e->findChild<QCheckBox *>("TaxableCheckBox")->isChecked(), taxable);
            QCOMPARE(e->RoundingCombo->currentText(), QString("No Rounding"));
            QCOMPARE(edit(e, "InvoiceTermsPhrase1Edit"), defaults.text("InvoiceTermsPhrase1"));
            QCOMPARE(edit(e, "BillingRateEdit"), QString());
            type(e, "CltNameEdit", "Acme Anvils");
            // Whatever form typedFigure gives, the stored BillingRate must read as 1250.5.
            type(e, "BillingRateEdit", typedFigure("1,250.5"));
            e->PhoneGrid->setNumber(0, "(555) 555-0100 FRONT DESK");
            e->OkBtn->click();
        };
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "newclient"));
        // No message at all means the save went through without an error.
        QCOMPARE(f.said(), QStringList());
        const Record row = *f.c.db().queryOne("SELECT * FROM Clients WHERE CltName = 'Acme Anvils'");
        QVERIFY(row.flag("Active"));
        QCOMPARE(row.flag("Taxable"), taxable);
        QCOMPARE(row.integer("DefaultCurrencyId"), 2);
        QCOMPARE(row.integer("RoundingFlag"), 0);
        QCOMPARE(row.real("BillingRate"), 1250.5);
        // Phrase 2 is not checked on the editor, yet it is still taken from Defaults on save.
        QCOMPARE(row.text("InvoiceTermsPhrase2"), defaults.text("InvoiceTermsPhrase2"));
        QCOMPARE(f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = ?", {row.integer("ID")}),
                 QStringList{"(555) 555-0100 FRONT DESK"});
        QVERIFY(gridTexts(list.DataGrid).contains("Acme Anvils"));
    }

    void editKeepsRoundingAndFillsEmptyTerms_data()
    {
        QTest::addColumn<QVariant>("phrase1");
        QTest::addColumn<QVariant>("phrase2");
        QTest::addColumn<bool>("fromDefaults");
        // The first row has phrase 1 null and phrase 2 an empty string, and both become the
        // Defaults phrases. In the second row phrase 2 is null yet stays empty, so the fill is not
        // decided by that phrase alone.
        QTest::newRow("both empty") << QVariant() << QVariant(QString()) << true;
        QTest::newRow("first set") << QVariant("Net 10") << QVariant() << false;
    }
    void editKeepsRoundingAndFillsEmptyTerms()
    {
        QFETCH(QVariant, phrase1);
        QFETCH(QVariant, phrase2);
        QFETCH(bool, fromDefaults);
        ClientFormsFixture f;
        f.c.db().exec("UPDATE Clients SET RoundingFlag = 4, InvoiceTermsPhrase1 = ?, InvoiceTermsPhrase2 = ? "
                      "WHERE ID = 2",
                      {phrase1, phrase2});
        const Record defaults = *f.c.db().queryOne("SELECT * FROM Defaults");
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            // RoundingFlag 4 shows as this entry and must be stored back unchanged.
            QCOMPARE(e->RoundingCombo->currentText(), QString("Round to next 1/4 Hour"));
            e->OkBtn->click();
        };
        TEditClientsForm form(f.context);
        QCOMPARE(form.EditClient(2, "Whitfield & Kerr CPAs"), int(QDialog::Accepted));
        const Record row = *f.c.db().queryOne("SELECT * FROM Clients WHERE ID = 2");
        QCOMPARE(row.integer("RoundingFlag"), 4);
        QCOMPARE(row.text("InvoiceTermsPhrase1"),
                 fromDefaults ? defaults.text("InvoiceTermsPhrase1") : QString("Net 10"));
        QCOMPARE(row.text("InvoiceTermsPhrase2"), fromDefaults ? defaults.text("InvoiceTermsPhrase2") : QString());
    }

    void passwordIsNeverShownInClear()
    {
        ClientFormsFixture f;
        TSetupClientsForm list(f.context);
        // Every column of the list is searched, so the password is shown in none of them.
        for (int col = 0; col < list.DataGrid->model()->columnCount(); ++col)
            QVERIFY(!gridTexts(list.DataGrid, col).contains("Wharf1420"));
        f.onDialog = [&](QDialog *d) {
            auto *password = d->findChild<QLineEdit *>("LoginPasswordEdit");
            QCOMPARE(password->echoMode(), QLineEdit::Password);
            QVERIFY(!password->displayText().contains("Wharf"));
            for (QLabel *label : d->findChildren<QLabel *>())
                QVERIFY(!label->text().contains("Wharf"));
            // The password is kept as it was when other fields change.
            type(d, "LoginIdEdit", "harborit");
            editor(d)->OkBtn->click();
        };
        // A temporary form is enough, since EditClient runs the dialog through the fixture's
        // runner.
        TEditClientsForm(f.context).EditClient(1, "Harbor Lumber & Supply");
        const Record row = *f.c.db().queryOne("SELECT LoginId, LoginPassword FROM Clients WHERE ID = 1");
        QCOMPARE(row.text("LoginId"), QString("harborit"));
        QCOMPARE(row.text("LoginPassword"), QString("Wharf1420"));
    }

    void tabsOfTheTwoEditors_data()
    {
        QTest::addColumn<bool>("multiCurrency");
        QTest::addColumn<QString>("className");
        QTest::addColumn<QStringList>("tabs");
        // The two editors order their tabs differently, yet both must open on AddressTab.
        QTest::newRow("single currency") << false << "TEditClientsForm"
                                         << QStringList{"Modem / Web", "Address / Phones", "Billing", "Comments"};
        QTest::newRow("multi-currency") << true << "TEditClientsWithCurrencyForm"
                                        << QStringList{"EMail / Web / Modem", "Comments", "Billing", "Address / Phones"};
    }
    void tabsOfTheTwoEditors()
    {
        QFETCH(bool, multiCurrency);
        QFETCH(QString, className);
        QFETCH(QStringList, tabs);
        ClientFormsFixture f;
        f.context.multiCurrency = multiCurrency;
        TSetupClientsForm list(f.context);
        selectClient(list, "Granite Ridge Stone Co.");
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QCOMPARE(QString(d->metaObject()->className()), className);
            QCOMPARE(d->windowTitle(), QString("Client"));
            QStringList got;
            for (int i = 0; i < e->PageControl->count(); ++i)
                got << e->PageControl->tabText(i);
            QCOMPARE(got, tabs);
            QCOMPARE(e->PageControl->currentWidget(), e->AddressTab);
            // Only the multi-currency editor has a currency combo and a QTableView of phones. The
            // other has a PhoneGridWidget sheet.
            QCOMPARE(d->findChild<QComboBox *>("CurrencyCombo") != nullptr, multiCurrency);
            QCOMPARE(d->findChild<PhoneGridWidget *>("PhoneGrid") != nullptr, !multiCurrency);
            QCOMPARE(d->findChild<QTableView *>("PhonesGrid") != nullptr, multiCurrency);
            QCOMPARE(e->findChild<QComboBox *>("CltTypeCombo")->currentText(), QString("Building Materials"));
            QCOMPARE(edit(e, "CltNameEdit"), QString("Granite Ridge Stone Co."));
            e->CancelBtn->click();
        };
        list.EditCurrentClient();
        QCOMPARE(f.dialogs, 1);
        QCOMPARE(f.said(), QStringList());
    }

    void cancelAsksOnlyAboutWhatItWatches_data()
    {
        QTest::addColumn<bool>("multiCurrency");
        QTest::addColumn<QStringList>("questions");
        // In the sheet, the new number is watched: the first Cancel asks, No keeps the dialog, and
        // the second Cancel asks again and Yes closes it. In the grid, the number is not watched
        // and the rounding change does not count, so the first Cancel closes at once.
        QTest::newRow("sheet of phones") << false << QStringList{"Confirm: Discard Changes?", "Confirm: Discard Changes?"};
        QTest::newRow("phone grid") << true << QStringList{};
    }
    void cancelAsksOnlyAboutWhatItWatches()
    {
        QFETCH(bool, multiCurrency);
        QFETCH(QStringList, questions);
        ClientFormsFixture f;
        f.context.multiCurrency = multiCurrency;
        TSetupClientsForm list(f.context);
        selectClient(list, "Granite Ridge Stone Co.");
        bool closedByFirstCancel = false;
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            // A change of the rounding choice alone is no change.
            e->RoundingCombo->setCurrentIndex(6);
            if (e->PhoneGrid) {
                e->PhoneGrid->setNumber(5, "(802) 555-0100");
            } else {
                QAbstractItemModel *m = e->PhonesGrid->model();
                m->setData(m->index(m->rowCount() - 1, 0), "(802) 555-0100");
            }
            f.box.queue(QMessageBox::No);
            e->CancelBtn->click();
            // Closed by the first Cancel means rejected with no message shown yet. In that case
            // the queued Yes is never used.
            closedByFirstCancel = d->result() == QDialog::Rejected && f.box.count() == 0;
            f.box.queue(QMessageBox::Yes);
            if (!closedByFirstCancel)
                e->CancelBtn->click();
        };
        list.EditCurrentClient();
        QCOMPARE(f.said(), questions);
        QCOMPARE(closedByFirstCancel, multiCurrency);
        // Neither path writes the typed number, so client 3 keeps its two stored phones.
        QCOMPARE(f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = 3 ORDER BY ID"),
                 QStringList({"(802) 555-0119 SHOP MAIN", "(802) 555-0173 RAY'S HOME"}));
    }

    void phoneSheetIsStoredInItsOrder()
    {
        ClientFormsFixture f;
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QCOMPARE(e->PhoneGrid->number(0), QString("(207) 555-0177 TOM'S CELL"));
            QVERIFY(e->PhoneGrid->isColumnHidden(PhoneGridWidget::IdCol));
            // A number of blanks only counts as empty and drops that phone. A leading space on a
            // new number is stored as typed, after the phones kept.
            e->PhoneGrid->setNumber(0, "   ");
            e->PhoneGrid->setNumber(3, " (207) 555-0199 NIGHT LINE");
            e->OkBtn->click();
        };
        TEditClientsForm(f.context).EditClient(1, "Harbor Lumber & Supply");
        QCOMPARE(f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = 1 ORDER BY ID"),
                 QStringList({"(207) 555-0150 YARD OFFICE MAIN", " (207) 555-0199 NIGHT LINE"}));
    }

    void deletedPhoneStaysDeletedAfterCancel_data()
    {
        QTest::addColumn<bool>("multiCurrency");
        QTest::newRow("sheet") << false;
        QTest::newRow("grid") << true;
    }
    void deletedPhoneStaysDeletedAfterCancel()
    {
        QFETCH(bool, multiCurrency);
        ClientFormsFixture f;
        f.context.multiCurrency = multiCurrency;
        QStringList left;
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            if (e->PhoneGrid)
                e->PhoneGrid->setCurrentCell(0, PhoneGridWidget::NumberCol);
            else
                e->PhonesGrid->setCurrentIndex(e->PhonesGrid->model()->index(0, 0));
            // The first Yes confirms the delete, and the second Yes answers the discard question
            // on Cancel.
            f.box.queue(QMessageBox::Yes);
            e->DeletePhoneBtn->click();
            if (e->PhoneGrid)
                left << e->PhoneGrid->number(0) << e->PhoneGrid->number(1);
            else
                left = gridTexts(e->PhonesGrid);
            f.box.queue(QMessageBox::Yes);
            e->CancelBtn->click();
        };
        TSetupClientsForm list(f.context);
        selectClient(list, "Midland Parts Distributors");
        list.EditCurrentClient();
        // The delete question quotes the number, and the Cancel afterwards does not bring the
        // number back in the table.
        QCOMPARE(f.said().first(), QString("Confirm: Delete \"(413) 555-0145 WAREHOUSE MAIN\"?"));
        QCOMPARE(left, QStringList({"(413) 555-0186 GARY'S CELL", "(413) 555-0122 GARY'S HOME"}) + (multiCurrency ? QStringList{""} : QStringList{}));
        QCOMPARE(f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = 4 ORDER BY ID"),
                 QStringList({"(413) 555-0186 GARY'S CELL", "(413) 555-0122 GARY'S HOME"}));
    }

    void deletingAnUnstoredNumberDoesNothing()
    {
        ClientFormsFixture f;
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            e->PhoneGrid->setNumber(2, "(203) 555-0100");
            e->PhoneGrid->setCurrentCell(2, PhoneGridWidget::NumberCol);
            // A number typed but never stored is left as it is, and a row far past the end is
            // ignored. Neither delete asks anything, as the empty f.said() shows.
            e->DeletePhoneBtn->click();
            QCOMPARE(e->PhoneGrid->number(2), QString("(203) 555-0100"));
            e->PhoneGrid->setCurrentCell(500, PhoneGridWidget::NumberCol);
            e->DeletePhoneBtn->click();
            e->OkBtn->click();
        };
        TEditClientsForm(f.context).EditClient(2, "Whitfield & Kerr CPAs");
        QCOMPARE(f.said(), QStringList());
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM CltPhone WHERE CltID = 2"), 2);
    }

    void deleteFromTheList_data()
    {
        QTest::addColumn<bool>("withContact");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("refusal");
        QTest::addColumn<bool>("deleted");
        // A contact refuses the delete even after Yes, with a second message. Without contacts,
        // Yes removes the client and its phone, and No keeps both.
        QTest::newRow("refused: contacts")
            << true << int(QMessageBox::Yes) << "There are Contacts for this Client.  Cannot delete this Client." << false;
        QTest::newRow("no references") << false << int(QMessageBox::Yes) << QString() << true;
        QTest::newRow("answered no") << false << int(QMessageBox::No) << QString() << false;
    }
    void deleteFromTheList()
    {
        QFETCH(bool, withContact);
        QFETCH(int, answer);
        QFETCH(QString, refusal);
        QFETCH(bool, deleted);
        ClientFormsFixture f;
        f.c.db().exec("INSERT INTO Clients (CltName, Active) VALUES ('Zenith Tools', 1)");
        const qint64 id = f.c.db().scalar("SELECT ID FROM Clients WHERE CltName = 'Zenith Tools'").toLongLong();
        f.c.db().exec("INSERT INTO CltPhone (CltID, PhoneNo) VALUES (?, '(555) 555-0111')", {id});
        if (withContact)
            f.c.db().exec("INSERT INTO Contacts (ClientID, ContactName) VALUES (?, 'Zed')", {id});
        TSetupClientsForm list(f.context);
        list.show();
        selectClient(list, "Zenith Tools");
        f.box.queue(ui::Button(answer));
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "deleteclient"));
        QCOMPARE(f.box.shown().first().text, QString("Delete \"Zenith Tools\"?"));
        // A second message appears only when the delete is refused.
        QCOMPARE(f.box.count() == 2 ? f.box.last().text : QString(), refusal);
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Clients WHERE ID = ?", {id}), deleted ? 0 : 1);
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM CltPhone WHERE CltID = ?", {id}), deleted ? 0 : 1);
        QCOMPARE(gridTexts(list.DataGrid).contains("Zenith Tools"), !deleted);
    }

    // A client added and deleted from the keyboard alone: Insert or Tab to
    // "New Client" and Return; Delete or Tab to "Delete Client" and Return.
    void addAndDeleteFromTheKeyboard_data()
    {
        QTest::addColumn<bool>("byKeys");
        QTest::newRow("Insert and Delete in the grid") << true;
        QTest::newRow("the links reached by Tab") << false;
    }
    void addAndDeleteFromTheKeyboard()
    {
        QFETCH(bool, byKeys);
        ClientFormsFixture f;
        TSetupClientsForm list(f.context);
        list.show();
        QVERIFY(clicks::activate(&list));
        list.DataGrid->setFocus(); // as the main window opens the list
        const QStringList before = gridTexts(list.DataGrid);
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QTest::keyClicks(e->findChild<QLineEdit *>("CltNameEdit"), "Acme Anvils");
            e->OkBtn->click();
        };
        // Insert in the grid, or the "newclient" anchor reached from the keyboard, must open one
        // editor.
        if (byKeys)
            QTest::keyClick(list.DataGrid, Qt::Key_Insert);
        else
            QVERIFY(clicks::keyAnchor(list.AdvPanel1, "newclient"));
        QCOMPARE(f.dialogs, 1);
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Clients WHERE CltName = 'Acme Anvils'"), 1);
        QVERIFY(gridTexts(list.DataGrid).contains("Acme Anvils"));

        // Back in the grid (Tab round from the links), down to the new client.
        for (int i = 0; i < 10 && clicks::focused() != list.DataGrid; ++i)
            clicks::tab();
        QCOMPARE(clicks::focused(), list.DataGrid);
        QTest::keyClick(list.DataGrid, Qt::Key_Home, Qt::ControlModifier);
        for (int i = 0; i < 50 && list.currentRecord().text("CltName") != "Acme Anvils"; ++i)
            QTest::keyClick(list.DataGrid, Qt::Key_Down);
        QCOMPARE(list.currentRecord().text("CltName"), QString("Acme Anvils"));
        f.box.queue(QMessageBox::Yes);
        if (byKeys)
            QTest::keyClick(list.DataGrid, Qt::Key_Delete);
        else
            QVERIFY(clicks::keyAnchor(list.AdvPanel1, "deleteclient"));
        QCOMPARE(f.box.shown().last().text, QString("Delete \"Acme Anvils\"?"));
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Clients WHERE CltName = 'Acme Anvils'"), 0);
        QCOMPARE(gridTexts(list.DataGrid), before);
        // The delete opens no editor, so the count of dialogs stays at one.
        QCOMPARE(f.dialogs, 1);
    }

    void clientGoneOrHeldByAnother()
    {
        ClientFormsFixture f;
        TEditClientsForm gone(f.context);
        // A missing ID gives a message and Rejected without showing the dialog.
        QCOMPARE(gone.EditClient(999, "Ghost Works"), int(QDialog::Rejected));
        QCOMPARE(f.said(), QStringList{"Edit Client: Could not find Client \"Ghost Works\" to Edit."});
        QCOMPARE(f.dialogs, 0);

        f.box.clear();
        auto other = f.c.dm();
        // A second TSetupDM holds client 1 in edit, so the list's attempt fails. Its session gives
        // up after two quick retries, and no editor opens.
        other->ClientsTbl.Edit(1);
        TSetupClientsForm list(f.context);
        selectClient(list, "Harbor Lumber & Supply");
        list.DataGridDblClick();
        QCOMPARE(f.dialogs, 0);
        QCOMPARE(f.box.last().text,
                 QString("An error occurred changing this Client.\r\nSomeone else is probably making changes."));
        // Cancel releases client 1 for whatever comes next.
        other->ClientsTbl.Cancel();
    }

    void dateTimeStamp_data()
    {
        QTest::addColumn<QString>("comments");
        QTest::addColumn<QString>("expected");
        // The stamp is the regional date and day name, the time, and two trailing spaces. Day 4 in
        // Qt's numbering is Thursday, the weekday of the date passed below.
        const QString stamp = regionalDates("05-Mar-2009 ") + regionalDayName(4) + " 14:07:09  ";
        // Non-blank comments get two CRLFs and then the stamp. Empty or blank-only comments become
        // the stamp alone.
        QTest::newRow("one line") << "Called about the invoice." << "Called about the invoice.\r\n\r\n" + stamp;
        QTest::newRow("empty") << QString() << stamp;
        QTest::newRow("blanks only") << "   " << stamp;
    }
    void dateTimeStamp()
    {
        QFETCH(QString, comments);
        QFETCH(QString, expected);
        QCOMPARE(setupforms::withDateTimeStamp(comments, QDateTime(QDate(2009, 3, 5), QTime(14, 7, 9))), expected);
    }

    void dateTimeButtonStampsTheComments()
    {
        ClientFormsFixture f;
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            e->DateTimeBtn->click();
            e->OkBtn->click();
        };
        TEditClientsForm(f.context).EditClient(3, "Granite Ridge Stone Co.");
        const QString stored = f.c.db().scalar("SELECT Comments FROM Clients WHERE ID = 3").toString();
        // The pattern is anchored at both ends, so the stored comments must be the stamp alone,
        // with any regional month and day name accepted.
        QVERIFY2(QRegularExpression(QString("^\\d\\d-%1-\\d{4} %2 \\d\\d:\\d\\d:\\d\\d  $")
                                        .arg(regionalMonthsPattern(), regionalDaysPattern()))
                     .match(stored)
                     .hasMatch(),
                 qPrintable(stored));
    }

    void failedPhoneSaveKeepsEverythingForTheNextOk_data()
    {
        QTest::addColumn<bool>("multiCurrency");
        QTest::addColumn<bool>("newClient");
        QTest::addColumn<bool>("okAgain");
        QTest::newRow("sheet, client, OK again") << false << false << true;
        QTest::newRow("sheet, new client, OK again") << false << true << true;
        QTest::newRow("grid, client, OK again") << true << false << true;
        QTest::newRow("grid, new client, OK again") << true << true << true;
        QTest::newRow("sheet, client, Cancel") << false << false << false;
        QTest::newRow("grid, client, Cancel") << true << false << false;
        QTest::newRow("sheet, new client, Cancel") << false << true << false;
    }
    void failedPhoneSaveKeepsEverythingForTheNextOk()
    {
        QFETCH(bool, multiCurrency);
        QFETCH(bool, newClient);
        QFETCH(bool, okAgain);
        ClientFormsFixture f;
        f.context.multiCurrency = multiCurrency;
        const qint64 clients = f.c.count("SELECT COUNT(*) FROM Clients");
        const Record before = *f.c.db().queryOne("SELECT * FROM Clients WHERE ID = 3");
        const QStringList phonesBefore = f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = 3 ORDER BY ID");
        // The trigger refuses any phone insert whose number contains NIGHT, so the first OK fails
        // only at the phone save.
        testengine::addFailingTrigger(f.c.db(), "NoNightLine", "BEFORE INSERT ON CltPhone", "NEW.PhoneNo LIKE '%NIGHT%'",
                                      "refused");
        QStringList afterFailure;
        bool openAfterFailure = false;
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QVERIFY(showActive(d));
            QVERIFY(clicks::typeInto(e->CltNameEdit, "Granite Ridge Stoneworks"));
            QVERIFY(typePhone(e, "(802) 555-0188 NIGHT LINE"));
            // Nothing but the numbers beside the rows.
            QAbstractItemModel *phones = e->PhoneGrid ? e->PhoneGrid->model() : e->PhonesGrid->model();
            QStringList beside;
            for (int r = 0; r < phones->rowCount(); ++r)
                beside << (e->PhoneGrid ? phones->index(r, 0).data() : phones->headerData(r, Qt::Vertical)).toString();
            beside.removeAll(QString());
            QCOMPARE(beside, QStringList());
            QVERIFY(clicks::click(e->OkBtn));
            afterFailure = f.said();
            // The dialog must still be shown, with result 0 and the name as typed, after the
            // failure.
            openAfterFailure = d->isVisible() && d->result() == 0 && edit(d, "CltNameEdit") == "Granite Ridge Stoneworks";
            // With the trigger gone, the next OK can store the client and the same phone.
            testengine::dropTrigger(f.c.db(), "NoNightLine", "CltPhone");
            if (okAgain) {
                // An edit typed after the failure is stored too.
                QVERIFY(clicks::typeInto(e->CltNameEdit, "Granite Ridge Stone & Tile"));
                QVERIFY(clicks::click(e->OkBtn));
            } else {
                // Yes answers the discard question that Cancel asks.
                f.box.queue(QMessageBox::Yes);
                QVERIFY(clicks::click(e->CancelBtn));
            }
        };
        if (newClient) {
            TSetupClientsForm list(f.context);
            list.AdvPanel1AnchorClick("newclient");
        } else {
            TSetupClientsForm list(f.context);
            selectClient(list, "Granite Ridge Stone Co.");
            list.EditCurrentClient();
        }
        // What failed, then why: the database refused the number.
        QVERIFY2(afterFailure.size() == 1
                     && afterFailure.first().startsWith("tst_clientforms: An error occurred saving Client Phone numbers.\r\n")
                     && afterFailure.first().endsWith(": refused."),
                 qPrintable(afterFailure.join('|')));
        QVERIFY(openAfterFailure);
        // The failed save left no renamed client, so the client row did not stay written either.
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Clients WHERE CltName = 'Granite Ridge Stoneworks'"), 0);
        if (!okAgain) {
            QCOMPARE(f.said().last(), QString("Confirm: Discard Changes?"));
            QCOMPARE(f.c.count("SELECT COUNT(*) FROM Clients"), clients);
            // After Cancel, client 3's row, its phones and the number of clients are exactly as
            // before.
            QVERIFY(*f.c.db().queryOne("SELECT * FROM Clients WHERE ID = 3") == before);
            QCOMPARE(f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = 3 ORDER BY ID"), phonesBefore);
            return;
        }
        QCOMPARE(f.said(), afterFailure);
        // A new client adds one row. An edited client 3 is renamed and keeps its old phones before
        // the new one.
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Clients"), clients + (newClient ? 1 : 0));
        const QStringList ids = f.column("SELECT ID FROM Clients WHERE CltName = 'Granite Ridge Stone & Tile'");
        QCOMPARE(ids.size(), 1);
        QCOMPARE(f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = ? ORDER BY ID", {ids.first()}),
                 (newClient ? QStringList() : phonesBefore) + QStringList{"(802) 555-0188 NIGHT LINE"});
    }

    void newPhonesTypedOneAfterAnother_data()
    {
        QTest::addColumn<bool>("multiCurrency");
        QTest::newRow("sheet") << false;
        QTest::newRow("grid") << true;
    }
    void newPhonesTypedOneAfterAnother()
    {
        QFETCH(bool, multiCurrency);
        ClientFormsFixture f;
        f.context.multiCurrency = multiCurrency;
        const QStringList before = f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = 3 ORDER BY ID");
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QVERIFY(showActive(d));
            // Tab after a number leaves the phones for the next field; the
            // next number goes into the next empty row.
            QTableView *phones = e->PhoneGrid ? static_cast<QTableView *>(e->PhoneGrid) : e->PhonesGrid;
            // Each typePhone picks the next empty row, so the two numbers land in separate rows
            // and are stored in typing order.
            QVERIFY(typePhone(e, "(802) 555-0101 OFFICE"));
            QVERIFY(clicks::focused() != phones && !phones->isAncestorOf(clicks::focused()));
            QVERIFY(typePhone(e, "(802) 555-0102 YARD"));
            QVERIFY(clicks::focused() != phones && !phones->isAncestorOf(clicks::focused()));
            QVERIFY(clicks::click(e->OkBtn));
        };
        TSetupClientsForm list(f.context);
        selectClient(list, "Granite Ridge Stone Co.");
        list.EditCurrentClient();
        QCOMPARE(f.said(), QStringList());
        QCOMPARE(f.column("SELECT PhoneNo FROM CltPhone WHERE CltID = 3 ORDER BY ID"),
                 before + QStringList({"(802) 555-0101 OFFICE", "(802) 555-0102 YARD"}));
    }

    void cancelIsATabStopOnlyWhileOkHasTheFocus()
    {
        ClientFormsFixture f;
        f.context.multiCurrency = true;
        TEditClientsWithCurrencyForm form(f.context);
        form.show();
        QVERIFY(QTest::qWaitForWindowActive(&form));
        // Cancel is a tab stop only while OK has the focus. The checks before and after moving the
        // focus show that both changes happen.
        QVERIFY(!(form.CancelBtn->focusPolicy() & Qt::TabFocus));
        form.OkBtn->setFocus();
        QVERIFY(form.CancelBtn->focusPolicy() & Qt::TabFocus);
        form.CltNameEdit->setFocus();
        QVERIFY(!(form.CancelBtn->focusPolicy() & Qt::TabFocus));
        // Yes is queued in case Cancel asks to discard changes.
        f.box.queue(QMessageBox::Yes);
        form.CancelBtn->click();
    }
};

QTEST_MAIN(TestClientForms)
#include "tst_clientforms.moc"
