/*
 * Tests the employee and vendor list screens and their editor dialogs on the sample company. It
 * covers what the lists show, how the editors open, refuse input, cancel, save and fail, how
 * deletion is confirmed or refused, and how the setup menu docks the lists. Each test builds a
 * Company, which installs the sample company and then opens a fresh TKVAcctDM on it. Modal editors
 * are worked by a ScopedModalRunner callback while they are shown, and the callback returns the
 * dialog's result. ScriptedMessages records the message boxes and answers them from its queue.
 * Assertions inside the callbacks sit in immediately invoked lambdas, because QVERIFY returns void
 * and the callback must still return an int.
 */
#include "SampleCompany.h"
#include "TestEngine.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "TestEnv.h"
#include "platform/core/Formats.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "shell/MenuForm.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Resources.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/UiResources.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditVendorsForm.h"
#include "setup/forms/SetupEmployeesForm.h"
#include "setup/forms/SetupVendorsForm.h"
#include "setup/forms/XPEditEmployeesForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPointer>
#include <QPushButton>
#include <QTableView>
#include <QtTest>
#include <memory>

using ui::ScriptedMessages;

namespace {

// The sample company opened the way the program opens it.
struct Company
{
    // Declared before kv, so the environment is built first and destroyed last.
    TestEnv env;
    std::unique_ptr<TKVAcctDM> kv;
    Company()
    {
        {
            // The installing DM is scoped so that it is gone before the DM the tests use opens the
            // company.
            TKVAcctDM first;
            installFirstCompany(first, true);
        }
        kv = std::make_unique<TKVAcctDM>();
    }
    db::Database &db() { return kv->KVAcctDatabase.db(); }
    // A second connection to the same file acts as another user, whose changes the open forms have
    // not read.
    std::unique_ptr<db::Database> otherUser() { return testengine::openDatabase(db().fileName()); }
    qint64 insert(const QString &sql, const QVariantList &params)
    {
        // RETURNING ID yields the new row's ID from the same statement, so sql must be one INSERT
        // without its own RETURNING.
        return db().scalar(sql + " RETURNING ID", params).toLongLong();
    }
    QVariant value(const QString &sql, const QVariantList &params = {}) { return db().scalar(sql, params); }
};

// Types into a line edit as the user would.
void type(QDialog *d, const char *name, const QString &text)
{
    auto *edit = d->findChild<QLineEdit *>(name);
    QVERIFY2(edit, name);
    // Selecting all first makes the keys replace the field's whole text.
    edit->selectAll();
    QTest::keyClicks(edit, text);
}

// Reads the shown text of one column for every row, in grid order.
QStringList gridColumn(QTableView *grid, int column)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, column).data().toString();
    return out;
}

void selectRow(PeopleListForm &list, const QString &name, int nameColumn)
{
    const QStringList names = gridColumn(list.DataGrid, nameColumn);
    const int row = int(names.indexOf(name));
    // indexOf gives -1 when the name is absent, which fails here before any row is selected.
    QVERIFY2(row >= 0, qPrintable(name));
    list.DataGrid->setCurrentIndex(list.DataGrid->model()->index(row, 0));
}

} // namespace

class TestPeopleForms : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase()
    {
        korvel::initCoreResources();
        korvel::initUiResources();
        registerProgramScreens();
    }
    void listsDockFromTheSetupMenu();
    void employeeListShowsActiveOnlyUntilUnchecked();
    void newEmployeeStartsActiveInBaseCurrency_data();
    void newEmployeeStartsActiveInBaseCurrency();
    void editorCancel_data();
    void editorCancel();
    void newEmployeeTypedFieldByField_data();
    void newEmployeeTypedFieldByField();
    void editKeepsRoundingAndShowsRate();
    void rateLettersRefused_data();
    void rateLettersRefused();
    void editOfAnEmployeeGoneMeanwhile();
    void failedPostKeepsTheEditorOpen();
    void deleteEmployee_data();
    void deleteEmployee();
    void newVendorAndItsFaxNumber_data();
    void newVendorAndItsFaxNumber();
    void vendorListActiveOnlyAndDelete();
};

