#pragma once

#include "platform/db/MemTable.h"
#include "time/AcctContext.h"
#include "views/TimeLogStretches.h"

#include <QDate>
#include <QObject>

#include <algorithm>
#include <functional>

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
// A database error raises to the caller; SalesMem is then empty.
//
// The billed time of a long range is read a stretch of days at a time
// (TimeLogStretches), each stretch summed by the database and the sums
// added up here.
class TSalesDM : public QObject
{
    Q_OBJECT
public:
    // The company's settings, taken anew at every load when they changed
    // since: the multi-currency switch decides whether the Cvt fields hold
    // amounts converted at each row's own exchange rate or the plain amounts.
    TSalesDM(db::FolderDatabase &companyDb, AcctContext context, QObject *owner = nullptr);
    // A switch fixed by hand, for a company whose settings do not change.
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
    // `breathe`, when given, is called between the stretches of days read
    // and every few hundred rows.
    void Load(TBillingsBy by, QDate from, QDate thru, const std::function<void()> &breathe = {});

    // The settings the last load was made with.
    const AcctContext &context() const { return m_ctx; }

    // The days of billed time one statement sums.
    void setDaysPerRead(int days) { m_daysPerRead = std::max(1, days); }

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
        QString order;        // the invoices' order; billed time is put in
                              // its groups' order after it is summed
        QVector<Level> levels; // outer first, one or two
        Totals totals;
    };
    static Grouping groupingOf(TBillingsBy by);
    void loadInvoices(const Grouping &g, QDate from, QDate thru, const std::function<void()> &breathe);
    void loadTimeLogs(const Grouping &g, QDate from, QDate thru, const std::function<void()> &breathe);

    db::FolderDatabase &m_companyDb;
    AcctContext m_ctx;
    int m_daysPerRead = TimeLogDaysPerRead;
};
