/*
 * Checks the pictures on the main form's toolbar and outlook bar. Each toolbar action must draw at
 * 22 and 44 pixels as a real picture, neither blank nor filled, and differ from every other
 * action's picture. Each listed outlook-bar item must show at 32 pixels exactly the picture of the
 * toolbar action for the same command. The timer's still and blinking pictures must differ, unused
 * indexes must give null images, and the program icon must render at 48 and 256 pixels.
 * initTestCase builds the resources, environment, data module and menu form that every test reads.
 */
#include "TestEnv.h"
#include "app/KVAcctDM.h"
#include "platform/core/Resources.h"
#include "platform/ui/Messages.h"
#include "platform/ui/UiResources.h"
#include "shell/MenuForm.h"
#include "shell/OutlookBar.h"
#include "shell/ToolbarImages.h"

#include <QtTest>
#include <QAction>
#include <QToolBar>
#include <QToolButton>
#include <memory>

// The toolbar and outlook-bar pictures: one picture per command, drawn at
// the sizes the bars use, the same picture in both bars for one command.
namespace {

// Renders at size x size and converts to ARGB32, so that pixel comparisons and raw-byte keys do
// not depend on the pixmap's native format.
QImage picture(const QIcon &icon, int size)
{
    return icon.pixmap(QSize(size, size)).toImage().convertToFormat(QImage::Format_ARGB32);
}

// Counts pixels with nonzero alpha. For example, a 22 x 22 picture has 484 pixels, so the toolbar
// test wants more than 24 and fewer than 435 painted.
int paintedPixels(const QImage &image)
{
    int n = 0;
    for (int y = 0; y < image.height(); ++y)
        for (int x = 0; x < image.width(); ++x)
            if (qAlpha(image.pixel(x, y)) > 0)
                ++n;
    return n;
}

} // namespace

class TestToolbarPictures : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanupTestCase();
    void everyToolbarButtonHasItsOwnPicture();
    void outlookBarItems_data();
    void outlookBarItems();
    void runningTimerBlinksBetweenTwoPictures();
    void programIcon();

private:
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kvacct;
    std::unique_ptr<TMenuForm> m_menu;
};

void TestToolbarPictures::initTestCase()
{
    korvel::initCoreResources();
    korvel::initUiResources();
    m_env = std::make_unique<TestEnv>();
    // Exists only while the data module and menu form are constructed.
    ui::ScriptedMessages messages;
    m_kvacct = std::make_unique<TKVAcctDM>();
    m_menu = std::make_unique<TMenuForm>(*m_kvacct);
}

void TestToolbarPictures::cleanupTestCase()
{
    // The menu form goes first, since it was constructed from the data module.
    m_menu.reset();
    m_kvacct.reset();
}

void TestToolbarPictures::everyToolbarButtonHasItsOwnPicture()
{
    QCOMPARE(m_menu->ToolBar1->iconSize(), QSize(22, 22));
    // The key is the base64 of the 22-pixel ARGB32 bytes. Two actions with byte-identical pictures
    // collide, and the failure names both tooltips.
    QHash<QString, QString> seen; // picture bytes -> hint
    for (QAction *a : m_menu->toolButtons()) {
        for (int size : {22, 44}) {
            const QImage image = picture(a->icon(), size);
            QCOMPARE(image.size(), QSize(size, size));
            // Drawn, not a blank or a filled square.
            const int painted = paintedPixels(image);
            QVERIFY2(painted > size * size / 20 && painted < size * size * 9 / 10, qPrintable(a->toolTip()));
        }
        // Only the 22-pixel rendering is keyed, the size the toolbar draws at per the check above.
        const QImage image = picture(a->icon(), 22);
        const QString key = QString::fromLatin1(QByteArray(reinterpret_cast<const char *>(image.constBits()),
                                                           int(image.sizeInBytes()))
                                                    .toBase64());
        QVERIFY2(!seen.contains(key), qPrintable(a->toolTip() + " looks like " + seen.value(key)));
        seen.insert(key, a->toolTip());
    }
}

