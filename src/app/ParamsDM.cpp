/*
 * Holds one screen's parameters in a single record of six named fields, hands out an input mask
 * for each of its three date fields, and loads lookup lists from the company database. The masks
 * are fixed in the constructor and never change afterwards. Every Open call runs a fresh query
 * through database(), which reaches the connection through the FolderDatabase reference taken at
 * construction, so that object must outlive this one. The sel helpers only build selection rows
 * and never touch the database.
 */
#include "app/ParamsDM.h"

#include "platform/core/Formats.h"
#include "platform/db/FolderDatabase.h"

TParamsDM::TParamsDM(db::FolderDatabase &companyDb, bool dateMask, QObject *owner)
    : QObject(owner), ParamsMem(QStringList{QStringLiteral("FromDate"), QStringLiteral("ThruDate"),
                                            QStringLiteral("CutoffDate"), QStringLiteral("CltId"),
                                            QStringLiteral("JobId"), QStringLiteral("BankId")}),
      m_companyDb(companyDb)
{
    // When the preference is off the mask is an empty string, which callers get back as no mask at
    // all.
    const QString mask = dateMask ? DateEditMask(designedDateMask()) : QString();
    m_fromMask = m_thruMask = m_cutoffMask = mask;
}

QString TParamsDM::editMask(const QString &dateField) const
{
    // Names match case-insensitively; CltId, JobId, BankId and any unknown name fall through to an
    // empty mask.
    if (dateField.compare(QLatin1String("FromDate"), Qt::CaseInsensitive) == 0)
        return m_fromMask;
    if (dateField.compare(QLatin1String("ThruDate"), Qt::CaseInsensitive) == 0)
        return m_thruMask;
    if (dateField.compare(QLatin1String("CutoffDate"), Qt::CaseInsensitive) == 0)
        return m_cutoffMask;
    return QString();
}

db::Database &TParamsDM::database() const
{
    return m_companyDb.db();
}

void TParamsDM::OpenClients()
{
    // ID as the second sort key keeps clients with the same name in a fixed order.
    ClientsTbl = database().query(QStringLiteral("SELECT ID, CltName FROM Clients ORDER BY CltName, ID"));
}

void TParamsDM::OpenJobs()
{
    JobsTbl = database().query(QStringLiteral("SELECT * FROM Jobs ORDER BY JobName, ID"));
}

void TParamsDM::OpenEmployees()
{
    EmployeeTbl = database().query(QStringLiteral("SELECT ID, EmpName FROM Employee ORDER BY EmpName, ID"));
}

void TParamsDM::OpenBankAccts()
{
    BankAcctTbl = database().query(QStringLiteral("SELECT ID, AcctName FROM BankAcct ORDER BY AcctName, ID"));
}

void TParamsDM::OpenVendors()
{
    VendorsTbl = database().query(QStringLiteral("SELECT ID, VenName FROM Vendors ORDER BY ID"));
}

namespace {
Record pick(const char *idField, int id, const char *nameField, const QString &name)
{
    Record r;
    r.setValue(QLatin1String(idField), id);
    // Only the first 40 characters of the name are kept; the id is stored as given.
    r.setValue(QLatin1String(nameField), name.left(40));
    return r;
}
} // namespace

Record TParamsDM::selClient(int id, const QString &name)
{
    return pick("CltId", id, "CltName", name);
}

Record TParamsDM::selEmployee(int id, const QString &name)
{
    return pick("EmpId", id, "EmpName", name);
}

Record TParamsDM::selVendor(int id, const QString &name)
{
    return pick("VenId", id, "VenName", name);
}
