/*
 * Qt Test cases for the entry rules of the setup editors. Required fields left blank are refused
 * one by one, typing stops at each column's width, text already stored longer than its column is
 * kept whole, and a post of over-long text is refused. The Company fixture opens the list form
 * that owns an editor and clicks its New link. The modal editor that opens is handed to a callback
 * through a ScopedModalRunner. The helpers act as a person would: they bring a control's tab page
 * to the front, click it and type keys. Each case also saves a screen picture named after its data
 * row.
 */
#include "Clicks.h"
#include "ClientFormsFixture.h"
#include "InstalledCompany.h"
#include "RegionTyping.h"
#include "ScreenCheck.h"
#include "TestEngine.h"
#include "app/forms/EditCompanyForm.h"
#include "platform/core/Errors.h"
#include "platform/ui/DataBinding.h"
#include "setup/forms/CodeListForms.h"
#include "setup/forms/EditClientsForm.h"
#include "setup/forms/EditContactsForm.h"
#include "setup/forms/PhoneGridWidget.h"
#include "setup/forms/SetupClientsForm.h"
#include "setup/forms/SetupContactsForm.h"
#include "setup/forms/SetupCurrenciesForm.h"
#include "setup/forms/SetupEmployeesForm.h"
#include "setup/forms/SetupJobsForm.h"
#include "setup/forms/SetupScreenContext.h"
#include "setup/forms/SetupVendorsForm.h"

#include <QComboBox>
#include <QLabel>
#include <QLineEdit>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTabWidget>
#include <QTableView>
#include <QtTest>

using ui::ScriptedMessages;

namespace {

// The sample company as the program opens it, its reference lists opened
// on it as the main window opens them.
struct Company : InstalledCompany
{
    // Passes true to InstalledCompany for every case in this file.
    Company() : InstalledCompany(true) {}

    // Opens the list that keeps `editor`'s records, clicks its link for a
    // new one and hands the editor that opens to `work`; the number of
    // editors that opened.
    int openNew(const QString &editor, const std::function<void(QDialog *)> &work)
    {
        // The runner exists only for this call. The editor runs modally inside the link click, so
        // work has finished by the time clickAnchor returns. The returned count lets callers
        // assert that exactly one editor opened. An editor string that matches no branch opens
        // nothing and gives 0.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            work(d);
            return d->result();
        });
        // QVERIFY inside this void lambda returns only from the lambda, so a failed click is
        // recorded and openNew still returns the count.
        const auto click = [](QWidget &list, QLabel *links, const char *anchor) {
            list.show();
            QVERIFY(clicks::clickAnchor(links, anchor));
        };
        // "client, several currencies" also starts with "client". Its "currencies" part turns on
        // MultiCurrencyFlag in both Defaults and kv before the list is built. The data rows expect
        // a PhonesGrid in that editor instead of a PhoneGrid.
        if (editor.startsWith("client")) {
            if (editor.contains("currencies")) {
                db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
                kv.MultiCurrencyFlag = true;
            }
            TSetupClientsForm list(SetupScreenContext::from(kv));
            click(list, list.AdvPanel1, "newclient");
        } else if (editor == "contact") {
            TSetupContactsForm list(SetupScreenContext::from(kv));
            click(list, list.AdvPanel1, "new");
        } else if (editor == "vendor") {
            TSetupVendorsForm list(kv);
            click(list, list.AdvPanel1, "new");
        } else if (editor == "employee") {
            TSetupEmployeesForm list(kv);
            click(list, list.AdvPanel1, "new");
        } else if (editor == "project") {
            TSetupJobsForm list(SetupContext::from(kv), false);
            click(list, list.AdvPanel1, "newproject");
        } else if (editor == "currency") {
            kv.MultiCurrencyFlag = true;
            TSetupCurrenciesForm list(kv);
            click(list, list.HeaderPanel, "new");
        }
        return runner.count();
    }

    // The newest row of `table`.
    std::optional<Record> newest(const QString &table)
    {
        // The table name is spliced into the query, and the highest ID counts as the newest row.
        // An empty table gives an empty optional.
        return db().queryOne(QStringLiteral("SELECT * FROM %1 ORDER BY ID DESC LIMIT 1").arg(table));
    }
    int count(const QString &table) { return scalar(QStringLiteral("SELECT COUNT(*) FROM %1").arg(table)).toInt(); }
};

