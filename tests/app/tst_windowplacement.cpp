#include "Clicks.h"
#include "ProgramScreens.h"
#include "ScreenCheck.h"
#include "billing/forms/PrintArDetailAgingForm.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/WindowOpening.h"
#include "print/forms/PreviewSink.h"
#include "shell/MenuForm.h"

#include <QtTest>
#include <QAction>
#include <QDialog>
#include <QLabel>
#include <QPointer>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <QWindow>
#include <memory>

// The views that open as windows of their own come up centred on the main
// window, wherever that is, with their first field ready for typing; they
// belong to the main window, so that they stay in front of it, and each
// opens clear of those already open, so that all are seen.
namespace {

template<class T>
T *openWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
}

// The window opened last of those shown now that were not shown before.
QWidget *openedSince(const QList<QWidget *> &before)
{
    QWidget *opened = nullptr;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && !before.contains(w) && !w->inherits("QMenu"))
            opened = w;
    return opened;
}

QList<QWidget *> shownWindows()
{
    QList<QWidget *> shown;
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible())
            shown << w;
    return shown;
}

// Empty when the window beneath is seen beside the one over it: its title
// bar in sight, taken as the 22 pixels the program steps windows by at the
// least (the platform here draws no frames).
QString bothSeen(const QWidget *over, const QWidget *beneath)
{
    return screencheck::titleBarCovered(over->frameGeometry(), beneath->frameGeometry(), 22);
}

} // namespace

class TestWindowPlacement : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void init();
    void viewsOpenCentredOnTheMainWindow_data();
    void viewsOpenCentredOnTheMainWindow();
    void reportDialogInFrontAfterItsPreview();
    void furtherInstancesOwnedAndOffset_data();
    void furtherInstancesOwnedAndOffset();
    void placeClearOfTheWindowsOpen_data();
    void placeClearOfTheWindowsOpen();
    void crowdedScreenStacksNoTwoExactly();
    void quitWithADateBeingTyped_data();
    void quitWithADateBeingTyped();

private:
    void verifyCentred(QWidget *window);

    std::unique_ptr<SampleProgram> m_program;
    TMenuForm *m_menu = nullptr;
};

void TestWindowPlacement::initTestCase()
{
    m_program = std::make_unique<SampleProgram>(true);
    m_menu = m_program->menu.get();
}

void TestWindowPlacement::cleanupTestCase()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != m_menu && w->isVisible())
            w->close();
    m_program.reset();
}

void TestWindowPlacement::init()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w != m_menu && w->isVisible())
            w->close();
}

void TestWindowPlacement::viewsOpenCentredOnTheMainWindow_data()
{
    QTest::addColumn<QString>("view");
    QTest::addColumn<QPoint>("mainAt");
    // The main window over the whole screen, then moved off its centre (as
    // far as the widest view still fits on the screen beside it).
    for (const char *view : {"Client Payments", "Client A/R", "Client A/R Activity"}) {
        QTest::newRow(qPrintable(QString(view) + ", main window on the screen")) << QString(view) << QPoint(0, 0);
        QTest::newRow(qPrintable(QString(view) + ", main window moved")) << QString(view) << QPoint(20, 60);
    }
}

void TestWindowPlacement::viewsOpenCentredOnTheMainWindow()
{
    QFETCH(QString, view);
    QFETCH(QPoint, mainAt);
    ui::ScriptedMessages messages;
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    m_menu->setGeometry(QRect(screen.topLeft() + mainAt, screen.size() - QSize(mainAt.x(), mainAt.y())));
    m_menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_menu));

    if (view == "Client Payments") {
        QAction *command = m_menu->menuCommand("Enter Client Payments");
        QVERIFY(command);
        command->trigger();
        verifyCentred(openWindow<TViewClientPaymentsForm>());
        return;
    }
    // The A/R summary docked in the main window; "View" on a client's row
    // opens its Client A/R, whose "Activity" link opens the activity.
    auto *aging = qobject_cast<TViewArSummaryAgingForm *>(
        m_menu->OpenScreen("TViewArSummaryAgingForm", TMenuForm::OpenWay::Docked, "A/R"));
    QVERIFY(aging);
    QVERIFY(QTest::qWaitForWindowExposed(m_menu));
    QVERIFY(clicks::clickCell(aging->AgingGrid, 0, 0));
    QVERIFY(clicks::clickAnchor(aging->AdvPanel1, "view"));
    auto *clientAr = openWindow<TViewClientArForm>();
    QVERIFY(clientAr);
    if (view == "Client A/R") {
        verifyCentred(clientAr);
        return;
    }
    QVERIFY(QTest::qWaitForWindowExposed(clientAr));
    QVERIFY(clicks::clickAnchor(clientAr->AdvPanel1, "activity"));
    // Over the Client A/R it comes from, which stays in sight.
    auto *activity = openWindow<TViewClientArActyForm>();
    QVERIFY(activity);
    QVERIFY(QTest::qWaitForWindowExposed(activity));
    QCOMPARE(bothSeen(activity, clientAr), QString());
    QVERIFY(QApplication::primaryScreen()->availableGeometry().contains(activity->frameGeometry()));
    QTRY_COMPARE(QApplication::activeWindow(), activity);
}

