/*
 * Drives the program's screens and data modules through scenarios where an action must be refused,
 * and checks three things for each: the exact words shown, the control that has the focus
 * afterwards, and that nothing was written. Each scenario helper builds its own setting (the
 * installed sample, a setup company or an invoice fixture), acts through clicks while a
 * ScriptedMessages box records every message and answers the questions queued on it, and returns
 * an Outcome. refusalSaysWhatToDo picks the helper from the row's scenario string, builds the
 * expected words, and compares them with what was said. It then checks that no engine wording
 * leaked, checks the focus where one is named, and checks nothingWritten. Rows marked filesOnly
 * are skipped on a server engine.
 */
#include "SampleCompany.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "../billing/InvoiceFixture.h"
#include "../setup/SetupTestCompany.h"

#include "app/CompanyDM.h"
#include "app/DataFiles.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/forms/EditCompanyForm.h"
#include "app/forms/ScreenRegistry.h"
#include "billing/forms/NewCltDepositForm.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/UiResources.h"
#include "setup/forms/EditJobsWithCurrencyForm.h"
#include "shell/MenuForm.h"

#include <QComboBox>
#include <QDir>
#include <QLineEdit>
#include <QPushButton>
#include <QtTest>

using ui::ScriptedMessages;

// What a person is told when something cannot be done, met through the
// screen they use: the program's words with what to do, the focus where
// the mending goes, and nothing written (a file refused stays as it was,
// byte for byte).
class TestFailureWords : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void refusalSaysWhatToDo_data();
    void refusalSaysWhatToDo();
};

