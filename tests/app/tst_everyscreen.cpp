// Every screen of the program as a person first sees it: opened the way
// the program opens it (docked in the main window, as a dialog, or as a
// window of its own) at its default size, on the sample company.
#include "SampleCompany.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "LongNamesCompany.h"
#include "ScreenCheck.h"
#include "TestEnv.h"
#include "app/DataFiles.h"
#include "app/DebugDM.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "shell/MenuForm.h"
#include "shell/OutlookBar.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/Resources.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/FigureCells.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/LinkHeader.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/SelectADateForm.h"
#include "platform/ui/UiResources.h"
#include "billing/ArContext.h"
#include "billing/BillingContext.h"
#include "billing/InvoiceScreenContext.h"
#include "billing/forms/CreateInvoiceByTaskDateForm.h"
#include "billing/forms/CellGrid.h"
#include "billing/forms/CreateMultiJobsInvoiceForm.h"
#include "billing/forms/InvoiceWorksheetDetailForm.h"
#include "billing/forms/NewCltDepositForm.h"
#include "billing/forms/NewDetailJobsInvoiceWithCurrencyForm.h"
#include "billing/forms/OverrideInvoiceForms.h"
#include "billing/forms/SelectVoidDateForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "print/forms/ExportGridsForm.h"
#include "setup/forms/EditBankAcctWithCurrencyForm.h"
#include "setup/forms/EditClientsForm.h"
#include "setup/forms/EditClientsWithCurrencyForm.h"
#include "setup/forms/EditContactsForm.h"
#include "setup/forms/EditCurrencyForm.h"
#include "setup/forms/EditLanguageItemForm.h"
#include "setup/forms/EditVendorsForm.h"
#include "setup/forms/SetInvoiceLanguageForm.h"
#include "setup/forms/SetupScreenContext.h"
#include "setup/forms/XPEditEmployeesForm.h"
#include "time/forms/EnterStartStopTimesForm.h"
#include "time/forms/FilterTimeLogsForm.h"
#include "time/forms/FilterVenExpensesForm.h"
#include "time/forms/NewTimeTrackerForm.h"

#include <QtTest>
#include <QComboBox>
#include <QDialog>
#include <QLabel>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QTableWidget>
#include <QPointer>
#include <memory>
#include <optional>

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
    void everyLinkByKeyboard_data();
    void everyLinkByKeyboard();
    void screensWithRows_data();
    void screensWithRows();
    void everyDateFieldTakesOrRefusesWhatIsTyped_data();
    void everyDateFieldTakesOrRefusesWhatIsTyped();
    void unbilledRecapFromItsLinks_data();
    void unbilledRecapFromItsLinks();
    // Last: it makes the company as long and as full as a company gets.
    void readsWholeWithLongNames_data();
    void readsWholeWithLongNames();
    void longNamesInRows_data();
    void longNamesInRows();
    void showsTheBillionsWhole_data();
    void showsTheBillionsWhole();

private:
    void screens();
    // The screens other screens open, made here as their openers make them.
    QHash<QString, std::function<QWidget *()>> openedByOthers();
    // The screen opened as the program opens it, or none for a class that
    // shows no screen of its own (a report form, which only previews).
    QWidget *open(const QString &className);
    // The company made as long and as full as a company gets, once.
    void lengthen();
    // The screens with their rows listed, each at the size of a first
    // start with the outlook bar and without it.
    void rowsData();
    // Lists what the screen is for: its rows, running timers (described
    // with `descr`).
    void listRows(QWidget *w, int sortBy, const QString &descr);
    // A view of a span of dates listed from long before the sample
    // company's first day.
    void listSince2000(QWidget *w);
    // A payment in the billions typed into the Client Payment dialog,
    // against the client's invoice of billions, and posted when `post`.
    void payBillions(TNewCltDepositForm *deposit, bool post);

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kvacct;
    std::unique_ptr<TDebugDM> m_debug;
    std::unique_ptr<TMenuForm> m_menu;
    std::unique_ptr<ui::ScriptedMessages> m_messages;
    std::unique_ptr<ui::ScopedModalRunner> m_runner;
    QPointer<QWidget> m_screen;
    bool m_lengthened = false;
    bool m_markupName = false;
    QString m_nameBeforeMarkup;
    bool m_billionsPaid = false;
};

