/*
 * Reads master records (clients, projects, employees and task codes) from the company database and
 * builds client lists. Single finds replace the data module's held record of that kind and report
 * whether a row came back. Bulk finds split the ids into chunks and return the rows in a hash
 * keyed by ID. Client lists are ordered by name and can be limited to active clients.
 * LoadClientList refills CltListMem, and FillClientList fills a caller's items with an optional
 * all-clients entry first.
 */
#include "billing/MastersDM.h"

#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/IdChunks.h"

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
    // On a miss queryOne gives no value, so a failed find also clears the record held from before.
    current = database().queryOne(sql, {id});
    return current.has_value();
}

namespace {
const QString kClients = QStringLiteral("SELECT ID, CltName, DefaultCurrencyId FROM Clients");
const QString kProjects = QStringLiteral("SELECT ID, JobName FROM Jobs");
const QString kEmployees = QStringLiteral("SELECT ID, Initials FROM Employee");
const QString kTaskCodes = QStringLiteral("SELECT ID, Descr FROM TaskCode");
const QString kById = QStringLiteral(" WHERE ID = ?");
} // namespace

// Ids with no row are simply absent from the returned hash, and a repeated id gives a single
// entry.
QHash<int, Record> TMastersDM::findAll(const QString &select, const QList<int> &ids)
{
    QHash<int, Record> rows;
    QList<qint64> wanted;
    for (int id : ids)
        wanted << id;
    // Through a cursor: a chunk binds hundreds of ids, which the engine
    // takes by position, where the driver would look each mark up by name.
    db::forIdChunks(wanted, [&](const QString &marks, const QVariantList &params) {
        db::Cursor q(database(), select + QStringLiteral(" WHERE ID IN (%1)").arg(marks), params);
        // The ID column is located by name, so rows are keyed by ID whatever the column order of
        // the select.
        const int id = q.columnOf(QStringLiteral("ID"));
        QStringList names;
        for (int c = 0; c < q.columnCount(); ++c)
            names << q.columnName(c);
        // One blank record carrying the cursor's column names is copied for each row, and its
        // values are then set by position.
        const Record blank(names);
        while (q.next()) {
            Record r = blank;
            for (int c = 0; c < q.columnCount(); ++c)
                r.setValue(c, q.value(c));
            rows.insert(q.id(id), r);
        }
    });
    return rows;
}

bool TMastersDM::FindClient(int id)
{
    return seek(m_client, kClients + kById, id);
}

bool TMastersDM::FindProject(int id)
{
    return seek(m_job, kProjects + kById, id);
}

bool TMastersDM::FindEmployee(int id)
{
    return seek(m_employee, kEmployees + kById, id);
}

bool TMastersDM::FindTaskCode(int id)
{
    return seek(m_task, kTaskCodes + kById, id);
}

QHash<int, Record> TMastersDM::FindClients(const QList<int> &ids)
{
    return findAll(kClients, ids);
}

QHash<int, Record> TMastersDM::FindProjects(const QList<int> &ids)
{
    return findAll(kProjects, ids);
}

QHash<int, Record> TMastersDM::FindEmployees(const QList<int> &ids)
{
    return findAll(kEmployees, ids);
}

QHash<int, Record> TMastersDM::FindTaskCodes(const QList<int> &ids)
{
    return findAll(kTaskCodes, ids);
}

namespace {
// The clients of a client list, in name order.
QString clientListSql(const QString &columns, bool activeOnly)
{
    // %2 is either empty or a WHERE clause placed before ORDER BY. Example: activeOnly gives
    // "SELECT ... FROM Clients WHERE Active = 1 ORDER BY CltName".
    return QStringLiteral("SELECT %1 FROM Clients%2 ORDER BY CltName")
        .arg(columns, activeOnly ? QStringLiteral(" WHERE Active = 1") : QString());
}
} // namespace

void TMastersDM::LoadClientList(bool activeOnly)
{
    // Cleared first so that a reload replaces the list instead of adding to it.
    CltListMem.clear();
    for (const Record &r : database().query(clientListSql(QStringLiteral("Id, CltName, PhoneNo, Active"), activeOnly))) {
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
    // The all-clients entry has id 0 and always comes before the clients.
    if (withAll)
        items.append({QStringLiteral("< ALL Clients >"), 0});
    // A box of every client: the id and name alone, straight from the rows
    // (a large company has thousands).
    db::Cursor q(database(), clientListSql(QStringLiteral("ID, CltName"), activeOnly));
    while (q.next())
        items.append({q.text(1), q.id(0)});
}
