#pragma once

#include <QDir>
#include <QString>

namespace db {

// What the engine's session carried: where private files go, and how long to
// wait for a lock or a busy database before giving up.
struct Session
{
    QString privateDir = QDir::tempPath();
    int lockRetries = 15;
    int lockRetryWaitMs = 100;
    int busyTimeoutMs = 1500;
};

} // namespace db
