/*
 * Makes a test folder unwritable, or puts a tiny tmpfs over it so writes run out of space. As
 * root, both go through one private mount namespace: a bind mount remounted read-only, or a tmpfs
 * mount. Without root, the read-only case strips the folder's write bits instead, and the full
 * disk is refused. Each destructor undoes only the steps its flags record as done.
 */
#include "ReadOnlyFolder.h"

#include <QFile>
#include <QFileInfo>
#include <cerrno>
#include <cstring>
#include <sched.h>
#include <sys/mount.h>
#include <unistd.h>

namespace {
// Runs unshare only once, as the static caches its outcome. Later calls return that same result,
// and a failure is never retried. An empty string means the namespace is in place.
QString privateNamespace()
{
    static const QString error = [] {
        if (unshare(CLONE_NEWNS) != 0)
            return QStringLiteral("unshare: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        // Without this the bind mounts would propagate back to the machine.
        if (mount(nullptr, "/", nullptr, MS_REC | MS_PRIVATE, nullptr) != 0)
            return QStringLiteral("private mounts: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return QString();
    }();
    return error;
}
} // namespace

ReadOnlyFolder::ReadOnlyFolder(const QString &folder) : m_folder(folder)
{
    const QByteArray path = QFile::encodeName(folder);
    if (geteuid() != 0) {
        // m_chmodded is set only when the change succeeds, so the destructor restores permissions
        // only then, as rwxr-xr-x.
        m_chmodded = QFile::setPermissions(folder, QFileDevice::ReadOwner | QFileDevice::ExeOwner
                                                       | QFileDevice::ReadGroup | QFileDevice::ExeGroup
                                                       | QFileDevice::ReadOther | QFileDevice::ExeOther);
        if (!m_chmodded)
            m_error = QStringLiteral("cannot change the permissions of %1").arg(folder);
        return;
    }
    m_error = privateNamespace();
    if (!m_error.isEmpty())
        return;
    // Binding the folder onto itself makes it a mount point of its own. Linux ignores MS_RDONLY on
    // the first bind, so the read-only flag needs the remount below.
    if (mount(path.constData(), path.constData(), nullptr, MS_BIND, nullptr) != 0) {
        m_error = QStringLiteral("bind mount: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    // Set before the remount, so a failed remount still has its bind mount removed by the
    // destructor.
    m_mounted = true;
    if (mount(nullptr, path.constData(), nullptr, MS_REMOUNT | MS_BIND | MS_RDONLY, nullptr) != 0)
        m_error = QStringLiteral("read-only remount: %1").arg(QString::fromLocal8Bit(strerror(errno)));
}

ReadOnlyFolder::~ReadOnlyFolder()
{
    // MNT_DETACH unmounts lazily, so files still open inside do not make the unmount fail.
    if (m_mounted)
        umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
    if (m_chmodded)
        QFile::setPermissions(m_folder, QFileDevice::ReadOwner | QFileDevice::WriteOwner | QFileDevice::ExeOwner
                                            | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
                                            | QFileDevice::ExeOther);
}

FullDiskFolder::FullDiskFolder(const QString &folder, const QString &size) : m_folder(folder)
{
    if (geteuid() != 0) {
        m_error = QStringLiteral("a full disk can only be made as root");
        return;
    }
    m_error = privateNamespace();
    if (!m_error.isEmpty())
        return;
    // The size goes to tmpfs unchanged, e.g. "size=16k".
    const QByteArray options = "size=" + size.toLatin1();
    if (mount("tmpfs", QFile::encodeName(folder).constData(), "tmpfs", MS_NOSUID | MS_NODEV, options.constData()) != 0) {
        m_error = QStringLiteral("tmpfs mount: %1").arg(QString::fromLocal8Bit(strerror(errno)));
        return;
    }
    m_mounted = true;
}

FullDiskFolder::~FullDiskFolder()
{
    if (m_mounted)
        umount2(QFile::encodeName(m_folder).constData(), MNT_DETACH);
}
