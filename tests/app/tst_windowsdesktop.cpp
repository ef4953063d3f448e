#include "DesktopDisplay.h"
#include "DesktopSteps.h"
#include "ProgramScreens.h"
#include "ScreenCheck.h"
#include "TestEngine.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "shell/MenuForm.h"

#include <QtTest>
#include <QAction>
#include <QDialog>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QDirIterator>
#include <QPointer>
#include <QProcess>
#include <QUuid>
#include <QWindow>

// Windows of their own on a desktop: an X server with a window manager
// (Xvfb and openbox, on a display of their own), the program on the xcb
// platform, the mouse and keys from the X server (xdotool). What is checked
// is what the X server shows: which windows are mapped, how the window
// manager stacks them, where their frames are, what its task list holds.
// Without those programs the tests skip and say which is missing.
using namespace desktop;

namespace {

const QRect kScreen(0, 0, 1280, 1024);

void clickAt(const QPoint &at)
{
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
    xdotool({QStringLiteral("click"), QStringLiteral("1")});
}

// A menu of the main window's menu bar, by its title, clicked open.
void clickMenuTitle(TMenuForm *menu, const QString &title)
{
    QMenuBar *bar = menu->menuBar();
    for (QAction *a : bar->actions())
        if (a->text() == title)
            clickAt(bar->mapToGlobal(bar->actionGeometry(a).center()));
}

// The menu that holds the command, when it shows: the command clicked.
bool clickCommandWhenShown(TMenuForm *menu, const QString &caption)
{
    QAction *command = menu->menuCommand(caption);
    auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
    // A menu is no window the window manager manages: shown is enough.
    if (!command || !popup || !popup->actions().contains(command) || !popup->windowHandle()
        || !popup->windowHandle()->isExposed())
        return false;
    clickAt(popup->mapToGlobal(popup->actionGeometry(command).center()));
    return true;
}

QList<QPointer<QWidget>> paymentWindows()
{
    QList<QPointer<QWidget>> windows;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (qobject_cast<TViewClientPaymentsForm *>(w) && w->isVisible())
            windows << w;
    return windows;
}

// Empty when the window stands over the main window as the window manager
// stacks them, and is in its task list (listed, not skipped).
QString inFrontAndListed(const QWidget *window, const QWidget *main)
{
    const QList<WId> order = stacking();
    if (!order.contains(window->winId()))
        return QStringLiteral("not in the window manager's list");
    if (order.indexOf(window->winId()) < order.indexOf(main->winId()))
        return QStringLiteral("under the main window");
    if (netWmState(window).contains(QLatin1String("_NET_WM_STATE_SKIP_TASKBAR")))
        return QStringLiteral("skipped from the task list");
    if (transientFor(window) != main->winId())
        return QStringLiteral("not owned by the main window");
    return QString();
}

// Empty when the window beneath shows its whole title bar beside the one
// over it (frames as the X server has them), both on the screen.
QString bothInSight(const QWidget *over, const QWidget *beneath)
{
    const QRect o = frameOnScreen(over), b = frameOnScreen(beneath);
    if (!kScreen.contains(o) || !kScreen.contains(b))
        return QStringLiteral("partly off the screen");
    return screencheck::titleBarCovered(o, b, beneath->geometry().top() - beneath->frameGeometry().top());
}

// The processes running with `entry` in their environment, as "name (pid)".
QStringList processesWith(const QByteArray &entry)
{
    QStringList found;
    QDirIterator it(QStringLiteral("/proc"), QDir::Dirs | QDir::NoDotAndDotDot);
    while (it.hasNext()) {
        const QString dir = it.next();
        bool number = false;
        it.fileName().toInt(&number);
        QFile environ(dir + QStringLiteral("/environ"));
        if (!number || !environ.open(QIODevice::ReadOnly) || !environ.readAll().split('\0').contains(entry))
            continue;
        QFile comm(dir + QStringLiteral("/comm"));
        comm.open(QIODevice::ReadOnly);
        found << QStringLiteral("%1 (%2)").arg(QString::fromLocal8Bit(comm.readAll().trimmed()), it.fileName());
    }
    return found;
}

} // namespace

class TestWindowsDesktop : public QObject
{
    Q_OBJECT
public:
    explicit TestWindowsDesktop(QString missing) : m_missing(std::move(missing)) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void windowsOfTheirOwnStayInSight();
    void desktopEndsWithTheProgram_data();
    void desktopEndsWithTheProgram();

private:
    QString m_missing;
    std::unique_ptr<SampleProgram> m_program;
};

void TestWindowsDesktop::initTestCase()
{
    if (!m_missing.isEmpty())
        QSKIP(qPrintable(m_missing));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_program = std::make_unique<SampleProgram>(true);
}

