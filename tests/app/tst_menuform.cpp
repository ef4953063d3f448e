/*
 * Drives the main window, TMenuForm, over the company that initTestCase installs once: its
 * caption, the version check at start, each menu command, toolbar and outlook bar item, the docked
 * views, the placement and settings carried to the next start, the timer, and the Getting Started
 * page. Stubs registers replacement screens by class name for as long as a test runs, and owns a
 * ScopedModalRunner that ends each modal dialog by its recorded behaviour, by the test's real
 * function, or by rejecting it. startModule and startMenu start the program quietly, and
 * ScriptedMessages records each message box; cleanup closes any window a test leaves visible.
 */
#include "SampleCompany.h"
#include "Clicks.h"
#include "ReadOnlyFolder.h"
#include "app/CompanyCopy.h"
#include "app/CompanyDM.h"
#include "app/CreateDM.h"
#include "app/forms/BackupTablesForm.h"
#include "app/forms/SelectCompanyForm.h"
#include "app/schema/CompanySchema.h"
#include "platform/print/CaptureSink.h"
#include "ScreenCheck.h"
#include "TestEnv.h"
#include "app/forms/FirstTimeNoFolderForm.h"
#include "app/ConvertDM.h"
#include "app/DataFiles.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "shell/GettingStartedForm.h"
#include "shell/MenuForm.h"
#include "shell/OutlookBar.h"
#include "app/forms/ScreenRegistry.h"
#include "app/forms/SelectHomeViewForm.h"
#include "shell/ToolbarImages.h"
#include "time/forms/EditBillingTimeFromTimerForm.h"
#include "time/forms/NewTimeTrackerForm.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/Hints.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/UiResources.h"

#include <QtTest>
#include <QTextDocument>
#include <QCheckBox>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QLineEdit>
#include <QMenuBar>
#include <QPushButton>
#include <QRadioButton>
#include <QScopeGuard>
#include <QTableView>
#include <QTableWidget>
#include <QScreen>
#include <QToolBar>
#include <QToolButton>
#include <memory>

using ui::MessageShown;
using ui::ScriptedMessages;

namespace {

// The name of the company installed by initTestCase, checked there; the captions and refusals
// below are built from it.
const QString kCompany = QStringLiteral("Harbor Light Consulting");

// Stand-ins for the screens other parts of the program bring: each records
// that it was made; docked ones carry a grid, dialogs close with the result
// their behaviour gives.
class Stubs
{
public:
    // Class names in the order their factories ran, one entry per object made, so count() tells
    // how often a screen was built.
    QStringList made;
    // Decides each stubbed dialog's result by class name; a test may overwrite an entry after
    // dialog() to change what later runs return, as captionForms does to cancel.
    QHash<QString, std::function<int(QDialog *)>> behaviour;

    // Registers a factory for className that records the name and returns a bare QWidget holding
    // one QTableView, a grid for the docked view; the registration lives in m_scoped until Stubs
    // is destroyed.
    void widget(const QString &className)
    {
        m_scoped.push_back(std::make_unique<ScopedScreen>(className, [this, className] {
            made << className;
            auto *w = new QWidget;
            new QTableView(w);
            return w;
        }));
    }
    void widgets(const QStringList &names)
    {
        for (const QString &n : names)
            widget(n);
    }
    // An empty run falls back to accepting, so dialog(name) alone means the dialog is made,
    // recorded, and ends with OK.
    void dialog(const QString &className, std::function<int(QDialog *)> run = {})
    {
        behaviour.insert(className, run ? run : [](QDialog *) { return int(QDialog::Accepted); });
        m_scoped.push_back(std::make_unique<ScopedScreen>(className, [this, className] {
            made << className;
            return new QDialog;
        }));
    }
    // How many times the named screen was made, for example 2 after the same docked view was made
    // anew twice.
    int count(const QString &className) const { return int(made.count(className)); }

    // Runs every modal dialog: stubs by their behaviour, real dialogs by
    // `real` (cancelled when it is not set).
    std::function<int(QDialog *)> real;
    // Built after behaviour and real, which it reads on each call: a stubbed class name wins, then
    // real, and anything else is rejected. done() closes the dialog with that same result, so the
    // form's own result() agrees with the value returned.
    ui::ScopedModalRunner runner{[this](QDialog *d) {
        const QString name = ui::formClassName(d);
        ran << name;
        const int result = behaviour.contains(name) ? behaviour.value(name)(d) : real ? real(d) : int(QDialog::Rejected);
        d->done(result);
        return result;
    }};
    // Every dialog the runner was asked to run, rejected ones included, so a test can prove that a
    // dialog never came up.
    QStringList ran;

private:
    // Holds each ScopedScreen; destroying Stubs ends every registration it made, before a later
    // test registers its own.
    std::vector<std::unique_ptr<ScopedScreen>> m_scoped;
};

QStringList dockedClassNames(TMenuForm &menu)
{
    QStringList names;
    // Only direct children of ParentPanel marked with the korvelDockedForm property count, hidden
    // ones included, in the panel's child order; windows of their own never appear.
    for (QWidget *w : menu.ParentPanel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property("korvelDockedForm").toBool())
            names << ui::formClassName(w);
    return names;
}

// The docked views a person sees: the ones not hidden under another.
QList<QWidget *> visibleDocked(TMenuForm &menu)
{
    QList<QWidget *> shown;
    // The same filter as dockedClassNames, keeping only visible views, so a view hidden under
    // another drops out.
    for (QWidget *w : menu.ParentPanel->findChildren<QWidget *>(QString(), Qt::FindDirectChildrenOnly))
        if (w->property("korvelDockedForm").toBool() && w->isVisible())
            shown << w;
    return shown;
}

// The panel as drawn on the screen against the view drawn alone: equal
// when the view fills the panel and nothing shows through or around it.
bool panelShowsOnly(TMenuForm &menu, QWidget *view)
{
    // Both pictures are converted to RGB32, so a difference in pixel format alone cannot make them
    // unequal.
    const QImage panel = menu.ParentPanel->grab().toImage().convertToFormat(QImage::Format_RGB32);
    const QImage alone = view->grab().toImage().convertToFormat(QImage::Format_RGB32);
    if (panel == alone)
        return true;
    // On a mismatch both pictures are saved to the temporary folder, named after the view's class,
    // so the difference can be looked at after the run.
    panel.save(QDir::temp().filePath("panel-" + ui::formClassName(view) + ".png"));
    alone.save(QDir::temp().filePath("alone-" + ui::formClassName(view) + ".png"));
    return false;
}

} // namespace

class TestMenuForm : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();

    void startsAndClosesCleanly();
    void captionForms_data();
    void captionForms();
    void captionNamesNoCompanyThatFailedToOpen();
    void firstStartMakesTheSampleCompany_data();
    void firstStartMakesTheSampleCompany();
    void versionCheck_data();
    void versionCheck();
    void stampedVersionIsNotAskedAgain();
    void everyMenuCommand_data();
    void everyMenuCommand();
    void toolbarAndOutlookBar();
    void companyCommandsRefused_data();
    void companyCommandsRefused();
    void companyCommandsRunWhenAlone();
    void refusalNamesTheScreensAsShown();
    void everyViewNamedByItsHeading();
    void newCompanyThatFailsLeavesTheOpenOneNamed();
    void refusedSwitchLeavesTheOpenCompany();
    void dataPathOntoOtherDataIsCheckedAsASelection_data();
    void dataPathOntoOtherDataIsCheckedAsASelection();
    void editKeepsTextsStoredLongerThanTheirFields();
    void currencyItemsFollowTheOpenCompany_data();
    void currencyItemsFollowTheOpenCompany();
    void homeView_data();
    void homeView();
    void timeLogViewByWidthAndOutlookBar_data();
    void timeLogViewByWidthAndOutlookBar();
    void dockedViewsAreSingleInstances();
    void dockedViewsCoverWhatLiesBeneath_data();
    void dockedViewsCoverWhatLiesBeneath();
    void commandsOfScreensNotBuiltYet();
    void outlookBarItemsRunTheirCommands();
    void placementHintsAndOutlookBar_data();
    void placementHintsAndOutlookBar();
    void togglesLastToTheNextStart();
    void helpPlacementLastsToTheNextStart();
    void timerBlinks();
    void timerButtonNormalOnceTheLastTimerIsLogged_data();
    void timerButtonNormalOnceTheLastTimerIsLogged();
    void closingWithTimersAsksFirst();
    void closingClosesTheDockedLists();
    void gettingStartedPage();
    void gettingStartedLinks();
    void homeViewDialog_data();
    void homeViewDialog();
    void aboutBox();
    void shiftF11OpensLanguageTemplates();
    void builtScreensOpen();

private:
    // A start of the program on the sample company: the start-up module
    // with the given settings and the main window, activated.
    std::unique_ptr<TKVAcctDM> startModule();
    std::unique_ptr<TMenuForm> startMenu(TKVAcctDM &kvacct, bool activate = true);
    void setDataVersion(const QVariant &version);

    // One environment for the whole run, made in initTestCase; tests that need other data build a
    // TestEnv of their own.
    std::unique_ptr<TestEnv> m_env;
};

void TestMenuForm::initTestCase()
{
    // Resources and the application name come first, because the caption is built from that name;
    // registerProgramScreens then makes the program's screens known by class name.
    korvel::initCoreResources();
    korvel::initUiResources();
    QApplication::setApplicationName("Korvel Project Billing(tm)");
    registerProgramScreens();
    // The environment stays for every test. The company is installed into it once here, and the
    // module used to install it is destroyed when this function returns.
    m_env = std::make_unique<TestEnv>();
    TKVAcctDM kvacct;
    installFirstCompany(kvacct, true);
    QCOMPARE(kvacct.CoName, kCompany);
}

void TestMenuForm::cleanup()
{
    // Runs after every test row and closes each window still shown, so the next test starts with
    // only its own windows.
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            w->close();
}

std::unique_ptr<TKVAcctDM> TestMenuForm::startModule()
{
    // Settings as a start-up module reads them, overridden so that start-up stays quiet: no
    // Getting Started page, no employee login, a single currency.
    auto kvacct = std::make_unique<TKVAcctDM>();
    kvacct->GettingStarted = false;
    kvacct->DefaultView = 3; // nothing docked unless a test asks
    kvacct->DefaultEmpId = false;
    kvacct->MultiCurrencyFlag = false;
    // A Top of -1000 counts as no placement saved: placementHintsAndOutlookBar then sees the
    // window at its designed 800 by 600, while -999 already counts as saved.
    kvacct->MainFormSettings.Top = -1000;
    // No timer is running, so closing does not stop to ask about timers.
    kvacct->TimerRunning = 0;
    return kvacct;
}

std::unique_ptr<TMenuForm> TestMenuForm::startMenu(TKVAcctDM &kvacct, bool activate)
{
    auto menu = std::make_unique<TMenuForm>(kvacct);
    // FormActivate is called directly, so the first activation's work (login, version check, home
    // view) is done before the window is shown.
    if (activate)
        menu->FormActivate();
    // The window is shown unless the first activation ran and set Closing, as happens when the
    // data version is refused or an update is cancelled.
    if (menu->FirstActivation || !menu->Closing)
        menu->show();
    return menu;
}

void TestMenuForm::setDataVersion(const QVariant &version)
{
    // Works on company 1's data directly. All rows are deleted first, so an invalid QVariant
    // leaves the table with no row at all.
    auto db = m_env->openCompany(1);
    db->exec("DELETE FROM Version");
    if (version.isValid())
        db->exec("INSERT INTO Version (ID, VersionNo) VALUES (1, ?)", {version});
}

void TestMenuForm::startsAndClosesCleanly()
{
    ScriptedMessages messages;
    Stubs stubs;
    {
        auto kvacct = startModule();
        // The window is made without startMenu: show() alone must set off the first activation.
        auto menu = std::make_unique<TMenuForm>(*kvacct);
        menu->show();
        // The first activation runs by itself once the window is up.
        QTRY_VERIFY(!menu->FirstActivation);
        // The caption is the application name, three blanks, and the company in parentheses.
        QCOMPARE(menu->windowTitle(), "Korvel Project Billing(tm)   (" + kCompany + ")");
        QVERIFY(menu->close());
        QVERIFY(!menu->isVisible());
        // Top has moved off -1000: closing wrote the window's placement back into the settings.
        QVERIFY(kvacct->MainFormSettings.Top > -999);
    }
    // Checked after the block, once the window and module are destroyed: nothing was asked and no
    // dialog ran from start to end.
    QCOMPARE(messages.count(), 0);
    QVERIFY(stubs.ran.isEmpty());
    // The settings file is left in the environment after the module is gone.
    QVERIFY(QFileInfo::exists(m_env->path("KorvelBilling.INI")));
}

void TestMenuForm::captionForms_data()
{
    QTest::addColumn<bool>("login");
    QTest::addColumn<QString>("employee");
    QTest::addColumn<QString>("caption");
    // Three blanks follow the application name; a logged-in employee adds " / (name)" at the end.
    const QString base = "Korvel Project Billing(tm)   (" + kCompany + ")";
    QTest::newRow("company") << false << "" << base;
    // Blanks around the employee's name are trimmed before it goes into the caption, and a name
    // made only of blanks adds nothing.
    QTest::newRow("login with a name") << true << "  Pat Morgan " << base + " / (Pat Morgan)";
    QTest::newRow("login without a name") << true << "   " << base;
}

