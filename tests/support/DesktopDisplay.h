#pragma once

#include <QByteArray>
#include <QProcess>
#include <QSize>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

class QPoint;

// A private X server with a window manager on it, for the life of the
// object: Xvfb on a display it picks itself (-displayfd), openbox managing
// its windows. Once both run, DISPLAY names the display and QT_QPA_PLATFORM
// is xcb, so an application made afterwards, and every child started
// meanwhile, runs on it; both are put back when the object goes, which
// also stops openbox and the server. Both end with the program as well,
// however it ends (an exit inside QTest, a kill, a crash): make the object
// on the main thread, which they end with.
//
// Where a program is missing or does not start, nothing in the environment
// changes and `skipReason()` says which, starting with kSkipReason (the test
// list skips on that text). `tools` names the X programs the test drives
// the display with besides Xvfb, openbox and xprop.
class DesktopDisplay
{
public:
    static constexpr char kSkipReason[] = "no window manager to test under";

    explicit DesktopDisplay(QSize screen, const QStringList &tools = {});
    ~DesktopDisplay();
    DesktopDisplay(const DesktopDisplay &) = delete;
    DesktopDisplay &operator=(const DesktopDisplay &) = delete;

    bool running() const { return m_skipReason.isEmpty(); }
    const QString &skipReason() const { return m_skipReason; }

    // Runs an X program (found on PATH) on the display DISPLAY names; what
    // it printed, empty when it did not end within ten seconds.
    static QString run(const QStringList &command);

    // From now on the window manager places every window titled `title`
    // itself as it maps it, its frame's corner at `at`, whatever place the
    // program asked for (a rule of openbox's own configuration); with an
    // empty title it places windows as they ask again. The window manager
    // has taken the rule before anything done afterwards reaches it.
    bool placeWindowsItself(const QString &title, const QPoint &at);

private:
    QString m_skipReason;
    QTemporaryDir m_config;
    QProcess m_server;
    QProcess m_manager;
    QByteArray m_oldDisplay;
    QByteArray m_oldPlatform;
    bool m_changedEnvironment = false;
};
