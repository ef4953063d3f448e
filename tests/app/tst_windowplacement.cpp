#include "Clicks.h"
#include "ProgramScreens.h"
#include "billing/forms/PrintArDetailAgingForm.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "platform/ui/Messages.h"
#include "print/forms/PreviewSink.h"
#include "shell/MenuForm.h"

#include <QtTest>
#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QTableView>
#include <QTimer>
#include <memory>

// The views that open as windows of their own come up centred on the main
// window, wherever that is, with their first field ready for typing.
namespace {

template<class T>
T *openWindow()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *t = qobject_cast<T *>(w); t && t->isVisible())
            return t;
    return nullptr;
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
    verifyCentred(openWindow<TViewClientArActyForm>());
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
    QVERIFY(QTest::qWaitForWindowActive(dialog));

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
    QVERIFY(QTest::qWaitForWindowActive(dialog));
    QCOMPARE(QApplication::activeWindow(), dialog);

    QAction *rebuild = m_menu->menuCommand("&Rebuild Tables");
    QVERIFY(rebuild);
    rebuild->trigger();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.last().text, QString("Please close any other window you have open before Rebuild Tables.\n\n"
                                           "Still open: Client A/R, A/R Detail Aging Report."));
    dialog->close();
    aging->close();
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
    QVERIFY(QTest::qWaitForWindowActive(window));
    QWidget *focused = clicks::focused();
    QVERIFY(focused && focused->window() == window);
}

QTEST_MAIN(TestWindowPlacement)
#include "tst_windowplacement.moc"
