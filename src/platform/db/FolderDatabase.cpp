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
    close();
    return false;
}

void FolderDatabase::openFolder(const QString &folder)
{
    if (keepOpen(folder))
        return;
    if (isServerLocation(folder))
        m_db = Database::openServer(serverLocation(folder), m_session);
    else
        m_db = Database::open(filePath(folder), m_session);
    m_folder = folder;
}

void FolderDatabase::createInFolder(const QString &folder)
{
    if (keepOpen(folder))
        return;
    if (isServerLocation(folder)) {
        m_db = Database::createServer(serverLocation(folder), m_session);
        m_folder = folder;
        return;
    }
    const QString path = filePath(folder);
    m_db = QFileInfo::exists(path) ? Database::open(path, m_session) : Database::create(path, m_session);
    m_folder = folder;
}

void FolderDatabase::close()
{
    m_db.reset();
    m_folder.clear();
}

Database &FolderDatabase::db() const
{
    if (!m_db)
        throw DbError(QStringLiteral("The database is not connected."));
    return *m_db;
}

} // namespace db
