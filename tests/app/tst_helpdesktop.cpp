#include "DesktopDisplay.h"
#include "ProgramScreens.h"
#include "platform/ui/HelpWindow.h"
#include "shell/MenuForm.h"

#include <QtTest>
#include <QDialog>
#include <QElapsedTimer>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <functional>

// The help window on a desktop: an X server with a window manager (Xvfb and
// openbox, started here on a display of their own), the program on the xcb
// platform, and keys and the mouse from the X server (xdotool) to whichever
// window the window manager gave the keyboard. What is checked is what the
// X server shows: which windows are mapped (WM_STATE), where their frames
// are, which window has the input focus. Without those programs the tests
// skip and say which is missing.
namespace {

// The screen the window manager places the windows on.
const QRect kScreen(0, 0, 1280, 1024);

// Runs an X program on the desktop; what it printed.
QString x(const QStringList &command)
{
    return DesktopDisplay::run(command);
}

QString id(const QWidget *w)
{
    return QString::number(w->winId());
}

// The window manager shows the window: it is mapped and in the normal state.
bool mapped(const QWidget *w)
{
    return w && x({QStringLiteral("xprop"), QStringLiteral("-id"), id(w), QStringLiteral("WM_STATE")})
                    .contains(QLatin1String("window state: Normal"));
}

// The window that has the X input focus.
WId focusWindow()
{
    return x({QStringLiteral("xdotool"), QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

bool hasKeyboard(const QWidget *w)
{
    return w && focusWindow() == w->winId();
}

// The window's frame on the screen as the X server has it.
QRect frameOnScreen(const QWidget *w)
{
    const QString info = x({QStringLiteral("xwininfo"), QStringLiteral("-id"), id(w)});
    auto field = [&](const char *name) {
        const QRegularExpression re(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    QRect r(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    const QString extents =
        x({QStringLiteral("xprop"), QStringLiteral("-id"), id(w), QStringLiteral("_NET_FRAME_EXTENTS")});
    const auto m = QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    if (m.hasMatch())
        r.adjust(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    return r;
}

// Empty when the help's frame is beside the window's and on the screen.
QString beside(const QWidget *help, const QWidget *window)
{
    const QRect h = frameOnScreen(help);
    const QRect w = frameOnScreen(window);
    if (h.intersects(w))
        return QStringLiteral("the help (x %1-%2) lies over %3 (x %4-%5)")
            .arg(h.left()).arg(h.right()).arg(window->windowTitle()).arg(w.left()).arg(w.right());
    if (!kScreen.contains(h))
        return QStringLiteral("the help is partly off the screen");
    return QString();
}

void xdotool(const QStringList &args)
{
    x(QStringList{QStringLiteral("xdotool")} + args);
}

void pointAt(const QWidget *w)
{
    const QPoint at = w->mapToGlobal(w->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

// Brings the window to the front with the keyboard, as a click on it does.
void bringToFront(const QWidget *w)
{
    xdotool({QStringLiteral("windowraise"), id(w), QStringLiteral("windowfocus"), id(w)});
}

// Steps a person takes, each once what it waits for is on the screen, run
// from whatever event loop runs (a dialog's, a question's). A step that
// waits in vain ends the run, and what it waited for is the fault.
class Steps : public QObject
{
public:
    void add(const QString &waitFor, std::function<bool()> ready, std::function<void()> then = {})
    {
        m_steps.append({waitFor, std::move(ready), std::move(then)});
    }
    void start()
    {
        connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
        m_clock.start();
        m_tick.start(20);
    }
    bool finished() const { return !m_tick.isActive(); }
    QString fault() const { return m_fault; }

private:
    struct Step
    {
        QString waitFor;
        std::function<bool()> ready;
        std::function<void()> then;
    };
    void step()
    {
        if (m_busy)
            return; // a step's action runs a dialog of its own
        if (m_at >= m_steps.size()) {
            m_tick.stop();
            return;
        }
        const Step &s = m_steps.at(m_at);
        if (!s.ready()) {
            if (m_clock.elapsed() > 10000) {
                m_fault = QStringLiteral("step %1: %2").arg(m_at + 1).arg(s.waitFor);
                m_tick.stop();
                // Nothing left open for the next test.
                while (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                    d->done(QDialog::Rejected);
            }
            return;
        }
        ++m_at;
        m_clock.restart();
        if (s.then) {
            m_busy = true;
            s.then();
            m_busy = false;
        }
    }
    QList<Step> m_steps;
    int m_at = 0;
    bool m_busy = false;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QString m_fault;
};

QDialog *runningDialog(const char *className)
{
    QWidget *modal = QApplication::activeModalWidget();
    return modal && modal->inherits(className) && modal->isVisible() ? static_cast<QDialog *>(modal) : nullptr;
}

} // namespace

class TestHelpDesktop : public QObject
{
    Q_OBJECT
public:
    explicit TestHelpDesktop(QString missing) : m_missing(std::move(missing)) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void helpStaysThroughANestedConfirmation();

private:
    QString m_missing;
    std::unique_ptr<SampleProgram> m_program;
};

void TestHelpDesktop::initTestCase()
{
    if (!m_missing.isEmpty())
        QSKIP(qPrintable(m_missing));
    QCOMPARE(QGuiApplication::platformName(), QStringLiteral("xcb"));
    m_program = std::make_unique<SampleProgram>(true);
    ui::installHelpKey();
}

void TestHelpDesktop::cleanupTestCase()
{
    delete ui::HelpWindow::instance();
    m_program.reset();
}

void TestHelpDesktop::helpStaysThroughANestedConfirmation()
{
    // Round after round, as a person works: F1 in the main window, the
    // help left where the next dialog opens, Ctrl+L: the new time log has
    // the keyboard and the help goes beside it, still mapped. The wheel
    // turned over the help scrolls it; a click in Description, typing,
    // Escape: "Discard Changes?" has the keyboard and the help stays mapped;
    // "y" closes both, and the help is still mapped for the next F1.
    TMenuForm *menu = m_program->menu.get();
    menu->show();
    QVERIFY(QTest::qWaitFor([&] { return mapped(menu) && hasKeyboard(menu); }, 10000));

    QPointer<QDialog> editor;
    QPointer<QDialog> question;
    auto help = [] { return ui::HelpWindow::instance(); };
    auto browser = [&] { return help()->findChild<QTextBrowser *>(QStringLiteral("TopicBrowser")); };
    Steps steps;
    for (int round = 1; round <= 4; ++round) {
        const QString r = QStringLiteral("round %1: ").arg(round);
        steps.add(r + QStringLiteral("the main window has the keyboard"), [&] { return hasKeyboard(menu); },
                  [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
        steps.add(r + QStringLiteral("F1 shows the help, mapped, with the keyboard"),
                  [&] { return help() && mapped(help()) && hasKeyboard(help()); }, [&] {
                      // Where the dialog will open, over the main window
                      // below its title bar.
                      help()->move(menu->geometry().center().x() - help()->width() / 2, menu->geometry().top() + 40);
                      browser()->verticalScrollBar()->setValue(0);
                      bringToFront(menu);
                  });
        // The help's own request for the keyboard may reach the window
        // manager after the click: the person clicks again.
        steps.add(r + QStringLiteral("the main window has the keyboard again"), [&] {
            if (hasKeyboard(menu))
                return true;
            bringToFront(menu);
            return false;
        },
                  [] { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+l")}); });
        steps.add(r + QStringLiteral("the new time log opens with the keyboard"), [&] {
            editor = runningDialog("TEditBillingTimeForm");
            return editor && mapped(editor) && hasKeyboard(editor);
        });
        steps.add(r + QStringLiteral("the help stays mapped, beside the time log, which keeps the keyboard"), [&] {
            return mapped(help()) && beside(help(), editor).isEmpty() && hasKeyboard(editor);
        }, [&] {
            pointAt(browser()->viewport());
            for (int notch = 0; notch < 3; ++notch)
                xdotool({QStringLiteral("click"), QStringLiteral("5")});
        });
        steps.add(r + QStringLiteral("the wheel scrolls the help"),
                  [&] { return browser()->verticalScrollBar()->value() > 0 && hasKeyboard(editor); }, [&] {
                      pointAt(editor->findChild<QWidget *>(QStringLiteral("DescrMemo")));
                      xdotool({QStringLiteral("click"), QStringLiteral("1")});
                      xdotool({QStringLiteral("type"), QStringLiteral("Walked the server room")});
                  });
        steps.add(r + QStringLiteral("Description takes what is typed"), [&] {
            auto *memo = editor->findChild<QWidget *>(QStringLiteral("DescrMemo"));
            const QString text = memo->property("plainText").toString();
            return text.contains(QLatin1String("Walked the server room"));
        }, [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
        steps.add(r + QStringLiteral("\"Discard Changes?\" asks, with the keyboard, the help still mapped"), [&] {
            question = runningDialog("QMessageBox");
            return question && mapped(question) && hasKeyboard(question) && mapped(help());
        }, [] { xdotool({QStringLiteral("key"), QStringLiteral("y")}); });
        steps.add(r + QStringLiteral("\"y\" closes the question and the time log"),
                  [&] { return !question && !editor && !QApplication::activeModalWidget(); });
        steps.add(r + QStringLiteral("the help is still mapped once they closed"), [&] { return mapped(help()); });
    }
    steps.start();
    QVERIFY(QTest::qWaitFor([&] { return steps.finished(); }, 120000));
    QCOMPARE(steps.fault(), QString());
    menu->hide();
}

int main(int argc, char *argv[])
{
    // The desktop before the application, which connects to it.
    DesktopDisplay desktop(kScreen.size(), {QStringLiteral("xdotool"), QStringLiteral("xwininfo")});
    QApplication app(argc, argv);
    TestHelpDesktop tc(desktop.skipReason());
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_helpdesktop.moc"