void TestPeopleForms::employeeListShowsActiveOnlyUntilUnchecked()
{
    Company c;
    // An inactive employee, which the list must hide while it shows active ones only.
    c.insert("INSERT INTO Employee (EmpName, Initials, Active, RoundingFlag) VALUES ('Ava Idle', 'AI', 0, 0)", {});
    auto *list = new TSetupEmployeesForm(*c.kv);
    list->show();
    // A QPointer turns null once its widget is deleted, which the final check relies on.
    QPointer<QWidget> guard(list);
    QCOMPARE(list->windowTitle(), QString("Employees"));
    QCOMPARE(list->property("helpContext").toInt(), 32500);
    QVERIFY(list->ActiveCheckBox->isChecked());
    // The sample's two active employees, in name order.
    QCOMPARE(gridColumn(list->DataGrid, 1), QStringList({"Dana Whitcomb", "Marco Reyes"}));
    QCOMPARE(list->DataGrid->model()->headerData(1, Qt::Horizontal).toString(), QString("Employee Name"));

    // Unchecking adds the inactive employee, still in name order.
    list->ActiveCheckBox->click();
    QCOMPARE(gridColumn(list->DataGrid, 1), QStringList({"Ava Idle", "Dana Whitcomb", "Marco Reyes"}));

    // The inactive employee opens in the editor and saves like any other.
    selectRow(*list, "Ava Idle", 1);
    ui::ScopedModalRunner runner([](QDialog *d) {
        type(d, "EmpNameEdit", "Ava Idle-Park");
        d->findChild<QPushButton *>("OkBtn")->click();
        return d->result();
    });
    // The double-click opens the editor on the current row, and the runner renames the employee
    // and presses OK.
    list->DataGridDblClick();
    QCOMPARE(runner.count(), 1);
    QCOMPARE(list->currentRow()->text("EmpName"), QString("Ava Idle-Park"));
    // The edit saves the name and leaves the employee inactive.
    QCOMPARE(c.value("SELECT Active FROM Employee WHERE EmpName = 'Ava Idle-Park'").toInt(), 0);

    QVERIFY(clicks::clickAnchor(list->AdvPanel1, "help"));
    QVERIFY(ui::HelpWindow::instance());
    QCOMPARE(ui::HelpWindow::instance()->context(), 32500);
    ui::HelpWindow::instance()->close();

    QVERIFY(clicks::clickAnchor(list->HTMLabel1, "close"));
    // Closing deletes the list later, so the deferred deletes are flushed before the guard is
    // checked.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
}

void TestPeopleForms::newEmployeeStartsActiveInBaseCurrency_data()
{
    QTest::addColumn<bool>("multiCurrency");
    QTest::addColumn<QString>("phoneLabel");
    QTest::newRow("single currency") << false << "Phone No.:";
    QTest::newRow("multi-currency") << true << "Phone(s):";
}