void TestMenuForm::captionForms()
{
    QFETCH(bool, login);
    QFETCH(QString, employee);
    QFETCH(QString, caption);
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    // DefaultEmpId decides whether the first activation asks for a login; the stub plays the login
    // by setting the current employee's name and accepting.
    kvacct->DefaultEmpId = login;
    stubs.dialog("TEmployeeLoginForm", [&](QDialog *) {
        kvacct->CurrentEmpName = employee;
        return int(QDialog::Accepted);
    });
    auto menu = startMenu(*kvacct);
    // The login dialog appears exactly once with login on, and never without it.
    QCOMPARE(stubs.count("TEmployeeLoginForm"), login ? 1 : 0);
    QCOMPARE(menu->windowTitle(), caption);
    // BaseCaption keeps two trailing blanks; the caption adds one more before the parenthesis,
    // which makes the three blanks of the expected title.
    QCOMPARE(menu->BaseCaption, QString("Korvel Project Billing(tm)  "));
    // The title keeps its form through Edit Company (OK and Cancel) and
    // the About box: the employee logged in stays named.
    stubs.dialog("TEditCompanyForm");
    menu->menuCommand("&Edit Current Company Info.")->trigger();
    QCOMPARE(stubs.count("TEditCompanyForm"), 1);
    QCOMPARE(menu->windowTitle(), caption);
    // The same class now cancels, and the caption must stay unchanged after a cancelled Edit
    // Company too.
    stubs.behaviour.insert("TEditCompanyForm", [](QDialog *) { return int(QDialog::Rejected); });
    menu->menuCommand("&Edit Current Company Info.")->trigger();
    QCOMPARE(menu->windowTitle(), caption);
    stubs.dialog("TAboutForm");
    menu->menuCommand("&About")->trigger();
    QCOMPARE(menu->windowTitle(), caption);
    QCOMPARE(messages.count(), 0);
}

void TestMenuForm::captionNamesNoCompanyThatFailedToOpen()
{
    // The company's data file is not a database (its schema is gone from
    // the server): the company is chosen but cannot be opened.
    // The data is put back however the test ends: the other tests use it.
    struct Aside
    {
        const TestEnv &env;
        // Initialised after env, in declaration order. On a server there is no data file, so file
        // stays empty and only the schema is renamed.
        QString file = env.onServer() ? QString() : datafiles::companyDataFile(env.path("Data1"));
        QString aside = file + ".aside";
        // The data is moved aside when Aside is built and put back in the destructor, which runs
        // even when a failed QVERIFY returns early.
        explicit Aside(const TestEnv &e) : env(e)
        {
            if (env.onServer())
                env.openCompany(1)->exec("ALTER SCHEMA company_1 RENAME TO company_1_aside");
            else
                QFile::rename(file, aside);
        }
        ~Aside()
        {
            if (env.onServer()) {
                // On a server the schema is reached under its aside name, since company 1's own
                // name no longer exists, and is renamed back.
                db::Database::openServer({env.server(), "company_1_aside"})
                    ->exec("ALTER SCHEMA company_1_aside RENAME TO company_1");
                return;
            }
            // The junk file written in its place is removed before the real file is renamed back.
            QFile::remove(file);
            QFile::rename(aside, file);
        }
    } aside(*m_env);
    // In a local folder, a file of 4096 'x' bytes takes the data file's place: present, but not a
    // database. QFile closes it when junk leaves this block.
    if (!m_env->onServer()) {
        QFile junk(aside.file);
        QVERIFY(junk.open(QIODevice::WriteOnly));
        junk.write(QByteArray(4096, 'x'));
    }
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    // The module has chosen the company and knows its name, yet could not open it.
    QVERIFY(!kvacct->CompanyIsOpen());
    QVERIFY(!kvacct->CoName.isEmpty());
    auto menu = startMenu(*kvacct);
    // No company is named: the title is only the application name with its trailing blanks.
    QCOMPARE(menu->windowTitle(), QString("Korvel Project Billing(tm)  "));
}

void TestMenuForm::firstStartMakesTheSampleCompany_data()
{
    QTest::addColumn<bool>("wizard");
    QTest::addColumn<int>("wizardResult");
    QTest::addColumn<bool>("open");
    // Three starts on an empty folder: the welcome dialog used as a person would with sample data,
    // the wizard completed, and the wizard cancelled.
    QTest::newRow("welcome wizard, sample data") << false << 0 << true;
    QTest::newRow("wizard completed") << true << int(QDialog::Accepted) << true;
    QTest::newRow("wizard cancelled") << true << int(QDialog::Rejected) << false;
}

void TestMenuForm::firstStartMakesTheSampleCompany()
{
    QFETCH(bool, wizard);
    QFETCH(int, wizardResult);
    QFETCH(bool, open);
    TestEnv empty;
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = std::make_unique<TKVAcctDM>();
    // The test's own fresh environment, where the module finds nothing installed and needs its
    // first run.
    QVERIFY(kvacct->NeedsFirstRun());
    kvacct->DefaultView = 3;
    if (!wizard)
        stubs.real = [](QDialog *d) {
            // Without the wizard stub, the real welcome form is run by pressing its OK, and its
            // result is returned.
            if (auto *welcome = qobject_cast<TFirstTimeNoFolderForm *>(d))
                welcome->OkBtnClick();
            return d->result();
        };
    if (wizard)
        stubs.dialog("TFirstTimeNoFolderForm", [&](QDialog *d) {
            // With the wizard stubbed, acceptance creates the company itself and sets Completed; a
            // cancelled wizard creates nothing.
            const bool ok = wizardResult == QDialog::Accepted;
            if (ok)
                CreateFirstCompany(*kvacct, true);
            d->setProperty("Completed", ok);
            return wizardResult;
        });
    auto menu = startMenu(*kvacct);

    QCOMPARE(kvacct->CompanyIsOpen(), open);
    // A start that opened no company ends: Closing is set and the window is never shown.
    QCOMPARE(menu->Closing, !open);
    QCOMPARE(menu->isVisible(), open);
    if (open) {
        // After the wizard the name follows one blank, without parentheses.
        QCOMPARE(menu->windowTitle(), "Korvel Project Billing(tm)   " + kCompany);
        // A company made at the first start is already at the program's data version.
        QCOMPARE(kvacct->DataVersion, QString("1.7.0"));
        // With sample data the Getting Started page opens.
        QCOMPARE(dockedClassNames(*menu), QStringList{"TGettingStartedForm"});
    }
    if (!wizard) {
        // Only the path without the wizard ends with a message that sample data was added.
        QCOMPARE(messages.last().title, QString("Sample Data"));
        QCOMPARE(messages.last().text, QString("Sample data has been added.\r\n\r\nThe sample data contains dates from 2008"));
    }
    // Data made at the first start is never offered the Version Update.
    QVERIFY(!stubs.ran.contains("TConvertVersionsForm"));
}

void TestMenuForm::versionCheck_data()
{
    QTest::addColumn<QVariant>("dataVersion");
    QTest::addColumn<int>("updateResult"); // -1: the update dialog must not show
    QTest::addColumn<bool>("runs");
    // 1.6.x and 1.7.0 go on without the dialog, and the older two are stamped 1.7.0. 1.5.2 and a
    // missing row open the dialog, and cancelling it ends the start. 1.8.0 and an unreadable
    // version are refused before anything is asked.
    QTest::newRow("1.6.3 stamped silently") << QVariant("1.6.3") << -1 << true;
    QTest::newRow("1.6.0 stamped silently") << QVariant("1.6.0") << -1 << true;
    QTest::newRow("1.7.0 nothing to do") << QVariant("1.7.0") << -1 << true;
    QTest::newRow("1.5.2 updated") << QVariant("1.5.2") << int(QDialog::Accepted) << true;
    QTest::newRow("1.5.2 cancelled ends the program") << QVariant("1.5.2") << int(QDialog::Rejected) << false;
    QTest::newRow("no version row asks") << QVariant() << int(QDialog::Accepted) << true;
    QTest::newRow("1.8.0 refused first") << QVariant("1.8.0") << -1 << false;
    QTest::newRow("unreadable version refused first") << QVariant("1.x") << -1 << false;
}

void TestMenuForm::versionCheck()
{
    QFETCH(QVariant, dataVersion);
    QFETCH(int, updateResult);
    QFETCH(bool, runs);
    // Sets company 1's stored version before the start; the last line of the test sets it back to
    // 1.7.0.
    setDataVersion(dataVersion);
    ScriptedMessages messages;
    Stubs stubs;
    // Both time-log views are stubbed because DefaultView 1 docks one of them, and which one
    // depends on the width.
    stubs.widgets({"TEnterTimeLogsWithCurrencyForm", "TEnterTimeLogs800Form"});
    // Sets Updated as the real form would, then returns the row's result.
    stubs.dialog("TConvertVersionsForm", [&](QDialog *d) {
        d->setProperty("Updated", updateResult == QDialog::Accepted);
        return updateResult;
    });
    auto kvacct = startModule();
    kvacct->DefaultView = 1;
    auto menu = startMenu(*kvacct);

    // The update dialog is made once when the row gives a result, and never for -1.
    QCOMPARE(stubs.count("TConvertVersionsForm"), updateResult < 0 ? 0 : 1);
    // Data this program cannot update is refused with its reason, and
    // nothing else is asked.
    const bool refused = !runs && updateResult < 0;
    // refused holds only when the start ends and no dialog may show. The 1.8.0 row gives runs
    // false and -1, so one message is expected; the cancelled 1.5.2 row gives runs false but
    // Rejected, so no message.
    QCOMPARE(messages.count(), refused ? 1 : 0);
    if (refused) {
        QCOMPARE(messages.last().title, QString("Version Update"));
        // The text comes from TConvertDM::RefusalFor for the stored version; the next check keeps
        // an empty refusal from passing.
        QCOMPARE(messages.last().text, TConvertDM::RefusalFor(dataVersion.toString()));
        QVERIFY(!messages.last().text.isEmpty());
    }
    // The window is shown only when the start goes on.
    QCOMPARE(menu->isVisible(), runs);
    QCOMPARE(menu->Closing, !runs);
    // A refused update ends the start: no home view.
    QCOMPARE(stubs.count("TEnterTimeLogsWithCurrencyForm") + stubs.count("TEnterTimeLogs800Form"), runs ? 1 : 0);
    // Reads the stored version straight from the company data: stamped 1.7.0 when the program
    // runs, left as it was otherwise.
    auto db = m_env->openCompany(1);
    const QString stored = db->scalar("SELECT VersionNo FROM Version").toString();
    QCOMPARE(stored, runs ? QString("1.7.0") : dataVersion.toString());
    if (runs)
        QCOMPARE(kvacct->DataVersion, QString("1.7.0"));
    // Puts the shared company back at the current version, whatever the row.
    setDataVersion("1.7.0");
}

void TestMenuForm::stampedVersionIsNotAskedAgain()
{
    // 1.6.3 is stamped at start without asking; the update stub would refuse if it were ever
    // shown.
    setDataVersion("1.6.3");
    ScriptedMessages messages;
    Stubs stubs;
    stubs.dialog("TConvertVersionsForm", [](QDialog *d) {
        d->setProperty("Updated", false);
        return int(QDialog::Rejected);
    });
    stubs.dialog("TSelectCompanyForm", [](QDialog *) { return int(QDialog::Rejected); });
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // Already stamped at start, so the module reports 1.7.0.
    QCOMPARE(kvacct->DataVersion, QString("1.7.0"));

    // Selecting a company, even a cancelled selection, must not run the version check again: the
    // update dialog count stays 0.
    menu->menuCommand("&Select a Company")->trigger();
    QCOMPARE(stubs.count("TSelectCompanyForm"), 1);
    QCOMPARE(stubs.count("TConvertVersionsForm"), 0);
    QVERIFY(menu->isVisible());
}

