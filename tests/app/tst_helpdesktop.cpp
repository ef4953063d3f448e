#include "DesktopDisplay.h"
#include "ProgramScreens.h"
#include "app/KVAcctDM.h"
#include "platform/print/PrintSink.h"
#include "platform/ui/HelpWindow.h"
#include "print/forms/PreviewSink.h"
#include "shell/MenuForm.h"

#include <QtTest>
#include <QDialog>
#include <QElapsedTimer>
#include <QGuiApplication>
#include <QMessageBox>
#include <QPlainTextEdit>
#include <QPointer>
#include <QScopeGuard>
#include <QRegularExpression>
#include <QScrollBar>
#include <QTextBrowser>
#include <QTextEdit>
#include <QTimer>
#include <functional>
#include <xcb/xcb.h>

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

// The window a window is transient for (WM_TRANSIENT_FOR), 0 for none.
WId transientFor(const QWidget *w)
{
    const QString prop = x({QStringLiteral("xprop"), QStringLiteral("-id"), id(w), QStringLiteral("WM_TRANSIENT_FOR")});
    const auto m = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(prop);
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

// What a taskbar does to close a window: asks the window manager
// (_NET_CLOSE_WINDOW), which asks the program.
void closeFromTheWindowManager(const QWidget *w)
{
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const QByteArray name("_NET_CLOSE_WINDOW");
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(w->winId());
    ev.type = atom->atom;
    ev.data.data32[0] = XCB_CURRENT_TIME;
    ev.data.data32[1] = 2; // from a pager or taskbar
    free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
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

// Whether the window has the keyboard; if not, it is clicked again, as a
// person does when the window manager handed the keyboard elsewhere after
// their click (the help's own request for it came late).
std::function<bool()> keyboardIn(std::function<const QWidget *()> window)
{
    return [window] {
        const QWidget *w = window();
        if (!w)
            return false;
        if (hasKeyboard(w))
            return true;
        bringToFront(w);
        return false;
    };
}

std::function<bool()> keyboardIn(const QWidget *w)
{
    return keyboardIn([w] { return w; });
}

// A window opened by an earlier step: the one there when the step runs.
template <typename T>
std::function<bool()> keyboardIn(const QPointer<T> &w)
{
    return keyboardIn([&w]() -> const QWidget * { return w; });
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
    void helpKeepsItsOwnSizeBesideDialogs();
    void questionStandsOverTheMinimisedMainWindow();
    void helpKeepsItsSizeAndPlaceOnceClosed();
    void placeGivenBesideADialogIsKept();
    void dialogKeepsTheKeyboardWhenHelpIsAsked();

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
        steps.add(r + QStringLiteral("the main window has the keyboard again"), keyboardIn(menu),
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

void TestHelpDesktop::helpKeepsItsOwnSizeBesideDialogs()
{
    // F1 in the main window: the help at its own size (600 pixels wide)
    // where the person put it, over the main window. Print > Test Invoice
    // from the keyboard: the preview, as wide as the screen, leaves the
    // help a strip beside it; Escape closes it and the help is back at its
    // own size and place. Ctrl+L: beside the new time log the help is as
    // wide as the room there lets it be; the person makes it 420 x 500;
    // Escape closes the time log and the help keeps their size, back at
    // its own place.
    TPrintSink *sinkBefore = PrintSink();
    InstallPrintUi();
    const auto sinkBack = qScopeGuard([&] { SetPrintSink(sinkBefore); });
    TMenuForm *menu = m_program->menu.get();
    menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    auto help = [] { return ui::HelpWindow::instance(); };
    QPoint ownPlace;
    QRect own, besidePreview, besideEditor;
    QPointer<QDialog> editor;
    const QSize theirs(420, 500);
    Steps steps;
    steps.add(QStringLiteral("the main window has the keyboard"), [&] { return mapped(menu) && hasKeyboard(menu); },
              [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
    steps.add(QStringLiteral("F1 shows the help with the keyboard"),
              [&] { return help() && mapped(help()) && hasKeyboard(help()); }, [&] {
                  ownPlace = menu->geometry().center() - help()->rect().center();
                  help()->move(ownPlace);
              });
    // A window just shown may be placed by the window manager after the
    // person's move: they move it again.
    steps.add(QStringLiteral("the help where the person put it"), [&] {
        own = frameOnScreen(help());
        if (help()->pos() != ownPlace)
            help()->move(ownPlace);
        return help()->size() == QSize(600, 560) && own.topLeft() == ownPlace;
    }, [&] { bringToFront(menu); });
    steps.add(QStringLiteral("the main window has the keyboard again"), keyboardIn(menu),
              [] { xdotool({QStringLiteral("key"), QStringLiteral("alt+p"), QStringLiteral("Up"), QStringLiteral("Return")}); });
    steps.add(QStringLiteral("Print > Test Invoice shows the preview, the help narrowed beside it"), [&] {
        QDialog *preview = runningDialog("TPreviewForm");
        besidePreview = frameOnScreen(help());
        return preview && mapped(preview) && hasKeyboard(preview) && mapped(help())
               && besidePreview.width() < own.width();
    }, [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
    steps.add(QStringLiteral("Escape closes the preview: the help at its own size and place"), [&] {
        return !QApplication::activeModalWidget() && mapped(help()) && frameOnScreen(help()) == own;
    }, [&] { bringToFront(menu); });
    steps.add(QStringLiteral("the main window has the keyboard once more"), keyboardIn(menu),
              [] { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+l")}); });
    steps.add(QStringLiteral("the new time log, the help beside it as wide as there is room"), [&] {
        editor = runningDialog("TEditBillingTimeForm");
        if (!editor || !mapped(editor) || !hasKeyboard(editor) || !beside(help(), editor).isEmpty())
            return false;
        besideEditor = frameOnScreen(help());
        const QRect e = frameOnScreen(editor);
        const int room = qMax(kScreen.right() - e.right(), e.left() - kScreen.left()) - 4;
        return besideEditor.width() == qMin(own.width(), room);
    }, [&] {
        xdotool({QStringLiteral("windowsize"), id(help()), QString::number(theirs.width()),
                 QString::number(theirs.height())});
    });
    steps.add(QStringLiteral("the person's size taken"), [&] { return help()->size() == theirs; },
              [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
    steps.add(QStringLiteral("Escape asks \"Discard Changes?\""), [&] {
        QDialog *question = runningDialog("QMessageBox");
        return question && mapped(question) && hasKeyboard(question);
    }, [] { xdotool({QStringLiteral("key"), QStringLiteral("y")}); });
    steps.add(QStringLiteral("\"y\" closes the time log: the help at its own place in the person's size"), [&] {
        return !editor && !QApplication::activeModalWidget() && mapped(help()) && help()->size() == theirs
               && frameOnScreen(help()).topLeft() == own.topLeft();
    });
    steps.start();
    QVERIFY(QTest::qWaitFor([&] { return steps.finished(); }, 120000));
    QCOMPARE(steps.fault(), QString());
    delete help();
    menu->hide();
}

void TestHelpDesktop::questionStandsOverTheMinimisedMainWindow()
{
    // A timer runs; F1 in the main window gives the help the keyboard; the
    // main window is minimised and closed from the window manager. "You
    // have Timers running, close anyway?" stands over the main window, the
    // window it asks about, which comes up for it, with the keyboard; "n"
    // keeps the program, its main window minimised as it was.
    TMenuForm *menu = m_program->menu.get();
    menu->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    m_program->kv->TimerRunning = 1;
    const auto stopped = qScopeGuard([&] { m_program->kv->TimerRunning = 0; });
    auto help = [] { return ui::HelpWindow::instance(); };
    QPointer<QDialog> question;
    Steps steps;
    steps.add(QStringLiteral("the main window has the keyboard"), keyboardIn(menu),
              [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
    steps.add(QStringLiteral("F1 shows the help with the keyboard"),
              [&] { return help() && mapped(help()) && hasKeyboard(help()); },
              [&] { xdotool({QStringLiteral("windowminimize"), id(menu)}); });
    steps.add(QStringLiteral("the main window minimised, the help keeps the keyboard"),
              [&] { return !mapped(menu) && hasKeyboard(help()); }, [&] { closeFromTheWindowManager(menu); });
    steps.add(QStringLiteral("the question stands over the main window, with the keyboard"), [&] {
        question = runningDialog("QMessageBox");
        return question && mapped(question) && hasKeyboard(question) && mapped(menu)
               && transientFor(question) == menu->winId();
    }, [] { xdotool({QStringLiteral("key"), QStringLiteral("n")}); });
    steps.add(QStringLiteral("\"n\" keeps the main window, minimised again"),
              [&] { return !question && !QApplication::activeModalWidget() && menu->isVisible() && !mapped(menu); });
    steps.start();
    QVERIFY(QTest::qWaitFor([&] { return steps.finished(); }, 60000));
    QCOMPARE(steps.fault(), QString());
    delete help();
    menu->hide();
}

void TestHelpDesktop::helpKeepsItsSizeAndPlaceOnceClosed()
{
    // F1; the person sizes the help and moves it with the window manager,
    // then closes it with its title bar's close button. F1 again: the help
    // at their size and place. Closed and opened once more: the same.
    TMenuForm *menu = m_program->menu.get();
    menu->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    auto help = [] { return ui::HelpWindow::instance(); };
    QRect theirs;
    Steps steps;
    for (int round = 1; round <= 3; ++round) {
        const QString r = QStringLiteral("round %1: ").arg(round);
        steps.add(r + QStringLiteral("the main window has the keyboard"), keyboardIn(menu),
                  [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
        if (round == 1) {
            steps.add(r + QStringLiteral("F1 shows the help"), [&] { return help() && mapped(help()); }, [&] {
                xdotool({QStringLiteral("windowsize"), id(help()), QStringLiteral("500"), QStringLiteral("430")});
                xdotool({QStringLiteral("windowmove"), id(help()), QStringLiteral("700"), QStringLiteral("150")});
            });
            steps.add(r + QStringLiteral("the help at the person's size, moved"), [&] {
                theirs = frameOnScreen(help());
                return help()->size() == QSize(500, 430) && theirs.left() > 600 && theirs.top() > 100;
            }, [&] { closeFromTheWindowManager(help()); });
        } else {
            steps.add(r + QStringLiteral("F1 shows the help at the person's size and place"),
                      [&] { return help() && mapped(help()) && frameOnScreen(help()) == theirs; },
                      [&] { closeFromTheWindowManager(help()); });
        }
        steps.add(r + QStringLiteral("the title bar's close closes the help"), [&] { return !help(); },
                  [&] { bringToFront(menu); });
    }
    steps.start();
    QVERIFY(QTest::qWaitFor([&] { return steps.finished(); }, 120000));
    QCOMPARE(steps.fault(), QString());
    menu->hide();
}

void TestHelpDesktop::placeGivenBesideADialogIsKept()
{
    // The help over the main window, where the new time log opens: Ctrl+L
    // moves it beside the dialog; the person moves it elsewhere; the time
    // log closes: the help stays at the place the person gave it, at its
    // own size.
    TMenuForm *menu = m_program->menu.get();
    menu->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    auto help = [] { return ui::HelpWindow::instance(); };
    QPointer<QDialog> editor;
    QPoint ownPlace;
    QSize ownSize;
    QRect besideEditor, moved;
    Steps steps;
    steps.add(QStringLiteral("the main window has the keyboard"), keyboardIn(menu),
              [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
    steps.add(QStringLiteral("F1 shows the help"), [&] { return help() && mapped(help()); }, [&] {
        ownPlace = menu->geometry().center() - help()->rect().center();
        help()->move(ownPlace);
    });
    steps.add(QStringLiteral("the help over the main window"), [&] {
        if (help()->pos() != ownPlace)
            help()->move(ownPlace);
        ownSize = frameOnScreen(help()).size();
        return frameOnScreen(help()).topLeft() == ownPlace;
    }, [&] { bringToFront(menu); });
    steps.add(QStringLiteral("the main window has the keyboard again"), keyboardIn(menu),
              [] { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+l")}); });
    steps.add(QStringLiteral("the new time log, the help beside it"), [&] {
        editor = runningDialog("TEditBillingTimeForm");
        if (!editor || !mapped(editor) || !hasKeyboard(editor) || !beside(help(), editor).isEmpty())
            return false;
        besideEditor = frameOnScreen(help());
        return true;
    }, [&] {
        // Up, clear of the dialog's title bar and of where the help was, at
        // a place where it has room on the screen for its own size again.
        const int left = kScreen.right() + 1 - ownSize.width() - 10;
        xdotool({QStringLiteral("windowmove"), id(help()), QString::number(left), QStringLiteral("40")});
    });
    steps.add(QStringLiteral("the help where the person moved it"), [&] {
        moved = frameOnScreen(help());
        return moved.top() < besideEditor.top() && moved.topLeft() != ownPlace;
    }, [&] {
        bringToFront(editor);
    });
    steps.add(QStringLiteral("the time log has the keyboard"), keyboardIn(editor),
              [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
    steps.add(QStringLiteral("Escape asks \"Discard Changes?\""), [&] {
        QDialog *question = runningDialog("QMessageBox");
        return question && mapped(question) && hasKeyboard(question);
    }, [] { xdotool({QStringLiteral("key"), QStringLiteral("y")}); });
    steps.add(QStringLiteral("\"y\" closes the time log: the help at the person's new place, its own size"), [&] {
        const QRect now = frameOnScreen(help());
        return !editor && !QApplication::activeModalWidget() && mapped(help()) && now.topLeft() == moved.topLeft()
               && now.size() == ownSize;
    });
    steps.start();
    QVERIFY(QTest::qWaitFor([&] { return steps.finished(); }, 120000));
    QCOMPARE(steps.fault(), QString());
    delete help();
    menu->hide();
}

void TestHelpDesktop::dialogKeepsTheKeyboardWhenHelpIsAsked()
{
    // Ctrl+L, "before" typed into Description, F1: the time log's topic
    // shows beside it and " after" goes on into Description, the time log
    // still active. A click into the help gives it the keyboard. First with
    // no help open, then with the help open from the round before.
    TMenuForm *menu = m_program->menu.get();
    menu->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(menu));
    delete ui::HelpWindow::instance();
    auto help = [] { return ui::HelpWindow::instance(); };
    auto browser = [&] { return help()->findChild<QTextBrowser *>(QStringLiteral("TopicBrowser")); };
    QPointer<QDialog> editor;
    const auto memoText = [&] {
        return editor->findChild<QWidget *>(QStringLiteral("DescrMemo"))->property("plainText").toString();
    };
    Steps steps;
    for (int round = 1; round <= 2; ++round) {
        const QString r = QStringLiteral("round %1: ").arg(round);
        steps.add(r + QStringLiteral("the main window has the keyboard"), keyboardIn(menu),
                  [] { xdotool({QStringLiteral("key"), QStringLiteral("ctrl+l")}); });
        steps.add(r + QStringLiteral("the new time log opens with the keyboard"), [&] {
            editor = runningDialog("TEditBillingTimeForm");
            return editor && mapped(editor) && hasKeyboard(editor);
        }, [&] {
            pointAt(editor->findChild<QWidget *>(QStringLiteral("DescrMemo")));
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
            xdotool({QStringLiteral("type"), QStringLiteral("before")});
        });
        steps.add(r + QStringLiteral("Description takes \"before\""), [&] { return memoText() == QLatin1String("before"); },
                  [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
        steps.add(r + QStringLiteral("F1 shows the time log's topic beside it, the time log keeps the keyboard"), [&] {
            return help() && mapped(help()) && help()->context() == 40550 && beside(help(), editor).isEmpty()
                   && hasKeyboard(editor);
        }, [] { xdotool({QStringLiteral("type"), QStringLiteral(" after")}); });
        steps.add(r + QStringLiteral("\" after\" goes on into Description, the time log active"), [&] {
            return memoText() == QLatin1String("before after") && editor->isActiveWindow() && hasKeyboard(editor)
                   && help()->context() == 40550;
        }, [&] {
            pointAt(browser()->viewport());
            xdotool({QStringLiteral("click"), QStringLiteral("1")});
        });
        steps.add(r + QStringLiteral("a click into the help gives it the keyboard"), keyboardIn(help),
                  [&] { bringToFront(editor); });
        steps.add(r + QStringLiteral("the time log has the keyboard back"), keyboardIn(editor),
                  [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
        steps.add(r + QStringLiteral("Escape asks \"Discard Changes?\""), [&] {
            QDialog *question = runningDialog("QMessageBox");
            return question && mapped(question) && hasKeyboard(question);
        }, [] { xdotool({QStringLiteral("key"), QStringLiteral("y")}); });
        steps.add(r + QStringLiteral("\"y\" closes the time log"), [&] {
            return !editor && !QApplication::activeModalWidget() && mapped(help());
        }, [&] { bringToFront(menu); });
    }
    steps.start();
    QVERIFY(QTest::qWaitFor([&] { return steps.finished(); }, 120000));
    QCOMPARE(steps.fault(), QString());
    delete help();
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