void TestPeopleForms::newEmployeeStartsActiveInBaseCurrency()
{
    QFETCH(bool, multiCurrency);
    QFETCH(QString, phoneLabel);
    Company c;
    // The company's own settings, which the list reads as they stand when
    // it opens an editor.
    c.db().exec("UPDATE Defaults SET MultiCurrencyFlag = ?", {multiCurrency});
    // The base currency is moved to a new Euro row, so the editor's default must come from the
    // base flag and not from the first currency.
    c.db().exec("UPDATE Currency SET BaseCurrencyFlag = 0");
    c.db().exec("INSERT INTO Currency (Descr, Symbol, ExchangeRate, BaseCurrencyFlag) VALUES ('Euro', 'EUR', 1.1, 1)");
    TSetupEmployeesForm list(*c.kv);
    list.show();
    QString editorClass;
    ui::ScopedModalRunner runner([&](QDialog *d) -> int {
        [&] {
            editorClass = d->metaObject()->className();
            auto *active = d->findChild<QCheckBox *>("ActiveCheckBox");
            auto *rounding = d->findChild<QComboBox *>("RoundingComboBox");
            auto *currency = d->findChild<QComboBox *>("CurrencyComboBox");
            QVERIFY(active->isChecked());
            QCOMPARE(rounding->currentText(), QString("No Rounding"));
            // Ten rounding choices, the last of them "Round to next 8 Hours".
            QCOMPARE(rounding->count(), 10);
            QCOMPARE(rounding->itemText(9), QString("Round to next 8 Hours"));
            QVERIFY(d->findChild<QLineEdit *>("HourlyRateEdit")->text().isEmpty());
            // Only the multi-currency editor has a currency box.
            QCOMPARE(currency != nullptr, multiCurrency);
            if (currency)
                QCOMPARE(currency->currentText(), QString("Euro"));
            QStringList labels;
            for (QLabel *l : d->findChildren<QLabel *>())
                labels << l->text();
            QVERIFY(labels.contains(phoneLabel));
            QCOMPARE(d->windowTitle(), QString("Employee"));
            type(d, "EmpNameEdit", "Nia Brook");
            type(d, "InitialsEdit", "NB");
            d->findChild<QPushButton *>("OkBtn")->click();
        }();
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "new"));
    QCOMPARE(runner.count(), 1);
    // The editor class follows the multi-currency setting read when the list opens it.
    QCOMPARE(editorClass, QString(multiCurrency ? "TXPEditEmployeesWithCurrencyForm" : "TXPEditEmployeesForm"));
    const auto row = c.db().queryOne("SELECT * FROM Employee WHERE EmpName = 'Nia Brook'");
    QVERIFY(row);
    QVERIFY(row->flag("Active"));
    // The new employee gets the DM's base currency ID.
    QCOMPARE(row->integer("DefaultCurrencyId"), qint64(c.kv->BaseCurrencyId));
    QCOMPARE(row->integer("RoundingFlag"), 0);
    // A rate left empty is stored as NULL, not as zero.
    QVERIFY(row->isNull("HourlyRate"));
    QCOMPARE(gridColumn(list.DataGrid, 1), QStringList({"Dana Whitcomb", "Marco Reyes", "Nia Brook"}));
}

void TestPeopleForms::newEmployeeTypedFieldByField_data()
{
    QTest::addColumn<QString>("name");
    // A name with a blank in it: on the Active box the blank would have
    // unchecked it.
    QTest::newRow("name typed after the initials") << "Jo Smith";
    // The blank and all-blank names must both be refused, with a valid name typed afterwards.
    QTest::newRow("name left blank") << "";
    QTest::newRow("name of blanks only") << "   ";
}

void TestPeopleForms::newEmployeeTypedFieldByField()
{
    QFETCH(QString, name);
    Company c;
    TSetupEmployeesForm list(*c.kv);
    list.show();
    ScriptedMessages box;
    QString afterInitials;
    QString focusAfterRefusal;
    bool openAfterRefusal = false;
    ui::ScopedModalRunner runner([&](QDialog *d) -> int {
        [&] {
            d->show();
            QVERIFY(clicks::activate(d));
            QVERIFY(clicks::typeInto(d->findChild<QLineEdit *>("InitialsEdit"), "JS"));
            clicks::tab();
            // Tab after the initials must land on the name field, so the name is typed there and
            // not into the Active box.
            afterInitials = clicks::focused() ? clicks::focused()->objectName() : QString();
            // typeKeys sends the keys to whatever has focus.
            clicks::typeKeys(name);
            QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
            // A non-blank name is accepted by OK, so the refusal steps are skipped.
            if (!name.trimmed().isEmpty())
                return;
            // Refused: the editor stays, the name takes the keys.
            openAfterRefusal = d->isVisible();
            focusAfterRefusal = clicks::focused() ? clicks::focused()->objectName() : QString();
            clicks::typeKeys("Jo Smith");
            QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
        }();
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "new"));
    QCOMPARE(runner.count(), 1);
    QCOMPARE(afterInitials, QString("EmpNameEdit"));
    if (name.trimmed().isEmpty()) {
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.last().text, QString("Please enter the Employee's Name.\nEvery list of employees shows them by name."));
        QVERIFY(openAfterRefusal);
        QCOMPARE(focusAfterRefusal, QString("EmpNameEdit"));
    } else {
        QCOMPARE(box.count(), 0);
    }
    // In every case no employee with an empty or all-blank name is stored.
    QCOMPARE(c.value("SELECT COUNT(*) FROM Employee WHERE TRIM(COALESCE(EmpName, '')) = ''").toInt(), 0);
    const auto row = c.db().queryOne("SELECT * FROM Employee WHERE Initials = 'JS'");
    QVERIFY(row);
    QCOMPARE(row->text("EmpName"), QString("Jo Smith"));
    QVERIFY(row->flag("Active"));
}

