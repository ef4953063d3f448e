#pragma once

#include "platform/db/Record.h"

#include <QObject>
#include <QString>

namespace db { class Database; class FolderDatabase; }

// What one print dialog or view runs for: its dates, client, project and
// bank, the lookup lists its combo boxes show, and the clients, employees
// and vendors picked in its selection lists. Each screen makes its own and
// fills only what it needs; nothing in it outlives the screen.
class TParamsDM : public QObject
{
    Q_OBJECT
public:
    TParamsDM(db::FolderDatabase &companyDb, bool dateMask, QObject *owner = nullptr);

    static QString designedDateMask() { return QStringLiteral("!99/99/00;1;_"); }

    // One row: FromDate, ThruDate, CutoffDate (dates), CltId, JobId, BankId.
    Record ParamsMem;
    // The input mask of FromDate, ThruDate or CutoffDate: fitted to the
    // regional date format when the date-mask preference is on, else none
    // (the dates are typed freely).
    QString editMask(const QString &dateField) const;

    // Lookup lists, filled by the Open calls (each reads its table again).
    RecordSet ClientsTbl;  // ID, CltName, by name
    RecordSet JobsTbl;     // every column, by JobName
    RecordSet EmployeeTbl; // ID, EmpName, by name
    RecordSet BankAcctTbl; // ID, AcctName, by name
    RecordSet VendorsTbl;  // ID, VenName, in id order (the table has no name order)
    void OpenClients();
    void OpenJobs();
    void OpenEmployees();
    void OpenBankAccts();
    void OpenVendors();

    // Picks of the selection lists: CltId/CltName, EmpId/EmpName, VenId/VenName.
    RecordSet SelClientsMem;
    RecordSet SelEmployeeMem;
    RecordSet SelVendorsMem;
    static Record selClient(int id, const QString &name);
    static Record selEmployee(int id, const QString &name);
    static Record selVendor(int id, const QString &name);

private:
    db::Database &database() const;

    db::FolderDatabase &m_companyDb;
    QString m_fromMask;
    QString m_thruMask;
    QString m_cutoffMask;
};