void TestMenuForm::everyMenuCommand_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("shortcut");
    QTest::addColumn<int>("help");
    QTest::addColumn<bool>("visible"); // after the first activation, single currency

    // Each row is named by its caption. shortcut defaults to empty, meaning the command has none;
    // help is the context number the command carries, compared as it stands.
    auto row = [](const char *caption, int help, bool visible, const char *shortcut = "") {
        QTest::newRow(caption) << QString(caption) << QString(shortcut) << help << visible;
    };
    // File
    row("&Getting Started", 0, true);
    row("&Select a Company", 21000, true);
    row("Setup a &NEW Company", 21500, true);
    row("&Edit Current Company Info.", 22000, true);
    row("Delete Company", 22010, true);
    row("&Preferences", 22020, true);
    row("Employee &Login", 22030, true);
    row("Turn Logging On", 22040, false);
    row("View Log", 22050, false);
    row("View Table Information", 22060, false);
    row("&Rebuild Tables", 22500, true);
    row("&Backup Data", 22510, false);
    row("Restore Data", 0, false);
    row("E&xit", 0, true);
    // Setup
    row("&Clients", 31000, true);
    row("&Projects", 31500, true);
    row("&Employees", 32500, true);
    row("&Vendors", 32560, true);
    row("Co&ntacts", 32000, true);
    row("Client &Types", 33000, true);
    row("Task Codes", 33500, true);
    row("Expense Codes", 34000, true);
    row("Employee Deductions", 34250, false);
    row("&Bank Accounts", 34500, true);
    // In single currency Currency Information shows and Currency/Exchange Rates is hidden;
    // currencyItemsFollowTheOpenCompany checks that they swap.
    row("Currenc&y Information", 34510, true);
    row("Currency/E&xchange Rates", 34510, false);
    row("E&Mail", 34520, false);
    row("Track Start/Stop Times", 0, true);
    row("Invoice Logo", 0, true);
    row("Invoice Terms", 0, true);
    row("Invoice Font", 0, true);
    row("Customize Invoice Phrases", 34530, true);
    row("Customize Invoice Format", 0, false);
    row("Type of Invoice to Print", 0, false);
    row("Invoice Types", 0, false);
    row("Language Templates", 34530, false);
    // Activities
    row("&Track Time", 40000, true, "Ctrl+T");
    row("&Enter Time Logs", 40500, true);
    row("Enter a New Time Log", 0, true, "Ctrl+L");
    row("Enter &Weekly Time Logs", 0, false);
    row("Enter Employee E&xpenses", 41000, true);
    row("Enter &Vendor Purchases", 41060, true);
    row("&Invoice Clients", 41500, true);
    row("Enter Client Payments", 42100, true);
    row("Work with Check Book", 0, false);
    row("Work with Payroll Register", 0, false);
    row("Set Last Invoice Number", 42500, true);
    // View
    row("Client Home View", 49000, true);
    row("&Client Time", 51000, true);
    row("Unbilled Recap", 49500, true);
    // These eight views share one help context; By Client Type / Task, with the same context, is
    // hidden.
    for (const char *b : {"By &Client", "By C&lient / Task", "By Client T&ype", "By Client Ty&pe / Client", "By &Employee",
                          "By E&mployee / Client", "By Em&ployee / Task", "By &Task"})
        row(b, 51010, true);
    row("By Client Type / Tas&k", 51010, false);
    row("&A/R", 52000, true);
    row("&Employee Time", 50000, true);
    row("Unpaid Recap", 0, false);
    row("&Outlook Bar", 52020, true);
    row("Select Home View", 0, true);
    // Print
    row("Billing List", 60000, true);
    row("Phone List", 60010, true);
    row("Projects List", 60020, true);
    row("Budget vs Actual", 60030, true);
    row("Contacts Phone List", 60040, true);
    row("Employees Phone List", 60050, true);
    row("Vendors Phone List", 60060, true);
    row("&Time Logs", 61000, false);
    row("E&xpenses", 61050, false);
    row("Write Up / Write Down Report", 61090, true);
    row("Sales Reports", 62000, false);
    row("Sales Journal", 62030, false);
    row("Cash Receipts Journal", 62040, false);
    row("Print Statements", 0, true);
    row("A/R Summary Aging", 62050, false);
    row("A/R Detail Aging", 62060, false);
    row("A/R Activity", 62070, false);
    row("Check Register", 62080, false);
    row("Test Invoice", 0, true);
    // Help
    row("&Contents", 190000, true);
    row("Hints On", 0, true);
    row("How do I?", 0, false);
    row("&About", 190010, true);
}

void TestMenuForm::everyMenuCommand()
{
    QFETCH(QString, caption);
    QFETCH(QString, shortcut);
    QFETCH(int, help);
    QFETCH(bool, visible);
    ScriptedMessages messages;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // menuCommand finds the command by its caption; comparing the text then proves the caption
    // exactly, ampersand included.
    QAction *a = menu->menuCommand(caption);
    QVERIFY2(a, qPrintable(caption));
    QCOMPARE(a->text(), caption);
    // An empty string means no shortcut; Ctrl+T and Ctrl+L are the only shortcuts in the rows.
    QCOMPARE(a->shortcut().toString(), shortcut);
    QCOMPARE(ui::helpContext(a), help);
    QCOMPARE(a->isVisible(), visible);
    // The caption appears exactly once among all menu commands, so looking a command up by its
    // caption is never ambiguous.
    QCOMPARE(menu->menuCommands().count(a), 1);
}

void TestMenuForm::toolbarAndOutlookBar()
{
    ScriptedMessages messages;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    QStringList hints, shown;
    // Collects the tooltip of every toolbar button in order, and separately those of the visible
    // buttons.
    for (QAction *a : menu->toolButtons()) {
        hints << a->toolTip();
        if (a->isVisible())
            shown << a->toolTip();
    }
    QCOMPARE(hints, QStringList({"Setup Clients", "Setup Projects", "Setup Employees", "Setup Vendors", "Setup Contacts",
                                 "Run Timer", "View Time Logs", "Enter Weekly Time Logs", "View Employee Expenses",
                                 "View Vendor Expenses", "View Invoices", "View/Enter Client Payments",
                                 "View Payroll Register", "Client Home View", "View Unbilled Recap",
                                 "View Employee Time", "View Client Time", "View Client A/R", "Help Contents", "Exit"}));
    // Weekly time logs and the payroll register are the two hidden buttons.
    QVERIFY(!shown.contains("Enter Weekly Time Logs") && !shown.contains("View Payroll Register"));
    QCOMPARE(shown.size(), hints.size() - 2);

    // Three panels and their item captions in order; Weekly Logs and Payroll are present but
    // hidden, as on the toolbar.
    QCOMPARE(menu->OutlookBar->panels(), QStringList({"View", "Setup", "Activities"}));
    QCOMPARE(menu->OutlookBar->items("View"),
             QStringList({"Home", "Unbilled Recap", "Employee Time", "Client Time", "Client A/R"}));
    QCOMPARE(menu->OutlookBar->items("Setup"), QStringList({"Clients", "Projects", "Employees", "Vendors", "Contacts"}));
    QCOMPARE(menu->OutlookBar->items("Activities"),
             QStringList({"Timer", "Time Logs", "Weekly Logs", "Employee Expenses", "Vendor Expenses", "Invoices",
                          "Client Payments", "Payroll"}));
    QVERIFY(menu->OutlookBar->item("Activities", "Weekly Logs")->isHidden());
    QVERIFY(menu->OutlookBar->item("Activities", "Payroll")->isHidden());
    QVERIFY(!menu->OutlookBar->item("Activities", "Client Payments")->isHidden());
    // Activities is the panel open after start.
    QCOMPARE(menu->OutlookBar->itemText(menu->OutlookBar->currentIndex()), QString("Activities"));
    // Designed 117 pixels wide, wider where the captions need it: none is cut.
    QVERIFY(menu->OutlookBar->width() >= 117);
    // Each panel is opened before screencheck looks at the bar, so every panel's items are checked
    // while they are shown.
    for (const QString &panel : menu->OutlookBar->panels()) {
        menu->OutlookBar->openPanel(panel);
        const QStringList problems = screencheck::problems(menu->OutlookBar);
        QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    }
}

void TestMenuForm::companyCommandsRefused_data()
{
    QTest::addColumn<QString>("caption");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("dialog");
    // Four commands that need every other window closed first; each row gives the refusal's text
    // and title and the dialog that must not open.
    QTest::newRow("select") << "&Select a Company"
                            << "Please close any other window you have open before Selecting a company."
                            << "Select Company" << "TSelectCompanyForm";
    QTest::newRow("new") << "Setup a &NEW Company"
                         << "Please close any other window you have open before Setting up a company."
                         << "New Company" << "TSetupCompanyForm";
    QTest::newRow("delete") << "Delete Company"
                            << "Please close any other window you have open before Selecting a company to DELETE."
                            << "Delete Company" << "TDeleteCompanyForm";
    QTest::newRow("rebuild") << "&Rebuild Tables"
                             << "Please close any other window you have open before Rebuild Tables."
                             << "Rebuild Tables" << "TRepairTablesForm";
}

void TestMenuForm::companyCommandsRefused()
{
    QFETCH(QString, caption);
    QFETCH(QString, text);
    QFETCH(QString, title);
    QFETCH(QString, dialog);
    ScriptedMessages messages;
    Stubs stubs;
    // A docked view is opened first, so something is open when the command is asked for.
    stubs.widget("TEnterTimeLogsWithCurrencyForm");
    stubs.dialog(dialog);
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // With the outlook bar hidden, Enter Time Logs docks the wide view, as
    // timeLogViewByWidthAndOutlookBar shows.
    menu->OutlookBar->hide();
    menu->menuCommand("&Enter Time Logs")->trigger();
    QCOMPARE(dockedClassNames(*menu), QStringList{"TEnterTimeLogsWithCurrencyForm"});

    menu->menuCommand(caption)->trigger();
    QCOMPARE(messages.count(), 1);
    // One message: the refusal, then a blank line and "Still open: " followed by the open view's
    // name and a period.
    const MessageShown m = messages.last();
    // What is to be closed is named.
    QCOMPARE(m.text, text + "\n\nStill open: Enter Time Logs.");
    QCOMPARE(m.title, title);
    // Only OK is offered, and the command's dialog is never made.
    QCOMPARE(m.buttons, ui::Buttons(QMessageBox::Ok));
    QCOMPARE(stubs.count(dialog), 0);
}

void TestMenuForm::companyCommandsRunWhenAlone()
{
    ScriptedMessages messages;
    Stubs stubs;
    stubs.dialog("TSelectCompanyForm");
    stubs.dialog("TSetupCompanyForm");
    stubs.dialog("TDeleteCompanyForm");
    stubs.dialog("TRepairTablesForm");
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // The help window is no screen of the program.
    ui::showHelp(1100);
    // The help window shown just before does not count as an open screen, so all four commands go
    // through.
    for (const char *c : {"&Select a Company", "Setup a &NEW Company", "Delete Company", "&Rebuild Tables"})
        menu->menuCommand(c)->trigger();
    QCOMPARE(messages.count(), 0);
    // Five names for four commands: TSelectCompanyForm is made a second time, between the delete
    // and repair forms.
    QCOMPARE(stubs.made, QStringList({"TSelectCompanyForm", "TSetupCompanyForm", "TDeleteCompanyForm",
                                      "TSelectCompanyForm", "TRepairTablesForm"}));
}

void TestMenuForm::refusalNamesTheScreensAsShown()
{
    // Views opened through the outlook bar and the menus are named in the
    // refusal as the person sees them: a docked view by the heading it
    // shows, a window of its own by its title. A view closed by its Close
    // link is named no more.
    ScriptedMessages messages;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // Clicks on the outlook bar need the window on screen.
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QVERIFY(menu->OutlookBar->clickItem("View", "Client Time"));
    // Employee Time is opened twice; the second time, after other views were opened, the same view
    // comes forward.
    QVERIFY(menu->OutlookBar->clickItem("View", "Employee Time"));
    QVERIFY(menu->OutlookBar->clickItem("View", "Client A/R"));
    menu->menuCommand("&Clients")->trigger();
    menu->menuCommand("Enter Client Payments")->trigger();
    QVERIFY(menu->OutlookBar->clickItem("View", "Employee Time"));
    QWidget *employeeTime = FindFormByClassName("TNewViewEmployeeRecapForm");
    QVERIFY(employeeTime && employeeTime->isVisible());
    // Its Close link hides it, and the refusal below no longer names it.
    QVERIFY(clicks::clickAnchor(employeeTime->findChild<QLabel *>("HTMLabel1"), "close"));
    QVERIFY(!employeeTime->isVisible());
    QCOMPARE(messages.count(), 0);

    menu->menuCommand("&Rebuild Tables")->trigger();
    QCOMPARE(messages.count(), 1);
    // Names follow the order the views were opened, without the closed Employee Time; the last one
    // ends with a period instead of a comma.
    QCOMPARE(messages.last().text, QString("Please close any other window you have open before Rebuild Tables.\n\n"
                                           "Still open: Client Time, Client A/R, Clients, Client Payments."));
    // The names are the headings the views show.
    for (const char *view : {"TViewClientRecapForm", "TViewArSummaryAgingForm", "TSetupClientsForm"}) {
        QWidget *w = FindFormByClassName(view);
        QVERIFY2(w, view);
        QTextDocument heading;
        // Each view's heading is read as plain text.
        heading.setHtml(w->findChild<QLabel *>("AdvPanel1")->text());
        const QString shown = heading.toPlainText();
        // The heading's first part, up to two blanks in a row or a no-break space, must stand in
        // the message between a blank and a comma; each of the three views checked here is
        // followed by a comma.
        QVERIFY2(messages.last().text.contains(" " + shown.section(QRegularExpression("\\s{2,}|\\x{a0}"), 0, 0) + ","),
                 qPrintable(view + (": " + shown)));
    }
}