void TestEveryScreen::initTestCase()
{
    korvel::initCoreResources();
    korvel::initUiResources();
    QApplication::setApplicationName("Korvel Project Billing(tm)");
    registerProgramScreens();
    // The grids draw their figures as in the program's run.
    ui::installFigureFitting();
    m_env = std::make_unique<TestEnv>();
    {
        TKVAcctDM first;
        installFirstCompany(first, true);
    }
    // To look at the screens on a company of one's own (a large generated
    // one, say): its data file in place of the sample company's.
    const QString other = qEnvironmentVariable("KORVEL_SCREEN_COMPANY");
    if (!other.isEmpty()) {
        const QString data = datafiles::companyDataFile(m_env->path("Data1"));
        QFile::remove(data);
        QVERIFY(QFile::copy(datafiles::companyDataFile(other), data));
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
    QStringList names = ScreenRegistry::instance().classNames() + openedByOthers().keys();
    names.sort();
    for (const QString &name : names)
        QTest::newRow(qPrintable(name)) << name;
}

QHash<QString, std::function<QWidget *()>> TestEveryScreen::openedByOthers()
{
    TKVAcctDM &kv = *m_kvacct;
    const auto setup = [&kv] { return SetupScreenContext::from(kv); };
    const auto invoice = [&kv] { return InvoiceScreenContext::from(kv); };
    const auto ar = [&kv] { return ArContext::fromKVAcct(kv); };
    return {
        {"TCreateInvoiceByTaskDateForm", [=] { return new TCreateInvoiceByTaskDateForm(invoice()); }},
        {"TCreateMultiJobsInvoiceForm", [=] { return new TCreateMultiJobsInvoiceForm(invoice()); }},
        {"TNewDetailJobsInvoiceWithCurrencyForm", [=] { return new TNewDetailJobsInvoiceWithCurrencyForm(invoice()); }},
        {"TInvoiceWorksheetDetailForm", [&kv] { return new TInvoiceWorksheetDetailForm(kv); }},
        {"TNewCltDepositForm", [&kv] {
             return new TNewCltDepositForm(kv.KVAcctDatabase, BillingContext::fromKVAcct(kv, TDebugDM::instance()));
         }},
        {"TSelectVoidDateForm", [&kv] { return new TSelectVoidDateForm(kv.KVAcctDatabase, false); }},
        {"TOverrideInvoiceTimeLogForm", [] { return new TOverrideInvoiceTimeLogForm; }},
        {"TOverrideInvoiceExpenseForm", [] { return new TOverrideInvoiceExpenseForm; }},
        {"TOverrideInvoiceCommentsForm", [] { return new TOverrideInvoiceCommentsForm; }},
        {"TViewClientArForm", [=] { return new TViewClientArForm(ar()); }},
        {"TViewClientArWithCurrencyForm", [=] { return new TViewClientArWithCurrencyForm(ar()); }},
        {"TViewClientArActyForm", [=] { return new TViewClientArActyForm(ar()); }},
        {"TViewClientArActyWithCurrencyForm", [=] { return new TViewClientArActyWithCurrencyForm(ar()); }},
        {"TExportGridsForm", [] { return new TExportGridsForm; }},
        {"TEditBankAcctWithCurrencyForm", [&kv] { return new TEditBankAcctWithCurrencyForm(kv); }},
        {"TEditClientsForm", [=] { return new TEditClientsForm(setup()); }},
        {"TEditClientsWithCurrencyForm", [=] { return new TEditClientsWithCurrencyForm(setup()); }},
        {"TEditContactsForm", [=] { return new TEditContactsForm(setup()); }},
        {"TEditCurrencyForm", [&kv] { return new TEditCurrencyForm(kv); }},
        {"TEditVendorsForm", [&kv] { return new TEditVendorsForm(kv); }},
        {"TEditVendorsWithCurrencyForm", [&kv] { return new TEditVendorsWithCurrencyForm(kv); }},
        {"TXPEditEmployeesForm", [&kv] { return new TXPEditEmployeesForm(kv); }},
        {"TXPEditEmployeesWithCurrencyForm", [&kv] { return new TXPEditEmployeesWithCurrencyForm(kv); }},
        {"TEditLanguageItemForm", [] { return new TEditLanguageItemForm; }},
        {"TSetInvoiceLanguageForm", [] { return new TSetInvoiceLanguageForm; }},
        {"TEnterStartStopTimesForm", [] { return new TEnterStartStopTimesForm; }},
        {"TSelectADateForm", [] { return new TSelectADateForm(nullptr); }},
        {"TFilterTimeLogsForm", [&kv] { return new TFilterTimeLogsForm(kv); }},
        {"TFilterVenExpensesForm", [&kv] { return new TFilterVenExpensesForm(kv); }},
    };
}

QWidget *TestEveryScreen::open(const QString &className)
{
    if (className == "TMenuForm") {
        // The main window itself, with nothing docked.
        screencheck::savePicture(m_menu.get(), className);
        return m_menu.get();
    }
    const auto others = openedByOthers();
    QObject *made = others.contains(className) ? others.value(className)() : ScreenRegistry::instance().create(className);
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
    screencheck::savePicture(w, className);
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

namespace {

// The labels of the screen that show links.
QList<QLabel *> linkPanels(QWidget *w)
{
    QList<QLabel *> panels;
    for (QLabel *label : w->findChildren<QLabel *>())
        if (label->isVisible() && !screencheck::linkTargets(label->text()).isEmpty())
            panels << label;
    return panels;
}

} // namespace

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
    for (QLabel *label : linkPanels(w)) {
        const QStringList targets = screencheck::linkTargets(label->text());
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

void TestEveryScreen::everyLinkByKeyboard_data()
{
    screens();
}

namespace {

// The control before `w` in the order Tab follows.
QWidget *beforeInTabOrder(QWidget *w)
{
    for (QWidget *p = w->previousInFocusChain(); p && p != w; p = p->previousInFocusChain())
        if ((p->focusPolicy() & Qt::TabFocus) && p->isEnabled() && p->isVisible() && !p->focusProxy()
            && p->window() == w->window())
            return p;
    return nullptr;
}

} // namespace

// Every link of every link panel from the keyboard alone: Tab from the
// control before the panel enters it at its first link and steps to each
// link in turn, Return or Space on each gives it as a click does, Tab past
// the last leaves the panel; Shift+Tab comes back through every link.
void TestEveryScreen::everyLinkByKeyboard()
{
    QFETCH(QString, className);
    QWidget *w = open(className);
    if (!w)
        QSKIP("a report form: it shows no screen of its own");
    int panels = 0;
    for (QLabel *label : linkPanels(w)) {
        const QStringList targets = screencheck::linkTargets(label->text());
        if (panels++ == 0)
            QVERIFY(clicks::activate(w->window()));
        const QString where = className + "." + label->objectName() + ": ";
        auto *links = qobject_cast<ui::LinkLabel *>(label);
        QVERIFY2(links, qPrintable(where + "a label the keyboard cannot enter"));
        QCOMPARE(links->links(), targets);
        // A link drawn grey cannot act: the keyboard passes it by.
        const QStringList live = links->liveLinks();
        // What each link runs is tested with its screen; here only that the
        // keys reach the screen as a click does.
        QObject::disconnect(label, &QLabel::linkActivated, nullptr, nullptr);
        QSignalSpy spy(label, &QLabel::linkActivated);
        QWidget *before = beforeInTabOrder(label);
        QVERIFY2(before, qPrintable(where + "no control before it"));
        // A link panel before it is left from its last link.
        if (QWidget *had = clicks::focused())
            had->clearFocus();
        before->setFocus(qobject_cast<ui::LinkLabel *>(before) ? Qt::BacktabFocusReason : Qt::OtherFocusReason);
        for (int i = 0; i < 3 && clicks::focused() != label; ++i)
            clicks::tab();
        for (int i = 0; i < live.size(); ++i) {
            QVERIFY2(clicks::focused() == label,
                     qPrintable(where + "Tab went to " + (clicks::focused() ? clicks::focused()->objectName() : "nothing")
                                + " before " + live.at(i)));
            QCOMPARE(links->focusedLink(), live.at(i));
            QVERIFY2(links->hasSelectedText(), qPrintable(where + live.at(i) + " not drawn as focused"));
            QTest::keyClick(label, i % 2 ? Qt::Key_Space : Qt::Key_Return);
            QVERIFY2(spy.count() == 1 && spy.takeFirst().at(0).toString() == live.at(i),
                     qPrintable(where + live.at(i) + " not given"));
            clicks::tab();
        }
        QVERIFY2(clicks::focused() != label, qPrintable(where + "Tab does not leave it"));
        QWidget *after = clicks::focused();
        // Every grid, typed into or not, gives Shift+Tab back.
        clicks::tab(true);
        for (int i = int(live.size()) - 1; i >= 0; --i) {
            if (i < live.size() - 1)
                clicks::tab(true);
            QVERIFY2(clicks::focused() == label && links->focusedLink() == live.at(i),
                     qPrintable(where + "Shift+Tab from " + (after ? after->objectName() : QString())
                                + " missed " + live.at(i) + ", went to "
                                + (clicks::focused() ? clicks::focused()->metaObject()->className() + QString(" ")
                                                           + clicks::focused()->objectName()
                                                     : QString("nothing"))));
        }
    }
    if (panels == 0)
        QSKIP("no link panel");
}

void TestEveryScreen::screensWithRows_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QSize>("mainWindow");
    QTest::addColumn<bool>("outlookBar");
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<QString>("descr");
    const QString words = QStringLiteral("Reviewing the quarterly figures with the client");
    // The timer docked in the main window at its designed size with the
    // outlook bar, and at the size of a first start.
    QTest::newRow("timer running, 800x600 with the outlook bar")
        << "TNewTimeTrackerForm" << QSize(800, 600) << true << 0 << words;
    QTest::newRow("Client Payments by bank") << "TViewClientPaymentsForm" << QSize(800, 600) << true << 0 << QString();
    QTest::newRow("Client Payments by client") << "TViewClientPaymentsForm" << QSize(800, 600) << true << 1 << QString();
    rowsData();
}

void TestEveryScreen::rowsData()
{
    const QString words = QStringLiteral("Reviewing the quarterly figures with the client");
    const QString unbroken = QStringLiteral("Teleconferencewiththeaccountingdepartmentaboutthereconciliation of the accounts");
    const QSize firstStart(782, 534);
    for (const bool bar : {true, false}) {
        const QString where = bar ? QStringLiteral(", 782x534") : QStringLiteral(", 782x534, no outlook bar");
        const auto row = [&](const char *tag, const char *className, const QString &descr = QString()) {
            QTest::newRow(qPrintable(QString::fromLatin1(tag) + where)) << className << firstStart << bar << 0 << descr;
        };
        row("timer running", "TNewTimeTrackerForm", words);
        row("timer running, a long unbroken word", "TNewTimeTrackerForm", unbroken);
        row("Time Logs", "TEnterTimeLogs800Form");
        row("Time Logs with currencies", "TEnterTimeLogsWithCurrencyForm");
        row("Client Time", "TViewClientRecapForm");
        row("Employee Time", "TNewViewEmployeeRecapForm");
        row("Employee day recap", "TEmployeeDayRecapViewForm");
        row("Client Home View", "TClientHomeViewForm");
        row("Client Home View with currencies", "TClientHomeViewWithCurrencyForm");
        row("worksheet", "TInvoiceWorksheetForm");
        row("worksheet client detail", "TInvoiceWorksheetDetailForm");
    }
    // A comment typed on a payment's invoice, as typed: markup and all, and
    // one of a few lines.
    QTest::newRow("Client Payment, a comment typed")
        << "TNewCltDepositForm" << firstStart << true << 0 << QStringLiteral("Paid <i>whole</i> & \"q\"");
    QTest::newRow("Client Payment, a long comment typed")
        << "TNewCltDepositForm" << firstStart << true << 0
        << QStringLiteral("Paid in full less the discount agreed on the telephone with the accounting department; "
                          "the balance of the freight charges to follow with the next check as promised");
    // The worksheet with the room it has where the outlook bar and the
    // menus take more of the first start's window (a desktop's fonts).
    QTest::newRow("worksheet, 574 px wide") << "TInvoiceWorksheetForm" << QSize(707, 432) << true << 0 << QString();
}

namespace {

// The digits of `date` as the region the tests run in orders a short date,
// the year whole: "12012026" in the United States, "01122026" in Germany.
QString regionDigits(QDate date, const QString &separator = QString(), bool leadingZeros = true)
{
    const QString format = QLocale::system().dateFormat(QLocale::ShortFormat);
    QList<std::pair<qsizetype, QString>> parts = {
        {format.indexOf('d'), date.toString(leadingZeros ? "dd" : "d")},
        {format.indexOf('M'), date.toString(leadingZeros ? "MM" : "M")},
        {format.indexOf('y'), date.toString("yyyy")}};
    std::sort(parts.begin(), parts.end());
    return parts[0].second + separator + parts[1].second + separator + parts[2].second;
}

} // namespace

void TestEveryScreen::everyDateFieldTakesOrRefusesWhatIsTyped_data()
{
    screens();
}

// Every date field a person can type into, in the region the tests run in:
// a short date of seven digits is refused in words, the text, the focus and
// the date held kept; the eight digits of 1 December 2026 in the region's
// order are that date, its year whole; 2 November 2026 written with dashes
// ("11-2-2026") is that date, the dashes never stepping it.
void TestEveryScreen::everyDateFieldTakesOrRefusesWhatIsTyped()
{
    QFETCH(QString, className);
    // The time log's date is typed with a log open (tst_timelogforms).
    if (className.startsWith("TEditBillingTime"))
        QSKIP("an editor of a record it is not given here");
    QWidget *w = open(className);
    if (!w)
        QSKIP("a report form: it shows no screen of its own");
    QList<ui::DateEdit *> dates;
    for (ui::DateEdit *date : w->findChildren<ui::DateEdit *>())
        if (date->isVisible() && date->isEnabled() && !date->isReadOnly() && (date->focusPolicy() & Qt::TabFocus))
            dates << date;
    if (dates.isEmpty())
        QSKIP("no date field");
    const QDate december1(2026, 12, 1);
    for (ui::DateEdit *date : dates) {
        const QString where = className + "." + date->objectName() + ": ";
        const QDate held = date->date();
        const int said = m_messages->count();
        QVERIFY2(clicks::typeInto(date, "1052025"), qPrintable(where));
        const QString typed = date->text();
        clicks::tab();
        QVERIFY2(m_messages->count() == said + 1,
                 qPrintable(where + "no refusal of " + typed + ", focus on " + clicks::focused()->objectName()));
        const QString message = m_messages->last().text;
        QVERIFY2(message.startsWith("'" + typed.trimmed() + "' is not a valid date. Type the ")
                     && message.contains(" for example ") && message.endsWith(" for 25-"
                         + QLocale::system().standaloneMonthName(12, QLocale::ShortFormat).remove('.') + "-2026."),
                 qPrintable(where + message));
        QVERIFY2(clicks::focused() == date, qPrintable(where + "the focus left"));
        QVERIFY2(date->text() == typed, qPrintable(where + date->text()));
        QVERIFY2(date->date() == held, qPrintable(where + date->date().toString()));

        QVERIFY2(clicks::typeInto(date, regionDigits(december1)), qPrintable(where));
        clicks::tab();
        QVERIFY2(m_messages->count() == said + 1, qPrintable(where + m_messages->last().text));
        QVERIFY2(date->date() == december1, qPrintable(where + date->date().toString()));

        const QDate november2(2026, 11, 2);
        QVERIFY2(clicks::typeInto(date, regionDigits(november2, "-", false)), qPrintable(where));
        clicks::tab();
        QVERIFY2(m_messages->count() == said + 1, qPrintable(where + m_messages->last().text));
        QVERIFY2(date->date() == november2, qPrintable(where + date->date().toString()));
    }
}

void TestEveryScreen::listSince2000(QWidget *w)
{
    auto *from = w->findChild<ui::DateEdit *>(QStringLiteral("FromDateEdit"));
    auto *links = w->findChild<QLabel *>(QStringLiteral("AdvPanel1"));
    QVERIFY(from && links);
    QVERIFY(clicks::typeInto(from, QStringLiteral("01/01/2000")));
    QTest::keyClick(from, Qt::Key_Return);
    QCOMPARE(from->date(), QDate(2000, 1, 1));
    // A view without a Refresh link lists again as its date is left.
    if (screencheck::linkTargets(links->text()).contains(QStringLiteral("refresh")))
        QVERIFY(clicks::clickAnchor(links, QStringLiteral("refresh")));
    QTest::qWait(20);
}

void TestEveryScreen::listRows(QWidget *w, int sortBy, const QString &descr)
{
    if (auto *timer = qobject_cast<TNewTimeTrackerForm *>(w)) {
        for (QComboBox *list : {timer->EmpIdCombo, timer->CltIDCombo, timer->JobIDCombo, timer->TaskIDCombo})
            if (list->count() > 0)
                QVERIFY(clicks::chooseItem(list, list->itemText(list->count() - 1)));
        QVERIFY(clicks::typeInto(timer->DescrMemo, descr));
        QVERIFY(clicks::click(timer->StartBtn));
        QVERIFY(clicks::click(timer->AddBtn));
        QTRY_COMPARE(timer->TimerCount, 2);
        QCOMPARE(timer->cell(1, TNewTimeTrackerForm::ColState), QString("Running"));
    } else if (auto *payments = qobject_cast<TViewClientPaymentsForm *>(w)) {
        payments->FromDateEdit->setDate(QDate(2008, 12, 1));
        if (sortBy == payments->SortByComboBox->currentIndex())
            QVERIFY(clicks::clickAnchor(payments->LinksPanel, "refresh"));
        else // another order lists again
            QVERIFY(clicks::chooseItem(payments->SortByComboBox, payments->SortByComboBox->itemText(sortBy)));
        QVERIFY(payments->DataGrid->rowCount() > 3);
    } else if (auto *deposit = qobject_cast<TNewCltDepositForm *>(w)) {
        // The first client with open invoices, and a comment typed on the
        // first of them.
        QVERIFY(deposit->BankIdCombo->count() > 0);
        QVERIFY(clicks::chooseItem(deposit->BankIdCombo, deposit->BankIdCombo->itemText(0)));
        for (int i = 0; i < deposit->CltIdCombo->count() && deposit->DataGrid->rowCount() == 0; ++i)
            if (!deposit->CltIdCombo->itemText(i).isEmpty())
                QVERIFY(clicks::chooseItem(deposit->CltIdCombo, deposit->CltIdCombo->itemText(i)));
        QVERIFY(deposit->DataGrid->rowCount() > 0);
        QVERIFY(clicks::typeIntoCell(deposit->DataGrid, 0, TNewCltDepositForm::ColComments, descr));
        QTest::qWait(20);
        QCOMPARE(deposit->DataGrid->item(0, TNewCltDepositForm::ColComments)->text(), descr);
        return;
    } else if (auto *detail = qobject_cast<TInvoiceWorksheetDetailForm *>(w)) {
        // The client with the most unbilled lines, as the worksheet opens
        // its detail.
        int most = 0, mostId = 0;
        for (int id = 1; id <= 12; ++id) {
            detail->LoadFor(id, QDate::currentDate());
            if (detail->DataGrid->rowsWritten() > most) {
                most = detail->DataGrid->rowsWritten();
                mostId = id;
            }
        }
        detail->LoadFor(mostId, QDate::currentDate());
        QVERIFY(detail->DataGrid->rowsWritten() > 5);
        QTest::qWait(20);
    } else if (w->findChild<ui::DateEdit *>(QStringLiteral("FromDateEdit"))) {
        listSince2000(w);
    }
    // What the screen does once its rows are in (it fits its columns and
    // rows to them) is done before a person reads it.
    QTest::qWait(20);
    // Names are listed: cells with letters in them.
    int named = 0;
    static const QRegularExpression letters(QStringLiteral("[A-Za-z]{3}"));
    for (QTableView *grid : w->findChildren<QTableView *>())
        if (QAbstractItemModel *m = grid->model())
            for (int r = 0; r < qMin(m->rowCount(), 40); ++r)
                for (int c = 0; c < m->columnCount(); ++c)
                    if (!grid->isColumnHidden(c) && letters.match(m->index(r, c).data().toString()).hasMatch())
                        ++named;
    QVERIFY2(named > 2, "no names listed");
}

void TestEveryScreen::screensWithRows()
{
    // Screens read with what they are for on them, on the sample company:
    // running timers, the payments of its December, its time logs, its
    // unbilled work. Every cell counts, text as well as numbers.
    QFETCH(QString, className);
    QFETCH(QSize, mainWindow);
    QFETCH(bool, outlookBar);
    QFETCH(int, sortBy);
    QFETCH(QString, descr);
    if (!m_lengthened && !m_markupName) {
        // A name that looks like markup is shown as it was typed.
        m_markupName = true;
        m_nameBeforeMarkup = m_kvacct->KVAcctDatabase.db()
                                 .scalar(QStringLiteral("SELECT CltName FROM Clients WHERE ID = 3"))
                                 .toString();
        QCOMPARE(m_kvacct->KVAcctDatabase.db().exec(QStringLiteral("UPDATE Clients SET CltName = ? WHERE ID = 3"),
                                                     {QStringLiteral("Thames & Wye <b>Holdings</b> Ltd")}),
                 1);
    }
    m_menu->resize(mainWindow);
    m_menu->ShowOutlookBar(outlookBar);
    QWidget *w = open(className);
    QVERIFY(w);
    listRows(w, sortBy, descr);
    if (QTest::currentTestFailed())
        return;
    screencheck::savePicture(w, QString::fromLatin1(QTest::currentTestFunction()) + "_"
                                    + QString(QTest::currentDataTag()).replace(' ', '_').remove(','));
    const QStringList problems = screencheck::problems(w);
    QVERIFY2(problems.isEmpty(), qPrintable("\n    " + problems.join("\n    ")));
}

void TestEveryScreen::unbilledRecapFromItsLinks_data()
{
    QTest::addColumn<QString>("opener");
    QTest::addColumn<bool>("outlookBar");
    QTest::addColumn<QString>("localTemplate");
    for (const bool bar : {true, false})
        for (const char *opener : {"View menu", "TEnterTimeLogs800Form", "TInvoiceClientsForm"})
            QTest::newRow(qPrintable(QStringLiteral("from %1%2").arg(opener, bar ? "" : ", no outlook bar")))
                << QString::fromLatin1(opener) << bar << QString();
    // The company's own currency written out as long as its template may
    // be: amounts that are shown without it take no room for it.
    for (const char *opener : {"View menu", "TEnterTimeLogs800Form"})
        QTest::newRow(qPrintable(QStringLiteral("from %1, the local currency's template at full length").arg(opener)))
            << QString::fromLatin1(opener) << true << QStringLiteral("% Canadian");
}

// The Unbilled Recap as the "worksheet" link of a list opens it, a window
// of its own over the main window of a first start: its rows read whole at
// the size it opens with.
void TestEveryScreen::unbilledRecapFromItsLinks()
{
    QFETCH(QString, opener);
    QFETCH(bool, outlookBar);
    QFETCH(QString, localTemplate);
    struct LocalTemplate
    {
        TKVAcctDM &kv;
        QString before;
        void set(const QString &text)
        {
            kv.KVAcctDatabase.db().exec(QStringLiteral("UPDATE Currency SET CurrencySymbol = ? WHERE BaseCurrencyFlag = 1"),
                                        {text});
            kv.ReadBaseCurrency();
            kv.LoadCurrencyMem();
        }
        ~LocalTemplate() { set(before); }
    } local{*m_kvacct, m_kvacct->BaseCurrencySymbol};
    if (!localTemplate.isEmpty())
        local.set(localTemplate);
    m_menu->resize(782, 534);
    m_menu->ShowOutlookBar(outlookBar);
    if (opener == QLatin1String("View menu")) {
        QAction *command = nullptr;
        for (QAction *a : m_menu->findChildren<QAction *>())
            if (a->text() == QLatin1String("Unbilled Recap"))
                command = a;
        QVERIFY(command);
        command->trigger();
    } else {
        QWidget *w = open(opener);
        QVERIFY(w);
        auto *links = w->findChild<QLabel *>(QStringLiteral("AdvPanel1"));
        QVERIFY(links);
        QVERIFY(clicks::clickAnchor(links, QStringLiteral("worksheet")));
    }
    QPointer<QWidget> recap;
    const auto findRecap = [this, &recap] {
        QWidgetList candidates = QApplication::topLevelWidgets();
        candidates += m_menu->findChildren<QWidget *>();
        for (QWidget *t : std::as_const(candidates))
            if (t->isVisible() && ui::formClassName(t) == QLatin1String("TInvoiceWorksheetForm"))
                recap = t;
        return !recap.isNull();
    };
    QTRY_VERIFY(findRecap());
    QTest::qWait(20);
    auto *grid = recap->findChild<QTableView *>(QStringLiteral("DataGrid"));
    QVERIFY(grid && grid->model()->rowCount() > 3);
    QVERIFY(grid->model()->index(0, 0).data().toString().contains(QRegularExpression(QStringLiteral("[A-Za-z]{3}"))));
    screencheck::savePicture(recap, QStringLiteral("recap_") + QString(QTest::currentDataTag()).replace(' ', '_').remove(','));
    const QStringList problems = screencheck::problems(recap);
    recap->close();
    QVERIFY2(problems.isEmpty(), qPrintable("\n    " + problems.join("\n    ")));
}

void TestEveryScreen::longNamesInRows_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<QSize>("mainWindow");
    QTest::addColumn<bool>("outlookBar");
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<QString>("descr");
    rowsData();
}

void TestEveryScreen::longNamesInRows()
{
    // The same with every name and description as long as its field
    // allows, in ordinary words: wrapped in its row, never cut.
    lengthen();
    screensWithRows();
}

void TestEveryScreen::readsWholeWithLongNames_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("outlookBar");
    QStringList names = ScreenRegistry::instance().classNames() + openedByOthers().keys();
    names.sort();
    names.prepend(QStringLiteral("TMenuForm"));
    for (const QString &name : std::as_const(names)) {
        QTest::newRow(qPrintable(name + ", outlook bar")) << name << true;
        QTest::newRow(qPrintable(name + ", no outlook bar")) << name << false;
    }
}

