#include "platform/db/FolderDatabase.h"

#include "platform/core/Errors.h"

#include <QFileInfo>

namespace db {

FolderDatabase::FolderDatabase(QString fileName, Session session)
    : m_fileName(std::move(fileName)), m_session(std::move(session))
{
}

QString FolderDatabase::filePath(const QString &folder) const
{
    return QDir(folder).filePath(m_fileName);
}

void FolderDatabase::openFolder(const QString &folder)
{
    close();
    m_db = Database::open(filePath(folder), m_session);
    m_folder = folder;
}

void FolderDatabase::createInFolder(const QString &folder)
{
    close();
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
