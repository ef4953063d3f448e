#pragma once

#include "platform/db/MemTable.h"

#include <QDate>
#include <QObject>

namespace db { class FolderDatabase; }

// The eight groupings of the billings windows.
enum class TBillingsBy {
    Client,
    ClientTask,
    ClientType,
    ClientTypeClient,
    Employee,
    EmployeeClient,
    EmployeeTask,
    Task,
};

// Billed amounts over a date range, one SalesMem row per group, for the
// billings windows and their printout. The client and client-type loads
// read invoices by invoice date (all of an invoice's amounts); the others
// read billed time logs by the day worked (their billed amount only), so the
// two kinds can give different totals for one period. Writes no table.
//
// SalesMem fields: CltName, CltId, EmpName, EmpId, Descr, CltTypeId, TaskId,
// InvAmt, TaxAmt, TotalDue, TimeLogAmt, TimeLogTaxAmt, ExpensesAmt,
// ExpensesTaxAmt and the same seven amounts in the base currency (Cvt...).
// A load writes only the fields of its grouping; the others stay NULL.
// Money fields hold ten-thousandths (Record::money).
//
// A database error raises to the caller; SalesMem then keeps what the load
// had closed before it.
class TSalesDM : public QObject
{
    Q_OBJECT
public:
    // The multi-currency switch decides whether the Cvt fields hold amounts
    // converted at each row's own exchange rate or the plain amounts.
    TSalesDM(db::FolderDatabase &companyDb, bool multiCurrency, QObject *owner = nullptr);

    static QStringList salesFields();

    db::MemTable SalesMem;

    // Each empties SalesMem and fills it with the groups of [from, thru],
    // both days included.
    void LoadClientBillings(QDate from, QDate thru);
    void LoadClientTypeBillings(QDate from, QDate thru);
    void LoadClientTypeClientBillings(QDate from, QDate thru);
    void LoadClientTaskBillings(QDate from, QDate thru);
    void LoadEmployeeTaskBillings(QDate from, QDate thru);
    void LoadEmployeeBillings(QDate from, QDate thru);
    void LoadEmployeeClientBillings(QDate from, QDate thru);
    void LoadTaskBillings(QDate from, QDate thru);
    void Load(TBillingsBy by, QDate from, QDate thru);

private:
    struct Level
    {
        QString nameField;
        QString idField;
    };
    enum class Totals { Invoice, ClientType, TimeLog };
    struct Grouping
    {
        QString select;
        QString dateColumn;
        QString order;
        QVector<Level> levels; // outer first, one or two
        Totals totals;
    };
    void load(const Grouping &g, QDate from, QDate thru);

    db::FolderDatabase &m_companyDb;
    bool m_multiCurrency;
};