void TestMenuForm::everyViewNamedByItsHeading()
{
    // Each view of the outlook bar opened alone and Rebuild Tables asked
    // for: the refusal names it by the title its heading shows, or, for a
    // heading of links only, by the item that opened it. Its Close link
    // then closes it.
    ScriptedMessages messages;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    QStringList named;
    // Each item in turn: open it alone, read its heading, ask for Rebuild Tables, then close it by
    // its link.
    for (const auto &[panel, item] : QList<QPair<QString, QString>>{
             {"View", "Home"}, {"View", "Unbilled Recap"}, {"View", "Employee Time"}, {"View", "Client Time"},
             {"View", "Client A/R"}, {"Setup", "Clients"}, {"Setup", "Projects"}, {"Setup", "Employees"},
             {"Setup", "Vendors"}, {"Setup", "Contacts"}, {"Activities", "Timer"}, {"Activities", "Time Logs"},
             {"Activities", "Employee Expenses"}, {"Activities", "Vendor Expenses"}, {"Activities", "Invoices"}}) {
        QVERIFY2(menu->OutlookBar->clickItem(panel, item), qPrintable(item));
        // Exactly one form besides the main window must be open, so the refusal names only this
        // view.
        QList<QWidget *> open = ui::openForms();
        open.removeOne(menu.get());
        QCOMPARE(open.size(), 1);
        QWidget *view = open.first();
        // The heading's title: its text before the first link.
        QTextDocument heading;
        // The heading is cut at the first "<a " so that link texts do not join the title; the
        // title is then simplified to single blanks.
        heading.setHtml(view->findChild<QLabel *>("AdvPanel1")->text().section("<a ", 0, 0));
        const QString title = heading.toPlainText().simplified();
        menu->menuCommand("&Rebuild Tables")->trigger();
        // The part after "Still open: " is the title and a period, or the outlook item's caption
        // when the heading held only links, for example "Clients.".
        QCOMPARE(messages.last().text.section("Still open: ", 1),
                 (title.isEmpty() ? item : title) + QLatin1Char('.'));
        named << messages.last().text.section("Still open: ", 1);
        QVERIFY(clicks::clickAnchor(view->findChild<QLabel *>("HTMLabel1"), "close"));
        // QTRY waits until the main window is again the only open form.
        QTRY_VERIFY(ui::openForms() == QList<QWidget *>{menu.get()});
    }
    // Headings that differ from the views' window titles among them.
    for (const char *title : {"Client Home View.", "Unbilled Time and Expenses.", "Client A/R.", "Invoices."})
        QVERIFY2(named.contains(title), title);
}

void TestMenuForm::newCompanyThatFailsLeavesTheOpenOneNamed()
{
    // The new company's folder would go in a folder that is not there: the
    // user is told so, cancels, and goes on working on the open company.
    ScriptedMessages messages;
    Stubs stubs;
    // A folder under NoSuchFolder, which does not exist in the environment.
    const QString folder = m_env->path("NoSuchFolder/Data2");
    // Only the setup form is played; any other dialog is rejected.
    stubs.real = [&](QDialog *d) {
        if (ui::formClassName(d) != "TSetupCompanyForm")
            return int(QDialog::Rejected);
        auto *path = d->findChild<QLineEdit *>("DataFolderNameEdit");
        path->setText(folder);
        // setModified marks the path as typed, as a person's typing would.
        path->setModified(true);
        d->findChild<QLineEdit *>("CoNameEdit")->setText("Acme Works");
        messages.queue(QMessageBox::Yes); // "Setup Acme Works?"
        d->findChild<QPushButton *>("OkBtn")->click();
        messages.queue(QMessageBox::Yes); // "Cancel the Setup of a NEW Company?"
        d->findChild<QPushButton *>("CancelBtn")->click();
        // After the failed OK, Cancel closes the dialog, whose own result is returned.
        return d->result();
    };
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    menu->menuCommand("Setup a &NEW Company")->trigger();
    // Every text shown, in order; the refusal only needs to be among them.
    QStringList said;
    for (const MessageShown &m : messages.shown())
        said << m.text;
    // A server takes no folder for a company's data: the path is refused
    // when it is left.
    const QString refusal = m_env->onServer()
        ? "\"" + folder + "\" cannot name a company's data on a server: use lower-case letters, digits and "
                          "underscores, beginning with a letter."
        : "The company \"Acme Works\" could not be created.\r\nThe folder " + QDir::toNativeSeparators(folder)
            + " could not be made: the folder " + QDir::toNativeSeparators(m_env->path("NoSuchFolder"))
            + " it would go in does not exist.";
    // The message naming the failure, for either kind of data.
    QVERIFY2(said.contains(refusal), qPrintable(said.join(" | ")));
    QCOMPARE(menu->windowTitle(), "Korvel Project Billing(tm)   (" + kCompany + ")");
    // The open company stays open and named, and no second company was made.
    QVERIFY(kvacct->CompanyIsOpen());
    QCOMPARE(kvacct->Companies().size(), 1);
}

void TestMenuForm::dataPathOntoOtherDataIsCheckedAsASelection_data()
{
    QTest::addColumn<QString>("version");
    QTest::addColumn<bool>("taken");
    // 1.5.2 is taken through the Version Update after a copy is made; 1.8.0 and an unreadable 1.x
    // are refused.
    QTest::newRow("older: updated, its copy first") << "1.5.2" << true;
    QTest::newRow("newer: refused") << "1.8.0" << false;
    QTest::newRow("version that cannot be read: refused") << "1.x" << false;
}

// The Data Path pointed at other data of the company (a backup put back
// beside the current data, as the README tells) passes the check of a
// company selected from the list: data of an older version gets the Version
// Update with its copy first, and the company then works on it; data of a
// newer version, or of one that cannot be read, is refused in words, and
// the company stays where it was.
void TestMenuForm::dataPathOntoOtherDataIsCheckedAsASelection()
{
    QFETCH(QString, version);
    QFETCH(bool, taken);
    // Of this computer: a folder holding a copy of the company's file; on a
    // server, a schema there holding a copy of its tables.
    const bool server = m_env->onServer();
    // On a server the other data is a schema named company_9; locally it is a Restored folder in
    // the environment, typed with native separators.
    const QString place = server ? QString("company_9") : m_env->path("Restored");
    const QString typed = server ? place : QDir::toNativeSeparators(place);
    {
        auto original = m_env->openCompany(1);
        std::unique_ptr<db::Database> copy;
        if (server) {
            // A new schema on the server receives copies of the company's tables.
            copy = db::Database::createServer({m_env->server(), place});
            companycopy::copyTables(*original, *copy, companySchema());
        } else {
            QVERIFY(QDir().mkpath(place));
            // SQLite's VACUUM INTO writes a full copy of the open database to the new file, which
            // is then opened so it can be changed.
            original->exec("VACUUM INTO ?", {datafiles::companyDataFile(place)});
            copy = db::Database::open(datafiles::companyDataFile(place));
        }
        // The copy, not the company's current data, gets the row's version.
        copy->exec("UPDATE Version SET VersionNo = ?", {version});
        // What the update of an older company adds, missing as it was.
        if (version == "1.5.2")
            for (const char *column : {"NonBillable", "DontShowOnInvoice", "StartTime2", "EndTime2", "StartTime3",
                                       "EndTime3", "StartTime4", "EndTime4", "StartTime5", "EndTime5"})
                copy->exec(QString("ALTER TABLE TimeLog DROP COLUMN %1").arg(column));
    }
    // Removes the copy however the test ends, including early returns from a failed check.
    const auto removeCopy = qScopeGuard([&] {
        if (server)
            m_env->openCompany(1)->exec("DROP SCHEMA IF EXISTS company_9 CASCADE");
        else
            QDir(place).removeRecursively();
    });

    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    const QString title = menu->windowTitle();
    const QString before = kvacct->DataFolderName;
    // updates counts Version Update dialogs; refusal keeps the text shown when OK was refused.
    int updates = 0;
    QString refusal;
    // Edit Current Company Info. as a person uses it: the path typed, OK,
    // Yes to working with the data found there; Cancel when refused.
    const auto pointAt = [&](const QString &path) {
        // path is captured by value because stubs.real keeps this function after pointAt returns.
        stubs.real = [&, path](QDialog *d) {
            d->show();
            const QString name = ui::formClassName(d);
            if (name == "TEditCompanyForm") {
                // The checks sit in an inner lambda that returns void, because QVERIFY leaves its
                // function with a bare return, which the int-returning outer function cannot take.
                [&] {
                    QVERIFY(clicks::activate(d));
                    QVERIFY(clicks::typeInto(d->findChild<QLineEdit *>("DataFolderNameEdit"), path));
                    messages.queue(QMessageBox::Yes); // "... already holds company data. ... work with that data?"
                    // asked is the message count before OK; a larger count afterwards means OK
                    // said something.
                    const int asked = messages.count();
                    QVERIFY(clicks::clickChild(d, "OkBtn"));
                    // Still visible after OK means the path was refused: the text shown is kept,
                    // then Cancel with Yes to discarding closes the form.
                    if (d->isVisible()) {
                        refusal = messages.count() > asked ? messages.last().text : QString("nothing said");
                        messages.queue(QMessageBox::Yes); // "Discard Changes?"
                        QVERIFY(clicks::clickChild(d, "CancelBtn"));
                    }
                }();
            } else if (name == "TConvertVersionsForm") {
                // Counts the update and lets it run by pressing OK.
                ++updates;
                [&] { QVERIFY(clicks::clickChild(d, "OkBtn")); }();
            } else if (auto *backup = qobject_cast<TBackupTablesForm *>(d)) {
                [&] {
                    // Waits for the backup that the update starts to finish, then closes it.
                    QTRY_VERIFY(backup->Finished);
                    QVERIFY(clicks::clickChild(d, "CancelBtn")); // "&Close"
                }();
            }
            // Each dialog ends with the result its buttons gave.
            return d->result();
        };
        // The command runs the edit form, and through it any update and backup dialogs, all
        // through the runner.
        menu->menuCommand("&Edit Current Company Info.")->trigger();
    };
    pointAt(typed);

    QVERIFY(menu->isVisible());
    QVERIFY(!menu->Closing);
    QCOMPARE(menu->windowTitle(), title);
    QVERIFY(kvacct->CompanyIsOpen());
    // In both cases the open company's data is at 1.7.0: refused data was never opened, and data
    // that was taken was updated.
    QCOMPARE(kvacct->DataVersion, QString("1.7.0"));
    auto copy = server ? db::Database::openServer({m_env->server(), place})
                       : db::Database::open(datafiles::companyDataFile(place));
    if (!taken) {
        QCOMPARE(updates, 0);
        // The refusal starts with the version's own reason and adds that the Data Path stays as it
        // was.
        QVERIFY2(refusal.startsWith(TConvertDM::RefusalFor(version))
                     && refusal.contains("The Data Path of " + kCompany + " stays " + before),
                 qPrintable(refusal));
        QCOMPARE(kvacct->DataFolderName, before);
        // The company record still holds the old path, and the other data keeps its version.
        QCOMPARE(kvacct->CompanyRecord(kvacct->CurrentCompany)->text("DataFolderName"), before);
        QCOMPARE(copy->scalar("SELECT VersionNo FROM Version").toString(), version);
        return;
    }
    // One update, nothing refused, and the company now points at the typed place.
    QCOMPARE(updates, 1);
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QCOMPARE(kvacct->DataFolderName, typed);
    QCOMPARE(copy->scalar("SELECT VersionNo FROM Version").toString(), QString("1.7.0"));
    // What the older data lacked is there, and the company works on it.
    QCOMPARE(kvacct->KVAcctDatabase.db().scalar("SELECT count(StartTime2) FROM TimeLog").toInt(), 0);
    // The updated TimeLog answers a query on StartTime2, a column the copy had lost, and still has
    // its rows.
    QVERIFY(kvacct->KVAcctDatabase.db().scalar("SELECT count(*) FROM TimeLog").toInt() > 0);
    // The copy taken before the update, as it was.
    const QDir backups(TCreateDM::BackupFolderFor(kvacct->DataLocation(place)));
    // Exactly one copy named KorvelData-before-update- in the Backup folder of the new place,
    // still at the old version.
    const QStringList copies = backups.entryList({"KorvelData-before-update-*.db"}, QDir::Files);
    QCOMPARE(copies.size(), 1);
    QCOMPARE(db::Database::open(backups.filePath(copies.first()))->scalar("SELECT VersionNo FROM Version").toString(),
             version);
    // On a server that Backup folder lies on this computer, outside the schema the scope guard
    // drops, so it is removed here.
    if (server)
        QDir(backups).removeRecursively();

    // The way back: the Data Path onto the company's own data again.
    refusal.clear();
    // The company's own data is already current: there is no new update and no refusal.
    pointAt(before);
    QVERIFY2(refusal.isEmpty(), qPrintable(refusal));
    QCOMPARE(updates, 1);
    QCOMPARE(kvacct->DataFolderName, before);
    QVERIFY(kvacct->CompanyIsOpen());
    QCOMPARE(menu->windowTitle(), title);
}

