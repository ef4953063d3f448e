#pragma once

#include <QString>

class TKVAcctDM;

namespace companyfiles {

// "host-port-database-schema" of a server company's location, as a folder
// name of this computer, so that no two server companies share a folder;
// empty for a data folder.
QString serverCompanyFolderName(const QString &location);

// Where this computer keeps the open company's own files (its invoice
// logo): the data folder, or for a company on a server a folder of the
// program folder's Companies, named by server, port, database and schema.
QString filesFolder(const TKVAcctDM &kv);

} // namespace companyfiles
