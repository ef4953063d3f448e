#include "Clicks.h"
#include "ProgramScreens.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "billing/forms/ViewClientPaymentsForm.h"
#include "platform/ui/Messages.h"
#include "shell/MenuForm.h"

#include <QtTest>
#include <QAction>
#include <QLabel>
#include <QScreen>
#include <QTableView>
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
