/*
 * Drives the company screens (the welcome wizard, the new-company and edit forms, select and
 * delete) by clicks and keys, and checks the questions they ask and what ends up stored.
 * ScriptedMessages records each message box shown and answers it from a queue, in order, so
 * expected questions are compared as "title: text" lists. ScopedModalRunner runs a callback in
 * place of each modal dialog; ScopedScreen gives the dialog built for a named form class. Results
 * are read back through the TKVAcctDM: its company list, CoName, CurrentCompany and the open
 * company's database.
 */
#include "Clicks.h"
#include "ScreenCheck.h"
#include "TestEnv.h"
#include "app/CompanyFiles.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/EditCompanyForm.h"
#include "app/forms/FirstTimeNoFolderForm.h"
#include "app/forms/SelectCompanyForm.h"
#include "app/forms/ScreenRegistry.h"
#include "app/forms/SetupCompanyForm.h"
#include "platform/db/Database.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/Messages.h"

#include <QCheckBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QRadioButton>
#include <QTableWidget>
#include <QtTest>

using ui::ScriptedMessages;

namespace {

// The i-th message shown, as "title: text", the form every expected list uses.
QString said(const ScriptedMessages &m, int i)
{
    return m.shown().at(i).title + ": " + m.shown().at(i).text;
}

// A program folder with its first, empty company.
struct Installed
{
    TestEnv env;
    TKVAcctDM kv;
    // Makes the first company, empty, so one company is listed.
    explicit Installed(TestEnv::Where where = TestEnv::Where::AsTheRun) : env(where)
    {
        TCompanyDM(kv).CreateFirstCompany(false);
    }
};

} // namespace