void TestEveryScreen::readsWholeWithLongNames()
{
    // Every screen at the size it opens with, beside the outlook bar and
    // without it, on a company whose every name is as long as its field
    // allows, billing in two currencies, with a log of billions: what a
    // screen shows of it reads whole.
    QFETCH(QString, className);
    QFETCH(bool, outlookBar);
    lengthen();
    QVERIFY(m_kvacct->MultiCurrencyFlag);
    // The main window of a first start, inside its frame.
    m_menu->resize(782, 534);
    m_menu->ShowOutlookBar(outlookBar);
    QWidget *w = open(className);
    if (!w)
        QSKIP("a report form: it shows no screen of its own");
    if (w->isWindow() && w != m_menu.get()) {
        // A window opened over the main window of a first start stays
        // within its width, so that it opens centred over it.
        QVERIFY2(w->frameGeometry().width() <= m_menu->frameGeometry().width(),
                 qPrintable(QStringLiteral("%1 px wide over a main window of %2")
                                .arg(w->frameGeometry().width()).arg(m_menu->frameGeometry().width())));
    }
    screencheck::savePicture(w, "long_" + QString(QTest::currentDataTag()).replace(' ', '_').remove(','));
    const QStringList problems = screencheck::problems(w);
    QVERIFY2(problems.isEmpty(), qPrintable("\n    " + problems.join("\n    ")));
}