void TestPeopleForms::editorCancel_data()
{
    QTest::addColumn<QString>("change");
    QTest::addColumn<bool>("asked");
    QTest::addColumn<int>("answer");
    QTest::addColumn<bool>("closed");
    QTest::newRow("nothing changed") << "" << false << 0 << true;
    // A rounding change alone closes without asking; a name change asks "Discard Changes?" and
    // stays open on No.
    QTest::newRow("rounding alone") << "rounding" << false << 0 << true;
    QTest::newRow("name changed, discard") << "name" << true << int(QMessageBox::Yes) << true;
    QTest::newRow("name changed, keep editing") << "name" << true << int(QMessageBox::No) << false;
}

void TestPeopleForms::editorCancel()
{
    QFETCH(QString, change);
    QFETCH(bool, asked);
    QFETCH(int, answer);
    QFETCH(bool, closed);
    Company c;
    TSetupEmployeesForm list(*c.kv);
    list.show();
    selectRow(list, "Marco Reyes", 1);
    ScriptedMessages box;
    // Queues the table's answer for the discard question, when it is asked.
    box.queue(QMessageBox::StandardButton(answer));
    bool stillOpen = false;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        if (change == "rounding")
            d->findChild<QComboBox *>("RoundingComboBox")->setCurrentIndex(6);
        if (change == "name")
            type(d, "EmpNameEdit", "Marco R.");
        // Closing sets a dialog's result, so a result still at -1 after Cancel means the dialog
        // stayed open.
        d->setResult(-1); // what a dialog that did not close keeps
        d->findChild<QPushButton *>("CancelBtn")->click();
        stillOpen = d->result() == -1;
        if (stillOpen) {
            // When the dialog stayed open, a second Cancel answered Yes closes it so that the
            // runner can return.
            box.queue(QMessageBox::Yes);
            d->findChild<QPushButton *>("CancelBtn")->click();
        }
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "edit"));
    QCOMPARE(stillOpen, !closed);
    QCOMPARE(box.count() > 0, asked);
    if (asked) {
        const ui::MessageShown &q = box.shown().first();
        QCOMPARE(q.text, QString("Discard Changes?"));
        QCOMPARE(q.title, QString("Confirm"));
        QCOMPARE(q.defaultButton, QMessageBox::No);
    }
    // The sample row keeps its name and its rounding flag of -1, so no change was saved in any
    // case.
    QCOMPARE(c.value("SELECT COUNT(*) FROM Employee WHERE EmpName = 'Marco Reyes' AND RoundingFlag = -1").toInt(), 1);
}

void TestPeopleForms::editKeepsRoundingAndShowsRate()
{
    Company c;
    // A rounding flag of 4 must show as "Round to next 1/4 Hour", and 62.5 as 62.50 in the
    // region's format.
    c.db().exec("UPDATE Employee SET RoundingFlag = 4, HourlyRate = 62.5 WHERE EmpName = 'Dana Whitcomb'");
    TSetupEmployeesForm list(*c.kv);
    selectRow(list, "Dana Whitcomb", 1);
    ui::ScopedModalRunner runner([&](QDialog *d) -> int {
        [&] {
            QCOMPARE(d->findChild<QComboBox *>("RoundingComboBox")->currentText(), QString("Round to next 1/4 Hour"));
            QCOMPARE(d->findChild<QLineEdit *>("HourlyRateEdit")->text(), regional("62.50"));
            type(d, "HourlyRateEdit", typedFigure("70.25"));
            d->findChild<QPushButton *>("OkBtn")->click();
        }();
        return d->result();
    });
    list.EditCurrentEmployee();
    const auto row = c.db().queryOne("SELECT RoundingFlag, HourlyRate FROM Employee WHERE EmpName = 'Dana Whitcomb'");
    QCOMPARE(row->integer("RoundingFlag"), 4);
    // The rounding flag stays as it was, and the new rate is stored.
    QCOMPARE(row->real("HourlyRate"), 70.25);
    // The list is back on the employee it edited.
    QCOMPARE(list.currentRow()->text("EmpName"), QString("Dana Whitcomb"));
}

