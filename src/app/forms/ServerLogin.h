#pragma once

#include "platform/db/Server.h"

#include <functional>

// Before the company list is opened: when the server refuses the login for
// want of a password (none in ~/.pgpass, or a .pgpass that libpq passes
// over), asks the user for one, at most three times, and keeps it in memory
// for the run. Asking again says that the password typed was not taken; a
// password file others may read is named. Nothing is asked when the server
// takes the login, cannot be reached, or refuses it for another reason
// (the company list says why when it is opened). `beforeAsking` runs once,
// just before the first question shows (the splash screen steps aside).
void askServerPassword(const db::ServerInfo &server, const QString &catalogSchema,
                       const std::function<void()> &beforeAsking = {});
