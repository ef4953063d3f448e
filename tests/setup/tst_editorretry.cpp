/*
 * Checks that every reference-data record editor survives a failed save: each case in cases() is
 * run once with the engine refusing the row and once with another connection holding the write.
 * t.open opens the editor, and the ScopedModalRunner hands the modal dialog to the work lambda.
 * That lambda types the case's before steps and presses OK while the failure is active, then
 * records what the dialog and the table show. It then ends the failure, types the after steps and
 * presses OK again. The test then checks the stored rows, the row count and the one message shown.
 */
#include "TestEngine.h"
#include "Clicks.h"
#include "InstalledCompany.h"
#include "RegionTyping.h"
#include "platform/db/Schema.h"
#include "platform/ui/ModalRunner.h"
#include "setup/forms/EditBankAcctWithCurrencyForm.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/EditJobsCommentsForm.h"
#include "setup/forms/EditJobsWithCurrencyForm.h"
#include "setup/forms/EditVendorsForm.h"
#include "setup/forms/SelectInvoiceFormatForm.h"
#include "setup/forms/SetupCurrencyForm.h"
#include "setup/forms/SetupInvoiceTermsForm.h"
#include "setup/forms/XPEditEmployeesForm.h"

#include <QAbstractButton>
#include <QApplication>
#include <QComboBox>
#include <QLineEdit>
#include <QTabWidget>
#include <QtTest>

#include <functional>
#include <memory>
#include <optional>

