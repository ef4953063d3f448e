#include "platform/db/FolderDatabase.h"

#include "platform/core/Errors.h"

#include <QFileInfo>

namespace db {

FolderDatabase::FolderDatabase(QString fileName, Session session)
    : m_fileName(std::move(fileName)), m_session(std::move(session))
{
}

namespace {
ServerLocation serverLocation(const QString &text)
{
    const auto location = ServerLocation::parse(text);
    if (!location)
        throw DbError(QStringLiteral("\"%1\" does not name a company on a server.").arg(text));
    return *location;
}
} // namespace

QString FolderDatabase::filePath(const QString &folder) const
{
    if (isServerLocation(folder))
        return folder;
    return QDir(folder).filePath(m_fileName);
}

bool FolderDatabase::keepOpen(const QString &folder)
{
    // A server session takes several round trips to make (and the server a
    // new process): one already open at the same place serves again.
    if (m_db && m_folder == folder && isServerLocation(folder) && m_db->stillUsable())
        return true;
    // One that does not is of no use to anyone; a session at another place
    // on a server stays until the new one is there (take()).
    if (!isServerLocation(folder) || m_folder == folder)
        close();
    return false;
}

void FolderDatabase::take(std::unique_ptr<Database> opened, const QString &folder)
{
    m_db = std::move(opened);
    m_folder = folder;
}

void FolderDatabase::openFolder(const QString &folder)
{
    if (keepOpen(folder))
        return;
    if (isServerLocation(folder))
        take(Database::openServer(serverLocation(folder), m_session), folder);
    else
        take(Database::open(filePath(folder), m_session), folder);
}

void FolderDatabase::createInFolder(const QString &folder)
{
    if (keepOpen(folder))
        return;
    if (isServerLocation(folder)) {
        take(Database::createServer(serverLocation(folder), m_session), folder);
        return;
    }
    const QString path = filePath(folder);
    // An empty file is made a database here, and only here: what a
    // creation cut short leaves behind.
    const QFileInfo file(path);
    take(file.exists() && file.size() > 0 ? Database::open(path, m_session) : Database::create(path, m_session),
         folder);
}

void FolderDatabase::close()
{
    m_db.reset();
    m_folder.clear();
}

Database &FolderDatabase::db() const
{
    if (!m_db)
        throw DbError(m_closedText.isEmpty() ? QStringLiteral("The database is not connected.") : m_closedText);
    return *m_db;
}

} // namespace db