void TestMenuForm::refusedSwitchLeavesTheOpenCompany()
{
    // A second company this account may not write (its folder read-only; on
    // the server its data gone): selecting it is refused, and the title,
    // the current company, Edit Company and the data written all stay with
    // the company that was open.
    TestEnv env;
    // beta receives the id CreateNewCompany returns for the second company.
    int beta = 0;
    {
        TKVAcctDM kv;
        installFirstCompany(kv, false);
        Record row;
        row.setValue("CoName", "Beta Partners");
        // NextDataFolder picks the folder for the second company's data.
        row.setValue("DataFolderName", kv.NextDataFolder());
        beta = TCompanyDM(kv).CreateNewCompany(row, false, [] { return false; });
        // Company 1 is opened again last, and the start below opens it under its name.
        kv.OpenCompany(1);
    }
    std::unique_ptr<ReadOnlyFolder> readOnly;
    if (env.onServer()) {
        // On a server the second company's schema is renamed away, so its data cannot be found.
        env.openCompany(2)->exec("ALTER SCHEMA company_2 RENAME TO company_2_aside");
    } else {
        // Locally the second company's folder is made read-only; a machine that cannot do this
        // skips the test.
        readOnly = std::make_unique<ReadOnlyFolder>(env.path("Data2"));
        if (!readOnly->ok())
            QSKIP(qPrintable(readOnly->error()));
    }
    const QString title = "Korvel Project Billing(tm)   (New Company)";
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    QCOMPARE(menu->windowTitle(), title);

    QString refusal;
    bool openAfterRefusal = false;
    // Plays the select form: finds the second company in the grid, clicks it and OK, keeps the
    // message shown and whether the form stayed open, then cancels.
    stubs.real = [&](QDialog *d) {
        auto *select = qobject_cast<TSelectCompanyForm *>(d);
        if (!select)
            return int(QDialog::Rejected);
        d->show();
        [&] {
            QVERIFY(clicks::activate(d));
            // Walks the grid rows until the first cell names the second company.
            int row = 0;
            while (select->grid()->item(row, 0)->text() != "Beta Partners")
                ++row;
            QVERIFY(clicks::clickCell(select->grid(), row, 0));
            QVERIFY(clicks::clickChild(d, "OkBtn"));
            // The refusal is the newest message; a refused switch leaves the select form open for
            // another choice.
            refusal = messages.last().text;
            openAfterRefusal = d->isVisible();
            QVERIFY(clicks::clickChild(d, "CancelBtn"));
        }();
        return d->result();
    };
    menu->menuCommand("&Select a Company")->trigger();
    QVERIFY(openAfterRefusal);
    // The refusal names where the data failed: the schema on a server, the native folder path
    // otherwise.
    QVERIFY2(refusal.contains(env.onServer() ? "company_2" : QDir::toNativeSeparators(env.path("Data2"))),
             qPrintable(refusal));
    QCOMPARE(messages.count(), 1);

    QCOMPARE(menu->windowTitle(), title);
    // The current company, its name and its open state are unchanged, and none of them belongs to
    // the second company.
    QCOMPARE(kvacct->CurrentCompany, 1);
    QCOMPARE(kvacct->CoName, QString("New Company"));
    QVERIFY(kvacct->CompanyIsOpen());
    QVERIFY(kvacct->CurrentCompany != beta);

    QString edited;
    // Edit Company, then cancelled, must show the open company's name.
    stubs.real = [&](QDialog *d) {
        if (ui::formClassName(d) != "TEditCompanyForm")
            return int(QDialog::Rejected);
        edited = d->findChild<QLineEdit *>("CoNameEdit")->text();
        d->findChild<QPushButton *>("CancelBtn")->click();
        return d->result();
    };
    menu->menuCommand("&Edit Current Company Info.")->trigger();
    QCOMPARE(edited, QString("New Company"));
    QCOMPARE(messages.count(), 1);

    // What a command writes lands in the open company's own data.
    kvacct->KVAcctDatabase.db().exec("INSERT INTO Clients (CltName) VALUES ('Written after the refusal')");
    // A row written through the module afterwards is found in company 1's own data.
    QCOMPARE(env.openCompany(1)->scalar("SELECT count(*) FROM Clients WHERE CltName = 'Written after the refusal'")
                 .toInt(),
             1);
}

void TestMenuForm::editKeepsTextsStoredLongerThanTheirFields()
{
    // A name and an address stored longer than their columns (another
    // program, an old list): Edit Company shows them whole and OK, having
    // changed the web address only, stores them as they were.
    TestEnv env;
    const QString name = "Harbor Light Consulting and Engineering Partners, LLC"; // 53
    const QString address = "Suite 1200, Harborview Commerce Center, 400 Pier Way"; // 52
    // The lengths are checked here, so the test does not rest on the comments beside the strings.
    QCOMPARE(name.size(), 53);
    QCOMPARE(address.size(), 52);
    {
        TKVAcctDM kv;
        installFirstCompany(kv, false);
        // Written straight to the database, past any limit the edit form applies.
        kv.CompanyDatabase.db().exec("UPDATE Company SET CoName = ?, Addr1 = ? WHERE ID = 1", {name, address});
    }
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    const QString title = "Korvel Project Billing(tm)   (" + name + ")";
    QCOMPARE(menu->windowTitle(), title);

    QString shownName, shownAddress, afterTyping;
    stubs.real = [&](QDialog *d) {
        if (ui::formClassName(d) != "TEditCompanyForm")
            return int(QDialog::Rejected);
        d->show();
        [&] {
            QVERIFY(clicks::activate(d));
            auto *nameEdit = d->findChild<QLineEdit *>("CoNameEdit");
            shownName = nameEdit->text();
            shownAddress = d->findChild<QLineEdit *>("Addr1Edit")->text();
            // Keeps a picture of the form to look at later.
            screencheck::savePicture(d, "Edit Company, texts stored longer");
            // Typing stops where the text stands: it grows no further.
            QVERIFY(clicks::click(nameEdit));
            QTest::keyClick(nameEdit, Qt::Key_End);
            QTest::keyClicks(nameEdit, "XYZ");
            afterTyping = nameEdit->text();
            // The two Backspaces take "LC" off the final "LLC", leaving "L", and typing "LC" makes
            // the name end as stored again.
            QTest::keyClick(nameEdit, Qt::Key_Backspace);
            QTest::keyClick(nameEdit, Qt::Key_Backspace);
            QTest::keyClicks(nameEdit, "LC");
            // Only the web address is changed before OK.
            QVERIFY(clicks::typeInto(d->findChild<QLineEdit *>("WebAddrEdit"), "www.harborlight.example"));
            QVERIFY(clicks::clickChild(d, "OkBtn"));
        }();
        return d->result();
    };
    menu->menuCommand("&Edit Current Company Info.")->trigger();
    QCOMPARE(shownName, name);
    QCOMPARE(shownAddress, address);
    // "XYZ" typed at the end was refused: the text stays the 53 characters stored.
    QCOMPARE(afterTyping, name);
    QCOMPARE(messages.count(), 0);
    const Record row = *kvacct->CompanyRecord(1);
    // Stored back whole, and the caption still shows the long name.
    QCOMPARE(row.text("CoName"), name);
    QCOMPARE(row.text("Addr1"), address);
    QCOMPARE(row.text("WebAddr"), QString("www.harborlight.example"));
    QCOMPARE(kvacct->CoName, name);
    QCOMPARE(menu->windowTitle(), title);
}

void TestMenuForm::currencyItemsFollowTheOpenCompany_data()
{
    QTest::addColumn<QString>("caption");
    // Every command that may change or open a company.
    QTest::newRow("select") << "&Select a Company";
    QTest::newRow("delete") << "Delete Company";
    QTest::newRow("new") << "Setup a &NEW Company";
    QTest::newRow("edit") << "&Edit Current Company Info.";
}

void TestMenuForm::currencyItemsFollowTheOpenCompany()
{
    QFETCH(QString, caption);
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    // Accepting these dialogs switches the module to multi-currency; the delete form is only
    // accepted.
    auto switchToMultiCurrency = [&](QDialog *) {
        kvacct->MultiCurrencyFlag = true;
        return int(QDialog::Accepted);
    };
    for (const char *d : {"TSelectCompanyForm", "TSetupCompanyForm", "TEditCompanyForm"})
        stubs.dialog(d, switchToMultiCurrency);
    stubs.dialog("TDeleteCompanyForm");
    auto menu = startMenu(*kvacct);
    // Single currency at start: Currency Information is shown.
    QVERIFY(menu->menuCommand("Currenc&y Information")->isVisible());

    menu->menuCommand(caption)->trigger();
    // After the command the menus follow the module's currency setting: Exchange Rates is shown
    // and Currency Information hidden.
    QVERIFY(menu->menuCommand("Currency/E&xchange Rates")->isVisible());
    QVERIFY(!menu->menuCommand("Currenc&y Information")->isVisible());
}

void TestMenuForm::homeView_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("opened");
    QTest::newRow("1 time logs") << 1 << "TEnterTimeLogsWithCurrencyForm";
    QTest::newRow("2 invoices") << 2 << "TInvoiceClientsForm";
    // 3 docks nothing; 0, 9 and -1 fall back to the time-log view of code 1.
    QTest::newRow("3 check book: nothing") << 3 << "";
    QTest::newRow("4 client home") << 4 << "TClientHomeViewForm";
    QTest::newRow("5 client recap") << 5 << "TViewClientRecapForm";
    QTest::newRow("6 client A/R") << 6 << "TViewArSummaryAgingForm";
    QTest::newRow("7 employee recap") << 7 << "TNewViewEmployeeRecapForm";
    QTest::newRow("8 projects") << 8 << "TSetupJobsForm";
    QTest::newRow("0 acts like 1") << 0 << "TEnterTimeLogsWithCurrencyForm";
    QTest::newRow("9 acts like 1") << 9 << "TEnterTimeLogsWithCurrencyForm";
    QTest::newRow("-1 acts like 1") << -1 << "TEnterTimeLogsWithCurrencyForm";
}

void TestMenuForm::homeView()
{
    QFETCH(int, code);
    QFETCH(QString, opened);
    ScriptedMessages messages;
    Stubs stubs;
    // Every possible home view is stubbed, with both time-log views, so only the class that is
    // made matters.
    stubs.widgets({"TEnterTimeLogsWithCurrencyForm", "TEnterTimeLogs800Form", "TInvoiceClientsForm",
                   "TClientHomeViewForm", "TViewClientRecapForm", "TViewArSummaryAgingForm",
                   "TNewViewEmployeeRecapForm", "TSetupJobsForm"});
    auto kvacct = startModule();
    kvacct->DefaultView = code;
    // The fields are state, top, left, height and width, as in placementHintsAndOutlookBar: state
    // 0 at 10,10, 600 high and 1024 wide, wide enough for the wide time-log view.
    kvacct->MainFormSettings = {0, 10, 10, 600, 1024}; // wide: the wide time-log view
    auto menu = startMenu(*kvacct);
    // Exactly the expected view is docked, or none for code 3.
    QCOMPARE(dockedClassNames(*menu), opened.isEmpty() ? QStringList() : QStringList{opened});
    QCOMPARE(messages.count(), 0);
    // The banner title stays visible within the window while a view is docked.
    QVERIFY(menu->ParentPanel->findChild<QLabel *>("BannerTitle")->isVisibleTo(menu.get()));
}

void TestMenuForm::timeLogViewByWidthAndOutlookBar_data()
{
    QTest::addColumn<bool>("outlookBar");
    QTest::addColumn<int>("width");
    QTest::addColumn<QString>("view");
    // With the bar shown, 800 and narrower get the 800 view; 801, or the bar hidden, get the wide
    // one.
    QTest::newRow("bar shown, 800 wide") << true << 800 << "TEnterTimeLogs800Form";
    QTest::newRow("bar shown, 700 wide") << true << 700 << "TEnterTimeLogs800Form";
    QTest::newRow("bar shown, 801 wide") << true << 801 << "TEnterTimeLogsWithCurrencyForm";
    QTest::newRow("bar hidden, 800 wide") << false << 800 << "TEnterTimeLogsWithCurrencyForm";
}

void TestMenuForm::timeLogViewByWidthAndOutlookBar()
{
    QFETCH(bool, outlookBar);
    QFETCH(int, width);
    QFETCH(QString, view);
    ScriptedMessages messages;
    Stubs stubs;
    stubs.widgets({"TEnterTimeLogsWithCurrencyForm", "TEnterTimeLogs800Form"});
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    menu->OutlookBar->setVisible(outlookBar);
    menu->resize(width, 600);
    // The width is checked after resizing, so the case really tests the width given.
    QCOMPARE(menu->width(), width);
    // Menu, outlook bar and toolbar are all used, and one single view must result.
    menu->menuCommand("&Enter Time Logs")->trigger();
    menu->OutlookBar->clickItem("Activities", "Time Logs");
    menu->toolButton("View Time Logs")->trigger();
    QCOMPARE(dockedClassNames(*menu), QStringList{view});
    // Made once: the later ways bring the existing view forward.
    QCOMPARE(stubs.made, QStringList{view});

    // Widening later does not change the open view.
    menu->resize(1200, 700);
    // Still the same view after widening.
    QCOMPARE(dockedClassNames(*menu), QStringList{view});
}