// Every record editor of the reference data: a save that fails keeps the
// dialog open with what was typed, and OK again stores all of it, once.
namespace {

// One thing a user does in the dialog: types into a field, clicks a button
// (no text) or opens a page ("tab:" and its caption).
struct Step
{
    // Object name of the widget to act on, or "tab:" followed by a page caption.
    QString widget;
    // Text to type or the combo item to choose; empty for buttons and tabs.
    QString text;
};

// One editor under test, with its table, how to open it, the two rounds of steps and what must be
// stored.
struct EditorCase
{
    QString table;
    // True when the editor inserts a row. The refusing trigger then fires on INSERT instead of
    // UPDATE, and the row count must grow by exactly one.
    bool adding = false;
    // Opens the editor; the call blocks in the modal dialog that the runner drives.
    std::function<void(InstalledCompany &)> open;
    QVector<Step> before; // done before the OK that fails
    QVector<Step> after;  // done before OK again
    // Must return nothing after the failed OK and exactly the stored list after the second OK.
    QString storedSql;    // each row once, after the second OK
    QStringList stored;
    // Run before rows are counted, so the count and the empty-after-failure check see its effect.
    QString prepare = {}; // run on the company first
};

// Returns the lowest ID in the table and writes that row's nameField into *name. The result of
// queryOne is dereferenced without a check, so the table must hold at least one row.
qint64 firstId(InstalledCompany &c, const QString &table, QString *name, const QString &nameField)
{
    // table and nameField are pasted into the SQL text, so they must be plain identifiers.
    const Record r = *c.db().queryOne(QString("SELECT ID, %1 FROM %2 ORDER BY ID LIMIT 1").arg(nameField, table));
    *name = r.text(nameField);
    return r.integer("ID");
}

// Built once as a function-local static. QMap keeps the keys sorted, so data rows come out in
// alphabetical order of case name.
const QMap<QString, EditorCase> &cases()
{
    // Each value follows EditorCase field order: table, adding, open, before, after, storedSql,
    // stored and an optional prepare.
    static const QMap<QString, EditorCase> all = {
        {"new employee",
         {"Employee", true, [](InstalledCompany &c) { TXPEditEmployeesForm(c.kv).NewEmployee(); },
          {{"InitialsEdit", "WF"}, {"EmpNameEdit", "Wendy Fuller"}},
          {{"EmpNameEdit", "Wendy Fuller-Ames"}},
          "SELECT Initials || '|' || EmpName FROM Employee WHERE Initials = 'WF'",
          {"WF|Wendy Fuller-Ames"}}},
        {"employee, multi-currency",
         {"Employee", false,
          [](InstalledCompany &c) {
              QString name;
              const qint64 id = firstId(c, "Employee", &name, "EmpName");
              TXPEditEmployeesWithCurrencyForm(c.kv).EditEmployee(id, name);
          },
          {{"EmpNameEdit", "Marco A. Reyes"}},
          {{"PhoneNoEdit", "555-0161"}},
          "SELECT EmpName || '|' || PhoneNo FROM Employee WHERE EmpName = 'Marco A. Reyes'",
          {"Marco A. Reyes|555-0161"}}},
        {"new vendor",
         {"Vendors", true, [](InstalledCompany &c) { TEditVendorsForm(c.kv).NewVendor(); },
          {{"VenNameEdit", "Quarry Supply"}, {"FaxEdit", "555-0100"}},
          {{"FaxEdit", "555-0199"}},
          "SELECT VenName || '|' || BeeperNo FROM Vendors WHERE VenName = 'Quarry Supply'",
          {"Quarry Supply|555-0199"}}},
        {"vendor, multi-currency",
         {"Vendors", false,
          [](InstalledCompany &c) {
              QString name;
              const qint64 id = firstId(c, "Vendors", &name, "VenName");
              TEditVendorsWithCurrencyForm(c.kv).EditVendor(id, name);
          },
          {{"VenNameEdit", "Renamed Vendor"}},
          {{"CellNoEdit", "555-0177"}},
          "SELECT VenName || '|' || CellNo FROM Vendors WHERE VenName = 'Renamed Vendor'",
          {"Renamed Vendor|555-0177"}}},
        {"new project with notes",
         {"Jobs", true,
          [](InstalledCompany &c) { TEditJobsWithCurrencyForm(SetupContext::from(c.kv), false).NewProject(); },
          {{"JobNameEdit", "Roof Survey"},
           {"CltIdCombo", "Harbor Lumber & Supply"},
           {"tab:Comments", ""},
           {"CommentsMemo", "First visit."}},
          {{"CommentsMemo", "First visit; second booked."}},
          "SELECT JobName || '|' || Comments FROM Jobs WHERE JobName = 'Roof Survey'",
          {"Roof Survey|First visit; second booked."}}},
        {"project notes",
         {"Jobs", false,
          [](InstalledCompany &c) {
              // EditJobNotes takes an int, so the 64-bit ID is narrowed here.
              QString name;
              const qint64 id = firstId(c, "Jobs", &name, "JobName");
              TEditJobsCommentsForm(SetupContext::from(c.kv)).EditJobNotes(int(id), name);
          },
          {{"CommentsMemo", "Called."}},
          {{"CommentsMemo", "Called twice."}},
          "SELECT Comments FROM Jobs WHERE Comments LIKE 'Called%'",
          {"Called twice."}}},
        {"new currency",
         {"Currency", true, [](InstalledCompany &c) { TEditCurrencyForm(c.kv).NewCurrency(); },
          {{"DescrEdit", "Euro"}, {"SymbolEdit", "EUR"}, {"ExchangeRateEdit", typedFigure("1.10000000")}},
          {{"InvDescrEdit", "Euros"}},
          "SELECT Descr || '|' || Symbol || '|' || InvDescr FROM Currency WHERE Symbol = 'EUR'",
          {"Euro|EUR|Euros"}}},
        {"currency information",
         {"Currency", false,
          [](InstalledCompany &c) {
              // Both these forms run through ui::execModal, so the runner catches them like the
              // editors opened by the other cases.
              TSetupCurrencyForm form(c.kv);
              ui::execModal(&form);
          },
          {{"DescrEdit", "Dollars"}},
          {{"SymbolEdit", "USD"}},
          "SELECT Descr || '|' || Symbol FROM Currency WHERE Descr = 'Dollars'",
          {"Dollars|USD"}}},
        {"new bank account",
         {"BankAcct", true, [](InstalledCompany &c) { TEditBankAcctWithCurrencyForm(c.kv).NewAccount(); },
          {{"AcctNameEdit", "Reserve"}},
          {{"AcctNameEdit", "Reserve Account"}},
          "SELECT AcctName FROM BankAcct WHERE AcctName LIKE 'Reserve%'",
          {"Reserve Account"}}},
        {"invoice terms",
         {"Defaults", false,
          [](InstalledCompany &c) {
              TSetupInvoiceTermsForm form(c.kv);
              ui::execModal(&form);
          },
          {{"Terms1Edit", "Net 15"}},
          {{"Terms2Edit", "Thank you."}},
          "SELECT InvoiceTermsPhrase1 || '|' || InvoiceTermsPhrase2 FROM Defaults WHERE InvoiceTermsPhrase1 = 'Net 15'",
          {"Net 15|Thank you."}}},
        {"invoice format",
         {"Defaults", false,
          [](InstalledCompany &c) {
              // prepare sets every InvoiceType to 0 first, so the query finds no row until the
              // second OK stores the chosen format, expected as 2.
              TSelectInvoiceFormatForm form(c.kv);
              ui::execModal(&form);
          },
          {{"RecapRadioBtn", ""}},
          {{"ColumnLinesRadioBtn", ""}},
          "SELECT InvoiceType FROM Defaults WHERE InvoiceType <> 0",
          {"2"},
          "UPDATE Defaults SET InvoiceType = 0"}},
    };
    return all;
}

// Performs one Step and returns false when it cannot, so the caller's QVERIFY2 can name the
// widget. Buttons are checked before combos, and anything else is typed into.
bool doStep(QDialog *d, const Step &step)
{
    // mid(4) drops the "tab:" prefix. The first QTabWidget in the dialog is the one used.
    if (step.widget.startsWith("tab:"))
        return clicks::clickTab(d->findChild<QTabWidget *>(), step.widget.mid(4));
    QWidget *w = d->findChild<QWidget *>(step.widget);
    if (!w) {
        qWarning("no %s", qPrintable(step.widget));
        return false;
    }
    if (qobject_cast<QAbstractButton *>(w))
        return clicks::click(w);
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return clicks::chooseItem(combo, step.text);
    return clicks::typeInto(w, step.text);
}

} // namespace