namespace {

// The sample's company name as it appears in the expected messages; it must match the name the
// installed sample carries, or the comparisons fail.
const QString kCompany = QStringLiteral("Harbor Light Consulting");

// What a scenario left: what was said (every message, in order), the
// control that had the focus after it, and whether it wrote nothing.
struct Outcome
{
    // One entry per message, in order; in the no-company scenario, one entry per menu command,
    // holding that command's messages joined with " | ".
    QStringList said;
    // Empty when no widget has the focus.
    QString focus;
    // Starts false, so a helper that never proves nothing was written fails the final check.
    bool nothingWritten = false;
};

QStringList texts(const ScriptedMessages &box)
{
    QStringList out;
    for (const ui::MessageShown &m : box.shown())
        out << m.text;
    return out;
}

// A null focus gives an empty name, so the focus comparison fails instead of crashing.
QString focusName()
{
    QWidget *w = clicks::focused();
    return w ? w->objectName() : QString();
}

// The folder's files with their sizes and contents.
QMap<QString, QByteArray> filesOf(const QString &folder)
{
    QMap<QString, QByteArray> out;
    // A snapshot of the whole folder keyed by file name: an added, removed or changed file makes
    // two snapshots differ, and a file that cannot be read still appears, with placeholder bytes.
    for (const QFileInfo &f : QDir(folder).entryInfoList(QDir::Files | QDir::Hidden)) {
        QFile file(f.filePath());
        out.insert(f.fileName(), file.open(QIODevice::ReadOnly) ? file.readAll() : QByteArray("(unreadable)"));
    }
    return out;
}

// The sample company as the program makes it, as the only company.
std::unique_ptr<TestEnv> sampleInstall()
{
    // The environment is returned so that it lives as long as the scenario; kv here is local, so
    // each scenario opens its own TKVAcctDM on the installed company.
    auto env = std::make_unique<TestEnv>();
    TKVAcctDM kv;
    installFirstCompany(kv, true);
    return env;
}

// Edit Current Company Info. as a person uses it: the Data Path typed,
// OK; the dialog then cancelled (Yes to "Discard Changes?").
Outcome typeDataPath(TKVAcctDM &kv, const QString &path)
{
    kv.GettingStarted = false; // the sample's page would lock the Data Path
    Outcome o;
    ScriptedMessages box;
    TEditCompanyForm form(kv, 2);
    form.show();
    // QVERIFY returns from the function it is in; wrapped in this lambda, a failed step leaves
    // only the lambda, so the outcome is still gathered and the form still cancelled.
    [&] {
        QVERIFY(clicks::activate(&form));
        QVERIFY(clicks::typeInto(form.findChild<QLineEdit *>("DataFolderNameEdit"), path));
        QVERIFY(clicks::clickChild(&form, "OkBtn"));
    }();
    // Read right after OK, before the cancel below adds its own question to the box.
    o.said = texts(box);
    o.focus = focusName();
    // A refused OK leaves the form open; Yes is queued for the "Discard Changes?" that reject
    // raises. An accepted OK has already closed it.
    if (form.isVisible()) {
        box.queue(QMessageBox::Yes);
        form.reject();
    }
    return o;
}

// A folder of the program's home holding a KorvelData.db of `bytes`.
QString folderWithDataFile(const TestEnv &env, const QByteArray &bytes)
{
    // Always the same folder under the environment; mkpath succeeds if it already exists.
    const QString folder = env.path("Restored");
    QDir().mkpath(folder);
    QFile file(datafiles::companyDataFile(folder));
    // With empty bytes this leaves a file of 0 bytes, which is the empty-file scenario.
    if (file.open(QIODevice::WriteOnly))
        file.write(bytes);
    return folder;
}

Outcome dataPathOntoAFileThatIsNoCompanys(const QByteArray &bytes, QString *expected)
{
    auto env = sampleInstall();
    TKVAcctDM kv;
    // Taken before anything is typed, so that both the expected message and the final check name
    // the Data Path as it was.
    const QString before = kv.DataFolderName;
    const QString folder = folderWithDataFile(*env, bytes);
    const auto filesBefore = filesOf(folder);
    Outcome o = typeDataPath(kv, QDir::toNativeSeparators(folder));
    *expected = QString("The file %1 %2. It was left untouched, and the Data Path of %3 stays %4.\r\n\r\n"
                        "Type the folder that holds the company's data, or put a good copy of KorvelData.db in that "
                        "folder (from the company's Backup folder or your own backups) and try again.")
                    .arg(QDir::toNativeSeparators(datafiles::companyDataFile(folder)),
                         bytes.isEmpty() ? "is empty (0 bytes)" : "is damaged or is not company data", kCompany,
                         QDir::toNativeSeparators(before));
    // Four things must hold: the folder's files are unchanged byte for byte, the Data Path in
    // memory is unchanged, the stored record of company 1 (read through a fresh TKVAcctDM) is
    // unchanged, and the company is still open.
    o.nothingWritten = filesOf(folder) == filesBefore && kv.DataFolderName == before
                       && TKVAcctDM().CompanyRecord(1)->text("DataFolderName") == before && kv.CompanyIsOpen();
    return o;
}

Outcome emptyCompanyFileAtTheStart(QString *expected)
{
    auto env = sampleInstall();
    const QString file = datafiles::companyDataFile(env->path("Data1"));
    // Truncated in place, and the write-ahead log and shared-memory files beside it are removed so
    // that no content can be recovered from them; the engine meets a truly empty file.
    QFile(file).resize(0);
    QFile::remove(file + "-wal");
    QFile::remove(file + "-shm");
    const auto filesBefore = filesOf(env->path("Data1"));
    Outcome o;
    TKVAcctDM kv; // the start: its message is the program's first box
    o.said << kv.StartupError;
    *expected = QString("The data of %1 could not be read from the file %2.\r\nThe file is empty (0 bytes). It was "
                        "left untouched.\r\n\r\nPut back a copy of this file from the company's Backup folder or "
                        "from your own backups, then open the company again.")
                    .arg(kCompany, QDir::toNativeSeparators(file));
    // The company must not be open, and the file must still be 0 bytes, with the rest of the
    // folder unchanged.
    o.nothingWritten = !kv.CompanyIsOpen() && filesOf(env->path("Data1")) == filesBefore
                       && QFileInfo(file).size() == 0;
    return o;
}

// The company's data gone before the start (a disk not connected, a schema
// taken away): the start says so, and then every command that needs the
// company says that none is open and how to open one.
Outcome commandsWithNoCompanyOpen()
{
    auto env = sampleInstall();
    // On a server the company's schema is renamed out of the way; on files, the data folder is
    // renamed.
    const bool server = env->onServer();
    const QString data = env->path("Data1");
    if (server)
        env->openCompany(1)->exec("ALTER SCHEMA company_1 RENAME TO company_1_aside");
    else
        QDir().rename(data, data + "-aside");
    ScriptedMessages box;
    // Modal dialogs opened while this lives go to the callback instead of waiting for a person;
    // returning the dialog's current result lets each command finish without input.
    ui::ScopedModalRunner runner([](QDialog *d) { return d->result(); });
    auto kv = std::make_unique<TKVAcctDM>();
    kv->GettingStarted = false;
    kv->DefaultView = 3;
    Outcome o;
    // The menu is driven only when the start reported an error and no company is open; otherwise
    // said stays empty and the comparison fails.
    if (!kv->StartupError.isEmpty() && !kv->CompanyIsOpen()) {
        TMenuForm menu(*kv);
        menu.show();
        for (const char *command : {"&Clients", "&Projects", "&Employees"}) {
            // Cleared for each command, so each entry holds only what that command said.
            box.clear();
            if (QAction *a = menu.menuCommand(QString::fromLatin1(command)))
                a->trigger();
            o.said << texts(box).join(" | ");
        }
        menu.close();
    }
    // Three equal entries collapse into one, so the single expected text matches only if all three
    // commands said the same thing.
    o.said.removeDuplicates();
    // Nothing made where the data was: no new file, no new schema.
    if (server) {
        // Opening company 1 must fail; if the schema had been made again, the open succeeds and
        // nothingWritten stays false.
        try {
            env->openCompany(1);
        } catch (const KorvelError &) {
            o.nothingWritten = true;
        }
    } else {
        // The original folder must not have been made again.
        o.nothingWritten = !QFileInfo::exists(data);
    }
    return o;
}

Outcome projectBudgets(const QString &billing, const QString &expenses, QString *stays)
{
    SetupTestCompany c;
    // The number of projects before the dialog, compared at the end.
    const qint64 projects = c.db().scalar("SELECT count(*) FROM Jobs").toLongLong();
    Outcome o;
    TEditJobsWithCurrencyForm dialog(c.context(), false);
    ScriptedMessages box;
    // NewProject shows the dialog modally, so the whole person-side scenario runs inside this
    // callback, which ends by cancelling and returns the dialog's result.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *f = qobject_cast<TEditJobsWithCurrencyForm *>(d);
        [&] {
            QVERIFY(clicks::activate(f));
            QVERIFY(clicks::typeInto(f->JobNameEdit, "Harbor Bridge"));
            QVERIFY(clicks::clickTab(f->findChild<QTabWidget *>(), "Billing"));
            QVERIFY(clicks::typeInto(f->BillingAmtEdit, billing));
            // Tab leaves the field as a person would; the refusal and the focus are read only
            // after this step.
            clicks::tab();
            if (!expenses.isEmpty()) {
                QVERIFY(clicks::typeInto(f->ExpenseAmtEdit, expenses));
                clicks::tab();
            }
        }();
        // Read before Cancel adds "Discard Changes?" to the box.
        o.said = texts(box);
        o.focus = focusName();
        *stays = qobject_cast<QLineEdit *>(clicks::focused()) ? qobject_cast<QLineEdit *>(clicks::focused())->text()
                                                              : QString();
        box.queue(QMessageBox::Yes); // "Discard Changes?"
        f->CancelBtnClick();
        return d->result();
    });
    dialog.NewProject();
    // Any project added would raise the count.
    o.nothingWritten = c.db().scalar("SELECT count(*) FROM Jobs").toLongLong() == projects;
    return o;
}