void TestMenuForm::dockedViewsAreSingleInstances()
{
    ScriptedMessages messages;
    Stubs stubs;
    stubs.widgets({"TSetupClientsForm", "TSetupJobsForm"});
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // Each docked view opened from the menu is made once; the one made last is the panel's last
    // child, the one in front.
    menu->menuCommand("&Clients")->trigger();
    QWidget *clients = FindFormByClassName("TSetupClientsForm");
    menu->menuCommand("&Projects")->trigger();
    QWidget *projects = FindFormByClassName("TSetupJobsForm");
    QCOMPARE(menu->ParentPanel->children().last(), projects);
    // Toolbar, menu and outlook bar share the one list, brought to the front.
    menu->toolButton("Setup Clients")->trigger();
    // The toolbar brings the existing clients list forward without making another.
    QCOMPARE(menu->ParentPanel->children().last(), clients);
    menu->OutlookBar->clickItem("Setup", "Projects");
    menu->OutlookBar->clickItem("Setup", "Clients");
    // Through menu, toolbar and outlook bar, each list was made only once.
    QCOMPARE(stubs.count("TSetupClientsForm"), 1);
    QCOMPARE(stubs.count("TSetupJobsForm"), 1);
    QCOMPARE(menu->ParentPanel->children().last(), clients);
    // The front view fills the panel, and still fills it after the window is resized.
    QCOMPARE(clients->geometry(), menu->ParentPanel->rect());
    menu->resize(900, 700);
    QCOMPARE(clients->geometry(), menu->ParentPanel->rect());
}

void TestMenuForm::dockedViewsCoverWhatLiesBeneath_data()
{
    // Every screen the program docks; an empty command opens it by class name.
    QTest::addColumn<QString>("command");
    QTest::addColumn<QString>("className");
    // Rows as command caption and class name; each row is named by its class name.
    const QStringList rows[] = {
        {"&Clients", "TSetupClientsForm"},
        {"&Projects", "TSetupJobsForm"},
        {"&Employees", "TSetupEmployeesForm"},
        {"&Vendors", "TSetupVendorsForm"},
        {"Co&ntacts", "TSetupContactsForm"},
        {"&Track Time", "TNewTimeTrackerForm"},
        {"&Enter Time Logs", "TEnterTimeLogs800Form"},
        {"", "TEnterTimeLogsWithCurrencyForm"},
        {"Enter Employee E&xpenses", "TEnterExpensesForm"},
        {"Enter &Vendor Purchases", "TEnterVendorExpensesForm"},
        {"&Invoice Clients", "TInvoiceClientsForm"},
        {"Client Home View", "TClientHomeViewForm"},
        {"", "TClientHomeViewWithCurrencyForm"},
        {"&Client Time", "TViewClientRecapForm"},
        {"Unbilled Recap", "TInvoiceWorksheetForm"},
        {"&A/R", "TViewArSummaryAgingForm"},
        {"&Employee Time", "TNewViewEmployeeRecapForm"},
        {"", "TEmployeeDayRecapViewForm"},
    };
    for (const QStringList &r : rows)
        QTest::newRow(qPrintable(r[1])) << r[0] << r[1];
}

void TestMenuForm::dockedViewsCoverWhatLiesBeneath()
{
    QFETCH(QString, command);
    QFETCH(QString, className);
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    // With GettingStarted on, the page is docked first, and every view must cover it fully.
    kvacct->GettingStarted = true;
    auto menu = startMenu(*kvacct);
    QWidget *page = FindFormByClassName("TGettingStartedForm");
    QVERIFY(page);
    QCOMPARE(visibleDocked(*menu), QList<QWidget *>{page});
    // Before any view opens, the page alone fills the panel.
    QVERIFY(panelShowsOnly(*menu, page));

    // Opens the view by its menu command, or by class name through OpenScreen when the row has no
    // command, then finds it by class name.
    const auto open = [&] {
        if (command.isEmpty())
            menu->OpenScreen(className, TMenuForm::OpenWay::Docked, className);
        else
            menu->menuCommand(command)->trigger();
        return FindFormByClassName(className);
    };

    // Over the Getting Started page.
    QPointer<QWidget> view = open();
    // Once opened, only the new view is visible and the panel shows nothing but it.
    QVERIFY(view);
    QCOMPARE(visibleDocked(*menu), QList<QWidget *>{view});
    QVERIFY(panelShowsOnly(*menu, view));

    // Over another view, which stays open beneath it.
    const QString otherName = className == "TSetupJobsForm" ? "TSetupClientsForm" : "TSetupJobsForm";
    // The second view is of another class: projects, or clients when the row is projects itself.
    menu->OpenScreen(otherName, TMenuForm::OpenWay::Docked, otherName);
    QWidget *other = FindFormByClassName(otherName);
    QVERIFY(other);
    QCOMPARE(visibleDocked(*menu), QList<QWidget *>{other});
    QVERIFY(panelShowsOnly(*menu, other));
    // Opening the first view again returns the same object and brings it back over the other.
    QCOMPARE(open(), view.data());
    QCOMPARE(visibleDocked(*menu), QList<QWidget *>{view});
    QVERIFY(panelShowsOnly(*menu, view));
    const QList<QWidget *> forms = ui::openForms();
    // Hidden views stay open beneath it: the page, the other view and this one are all open forms.
    QVERIFY(forms.contains(page) && forms.contains(other) && forms.contains(view));

    // Tab stays inside the view on top.
    view->setFocus();
    // Forty Tabs from the top view: focus may go anywhere except into the two views beneath.
    for (int i = 0; i < 40; ++i) {
        QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : view.data(), Qt::Key_Tab);
        QWidget *f = QApplication::focusWidget();
        QVERIFY2(!f || !(other->isAncestorOf(f) || page->isAncestorOf(f)), qPrintable(f ? f->objectName() : QString()));
    }

    // Closing it shows the view that was beneath.
    view->close();
    // Closing the top view shows the one beneath, and closing that one shows the page.
    QCOMPARE(visibleDocked(*menu), QList<QWidget *>{other});
    QVERIFY(panelShowsOnly(*menu, other));
    other->close();
    QCOMPARE(visibleDocked(*menu), QList<QWidget *>{page});
    // Deferred deletions are run so the QPointer shows whether the closed view was destroyed.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!view);
}

void TestMenuForm::commandsOfScreensNotBuiltYet()
{
    ScriptedMessages messages;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    QStringList texts;
    {
        // Stand in "not built" for a command of each way of opening a screen,
        // so the test does not depend on which screens the program registers.
        const ScopedScreen modalScreen("TSetupCltTypesForm", {});
        const ScopedScreen windowScreen("TViewClientPaymentsForm", {});
        const ScopedScreen billingsScreen("TViewClientBillingsForm", {});
        const ScopedScreen previewScreen("TClientsRptForm", {});
        const ScopedScreen timeLogScreen("TEditBillingTimeForm", {});
        const ScopedScreen testInvoiceScreen("TTestXPosForm", {});
        // Each command whose screen is registered empty shows a Not Available message naming the
        // command without its ampersand.
        for (const char *c : {"Client &Types", "Enter Client Payments", "By &Client", "Phone List",
                              "Enter a New Time Log", "Test Invoice"})
            menu->menuCommand(c)->trigger();
        // Every message so far must carry the Not Available title and offer OK alone.
        for (const MessageShown &m : messages.shown()) {
            QCOMPARE(m.title, QString("Not Available"));
            QCOMPARE(m.buttons, ui::Buttons(QMessageBox::Ok));
            texts << m.text;
        }
        QCOMPARE(texts, QStringList({"\"Client Types\" is not available yet.",
                                     "\"Enter Client Payments\" is not available yet.",
                                     "\"By Client\" is not available yet.", "\"Phone List\" is not available yet.",
                                     "\"Enter a New Time Log\" is not available yet.",
                                     "\"Test Invoice\" is not available yet."}));
        // None of these commands docked anything.
        QVERIFY(dockedClassNames(*menu).isEmpty());
    }

    // Print commands whose reports exist open them in their previews.
    TCaptureSink sink;
    // With the empty registrations gone, the two print commands open reports, and sink records
    // each report opened while it exists.
    for (const char *c : {"Phone List", "Test Invoice"})
        menu->menuCommand(c)->trigger();
    // No new message was shown for them.
    QCOMPARE(messages.shown().size(), texts.size());
    QCOMPARE(sink.reports.size(), 2);
    // The first report is in the Designer preview style and its texts(1) hold "CLIENT PHONE LIST";
    // the second has 2 pages and its texts(1) begin with "INVOICE".
    QCOMPARE(sink.reports[0].style, TPreviewStyle::Designer);
    QVERIFY(sink.reports[0].texts(1).contains("CLIENT PHONE LIST"));
    QCOMPARE(sink.reports[1].pageCount, 2);
    QCOMPARE(sink.reports[1].texts(1).value(0), QString("INVOICE"));

    // Client payments are a window of their own.
    menu->menuCommand("Enter Client Payments")->trigger();
    QWidget *payments = FindFormByClassName("TViewClientPaymentsForm");
    // A window of its own, titled Client Payments, closed before the test ends.
    QVERIFY(payments && payments->isWindow());
    QCOMPARE(payments->windowTitle(), QString("Client Payments"));
    payments->close();
}

void TestMenuForm::outlookBarItemsRunTheirCommands()
{
    ScriptedMessages messages;
    Stubs stubs;
    stubs.widgets({"TViewClientPaymentsForm", "TClientHomeViewForm", "TClientHomeViewWithCurrencyForm",
                   "TNewTimeTrackerForm", "TViewArSummaryAgingForm"});
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    QVERIFY(menu->OutlookBar->clickItem("Activities", "Client Payments"));
    // Clicked twice: a window of its own is made anew each time.
    QVERIFY(menu->OutlookBar->clickItem("Activities", "Client Payments"));
    QVERIFY(menu->OutlookBar->clickItem("View", "Home"));
    // The flag changes after Home is already docked.
    kvacct->MultiCurrencyFlag = true;
    // The home view open follows the currencies itself: it comes forward,
    // and once closed the multi-currency one is made.
    QVERIFY(menu->OutlookBar->clickItem("View", "Home"));
    // The single-currency home view is still the one docked.
    QCOMPARE(dockedClassNames(*menu), QStringList{"TClientHomeViewForm"});
    QPointer<QWidget> home = FindFormByClassName("TClientHomeViewForm");
    home->close();
    // Closing deletes the view; QTRY waits until the pointer is cleared.
    QTRY_VERIFY(!home);
    // Now Home makes the multi-currency view.
    QVERIFY(menu->OutlookBar->clickItem("View", "Home"));
    QVERIFY(menu->OutlookBar->clickItem("View", "Client A/R"));
    QVERIFY(menu->OutlookBar->clickItem("Activities", "Timer"));
    // Activities has no Check Book item, so clickItem returns false.
    QVERIFY(!menu->OutlookBar->clickItem("Activities", "Check Book"));
    // Client payments open as windows of their own, a new one each time.
    QCOMPARE(stubs.made, QStringList({"TViewClientPaymentsForm", "TViewClientPaymentsForm", "TClientHomeViewForm",
                                      "TClientHomeViewWithCurrencyForm", "TViewArSummaryAgingForm",
                                      "TNewTimeTrackerForm"}));
    // The docked views in order, without the two payment windows and without the closed home view.
    QCOMPARE(dockedClassNames(*menu),
             QStringList({"TClientHomeViewWithCurrencyForm", "TViewArSummaryAgingForm", "TNewTimeTrackerForm"}));
    QWidget *payments = FindFormByClassName("TViewClientPaymentsForm");
    QVERIFY(payments && payments->isWindow());
}

void TestMenuForm::placementHintsAndOutlookBar_data()
{
    QTest::addColumn<int>("top");
    QTest::addColumn<int>("left");
    QTest::addColumn<int>("state");
    QTest::addColumn<bool>("hints");
    QTest::addColumn<bool>("outlookBar");
    QTest::addColumn<QString>("hintsCaption");
    QTest::addColumn<bool>("barShown");
    QTest::addColumn<QSize>("size");
    // Rows give the saved top, left and state (2 for maximized), the hints and bar settings, the
    // expected hints caption and bar, and the saved client size.
    const QSize usual(700, 500);
    QTest::newRow("saved, hints off, bar off") << 40 << 30 << 0 << false << false << "Turn Hints On" << false << usual;
    QTest::newRow("saved, hints on, bar on") << 40 << 30 << 0 << true << true << "Turn Hints Off" << true << usual;
    QTest::newRow("saved maximized") << 40 << 30 << 2 << true << true << "Turn Hints Off" << true << usual;
    // Placements off every screen count for the rest; the window comes
    // onto the screen.
    QTest::newRow("top -999 still counts") << -999 << 30 << 0 << false << false << "Turn Hints On" << false << usual;
    QTest::newRow("no left saved") << 40 << -1000 << 0 << true << true << "Turn Hints Off" << true << usual;
    QTest::newRow("beyond the screen") << 40 << 5000 << 2 << true << true << "Turn Hints Off" << true << usual;
    // A window saved larger than the screen, and partly beside it, comes
    // back fitted to it, its menus and toolbar on screen.
    QTest::newRow("larger than the screen, no left saved")
        << 2 << -1000 << 0 << true << true << "Turn Hints Off" << true << QSize(3000, 2000);
    // A top of -1000 means nothing saved: the designed size and captions, with the bar shown
    // whatever its setting.
    QTest::newRow("nothing saved: as designed") << -1000 << -1000 << 0 << false << false << "Hints On" << true << usual;
}

