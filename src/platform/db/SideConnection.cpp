#include "platform/db/SideConnection.h"

#include "platform/db/Database.h"

#include <chrono>
#include <condition_variable>
#include <exception>
#include <mutex>
#include <thread>

namespace db {

struct SideConnection::Worker
{
    // Where to connect: the file, or the server location's text.
    QString where;
    bool server = false;
    ServerLocation location;
    Session session;

    std::mutex mutex;
    std::condition_variable changed;
    std::function<void(Database &)> work; // set while a piece of work is due
    bool busy = false;
    bool quit = false;
    std::exception_ptr failure;
    std::thread thread;

    void loop()
    {
        // Made, used and closed on this thread alone, as the SQL driver
        // requires of a connection.
        std::unique_ptr<Database> database;
        for (;;) {
            std::function<void(Database &)> next;
            {
                std::unique_lock<std::mutex> lock(mutex);
                changed.wait(lock, [this] { return quit || bool(work); });
                if (quit)
                    break;
                next = std::move(work);
                work = nullptr;
            }
            std::exception_ptr error;
            try {
                if (!database)
                    database = server ? Database::openServer(location, session) : Database::open(where, session);
                next(*database);
            } catch (...) {
                error = std::current_exception();
                // A session that failed is made afresh for the next work.
                if (database && database->connectionLost())
                    database.reset();
            }
            {
                std::lock_guard<std::mutex> lock(mutex);
                failure = error;
                busy = false;
            }
            changed.notify_all();
        }
        database.reset();
    }
};

SideConnection::SideConnection(const Database &database) : m_worker(std::make_unique<Worker>())
{
    m_worker->where = database.fileName();
    m_worker->server = database.isServer();
    m_worker->location = database.location();
    m_worker->session = database.session();
    m_worker->thread = std::thread([w = m_worker.get()] { w->loop(); });
}

SideConnection::~SideConnection()
{
    {
        std::lock_guard<std::mutex> lock(m_worker->mutex);
        m_worker->quit = true;
    }
    m_worker->changed.notify_all();
    m_worker->thread.join();
}

void SideConnection::run(const std::function<void(Database &)> &work, const std::function<void()> &waiting,
                         int intervalMs)
{
    std::unique_lock<std::mutex> lock(m_worker->mutex);
    m_worker->work = work;
    m_worker->busy = true;
    m_worker->failure = nullptr;
    m_worker->changed.notify_all();
    while (!m_worker->changed.wait_for(lock, std::chrono::milliseconds(intervalMs), [this] { return !m_worker->busy; })) {
        if (!waiting)
            continue;
        // The work goes on meanwhile; the caller may take its time. The
        // work uses what the caller gave it until it is done, so a caller
        // that fails meanwhile still waits for it.
        lock.unlock();
        try {
            waiting();
        } catch (...) {
            lock.lock();
            m_worker->changed.wait(lock, [this] { return !m_worker->busy; });
            throw;
        }
        lock.lock();
    }
    if (const std::exception_ptr failure = m_worker->failure) {
        m_worker->failure = nullptr;
        std::rethrow_exception(failure);
    }
}

} // namespace db