void TestEveryScreen::lengthen()
{
    if (m_lengthened)
        return;
    m_lengthened = true;
    // The screens without rows read a list of names as the program's own
    // text: the name that looks like markup is for the rows alone.
    if (m_markupName)
        m_kvacct->KVAcctDatabase.db().exec(QStringLiteral("UPDATE Clients SET CltName = ? WHERE ID = 3"),
                                           {m_nameBeforeMarkup});
    LengthenSampleCompany(*m_kvacct, 1, LongText::Words);
    m_kvacct->KVAcctDatabase.db().exec(QStringLiteral("UPDATE Defaults SET MultiCurrencyFlag = 1"));
    m_kvacct->ReadDefaults();
}

void TestEveryScreen::showsTheBillionsWhole_data()
{
    QTest::addColumn<QString>("className");
    QTest::addColumn<bool>("outlookBar");
    QTest::addColumn<QString>("locale"); // empty: the region the tests run in
    // The lists that open on this year, and the views of a span of dates:
    // listed from long before the sample company's first day, so that the
    // log of 99,999,999 hours, its invoice and the totals over them are in.
    for (const char *name : {"TEnterTimeLogs800Form", "TEnterTimeLogsWithCurrencyForm", "TInvoiceClientsForm",
                             "TClientHomeViewForm", "TClientHomeViewWithCurrencyForm", "TNewViewEmployeeRecapForm"}) {
        QTest::newRow(qPrintable(QStringLiteral("%1, outlook bar").arg(name))) << name << true << QString();
        QTest::newRow(qPrintable(QStringLiteral("%1, no outlook bar").arg(name))) << name << false << QString();
    }
    // A payment of billions as it is typed, and the payments listed with
    // it and their totals.
    QTest::newRow("TNewCltDepositForm") << "TNewCltDepositForm" << true << QString();
    QTest::newRow("TViewClientPaymentsForm, outlook bar") << "TViewClientPaymentsForm" << true << QString();
    // The projects' billions, with the group separators of regions whose
    // separator is no comma: a narrow space in France, a point in Germany.
    for (const char *locale : {"en_US", "fr_FR", "de_DE"})
        QTest::addRow("TSetupJobsForm, outlook bar, %s", locale) << "TSetupJobsForm" << true << locale;
}

