#include "platform/ui/BusyCursor.h"

#include "platform/db/Server.h"
#include "platform/db/ServerWait.h"

#include <QApplication>
#include <QElapsedTimer>
#include <QLabel>
#include <QPointer>
#include <QScopeGuard>
#include <QFrame>
#include <QScreen>
#include <QVBoxLayout>

#include <algorithm>

namespace {
// Entries pushed by SetHourglassCursor and not yet restored; guards keep
// their own count, so a stray RestoreCursor cannot pop a guard's entry.
int g_pairedDepth = 0;
} // namespace

namespace ui {

BusyCursor::BusyCursor()
{
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

BusyCursor::~BusyCursor()
{
    restore();
}

void BusyCursor::restore()
{
    if (!m_active)
        return;
    m_active = false;
    QApplication::restoreOverrideCursor();
}

namespace {
// The event loop runs at most this often during a long read: the windows
// paint some twenty times a second, and the read loses next to nothing.
constexpr int BreatheEveryMs = 40;
} // namespace

BusyLoad::BusyLoad()
{
    m_clock.start();
}

void BusyLoad::breathe()
{
    const qint64 now = m_clock.elapsed();
    if (now - m_lastTurn < BreatheEveryMs)
        return;
    m_longest = std::max(m_longest, now - m_lastTurn);
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    ++m_turns;
    m_lastTurn = m_clock.elapsed();
}

qint64 BusyLoad::longestStretchMs() const
{
    return std::max(m_longest, m_clock.elapsed() - m_lastTurn);
}

namespace {
// A wait for a server shows what it waits for once it has lasted this
// long; the event loop runs at most this many milliseconds apart meanwhile.
constexpr int ShowServerWaitAfterMs = 1000;
constexpr int ServerWaitTurnMs = 25;

// A small window of its own, above the others, saying what the program
// waits for: the windows behind it paint but take no clicks or keys.
QWidget *serverWaitPanel(const QString &text)
{
    auto *panel = new QFrame(nullptr, Qt::Tool | Qt::FramelessWindowHint | Qt::WindowStaysOnTopHint);
    panel->setObjectName(QStringLiteral("ServerWaitPanel"));
    panel->setAttribute(Qt::WA_ShowWithoutActivating);
    panel->setFrameStyle(QFrame::Box | QFrame::Plain);
    auto *label = new QLabel(text, panel);
    label->setObjectName(QStringLiteral("ServerWaitLabel"));
    label->setTextFormat(Qt::PlainText);
    label->setWordWrap(true);
    label->setAlignment(Qt::AlignCenter);
    auto *layout = new QVBoxLayout(panel);
    layout->setContentsMargins(16, 12, 16, 12);
    layout->addWidget(label);
    panel->setFixedWidth(380);
    panel->adjustSize();
    const QWidget *over = QApplication::activeWindow();
    QRect area;
    if (over)
        area = over->frameGeometry();
    else if (const QScreen *screen = QGuiApplication::primaryScreen())
        area = screen->availableGeometry();
    if (area.isValid())
        panel->move(area.center() - panel->rect().center());
    return panel;
}

// Keeps every window painting while the application's thread waits for a
// server (see db::awaitServer), with the hourglass, and says after a moment
// what it waits for. Clicks and keys wait for the answer, as in a long read.
void waitForServerPainting(const QString &waitingFor, const std::function<bool(int)> &ended)
{
    ui::BusyCursor busy;
    QElapsedTimer clock;
    clock.start();
    // One panel at a time: a wait begun while another waits (a timer's
    // statement) leaves the first one's panel standing.
    static QPointer<QWidget> shown;
    QPointer<QWidget> panel;
    const auto removePanel = qScopeGuard([&panel] { delete panel.data(); });
    while (!ended(ServerWaitTurnMs)) {
        if (!panel && !shown && clock.elapsed() >= ShowServerWaitAfterMs) {
            panel = serverWaitPanel(waitingFor);
            shown = panel;
            panel->show();
        }
        QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    }
}

void installServerWait()
{
    // Windows only where there are windows to paint.
    if (qobject_cast<QApplication *>(QCoreApplication::instance()))
        db::setServerWaitHook(waitForServerPainting);
}
} // namespace

Q_COREAPP_STARTUP_FUNCTION(installServerWait)

} // namespace ui

void SetHourglassCursor()
{
    ++g_pairedDepth;
    QApplication::setOverrideCursor(Qt::WaitCursor);
}

void RestoreCursor()
{
    if (g_pairedDepth == 0)
        return;
    --g_pairedDepth;
    QApplication::restoreOverrideCursor();
}