// The table each editor stores its records in.
QString tableOf(const QString &editor)
{
    // The keys are the editor strings used by the data rows. An unknown key gives an empty
    // QString.
    static const QHash<QString, QString> tables = {
        {"client", "Clients"},    {"client, several currencies", "Clients"},
        {"contact", "Contacts"},  {"vendor", "Vendors"},
        {"employee", "Employee"}, {"project", "Jobs"},
        {"currency", "Currency"}, {"task codes", "TaskCode"},
        {"client types", "CltTypes"}, {"bank accounts", "BankAcct"}};
    return tables.value(editor);
}

// Text of `length` characters that no store trims or reads as a number.
QString longText(int length)
{
    // The 40 characters repeat in a cycle. longText(40) is the string once, longText(41) adds "K",
    // and longText(n).left(w) equals longText(w) for any w up to n, which the width checks rely
    // on.
    const QString letters = QStringLiteral("Korvel-Entry_ABCDEFGHIJKLMNOPQRSTUVWXYZ#");
    QString out;
    for (int i = 0; i < length; ++i)
        out += letters.at(i % letters.size());
    return out;
}

// What a control shows.
QString shown(QWidget *w)
{
    // Any other widget type gives an empty string.
    if (auto *e = qobject_cast<QLineEdit *>(w))
        return e->text();
    if (auto *m = qobject_cast<QPlainTextEdit *>(w))
        return m->toPlainText();
    if (auto *c = qobject_cast<QComboBox *>(w))
        return c->currentText();
    return QString();
}

using clicks::showPageOf;

// Types into a field of the dialog as a person does: its page to the
// front, a click, the keys.
bool typeIn(QDialog *d, const QString &control, const QString &text)
{
    // The control is found by object name. The function fails when the control is missing or its
    // page cannot be brought forward. Combos are set by choosing the item with that text rather
    // than by typing keys.
    auto *w = d->findChild<QWidget *>(control);
    if (!w || !showPageOf(w))
        return false;
    if (auto *combo = qobject_cast<QComboBox *>(w))
        return clicks::chooseItem(combo, text);
    return clicks::typeInto(w, text);
}

// Types a number into the first empty row of a dialog's phone grid, and the
// number the grid shows there then.
QString typePhoneNumber(QDialog *d, const QString &number)
{
    // Two kinds of phone grid are handled. For a PhoneGridWidget, the number goes into the first
    // row whose number is empty. For a QTableView named PhonesGrid, it goes into the last row. The
    // tab after typing commits the cell, so the value returned is what the grid kept. "(not
    // reached)" never equals an expected number, so the comparison fails.
    if (auto *sheet = d->findChild<PhoneGridWidget *>("PhoneGrid")) {
        int row = 0;
        while (!sheet->number(row).isEmpty())
            ++row;
        if (!showPageOf(sheet) || !clicks::clickCell(sheet, row, PhoneGridWidget::NumberCol))
            return "(not reached)";
        clicks::typeKeys(number);
        clicks::tab();
        return sheet->number(row);
    }
    auto *grid = d->findChild<QTableView *>("PhonesGrid");
    const int row = grid->model()->rowCount() - 1;
    if (!showPageOf(grid) || !clicks::clickCell(grid, row, 0))
        return "(not reached)";
    clicks::typeKeys(number);
    clicks::tab();
    return grid->model()->index(row, 0).data().toString();
}

// What a record needs besides the field a test types, so that OK stores it.
void completeRecord(QDialog *d, const QString &editor, const QString &tested)
{
    // The control under test is skipped, so its long text is not overwritten with filler.
    const auto fill = [&](const char *control, const QString &text) {
        if (tested != QLatin1String(control))
            QVERIFY2(typeIn(d, control, text), control);
    };
    if (editor.startsWith("client"))
        fill("CltNameEdit", "Width Test");
    else if (editor == "contact")
        fill("ContactNameEdit", "Width Test");
    else if (editor == "vendor")
        fill("VenNameEdit", "Width Test");
    else if (editor == "employee")
        fill("EmpNameEdit", "Width Test");
    else if (editor == "project") {
        fill("JobNameEdit", "Width Test");
        fill("CltIdCombo", "Harbor Lumber & Supply");
    } else if (editor == "currency") {
        fill("DescrEdit", "Width Test");
        fill("SymbolEdit", "WT");
        fill("ExchangeRateEdit", "2");
    }
}

