/*
 * Turns a system error number into words a person can act on and writes files so that they replace
 * the old one whole or not at all. diskTrouble holds the table of errors; causeText joins its
 * parts into a sentence, which fileWriteFailure wraps with the file's name and which
 * FileWriteError carries. WholeFileWriter opens a QSaveFile in its constructor, takes any number
 * of write calls, and only commit() syncs the temporary file and puts it in place of the old one.
 * A writer destroyed without commit() leaves the old file as it was.
 */
#include "platform/core/SaveFile.h"

#include "platform/core/Errors.h"

#include <QDir>
#include <QSaveFile>

#include <cerrno>
#include <cstring>
#include <unistd.h>

namespace korvel {

// Error 0 gives an empty result, and callers read that as "no cause known". An error outside the
// table gets the C library's own text and no advice.
DiskTrouble diskTrouble(int error)
{
    switch (error) {
    case 0: return {};
    // Only the full disk, the used-up quota and the disk fault set thenAgain, because after making
    // room or checking the disk the same write can work.
    case ENOSPC:
        return {QStringLiteral("the disk is full"),
                QStringLiteral("Make room on it (delete or move files you no longer need)"), true};
    case EDQUOT:
        return {QStringLiteral("the disk space this account may use is used up"),
                QStringLiteral("Make room (delete or move files you no longer need)"), true};
    case EFBIG:
        return {QStringLiteral("the file would be larger than the disk or this account allows"),
                QStringLiteral("Write it to another disk, or ask whoever looks after this computer to allow larger "
                               "files."),
                false};
    case EACCES:
    case EPERM:
        return {QStringLiteral("this account may not write there"),
                QStringLiteral("Choose another folder, or ask whoever looks after this computer for the right to "
                               "write in it."),
                false};
    case EROFS: return {QStringLiteral("the disk is read-only"), QStringLiteral("Choose a folder on another disk."), false};
    case ENOENT:
    case ENOTDIR:
        return {QStringLiteral("its folder does not exist"), QStringLiteral("Choose a folder that exists."), false};
    case EIO:
        return {QStringLiteral("the disk reported a fault while writing"),
                QStringLiteral("Check the disk (or the network drive)"), true};
    default: return {QString::fromLocal8Bit(strerror(error)), QString(), false};
    }
}

bool isDiskTrouble(int error)
{
    // A refused permission, a read-only disk or a missing folder is a matter of where the file
    // goes, so none of them counts here.
    return error == ENOSPC || error == EDQUOT || error == EFBIG || error == EIO;
}

namespace {
// For ENOSPC with tryAgain this gives "the disk is full. Make room on it (...) and try again.".
// For EROFS it gives "the disk is read-only. Choose a folder on another disk.".
QString causeText(int error, bool tryAgain)
{
    const DiskTrouble t = diskTrouble(error);
    if (t.what.isEmpty())
        return QString();
    if (t.toDo.isEmpty())
        return t.what + QLatin1Char('.');
    if (t.thenAgain)
        return t.what + QStringLiteral(". ") + t.toDo + (tryAgain ? QStringLiteral(" and try again.") : QStringLiteral("."));
    return t.what + QStringLiteral(". ") + t.toDo;
}
} // namespace

QString fileWriteCause(int error)
{
    return causeText(error, true);
}

QString fileWriteCauseForLater(int error)
{
    return causeText(error, false);
}

QString fileWriteFailure(const QString &fileName, int error, const QString &fallback)
{
    QString cause = fileWriteCause(error);
    if (cause.isEmpty())
        cause = fallback.isEmpty() ? QStringLiteral("the reason is not known.") : fallback;
    return QStringLiteral("Cannot write the file %1: %2").arg(QDir::toNativeSeparators(fileName), cause);
}

void saveWholeFile(const QString &fileName, const QByteArray &bytes, std::optional<QFileDevice::Permissions> permissions)
{
    WholeFileWriter file(fileName, permissions);
    file.write(bytes);
    file.commit();
}

WholeFileWriter::WholeFileWriter(QString fileName, std::optional<QFileDevice::Permissions> permissions)
    : m_fileName(std::move(fileName)), m_file(std::make_unique<QSaveFile>(m_fileName))
{
    // A direct write would put a half file in place of the whole one.
    m_file->setDirectWriteFallback(false);
    // Cleared first, so that an open that fails without a system error reports 0, and the message
    // then falls back to errorString.
    errno = 0;
    if (!m_file->open(QIODevice::WriteOnly))
        throw FileWriteError(m_fileName, errno, m_file->errorString());
    if (permissions)
        m_file->setPermissions(*permissions);
}

WholeFileWriter::~WholeFileWriter() = default;

void WholeFileWriter::write(const char *data, qsizetype size)
{
    // Straight to the file, not through QFileDevice's buffer: a buffered
    // write that fails only at the flush inside commit() has been seen to
    // leave commit() reporting success over an empty file.
    const int fd = m_file->handle();
    qsizetype left = size;
    while (left > 0) {
        // A short write moves on by what was written. A return of 0 bytes is reported as a full
        // disk, because no errno is set for it.
        const ssize_t n = ::write(fd, data, size_t(left));
        if (n < 0 && errno == EINTR)
            continue;
        if (n <= 0)
            throw FileWriteError(m_fileName, n < 0 ? errno : ENOSPC);
        data += n;
        left -= n;
    }
}

void WholeFileWriter::commit()
{
    const int fd = m_file->handle();
    // Some disks (network drives, those that allocate late) tell of a full
    // disk only here. A file system that cannot sync has nothing to tell.
    if (::fsync(fd) != 0 && errno != EINVAL && errno != ENOTSUP)
        throw FileWriteError(m_fileName, errno);
    // Cleared for the same reason as in the constructor.
    errno = 0;
    if (!m_file->commit())
        throw FileWriteError(m_fileName, errno, m_file->errorString());
}

} // namespace korvel