void TestEveryScreen::payBillions(TNewCltDepositForm *deposit, bool post)
{
    static const QRegularExpression billions(regionalPattern(QStringLiteral("\\d,\\d{3},\\d{3},\\d{3}")));
    QVERIFY(deposit->BankIdCombo->count() > 0);
    QVERIFY(clicks::chooseItem(deposit->BankIdCombo, deposit->BankIdCombo->itemText(0)));
    // The client whose invoice is of billions.
    int row = -1;
    for (int i = 0; i < deposit->CltIdCombo->count() && row < 0; ++i) {
        if (deposit->CltIdCombo->itemText(i).isEmpty())
            continue;
        QVERIFY(clicks::chooseItem(deposit->CltIdCombo, deposit->CltIdCombo->itemText(i)));
        for (int r = 0; r < deposit->DataGrid->rowCount() && row < 0; ++r)
            if (billions.match(deposit->DataGrid->item(r, TNewCltDepositForm::ColBalance)->text()).hasMatch())
                row = r;
    }
    QVERIFY2(row >= 0, "no invoice of billions open");
    QVERIFY(clicks::typeIntoCell(deposit->DataGrid, row, TNewCltDepositForm::ColOther, regional("-1,234,567,890.12")));
    QVERIFY(clicks::typeIntoCell(deposit->DataGrid, row, TNewCltDepositForm::ColCash, regional("12,345,678,901.23")));
    QCOMPARE(deposit->DataGrid->item(row, TNewCltDepositForm::ColOther)->text(), regional("-1,234,567,890.12"));
    QVERIFY(clicks::typeInto(deposit->CheckAmt2Edit, regional("12,345,678,901.23")));
    QVERIFY(clicks::typeInto(deposit->suiDBEdit2, QStringLiteral("1001")));
    clicks::tab();
    QTest::qWait(20);
    if (!post)
        return;
    QVERIFY(clicks::click(deposit->OkBtn));
    QCOMPARE(deposit->result(), int(QDialog::Accepted));
}

