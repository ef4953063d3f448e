/*
 * Qt Test cases that drive the contacts list screen and its contact editor dialog against the
 * sample data that ClientFormsFixture sets up. Each test builds a fresh fixture, sometimes changes
 * rows directly through SQL, then works the forms through anchors, buttons or public methods. Work
 * inside the editor happens in f.onDialog, a callback the test assigns before the editor is
 * opened. Answers to message boxes are queued on f.box before the click that asks. Results are
 * checked in the grid, in the Contacts and ConPhone tables, and in the messages returned by
 * f.said().
 */
#include "SampleCompany.h"
#include "TestEngine.h"
#include "Clicks.h"
#include "ClientFormsFixture.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/ui/FormUtils.h"
#include "setup/forms/EditContactsForm.h"
#include "setup/forms/PhoneGridWidget.h"
#include "setup/forms/SetupContactsForm.h"

#include <QComboBox>
#include <QLineEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>
#include <memory>

namespace {

// Collects the display text of each column of one row, left to right, so a test can compare the
// row as a single list.
QStringList gridRow(QTableView *grid, int row)
{
    QStringList out;
    for (int col = 0; col < grid->model()->columnCount(); ++col)
        out << grid->model()->index(row, col).data().toString();
    return out;
}

// Builds the whole grid as rows in model order, so a comparison also checks the order in which the
// list shows contacts.
QList<QStringList> gridRows(QTableView *grid)
{
    QList<QStringList> out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << gridRow(grid, r);
    return out;
}

// Makes the named contact the grid's current row by exact match on column 0, taking the first
// match; with no match it records a failure naming the contact.
void selectContact(TSetupContactsForm &list, const QString &name)
{
    for (int r = 0; r < list.DataGrid->model()->rowCount(); ++r) {
        if (list.DataGrid->model()->index(r, 0).data().toString() == name) {
            list.DataGrid->setCurrentIndex(list.DataGrid->model()->index(r, 0));
            return;
        }
    }
    QFAIL(qPrintable("no contact " + name));
}

// Returns the shown dialog as the contact editor; Q_ASSERT checks the cast only in debug builds.
TEditContactsForm *editor(QDialog *d)
{
    auto *e = qobject_cast<TEditContactsForm *>(d);
    Q_ASSERT(e);
    return e;
}

} // namespace

class TestContactForms : public QObject
{
    Q_OBJECT

private slots:
    // The fixture's two contacts plus the orphan make three rows, expected in alphabetical order
    // by contact name; the orphan's client column is empty. The third column holds the contact's
    // own phone field, which differs from Linda's ConPhone number seen in a later test.
    void listShowsEveryContactWithItsClient()
    {
        ClientFormsFixture f;
        // A contact whose client was deleted by other means still lists.
        f.c.db().exec("INSERT INTO Contacts (ClientID, ContactName) VALUES (999, 'Al Orphan')");
        TSetupContactsForm list(f.context);
        QCOMPARE(list.windowTitle(), QString("Contacts"));
        QCOMPARE(list.DataGrid->model()->headerData(1, Qt::Horizontal).toString(), QString("Client"));
        QCOMPARE(gridRows(list.DataGrid),
                 QList<QStringList>({{"Al Orphan", "", ""},
                                     {"Linda Park", "", "(603) 555-0190"},
                                     {"Tom Harrow", "Harbor Lumber & Supply", "(207) 555-0142"}}));
    }