// What a control refused for its field is given so that the next OK goes on.
QString mending(const QString &control)
{
    // These values satisfy each refused control so the next OK can go on. The rate goes through
    // typedFigure, as figures typed elsewhere in these cases do.
    if (control == "SymbolEdit")
        return "NAL";
    if (control == "ExchangeRateEdit")
        return typedFigure("1.5");
    if (control == "CltIdCombo")
        return "Harbor Lumber & Supply";
    return "Named At Last";
}

// The file name of a picture of the current case.
QString pictureName(const char *what, int step = 0)
{
    // For example, step 2 in the row "project, a name but no client" gives "Refused project, a
    // name but no client 2". Slashes become dashes, so "project P/O" gives "Width project P-O" and
    // the slash cannot split the file path.
    QString name = QStringLiteral("%1 %2").arg(QLatin1String(what), QLatin1String(QTest::currentDataTag()));
    if (step > 0)
        name += QStringLiteral(" %1").arg(step);
    return name.replace(QLatin1Char('/'), QLatin1Char('-'));
}

} // namespace

class TestEditorEntries : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void blankRecordRefused_data();
    void blankRecordRefused();
    void typingStopsAtTheColumnWidth_data();
    void typingStopsAtTheColumnWidth();
    void codeListCellStopsAtTheColumnWidth_data();
    void codeListCellStopsAtTheColumnWidth();
    void companyFieldStopsAtTheColumnWidth_data();
    void companyFieldStopsAtTheColumnWidth();
    void textStoredLongerShowsWholeAndStays();
    void saveRefusesTextLongerThanItsColumn();
};

void TestEditorEntries::blankRecordRefused_data()
{
    // `typed`: "Control=text" typed before the first OK. `refusals`:
    // "Control|message" for each OK refused in turn; after each the refused
    // control is given a value and OK pressed again, until one stores.
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QStringList>("typed");
    QTest::addColumn<QStringList>("refusals");
    const QString client = "CltNameEdit|Please enter the Client's Name.\nEvery list of clients shows them by name.";
    const QString vendor = "VenNameEdit|Please enter the Vendor's Name.\nEvery list of vendors shows them by name.";
    const QString employee =
        "EmpNameEdit|Please enter the Employee's Name.\nEvery list of employees shows them by name.";
    const QString jobName = "JobNameEdit|Please enter the Project Name.\nEvery list of projects shows them by name.";
    const QString jobClient = "CltIdCombo|Please choose the Client of this Project.\n"
                              "Time is logged and invoiced to a project through its client.";
    const QString currencyName =
        "DescrEdit|Please enter the Currency's Description.\nEvery list of currencies shows them by it.";
    const QString currencyCode =
        "SymbolEdit|Please enter the Currency Code.\nThe time-log views show each entry's currency by it.";
    const QString currencyRate = "ExchangeRateEdit|Please enter an Exchange Rate above 0.\n"
                                 "Amounts in this currency are multiplied by it to convert them to your Local "
                                 "Currency (1 for the Local Currency itself).";

    // Each QStringList of refusals is in the order the OKs are refused. "currency, nothing typed"
    // expects name, then code, then rate, each mended before the next OK.
    QTest::newRow("client, nothing typed") << "client" << QStringList{} << QStringList{client};
    QTest::newRow("client, blanks for a name, an address")
        << "client" << QStringList{"CltNameEdit=   ", "Addr1Edit=12 Main Street", "PhoneNoEdit=(802) 555-0199"}
        << QStringList{client};
    const QString contact =
        "ContactNameEdit|Please enter the Contact's Name.\nEvery list of contacts shows them by name.";
    QTest::newRow("contact, nothing typed") << "contact" << QStringList{} << QStringList{contact};
    QTest::newRow("contact, blanks for a name, an e-mail")
        << "contact" << QStringList{"ContactNameEdit=  ", "EMailAddrEdit=ann.lee@example.com"} << QStringList{contact};
    QTest::newRow("vendor, a phone only") << "vendor" << QStringList{"PhoneNo2Edit=(802) 555-0123"}
                                          << QStringList{vendor};
    QTest::newRow("employee, initials only") << "employee" << QStringList{"InitialsEdit=JS"} << QStringList{employee};
    QTest::newRow("project, nothing typed") << "project" << QStringList{} << QStringList{jobName, jobClient};
    QTest::newRow("project, a name but no client")
        << "project" << QStringList{"JobNameEdit=Roof Survey", "RequestedByEdit=Ann Lee"} << QStringList{jobClient};
    QTest::newRow("project, a client but no name")
        << "project" << QStringList{"CltIdCombo=Harbor Lumber & Supply"} << QStringList{jobName};
    QTest::newRow("currency, nothing typed")
        << "currency" << QStringList{} << QStringList{currencyName, currencyCode, currencyRate};
    QTest::newRow("currency, a rate of 0")
        << "currency" << QStringList{"DescrEdit=Swiss Francs", "SymbolEdit=CHF", "ExchangeRateEdit=0"}
        << QStringList{currencyRate};
}

