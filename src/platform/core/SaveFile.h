#pragma once

#include "platform/core/Errors.h"

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <memory>
#include <optional>

class QSaveFile;

namespace korvel {

// A disk that refused a write, from the system's error number, in words a
// person can act on: what happened ("the disk is full") and what to do
// about it ("Make room on it (delete or move files you no longer need)").
// Every message about a full or failing disk takes its words from here.
struct DiskTrouble
{
    QString what;
    QString toDo;
    // Whether doing `toDo` and then the same thing again helps (room made
    // on a full disk); otherwise `toDo` says where else to go.
    bool thenAgain = false;
};
// Empty `what` for 0.
DiskTrouble diskTrouble(int error);
// True for the errors of a disk that is full or failing (no room, no quota,
// a file too large, an I/O fault), as against a folder or a permission.
bool isDiskTrouble(int error);

// Why writing a file failed, from the system's error number: "the disk is
// full. Make room on it ... and try again.". Empty for 0.
QString fileWriteCause(int error);
// The same without "and try again": for a write that will not be tried
// again now (the settings written as the program ends).
QString fileWriteCauseForLater(int error);

// The message for a file that could not be written: it names the file and
// the cause (`error`, or `fallback` when the system gave no number).
QString fileWriteFailure(const QString &fileName, int error, const QString &fallback = QString());

// A file that could not be written, with the file and the system's error
// number (0 when it gave none) for callers that say more about it.
class FileWriteError : public AppError
{
public:
    FileWriteError(QString fileName, int error, const QString &fallback = QString())
        : AppError(fileWriteFailure(fileName, error, fallback)), m_fileName(std::move(fileName)), m_error(error)
    {
    }
    const QString &fileName() const { return m_fileName; }
    int error() const { return m_error; }

private:
    QString m_fileName;
    int m_error;
};

// Replaces the file's content with `bytes`, whole or not at all: the bytes
// go to a temporary file beside it, every write and the sync to the disk are
// checked, and only then does it take the file's place. On failure the old
// file is as it was and FileWriteError says which file and why (a full
// disk, a folder that cannot be written). The file gets `permissions` when
// given; otherwise a replaced file keeps its own and a new one gets the usual.
void saveWholeFile(const QString &fileName, const QByteArray &bytes,
                   std::optional<QFileDevice::Permissions> permissions = std::nullopt);

// The same for a file written piece by piece, so that a long one is never
// held in memory whole: nothing takes the file's place until commit(), and
// a writer ended without it (a failure, a cancelled export) leaves the old
// file as it was and nothing else behind. FileWriteError as above.
class WholeFileWriter
{
public:
    explicit WholeFileWriter(QString fileName, std::optional<QFileDevice::Permissions> permissions = std::nullopt);
    ~WholeFileWriter();
    WholeFileWriter(const WholeFileWriter &) = delete;
    WholeFileWriter &operator=(const WholeFileWriter &) = delete;

    void write(const char *data, qsizetype size);
    void write(const QByteArray &bytes) { write(bytes.constData(), bytes.size()); }
    void commit();

private:
    QString m_fileName;
    std::unique_ptr<QSaveFile> m_file;
};

} // namespace korvel
