// The program ends when its main window closes, whatever else is still open
// (the help window above all), and writes its settings as it ends. Each case
// runs the whole program, from its splash screen, in a child process.
#include "ChildProcess.h"
#include "DesktopDisplay.h"
#include "TestEnv.h"
#include "app/DataFiles.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "platform/ui/Application.h"
#include "platform/db/Database.h"
#include "platform/ui/HelpWindow.h"
#include "shell/MenuForm.h"
#include "shell/ProgramRun.h"

#include <QAction>
#include <QFile>
#include <QMenu>
#include <QMenuBar>
#include <QMessageBox>
#include <QPushButton>
#include <QRegularExpression>
#include <QSet>
#include <QTimer>
#include <QtTest>

namespace {

// What the child does once the program runs, checked every few
// milliseconds: the steps a person takes, each when its window is there.
class Driver : public QObject
{
public:
    Driver(const QString &mode, const QString &how) : m_mode(mode), m_how(how)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(50);
    }

private:
    void step()
    {
        QWidget *modal = QApplication::activeModalWidget();
        ui::HelpWindow *help = ui::HelpWindow::instance();
        if (m_mode == QLatin1String("splash") || m_mode == QLatin1String("placement")) {
            TMenuForm *menu = TMenuForm::instance();
            if (!menu || !menu->isVisible() || modal || menu->FirstActivation)
                return;
            // Under a window manager the frame comes a moment after the
            // window: its placement is read once it is framed (or after a
            // second without a frame, where there is none to wait for).
            if (m_mode == QLatin1String("placement") && menu->frameGeometry() == menu->geometry()
                && ++m_unframedPolls < 20)
                return;
            m_poll.stop();
            if (m_mode == QLatin1String("splash")) {
                childSay(qPrintable(QStringLiteral("order: ") + shown.join(QStringLiteral(", "))));
            } else {
                const QRect frame = menu->frameGeometry();
                const QRect client = menu->geometry();
                childSay(qPrintable(QStringLiteral("frame %1,%2 client %3x%4")
                                        .arg(frame.left()).arg(frame.top()).arg(client.width()).arg(client.height())));
            }
            exitProgram(menu);
            return;
        }
        if (m_mode == QLatin1String("damaged")) {
            // Every message is said and closed. Then the person clicks into
            // the From date of the Time Logs and goes File > Exit, by the
            // keyboard (Alt+F, X) or the mouse; after a second message, once
            // more.
            if (auto *box = qobject_cast<QMessageBox *>(modal)) {
                ++m_messages;
                childSay(qPrintable(QStringLiteral("message %1: %2")
                                        .arg(m_messages)
                                        .arg(box->text().simplified())));
                if (QAbstractButton *b = box->buttons().value(0))
                    QTimer::singleShot(0, b, [b] { QTest::mouseClick(b, Qt::LeftButton); });
                return;
            }
            TMenuForm *menu = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<TMenuForm *>(w); m && m->isVisible())
                    menu = m;
            if (!menu || modal || menu->FirstActivation)
                return;
            if (!m_opened) {
                // The time logs, read from the damaged table.
                m_opened = true;
                // Outside this step: the read's message is answered by the
                // next ones.
                QTimer::singleShot(0, menu, [menu] { menu->menuCommand(QStringLiteral("&Enter Time Logs"))->trigger(); });
                return;
            }
            if (QApplication::activePopupWidget())
                return;
            auto *from = menu->findChild<QWidget *>(QStringLiteral("FromDateEdit"));
            if (!from || !from->isVisible() || m_exits >= 2)
                return;
            if (!from->hasFocus()) {
                QTest::mouseClick(from, Qt::LeftButton, {}, from->rect().center());
                return;
            }
            ++m_exits;
            childSay("exit");
            // Outside this step, as a person's keys and clicks come: what
            // they start runs through the next steps.
            QTimer::singleShot(0, menu, [this, menu] { exitByMenu(menu); });
            return;
        }
        if (m_mode == QLatin1String("exit")) {
            TMenuForm *menu = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *m = qobject_cast<TMenuForm *>(w); m && m->isVisible())
                    menu = m;
            if (!menu || modal || menu->FirstActivation)
                return;
            if (!help) {
                // F1 on the main window.
                QTest::keyClick(menu, Qt::Key_F1);
                return;
            }
            if (!help->isVisible())
                return;
            childSay("help open");
            m_poll.stop();
            exitProgram(menu);
        } else {
            if (!modal || modal->objectName() != QLatin1String("FirstTimeNoFolderForm"))
                return;
            if (!help) {
                QTest::keyClick(QApplication::focusWidget() ? QApplication::focusWidget() : modal, Qt::Key_F1);
                return;
            }
            if (!help->isVisible())
                return;
            childSay("help open");
            m_poll.stop();
            modal->findChild<QPushButton *>(QStringLiteral("CancelBtn"))->click();
        }
    }

    // File > Exit as a person goes there: the File menu opened by Alt+F or
    // a click on its title, then X or a click on Exit.
    void exitByMenu(TMenuForm *menu)
    {
        QMenuBar *bar = menu->menuBar();
        QAction *file = nullptr;
        for (QAction *a : bar->actions())
            if (a->text() == QLatin1String("&File"))
                file = a;
        if (!file) {
            childSay("no File menu");
            return;
        }
        if (m_how == QLatin1String("keyboard"))
            QTest::keyClick(QApplication::focusWidget(), Qt::Key_F, Qt::AltModifier);
        else
            QTest::mouseClick(bar, Qt::LeftButton, {}, bar->actionGeometry(file).center());
        // The menu opens at once, or a message stood in its way (answered
        // by the steps): the next step tries again.
        auto *popup = qobject_cast<QMenu *>(QApplication::activePopupWidget());
        if (!popup || popup != file->menu())
            return;
        QAction *exit = nullptr;
        for (QAction *a : popup->actions())
            if (a->text() == QLatin1String("E&xit"))
                exit = a;
        if (m_how == QLatin1String("keyboard"))
            QTest::keyClick(popup, Qt::Key_X);
        else if (exit)
            QTest::mouseClick(popup, Qt::LeftButton, {}, popup->actionGeometry(exit).center());
    }

    static void exitProgram(TMenuForm *menu)
    {
        for (QAction *a : menu->findChildren<QAction *>())
            if (a->text() == QLatin1String("E&xit")) {
                a->trigger();
                return;
            }
        childSay("no Exit command");
    }