// Each OK in the refusal loop must leave the editor open with exactly one new message. Focus must
// move to the control named in that refusal, every typed control must still show what it showed
// before the first OK, and no row may be stored. The final OK after the loop stores one record.
void TestEditorEntries::blankRecordRefused()
{
    QFETCH(QString, editor);
    QFETCH(QStringList, typed);
    QFETCH(QStringList, refusals);
    Company c;
    const QString table = tableOf(editor);
    const int before = c.count(table);
    ScriptedMessages box;
    QStringList said;
    QStringList focusAfter;
    QStringList keptAfter; // what the typed controls showed at each refusal
    QStringList storedBetween;
    bool openAfterEach = true;
    const int opened = c.openNew(editor, [&](QDialog *d) {
        QVERIFY(clicks::activate(d));
        QStringList shownTyped;
        for (const QString &entry : std::as_const(typed)) {
            // section(0,0) and section(1) split at the first "=" only, so a typed text that itself
            // contains "=" stays whole.
            const QString control = entry.section('=', 0, 0);
            QVERIFY2(typeIn(d, control, entry.section('=', 1)), qPrintable(control));
            // On to the next field, which shows the entry as its field keeps it.
            clicks::tab();
        }
        // This snapshot is taken after the tabs, so "kept" compares against what each field showed
        // once it had taken the entry.
        for (const QString &entry : std::as_const(typed))
            shownTyped << shown(d->findChild<QWidget *>(entry.section('=', 0, 0)));
        for (const QString &refusal : std::as_const(refusals)) {
            const int messages = box.count();
            QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
            openAfterEach = openAfterEach && d->isVisible() && box.count() == messages + 1;
            if (box.count() > messages)
                said << box.last().text;
            screencheck::savePicture(d, pictureName("Refused", said.size()));
            focusAfter << (clicks::focused() ? clicks::focused()->objectName() : QString());
            QStringList kept;
            for (const QString &entry : std::as_const(typed))
                kept << shown(d->findChild<QWidget *>(entry.section('=', 0, 0)));
            keptAfter << (kept == shownTyped ? "kept" : kept.join(" / "));
            storedBetween << QString::number(c.count(table) - before);
            // If an OK closed the editor, nothing more is typed into it. The checks after openNew
            // then report the mismatch.
            if (!d->isVisible())
                return;
            const QString control = refusal.section('|', 0, 0);
            QVERIFY2(typeIn(d, control, mending(control)), qPrintable(control));
        }
        QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
    });
    QCOMPARE(opened, 1);

    QStringList wantSaid, wantFocus;
    for (const QString &refusal : std::as_const(refusals)) {
        wantFocus << refusal.section('|', 0, 0);
        wantSaid << refusal.section('|', 1);
    }
    QCOMPARE(said, wantSaid);
    QVERIFY(openAfterEach);
    QCOMPARE(focusAfter, wantFocus);
    QCOMPARE(keptAfter, QStringList(refusals.size(), "kept"));
    QCOMPARE(storedBetween, QStringList(refusals.size(), "0"));
    QCOMPARE(box.count(), refusals.size());

    // The last OK stored the one record, with what was typed first.
    QCOMPARE(c.count(table), before + 1);
    const std::optional<Record> row = c.newest(table);
    QVERIFY(row);
    // Combos, the rate and all-blank entries are skipped. The rest are compared as typed, for
    // example "12 Main Street" against Addr1.
    for (const QString &entry : std::as_const(typed)) {
        const QString control = entry.section('=', 0, 0);
        if (control.endsWith("Combo") || control == "ExchangeRateEdit" || entry.section('=', 1).trimmed().isEmpty())
            continue;
        const QString field = control.chopped(4); // "Addr1Edit" -> "Addr1"
        QCOMPARE(row->text(field), entry.section('=', 1));
    }
    // The name column is chosen by editor. It must be non-blank, because a name typed as blanks
    // was replaced with "Named At Last" after its refusal.
    const QString name = editor == "project" ? "JobName" : editor == "currency" ? "Descr"
                                                          : editor == "vendor"   ? "VenName"
                                                          : editor == "employee" ? "EmpName"
                                                          : editor == "contact"  ? "ContactName"
                                                                                 : "CltName";
    QVERIFY(!row->text(name).trimmed().isEmpty());
    // A CltID above 0 shows that the chosen client was stored with the project.
    if (editor == "project")
        QVERIFY(row->integer("CltID") > 0);
    if (editor == "currency") {
        QVERIFY(!row->text("Symbol").isEmpty());
        QVERIFY(row->real("ExchangeRate") > 0);
    }
}

