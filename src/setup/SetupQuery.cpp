/*
 * Holds a statement with the descriptions of the fields it returns; field finds a description by
 * name ignoring case, and rows runs the statement, without parameters, each time it is called.
 */
#include "setup/SetupQuery.h"

#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

SetupQuery::SetupQuery(db::FolderDatabase &database, QString componentName, const FieldList &fields, QString sql)
    : m_database(database), m_component(std::move(componentName)), m_fields(fields), m_sql(std::move(sql))
{
}

const FieldInfo *SetupQuery::field(const QString &name) const
{
    for (const FieldInfo &f : m_fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

RecordSet SetupQuery::rows() const
{
    return m_database.db().query(m_sql);
}
