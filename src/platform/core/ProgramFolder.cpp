/*
 * Finds the program's writable folder, from KORVEL_HOME or a default under the home folder, made
 * absolute and created when missing, and finds a file in a folder whatever the case of its name.
 */
#include "platform/core/ProgramFolder.h"

#include <QDir>
#include <QFileInfo>

namespace korvel {

QString programFolder()
{
    QString folder = qEnvironmentVariable("KORVEL_HOME");
    if (folder.isEmpty())
        folder = QDir::homePath() + QStringLiteral("/.local/share/KorvelBilling");
    folder = QDir::cleanPath(QDir(folder).absolutePath());
    // A failure to create the folder is not reported; the path is returned anyway.
    QDir().mkpath(folder);
    return folder;
}

QString fileInFolder(const QString &folder, const QString &name)
{
    const QDir dir(folder);
    if (QFileInfo::exists(dir.filePath(name)))
        return dir.filePath(name);
    for (const QString &entry : dir.entryList(QDir::Files | QDir::Hidden))
        if (entry.compare(name, Qt::CaseInsensitive) == 0)
            return dir.filePath(entry);
    return dir.filePath(name);
}

} // namespace korvel