class TestEditorRetry : public QObject
{
    Q_OBJECT
private slots:
    void failedSaveKeepsTheDialogAndOkAgainStoresOnce_data();
    void failedSaveKeepsTheDialogAndOkAgainStoresOnce();
};

void TestEditorRetry::failedSaveKeepsTheDialogAndOkAgainStoresOnce_data()
{
    QTest::addColumn<QString>("name");
    // "refused": the engine refuses the row; "busy": another program holds
    // the company's data for a write of its own past the wait for it.
    QTest::addColumn<QString>("failure");
    // Row names are "<case>, <failure>". Every refused row comes before every busy row.
    for (const char *failure : {"refused", "busy"})
        for (auto it = cases().cbegin(); it != cases().cend(); ++it)
            QTest::newRow(qPrintable(it.key() + ", " + failure)) << it.key() << QString(failure);
}

void TestEditorRetry::failedSaveKeepsTheDialogAndOkAgainStoresOnce()
{
    QFETCH(QString, name);
    QFETCH(QString, failure);
    const EditorCase &t = cases()[name];
    // The true argument is passed on to the company fixture unchanged.
    InstalledCompany c(true);
    if (!t.prepare.isEmpty())
        c.db().exec(t.prepare);
    // Counted after prepare has run, so the final check compares against the state the editor
    // started from.
    const qint64 rows = c.scalar("SELECT COUNT(*) FROM " + t.table).toLongLong();
    const bool busy = failure == "busy";
    // Another program in the middle of a write: on a file it holds the
    // file's write lock, on a server the company's write lock and the table.
    std::unique_ptr<db::Database> other;
    // Optional so the transaction exists only in the busy case and can be ended on demand, before
    // the test finishes.
    std::optional<db::Transaction> writing;
    // A second connection to the same company opens a transaction. On a server it also takes an
    // exclusive table lock, so the editor's write has to wait and then fail.
    if (busy) {
        other = testengine::openDatabase(c.db().fileName());
        writing.emplace(*other);
        if (other->isServer())
            other->exec(QString("LOCK TABLE %1 IN EXCLUSIVE MODE").arg(db::quoteIdentifier(t.table)));
    } else {
        // In the refused case, a trigger named Refused rejects the editor's INSERT or UPDATE on
        // the case's table.
        testengine::addFailingTrigger(c.db(), "Refused",
                                      QString("BEFORE %1 ON %2").arg(t.adding ? "INSERT" : "UPDATE", t.table), {},
                                      "refused");
    }
    // Ends the failure between the two OKs. The transaction is reset before the connection it was
    // opened on.
    const auto endFailure = [&] {
        if (busy) {
            writing.reset();
            other.reset();
        } else {
            testengine::dropTrigger(c.db(), "Refused", t.table);
        }
    };
    ui::ScriptedMessages box;
    int shown = 0;
    bool openAfterFailure = false;
    QStringList storedAfterFailure;
    // A failing QVERIFY inside this lambda returns from it early, so shown and openAfterFailure
    // carry the outcome back to the test body.
    const auto work = [&](QDialog *d) {
        ++shown;
        d->show();
        QApplication::setActiveWindow(d);
        QVERIFY(QTest::qWaitForWindowActive(d));
        for (const Step &s : t.before)
            QVERIFY2(doStep(d, s), qPrintable(s.widget));
        QVERIFY(clicks::clickChild(d, "OkBtn"));
        // The dialog counts as kept open only if it is still visible, was not accepted (result 0)
        // and exactly one error message was shown.
        openAfterFailure = d->isVisible() && d->result() == 0 && box.count() == 1
                        && box.last().icon == ui::MsgIcon::Error;
        // What was typed is still on the screen.
        for (const Step &s : t.before) {
            // Only line edits are compared. Combos, tab steps and memos are skipped by the cast.
            if (auto *e = d->findChild<QLineEdit *>(s.widget))
                QCOMPARE(e->text(), s.text);
        }
        // Read while the failure is still active, so any row written by the failed OK shows up
        // here.
        for (const Record &r : c.db().query(t.storedSql))
            storedAfterFailure << r.value(0).toString();
        endFailure();
        for (const Step &s : t.after)
            QVERIFY2(doStep(d, s), qPrintable(s.widget));
        QVERIFY(clicks::clickChild(d, "OkBtn"));
    };
    ui::ScopedModalRunner runner([&](QDialog *d) {
        work(d);
        // The runner gets back whatever result the second OK left on the dialog.
        return d->result();
    });
    t.open(c);
    // One dialog only: the failed OK must not close the editor and reopen a new one.
    QCOMPARE(shown, 1);
    QVERIFY(openAfterFailure);
    QCOMPARE(storedAfterFailure, QStringList());
    QCOMPARE(box.count(), 1);
    if (busy) {
        // What happened and what to do, in the program's words.
        const QString text = box.last().text;
        QVERIFY2(text.contains("could not be saved: another program is writing to it at this moment (on this "
                               "computer or another one). Wait a moment, then try again."),
                 qPrintable(text));
        // The message must name where the data lives (the server's display name, or the database
        // file) and hide the engine's own wording.
        QVERIFY2(text.contains(c.db().isServer() ? c.env.server().displayName() : c.db().fileName()), qPrintable(text));
        for (const char *engine : {"locked", "lock timeout", "canceling statement"})
            QVERIFY2(!text.contains(engine), qPrintable(text));
    }
    QStringList stored;
    for (const Record &r : c.db().query(t.storedSql))
        stored << r.value(0).toString();
    QCOMPARE(stored, t.stored);
    // Exactly one new row for adding editors and none for editing ones, so a retry that saved
    // twice fails here.
    QCOMPARE(c.scalar("SELECT COUNT(*) FROM " + t.table).toLongLong(), rows + (t.adding ? 1 : 0));
}

QTEST_MAIN(TestEditorRetry)
#include "tst_editorretry.moc"