void TestEditorEntries::typingStopsAtTheColumnWidth_data()
{
    // `width`: the characters the column holds; 0 for a memo, which takes
    // any length (the text typed is then 150 characters).
    QTest::addColumn<QString>("editor");
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("column");
    // The column is given as Table.Field because control and column names can differ, for example
    // FaxEdit is stored in Vendors.BeeperNo, and phone grids store in CltPhone or ConPhone.
    QTest::newRow("client name") << "client" << "CltNameEdit" << 40 << "Clients.CltName";
    QTest::newRow("client invoice terms") << "client" << "InvoiceTermsPhrase1Edit" << 75
                                          << "Clients.InvoiceTermsPhrase1";
    QTest::newRow("client main phone") << "client" << "PhoneNoEdit" << 40 << "Clients.PhoneNo";
    QTest::newRow("client additional phone") << "client" << "PhoneGrid" << 40 << "CltPhone.PhoneNo";
    QTest::newRow("client additional phone, several currencies")
        << "client, several currencies" << "PhonesGrid" << 40 << "CltPhone.PhoneNo";
    QTest::newRow("client comments") << "client" << "CommentsMemo" << 0 << "Clients.Comments";
    QTest::newRow("contact name") << "contact" << "ContactNameEdit" << 40 << "Contacts.ContactName";
    QTest::newRow("contact additional phone") << "contact" << "PhoneGrid" << 40 << "ConPhone.PhoneNo";
    QTest::newRow("vendor fax") << "vendor" << "FaxEdit" << 40 << "Vendors.BeeperNo";
    QTest::newRow("employee initials") << "employee" << "InitialsEdit" << 3 << "Employee.Initials";
    QTest::newRow("project name") << "project" << "JobNameEdit" << 100 << "Jobs.JobName";
    QTest::newRow("project P/O") << "project" << "CustomerPoNoEdit" << 10 << "Jobs.CustomerPoNo";
    QTest::newRow("currency description") << "currency" << "DescrEdit" << 40 << "Currency.Descr";
    QTest::newRow("currency code") << "currency" << "SymbolEdit" << 5 << "Currency.Symbol";
}