// Two checks of one client put on account through the Client Payment
// dialog: the second would take the client's balance past the limit.
Outcome secondCheckOfTheSameClient()
{
    InvoiceFixture f;
    const QString client = "Whitfield & Kerr CPAs";
    const QString amount = typedFigure("900,000,000,000,000.00");
    // Enters one check through the dialog; with no Outcome (the first check) nothing is recorded.
    const auto enter = [&](ScriptedMessages &box, Outcome *o) {
        TNewCltDepositForm form(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
        form.show();
        [&] {
            QVERIFY(clicks::activate(&form));
            // setCurrentIndex does not emit activated, which Qt sends only for a person's choice,
            // so it is emitted by hand.
            form.CltIdCombo->setCurrentIndex(form.CltIdCombo->findText(client));
            emit form.CltIdCombo->activated(form.CltIdCombo->currentIndex());
            QVERIFY(clicks::typeInto(form.CheckAmt2Edit, amount));
            clicks::tab();
            box.queue(QMessageBox::Yes); // the difference as "Cash on Account"
            QVERIFY(clicks::click(form.OkBtn));
        }();
        if (o) {
            // The first message is the "Cash on Account" question answered above, so it is
            // dropped.
            o->said = texts(box).mid(1);
            o->focus = focusName();
        }
        if (form.isVisible()) {
            box.queue(QMessageBox::Yes); // "Discard Changes?"
            form.CancelBtnClick();
        }
    };
    {
        ScriptedMessages box;
        enter(box, nullptr);
    }
    // Snapshots taken after the first check and before the second, so only the second check's
    // writes are measured.
    const RecordSet tables[] = {f.dump("ArPymt"), f.dump("ArOpen"), f.dump("ArActy")};
    Outcome o;
    ScriptedMessages box;
    enter(box, &o);
    o.nothingWritten = f.dump("ArPymt") == tables[0] && f.dump("ArOpen") == tables[1] && f.dump("ArActy") == tables[2];
    return o;
}

// Another program has the company open: a new Data Path is refused at OK,
// before any question about making the new place.
Outcome newDataPathWhileOpenElsewhere(QString *expected)
{
    auto env = sampleInstall();
    TKVAcctDM kv;
    // A second data module on the same company stands for the other program.
    TKVAcctDM other; // the other program, on the same company
    const QString before = kv.DataFolderName;
    // On a server the Data Path names a schema; on files, a folder.
    const QString place = env->onServer() ? QString("company_7") : env->path("Moved");
    Outcome o;
    ScriptedMessages box;
    kv.GettingStarted = false;
    {
        TEditCompanyForm form(kv, 2);
        form.show();
        [&] {
            QVERIFY(clicks::activate(&form));
            QVERIFY(clicks::typeInto(form.findChild<QLineEdit *>("DataFolderNameEdit"), place));
            QVERIFY(clicks::clickChild(&form, "OkBtn"));
        }();
        o.said = texts(box);
        o.focus = focusName();
        box.queue(QMessageBox::Yes);
        form.reject();
    }
    *expected = TCompanyDM(kv).FolderChangeRefusal();
    // On a server there is no folder to check.
    o.nothingWritten = kv.DataFolderName == before && (env->onServer() || !QFileInfo::exists(place));
    return o;
}

} // namespace

