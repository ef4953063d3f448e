#include "DesktopDisplay.h"
#include "DesktopSteps.h"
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

// The help window on a desktop: an X server with a window manager (Xvfb and
// openbox, started here on a display of their own), the program on the xcb
// platform, and keys and the mouse from the X server (xdotool) to whichever
// window the window manager gave the keyboard. What is checked is what the
// X server shows: which windows are mapped (WM_STATE), where their frames
// are, which window has the input focus. Without those programs the tests
// skip and say which is missing.
using namespace desktop;

namespace {

// The screen the window manager places the windows on.
const QRect kScreen(0, 0, 1280, 1024);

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

} // namespace

class TestHelpDesktop : public QObject
{
    Q_OBJECT
public:
    explicit TestHelpDesktop(DesktopDisplay &desktop) : m_desktop(desktop), m_missing(desktop.skipReason()) {}

private slots:
    void initTestCase();
    void cleanupTestCase();
    void helpStaysThroughANestedConfirmation();
    void helpKeepsItsOwnSizeBesideDialogs();
    void questionStandsOverTheMinimisedMainWindow();
    void helpKeepsItsSizeAndPlaceOnceClosed();
    void placeGivenBesideADialogIsKept();
    void dialogKeepsTheKeyboardWhenHelpIsAsked();
    void helpBackAtThePersonsPlaceAfterADialog();

private:
    DesktopDisplay &m_desktop;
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
            // Once the window manager has placed it and the program has
            // taken that in, which a person's eye is slower than.
            steps.add(r + QStringLiteral("F1 shows the help"), [&] { return help() && shownAndPlaced(help()); }, [&] {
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

void TestHelpDesktop::helpBackAtThePersonsPlaceAfterADialog()
{
    // F1 in the main window; the person makes the help 600 x 560 at (300,
    // 200), over where the time log opens, and closes it. Round after
    // round: Ctrl+L, F1: the help shows, and the time log keeps the
    // keyboard; Escape, "y": the help back at the person's size and place;
    // closed again. In the first rounds the help stands beside the time
    // log; in the later ones the window manager places it itself as it
    // maps it (in the screen's corner, as a rule of its own says), which is
    // not the person's place, nor is it when F1 in the main window opens
    // the help there. Their place is what the run keeps, and the next start
    // opens the help there.
    m_program->menu->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_program->menu.get()));
    delete ui::HelpWindow::instance();
    auto menu = [this] { return m_program->menu.get(); };
    auto help = [] { return ui::HelpWindow::instance(); };
    const auto placesAsAsked = qScopeGuard([this] { m_desktop.placeWindowsItself(QString(), QPoint()); });
    QPointer<QDialog> editor;
    QRect theirs, theirsClient;
    bool placedByTheWindowManager = false;
    Steps steps;
    steps.add(QStringLiteral("the main window has the keyboard"), keyboardIn(menu),
              [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
    steps.add(QStringLiteral("F1 shows the help"), [&] { return help() && shownAndPlaced(help()); }, [&] {
        xdotool({QStringLiteral("windowsize"), id(help()), QStringLiteral("600"), QStringLiteral("560")});
        xdotool({QStringLiteral("windowmove"), id(help()), QStringLiteral("300"), QStringLiteral("200")});
    });
    steps.add(QStringLiteral("the help at the person's size and place"), [&] {
        theirs = frameOnScreen(help());
        theirsClient = help()->geometry();
        return help()->size() == QSize(600, 560) && help()->frameGeometry() == theirs && qAbs(theirs.left() - 300) <= 2
               && qAbs(theirs.top() - 200) <= 30;
    }, [&] { closeFromTheWindowManager(help()); });
    steps.add(QStringLiteral("the help closed"), [&] { return !help(); }, [&] { bringToFront(menu()); });
    for (int round = 1; round <= 4; ++round) {
        const QString r = QStringLiteral("round %1: ").arg(round);
        const bool byTheWindowManager = round > 2;
        steps.add(r + QStringLiteral("the main window has the keyboard"), keyboardIn(menu), [&, byTheWindowManager] {
            if (byTheWindowManager)
                placedByTheWindowManager = m_desktop.placeWindowsItself(QStringLiteral("Korvel Project Billing Help"),
                                                                         kScreen.topLeft());
            xdotool({QStringLiteral("key"), QStringLiteral("ctrl+l")});
        });
        steps.add(r + QStringLiteral("the new time log opens with the keyboard"), [&] {
            editor = runningDialog("TEditBillingTimeForm");
            return editor && mapped(editor) && hasKeyboard(editor);
        }, [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
        if (byTheWindowManager)
            steps.add(r + QStringLiteral("F1 shows the help where the window manager puts it, the time log keeps the "
                                         "keyboard"), [&] {
                return placedByTheWindowManager && help() && mapped(help()) && hasKeyboard(editor)
                       && frameOnScreen(help()).topLeft() == kScreen.topLeft();
            }, [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
        else
            steps.add(r + QStringLiteral("F1 shows the help beside the time log, which keeps the keyboard"), [&] {
                return help() && mapped(help()) && beside(help(), editor).isEmpty() && hasKeyboard(editor);
            }, [] { xdotool({QStringLiteral("key"), QStringLiteral("Escape")}); });
        steps.add(r + QStringLiteral("Escape asks \"Discard Changes?\""), [&] {
            QDialog *question = runningDialog("QMessageBox");
            return question && mapped(question) && hasKeyboard(question);
        }, [] { xdotool({QStringLiteral("key"), QStringLiteral("y")}); });
        steps.add(r + QStringLiteral("\"y\" closes the time log: the help at the person's size and place"), [&] {
            return !editor && !QApplication::activeModalWidget() && mapped(help()) && frameOnScreen(help()) == theirs;
        }, [&] { closeFromTheWindowManager(help()); });
        steps.add(r + QStringLiteral("the help closed"), [&] { return !help(); }, [&] { bringToFront(menu()); });
    }
    // Opened on its own, the help is where the window manager puts it, and
    // closed so: still not the person's place.
    steps.add(QStringLiteral("the main window has the keyboard once more"), keyboardIn(menu),
              [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
    steps.add(QStringLiteral("F1 in the main window shows the help where the window manager puts it"), [&] {
        return help() && mapped(help()) && frameOnScreen(help()).topLeft() == kScreen.topLeft();
    }, [&] { closeFromTheWindowManager(help()); });
    steps.add(QStringLiteral("the help closed once more"), [&] { return !help(); });
    steps.start();
    QVERIFY(QTest::qWaitFor([&] { return steps.finished(); }, 180000));
    QCOMPARE(steps.fault(), QString());

    // The next start, from what the run kept.
    QVERIFY(m_desktop.placeWindowsItself(QString(), QPoint()));
    m_program->startAgain();
    const THelpWindowSettings &kept = m_program->kv->HelpWindowSettings;
    QCOMPARE(QRect(kept.Left, kept.Top, kept.Width, kept.Height), theirsClient);
    m_program->menu->showNormal();
    QVERIFY(QTest::qWaitForWindowExposed(m_program->menu.get()));
    Steps next;
    next.add(QStringLiteral("the next start: the main window has the keyboard"), keyboardIn(menu),
             [] { xdotool({QStringLiteral("key"), QStringLiteral("F1")}); });
    next.add(QStringLiteral("the next start: F1 shows the help at the person's size and place"),
             [&] { return help() && mapped(help()) && frameOnScreen(help()) == theirs; });
    next.start();
    QVERIFY(QTest::qWaitFor([&] { return next.finished(); }, 60000));
    QCOMPARE(next.fault(), QString());
    delete help();
    m_program->menu->hide();
}

int main(int argc, char *argv[])
{
    // The desktop before the application, which connects to it.
    DesktopDisplay desktop(kScreen.size(), {QStringLiteral("xdotool"), QStringLiteral("xwininfo")});
    QApplication app(argc, argv);
    TestHelpDesktop tc(desktop);
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_helpdesktop.moc"
