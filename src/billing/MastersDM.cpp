#include "billing/MastersDM.h"

#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

TMastersDM::TMastersDM(db::FolderDatabase &companyDb)
    : CltListMem(QStringList{"Id", "CltName", "PhoneNo", "Active"}), m_companyDb(companyDb)
{
}

db::Database &TMastersDM::database() const
{
    return m_companyDb.db();
}

bool TMastersDM::seek(std::optional<Record> &current, const QString &sql, int id)
{
    current = database().queryOne(sql, {id});
    return current.has_value();
}

bool TMastersDM::FindClient(int id)
{
    return seek(m_client, QStringLiteral("SELECT ID, CltName, DefaultCurrencyId FROM Clients WHERE ID = ?"), id);
}

bool TMastersDM::FindProject(int id)
{
    return seek(m_job, QStringLiteral("SELECT ID, JobName FROM Jobs WHERE ID = ?"), id);
}

bool TMastersDM::FindEmployee(int id)
{
    return seek(m_employee, QStringLiteral("SELECT ID, Initials FROM Employee WHERE ID = ?"), id);
}

bool TMastersDM::FindTaskCode(int id)
{
    return seek(m_task, QStringLiteral("SELECT ID, Descr FROM TaskCode WHERE ID = ?"), id);
}

void TMastersDM::LoadClientList(bool activeOnly)
{
    CltListMem.clear();
    QString sql = QStringLiteral("SELECT Id, CltName, PhoneNo, Active FROM Clients");
    if (activeOnly)
        sql += QStringLiteral(" WHERE Active = 1");
    sql += QStringLiteral(" ORDER BY CltName");
    for (const Record &r : database().query(sql)) {
        Record row = CltListMem.newRecord();
        row.setValue("Id", r.id(QStringLiteral("Id")));
        row.setValue("CltName", r.text(QStringLiteral("CltName")));
        row.setValue("PhoneNo", r.text(QStringLiteral("PhoneNo")));
        row.setValue("Active", r.flag(QStringLiteral("Active")));
        CltListMem.append(row);
    }
}

void TMastersDM::FillClientList(ClientItems &items, bool withAll, bool activeOnly)
{
    items.clear();
    LoadClientList(activeOnly);
    if (withAll)
        items.append({QStringLiteral("< ALL Clients >"), 0});
    for (const db::Row &r : CltListMem)
        items.append({r.text(QStringLiteral("CltName")), r.id(QStringLiteral("Id"))});
}