public:
    // The program's windows as they come and go: the splash screen and the
    // main window.
    bool eventFilter(QObject *watched, QEvent *event) override
    {
        const QString name = watched->objectName();
        if ((name == QLatin1String("SplashForm") || name == QLatin1String("MenuForm")) && watched->isWidgetType()
            && static_cast<QWidget *>(watched)->isWindow()) {
            if (event->type() == QEvent::Show && !m_seen.contains(watched)) {
                m_seen.insert(watched);
                shown << name + QStringLiteral(" shown");
                connect(watched, &QObject::destroyed, this, [this, name] { gone(name); });
            } else if (event->type() == QEvent::Hide) {
                gone(name);
            }
        }
        return false;
    }
    QStringList shown;

private:
    void gone(const QString &name)
    {
        const QString line = name + QStringLiteral(" gone");
        if (!shown.contains(line))
            shown << line;
    }

    QString m_mode;
    QString m_how;
    int m_messages = 0;
    int m_exits = 0;
    bool m_opened = false;
    QTimer m_poll;
    int m_unframedPolls = 0;
    QSet<QObject *> m_seen;
};

// The sample company in the program folder, as a first start leaves it.
void makeSampleCompany()
{
    TKVAcctDM first;
    CreateFirstCompany(first, true);
}

// Overwrites the first page of `table` and of each of its indexes in the
// company's data file: every read of the table then finds part of the file
// damaged.
bool damageTable(const QString &dataFile, const QString &table)
{
    QList<qint64> pages;
    qint64 pageSize = 0;
    {
        auto db = db::Database::open(dataFile);
        for (const Record &r : db->query("SELECT rootpage FROM sqlite_master WHERE tbl_name = ?", {table}))
            pages << r.integer("rootpage");
        pageSize = db->scalar("PRAGMA page_size").toLongLong();
    }
    QFile f(dataFile);
    if (pages.isEmpty() || pageSize <= 0 || QFile::exists(dataFile + "-wal") || !f.open(QIODevice::ReadWrite))
        return false;
    for (qint64 page : pages)
        if (page <= 1 || !f.seek((page - 1) * pageSize) || f.write(QByteArray(int(pageSize), '\x5a')) != pageSize)
            return false;
    return true;
}

} // namespace

class TestProgramEnd : public QObject
{
    Q_OBJECT
private slots:
    void endsWithTheMainWindow_data();
    void endsWithTheMainWindow();
    void splashStaysUntilTheMainWindowIsShown();
    void exitEndsAfterAReadFailure_data();
    void exitEndsAfterAReadFailure();
    void titleBarOnTheScreenAtEveryStart_data();
    void titleBarOnTheScreenAtEveryStart();
};

void TestProgramEnd::endsWithTheMainWindow_data()
{
    QTest::addColumn<QString>("mode");
    QTest::addColumn<bool>("company");
    QTest::newRow("File > Exit with help open") << "exit" << true;
    QTest::newRow("Welcome cancelled with its help open") << "welcome" << false;
}

void TestProgramEnd::endsWithTheMainWindow()
{
    QFETCH(QString, mode);
    QFETCH(bool, company);
    // The settings file is the subject: a program folder of this computer
    // alone, whose file holds no server to keep.
    TestEnv env(TestEnv::Where::Local);
    if (company)
        makeSampleCompany();
    // The settings file is written when the program ends, and only then.
    const QString ini = env.path("KorvelBilling.INI");
    QFile::remove(ini);

    ChildProcess child;
    QVERIFY(child.start({mode}));
    QVERIFY2(child.waitForLine("help open"), qPrintable(child.output()));
    QVERIFY2(child.waitForLine("ended", 30000), qPrintable("the program went on running: " + child.output()));
    QVERIFY(child.waitForExit(30000));

    QFile file(ini);
    QVERIFY(file.open(QIODevice::ReadOnly));
    const QString written = QString::fromUtf8(file.readAll());
    QVERIFY2(written.contains("CurrentCompany=") && written.contains("[MainForm]"), qPrintable(written));
}