void TestToolbarPictures::outlookBarItems_data()
{
    QTest::addColumn<QString>("panel");
    QTest::addColumn<QString>("item");
    QTest::addColumn<QString>("button"); // the toolbar button of the same command
    // Each row names the outlook-bar panel and item, then the name passed to toolButton for the
    // same command.
    QTest::newRow("Home") << "View" << "Home" << "Client Home View";
    QTest::newRow("Unbilled Recap") << "View" << "Unbilled Recap" << "View Unbilled Recap";
    QTest::newRow("Employee Time") << "View" << "Employee Time" << "View Employee Time";
    QTest::newRow("Client Time") << "View" << "Client Time" << "View Client Time";
    QTest::newRow("Client A/R") << "View" << "Client A/R" << "View Client A/R";
    QTest::newRow("Clients") << "Setup" << "Clients" << "Setup Clients";
    QTest::newRow("Projects") << "Setup" << "Projects" << "Setup Projects";
    QTest::newRow("Employees") << "Setup" << "Employees" << "Setup Employees";
    QTest::newRow("Vendors") << "Setup" << "Vendors" << "Setup Vendors";
    QTest::newRow("Contacts") << "Setup" << "Contacts" << "Setup Contacts";
    QTest::newRow("Timer") << "Activities" << "Timer" << "Run Timer";
    QTest::newRow("Time Logs") << "Activities" << "Time Logs" << "View Time Logs";
    QTest::newRow("Employee Expenses") << "Activities" << "Employee Expenses" << "View Employee Expenses";
    QTest::newRow("Vendor Expenses") << "Activities" << "Vendor Expenses" << "View Vendor Expenses";
    QTest::newRow("Invoices") << "Activities" << "Invoices" << "View Invoices";
    QTest::newRow("Check Book") << "Activities" << "Check Book" << "View Check Book";
}

void TestToolbarPictures::outlookBarItems()
{
    QFETCH(QString, panel);
    QFETCH(QString, item);
    QFETCH(QString, button);
    QToolButton *b = m_menu->OutlookBar->item(panel, item);
    QVERIFY(b);
    QCOMPARE(b->iconSize(), QSize(32, 32));
    const QImage shown = picture(b->icon(), 32);
    QCOMPARE(shown.size(), QSize(32, 32));
    // At 32 pixels, more than 51 of 1024 pixels must be painted; unlike the toolbar check, there
    // is no upper bound.
    QVERIFY(paintedPixels(shown) > 32 * 32 / 20);
    QAction *a = m_menu->toolButton(button);
    QVERIFY(a);
    // QImage equality compares size, format and every pixel, and picture() gave both images the
    // same format.
    QCOMPARE(shown, picture(a->icon(), 32));
}

void TestToolbarPictures::runningTimerBlinksBetweenTwoPictures()
{
    const QImage still = picture(toolbarimages::image(toolbarimages::Timer), 22);
    const QImage blink = picture(toolbarimages::image(toolbarimages::TimerBlink), 22);
    QVERIFY(paintedPixels(still) > 0 && paintedPixels(blink) > 0);
    // Differing pictures make the alternation visible.
    QVERIFY(still != blink);
    // Indexes the list does not use have no picture.
    QVERIFY(toolbarimages::image(20).isNull());
    QVERIFY(toolbarimages::image(toolbarimages::Count).isNull());
}

void TestToolbarPictures::programIcon()
{
    const QIcon icon = toolbarimages::programIcon();
    // Only the rendered sizes are checked, not what is drawn.
    for (int size : {48, 256})
        QCOMPARE(icon.pixmap(QSize(size, size)).size(), QSize(size, size));
}

QTEST_MAIN(TestToolbarPictures)
#include "tst_toolbarpictures.moc"