class TestCompanyForms : public QObject
{
    Q_OBJECT

private slots:
    void wizardMakesTheFirstCompany_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::addColumn<QStringList>("messages");
        QTest::newRow("work with sample data")
            << true << QStringList{"Sample Data: Sample data has been added.\r\n\r\nThe sample data contains dates from 2008"};
        QTest::newRow("setup your company") << false << QStringList{};
    }
    // Each wizard choice completes and accepts the form, shows only its own messages, runs the
    // preferences form once and opens the company.
    void wizardMakesTheFirstCompany()
    {
        QFETCH(bool, sample);
        QFETCH(QStringList, messages);
        TestEnv env;
        TKVAcctDM kv;
        // A dialog that frees itself when closed: gone after its run, never freed twice.
        ScopedScreen preferencesScreen("TSetPreferencesForm", [] {
            // Frees itself when closed.
            auto *d = new QDialog;
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
        QStringList ran;
        // Records each modal dialog's form class and accepts it at once, so nothing waits for
        // input.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            ran << ui::formClassName(d);
            d->done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
        // Made before the form, so every message the form shows is caught.
        ScriptedMessages box;
        TFirstTimeNoFolderForm form(kv);
        QCOMPARE(form.windowTitle(), QString("Welcome"));
        // Sample data is the default choice.
        QVERIFY(form.findChild<QRadioButton *>("SampleDataRadioBtn")->isChecked());
        form.findChild<QRadioButton *>(sample ? "SampleDataRadioBtn" : "SetupCompanyRadioBtn")->setChecked(true);
        form.findChild<QPushButton *>("OkBtn")->click();

        QVERIFY(form.Completed);
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QStringList got;
        for (int i = 0; i < box.count(); ++i)
            got << said(box, i);
        QCOMPARE(got, messages);
        // The preferences form ran exactly once, for either choice.
        QCOMPARE(ran, QStringList{"TSetPreferencesForm"});
        QVERIFY(kv.CompanyIsOpen());
        QCOMPARE(kv.CoName == "New Company", !sample);
        // The logo file exists only with sample data.
        QCOMPARE(QFileInfo::exists(QDir(companyfiles::filesFolder(kv)).filePath("InvLogo.bmp")), sample);
    }

    // Cancelling the wizard does not complete it and leaves the program still needing its first
    // run.
    void wizardCancelIsNotCompleted()
    {
        TestEnv env;
        TKVAcctDM kv;
        TFirstTimeNoFolderForm form(kv);
        form.findChild<QPushButton *>("CancelBtn")->click();
        QVERIFY(!form.Completed);
        QVERIFY(kv.NeedsFirstRun());
    }

    void newCompanyAsksItsQuestions_data()
    {
        QTest::addColumn<bool>("existingFolder");
        QTest::addColumn<QVector<int>>("answers");
        QTest::addColumn<QStringList>("questions");
        QTest::addColumn<bool>("created");
        const QString erase = "Confirm: This Data Folder already exists.  Do you wish to use it?\r\n\r\n"
                              "WARNING, any data will be erased.";
        QTest::newRow("proposed folder, setup, no sample")
            << false << QVector<int>{QMessageBox::Yes, QMessageBox::No}
            << QStringList{"Confirm: Setup Acme Works?", "Confirm: Load Sample Data Acme Works?"} << true;
        QTest::newRow("setup refused") << false << QVector<int>{QMessageBox::No}
                                       << QStringList{"Confirm: Setup Acme Works?"} << false;
        QTest::newRow("existing folder refused") << true << QVector<int>{QMessageBox::No} << QStringList{erase} << false;
        QTest::newRow("existing folder taken")
            << true << QVector<int>{QMessageBox::Yes, QMessageBox::Yes, QMessageBox::Yes}
            << QStringList{erase, "Confirm: Setup Acme Works?", "Confirm: Load Sample Data Acme Works?"} << true;
    }
    // Per row, queues the answers and checks the exact questions asked and whether a second
    // company was made and opened.
    void newCompanyAsksItsQuestions()
    {
        QFETCH(bool, existingFolder);
        QFETCH(QVector<int>, answers);
        QFETCH(QStringList, questions);
        QFETCH(bool, created);
        // A folder that exists is a folder of this computer; a schema that
        // exists on a server is refused outright (tst_servercompany).
        Installed c(existingFolder ? TestEnv::Where::Local : TestEnv::Where::AsTheRun);
        ScriptedMessages box;
        // One queued answer per question the row expects, given in order.
        for (int a : answers)
            box.queue(ui::Button(a));
        TSetupCompanyForm form(c.kv);
        QCOMPARE(form.windowTitle(), QString("NEW Company"));
        auto *path = form.findChild<QLineEdit *>("DataFolderNameEdit");
        // The proposed folder does not exist yet, and leaving its field asks nothing.
        QVERIFY(!QDir(path->text()).exists());
        QVERIFY(form.DataFolderNameExit());
        QCOMPARE(box.count(), 0);
        // Marked modified so the form treats the path as typed.
        if (existingFolder) {
            QDir().mkpath(c.env.path("Taken"));
            path->setText(c.env.path("Taken"));
            path->setModified(true);
        }
        // The padded name appears trimmed in the questions and in CoName.
        form.findChild<QLineEdit *>("CoNameEdit")->setText("  Acme Works ");
        form.findChild<QPushButton *>("OkBtn")->click();

        QStringList got;
        for (int i = 0; i < box.count(); ++i)
            got << said(box, i);
        QCOMPARE(got, questions);
        // A company refused at any question leaves only the first.
        QCOMPARE(c.kv.Companies().size(), created ? 2 : 1);
        QCOMPARE(c.kv.CoName.trimmed(), created ? QString("Acme Works") : QString("New Company"));
    }

    // A company is not set up, nor kept, without a name: refused at OK with
    // the reason, the focus in the name, what was typed kept, nothing
    // stored and nothing made; once named, OK stores what was typed.
    void companyWithoutANameRefused_data()
    {
        QTest::addColumn<bool>("edit");
        QTest::addColumn<QString>("name");
        QTest::addColumn<QString>("address");
        QTest::newRow("new, nothing typed") << false << "" << "";
        QTest::newRow("new, blanks for a name, an address") << false << "   " << "12 Main Street";
        QTest::newRow("edit, name erased, an address") << true << "" << "12 Main Street";
    }
    // With no name, or only blanks, OK shows one error and keeps the form, the focus, what was
    // typed and the stored data; typing a name then saves.
    void companyWithoutANameRefused()
    {
        QFETCH(bool, edit);
        QFETCH(QString, name);
        QFETCH(QString, address);
        Installed c;
        // The exact text the refusal must show.
        const QString refusal = "Please enter the Company Name.\nEvery list of companies shows them by name.";
        ScriptedMessages box;
        std::unique_ptr<QDialog> form;
        // 2 open forms: the form alone, as in editLocksTheDataPath.
        if (edit)
            form = std::make_unique<TEditCompanyForm>(c.kv, 2);
        else
            form = std::make_unique<TSetupCompanyForm>(c.kv);
        form->show();
        // Activated so typing and focus reach the form's fields.
        QVERIFY(clicks::activate(form.get()));
        auto *nameEdit = form->findChild<QLineEdit *>("CoNameEdit");
        auto *addressEdit = form->findChild<QLineEdit *>("Addr1Edit");
        // Kept to show the refused form made no folder.
        const QString proposed = form->findChild<QLineEdit *>("DataFolderNameEdit")->text();
        QVERIFY(clicks::typeInto(nameEdit, name));
        // With nothing to type, Delete clears what the field held.
        if (name.isEmpty())
            QTest::keyClick(nameEdit, Qt::Key_Delete);
        if (!address.isEmpty())
            QVERIFY(clicks::typeInto(addressEdit, address));
        // Tab leaves the name field before OK.
        clicks::tab();

        QVERIFY(clicks::clickChild(form.get(), "OkBtn"));
        // Exactly one message: the refusal, with the error icon.
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.last().text, refusal);
        QCOMPARE(box.last().icon, ui::MsgIcon::Error);
        // Saved under the row's data tag.
        screencheck::savePicture(form.get(), QString("Company refused, ") + QTest::currentDataTag());
        QVERIFY(form->isVisible());
        QCOMPARE(clicks::focused(), nameEdit);
        QCOMPARE(nameEdit->text(), name);
        QCOMPARE(addressEdit->text(), address);
        QCOMPARE(c.kv.Companies().size(), 1);
        QCOMPARE(c.kv.CompanyRecord(1)->text("CoName"), QString("New Company"));
        // Checked locally only, where the proposed path is a folder.
        if (!edit && !c.env.onServer())
            QVERIFY(!QFileInfo::exists(proposed));

        // Named at last: stored, with what was typed before the refusal.
        clicks::typeKeys("Acme Works");
        box.queue(QMessageBox::Yes); // "Setup Acme Works?"
        box.queue(QMessageBox::No);  // "Load Sample Data Acme Works?"
        QVERIFY(clicks::clickChild(form.get(), "OkBtn"));
        QCOMPARE(form->result(), int(QDialog::Accepted));
        // The edit asks nothing more; a new company adds its two questions to the refusal.
        QCOMPARE(box.count(), edit ? 1 : 3);
        QCOMPARE(c.kv.Companies().size(), edit ? 1 : 2);
        QCOMPARE(c.kv.CoName, QString("Acme Works"));
        // The address typed before the refusal is stored.
        QCOMPARE(c.kv.CompanyRecord(c.kv.CurrentCompany)->text("Addr1"), address);
    }

    // Cancel asks first: No keeps the form open, Yes closes it without making a company.
    void newCompanyCancelAsksFirst()
    {
        Installed c;
        ScriptedMessages box;
        box.queue(QMessageBox::No);
        TSetupCompanyForm form(c.kv);
        form.show();
        form.reject();
        QVERIFY(form.isVisible());
        QCOMPARE(said(box, 0), QString("Confirm: Cancel the Setup of a NEW Company?"));
        box.queue(QMessageBox::Yes);
        form.reject();
        QVERIFY(!form.isVisible());
        QCOMPARE(c.kv.Companies().size(), 1);
    }

    // The currency link opens the currency message form once, through the modal runner.
    void currencyInformationOpensByItsLink()
    {
        Installed c;
        QPointer<QDialog> shown;
        // Frees itself when closed.
        ScopedScreen message("TViewCurrencyMessageForm", [] {
            auto *d = new QDialog;
            d->setAttribute(Qt::WA_DeleteOnClose);
            return d;
        });
        // Keeps a guarded pointer to the dialog and accepts it.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            shown = d;
            d->done(QDialog::Accepted);
            return int(QDialog::Accepted);
        });
        TEditCompanyForm form(c.kv, 2);
        form.show();
        QVERIFY(clicks::clickAnchor(form.findChild<QLabel *>("CurrencyInfoLabel"), "#"));
        QCOMPARE(runner.count(), 1);
        // The pointer is null: the dialog was deleted after its run.
        QVERIFY(!shown);
    }

    void editLocksTheDataPath_data()
    {
        QTest::addColumn<bool>("gettingStarted");
        QTest::addColumn<int>("openForms");
        QTest::addColumn<bool>("enabled");
        QTest::newRow("alone") << false << 2 << true;
        QTest::newRow("a view open") << false << 3 << false;
        QTest::newRow("getting started") << true << 2 << false;
    }
    // The data path and Browse are enabled only when the edit form is the only one open (2) and
    // Getting Started is off.
    void editLocksTheDataPath()
    {
        QFETCH(bool, gettingStarted);
        QFETCH(int, openForms);
        QFETCH(bool, enabled);
        Installed c;
        c.kv.GettingStarted = gettingStarted;
        TEditCompanyForm form(c.kv, openForms);
        QCOMPARE(form.windowTitle(), QString("Edit Current Company Info."));
        QVERIFY(form.Located);
        QCOMPARE(form.findChild<QLineEdit *>("DataFolderNameEdit")->isEnabled(), enabled);
        QCOMPARE(form.findChild<QPushButton *>("BrowseBtn")->isEnabled(), enabled);
    }

    void editLocksMultiCurrencyOnceTheDataMixesCurrencies_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("data");
        QTest::addColumn<bool>("enabled");
        const QString base = "INSERT INTO TimeLog (BillingCurrencyID, PaymentCurrencyID) VALUES (1, 1);";
        QTest::newRow("one currency, no transactions") << false << "" << true;
        QTest::newRow("multi-currency, no transactions") << true << "" << true;
        QTest::newRow("multi-currency, all in one currency") << true << base << true;
        QTest::newRow("multi-currency, time billed in a second currency")
            << true << base + "INSERT INTO TimeLog (BillingCurrencyID, PaymentCurrencyID) VALUES (2, 1);" << false;
        QTest::newRow("multi-currency, expenses paid in a second currency")
            << true << "INSERT INTO Expenses (BillingCurrencyID, PaymentCurrencyID) VALUES (1, 1), (1, 2);" << false;
        QTest::newRow("multi-currency, invoices in two currencies")
            << true << "INSERT INTO Invoices (CurrencyID) VALUES (1), (2);" << false;
    }
    // The multi-currency box can be cleared only while no transactions mix currencies; after a
    // click and OK the stored flag and kv match the box.
    void editLocksMultiCurrencyOnceTheDataMixesCurrencies()
    {
        QFETCH(bool, multi);
        QFETCH(QString, data);
        QFETCH(bool, enabled);
        Installed c;
        // The company is opened again before its data is changed directly.
        c.kv.OpenCompany(1);
        db::Database &db = c.kv.KVAcctDatabase.db();
        // Sets the flag, then runs the row's transactions.
        db.exec("UPDATE Defaults SET MultiCurrencyFlag = ?", {multi});
        db.execScript(data);
        ScriptedMessages box;
        TEditCompanyForm form(c.kv, 2);
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *multiBox = form.findChild<QCheckBox *>("MultiCurrencyCheckBox");
        QCOMPARE(multiBox->isChecked(), multi);
        QCOMPARE(multiBox->isEnabled(), enabled);

        // A click on the box and OK: only a box that could be cleared is.
        const bool clicked = clicks::click(multiBox);
        QCOMPARE(clicked, enabled);
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // Saving opens the company again: read through the new connection.
        const bool stored = c.kv.KVAcctDatabase.db().scalar("SELECT MultiCurrencyFlag FROM Defaults").toBool();
        // An enabled box was toggled by the click, so the flag flips; a disabled one keeps it.
        QCOMPARE(stored, enabled ? !multi : multi);
        QCOMPARE(c.kv.MultiCurrencyFlag, stored);
        QCOMPARE(box.count(), 0);
    }

    void editAsksBeforeANewFolderAndBeforeDiscarding()
    {
        Installed c;
        ScriptedMessages box;
        TEditCompanyForm form(c.kv, 2);
        form.show();
        auto *path = form.findChild<QLineEdit *>("DataFolderNameEdit");
        // A company on a server keeps its data there: its new place is a schema.
        const QString moved = c.env.onServer() ? QString("company_5") : c.env.path("Moved");
        // Marked modified so leaving the field asks about the new place.
        path->setText(moved);
        path->setModified(true);
        // No to making the new place: leaving the field fails.
        box.queue(QMessageBox::No);
        QVERIFY(!form.DataFolderNameExit());
        // On a server, a new place there, named.
        QCOMPARE(said(box, 0), c.env.onServer() ? "Confirm: Create a NEW place \"company_5\" for the data of "
                                                      + c.kv.CoName.trimmed() + " in the "
                                                      + c.kv.Server.displayName() + "?"
                                                : QString("Confirm: Create NEW Data Folder?"));

        // With an unsaved change, Cancel asks whether to discard; No keeps the form.
        box.queue(QMessageBox::No);
        form.reject();
        QVERIFY(form.isVisible());
        QCOMPARE(said(box, 1), QString("Confirm: Discard Changes?"));

        // Modified again, so OK asks about the new place once more, this time answered Yes.
        path->setModified(true);
        box.queue(QMessageBox::Yes);
        form.findChild<QPushButton *>("OkBtn")->click();
        QCOMPARE(form.result(), int(QDialog::Accepted));
        // The company now lives in the new place, which holds its data.
        QVERIFY(TCompanyDM::SameFolder(c.kv.DataFolderName, moved));
        QVERIFY(TCompanyDM::FolderHoldsCompany(c.kv.DataLocation(moved)));
    }

    // No to making the new place, then OK: the company stays where its data
    // is, the OK asks again, and the old place typed back keeps the other
    // edits with the data where it was.
    void editNoToANewPlaceKeepsTheOldOne()
    {
        // Answering No to a new place, both on leaving the field and at OK, moves nothing; typing
        // the old path back saves the phone number in the old place.
        Installed c;
        // Past Getting Started, where the Data Path may be changed.
        c.kv.GettingStarted = false;
        // The company's id and folder before any edit.
        const int id = c.kv.CurrentCompany;
        const QString oldFolder = c.kv.DataFolderName;
        const QString moved = c.env.onServer() ? QString("company_5") : c.env.path("Moved");
        // The folder the company list holds for this company, or empty if it is gone.
        const auto listed = [&] {
            for (const Record &r : c.kv.Companies())
                if (r.integer("ID") == id)
                    return r.text("DataFolderName");
            return QString();
        };
        // A schema on a server, a folder locally.
        const auto placeMade = [&] {
            return c.env.onServer() ? c.kv.KVAcctDatabase.db().schemaExists(moved) : QDir(moved).exists();
        };
        const QString question = c.env.onServer() ? "Confirm: Create a NEW place \"company_5\" for the data of "
                                                        + c.kv.CoName.trimmed() + " in the "
                                                        + c.kv.Server.displayName() + "?"
                                                  : QString("Confirm: Create NEW Data Folder?");
        ScriptedMessages box;
        TEditCompanyForm form(c.kv, 2);
        form.show();
        QVERIFY(clicks::activate(&form));
        auto *path = form.findChild<QLineEdit *>("DataFolderNameEdit");
        // The path as the form first shows it, typed back later.
        const QString shown = path->text();
        QVERIFY(clicks::typeInto(form.findChild<QLineEdit *>("PhoneNoEdit"), "555-0147"));
        // Queued first, for the question that leaving the path field asks.
        box.queue(QMessageBox::No);
        QVERIFY(clicks::typeInto(path, moved));
        clicks::tab();
        QCOMPARE(box.count(), 1);
        QCOMPARE(said(box, 0), question);

        // OK asks the same question again; No keeps the form open.
        box.queue(QMessageBox::No);
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QCOMPARE(box.count(), 2);
        QCOMPARE(said(box, 1), question);
        QVERIFY(form.isVisible());
        QCOMPARE(c.kv.DataFolderName, oldFolder);
        QCOMPARE(listed(), oldFolder);
        QVERIFY(!placeMade());

        // With the old path back, OK asks nothing more: the count stays 2.
        QVERIFY(clicks::typeInto(path, shown));
        clicks::tab();
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
        QCOMPARE(form.result(), int(QDialog::Accepted));
        QCOMPARE(box.count(), 2);
        QCOMPARE(c.kv.DataFolderName, oldFolder);
        QCOMPARE(listed(), oldFolder);
        QVERIFY(!placeMade());
        // The phone number typed before the refusals was saved.
        for (const Record &r : c.kv.Companies())
            if (r.integer("ID") == id)
                QCOMPARE(r.text("PhoneNo"), QString("555-0147"));
    }

    void selectOpensAndDeleteRemoves()
    {
        Installed c;
        Record second;
        second.setValue("CoName", "Beta Partners");
        second.setValue("DataFolderName", c.kv.NextDataFolder());
        // A second company, without sample data.
        const int beta = TCompanyDM(c.kv).CreateNewCompany(second, false, [] { return false; });
        // Company 1 is opened again, so the selection below must switch to beta.
        c.kv.OpenCompany(1);

        TSelectCompanyForm select(c.kv);
        QCOMPARE(select.windowTitle(), QString("Select Company"));
        // One row per company, its first column headed "Company".
        QCOMPARE(select.grid()->rowCount(), 2);
        QCOMPARE(select.grid()->horizontalHeaderItem(0)->text(), QString("Company"));
        select.selectCompany(beta);
        select.findChild<QPushButton *>("OkBtn")->click();
        QCOMPARE(select.result(), int(QDialog::Accepted));
        QCOMPARE(c.kv.CurrentCompany, beta);

        ScriptedMessages box;
        // Yes to the delete question.
        box.queue(QMessageBox::Yes);
        TDeleteCompanyForm del(c.kv);
        QCOMPARE(del.windowTitle(), QString("Select Company to Delete"));
        del.selectCompany(beta);
        del.findChild<QPushButton *>("OkBtn")->click();
        QCOMPARE(said(box, 0), QString("Confirm: Delete Beta Partners?"));
        // Only the first company remains.
        QCOMPARE(c.kv.Companies().size(), 1);
    }
};

// Runs with a full application, as the forms need widgets.
QTEST_MAIN(TestCompanyForms)
#include "tst_companyforms.moc"
