#pragma once

#include "platform/db/MemTable.h"
#include "platform/db/Record.h"

#include <QHash>
#include <QList>
#include <QPair>
#include <QString>
#include <optional>

namespace db { class Database; class FolderDatabase; }

// Id lookups of clients, projects, employees and task codes, and the client
// pick lists of the invoice screens. Each lookup keeps the row it stands on,
// so that a caller walking rows sorted by id seeks each id only once.
class TMastersDM
{
public:
    explicit TMastersDM(db::FolderDatabase &companyDb);
    TMastersDM(const TMastersDM &) = delete;
    TMastersDM &operator=(const TMastersDM &) = delete;

    // Whether the row was found. A failed seek leaves the lookup on no row.
    // A client made inactive is found all the same: its unbilled work keeps
    // its name instead of showing up as an unknown client.
    bool FindClient(int id);
    bool FindProject(int id);
    bool FindEmployee(int id);
    bool FindTaskCode(int id);

    // The row each lookup stands on (ID, CltName, DefaultCurrencyId /
    // ID, JobName / ID, Initials / ID, Descr), if any.
    const std::optional<Record> &ClientsTbl() const { return m_client; }
    const std::optional<Record> &JobsTbl() const { return m_job; }
    const std::optional<Record> &EmployeeTbl() const { return m_employee; }
    const std::optional<Record> &TaskCodesTbl() const { return m_task; }

    // The same rows for many ids at once, by id (an id not found is
    // missing), read a few hundred ids to a statement: for callers that
    // name thousands of rows. The lookups above stay where they were.
    QHash<int, Record> FindClients(const QList<int> &ids);
    QHash<int, Record> FindProjects(const QList<int> &ids);
    QHash<int, Record> FindEmployees(const QList<int> &ids);
    QHash<int, Record> FindTaskCodes(const QList<int> &ids);

    // Id, CltName, PhoneNo, Active of the clients by name.
    db::MemTable CltListMem;
    void LoadClientList(bool activeOnly);
    // Text and id of each pick-list entry; "< ALL Clients >" (id 0) first
    // when asked for.
    using ClientItems = QList<QPair<QString, int>>;
    void FillClientList(ClientItems &items, bool withAll, bool activeOnly);

private:
    bool seek(std::optional<Record> &current, const QString &sql, int id);
    QHash<int, Record> findAll(const QString &select, const QList<int> &ids);
    db::Database &database() const;

    db::FolderDatabase &m_companyDb;
    std::optional<Record> m_client, m_job, m_employee, m_task;
};