void TestMenuForm::placementHintsAndOutlookBar()
{
    QFETCH(int, top);
    QFETCH(int, left);
    QFETCH(int, state);
    QFETCH(bool, hints);
    QFETCH(bool, outlookBar);
    QFETCH(QString, hintsCaption);
    QFETCH(bool, barShown);
    QFETCH(QSize, size);
    ScriptedMessages messages;
    auto kvacct = startModule();
    // Settings in field order: state, top, left, height, width.
    kvacct->MainFormSettings = {state, top, left, size.height(), size.width()};
    kvacct->Hints = hints;
    kvacct->OutlookBar = outlookBar;
    auto menu = startMenu(*kvacct);
    // The hints command's caption shows the current state, for example "Turn Hints On" when hints
    // are off.
    QCOMPARE(menu->menuCommand("Hints On")->text(), hintsCaption);
    QCOMPARE(!menu->OutlookBar->isHidden(), barShown);
    QCOMPARE(menu->menuCommand("&Outlook Bar")->isChecked(), barShown);
    // A top of -999 or more is a saved placement; below that, the designed size is checked
    // instead.
    if (top >= -999) {
        QCOMPARE(menu->toolbarHints(), hints);
        QCOMPARE(ui::showsHints(menu->ToolBar1->widgetForAction(menu->toolButton("Setup Clients"))), hints);
        QCOMPARE(menu->isMaximized(), state == 2);
        // The saved top and left are the outer frame's (offscreen windows
        // have a frame of 2 pixels all round), the size the client area's.
        const QRect client = state == 2 ? menu->normalGeometry() : menu->geometry();
        const QRect shown = menu->geometry();
        const QRect outer = menu->frameGeometry();
        // The frame margins are the differences between the outer frame and the client area on
        // each side.
        const QMargins margins(shown.left() - outer.left(), shown.top() - outer.top(), outer.right() - shown.right(),
                               outer.bottom() - shown.bottom());
        QVERIFY(!margins.isNull());
        // frame is the outer rectangle around the client area, which for a maximized window is its
        // normal geometry.
        const QRect frame = client.marginsAdded(margins);
        const QRect screen = QGuiApplication::primaryScreen()->availableGeometry();
        const QString placed = QString("frame at %1,%2, client %3x%4")
                                   .arg(frame.x()).arg(frame.y()).arg(client.width()).arg(client.height());
        if (state == 2) {
            // Maximized before it was first shown: its normal place is kept
            // as given, to be stored again.
            QCOMPARE(client.size(), size);
        } else if (screen.contains(QRect(QPoint(left, top), size.grownBy(margins)))) {
            // When the whole framed window fits on the screen, it stands exactly where it was
            // saved: left 30, top 40 and 700 by 500 with a 2-pixel frame need 704 by 504 starting
            // at 30,40.
            QVERIFY2(frame.topLeft() == QPoint(left, top) && client.size() == size, qPrintable(placed));
        } else if (screen.intersects(QRect(left, top, size.width(), 30))) {
            // Fitted: no larger than the screen, its frame's top left corner
            // (the title bar, the menus) on it.
            QVERIFY2(screen.contains(frame.topLeft()) && client.width() <= screen.width()
                         && client.height() <= screen.height(),
                     qPrintable(placed));
        } else {
            // Neither fitting nor touching the screen: the size is cut down to the screen's, and
            // the frame is centred on the screen to within 4 pixels.
            QCOMPARE(client.size(), size.boundedTo(screen.size()));
            QVERIFY2((frame.center() - screen.center()).manhattanLength() <= 4, qPrintable(placed));
        }
    } else {
        // Nothing saved: the designed 800 by 600.
        QCOMPARE(menu->size(), QSize(800, 600));
    }

    // Closing keeps the placement and the state for the next start: the
    // frame's corner and the client area's size, where the window is (as
    // it was given when it fitted on the screen as given).
    QRect keep = QRect(menu->frameGeometry().topLeft(), menu->geometry().size());
    // A maximized window keeps the placement it was given, to be stored again.
    if (top >= -999 && state == 2)
        keep = QRect(QPoint(left, top), size);
    QVERIFY(menu->close());
    const TMainFormSettings &m = kvacct->MainFormSettings;
    // The state is stored as it was read.
    QCOMPARE(m.WindowState, state);
    // The placement is compared only when one was saved and the window was normal, or the kept
    // rectangle lies on the screen.
    if (top >= -999 && (state == 0 || QGuiApplication::primaryScreen()->availableGeometry().contains(keep)))
        QCOMPARE(QRect(m.Left, m.Top, m.Width, m.Height), keep);
}

void TestMenuForm::helpPlacementLastsToTheNextStart()
{
    // The help as the person left it in one run opens so in the next.
    ScriptedMessages messages;
    // F1 as the program has it from its start.
    ui::installHelpKey();
    // A placement set on the help window during the first run.
    const QRect given(130, 120, 480, 400);
    {
        auto kvacct = startModule();
        auto menu = startMenu(*kvacct);
        // F1 on the main window opens the help window.
        QTest::keyClick(menu.get(), Qt::Key_F1);
        ui::HelpWindow *help = ui::HelpWindow::instance();
        QVERIFY(help && help->isVisible());
        help->setGeometry(given);
        QVERIFY(help->close());
        // Closing deletes the help window; QTRY waits until the instance is gone.
        QTRY_VERIFY(!ui::HelpWindow::instance());
        QVERIFY(menu->close());
    }
    // A new module reads what the first run wrote; only the start-up view settings are set, for a
    // quiet start.
    auto kvacct = std::make_unique<TKVAcctDM>();
    kvacct->GettingStarted = false;
    kvacct->DefaultView = 3;
    // An empty placement is set before the second start, so the rectangle checked below is not
    // simply left over from the first run's window.
    ui::HelpWindow::setOwnPlacement(QRect());
    auto menu = startMenu(*kvacct);
    QTest::keyClick(menu.get(), Qt::Key_F1);
    ui::HelpWindow *help = ui::HelpWindow::instance();
    QVERIFY(help && help->isVisible());
    // The help opens where the first run left it.
    QCOMPARE(help->geometry(), given);
    help->close();
}

void TestMenuForm::togglesLastToTheNextStart()
{
    ScriptedMessages messages;
    {
        auto kvacct = startModule();
        // Hints on with their text "Yes": the command then reads "Hints On".
        kvacct->Hints = true;
        kvacct->HintsText = "Yes";
        auto menu = startMenu(*kvacct);
        QCOMPARE(menu->menuCommand("Hints On")->text(), QString("Hints On"));
        // Turned off: the caption becomes "Turn Hints On" and the toolbar stops showing hints.
        menu->menuCommand("Hints On")->trigger();
        QCOMPARE(menu->menuCommand("Hints On")->text(), QString("Turn Hints On"));
        QVERIFY(!menu->toolbarHints());
        // The outlook bar is hidden and its command unchecked.
        menu->menuCommand("&Outlook Bar")->trigger();
        QVERIFY(menu->OutlookBar->isHidden());
        QVERIFY(!menu->menuCommand("&Outlook Bar")->isChecked());
        // Logging is turned on, and the caption then offers to turn it off.
        menu->menuCommand("Turn Logging On")->trigger();
        QVERIFY(kvacct->LoggingOn);
        QCOMPARE(menu->menuCommand("Turn Logging On")->text(), QString("Turn Logging Off"));
        QVERIFY(menu->close());
    }
    // The next start reads what was written at the end of this one.
    auto kvacct = std::make_unique<TKVAcctDM>();
    // The next module reads "No" for both hints and the outlook bar.
    QCOMPARE(kvacct->HintsText, QString("No"));
    QCOMPARE(kvacct->OutlookBarText, QString("No"));
    kvacct->GettingStarted = false;
    kvacct->DefaultView = 3;
    auto menu = startMenu(*kvacct);
    QCOMPARE(menu->menuCommand("Hints On")->text(), QString("Turn Hints On"));
    QVERIFY(!menu->toolbarHints());
    QVERIFY(menu->OutlookBar->isHidden());
    // Logging is not kept: the next start has it off.
    QVERIFY(!kvacct->LoggingOn);
    menu->menuCommand("&Outlook Bar")->trigger();
    menu->menuCommand("Hints On")->trigger(); // found by its designed caption
    // Turning both back on writes "Yes" at once.
    QCOMPARE(kvacct->OutlookBarText, QString("Yes"));
    QCOMPARE(kvacct->HintsText, QString("Yes"));
}

void TestMenuForm::timerBlinks()
{
    ScriptedMessages messages;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // The blink timer is idle while no timer runs, and its interval is 750 ms.
    QVERIFY(!menu->Timer->isActive());
    QCOMPARE(menu->Timer->interval(), 750);
    QVERIFY(!menu->TimerPanelShown());
    kvacct->TimerRunning = 1;
    // TimerTimer is called by hand: each call while a timer runs swaps the button's picture and
    // shows the panel.
    menu->TimerTimer();
    QCOMPARE(menu->TimerImage, int(toolbarimages::TimerBlink));
    QVERIFY(menu->TimerPanelShown());
    QCOMPARE(menu->TimerPanel->text(), QString("Timer Running"));
    menu->TimerTimer();
    // The second call brings back the normal picture.
    QCOMPARE(menu->TimerImage, int(toolbarimages::Timer));
    kvacct->TimerRunning = 0;
    // With no timer running, a tick hides the panel.
    menu->TimerTimer();
    QVERIFY(!menu->TimerPanelShown());
}

void TestMenuForm::timerButtonNormalOnceTheLastTimerIsLogged_data()
{
    // The blink stopped on either of its pictures.
    QTest::addColumn<int>("blinks");
    // One tick leaves the red picture, two leave the normal one.
    QTest::newRow("on the red picture") << 1;
    QTest::newRow("on the normal picture") << 2;
}

void TestMenuForm::timerButtonNormalOnceTheLastTimerIsLogged()
{
    QFETCH(int, blinks);
    ScriptedMessages messages;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    QVERIFY(QTest::qWaitForWindowExposed(menu.get()));
    // Icons are compared as 22-pixel images.
    const auto picture = [](const QIcon &icon) { return icon.pixmap(22).toImage(); };
    const QImage normal = picture(toolbarimages::image(toolbarimages::Timer));
    const QImage red = picture(toolbarimages::image(toolbarimages::TimerBlink));
    // The two pictures must differ, or the checks below would prove nothing.
    QVERIFY(normal != red);

    // Clicking the Timer button docks the tracker.
    QVERIFY(clicks::click(menu->ToolBar1->widgetForAction(menu->TimerButton)));
    auto *tracker = menu->findChild<TNewTimeTrackerForm *>();
    QVERIFY(tracker);
    QVERIFY(QTest::qWaitForWindowExposed(tracker));
    // Employee 1 and client 1 are chosen before Start, so a timer can run.
    tracker->EmpIdCombo->setCurrentIndex(tracker->EmpIdCombo->findData(1));
    tracker->CltIDCombo->setCurrentIndex(tracker->CltIDCombo->findData(1));
    QVERIFY(clicks::click(tracker->StartBtn));
    // Starting a timer makes the blink timer run.
    QVERIFY(menu->Timer->isActive());
    for (int i = 0; i < blinks; ++i)
        menu->TimerTimer();
    // An odd number of ticks leaves red: 1 gives red, 2 gives normal.
    QCOMPARE(picture(menu->TimerButton->icon()), blinks % 2 ? red : normal);

    int logged = 0;
    // The log dialog raised on stopping is activated and its OK pressed; logged counts the dialogs
    // handled this way.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *log = qobject_cast<TEditBillingTimeFromTimerForm *>(d);
        if (log && clicks::activate(log) && clicks::click(log->OkBtn))
            ++logged;
        return d->result();
    });
    QVERIFY(clicks::clickAnchor(tracker->AdvPanel1, "stop"));
    QCOMPARE(logged, 1);
    // No message is expected; comparing the last text, if there is one, shows that text when the
    // check fails.
    QCOMPARE(messages.count() ? messages.last().text : QString(), QString());
    QVERIFY(!tracker->isVisible());
    QVERIFY(!menu->Timer->isActive());
    QVERIFY(!menu->TimerPanelShown());
    // With the last timer logged, the blink stops, the panel hides and the picture is normal,
    // whichever picture it stopped on.
    QCOMPARE(picture(menu->TimerButton->icon()), normal);
    QCOMPARE(menu->TimerImage, int(toolbarimages::Timer));
}

void TestMenuForm::closingWithTimersAsksFirst()
{
    ScriptedMessages messages;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // A running timer makes closing ask first.
    kvacct->TimerRunning = 1;
    messages.queue(QMessageBox::No);
    // No keeps the window open, and close() returns false.
    QVERIFY(!menu->close());
    QVERIFY(menu->isVisible());
    const MessageShown m = messages.last();
    QCOMPARE(m.text, QString("You have Timers running, close anyway?"));
    QCOMPARE(m.title, QString("Confirm"));
    QCOMPARE(m.icon, ui::MsgIcon::Question);
    QCOMPARE(m.buttons, ui::Buttons(QMessageBox::Yes | QMessageBox::No));
    QCOMPARE(m.defaultButton, QMessageBox::No);

    // The toolbar's Exit asks the same; Yes closes.
    messages.queue(QMessageBox::Yes);
    // Yes to the same question, asked through the toolbar's Exit, closes the window.
    menu->toolButton("Exit")->trigger();
    QVERIFY(!menu->isVisible());
    QCOMPARE(messages.count(), 2);

    kvacct->TimerRunning = 0;
    auto again = startMenu(*kvacct);
    // With no timer running, closing asks nothing: there are still only the two messages.
    QVERIFY(again->close());
    QCOMPARE(messages.count(), 2);
}

