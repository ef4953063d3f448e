#pragma once

#include "platform/db/Record.h"
#include "setup/FieldInfo.h"

namespace db {
class FolderDatabase;
}

// A read-only list of the reference data module: a statement over the
// company tables and the fields it gives, with their labels and formats.
class SetupQuery
{
public:
    SetupQuery(db::FolderDatabase &database, QString componentName, const FieldList &fields,
               QString sql = QString());

    const QString &componentName() const { return m_component; }
    const FieldList &fields() const { return m_fields; }
    const FieldInfo *field(const QString &name) const;

    void setSql(const QString &sql) { m_sql = sql; }
    const QString &sql() const { return m_sql; }
    // Runs the statement.
    RecordSet rows() const;

private:
    db::FolderDatabase &m_database;
    QString m_component;
    FieldList m_fields;
    QString m_sql;
};