void TestProgramEnd::splashStaysUntilTheMainWindowIsShown()
{
    TestEnv env(TestEnv::Where::Local);
    makeSampleCompany();
    // The start-up module opens the company and the main window is made
    // while the splash is still on the screen: nothing is left blank between.
    ChildProcess child;
    QVERIFY(child.start({"splash"}));
    QVERIFY2(child.waitForLine("order: SplashForm shown, MenuForm shown, SplashForm gone"), qPrintable(child.output()));
    QVERIFY2(child.waitForLine("ended", 30000), qPrintable(child.output()));
    QVERIFY(child.waitForExit(30000));
}

void TestProgramEnd::exitEndsAfterAReadFailure_data()
{
    QTest::addColumn<QString>("how");
    QTest::newRow("Alt+F, X") << "keyboard";
    QTest::newRow("clicks on File and Exit") << "mouse";
}

// The Time Logs' read finds its table damaged and says so; the person clicks
// into the From date and goes File > Exit: the menu opens and the program
// ends, with no second telling (the date was not left for the menu).
void TestProgramEnd::exitEndsAfterAReadFailure()
{
    QFETCH(QString, how);
    TestEnv env(TestEnv::Where::Local);
    QString dataFile;
    {
        TKVAcctDM first;
        CreateFirstCompany(first, true);
        dataFile = datafiles::companyDataFile(first.DataLocation(first.DataFolderName));
    }
    QVERIFY(damageTable(dataFile, "TimeLog"));

    ChildProcess child;
    QVERIFY(child.start({"damaged", how}));
    const QString first = child.nextLine();
    QVERIFY2(first.startsWith("message 1: ") && first.contains("part of the file is damaged"),
             qPrintable(child.output()));
    QVERIFY2(child.waitForLine("exit"), qPrintable(child.output()));
    QVERIFY2(child.waitForLine("ended", 30000), qPrintable("the program went on running: " + child.output()));
    QVERIFY2(!child.output().contains("message 2"), qPrintable(child.output()));
    QVERIFY(child.waitForExit(30000));
}

void TestProgramEnd::titleBarOnTheScreenAtEveryStart_data()
{
    QTest::addColumn<QString>("windowSystem");
    // Offscreen windows have a frame of 2 pixels all round, known as soon as
    // the window is made; under a window manager it comes after the window
    // is mapped.
    QTest::newRow("offscreen") << "offscreen";
    QTest::newRow("X server with a window manager") << "xcb";
}

void TestProgramEnd::titleBarOnTheScreenAtEveryStart()
{
    QFETCH(QString, windowSystem);
    // The children started while the display lives run on it.
    std::unique_ptr<DesktopDisplay> display;
    if (windowSystem == "xcb") {
        display = std::make_unique<DesktopDisplay>(QSize(1024, 768));
        if (!display->running())
            QSKIP(qPrintable(display->skipReason()));
    }
    TestEnv env(TestEnv::Where::Local);
    makeSampleCompany();
    const QString ini = env.path("KorvelBilling.INI");
    QFile::remove(ini);

    // The first start places the window at 2, 2 at 782 by 534: the outer
    // frame's corner, the client area's size. What it stores at its end
    // gives the second start the same place.
    for (const char *start : {"first start", "second start"}) {
        ChildProcess child;
        QVERIFY(child.start({"placement"}));
        QVERIFY2(child.waitForLine("frame 2,2 client 782x534"), qPrintable(QString(start) + ": " + child.output()));
        QVERIFY2(child.waitForLine("ended", 30000), qPrintable(child.output()));
        QVERIFY(child.waitForExit(30000));
        QFile file(ini);
        QVERIFY(file.open(QIODevice::ReadOnly));
        const QString written = QString::fromUtf8(file.readAll());
        for (const char *line : {"Top=2", "Left=2", "Height=534", "Width=782"})
            QVERIFY2(written.contains(QRegularExpression(QStringLiteral("^%1\\r?$").arg(QLatin1String(line)),
                                                         QRegularExpression::MultilineOption)),
                     qPrintable(QString(start) + ":\n" + written));
    }
}

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {
        ui::Application app(argc, argv);
        Driver driver(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString(),
                      argc > 3 ? QString::fromLocal8Bit(argv[3]) : QString());
        app.installEventFilter(&driver);
        const int rc = runProgram();
        childSay("ended");
        return rc;
    }
    QApplication app(argc, argv);
    TestProgramEnd tc;
    QTEST_SET_MAIN_SOURCE_PATH
    return QTest::qExec(&tc, argc, argv);
}

#include "tst_programend.moc"