// A/R → "Print Detail A/R" → View → the preview closed: the report's
// dialog, which stays open to preview again, is in front again with the
// keyboard, and a command refused while it is open names it.
void TestWindowPlacement::reportDialogInFrontAfterItsPreview()
{
    ui::ScriptedMessages messages;
    InstallPrintUi();
    m_menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_menu));
    auto *aging = qobject_cast<TViewArSummaryAgingForm *>(
        m_menu->OpenScreen("TViewArSummaryAgingForm", TMenuForm::OpenWay::Docked, "A/R"));
    QVERIFY(aging);
    QVERIFY(clicks::clickAnchor(aging->AdvPanel1, "printdetail"));
    auto *dialog = openWindow<TPrintArDetailAgingForm>();
    QVERIFY(dialog);
    // Active itself, not only as a window that belongs to the active one.
    QTRY_COMPARE(QApplication::activeWindow(), dialog);

    // The preview is closed by its Exit button once it is up; then the main
    // window is activated, as a window manager does when the preview goes.
    bool previewSeen = false;
    QTimer poll;
    connect(&poll, &QTimer::timeout, this, [&] {
        QWidget *modal = QApplication::activeModalWidget();
        if (!modal || !modal->objectName().contains("PreviewForm"))
            return;
        poll.stop();
        previewSeen = true;
        QVERIFY(clicks::clickChild(modal, "ExitBtn"));
        QVERIFY(clicks::activate(m_menu));
    });
    poll.start(20);
    QVERIFY(clicks::click(dialog->ViewBtn));
    QVERIFY(previewSeen);
    QVERIFY(dialog->isVisible());
    QTRY_COMPARE(QApplication::activeWindow(), dialog);

    QAction *rebuild = m_menu->menuCommand("&Rebuild Tables");
    QVERIFY(rebuild);
    rebuild->trigger();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QString("Please close any other window you have open before Rebuild Tables.\n\n"
                                           "Still open: Client A/R, A/R Detail Aging Report."));
    dialog->close();
    aging->close();
}

void TestWindowPlacement::furtherInstancesOwnedAndOffset_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : {"Enter Client Payments", "Print Statements", "A/R Summary Aging", "A/R Detail Aging",
                                "A/R Activity", "By &Client", "By C&lient / Task", "By Client T&ype",
                                "By Client Ty&pe / Client", "By &Employee", "By E&mployee / Client",
                                "By Em&ployee / Task", "By &Task"})
        QTest::newRow(command) << QString(command);
}

// A command that opens a window of its own, the main window clicked, the
// same command again: two windows, each belonging to the main window (the
// window manager keeps them in front of it), the second clear of the first.
// Rebuild Tables names both and brings them back, a minimized one too;
// closed, they count no more, at once.
void TestWindowPlacement::furtherInstancesOwnedAndOffset()
{
    QFETCH(QString, command);
    ui::ScriptedMessages messages;
    m_menu->setGeometry(QApplication::primaryScreen()->availableGeometry().adjusted(40, 60, -40, -60));
    m_menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_menu));
    QAction *action = m_menu->menuCommand(command);
    QVERIFY(action);

    QList<QPointer<QWidget>> windows;
    for (int instance = 1; instance <= 2; ++instance) {
        QVERIFY(clicks::activate(m_menu));
        const QList<QWidget *> before = shownWindows();
        action->trigger();
        QWidget *window = openedSince(before);
        QVERIFY2(window, qPrintable(QStringLiteral("instance %1").arg(instance)));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QCOMPARE(window->parentWidget(), m_menu);
        QVERIFY(window->isWindow());
        QCOMPARE(window->windowHandle()->transientParent(), m_menu->windowHandle());
        QVERIFY(window->testAttribute(Qt::WA_DeleteOnClose));
        QVERIFY(QApplication::primaryScreen()->availableGeometry().contains(window->frameGeometry()));
        windows << window;
    }
    QCOMPARE(windows[0]->metaObject()->className(), windows[1]->metaObject()->className());
    QCOMPARE(bothSeen(windows[1], windows[0]), QString());
    QTRY_COMPARE(QApplication::activeWindow(), windows[1].data());

    // One of them minimized: named all the same, and brought back.
    windows[0]->showMinimized();
    QTRY_VERIFY(windows[0]->isMinimized());
    QAction *rebuild = m_menu->menuCommand("&Rebuild Tables");
    rebuild->trigger();
    QVERIFY(!windows[0]->isMinimized());
    QVERIFY(windows[0]->isVisible());
    QCOMPARE(messages.count(), 1);
    const QString title = windows[0]->windowTitle().remove('&').trimmed();
    QCOMPARE(messages.last().text, QString("Please close any other window you have open before Rebuild Tables.\n\n"
                                           "Still open: %1, %1.").arg(title));

    // Closed, not yet freed: no longer open.
    for (const QPointer<QWidget> &w : std::as_const(windows))
        QVERIFY(w->close());
    QStringList ran;
    ui::ScopedModalRunner runner([&](QDialog *d) {
        ran << QString(d->metaObject()->className());
        return int(QDialog::Rejected);
    });
    rebuild->trigger();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(ran, QStringList{"TRepairTablesForm"});
    QTRY_VERIFY(!windows[0] && !windows[1]);
}