void TestPeopleForms::rateLettersRefused_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("tab"); // leave the field by Tab first, or click OK at once
    QTest::newRow("letters, Tab") << "abc" << true;
    QTest::newRow("letters, OK at once") << "abc" << false;
    QTest::newRow("digits and letters") << "70abc" << true;
    // A group separator where the decimal belongs is refused like letters.
    QTest::newRow("a group separator as a decimal") << typedFigure("70,25") << false;
}

void TestPeopleForms::rateLettersRefused()
{
    QFETCH(QString, typed);
    QFETCH(bool, tab);
    Company c;
    c.db().exec("UPDATE Employee SET HourlyRate = 62.5 WHERE EmpName = 'Dana Whitcomb'");
    TSetupEmployeesForm list(*c.kv);
    selectRow(list, "Dana Whitcomb", 1);
    ScriptedMessages box;
    QStringList said;
    QWidget *focus = nullptr;
    QLineEdit *rate = nullptr;
    // Starts at -1, so the later check for 0 fails if the callback never got this far.
    int resultAfterOk = -1;
    double storedWhileOpen = 0;
    ui::ScopedModalRunner runner([&](QDialog *d) -> int {
        [&] {
            rate = d->findChild<QLineEdit *>("HourlyRateEdit");
            QVERIFY(clicks::activate(d));
            QVERIFY(clicks::typeInto(rate, typed));
            if (tab)
                clicks::tab();
            QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
            resultAfterOk = d->result();
            focus = clicks::focused();
            for (const ui::MessageShown &m : box.shown())
                said << m.text;
            // Read while the dialog is still open, to show that the refused OK saved nothing.
            storedWhileOpen = c.value("SELECT HourlyRate FROM Employee WHERE EmpName = 'Dana Whitcomb'").toDouble();
            // Mended, the rate is taken.
            QVERIFY(clicks::typeInto(rate, typedFigure("70.25")));
            QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
        }();
        return d->result();
    });
    list.EditCurrentEmployee();
    const QString message = InvalidNumberMessage(typed);
    // With Tab the refusal is shown on leaving the field and again on OK; OK at once shows it
    // once.
    QCOMPARE(said, tab ? QStringList({message, message}) : QStringList{message});
    // A result of 0 means that OK did not accept the dialog.
    QCOMPARE(resultAfterOk, 0);
    QCOMPARE(focus, rate);
    QCOMPARE(storedWhileOpen, 62.5);
    QCOMPARE(c.value("SELECT HourlyRate FROM Employee WHERE EmpName = 'Dana Whitcomb'").toDouble(), 70.25);
}

void TestPeopleForms::editOfAnEmployeeGoneMeanwhile()
{
    Company c;
    const qint64 id = c.insert("INSERT INTO Employee (EmpName, Active) VALUES ('Gone Soon', 1)", {});
    TSetupEmployeesForm list(*c.kv);
    selectRow(list, "Gone Soon", 1);
    // The other user deletes the row after the list has loaded it, so the list still shows it.
    c.otherUser()->exec("DELETE FROM Employee WHERE ID = ?", {id});
    ScriptedMessages box;
    ui::ScopedModalRunner runner([](QDialog *d) { return d->result(); });
    list.EditCurrentEmployee();
    // The editor never opens: an error is shown instead, and the list is refreshed without the
    // row.
    QCOMPARE(runner.count(), 0);
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.last().text, QString("Could not find \"Gone Soon\" to edit."));
    QCOMPARE(box.last().title, QString("Error"));
    QVERIFY(!gridColumn(list.DataGrid, 1).contains("Gone Soon"));
}

