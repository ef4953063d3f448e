#include "DesktopDisplay.h"

#include <QDeadlineTimer>
#include <QFile>
#include <QPoint>
#include <QProcessEnvironment>
#include <QStandardPaths>
#include <QThread>

#include <csignal>
#include <sys/prctl.h>
#include <unistd.h>

namespace {

// openbox's own configuration, which the rules are added to.
const char kSystemConfig[] = "/etc/xdg/openbox/rc.xml";

QString runWith(const QStringList &command, const QProcessEnvironment &environment)
{
    QProcess p;
    p.setProcessEnvironment(environment);
    p.start(QStandardPaths::findExecutable(command.first()), command.mid(1));
    if (!p.waitForFinished(10000)) {
        p.kill();
        p.waitForFinished(1000);
        return QString();
    }
    return QString::fromLocal8Bit(p.readAllStandardOutput());
}

// The X server and the window manager end with the test program however it
// ends: leaving main early (-functions exits inside QTest), killed by CTest's
// timeout, or crashed, when no destructor runs. The kernel sends each the
// signal once the thread that started it is gone; SIGTERM, on which Xvfb
// removes its lock and socket files. A parent gone before the child asked
// for it has handed the child to another process already.
void endWithParent(QProcess &child)
{
    const pid_t parent = getpid();
    child.setChildProcessModifier([parent] {
        if (prctl(PR_SET_PDEATHSIG, SIGTERM) != 0 || getppid() != parent)
            _exit(1);
    });
}

void restore(const char *name, const QByteArray &value)
{
    if (value.isNull())
        qunsetenv(name);
    else
        qputenv(name, value);
}

} // namespace

DesktopDisplay::DesktopDisplay(QSize screen, const QStringList &tools)
{
    const QString reason = QLatin1String(kSkipReason);
    for (const QString &name : QStringList{QStringLiteral("Xvfb"), QStringLiteral("openbox"), QStringLiteral("xprop")} + tools)
        if (QStandardPaths::findExecutable(name).isEmpty()) {
            m_skipReason = QStringLiteral("%1: %2 is not installed").arg(reason, name);
            return;
        }
    // Both come up within a few seconds on a loaded machine; a display that
    // takes longer is taken as one that did not start.
    const QDeadlineTimer deadline(20000);

    endWithParent(m_server);
    endWithParent(m_manager);
    // Xvfb picks a free display and writes its number.
    m_server.start(QStandardPaths::findExecutable(QStringLiteral("Xvfb")),
                   {QStringLiteral("-displayfd"), QStringLiteral("1"), QStringLiteral("-screen"), QStringLiteral("0"),
                    QStringLiteral("%1x%2x24").arg(screen.width()).arg(screen.height()), QStringLiteral("-nolisten"),
                    QStringLiteral("tcp")});
    QByteArray number;
    while (!number.contains('\n') && !deadline.hasExpired() && m_server.state() != QProcess::NotRunning) {
        m_server.waitForReadyRead(200);
        number += m_server.readAllStandardOutput();
    }
    if (!number.contains('\n')) {
        m_skipReason = QStringLiteral("%1: Xvfb did not start").arg(reason);
        return;
    }
    const QByteArray display = ':' + number.trimmed();

    // openbox and the probe get the display in their own environment: this
    // process's changes only once the whole desktop runs.
    QProcessEnvironment environment = QProcessEnvironment::systemEnvironment();
    environment.insert(QStringLiteral("DISPLAY"), QString::fromLatin1(display));
    m_manager.setProcessEnvironment(environment);
    m_manager.setProcessChannelMode(QProcess::ForwardedErrorChannel);
    // On a configuration file of its own, which rules can be added to.
    QStringList options;
    if (m_config.isValid() && QFile::copy(QLatin1String(kSystemConfig), m_config.filePath(QStringLiteral("rc.xml"))))
        options << QStringLiteral("--config-file") << m_config.filePath(QStringLiteral("rc.xml"));
    const QString openbox = QStandardPaths::findExecutable(QStringLiteral("openbox"));
    m_manager.start(openbox, options);
    // openbox runs once it has named its check window on the root window.
    auto managed = [&] {
        return runWith({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_SUPPORTING_WM_CHECK")},
                       environment)
            .contains(QLatin1String("window id"));
    };
    bool up = false;
    while (!deadline.hasExpired() && !(up = managed())) {
        // On a loaded machine openbox now and then cannot open the display
        // Xvfb has just named, says so and ends: started again, it comes up.
        if (m_manager.state() == QProcess::NotRunning) {
            QThread::msleep(100);
            m_manager.start(openbox, options);
        }
        QThread::msleep(20);
    }
    if (!up) {
        m_skipReason = QStringLiteral("%1: openbox did not start").arg(reason);
        return;
    }

    m_oldDisplay = qgetenv("DISPLAY");
    m_oldPlatform = qgetenv("QT_QPA_PLATFORM");
    m_changedEnvironment = true;
    qputenv("DISPLAY", display);
    qputenv("QT_QPA_PLATFORM", "xcb");
}

DesktopDisplay::~DesktopDisplay()
{
    for (QProcess *p : {&m_manager, &m_server})
        if (p->state() != QProcess::NotRunning) {
            p->terminate();
            if (!p->waitForFinished(5000)) {
                p->kill();
                p->waitForFinished(5000);
            }
        }
    if (m_changedEnvironment) {
        restore("DISPLAY", m_oldDisplay);
        restore("QT_QPA_PLATFORM", m_oldPlatform);
    }
}

QString DesktopDisplay::run(const QStringList &command)
{
    return runWith(command, QProcessEnvironment::systemEnvironment());
}

bool DesktopDisplay::placeWindowsItself(const QString &title, const QPoint &at)
{
    QFile system{QLatin1String(kSystemConfig)};
    if (!running() || !system.open(QIODevice::ReadOnly))
        return false;
    QString config = QString::fromUtf8(system.readAll());
    const qsizetype end = config.lastIndexOf(QLatin1String("</applications>"));
    if (end < 0)
        return false;
    if (!title.isEmpty())
        config.insert(end, QStringLiteral("<application title=\"%1\"><position force=\"yes\"><x>%2</x><y>%3</y>"
                                          "</position></application>\n")
                               .arg(title.toHtmlEscaped())
                               .arg(at.x())
                               .arg(at.y()));
    QFile file(m_config.filePath(QStringLiteral("rc.xml")));
    if (!file.open(QIODevice::WriteOnly | QIODevice::Truncate) || file.write(config.toUtf8()) < 0)
        return false;
    file.close();
    // The request reaches the window manager as an event before any that
    // a later step causes, and it reads its configuration then.
    QProcess reconfigure;
    reconfigure.start(QStandardPaths::findExecutable(QStringLiteral("openbox")), {QStringLiteral("--reconfigure")});
    return reconfigure.waitForFinished(10000) && reconfigure.exitCode() == 0;
}