void TestEveryScreen::showsTheBillionsWhole()
{
    // A figure of billions is read whole, at the size of a first start:
    // its column widened where the grid has the room, else drawn smaller.
    QFETCH(QString, className);
    QFETCH(bool, outlookBar);
    QFETCH(QString, locale);
    std::optional<ScopedRegionalSettings> region;
    if (!locale.isEmpty())
        region.emplace(RegionalSettings::fromLocale(QLocale(locale)));
    lengthen();
    m_menu->resize(782, 534);
    m_menu->ShowOutlookBar(outlookBar);
    QWidget *w = open(className);
    QVERIFY(w);
    if (auto *deposit = qobject_cast<TNewCltDepositForm *>(w)) {
        payBillions(deposit, false);
    } else if (auto *payments = qobject_cast<TViewClientPaymentsForm *>(w)) {
        if (!m_billionsPaid) {
            m_billionsPaid = true;
            std::unique_ptr<QWidget> made(openedByOthers().value(QStringLiteral("TNewCltDepositForm"))());
            made->show();
            payBillions(qobject_cast<TNewCltDepositForm *>(made.get()), true);
            if (QTest::currentTestFailed())
                return;
        }
        payments->FromDateEdit->setDate(QDate(2000, 1, 1));
        payments->ThruDateEdit->setDate(QDate::currentDate());
        QVERIFY(clicks::clickAnchor(payments->LinksPanel, "refresh"));
        QTest::qWait(20);
    } else if (w->findChild<ui::DateEdit *>(QStringLiteral("FromDateEdit"))) {
        listSince2000(w);
    }
    if (QTest::currentTestFailed())
        return;
    // The billions are on the screen, as the region groups them.
    const QString group = QRegularExpression::escape(RegionalSettings::current().groupSeparator);
    const QRegularExpression billions(QStringLiteral("\\d%1\\d{3}%1\\d{3}%1\\d{3}").arg(group));
    bool shown = false;
    for (QTableView *grid : w->findChildren<QTableView *>()) {
        QAbstractItemModel *m = grid->model();
        for (int r = 0; m && r < m->rowCount() && !shown; ++r)
            for (int c = 0; c < m->columnCount() && !shown; ++c)
                shown = billions.match(m->index(r, c).data().toString()).hasMatch();
    }
    QVERIFY2(shown, "no figure of billions listed");
    screencheck::savePicture(w, "billions_" + QString(QTest::currentDataTag()).replace(' ', '_').remove(','));
    // What these lists make of long names in their rows is another matter;
    // here the figures, and a grid that would scroll sideways for them.
    // The billions count whether or not the grid took them for a figure
    // (the report writes each blank as a plain one).
    QStringList problems;
    static const QRegularExpression quoted(QStringLiteral("\"([^\"]*)\""));
    static const QRegularExpression reportedBillions(QStringLiteral("\\d\\D\\d{3}\\D\\d{3}\\D\\d{3}"));
    for (const QString &p : screencheck::problems(w))
        if (p.contains(QLatin1String("scrolls sideways")) || ui::isFigure(quoted.match(p).captured(1))
            || reportedBillions.match(quoted.match(p).captured(1)).hasMatch())
            problems << p;
    QVERIFY2(problems.isEmpty(), qPrintable("\n    " + problems.join("\n    ")));
}

QTEST_MAIN(TestEveryScreen)
#include "tst_everyscreen.moc"