void TestEditorEntries::typingStopsAtTheColumnWidth()
{
    QFETCH(QString, editor);
    QFETCH(QString, control);
    QFETCH(int, width);
    QFETCH(QString, column);
    Company c;
    // The text is seven characters over the width, for example 47 for a width of 40. For a memo it
    // is 150 characters, which must appear whole.
    const QString typed = longText(width > 0 ? width + 7 : 150);
    ScriptedMessages box;
    QString onScreen;
    const int opened = c.openNew(editor, [&](QDialog *d) {
        QVERIFY(clicks::activate(d));
        if (control.endsWith("Grid")) {
            onScreen = typePhoneNumber(d, typed);
        } else {
            QVERIFY(typeIn(d, control, typed));
            onScreen = shown(d->findChild<QWidget *>(control));
        }
        screencheck::savePicture(d, pictureName("Width"));
        // completeRecord fills the other required fields after the picture is taken, so OK stores
        // without a message.
        completeRecord(d, editor, control);
        QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
    });
    QCOMPARE(opened, 1);
    QCOMPARE(box.count(), 0);
    // Typing stopped at the width, and the field stored what it showed.
    QCOMPARE(onScreen, width > 0 ? typed.left(width) : typed);
    // "CltPhone.PhoneNo" splits into the table CltPhone and the field PhoneNo. The newest row of
    // that table must hold exactly what the control showed.
    const QString table = column.section('.', 0, 0);
    const std::optional<Record> row = c.newest(table);
    QVERIFY(row);
    QCOMPARE(row->text(column.section('.', 1)), onScreen);
}

void TestEditorEntries::codeListCellStopsAtTheColumnWidth_data()
{
    QTest::addColumn<QString>("editor");
    QTest::addColumn<int>("width");
    QTest::newRow("task codes") << "task codes" << 25;
    QTest::newRow("bank accounts") << "bank accounts" << 40;
}

void TestEditorEntries::codeListCellStopsAtTheColumnWidth()
{
    QFETCH(QString, editor);
    QFETCH(int, width);
    Company c;
    const SetupContext context = SetupContext::from(c.kv);
    // One TCodeListForm pointer holds whichever sheet is made. Any editor other than task codes or
    // client types gets the bank-accounts sheet.
    std::unique_ptr<TCodeListForm> sheet;
    if (editor == "task codes")
        sheet = std::make_unique<TSetupTaskCodesForm>(context);
    else if (editor == "client types")
        sheet = std::make_unique<TSetupCltTypesForm>(context);
    else
        sheet = std::make_unique<TSetupBankAcctsForm>(context);
    sheet->show();
    QVERIFY(clicks::activate(sheet.get()));
    // The first row with an empty cell in column 1 is the row to type into.
    int row = 0;
    while (!sheet->cellText(row, 1).isEmpty())
        ++row;
    const QString typed = longText(width + 7);
    QVERIFY(clicks::clickCell(sheet->DataGrid, row, 1));
    clicks::typeKeys(typed);
    // The tab commits the cell, so cellText reads what the sheet kept. That must be the first
    // width characters, which is then what the save link stores.
    clicks::tab();
    const QString onScreen = sheet->cellText(row, 1);
    QCOMPARE(onScreen, typed.left(width));
    ScriptedMessages box;
    QVERIFY(clicks::clickAnchor(sheet->AdvPanel1, "save"));
    QCOMPARE(box.count(), 0);
    const QString table = tableOf(editor);
    const QString field = editor == "bank accounts" ? "AcctName" : "Descr";
    QCOMPARE(c.newest(table)->text(field), onScreen);
}

void TestEditorEntries::companyFieldStopsAtTheColumnWidth_data()
{
    QTest::addColumn<QString>("control");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("field");
    QTest::newRow("company name") << "CoNameEdit" << 40 << "CoName";
    QTest::newRow("phone") << "PhoneNoEdit" << 50 << "PhoneNo";
}

