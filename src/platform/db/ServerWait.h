#pragma once

#include "platform/db/Server.h"

#include <QString>
#include <functional>

namespace db {

// Waiting for a server on the application's thread. Every exchange with a
// server (a statement, a login) runs on a thread of its own while the
// application's thread waits for it: plainly for a moment, which is all a
// server that answers takes, and then through the wait hook, which keeps
// the windows painting until the answer comes or the dead-peer watch or
// the login's wait ends it. Without a hook (no windows: tests of the data
// alone, benchmarks, other threads) the wait stays plain to the end.
//
// An exchange asked for while another waits (a timer or a queued call run
// through the hook) goes to a thread of its own and is waited for the same
// way, except on a connection whose exchange is still in flight: a session
// is never touched by two at once, so it first waits for that one to end.
// The rows of a statement are read whole before its exchange ends, so one
// run meanwhile on the same session takes nothing of them.
//
// `waitingFor` says in words what is waited for, for whoever shows it;
// `ended(ms)` waits up to ms milliseconds and tells whether it ended.
using ServerWaitHook = std::function<void(const QString &waitingFor, const std::function<bool(int ms)> &ended)>;
void setServerWaitHook(ServerWaitHook hook);
// How long the application's thread waits plainly before the hook.
constexpr int PlainServerWaitMs = 200;
// Runs `exchange` on a thread of its own for the connection named
// `connection` and waits for it as above (on the application's thread;
// another thread runs it itself); returns what it returned, and throws
// what it threw.
bool awaitServer(const QString &connection, const QString &waitingFor, const std::function<bool()> &exchange);
// "Waiting for the database korvel on server dbhost:5432 to answer ...".
QString serverWaitText(const ServerInfo &server);
// "Connecting to the database korvel on server dbhost:5432 ...".
QString serverConnectingText(const ServerInfo &server);

// For the length of a start (or of a company list opened again): a server
// that let a login's whole wait pass without a word is not asked for
// another login while the scope lasts; the next one fails at once as the
// first did. A start asks for a login more than once (the password
// question, then the company list), and each would wait as long again.
class OneLoginWait
{
public:
    OneLoginWait();
    ~OneLoginWait();
    OneLoginWait(const OneLoginWait &) = delete;
    OneLoginWait &operator=(const OneLoginWait &) = delete;
};

} // namespace db
