/*
 * Gives each company a folder for its files: a company kept on a server gets one under the program
 * folder, named from its host, port, database and schema, and any other company uses its own data
 * folder.
 */
#include "app/CompanyFiles.h"

#include "app/KVAcctDM.h"
#include "platform/db/Server.h"

#include <QDir>
#include <QRegularExpression>

namespace companyfiles {

QString serverCompanyFolderName(const QString &location)
{
    const auto at = db::ServerLocation::parse(location);
    // An empty name means the location is no server's, and filesFolder reads it that way.
    if (!at)
        return {};
    const db::ServerInfo &server = at->server;
    // For example, empty host, port 5432, database acct and schema co1 give
    // localhost-5432-acct-co1.
    QString name = QStringLiteral("%1-%2-%3-%4")
                       .arg(server.host.isEmpty() ? QStringLiteral("localhost") : server.host)
                       .arg(server.port)
                       .arg(server.database, at->schema);
    // A socket folder or an odd database name is no folder name.
    static const QRegularExpression unsafe(QStringLiteral("[^A-Za-z0-9._-]+"));
    // Each run of other characters becomes one underscore.
    name.replace(unsafe, QStringLiteral("_"));
    return name;
}

QString filesFolder(const TKVAcctDM &kv)
{
    const QString name = serverCompanyFolderName(kv.DataLocation(kv.DataFolderName));
    if (name.isEmpty())
        return kv.DataFolderName;
    return QDir(kv.ProgramFolder).filePath(QStringLiteral("Companies/") + name);
}

} // namespace companyfiles
