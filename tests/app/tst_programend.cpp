// The program ends when its main window closes, whatever else is still open
// (the help window above all), and writes its settings as it ends. Each case
// runs the whole program, from its splash screen, in a child process.
#include "ChildProcess.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "platform/ui/Application.h"
#include "platform/ui/HelpWindow.h"
#include "shell/MenuForm.h"
#include "shell/ProgramRun.h"

#include <QAction>
#include <QFile>
#include <QPushButton>
#include <QTimer>
#include <QtTest>

namespace {

// What the child does once the program runs, checked every few
// milliseconds: the steps a person takes, each when its window is there.
class Driver : public QObject
{
public:
    explicit Driver(const QString &mode) : m_mode(mode)
    {
        connect(&m_poll, &QTimer::timeout, this, [this] { step(); });
        m_poll.start(50);
    }

private:
    void step()
    {
        QWidget *modal = QApplication::activeModalWidget();
        ui::HelpWindow *help = ui::HelpWindow::instance();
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
            for (QAction *a : menu->findChildren<QAction *>())
                if (a->text() == QLatin1String("E&xit")) {
                    a->trigger();
                    return;
                }
            childSay("no Exit command");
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

    QString m_mode;
    QTimer m_poll;
};

} // namespace

class TestProgramEnd : public QObject
{
    Q_OBJECT
private slots:
    void endsWithTheMainWindow_data();
    void endsWithTheMainWindow();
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
    if (company) {
        TKVAcctDM first;
        CreateFirstCompany(first, true);
    }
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

int main(int argc, char *argv[])
{
    if (argc > 1 && qstrcmp(argv[1], "--child") == 0) {
        ui::Application app(argc, argv);
        Driver driver(argc > 2 ? QString::fromLocal8Bit(argv[2]) : QString());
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
