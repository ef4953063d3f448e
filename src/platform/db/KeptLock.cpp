#include "platform/db/KeptLock.h"

#include "platform/core/Errors.h"

#include <QCoreApplication>
#include <QLoggingCategory>
#include <QSocketNotifier>
#include <QThread>
#include <QTimer>

Q_DECLARE_LOGGING_CATEGORY(lcDb)

namespace db {

namespace {
// The first wait after a failed take, doubled up to the longest: a server
// that restarts is back within seconds, and one that stays away costs a
// refused connection every few seconds.
constexpr int FirstWaitMs = 250;
constexpr int LongestWaitMs = 3000;
// A peer lost without a word (the network dropped, a firewall discarding
// packets, something between that still acknowledges) sends nothing the
// socket's watcher could see: the session is asked this often, and one
// that does not answer in time is lost.
constexpr int CheckEveryMs = 5000;
constexpr int AnswerWithinMs = 3000;

bool inEventLoopThread()
{
    const QCoreApplication *app = QCoreApplication::instance();
    return app && QThread::currentThread() == app->thread();
}
} // namespace

KeptLock::KeptLock() = default;

KeptLock::~KeptLock()
{
    release();
}

void KeptLock::keep(Take take, std::function<void()> lost)
{
    release();
    m_take = std::move(take);
    m_lost = std::move(lost);
    m_keeping = true;
    takeNow();
}

void KeptLock::release()
{
    pause();
    m_keeping = false;
    m_take = {};
    m_lost = {};
}

void KeptLock::stopWatching()
{
    if (m_check)
        m_check->stop();
    // Later: this may run inside the notifier's own signal.
    if (m_notifier) {
        m_notifier->setEnabled(false);
        m_notifier.release()->deleteLater();
    }
}

void KeptLock::pause()
{
    stopWatching();
    if (m_retry)
        m_retry->stop();
    m_lock.release();
}

void KeptLock::resume()
{
    if (m_keeping && !m_lock.isHeld())
        takeNow();
}

bool KeptLock::ensureHeld()
{
    if (!m_keeping)
        return false;
    if (m_lock.isHeld() && m_lock.sessionGone())
        lose();
    else if (!m_lock.isHeld())
        takeNow();
    return m_lock.isHeld();
}

void KeptLock::takeNow()
{
    if (m_retry)
        m_retry->stop();
    try {
        m_lock = m_take();
    } catch (const KorvelError &e) {
        // Once for a server that stays away, not at every try.
        if (m_waitMs == 0)
            qCWarning(lcDb).noquote() << "A lock kept open could not be taken (tried again until it is):"
                                      << e.message();
        tryAgainLater();
        return;
    }
    m_waitMs = 0;
    watch();
}

void KeptLock::lose()
{
    stopWatching();
    // Its session is gone: giving it back only closes the connection.
    m_lock.release();
    if (m_lost)
        m_lost();
    takeNow();
}

void KeptLock::watch()
{
    const int socket = m_lock.sessionSocket();
    if (socket < 0 || !inEventLoopThread())
        return;
    // An idle lock session receives nothing until the server ends it: then
    // its reason and the end of the stream arrive.
    m_notifier = std::make_unique<QSocketNotifier>(qintptr(socket), QSocketNotifier::Read);
    QObject::connect(m_notifier.get(), &QSocketNotifier::activated, m_notifier.get(), [this] {
        if (m_lock.sessionGone())
            lose();
    });
    if (!m_check) {
        m_check = std::make_unique<QTimer>();
        QObject::connect(m_check.get(), &QTimer::timeout, m_check.get(), [this] { checkAnswers(); });
    }
    m_check->start(CheckEveryMs);
}

void KeptLock::checkAnswers()
{
    if (!m_lock.isHeld())
        return;
    // Its answer is read here, not by the watcher.
    if (m_notifier)
        m_notifier->setEnabled(false);
    const bool answers = m_lock.sessionAnswers(AnswerWithinMs);
    if (m_notifier)
        m_notifier->setEnabled(true);
    if (answers)
        return;
    qCWarning(lcDb).noquote() << "A lock kept open is lost: its server did not answer within" << AnswerWithinMs
                              << "ms";
    // Nothing may wait on a session whose peer is gone, giving it back
    // included.
    m_lock.cutSession();
    lose();
}

void KeptLock::tryAgainLater()
{
    if (!m_keeping || !inEventLoopThread())
        return;
    if (!m_retry) {
        m_retry = std::make_unique<QTimer>();
        m_retry->setSingleShot(true);
        QObject::connect(m_retry.get(), &QTimer::timeout, m_retry.get(), [this] {
            if (m_keeping && !m_lock.isHeld())
                takeNow();
        });
    }
    m_waitMs = m_waitMs == 0 ? FirstWaitMs : qMin(m_waitMs * 2, LongestWaitMs);
    m_retry->start(m_waitMs);
}

} // namespace db
