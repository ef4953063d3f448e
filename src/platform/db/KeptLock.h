#pragma once

#include "platform/db/RecordLock.h"

#include <functional>
#include <memory>

class QSocketNotifier;
class QTimer;

namespace db {

// A lock held for as long as something stays open, kept through a restart
// of its server. A lock on a server lives in a session of its own, and a
// server that stops takes it with the session, whether or not the program
// does anything meanwhile: the session's socket is watched from the event
// loop, so a lost lock is found within moments of the server closing it,
// and taken again at once, or while the server is away, again and again a
// few seconds apart until it is back. A lock on a file is never lost.
//
// Lives in the application's thread (its watch runs in its event loop).
class KeptLock
{
public:
    using Take = std::function<RecordLock()>;

    KeptLock();
    ~KeptLock();
    KeptLock(const KeptLock &) = delete;
    KeptLock &operator=(const KeptLock &) = delete;

    // Takes the lock with `take` and keeps it from then on. At best: a lock
    // that cannot be taken now is tried again as a lost one is. `lost` runs
    // each time the lock was found gone, before it is taken again.
    void keep(Take take, std::function<void()> lost = {});
    // Lets it go and no longer keeps it.
    void release();
    // Lets it go for a while (resume takes it again).
    void pause();
    void resume();

    bool isHeld() const { return m_lock.isHeld(); }
    // Looks at once whether the lock was lost, and takes it again when it
    // was (or still is); whether it is held now.
    bool ensureHeld();

private:
    void takeNow();
    void lose();
    void stopWatching();
    void watch();
    void tryAgainLater();
    void checkAnswers();

    Take m_take;
    std::function<void()> m_lost;
    RecordLock m_lock;
    bool m_keeping = false;
    int m_waitMs = 0;
    std::unique_ptr<QSocketNotifier> m_notifier;
    std::unique_ptr<QTimer> m_retry;
    std::unique_ptr<QTimer> m_check;
};

} // namespace db
