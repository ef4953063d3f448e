/*
 * Prepares a copy of the running test program that a second, unprivileged account can run, and
 * starts it under that account with setpriv. The constructor checks that it runs as root and that
 * setpriv exists. It then copies the program into a temporary folder opened to every account,
 * along with each loaded library that other accounts cannot read. At the first failure it stops
 * and leaves the reason in m_why. start runs the copy as kUid and kGid with "--child", that folder
 * first on the library path and as the working folder.
 */
#include "OtherAccount.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QProcessEnvironment>
#include <QSet>
#include <QStandardPaths>

#include <sys/stat.h>
#include <unistd.h>

namespace {
// The shared objects this process has loaded, as /proc/self/maps names them.
QStringList loadedLibraries()
{
    // When the maps file cannot be opened, the list is empty and no library is copied.
    QFile maps(QStringLiteral("/proc/self/maps"));
    if (!maps.open(QIODevice::ReadOnly | QIODevice::Text))
        return {};
    QStringList out;
    QSet<QString> seen;
    for (const QByteArray &line : maps.readAll().split('\n')) {
        // A path starts at the line's first slash. Lines without one, such as anonymous mappings,
        // are skipped.
        const int slash = line.indexOf('/');
        if (slash < 0)
            continue;
        const QString path = QFile::decodeName(line.mid(slash).trimmed());
        const QString name = QFileInfo(path).fileName();
        // A name such as "x.so.6" passes, and each path is kept once however many mappings it has.
        if ((name.endsWith(QLatin1String(".so")) || name.contains(QLatin1String(".so."))) && !seen.contains(path)) {
            seen.insert(path);
            out << path;
        }
    }
    return out;
}
} // namespace

bool OtherAccountChild::othersMayPass(const QString &folder)
{
    struct stat st;
    // Every folder from this one up to the root must grant others execute. A folder that cannot be
    // stat'ed counts as closed.
    for (QDir dir(QFileInfo(folder).absoluteFilePath());;) {
        if (::stat(QFile::encodeName(dir.absolutePath()).constData(), &st) != 0 || !(st.st_mode & S_IXOTH))
            return false;
        if (dir.isRoot())
            return true;
        dir.cdUp();
    }
}

bool OtherAccountChild::othersMayRead(const QString &file)
{
    struct stat st;
    // Others need read on the file itself and passage through every folder above it.
    return ::stat(QFile::encodeName(file).constData(), &st) == 0 && (st.st_mode & S_IROTH)
        && othersMayPass(QFileInfo(file).absolutePath());
}

OtherAccountChild::OtherAccountChild() : m_dir(QDir::tempPath() + QStringLiteral("/korvel-otheraccount-XXXXXX"))
{
    if (::geteuid() != 0) {
        m_why = QStringLiteral("a second account needs root to start it");
        return;
    }
    if (QStandardPaths::findExecutable(QStringLiteral("setpriv")).isEmpty()) {
        m_why = QStringLiteral("setpriv, which starts the second account, is not installed (Debian: util-linux)");
        return;
    }
    if (!m_dir.isValid()) {
        m_why = QStringLiteral("no temporary folder for the second account's copy of the program");
        return;
    }
    // 0755: every account may read and run what is in it.
    const QFileDevice::Permissions readable = QFileDevice::ReadOwner | QFileDevice::WriteOwner
        | QFileDevice::ExeOwner | QFileDevice::ReadGroup | QFileDevice::ExeGroup | QFileDevice::ReadOther
        | QFileDevice::ExeOther;
    // Set to 0755, because the temporary folder is made open only to its owner.
    QFile::setPermissions(m_dir.path(), readable);
    const QString self = QCoreApplication::applicationFilePath();
    m_program = m_dir.filePath(QFileInfo(self).fileName());
    if (!QFile::copy(self, m_program) || !QFile::setPermissions(m_program, readable)) {
        m_why = QStringLiteral("the program could not be copied to %1").arg(m_dir.path());
        return;
    }
    // The folder above the temporary one may still bar other accounts even after the copy is
    // opened.
    if (!othersMayRead(m_program)) {
        m_why = QStringLiteral("the temporary folder %1 is closed to other accounts: set TMPDIR to a folder every "
                               "account may pass through")
                    .arg(QDir::tempPath());
        return;
    }
    // The build's own libraries lie beside the program or in the build
    // folder; the system's stay where they are.
    for (const QString &lib : loadedLibraries()) {
        // Libraries other accounts can already read are left where they are.
        if (othersMayRead(lib))
            continue;
        const QString copy = m_dir.filePath(QFileInfo(lib).fileName());
        // Only the first library of a given file name is copied. A later one with the same name
        // reuses that copy.
        if (!QFile::exists(copy) && (!QFile::copy(lib, copy) || !QFile::setPermissions(copy, readable))) {
            m_why = QStringLiteral("the library %1 could not be copied to %2").arg(lib, m_dir.path());
            return;
        }
    }
}

void OtherAccountChild::start(QProcess &process, const QStringList &args)
{
    QProcessEnvironment env = QProcessEnvironment::systemEnvironment();
    const QString libraryPath = env.value(QStringLiteral("LD_LIBRARY_PATH"));
    // The copy folder leads the library path, so the copied libraries are found before any others.
    env.insert(QStringLiteral("LD_LIBRARY_PATH"),
               libraryPath.isEmpty() ? m_dir.path() : m_dir.path() + QLatin1Char(':') + libraryPath);
    process.setProcessEnvironment(env);
    // Not the build folder, which that account may not enter.
    process.setWorkingDirectory(m_dir.path());
    // Supplementary groups are cleared so the child keeps none of root's groups. "--" ends
    // setpriv's own options before the program and its arguments.
    process.start(QStringLiteral("setpriv"),
                  QStringList{QStringLiteral("--reuid=%1").arg(kUid), QStringLiteral("--regid=%1").arg(kGid),
                              QStringLiteral("--clear-groups"), QStringLiteral("--"), m_program,
                              QStringLiteral("--child")}
                      + args);
}