void TestWindowPlacement::placeClearOfTheWindowsOpen_data()
{
    // A window 400 x 300 on a room of 1000 x 800; title bars 22 high.
    QTest::addColumn<QPoint>("wanted");
    QTest::addColumn<QList<QRect>>("open");
    QTest::addColumn<QPoint>("placed");
    const QSize size(400, 300);
    const QPoint at(300, 200);
    QTest::newRow("nothing open") << at << QList<QRect>{} << at;
    QTest::newRow("one of its size there") << at << QList<QRect>{QRect(at, size)} << QPoint(322, 222);
    QTest::newRow("two stepped already")
        << at << QList<QRect>{QRect(at, size), QRect(at + QPoint(22, 22), size)} << QPoint(344, 244);
    QTest::newRow("over a larger one, its title bar clear")
        << at << QList<QRect>{QRect(200, 100, 700, 600)} << at;
    QTest::newRow("a smaller one it would cover whole")
        << at << QList<QRect>{QRect(350, 260, 200, 150)} << QPoint(388, 288);
    QTest::newRow("a smaller one whose title bar it would cover")
        << at << QList<QRect>{QRect(350, 190, 200, 150)} << QPoint(322, 222);
    QTest::newRow("one above, its title bar clear") << at << QList<QRect>{QRect(300, 100, 400, 300)} << at;
    // The steps reach the room's edge at once: from the room's corner on.
    QTest::newRow("at the room's edge")
        << QPoint(600, 500) << QList<QRect>{QRect(QPoint(600, 500), size)} << QPoint(0, 0);
    // A crowded screen: title bars everywhere (of windows reaching past the
    // room's sides). A further window steps on from the one opened last (the
    // last of the list), never exactly over one already there.
    QList<QRect> everywhere;
    for (int y = 0; y < 800; y += 10)
        everywhere << QRect(-5, y, 1010, 10);
    QTest::newRow("no place clear, the last one where it is wanted")
        << at << everywhere + QList<QRect>{QRect(at, size)} << QPoint(322, 222);
    QTest::newRow("no place clear, the last one elsewhere")
        << at << everywhere + QList<QRect>{QRect(QPoint(100, 50), size)} << QPoint(122, 72);
    QTest::newRow("no place clear, a window a step on already")
        << at << everywhere + QList<QRect>{QRect(QPoint(322, 222), size), QRect(at, size)} << QPoint(344, 244);
    QTest::newRow("no place clear, the last one at the room's edge")
        << at << everywhere + QList<QRect>{QRect(QPoint(600, 500), size)} << QPoint(0, 0);
    QTest::newRow("no place clear, the last one at the right edge")
        << at << everywhere + QList<QRect>{QRect(QPoint(590, 100), size)} << QPoint(0, 122);
}

void TestWindowPlacement::placeClearOfTheWindowsOpen()
{
    QFETCH(QPoint, wanted);
    QFETCH(QList<QRect>, open);
    QFETCH(QPoint, placed);
    QCOMPARE(ui::placeClearOf(QRect(wanted, QSize(400, 300)), open, QRect(0, 0, 1000, 800), 22), placed);
}