void TestWindowsDesktop::cleanupTestCase()
{
    m_program.reset();
}

void TestWindowsDesktop::windowsOfTheirOwnStayInSight()
{
    // Activities > Enter Client Payments: a window of its own. A click on
    // the main window's menu, Activities > Enter Client Payments again: two
    // windows, both in front of the main window, the second clear of the
    // first's title bar, both in the window manager's task list, and the
    // task switcher (Alt+Tab) reaches them. File > Rebuild Tables names
    // both; once the message is answered they are still in front. Both
    // closed from their title bars: Rebuild Tables opens.
    TMenuForm *menu = m_program->menu.get();
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    QList<QPointer<QWidget>> windows;
    QPointer<QDialog> question;
    QString said;
    Steps steps;
    for (int instance = 1; instance <= 2; ++instance) {
        const QString r = QStringLiteral("window %1: ").arg(instance);
        if (instance == 1)
            steps.add(r + QStringLiteral("the main window has the keyboard"), keyboardIn(menu),
                      [menu] { clickMenuTitle(menu, QStringLiteral("&Activities")); });
        else
            steps.add(r + QStringLiteral("the first window has the keyboard"),
                      keyboardIn([&]() -> const QWidget * { return windows.value(0); }),
                      [menu] { clickMenuTitle(menu, QStringLiteral("&Activities")); });
        steps.add(r + QStringLiteral("a click on Activities opens its menu, Enter Client Payments clicked"),
                  [menu] { return clickCommandWhenShown(menu, QStringLiteral("Enter Client Payments")); });
        steps.add(r + QStringLiteral("Client Payments opens, in front of the main window, with the keyboard"),
                  [&, instance] {
            // In the order they opened (the application lists its windows
            // in no order of its own).
            for (const QPointer<QWidget> &w : paymentWindows())
                if (!windows.contains(w))
                    windows << w;
            if (windows.size() != instance)
                return false;
            QWidget *latest = windows.last();
            return shownAndPlaced(latest) && hasKeyboard(latest) && inFrontAndListed(latest, menu).isEmpty();
        });
    }
    steps.add(QStringLiteral("both windows in sight, in front of the main window, in the task list"), [&] {
        if (windows.size() != 2 || !windows[0] || !windows[1])
            return false;
        // The later one is the one the window manager stacks higher.
        const QList<WId> order = stacking();
        const bool secondOver = order.indexOf(windows[1]->winId()) > order.indexOf(windows[0]->winId());
        QWidget *over = secondOver ? windows[1] : windows[0];
        QWidget *beneath = secondOver ? windows[0] : windows[1];
        return mapped(windows[0]) && mapped(windows[1]) && inFrontAndListed(windows[0], menu).isEmpty()
               && inFrontAndListed(windows[1], menu).isEmpty() && bothInSight(over, beneath).isEmpty();
    }, [menu] { bringToFront(menu); });
    // Alt held as a person holds it while Tab is pressed, not let go within
    // the same few milliseconds.
    QElapsedTimer sinceSwitch;
    auto altTab = [&sinceSwitch] {
        xdotool({QStringLiteral("keydown"), QStringLiteral("alt"), QStringLiteral("key"), QStringLiteral("Tab"),
                 QStringLiteral("sleep"), QStringLiteral("0.2"), QStringLiteral("keyup"), QStringLiteral("alt")});
        sinceSwitch.start();
    };
    steps.add(QStringLiteral("the main window has the keyboard and is the window manager's active one, the windows "
                             "still in front of it"), [&] {
        // The task switcher starts from the window the window manager has
        // taken in as active, which follows the keyboard a moment later.
        return keyboardIn(menu)() && activeWindow() == menu->winId() && inFrontAndListed(windows[0], menu).isEmpty()
               && inFrontAndListed(windows[1], menu).isEmpty();
    }, altTab);
    steps.add(QStringLiteral("the task switcher gives the keyboard to a window of its own"), [&] {
        if (hasKeyboard(windows[0]) || hasKeyboard(windows[1]))
            return true;
        // A switch that did not take is tried again, as a person would: a
        // window never reached still fails once the step's wait runs out.
        if (sinceSwitch.elapsed() > 3000 && keyboardIn(menu)())
            altTab();
        return false;
    }, [menu] { clickMenuTitle(menu, QStringLiteral("&File")); });
    steps.add(QStringLiteral("a click on File opens its menu, Rebuild Tables clicked"),
              [menu] { return clickCommandWhenShown(menu, QStringLiteral("&Rebuild Tables")); });
    steps.add(QStringLiteral("Rebuild Tables is refused, naming both windows"), [&] {
        question = runningDialog("QMessageBox");
        if (!question || !mapped(question) || !hasKeyboard(question))
            return false;
        said = static_cast<QMessageBox *>(question.data())->text();
        return true;
    }, [] { xdotool({QStringLiteral("key"), QStringLiteral("Return")}); });
    steps.add(QStringLiteral("the message answered, both windows in front of the main window"), [&] {
        return !question && mapped(windows[0]) && mapped(windows[1]) && inFrontAndListed(windows[0], menu).isEmpty()
               && inFrontAndListed(windows[1], menu).isEmpty();
    }, [&] {
        closeFromTheWindowManager(windows[0]);
        closeFromTheWindowManager(windows[1]);
    });
    steps.add(QStringLiteral("both windows closed from their title bars"),
              [&] { return !windows[0] && !windows[1] && paymentWindows().isEmpty(); },
              [menu] { clickMenuTitle(menu, QStringLiteral("&File")); });
    steps.add(QStringLiteral("a click on File opens its menu, Rebuild Tables clicked once more"),
              [menu] { return clickCommandWhenShown(menu, QStringLiteral("&Rebuild Tables")); });
    steps.add(QStringLiteral("Rebuild Tables opens"), [&] {
        QDialog *rebuild = runningDialog("TRepairTablesForm");
        return rebuild && mapped(rebuild) && hasKeyboard(rebuild);
    }, [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
    steps.add(QStringLiteral("Escape closes it"), [] { return !QApplication::activeModalWidget(); });
    steps.start();
    QVERIFY(QTest::qWaitFor([&] { return steps.finished(); }, 120000));
    QCOMPARE(steps.fault(), QString());
    QCOMPARE(said, QString("Please close any other window you have open before Rebuild Tables.\n\n"
                           "Still open: Client Payments, Client Payments."));
    menu->hide();
}

void TestWindowsDesktop::desktopEndsWithTheProgram_data()
{
    QTest::addColumn<bool>("killed");
    // -functions leaves main inside QTest, past every destructor.
    QTest::newRow("-functions") << false;
    // As CTest's timeout ends a test, or a crash: nothing of its own runs.
    QTest::newRow("killed") << true;
}

void TestWindowsDesktop::desktopEndsWithTheProgram()
{
    // This program run again, its X server and window manager told apart
    // from every other by a mark in their environment, which they inherit.
    if (testengine::onServer())
        QSKIP("the desktop's programs end alike on either engine: checked in the SQLite run");
    QFETCH(bool, killed);
    const QByteArray mark = "KORVEL_DESKTOP_RUN=" + QUuid::createUuid().toByteArray(QUuid::WithoutBraces);
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QString::fromLatin1(mark.left(mark.indexOf('='))),
                       QString::fromLatin1(mark.mid(mark.indexOf('=') + 1)));
    environment.insert(QStringLiteral("QT_QPA_PLATFORM"), QStringLiteral("offscreen"));
    environment.remove(QStringLiteral("DISPLAY"));
    QProcess run;
    run.setProcessEnvironment(environment);
    run.setProcessChannelMode(QProcess::MergedChannels);
    run.start(QCoreApplication::applicationFilePath(),
              {killed ? QStringLiteral("windowsOfTheirOwnStayInSight") : QStringLiteral("-functions")});
    QVERIFY(run.waitForStarted());
    if (killed) {
        // Killed once both run (the desktop comes before the application).
        const bool both = QTest::qWaitFor(
            [&] {
                const QString running = processesWith(mark).join(QLatin1Char(' '));
                return (running.contains(QLatin1String("Xvfb")) && running.contains(QLatin1String("openbox")))
                       || run.state() == QProcess::NotRunning;
            },
            60000);
        QVERIFY2(both && run.state() == QProcess::Running, run.readAll().constData());
        run.kill();
    }
    QVERIFY(run.waitForFinished(60000));
    if (!killed) {
        QCOMPARE(run.exitCode(), 0);
        QVERIFY(run.readAll().contains("windowsOfTheirOwnStayInSight()"));
    }
    // They end on a signal from the kernel, in a moment.
    QStringList left;
    QVERIFY2(QTest::qWaitFor([&] { return (left = processesWith(mark)).isEmpty(); }, 10000),
             qPrintable(QStringLiteral("still running: ") + left.join(QStringLiteral(", "))));
}

int main(int argc, char *argv[])
{
    // The desktop before the application, which connects to it.
    DesktopDisplay desktop(kScreen.size(), {QStringLiteral("xdotool"), QStringLiteral("xwininfo")});
    QApplication app(argc, argv);
    TestWindowsDesktop tc(desktop.skipReason());
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_windowsdesktop.moc"
