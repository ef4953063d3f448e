#pragma once

#include "platform/db/Session.h"
#include "platform/db/Server.h"

#include <QString>
#include <functional>
#include <memory>

namespace db {

class Database;

// A connection of its own to the same database (a second connection to the
// file, or a second server session), kept on a thread of its own, for long
// statements that would otherwise hold the calling thread: rebuilding a
// large table's indexes takes seconds, and a window waiting for it neither
// paints nor moves. The calling thread waits for each piece of work and is
// called back meanwhile, so a screen stays modal and paints.
//
// What the work writes it writes under its own transaction and write lock,
// as another user would: the caller's connection sees it once committed.
class SideConnection
{
public:
    explicit SideConnection(const Database &database);
    // Closes the connection on its thread and ends the thread.
    ~SideConnection();
    SideConnection(const SideConnection &) = delete;
    SideConnection &operator=(const SideConnection &) = delete;

    // Runs `work` on the side connection (opened with the first work) and
    // returns when it is done, calling `waiting` on this thread about every
    // `intervalMs` meanwhile. What `work` throws is thrown here.
    void run(const std::function<void(Database &)> &work, const std::function<void()> &waiting, int intervalMs = 100);

private:
    struct Worker;
    std::unique_ptr<Worker> m_worker;
};

} // namespace db
