#pragma once

#include <QString>

namespace korvel {

// A lock on a folder, for the processes that write files of one kind into
// it: each takes it shared for as long as it writes, and one gets it alone
// only while no other is writing there, so that what it finds of that kind
// is what a writer cut short (killed, or the machine stopped) left behind.
// The lock goes with the process that held it. Where the folder cannot be
// locked (some network file systems) it is never had alone.
class FolderLock
{
public:
    explicit FolderLock(const QString &folder);
    ~FolderLock();
    FolderLock(const FolderLock &) = delete;
    FolderLock &operator=(const FolderLock &) = delete;

    // The folder alone, when no other holder has it; false at once otherwise.
    bool tryAlone();
    // The folder shared (in place of alone), waiting while another has it
    // alone; false when it cannot be locked.
    bool share();

private:
    int m_fd = -1;
};

} // namespace korvel