// Runs once before all rows, so the resources, the application name and the registered screens are
// shared by every scenario.
void TestFailureWords::initTestCase()
{
    KORVEL_SKIP_WITHOUT_TEST_SERVER();
    korvel::initCoreResources();
    korvel::initUiResources();
    QApplication::setApplicationName("Korvel Project Billing(tm)");
    registerProgramScreens();
}

void TestFailureWords::refusalSaysWhatToDo_data()
{
    QTest::addColumn<QString>("scenario");
    QTest::addColumn<bool>("filesOnly"); // a file of this computer: no server run
    QTest::newRow("commands with no company open") << "no company" << false;
    QTest::newRow("Data Path onto a file that is no company's") << "foreign file" << true;
    QTest::newRow("Data Path onto a file of 0 bytes") << "empty file" << true;
    QTest::newRow("company file of 0 bytes at the start") << "empty at start" << true;
    QTest::newRow("new Data Path while another program has the company") << "open elsewhere" << false;
    QTest::newRow("two project budgets past the limit") << "budgets" << false;
    QTest::newRow("a budget past the limit") << "amount" << false;
    QTest::newRow("second check of the same client") << "second check" << false;
}

void TestFailureWords::refusalSaysWhatToDo()
{
    QFETCH(QString, scenario);
    QFETCH(bool, filesOnly);
    if (filesOnly && testengine::onServer())
        QSKIP("a file of this computer; a company on a server keeps no file");
    // As the region writes the largest amount.
    const QString largest = LargestAmountText();
    // The expected messages below embed this text, so it must first be shown to be the region's
    // rendering of the largest amount.
    QCOMPARE(largest, regional("922,337,203,685,477.58"));
    const QString nineHundredTrillion = typedFigure("900,000,000,000,000.00");

    Outcome o;
    QStringList expected;
    QString focus;
    if (scenario == "no company") {
        o = commandsWithNoCompanyOpen();
        expected << TKVAcctDM::NoCompanyOpenText();
        // The words must name the menu path that opens a company.
        QVERIFY(expected.first().contains("File > Select a Company"));
    } else if (scenario == "foreign file" || scenario == "empty file") {
        QString words;
        // 4096 bytes of 'x' stand for a file that is not company data; an empty array gives the
        // 0-byte file.
        o = dataPathOntoAFileThatIsNoCompanys(scenario == "empty file" ? QByteArray() : QByteArray(4096, 'x'), &words);
        expected << words;
        focus = "DataFolderNameEdit";
    } else if (scenario == "empty at start") {
        QString words;
        o = emptyCompanyFileAtTheStart(&words);
        expected << words;
    } else if (scenario == "open elsewhere") {
        QString words;
        o = newDataPathWhileOpenElsewhere(&words);
        // Guards against an empty expectation matching an empty said.
        QVERIFY(!words.isEmpty());
        expected << words;
        focus = "DataFolderNameEdit";
    } else if (scenario == "budgets" || scenario == "amount") {
        QString stays;
        const bool two = scenario == "budgets";
        // Two budgets of 900 trillion each are allowed one at a time, but their sum of 1,800
        // trillion is past the largest amount; one budget of 1,000 trillion is past it on its own.
        o = projectBudgets(two ? nineHundredTrillion : typedFigure("1,000,000,000,000,000"),
                           two ? nineHundredTrillion : QString(), &stays);
        expected << (two ? "The Billing Budget and the Expenses Budget together come to more than the largest "
                           "amount the program can hold, "
                               + largest + ".\r\nPlease enter smaller budgets."
                         : "The amount is too large: the largest amount the program can hold is " + largest
                               + ".\r\nPlease correct the figures entered.");
        // The focus goes back to the field that made the total too large: the Expenses Budget for
        // two, the Billing Budget for one.
        focus = two ? "ExpenseAmtEdit" : "BillingAmtEdit";
        // What was typed stays, for the person to mend.
        QCOMPARE(stays, two ? nineHundredTrillion : typedFigure("1,000,000,000,000,000"));
    } else if (scenario == "second check") {
        o = secondCheckOfTheSameClient();
        // The first check of 900 trillion leaves a balance of -900 trillion; the second would
        // bring it to -1,800 trillion, beyond the largest amount in magnitude, hence "(either
        // way)".
        expected << "This check cannot be put on account: with the client's balance of " + regional("-900,000,000,000,000.00")
                        + ", the balance would come to more than the largest amount the program can hold, " + largest
                        + " (either way).\r\nPlease check the Client Check Amount.";
        focus = "CheckAmt2Edit";
    }
    // Joining with a separator makes the count and the order of messages part of the comparison.
    QCOMPARE(o.said.join("\n---\n"), expected.join("\n---\n"));
    // None of the program's words may carry the database engine's or a lower layer's wording.
    for (const QString &text : std::as_const(o.said))
        for (const char *engine : {"not connected", "no such table", "SQL", "nothing was saved", "shorter period"})
            QVERIFY2(!text.contains(engine), qPrintable(text));
    // The scenarios at the start and with no company have no form, so no focus is named for them.
    if (!focus.isEmpty())
        QCOMPARE(o.focus, focus);
    QVERIFY(o.nothingWritten);
}

QTEST_MAIN(TestFailureWords)
#include "tst_failurewords.moc"
