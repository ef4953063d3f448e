#pragma once

#include <QElapsedTimer>
#include <QList>
#include <QObject>
#include <QPointer>
#include <QRect>
#include <QString>
#include <QStringList>
#include <QTimer>
#include <QWidget>
#include <functional>

class QDialog;

// What a person does and sees on a desktop that DesktopDisplay runs: keys
// and the mouse from the X server (xdotool) to whichever window the window
// manager gave the keyboard, and what the X server shows: which windows are
// mapped (WM_STATE), where their frames are, which window has the input
// focus, how the window manager stacks them.
namespace desktop {

// Runs an X program on the desktop; what it printed.
QString x(const QStringList &command);
void xdotool(const QStringList &args);
QString id(const QWidget *w);

// The window manager shows the window: it is mapped and in the normal state.
bool mapped(const QWidget *w);
// Mapped, and the program has taken in the window manager's placing of it
// (what came with the map): what a person sees when they first act on it.
bool shownAndPlaced(const QWidget *w);
// The window that has the X input focus.
WId focusWindow();
// The window the window manager takes as the active one (_NET_ACTIVE_WINDOW):
// where its task switcher starts from. It follows the X focus a moment later.
WId activeWindow();
bool hasKeyboard(const QWidget *w);
// The window's frame on the screen as the X server has it.
QRect frameOnScreen(const QWidget *w);
// The window a window is transient for (WM_TRANSIENT_FOR), 0 for none.
WId transientFor(const QWidget *w);
// The window's _NET_WM_STATE atoms, by name.
QStringList netWmState(const QWidget *w);
// The windows the window manager manages, bottom to top
// (_NET_CLIENT_LIST_STACKING).
QList<WId> stacking();

// What a taskbar does to close a window: asks the window manager
// (_NET_CLOSE_WINDOW), which asks the program.
void closeFromTheWindowManager(const QWidget *w);
// The pointer over the centre of the widget.
void pointAt(const QWidget *w);
// Brings the window to the front with the keyboard, as a click on it does.
void bringToFront(const QWidget *w);

// Whether the window has the keyboard; if not, it is clicked again, as a
// person does when the window manager handed the keyboard elsewhere after
// their click (a window's own request for it came late).
std::function<bool()> keyboardIn(std::function<const QWidget *()> window);
std::function<bool()> keyboardIn(const QWidget *w);
// A window opened by an earlier step: the one there when the step runs.
template <typename T>
std::function<bool()> keyboardIn(const QPointer<T> &w)
{
    return keyboardIn([&w]() -> const QWidget * { return w; });
}

// The modal dialog that runs now, when it is of that class and shown.
QDialog *runningDialog(const char *className);

// Steps a person takes, each once what it waits for is on the screen, run
// from whatever event loop runs (a dialog's, a question's). A step that
// waits in vain ends the run, and what it waited for is the fault.
class Steps : public QObject
{
public:
    void add(const QString &waitFor, std::function<bool()> ready, std::function<void()> then = {});
    void start();
    bool finished() const { return !m_tick.isActive(); }
    QString fault() const { return m_fault; }

private:
    struct Step
    {
        QString waitFor;
        std::function<bool()> ready;
        std::function<void()> then;
    };
    void step();
    QList<Step> m_steps;
    int m_at = 0;
    bool m_busy = false;
    QElapsedTimer m_clock;
    QTimer m_tick;
    QString m_fault;
};

} // namespace desktop