void TestPeopleForms::failedPostKeepsTheEditorOpen()
{
    Company c;
    TSetupEmployeesForm list(*c.kv);
    selectRow(list, "Marco Reyes", 1);
    QString error;
    bool openAfterFailure = false;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        type(d, "PhoneNoEdit", "555-0101");
        // The other user changes the same row while the editor holds it, so saving conflicts.
        c.otherUser()->exec("UPDATE Employee SET PhoneNo = '555-9999' WHERE EmpName = 'Marco Reyes'");
        try {
            // Calling the OK handler directly lets the test catch the KorvelError that the failed
            // save throws.
            static_cast<PeopleEditForm *>(d)->OkBtnClick();
        } catch (const KorvelError &e) {
            error = QString::fromUtf8(e.what());
        }
        openAfterFailure = d->result() == 0;
        // The user gives up: the other user's number stays.
        ScriptedMessages box;
        // The answer to the discard question that Cancel asks.
        box.queue(QMessageBox::Yes);
        d->findChild<QPushButton *>("CancelBtn")->click();
        return d->result();
    });
    list.EditCurrentEmployee();
    QCOMPARE(error, QString("An error occurred changing this Employee.\r\nThis Employee may already be on file.\r\n"
                            "Or, someone may have already changed it."));
    QVERIFY(openAfterFailure);
    // The other user's number is kept.
    QCOMPARE(c.value("SELECT PhoneNo FROM Employee WHERE EmpName = 'Marco Reyes'").toString(), QString("555-9999"));
}

void TestPeopleForms::deleteEmployee_data()
{
    QTest::addColumn<bool>("timeLog");
    QTest::addColumn<int>("answer");
    QTest::addColumn<QString>("refusal");
    QTest::addColumn<bool>("deleted");
    QTest::newRow("answered No") << false << int(QMessageBox::No) << "" << false;
    QTest::newRow("unused, Yes") << false << int(QMessageBox::Yes) << "" << true;
    // After a Yes, a time log for the employee makes deletion throw an AppError, and the row
    // stays.
    QTest::newRow("with a time log") << true << int(QMessageBox::Yes)
                                     << "There are Time Logs for this Employee.  Cannot delete this Employee." << false;
}

void TestPeopleForms::deleteEmployee()
{
    QFETCH(bool, timeLog);
    QFETCH(int, answer);
    QFETCH(QString, refusal);
    QFETCH(bool, deleted);
    Company c;
    const qint64 id = c.insert("INSERT INTO Employee (EmpName, Active) VALUES ('Ann Temp', 1)", {});
    if (timeLog)
        c.insert("INSERT INTO TimeLog (EmpId, CltId) VALUES (?, 1)", {id});
    TSetupEmployeesForm list(*c.kv);
    list.show();
    selectRow(list, "Ann Temp", 1);
    ScriptedMessages box;
    // The confirmation is asked in every row, with its answer taken from the table.
    box.queue(QMessageBox::StandardButton(answer));
    QString error;
    try {
        QVERIFY(clicks::clickAnchor(list.AdvPanel1, "delete"));
    } catch (const AppError &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.last().text, QString("Delete \"Ann Temp\"?"));
    QCOMPARE(box.last().title, QString("Confirm"));
    QCOMPARE(box.last().defaultButton, QMessageBox::No);
    QCOMPARE(error, refusal);
    QCOMPARE(c.value("SELECT COUNT(*) FROM Employee WHERE ID = ?", {id}).toInt(), deleted ? 0 : 1);
    QCOMPARE(gridColumn(list.DataGrid, 1).contains("Ann Temp"), !deleted);
}

void TestPeopleForms::newVendorAndItsFaxNumber_data()
{
    QTest::addColumn<bool>("multiCurrency");
    QTest::newRow("single currency") << false;
    QTest::newRow("multi-currency") << true;
}

