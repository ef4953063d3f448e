#pragma once

#include <QProcess>
#include <QString>
#include <QStringList>
#include <QTemporaryDir>

// Runs the child mode of this test program (ChildProcess.h) as another
// account of this computer (nobody, group nogroup), as a second user would.
// That account may be unable to read the build folder (a checkout in a home
// folder only its owner may enter), so the child runs from a copy of the
// program, and of the shared libraries it loads that the account could not
// read, in a temporary folder every account may read. Only root can switch
// accounts.
class OtherAccountChild
{
public:
    static constexpr unsigned kUid = 65534;
    static constexpr unsigned kGid = 65534;

    OtherAccountChild();
    OtherAccountChild(const OtherAccountChild &) = delete;
    OtherAccountChild &operator=(const OtherAccountChild &) = delete;

    // Why the child cannot be run as the other account here (for QSKIP);
    // empty when it can.
    const QString &unavailable() const { return m_why; }
    // Starts "<the copy> --child <args>" as the other account.
    void start(QProcess &process, const QStringList &args);

    // Whether every account may pass through `folder` (and each folder on
    // the way to it); whether it may also read `file` in such a folder.
    static bool othersMayPass(const QString &folder);
    static bool othersMayRead(const QString &file);

private:
    QTemporaryDir m_dir;
    QString m_program;
    QString m_why;
};