    void newContactWithoutAClient()
    {
        ClientFormsFixture f;
        TSetupContactsForm list(f.context);
        list.show();
        // Assigned before the click, because the editor is opened from inside that click and the
        // test can only reach it through this callback.
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QCOMPARE(d->windowTitle(), QString("Edit Contact"));
            QCOMPARE(e->PageControl->tabText(0), QString("EMail / Web / Comments"));
            QCOMPARE(e->PageControl->currentWidget(), e->AddressTab);
            // A new contact starts with no client chosen, while the combo holds one entry per row
            // in Clients.
            QCOMPARE(e->ClientCombo->currentIndex(), -1);
            QCOMPARE(e->ClientCombo->count(), int(f.c.count("SELECT COUNT(*) FROM Clients")));
            e->ContactNameEdit->setText("Beth Ames");
            d->findChild<QLineEdit *>("PhoneNoEdit")->setText("(555) 555-0123");
            // PhoneGrid numbers go to ConPhone, while PhoneNoEdit goes to the Contacts row and is
            // the number shown in the list.
            e->PhoneGrid->setNumber(0, "(555) 555-0124 HOME");
            e->OkBtn->click();
        };
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "new"));
        // An empty list means saving showed no message at all.
        QCOMPARE(f.said(), QStringList());
        const Record row = *f.c.db().queryOne("SELECT * FROM Contacts WHERE ContactName = 'Beth Ames'");
        // Leaving the combo unselected stores NULL rather than a client ID, and Active is left
        // NULL as well.
        QVERIFY(row.isNull("ClientID"));
        QVERIFY(row.isNull("Active"));
        QCOMPARE(f.column("SELECT PhoneNo FROM ConPhone WHERE ContactId = ?", {row.integer("ID")}),
                 QStringList{"(555) 555-0124 HOME"});
        // Beth sorts before Linda and Tom, so the new contact is row 0.
        QCOMPARE(gridRow(list.DataGrid, 0), QStringList({"Beth Ames", "", "(555) 555-0123"}));
    }

    void editChangesClientAndReturnsToTheRow()
    {
        ClientFormsFixture f;
        TSetupContactsForm list(f.context);
        selectContact(list, "Linda Park");
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QCOMPARE(e->ContactNameEdit->text(), QString("Linda Park"));
            QCOMPARE(e->PhoneGrid->number(0), QString("(603) 555-0195 LINDA'S DIRECT LINE"));
            e->ClientCombo->setCurrentIndex(e->ClientCombo->findText("Bluewater Printing"));
            e->OkBtn->click();
        };
        // Called directly on a list that was never shown; the current row set by selectContact
        // picks the contact.
        list.EditCurrentContact();
        // After saving, the list is back on the same contact, and its client column reflects the
        // new choice.
        QCOMPARE(list.currentRecord().text("ContactName"), QString("Linda Park"));
        QCOMPARE(list.currentRecord().text("CltName"), QString("Bluewater Printing"));
        // Changing only the client leaves the stored phone rows as they were.
        QCOMPARE(f.column("SELECT PhoneNo FROM ConPhone WHERE ContactId = 1"),
                 QStringList{"(603) 555-0195 LINDA'S DIRECT LINE"});
    }

    // Each row gives the change made, the answer queued for any question, the questions expected
    // and whether the dialog should end rejected. In "nothing" the queued No is not expected to be
    // asked for.
    void cancelAsksWhenSomethingChanged_data()
    {
        QTest::addColumn<QString>("change");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("closed");
        const QStringList ask{"Confirm: Discard Changes?"};
        QTest::newRow("nothing") << "" << int(QMessageBox::No) << QStringList{} << true;
        QTest::newRow("one phone, keep editing") << "phone" << int(QMessageBox::No) << ask << false;
        QTest::newRow("one phone, discard") << "phone" << int(QMessageBox::Yes) << ask << true;
        QTest::newRow("a field") << "field" << int(QMessageBox::Yes) << ask << true;
    }
    void cancelAsksWhenSomethingChanged()
    {
        QFETCH(QString, change);
        QFETCH(int, answer);
        QFETCH(QStringList, questions);
        QFETCH(bool, closed);
        ClientFormsFixture f;
        bool rejected = false;
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            if (change == "phone")
                e->PhoneGrid->setNumber(0, "(207) 555-0100");
            else if (change == "field")
                d->findChild<QLineEdit *>("FaxNoEdit")->setText("(207) 555-0101");
            f.box.queue(ui::Button(answer));
            e->CancelBtn->click();
            // True only when the dialog ended as Rejected and the contacts table is no longer in
            // edit state.
            rejected = d->result() == QDialog::Rejected && !e->setupDM().ContactsTbl.isEditing();
        };
        TEditContactsForm(f.context).EditContact(2, "Tom Harrow");
        QCOMPARE(f.said(), questions);
        QCOMPARE(rejected, closed);
        // Whatever the answer, no change reaches the database: Tom's phone row and his NULL fax
        // stay as loaded.
        QCOMPARE(f.column("SELECT PhoneNo FROM ConPhone WHERE ContactId = 2"), QStringList{"(207) 555-0177 TOM'S CELL"});
        QVERIFY(f.c.db().scalar("SELECT FaxNo FROM Contacts WHERE ID = 2").isNull());
    }

    void deletePhoneRemovesTheStoredRowAtOnce()
    {
        ClientFormsFixture f;
        // Gives Tom a second phone, so that after deleting row 0 the grid still has one number
        // left.
        f.c.db().exec("INSERT INTO ConPhone (ContactId, PhoneNo) VALUES (2, '(207) 555-0178 TOM HOME')");
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            // Row 0 is Tom's cell; selecting its number cell makes it the target of
            // DeletePhoneBtn.
            e->PhoneGrid->setCurrentCell(0, PhoneGridWidget::NumberCol);
            f.box.queue(QMessageBox::Yes);
            e->DeletePhoneBtn->click();
            QCOMPARE(e->PhoneGrid->number(0), QString("(207) 555-0178 TOM HOME"));
            // Past the last number the grid returns an empty string, showing that exactly one row
            // remains.
            QCOMPARE(e->PhoneGrid->number(1), QString());
            f.box.queue(QMessageBox::Yes);
            e->CancelBtn->click();
        };
        TEditContactsForm(f.context).EditContact(2, "Tom Harrow");
        // The first box shown is the delete confirmation, which quotes the number being removed.
        QCOMPARE(f.box.shown().first().text, QString("Delete \"(207) 555-0177 TOM'S CELL\"?"));
        // Even after Cancel with discard, the cell stays deleted, so a phone delete is written
        // straight away and Cancel does not undo it.
        QCOMPARE(f.column("SELECT PhoneNo FROM ConPhone WHERE ContactId = 2"), QStringList{"(207) 555-0178 TOM HOME"});
    }

    void deleteFromTheList_data()
    {
        QTest::addColumn<int>("answer");
        QTest::addColumn<bool>("deleted");
        QTest::newRow("yes") << int(QMessageBox::Yes) << true;
        QTest::newRow("no") << int(QMessageBox::No) << false;
    }
    void deleteFromTheList()
    {
        QFETCH(int, answer);
        QFETCH(bool, deleted);
        ClientFormsFixture f;
        TSetupContactsForm list(f.context);
        list.show();
        selectContact(list, "Tom Harrow");
        // Someone else adds a contact meanwhile: the list is read again
        // whatever the answer.
        f.c.db().exec("INSERT INTO Contacts (ContactName) VALUES ('Ada Late')");
        f.box.queue(ui::Button(answer));
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "delete"));
        QCOMPARE(f.said(), QStringList{"Confirm: Delete Tom Harrow?"});
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Contacts WHERE ID = 2"), deleted ? 0 : 1);
        // Tom has one ConPhone row in the fixture, and deleting the contact is expected to remove
        // it too.
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM ConPhone WHERE ContactId = 2"), deleted ? 0 : 1);
        QCOMPARE(list.DataGrid->model()->rowCount(), deleted ? 2 : 3);
    }

    void failedDeleteIsReportedByTheList_data()
    {
        QTest::addColumn<bool>("heldByOther");
        QTest::addColumn<QString>("error");
        // A row held by another editor gives only the short message.
        QTest::newRow("held in another editor") << true << "Error: Could not delete Contact.";
        // Not another user's doing: the list says what happened.
        QTest::newRow("refused by the database")
            << false << "Error: Could not delete Contact.\r\n\r\nAn error occurred Deleting: Linda Park\r\n*: kept.";
    }
    void failedDeleteIsReportedByTheList()
    {
        QFETCH(bool, heldByOther);
        QFETCH(QString, error);
        ClientFormsFixture f;
        TSetupContactsForm list(f.context);
        list.show();
        selectContact(list, "Linda Park");
        // A second data module acts as the other editor that can hold Linda's row (ID 1).
        auto other = f.c.dm();
        if (heldByOther)
            other->ContactsTbl.Edit(1);
        else
            testengine::addFailingTrigger(f.c.db(), "KeepContact", "BEFORE DELETE ON Contacts", {}, "kept");
        f.box.queue(QMessageBox::Yes);
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "delete"));
        const QStringList said = f.said();
        QCOMPARE(said.size(), 2);
        QCOMPARE(said.first(), QString("Confirm: Delete Linda Park?"));
        // "*" stands for the database's own words.
        QVERIFY2(error.contains('*') ? said.last().startsWith(error.section('*', 0, 0))
                                           && said.last().endsWith(error.section('*', 1))
                                           && !said.last().contains("another user", Qt::CaseInsensitive)
                                     : said.last() == error,
                 qPrintable(said.last()));
        // Both failure kinds leave the contact and its one phone row in place.
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Contacts WHERE ID = 1"), 1);
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM ConPhone WHERE ContactId = 1"), 1);
        // Ends the other module's edit so no held row outlives the test; in the trigger case there
        // is none to end.
        other->ContactsTbl.Cancel();
    }

    void contactGoneIsReported()
    {
        ClientFormsFixture f;
        TEditContactsForm form(f.context);
        // ID 77 does not exist: EditContact returns Rejected, reports the name it was given, and
        // never opens a dialog.
        QCOMPARE(form.EditContact(77, "Nobody Here"), int(QDialog::Rejected));
        QCOMPARE(f.said(), QStringList{"Error: Could not find \"Nobody Here\" to edit."});
        QCOMPARE(f.dialogs, 0);
    }

    void emptyListIgnoresEditAndDelete()
    {
        ClientFormsFixture f;
        f.c.db().exec("DELETE FROM Contacts");
        TSetupContactsForm list(f.context);
        list.show();
        // With no rows, edit and delete do nothing: the clicks still land, but no dialog or
        // message box appears.
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "edit"));
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "delete"));
        QCOMPARE(f.dialogs, 0);
        QCOMPARE(f.box.count(), 0);
    }

    void failedPhoneSaveKeepsEverythingForTheNextOk_data()
    {
        QTest::addColumn<bool>("newContact");
        QTest::addColumn<bool>("okAgain");
        // Each row says whether the dialog is a new contact or Tom (ID 2), and whether the second
        // step is OK or Cancel.
        QTest::newRow("contact, OK again") << false << true;
        QTest::newRow("new contact, OK again") << true << true;
        QTest::newRow("contact, Cancel") << false << false;
    }
    void failedPhoneSaveKeepsEverythingForTheNextOk()
    {
        QFETCH(bool, newContact);
        QFETCH(bool, okAgain);
        ClientFormsFixture f;
        const qint64 contacts = f.c.count("SELECT COUNT(*) FROM Contacts");
        const Record before = *f.c.db().queryOne("SELECT * FROM Contacts WHERE ID = 2");
        const QStringList phonesBefore = f.column("SELECT PhoneNo FROM ConPhone WHERE ContactId = 2 ORDER BY ID");
        // Refuses any inserted phone whose number contains NIGHT, so the first OK fails while
        // saving phones.
        testengine::addFailingTrigger(f.c.db(), "NoNightLine", "BEFORE INSERT ON ConPhone", "NEW.PhoneNo LIKE '%NIGHT%'",
                                      "refused");
        QStringList afterFailure;
        bool openAfterFailure = false;
        f.onDialog = [&](QDialog *d) {
            auto *e = editor(d);
            QVERIFY(showActive(d));
            QVERIFY(clicks::typeInto(e->ContactNameEdit, "Thomas Harrow"));
            QVERIFY(typePhone(e->PhoneGrid, "(207) 555-0111 NIGHT LINE"));
            QVERIFY(clicks::click(e->OkBtn));
            afterFailure = f.said();
            // Visible with result 0 means the failed OK neither accepted nor closed the dialog,
            // and the typed name is still there.
            openAfterFailure = d->isVisible() && d->result() == 0 && e->ContactNameEdit->text() == "Thomas Harrow";
            // With the trigger gone, the same entries can now be saved by a second OK.
            testengine::dropTrigger(f.c.db(), "NoNightLine", "ConPhone");
            if (okAgain) {
                QVERIFY(clicks::typeInto(e->ContactNameEdit, "Tom J. Harrow"));
                QVERIFY(clicks::click(e->OkBtn));
            } else {
                f.box.queue(QMessageBox::Yes);
                QVERIFY(clicks::click(e->CancelBtn));
            }
        };
        if (newContact)
            TEditContactsForm(f.context).NewContact();
        else
            TEditContactsForm(f.context).EditContact(2, "Tom Harrow");
        // What failed, then why: the database refused the number.
        QVERIFY2(afterFailure.size() == 1
                     && afterFailure.first().startsWith("tst_contactforms: An error occurred saving Contact Phone numbers.\r\n")
                     && afterFailure.first().endsWith(": refused."),
                 qPrintable(afterFailure.join('|')));
        QVERIFY(openAfterFailure);
        // The failed save left no contact row with the first typed name, neither updated nor
        // inserted.
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Contacts WHERE ContactName = 'Thomas Harrow'"), 0);
        if (!okAgain) {
            QCOMPARE(f.said().last(), QString("Confirm: Discard Changes?"));
            // The full row comparison shows that Cancel after the failure left contact 2 unchanged
            // in every column.
            QVERIFY(*f.c.db().queryOne("SELECT * FROM Contacts WHERE ID = 2") == before);
            QCOMPARE(f.column("SELECT PhoneNo FROM ConPhone WHERE ContactId = 2 ORDER BY ID"), phonesBefore);
            return;
        }
        // The second OK added no message beyond the earlier failure.
        QCOMPARE(f.said(), afterFailure);
        // A new contact adds exactly one row; editing Tom adds none.
        QCOMPARE(f.c.count("SELECT COUNT(*) FROM Contacts"), contacts + (newContact ? 1 : 0));
        const QStringList ids = f.column("SELECT ID FROM Contacts WHERE ContactName = 'Tom J. Harrow'");
        QCOMPARE(ids.size(), 1);
        // The existing phones stay in ID order with the NIGHT line added once after them, so the
        // failed attempt left no duplicate.
        QCOMPARE(f.column("SELECT PhoneNo FROM ConPhone WHERE ContactId = ? ORDER BY ID", {ids.first()}),
                 (newContact ? QStringList() : phonesBefore) + QStringList{"(207) 555-0111 NIGHT LINE"});
    }

    void screensOpenByClassName_data()
    {
        QTest::addColumn<QString>("className");
        QTest::addColumn<int>("helpContext");
        // Each screen's class name with the help context it is expected to carry.
        QTest::newRow("clients") << "TSetupClientsForm" << 31000;
        QTest::newRow("contacts") << "TSetupContactsForm" << 32000;
    }
    void screensOpenByClassName()
    {
        QFETCH(QString, className);
        QFETCH(int, helpContext);
        TestEnv env;
        TKVAcctDM kvacct;
        installFirstCompany(kvacct, true);
        // Screens must be registered before the registry can create them by class name.
        registerProgramScreens();
        // The unique_ptr owns whatever the registry created and deletes it when the test ends.
        std::unique_ptr<QObject> screen(ScreenRegistry::instance().create(className));
        auto *w = qobject_cast<QWidget *>(screen.get());
        QVERIFY(w);
        QCOMPARE(QString(w->metaObject()->className()), className);
        QCOMPARE(w->property("helpContext").toInt(), helpContext);
        // A non-empty grid shows that the screen loaded data from the company installed above.
        QVERIFY(w->findChild<QTableView *>("DataGrid")->model()->rowCount() > 0);
    }
};

// QTEST_MAIN supplies main(); the .moc include is needed because the Q_OBJECT class is defined in
// this .cpp file.
QTEST_MAIN(TestContactForms)
#include "tst_contactforms.moc"
