#pragma once

#include <QString>
#include <functional>

// What the screens of the subsystems ask of the main window, which stands
// above them: the main window puts its answers in place while it lives;
// without one (a screen on its own) the calls do nothing.
namespace mainwindow {

struct Link
{
    // Docks a new screen of the registered `className`, focusing `focus`;
    // `caption` names it when it is not available.
    std::function<void(const QString &className, const QString &caption, const QString &focus)> openDockedAnew;
    // A timer started: the toolbar's timer button blinks.
    std::function<void()> timerStarted;
    // The timers' window closed: the button stops and "Timer Running" goes.
    std::function<void()> timersClosed;
};

// An empty Link takes the main window's answers away.
void setLink(Link link);

void openDockedAnew(const QString &className, const QString &caption, const QString &focus);
void timerStarted();
void timersClosed();

} // namespace mainwindow
