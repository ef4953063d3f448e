#pragma once

#include <QByteArray>
#include <QFileDevice>
#include <QString>

#include <optional>

namespace korvel {

// Why writing a file failed, from the system's error number, in words a
// person can act on: "the disk is full. Make room on it ...". Empty for 0.
QString fileWriteCause(int error);

// The message for a file that could not be written: it names the file and
// the cause (`error`, or `fallback` when the system gave no number).
QString fileWriteFailure(const QString &fileName, int error, const QString &fallback = QString());

// Replaces the file's content with `bytes`, whole or not at all: the bytes
// go to a temporary file beside it, every write and the sync to the disk are
// checked, and only then does it take the file's place. On failure the old
// file is as it was and AppError says which file and why (a full disk, a
// folder that cannot be written). The file gets `permissions` when given;
// otherwise a replaced file keeps its own and a new one gets the usual.
void saveWholeFile(const QString &fileName, const QByteArray &bytes,
                   std::optional<QFileDevice::Permissions> permissions = std::nullopt);

} // namespace korvel
