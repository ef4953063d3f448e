/*
 * Queries and drives the X desktop that DesktopDisplay sets up, by running X tools (xprop,
 * xwininfo, xdotool) on it. These report how the window manager sees Qt widgets: whether they are
 * mapped, which has focus, their frame, their stacking order and their state. Steps runs a test as
 * a list of steps that a 20 ms timer advances. Each step waits for its ready check to hold, then
 * runs its action, and a step that waits more than ten seconds ends the run with a recorded fault.
 */
#include "DesktopSteps.h"

#include "DesktopDisplay.h"

#include <QApplication>
#include <QDialog>
#include <QGuiApplication>
#include <QRegularExpression>
#include <QWindow>
#include <xcb/xcb.h>

namespace desktop {

QString x(const QStringList &command)
{
    return DesktopDisplay::run(command);
}

void xdotool(const QStringList &args)
{
    x(QStringList{QStringLiteral("xdotool")} + args);
}

QString id(const QWidget *w)
{
    return QString::number(w->winId());
}

bool mapped(const QWidget *w)
{
    // Only a window whose WM_STATE is Normal counts, so a null widget or a window that is
    // withdrawn or iconic gives false.
    return w && x({QStringLiteral("xprop"), QStringLiteral("-id"), id(w), QStringLiteral("WM_STATE")})
                    .contains(QLatin1String("window state: Normal"));
}

bool shownAndPlaced(const QWidget *w)
{
    // Requires both the window manager's WM_STATE and Qt's own exposure of the window.
    return mapped(w) && w->windowHandle() && w->windowHandle()->isExposed();
}

WId focusWindow()
{
    // xdotool prints the focused window's id in decimal, and output that does not parse gives 0.
    return x({QStringLiteral("xdotool"), QStringLiteral("getwindowfocus")}).trimmed().toULongLong();
}

WId activeWindow()
{
    const QString prop = x({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_ACTIVE_WINDOW")});
    const auto m = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(prop);
    // xprop prints the id in hex; when the property is absent there is no match and the result is
    // 0.
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

bool hasKeyboard(const QWidget *w)
{
    return w && focusWindow() == w->winId();
}

QRect frameOnScreen(const QWidget *w)
{
    const QString info = x({QStringLiteral("xwininfo"), QStringLiteral("-id"), id(w)});
    auto field = [&](const char *name) {
        const QRegularExpression re(QLatin1String(name) + QStringLiteral(":\\s*(-?\\d+)"));
        return re.match(info).captured(1).toInt();
    };
    // xwininfo gives the client area, and a missing field reads as 0. The frame extents (left,
    // right, top, bottom) then widen it: extents 1, 1, 20, 1 on a 400x300 window at (100,100) give
    // a 402x321 frame at (99,80).
    QRect r(field("Absolute upper-left X"), field("Absolute upper-left Y"), field("Width"), field("Height"));
    const QString extents =
        x({QStringLiteral("xprop"), QStringLiteral("-id"), id(w), QStringLiteral("_NET_FRAME_EXTENTS")});
    const auto m = QRegularExpression(QStringLiteral("=\\s*(\\d+),\\s*(\\d+),\\s*(\\d+),\\s*(\\d+)")).match(extents);
    if (m.hasMatch())
        r.adjust(-m.captured(1).toInt(), -m.captured(3).toInt(), m.captured(2).toInt(), m.captured(4).toInt());
    return r;
}

WId transientFor(const QWidget *w)
{
    const QString prop = x({QStringLiteral("xprop"), QStringLiteral("-id"), id(w), QStringLiteral("WM_TRANSIENT_FOR")});
    const auto m = QRegularExpression(QStringLiteral("window id # (0x[0-9a-fA-F]+)")).match(prop);
    return m.hasMatch() ? m.captured(1).toULongLong(nullptr, 16) : 0;
}

QStringList netWmState(const QWidget *w)
{
    const QString prop = x({QStringLiteral("xprop"), QStringLiteral("-id"), id(w), QStringLiteral("_NET_WM_STATE")});
    const qsizetype at = prop.indexOf(QLatin1Char('='));
    if (at < 0)
        return {};
    // The atom names follow the '='. An unset property has no '=' and so gives an empty list.
    QStringList atoms = prop.mid(at + 1).split(QLatin1Char(','), Qt::SkipEmptyParts);
    for (QString &a : atoms)
        a = a.trimmed();
    atoms.removeAll(QString());
    return atoms;
}

QList<WId> stacking()
{
    // Every hex id in the property, in the order xprop prints it, which EWMH defines as bottom to
    // top.
    const QString prop = x({QStringLiteral("xprop"), QStringLiteral("-root"), QStringLiteral("_NET_CLIENT_LIST_STACKING")});
    QList<WId> windows;
    const QRegularExpression hex(QStringLiteral("0x[0-9a-fA-F]+"));
    for (auto it = hex.globalMatch(prop); it.hasNext();)
        windows << it.next().captured().toULongLong(nullptr, 16);
    return windows;
}

void closeFromTheWindowManager(const QWidget *w)
{
    // Asks the window manager to close the window with _NET_CLOSE_WINDOW, as a pager would, rather
    // than closing it through Qt. It needs the xcb platform, which DesktopDisplay sets.
    auto *x11 = qGuiApp->nativeInterface<QNativeInterface::QX11Application>();
    xcb_connection_t *c = x11->connection();
    const QByteArray name("_NET_CLOSE_WINDOW");
    xcb_intern_atom_reply_t *atom =
        xcb_intern_atom_reply(c, xcb_intern_atom(c, 0, uint16_t(name.size()), name.constData()), nullptr);
    xcb_client_message_event_t ev{};
    ev.response_type = XCB_CLIENT_MESSAGE;
    ev.format = 32;
    ev.window = xcb_window_t(w->winId());
    ev.type = atom->atom;
    ev.data.data32[0] = XCB_CURRENT_TIME;
    ev.data.data32[1] = 2; // from a pager or taskbar
    // The atom reply is freed only after its value has been copied into the event.
    free(atom);
    const xcb_window_t root = xcb_setup_roots_iterator(xcb_get_setup(c)).data->root;
    // EWMH expects such client messages to be sent to the root window with the substructure masks,
    // which is where the window manager listens for them.
    xcb_send_event(c, 0, root, XCB_EVENT_MASK_SUBSTRUCTURE_NOTIFY | XCB_EVENT_MASK_SUBSTRUCTURE_REDIRECT,
                   reinterpret_cast<const char *>(&ev));
    xcb_flush(c);
}

void pointAt(const QWidget *w)
{
    const QPoint at = w->mapToGlobal(w->rect().center());
    xdotool({QStringLiteral("mousemove"), QString::number(at.x()), QString::number(at.y())});
}

void bringToFront(const QWidget *w)
{
    xdotool({QStringLiteral("windowraise"), id(w), QStringLiteral("windowfocus"), id(w)});
}

// The check both tests and acts. While the window lacks the keyboard, each poll raises and focuses
// it again, so a Steps ready check keeps retrying until the window manager hands over focus. A
// null window is never ready.
std::function<bool()> keyboardIn(std::function<const QWidget *()> window)
{
    return [window] {
        const QWidget *w = window();
        if (!w)
            return false;
        if (hasKeyboard(w))
            return true;
        bringToFront(w);
        return false;
    };
}

std::function<bool()> keyboardIn(const QWidget *w)
{
    return keyboardIn([w] { return w; });
}

QDialog *runningDialog(const char *className)
{
    QWidget *modal = QApplication::activeModalWidget();
    // Only the active modal widget counts, and only while it is visible and of the named class.
    return modal && modal->inherits(className) && modal->isVisible() ? static_cast<QDialog *>(modal) : nullptr;
}

void Steps::add(const QString &waitFor, std::function<bool()> ready, std::function<void()> then)
{
    m_steps.append({waitFor, std::move(ready), std::move(then)});
}

// Called once after all the add calls, since each tick steps through m_steps from the current
// index.
void Steps::start()
{
    connect(&m_tick, &QTimer::timeout, this, [this] { step(); });
    m_clock.start();
    m_tick.start(20);
}

void Steps::step()
{
    if (m_busy)
        return; // a step's action runs a dialog of its own
    if (m_at >= m_steps.size()) {
        m_tick.stop();
        return;
    }
    const Step &s = m_steps.at(m_at);
    if (!s.ready()) {
        // The ten seconds count from start or from the last step that passed.
        if (m_clock.elapsed() > 10000) {
            // Steps are numbered from 1, so a fault in the third step reads "step 3: " followed by
            // its waitFor text.
            m_fault = QStringLiteral("step %1: %2").arg(m_at + 1).arg(s.waitFor);
            // What the desktop showed then, for whoever reads the failure.
            qWarning("%s: the keyboard in window 0x%llx, the window manager's active window 0x%llx",
                     qPrintable(m_fault), qulonglong(focusWindow()), qulonglong(activeWindow()));
            m_tick.stop();
            // Nothing left open for the next test.
            while (auto *d = qobject_cast<QDialog *>(QApplication::activeModalWidget()))
                d->done(QDialog::Rejected);
        }
        return;
    }
    // The index and clock advance before the action runs, so any tick after the action looks at
    // the next step.
    ++m_at;
    m_clock.restart();
    if (s.then) {
        // The flag stays set while the action runs, so ticks that arrive during any event loop the
        // action opens return at once.
        m_busy = true;
        s.then();
        m_busy = false;
    }
}

} // namespace desktop