// More A/R Activity windows than the screen has places clear of every
// title bar (here past some twenty): each further one still opens where no
// other stands, on the screen.
void TestWindowPlacement::crowdedScreenStacksNoTwoExactly()
{
    ui::ScriptedMessages messages;
    const QRect screen = QApplication::primaryScreen()->availableGeometry();
    m_menu->setGeometry(screen);
    m_menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_menu));
    QAction *action = m_menu->menuCommand("A/R Activity");
    QVERIFY(action);
    QList<QPointer<QWidget>> windows;
    for (int instance = 1; instance <= 30; ++instance) {
        QVERIFY(clicks::activate(m_menu));
        const QList<QWidget *> before = shownWindows();
        action->trigger();
        QWidget *window = openedSince(before);
        QVERIFY2(window, qPrintable(QStringLiteral("instance %1").arg(instance)));
        QVERIFY(QTest::qWaitForWindowExposed(window));
        QVERIFY(screen.contains(window->frameGeometry()));
        for (const QPointer<QWidget> &other : std::as_const(windows))
            QVERIFY2(other->frameGeometry().topLeft() != window->frameGeometry().topLeft(),
                     qPrintable(QStringLiteral("instance %1 exactly over another").arg(instance)));
        windows << window;
    }
    QCOMPARE(messages.count(), 0);
    for (const QPointer<QWidget> &w : std::as_const(windows))
        w->close();
}

void TestWindowPlacement::quitWithADateBeingTyped_data()
{
    QTest::addColumn<QString>("command");
    for (const char *command : {"Enter Client Payments", "Print Statements", "A/R Summary Aging", "A/R Detail Aging",
                                "A/R Activity", "By &Client"})
        QTest::newRow(command) << QString(command);
}

namespace {

// What the window a field stands in was each time the field lost the
// keyboard: its own class while it is whole, a base class once the part of
// its own is gone.
class FocusGoing : public QObject
{
public:
    explicit FocusGoing(QWidget *field) { field->installEventFilter(this); }
    QStringList windowsSeen() const { return m_seen; }

protected:
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        if (event->type() == QEvent::FocusOut)
            m_seen << QString::fromLatin1(static_cast<QWidget *>(watched)->window()->metaObject()->className());
        return false;
    }

private:
    QStringList m_seen;
};

} // namespace

// A window of its own with a date being changed (Up steps it a day, not yet
// entered) when the program ends: the main window closed from the task
// list while that window has the keyboard, then freed with the windows it
// owns, as the program ends. The date's field loses the focus as its window
// goes: nothing it does then may reach what its window already freed.
void TestWindowPlacement::quitWithADateBeingTyped()
{
    QFETCH(QString, command);
    ui::ScriptedMessages messages;
    m_menu->show();
    QVERIFY(QTest::qWaitForWindowExposed(m_menu));
    QAction *action = m_menu->menuCommand(command);
    QVERIFY(action);
    const QList<QWidget *> before = shownWindows();
    action->trigger();
    QPointer<QWidget> window = openedSince(before);
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QTRY_COMPARE(QApplication::activeWindow(), window.data());
    auto *date = window->findChild<ui::DateEdit *>();
    QVERIFY(date);
    QTest::mouseClick(date, Qt::LeftButton, {}, date->rect().center());
    QTRY_COMPARE(clicks::focused(), date);
    const QString shown = date->text();
    QTest::keyClick(date, Qt::Key_Up);
    QVERIFY(date->text() != shown);
    QCOMPARE(QApplication::activeWindow(), window.data());

    const QString whole = QString::fromLatin1(window->metaObject()->className());
    QVERIFY(m_menu->close());
    FocusGoing going(date);
    m_program->startAgain();
    m_menu = m_program->menu.get();
    QVERIFY(!window);
    QCOMPARE(going.windowsSeen(), QStringList{whole});
    QCOMPARE(messages.count(), 0);
}

void TestWindowPlacement::verifyCentred(QWidget *window)
{
    QVERIFY(window);
    QVERIFY(QTest::qWaitForWindowExposed(window));
    QVERIFY(window->isWindow());
    const QPoint mainCentre = m_menu->frameGeometry().center();
    const QPoint centre = window->frameGeometry().center();
    QVERIFY2((centre - mainCentre).manhattanLength() <= 4,
             qPrintable(QStringLiteral("window centre (%1, %2), main window centre (%3, %4)")
                            .arg(centre.x()).arg(centre.y()).arg(mainCentre.x()).arg(mainCentre.y())));
    // Its first field takes the keys.
    QTRY_COMPARE(QApplication::activeWindow(), window);
    QWidget *focused = clicks::focused();
    QVERIFY(focused && focused->window() == window);
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