void TestMenuForm::closingClosesTheDockedLists()
{
    ScriptedMessages messages;
    Stubs stubs;
    // Two setup lists and a client time view are docked.
    stubs.widgets({"TSetupClientsForm", "TSetupEmployeesForm", "TViewClientRecapForm"});
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    menu->menuCommand("&Clients")->trigger();
    menu->menuCommand("&Employees")->trigger();
    menu->menuCommand("&Client Time")->trigger();
    QPointer<QWidget> clients = FindFormByClassName("TSetupClientsForm");
    QPointer<QWidget> recap = FindFormByClassName("TViewClientRecapForm");
    QVERIFY(menu->close());
    // Runs deferred deletions so the QPointers show what closing destroyed: the clients list is
    // gone, while the client time view remains.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!clients);
    QVERIFY(recap);
}

void TestMenuForm::gettingStartedPage()
{
    ScriptedMessages messages;
    auto kvacct = startModule();
    kvacct->GettingStarted = true;
    kvacct->GettingStartedText = "Yes";
    kvacct->DefaultView = 1;
    // The hint pause as it was, to compare with after the page closes.
    const int pause = ui::hintPause();
    auto menu = startMenu(*kvacct);
    QCOMPARE(dockedClassNames(*menu), QStringList{"TGettingStartedForm"});
    auto *page = menu->findChild<TGettingStartedForm *>();
    // While docked, the page carries its own help context and sets a hint pause of 100.
    QCOMPARE(ui::helpContext(page), 10000);
    QCOMPARE(ui::hintPause(), 100);
    QVERIFY(page->HintPanel->text().contains("Use \"Edit your Company Information\" to setup"));

    // Don't Show Again governs the next start; the page stays.
    page->DontShowCheckbox->setChecked(true);
    // The checkbox writes the text setting at once; the flag for this run and the page itself
    // stay.
    QCOMPARE(kvacct->GettingStartedText, QString("No"));
    QVERIFY(kvacct->GettingStarted);
    QVERIFY(page->isVisible());
    page->DontShowCheckbox->setChecked(false);
    QCOMPARE(kvacct->GettingStartedText, QString("Yes"));
    page->DontShowCheckbox->setChecked(true);

    // More Information opens the topic's help, or nothing.
    page->LinkHover("track");
    // Hovering over a link sets the page's topic and hint text.
    QCOMPARE(page->topic(), 4);
    QVERIFY(page->HintPanel->text().contains("Set Start/Stop Time Tracking"));
    // For this topic More Information opens no help, and none for invfont either.
    page->MoreInformationClick();
    QVERIFY(!ui::HelpWindow::instance() || !ui::HelpWindow::instance()->isVisible());
    page->LinkHover("invfont");
    page->MoreInformationClick();
    QVERIFY(!ui::HelpWindow::instance() || !ui::HelpWindow::instance()->isVisible());
    page->LinkHover("clients");
    page->MoreInformationClick();
    // For clients it opens help on that topic's context, which is closed again here.
    QCOMPARE(ui::HelpWindow::instance()->context(), 31000);
    ui::HelpWindow::instance()->close();

    // File > Getting Started brings the same page forward.
    menu->menuCommand("&Getting Started")->trigger();
    // The command brings the same page forward rather than making another.
    QCOMPARE(dockedClassNames(*menu), QStringList{"TGettingStartedForm"});

    // Close frees the page, which switches the setting off.
    QPointer<TGettingStartedForm> guard(page);
    page->close();
    // Deferred deletion is run so the guard shows the page destroyed; the hint pause is back to
    // what it was.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY(!guard);
    QVERIFY(!kvacct->GettingStarted);
    QCOMPARE(ui::hintPause(), pause);

    // The next start opens the home view instead of the page.
    QVERIFY(menu->close());
    // The window and module are destroyed before a new module reads the settings.
    menu.reset();
    kvacct.reset();
    Stubs stubs;
    stubs.widgets({"TEnterTimeLogsWithCurrencyForm", "TEnterTimeLogs800Form"});
    auto next = std::make_unique<TKVAcctDM>();
    // The new module starts without the page and docks just one home view instead.
    QVERIFY(!next->GettingStarted);
    next->DefaultView = 1;
    auto nextMenu = startMenu(*next);
    QCOMPARE(dockedClassNames(*nextMenu).size(), 1);
    QVERIFY(!dockedClassNames(*nextMenu).contains("TGettingStartedForm"));
    next->GettingStartedText = "No";
}

void TestMenuForm::gettingStartedLinks()
{
    ScriptedMessages messages;
    Stubs stubs;
    stubs.widgets({"TSetupClientsForm", "TEnterTimeLogsWithCurrencyForm", "TViewClientPaymentsForm"});
    // Edit Company is accepted without change; the currency setup is stubbed as well.
    stubs.dialog("TEditCompanyForm", [&](QDialog *) { return int(QDialog::Accepted); });
    stubs.dialog("TSetupCurrencyForm");
    auto kvacct = startModule();
    kvacct->GettingStarted = true;
    auto menu = startMenu(*kvacct);
    auto *page = menu->findChild<TGettingStartedForm *>();
    // The page comes to the front by its menu command whenever a view covers it.
    const auto click = [&](const QString &link) {
        menu->menuCommand("&Getting Started")->trigger();
        return clicks::clickAnchor(page->LinksPanel, link);
    };

    // The page offers 21 links.
    QCOMPARE(TGettingStartedForm::links().size(), 21);
    menu->menuCommand("&Clients")->trigger();
    // Although the clients list is open, the link makes it again: 2 made.
    QVERIFY(click("clients"));
    // The page's docked targets are always made anew.
    QCOMPARE(stubs.count("TSetupClientsForm"), 2);
    // The link also sets the page's topic.
    QCOMPARE(page->topic(), 16);
    // The time-log link always opens the wide view.
    menu->resize(700, 600);
    // Narrow as the window is, the link docks the wide time-log view.
    QVERIFY(click("timelogs"));
    QCOMPARE(stubs.count("TEnterTimeLogsWithCurrencyForm"), 1);
    QVERIFY(click("cltpymts"));
    QCOMPARE(stubs.count("TViewClientPaymentsForm"), 1);
    QVERIFY(click("currency"));
    QCOMPARE(stubs.count("TSetupCurrencyForm"), 1);

    // The company link refreshes the caption with the new name.
    kvacct->CoName = "Harbor Light Partners";
    // The company link rebuilds the caption from CoName, which was set just above.
    QVERIFY(click("coinfo"));
    QCOMPARE(stubs.count("TEditCompanyForm"), 1);
    QCOMPARE(menu->windowTitle(), QString("Korvel Project Billing(tm)   (Harbor Light Partners)"));
    // No message was shown through all the links.
    QCOMPARE(messages.count(), 0);
}

void TestMenuForm::homeViewDialog_data()
{
    QTest::addColumn<int>("stored");
    QTest::addColumn<QString>("checked");
    QTest::addColumn<bool>("ok");
    QTest::addColumn<int>("after");
    // Columns: the stored value, the radio checked when the dialog opens, OK or Cancel, and the
    // value stored afterwards; 12 and 0 both check time logs.
    QTest::newRow("12 shows time logs, OK stores 1") << 12 << "TimeLogsRadio" << true << 1;
    QTest::newRow("0 shows time logs") << 0 << "TimeLogsRadio" << true << 1;
    QTest::newRow("5 kept by OK") << 5 << "ClientRecapRadio" << true << 5;
    QTest::newRow("8 projects") << 8 << "ProjectsRadio" << true << 8;
    QTest::newRow("cancel keeps 12") << 12 << "TimeLogsRadio" << false << 12;
}

void TestMenuForm::homeViewDialog()
{
    QFETCH(int, stored);
    QFETCH(QString, checked);
    QFETCH(bool, ok);
    QFETCH(int, after);
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // Set after start, so only the dialog sees it.
    kvacct->DefaultView = stored;
    QString seen;
    bool checkedAtStart = false;
    stubs.real = [&](QDialog *d) {
        auto *form = qobject_cast<TSelectHomeViewForm *>(d);
        seen = form->windowTitle();
        // Whether the row's radio was checked as the dialog opened.
        checkedAtStart = form->findChild<QRadioButton *>(checked)->isChecked();
        (ok ? form->OkBtn : form->CancelBtn)->click();
        return form->result();
    };
    menu->menuCommand("Select Home View")->trigger();
    QCOMPARE(seen, QString("Home View"));
    QVERIFY2(checkedAtStart, qPrintable(checked));
    // OK stores the checked choice, so 12 becomes 1; Cancel keeps 12.
    QCOMPARE(kvacct->DefaultView, after);

    // Another choice through the buttons.
    stubs.real = [](QDialog *d) {
        auto *form = qobject_cast<TSelectHomeViewForm *>(d);
        form->ClientArRadio->setChecked(true);
        form->OkBtn->click();
        return form->result();
    };
    menu->menuCommand("Select Home View")->trigger();
    // Client A/R is stored as 6.
    QCOMPARE(kvacct->DefaultView, 6);
}

void TestMenuForm::aboutBox()
{
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    kvacct->DataVersion = "1.6.3"; // never what the box shows
    // The first activation is skipped and FirstActivation is cleared by hand, so the command runs
    // on a window that counts as already started.
    auto menu = startMenu(*kvacct, false);
    menu->FirstActivation = false;
    QString caption, version;
    bool picture = false;
    stubs.real = [&](QDialog *d) {
        caption = d->windowTitle();
        version = d->findChild<QLabel *>("VersionLabel")->text();
        // The program icon label must carry a picture.
        picture = !d->findChild<QLabel *>("ProgramIcon")->pixmap().isNull();
        return int(QDialog::Accepted);
    };
    menu->menuCommand("&About")->trigger();
    QVERIFY(picture);
    QCOMPARE(caption, QString("Korvel Project Billing"));
    // The box shows the program's version, not the data's, and the caption is left as it was.
    QCOMPARE(version, QString("Version (1.7.0)"));
    QCOMPARE(menu->windowTitle(), "Korvel Project Billing(tm)   (" + kCompany + ")");
}

void TestMenuForm::shiftF11OpensLanguageTemplates()
{
    ScriptedMessages messages;
    Stubs stubs;
    stubs.dialog("TSetupLanguageTemplatesForm");
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    // Language Templates is hidden in the menus but can be reached by key.
    QVERIFY(!menu->menuCommand("Language Templates")->isVisible());
    // F11 alone opens nothing; with Shift it opens the templates dialog once.
    menu->FormKeyDown(Qt::Key_F11, Qt::NoModifier);
    QCOMPARE(stubs.count("TSetupLanguageTemplatesForm"), 0);
    menu->FormKeyDown(Qt::Key_F11, Qt::ShiftModifier);
    QCOMPARE(stubs.count("TSetupLanguageTemplatesForm"), 1);
}

void TestMenuForm::builtScreensOpen()
{
    ScriptedMessages messages;
    Stubs stubs;
    auto kvacct = startModule();
    auto menu = startMenu(*kvacct);
    QStringList titles;
    // Each real dialog these commands open is recorded by its title and then cancelled.
    stubs.real = [&](QDialog *d) {
        titles << d->windowTitle();
        return int(QDialog::Rejected);
    };
    for (const char *c : {"Set Last Invoice Number", "Currenc&y Information", "Track Start/Stop Times",
                          "Invoice Logo", "Invoice Terms", "Invoice Font", "Customize Invoice Phrases"})
        menu->menuCommand(c)->trigger();
    // Customize Invoice Phrases opens a dialog titled Invoice Language.
    QCOMPARE(titles, (QStringList{"Set Invoice Number", "Currency Information", "Track Start/Stop Times",
                                  "Invoice Logo", "Invoice Terms", "Invoice Font", "Invoice Language"}));

    // A new time log starts with the current employee.
    titles.clear();
    // The current employee is set to 2 before the command; the new time log's employee combo must
    // show that employee's name.
    kvacct->CurrentEmpId = 2;
    stubs.real = [&](QDialog *d) {
        titles << d->windowTitle();
        if (auto *employee = d->findChild<QComboBox *>("EmpIdCombo"))
            titles << employee->currentText();
        return int(QDialog::Rejected);
    };
    menu->menuCommand("Enter a New Time Log")->trigger();
    QCOMPARE(titles, QStringList({"New Time Log", "Marco Reyes"}));
    // No message in either part.
    QCOMPARE(messages.count(), 0);
}

// Makes the application and runs initTestCase, then every test slot with its data rows, calling
// cleanup after each row.
QTEST_MAIN(TestMenuForm)
#include "tst_menuform.moc"