void TestPeopleForms::newVendorAndItsFaxNumber()
{
    QFETCH(bool, multiCurrency);
    Company c;
    // The flag is set on the DM itself here, where the employee test sets it in the Defaults
    // table.
    c.kv->MultiCurrencyFlag = multiCurrency;
    TSetupVendorsForm list(*c.kv);
    list.show();
    QCOMPARE(list.windowTitle(), QString("Vendors"));
    QCOMPARE(list.property("helpContext").toInt(), 32560);
    QString editorClass;
    ui::ScopedModalRunner runner([&](QDialog *d) -> int {
        [&] {
            editorClass = d->metaObject()->className();
            QCOMPARE(d->windowTitle(), QString("Vendor"));
            QVERIFY(d->findChild<QCheckBox *>("ActiveCheckBox")->isChecked());
            // Vendors have no rounding box.
            QVERIFY(!d->findChild<QComboBox *>("RoundingComboBox"));
            QCOMPARE(d->findChild<QComboBox *>("CurrencyComboBox") != nullptr, multiCurrency);
            // The dialog opens on the name: what is typed first is the
            // name, and its blanks leave "Active" alone.
            QVERIFY(QTest::qWaitForWindowActive(d));
            QCOMPARE(clicks::focused(), d->findChild<QWidget *>("VenNameEdit"));
            clicks::typeKeys("Paper Mill Co");
            QVERIFY(d->findChild<QCheckBox *>("ActiveCheckBox")->isChecked());
            // The vendor editor's FaxEdit is stored in BeeperNo, and FaxNo stays empty.
            type(d, "FaxEdit", "555-0147");
            d->findChild<QPushButton *>("OkBtn")->click();
        }();
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(list.AdvPanel1, "new"));
    QCOMPARE(editorClass, QString(multiCurrency ? "TEditVendorsWithCurrencyForm" : "TEditVendorsForm"));
    const auto row = c.db().queryOne("SELECT * FROM Vendors WHERE VenName = 'Paper Mill Co'");
    QVERIFY(row);
    QVERIFY(row->flag("Active"));
    QCOMPARE(row->integer("DefaultCurrencyId"), qint64(c.kv->BaseCurrencyId));
    QCOMPARE(row->text("BeeperNo"), QString("555-0147"));
    QVERIFY(row->text("FaxNo").isEmpty());
}

void TestPeopleForms::vendorListActiveOnlyAndDelete()
{
    Company c;
    const qint64 idle = c.insert("INSERT INTO Vendors (VenName, Active) VALUES ('Idle Supply', 0)", {});
    // An expense for the vendor makes its deletion refused.
    c.insert("INSERT INTO VenExps (VenId) VALUES (?)", {idle});
    TSetupVendorsForm list(*c.kv);
    // Vendor names are in column 0, where employee names are in column 1.
    QCOMPARE(gridColumn(list.DataGrid, 0), QStringList({"Office Outlet Stores", "Tech Depot Computer Supply"}));
    list.ActiveCheckBox->click();
    QCOMPARE(gridColumn(list.DataGrid, 0),
             QStringList({"Idle Supply", "Office Outlet Stores", "Tech Depot Computer Supply"}));

    selectRow(list, "Idle Supply", 0);
    ScriptedMessages box;
    box.queue(QMessageBox::Yes);
    QString error;
    try {
        list.DeleteCurrentVendor();
    } catch (const AppError &e) {
        error = QString::fromUtf8(e.what());
    }
    QCOMPARE(box.last().text, QString("Delete \"Idle Supply\"?"));
    QCOMPARE(error, QString("There are Expenses for this Vendor.  Cannot delete this Vendor."));
    QCOMPARE(c.value("SELECT COUNT(*) FROM Vendors WHERE ID = ?", {idle}).toInt(), 1);
}

void TestPeopleForms::listsDockFromTheSetupMenu()
{
    Company c;
    c.kv->GettingStarted = false;
    c.kv->DefaultView = 3;
    c.kv->DefaultEmpId = false;
    c.kv->MainFormSettings.Top = -1000;
    ScriptedMessages box;
    TMenuForm menu(*c.kv);
    menu.FormActivate();
    menu.show();
    menu.menuCommand("&Employees")->trigger();
    menu.menuCommand("&Vendors")->trigger();
    // Triggering Employees again brings back the same docked list instead of making another, and
    // raises it to the last child of the panel.
    menu.menuCommand("&Employees")->trigger();
    QCOMPARE(box.count(), 0);
    auto *employees = qobject_cast<TSetupEmployeesForm *>(FindFormByClassName("TSetupEmployeesForm"));
    auto *vendors = qobject_cast<TSetupVendorsForm *>(FindFormByClassName("TSetupVendorsForm"));
    QVERIFY(employees && vendors);
    QCOMPARE(employees->parentWidget(), menu.ParentPanel);
    QCOMPARE(menu.ParentPanel->findChildren<TSetupEmployeesForm *>().size(), 1);
    QCOMPARE(menu.ParentPanel->children().last(), employees);
    QCOMPARE(employees->rowCount(), 2);
    QCOMPARE(vendors->rowCount(), 2);
}

QTEST_MAIN(TestPeopleForms)
#include "tst_peopleforms.moc"