void TestEditorEntries::companyFieldStopsAtTheColumnWidth()
{
    QFETCH(QString, control);
    QFETCH(int, width);
    QFETCH(QString, field);
    Company c;
    ScriptedMessages box;
    TEditCompanyForm form(c.kv, 2);
    form.show();
    QVERIFY(clicks::activate(&form));
    auto *edit = form.findChild<QLineEdit *>(control);
    // Only two characters over the width are typed here, for example 42 for CoName's 40.
    const QString typed = longText(width + 2);
    QVERIFY(clicks::typeInto(edit, typed));
    const QString onScreen = edit->text();
    QCOMPARE(onScreen, typed.left(width));
    QVERIFY(clicks::click(form.findChild<QPushButton *>("OkBtn")));
    QCOMPARE(box.count(), 0);
    QCOMPARE(form.result(), int(QDialog::Accepted));
    // The value is read back from the company database by kv.CurrentCompany, not from the
    // fixture's db().
    const QVariant stored = c.kv.CompanyDatabase.db().scalar(
        QStringLiteral("SELECT %1 FROM Company WHERE ID = ?").arg(field), {c.kv.CurrentCompany});
    QCOMPARE(stored.toString(), onScreen);
    // What every heading and the title bar print.
    if (field == "CoName")
        QCOMPARE(c.kv.CoName, onScreen);
}

void TestEditorEntries::textStoredLongerShowsWholeAndStays()
{
    // A name stored longer than its column by other means (another program,
    // an old file): the editor shows it whole, and saving another change
    // leaves it as it is.
    Company c;
    const QString longName = longText(46);
    c.db().exec("UPDATE Clients SET CltName = ? WHERE ID = 1", {longName});
    ScriptedMessages box;
    QString onScreen;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        // The checks sit in an immediately called void lambda so that a failed QVERIFY cannot
        // return from the runner lambda, which must return an int.
        [&] {
            QVERIFY(clicks::activate(d));
            onScreen = d->findChild<QLineEdit *>("CltNameEdit")->text();
            QVERIFY(typeIn(d, "Addr3Edit", "Rear Entrance"));
            QVERIFY(clicks::click(d->findChild<QPushButton *>("OkBtn")));
        }();
        return d->result();
    });
    TSetupClientsForm list(SetupScreenContext::from(c.kv));
    list.show();
    // ReopenClients(1) followed by EditCurrentClient opens the editor on client 1 directly,
    // without a link.
    list.ReopenClients(1);
    list.EditCurrentClient();
    QCOMPARE(runner.count(), 1);
    QCOMPARE(box.count(), 0);
    QCOMPARE(onScreen, longName);
    const auto row = c.db().queryOne("SELECT CltName, Addr3 FROM Clients WHERE ID = 1");
    QCOMPARE(row->text("CltName"), longName);
    QCOMPARE(row->text("Addr3"), QString("Rear Entrance"));
}

void TestEditorEntries::saveRefusesTextLongerThanItsColumn()
{
    // A path other than typing (a program step, a paste the field did not
    // see) meets the save: refused with a word, nothing cut, nothing stored.
    Company c;
    // TSetupDM's VendorsTbl is driven without any editor. Append starts a new row in its buffer,
    // and Addr1 gets 41 characters against the 40 the message names.
    TSetupDM dm(c.kv);
    const int before = c.count("Vendors");
    dm.VendorsTbl.Append();
    dm.VendorsTbl.buffer().setValue("VenName", "Northern Supply");
    dm.VendorsTbl.buffer().setValue("Addr1", longText(41));
    QString field, message;
    // Post is expected to throw EntryRefusedError carrying the field and the message. The message
    // quotes the first 40 characters followed by "...", which equals longText(40).
    try {
        dm.VendorsTbl.Post();
    } catch (const EntryRefusedError &e) {
        field = e.field();
        message = e.message();
    }
    QCOMPARE(field, QString("Addr1"));
    QCOMPARE(message, "\"" + longText(40) + "...\" is longer than the 40 characters this entry can hold, "
                                            "so nothing was saved.\nPlease shorten it.");
    QCOMPARE(c.count("Vendors"), before);
    // The row is still being added, with what it was given.
    QVERIFY(dm.VendorsTbl.isEditing());
    QCOMPARE(dm.VendorsTbl.buffer().text("Addr1"), longText(41));
    // With the row still being added and its buffer intact, cutting Addr1 to exactly 40 characters
    // lets the second Post store it.
    dm.VendorsTbl.buffer().setValue("Addr1", longText(40));
    dm.VendorsTbl.Post();
    QCOMPARE(c.newest("Vendors")->text("Addr1"), longText(40));
}

QTEST_MAIN(TestEditorEntries)
#include "tst_editorentries.moc"
