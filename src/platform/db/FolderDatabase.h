#pragma once

#include "platform/db/Database.h"

#include <memory>

namespace db {

// A database that is pointed at a folder, like the engine's database
// component whose directory could be changed and reconnected. The file name
// inside the folder is fixed per kind (company data, catalog).
//
// A "folder" may also be a server location (db::ServerLocation's text):
// the database is then that schema on the server, and creating it makes
// the schema.
class FolderDatabase
{
public:
    FolderDatabase(QString fileName, Session session = Session());

    // Connects to the file in `folder`; it must exist. A server session
    // already open at that place is kept when its schema is still usable.
    // A server session open at another place is closed only once the new
    // one is made: when the server refuses it (every connection it allows
    // in use), the database stays open where it was.
    void openFolder(const QString &folder);
    // Connects to the file in `folder`, creating the file when it is missing
    // (the folder itself must exist); a server session as openFolder.
    void createInFolder(const QString &folder);
    void close();

    bool isOpen() const { return bool(m_db); }
    const QString &folder() const { return m_folder; }
    QString filePath(const QString &folder) const;
    const Session &session() const { return m_session; }
    // The connected database; throws DbError when not connected, with
    // `closedText` when one was set: the owner's words for what is not
    // open and how to open it.
    Database &db() const;
    void setClosedText(const QString &text) { m_closedText = text; }

private:
    // True when the open session serves `folder`; else closed, unless it
    // is a server session and `folder` another place.
    bool keepOpen(const QString &folder);
    void take(std::unique_ptr<Database> opened, const QString &folder);
    QString m_fileName;
    Session m_session;
    QString m_folder;
    QString m_closedText;
    std::unique_ptr<Database> m_db;
};

// A data module's way to its database. Given the owner of a company's
// connection, it asks the owner at each use: the company opened again
// (its information saved, another company chosen) is a new connection,
// and one taken once would outlive it. Given a connection, that one, for
// modules that live no longer than it does.
class DatabaseRef
{
public:
    DatabaseRef(Database &database) : m_db(&database) {}
    DatabaseRef(FolderDatabase &owner) : m_owner(&owner) {}

    // Throws as FolderDatabase::db() does when the owner has none open.
    Database &get() const { return m_owner ? m_owner->db() : *m_db; }
    Database *operator->() const { return &get(); }
    Database &operator*() const { return get(); }

private:
    Database *m_db = nullptr;
    FolderDatabase *m_owner = nullptr;
};

} // namespace db
