#pragma once

#include <QString>

// Makes a folder read-only for this process, as a read-only disk would.
// Permission bits do not stop root, so as root the folder gets a read-only
// bind mount inside a private mount namespace of the calling thread (the
// rest of the machine never sees it); otherwise its permissions are taken
// away. Undone when the object goes.
class ReadOnlyFolder
{
public:
    explicit ReadOnlyFolder(const QString &folder);
    ~ReadOnlyFolder();
    ReadOnlyFolder(const ReadOnlyFolder &) = delete;
    ReadOnlyFolder &operator=(const ReadOnlyFolder &) = delete;

    // False (with the reason) when this machine allows neither way.
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
    bool m_chmodded = false;
};

// Puts a disk of a few kilobytes over a folder, as a full disk is: anything
// larger written into the folder fails for want of space. Needs root (a
// tmpfs mounted in a private mount namespace of the calling thread, which
// the rest of the machine never sees); undone when the object goes.
// `size` is the disk's size as tmpfs takes it ("16k", "2m").
class FullDiskFolder
{
public:
    explicit FullDiskFolder(const QString &folder, const QString &size = QStringLiteral("16k"));
    ~FullDiskFolder();
    FullDiskFolder(const FullDiskFolder &) = delete;
    FullDiskFolder &operator=(const FullDiskFolder &) = delete;

    // False (with the reason) when this machine does not allow it.
    bool ok() const { return m_error.isEmpty(); }
    const QString &error() const { return m_error; }

private:
    QString m_folder;
    QString m_error;
    bool m_mounted = false;
};
