// Every screen of the program as a person first sees it: opened the way
// the program opens it (docked in the main window, as a dialog, or as a
// window of its own) at its default size, on the sample company.
#include "Clicks.h"
#include "ScreenCheck.h"
#include "TestEnv.h"
#include "app/DebugDM.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/forms/MenuForm.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Resources.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/UiResources.h"

#include <QtTest>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <memory>

namespace {
// The screens the main window docks; the others are dialogs or windows of
// their own.
const QStringList kDocked = {
    "TSetupClientsForm", "TSetupJobsForm", "TSetupEmployeesForm", "TSetupVendorsForm", "TSetupContactsForm",
    "TNewTimeTrackerForm", "TEnterTimeLogs800Form", "TEnterTimeLogsWithCurrencyForm", "TEnterExpensesForm",
    "TEnterVendorExpensesForm", "TInvoiceClientsForm", "TClientHomeViewForm", "TClientHomeViewWithCurrencyForm",
    "TViewClientRecapForm", "TInvoiceWorksheetForm", "TViewArSummaryAgingForm", "TNewViewEmployeeRecapForm",
    "TEmployeeDayRecapViewForm", "TGettingStartedForm"};
} // namespace

class TestEveryScreen : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void cleanup();

    void fitsAtDefaultSize_data();
    void fitsAtDefaultSize();
    void linksRenderAndClick_data();
    void linksRenderAndClick();

private:
    void screens();
    // The screen opened as the program opens it, or none for a class that
    // shows no screen of its own (a report form, which only previews).
    QWidget *open(const QString &className);

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kvacct;
    std::unique_ptr<TDebugDM> m_debug;
    std::unique_ptr<TMenuForm> m_menu;
    std::unique_ptr<ui::ScriptedMessages> m_messages;
    std::unique_ptr<ui::ScopedModalRunner> m_runner;
    QPointer<QWidget> m_screen;
};

void TestEveryScreen::initTestCase()
{
    korvel::initCoreResources();
    korvel::initUiResources();
    QApplication::setApplicationName("Korvel Project Billing(tm)");
    registerProgramScreens();
    m_env = std::make_unique<TestEnv>();
    {
        TKVAcctDM first;
        CreateFirstCompany(first, true);
    }
    m_messages = std::make_unique<ui::ScriptedMessages>();
    // Dialogs a screen opens while it starts are closed unseen.
    m_runner = std::make_unique<ui::ScopedModalRunner>([](QDialog *d) {
        d->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    m_kvacct = std::make_unique<TKVAcctDM>();
    m_kvacct->GettingStarted = false;
    m_kvacct->DefaultView = 3; // nothing docked at the start
    m_kvacct->DefaultEmpId = false;
    m_kvacct->MainFormSettings.Top = -1000;
    m_debug = std::make_unique<TDebugDM>(*m_kvacct);
    m_menu = std::make_unique<TMenuForm>(*m_kvacct, m_debug.get());
    m_menu->FormActivate();
    m_menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_menu.get()));
}

void TestEveryScreen::cleanupTestCase()
{
    m_menu.reset();
    m_debug.reset();
    m_kvacct.reset();
    m_runner.reset();
    m_messages.reset();
}

void TestEveryScreen::cleanup()
{
    if (m_screen && m_screen != m_menu.get()) {
        m_screen->close();
        delete m_screen.data();
    }
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != m_menu.get() && w->isVisible())
            w->close();
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
}

void TestEveryScreen::screens()
{
    QTest::addColumn<QString>("className");
    QTest::newRow("TMenuForm") << "TMenuForm";
    for (const QString &name : ScreenRegistry::instance().classNames())
        QTest::newRow(qPrintable(name)) << name;
}

QWidget *TestEveryScreen::open(const QString &className)
{
    if (className == "TMenuForm") {
        // The main window itself, with nothing docked.
        if (qEnvironmentVariableIsSet("KORVEL_SCREEN_PNGS"))
            m_menu->grab().save(QDir(qEnvironmentVariable("KORVEL_SCREEN_PNGS")).filePath(className + ".png"));
        return m_menu.get();
    }
    QObject *made = ScreenRegistry::instance().create(className);
    auto *w = qobject_cast<QWidget *>(made);
    if (!w) {
        delete made;
        return nullptr;
    }
    ui::setFormClassName(w, className);
    if (kDocked.contains(className)) {
        m_menu->DockForm(w);
    } else {
        w->show();
        w->raise();
    }
    m_screen = w;
    // Screens that load on their first show do it now.
    QTest::qWait(20);
    if (!m_screen)
        return nullptr;
    if (qEnvironmentVariableIsSet("KORVEL_SCREEN_PNGS"))
        w->grab().save(QDir(qEnvironmentVariable("KORVEL_SCREEN_PNGS")).filePath(className + ".png"));
    return w;
}

void TestEveryScreen::fitsAtDefaultSize_data()
{
    screens();
}

void TestEveryScreen::fitsAtDefaultSize()
{
    QFETCH(QString, className);
    QWidget *w = open(className);
    if (!w)
        QSKIP("a report form: it shows no screen of its own");
    const QStringList problems = screencheck::problems(w);
    QVERIFY2(problems.isEmpty(), qPrintable("\n    " + problems.join("\n    ")));
}

void TestEveryScreen::linksRenderAndClick_data()
{
    screens();
}

void TestEveryScreen::linksRenderAndClick()
{
    QFETCH(QString, className);
    QWidget *w = open(className);
    if (!w)
        QSKIP("a report form: it shows no screen of its own");
    int panels = 0;
    for (QLabel *label : w->findChildren<QLabel *>()) {
        const QStringList targets = screencheck::linkTargets(label->text());
        if (targets.isEmpty() || !label->isVisible())
            continue;
        ++panels;
        const QString where = className + "." + label->objectName();
        QStringList found = clicks::anchors(label);
        found.sort();
        QStringList expected = targets;
        expected.sort();
        QVERIFY2(found == expected, qPrintable(where + " draws links " + found.join(',') + ", its markup names "
                                               + expected.join(',')));
        // What each link runs is tested with its screen; here only that a
        // click on it reaches the screen.
        QObject::disconnect(label, &QLabel::linkActivated, nullptr, nullptr);
        QSignalSpy spy(label, &QLabel::linkActivated);
        for (const QString &href : targets) {
            QVERIFY2(clicks::clickAnchor(label, href), qPrintable(where + " " + href));
            QVERIFY2(!spy.isEmpty() && spy.takeLast().at(0).toString() == href, qPrintable(where + " " + href));
        }
    }
    if (panels == 0)
        QSKIP("no link panel");
}

QTEST_MAIN(TestEveryScreen)
#include "tst_everyscreen.moc"
