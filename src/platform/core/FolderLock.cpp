/*
 * Holds a read-only descriptor of the folder from construction to destruction and takes flock
 * locks on it. When the open fails, m_fd stays -1 and both calls return false.
 */
#include "platform/core/FolderLock.h"

#include <QFile>
#include <cerrno>
#include <fcntl.h>
#include <sys/file.h>
#include <unistd.h>

namespace korvel {

FolderLock::FolderLock(const QString &folder)
    : m_fd(::open(QFile::encodeName(folder).constData(), O_RDONLY | O_DIRECTORY | O_CLOEXEC))
{
}

FolderLock::~FolderLock()
{
    if (m_fd >= 0)
        ::close(m_fd);
}

bool FolderLock::tryAlone()
{
    // LOCK_NB makes this fail at once instead of waiting when another holder has the folder.
    return m_fd >= 0 && ::flock(m_fd, LOCK_EX | LOCK_NB) == 0;
}

bool FolderLock::share()
{
    if (m_fd < 0)
        return false;
    int rc;
    // A wait cut short by a signal is retried rather than reported as a failure.
    do {
        rc = ::flock(m_fd, LOCK_SH);
    } while (rc != 0 && errno == EINTR);
    return rc == 0;
}

} // namespace korvel
