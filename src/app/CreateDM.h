#pragma once

#include <QString>

namespace db {
class Database;
class FolderDatabase;
} // namespace db

// Builds the company tables in the data folder the company database is
// connected to. Each create operation drops its table when it exists and
// builds it again empty, with its seed rows; a failure raises AppError with
// that table's own message and leaves the table as it was before the call.
class TCreateDM
{
public:
    explicit TCreateDM(db::FolderDatabase &database);

    void CreateArActyTable();
    void CreateArOpenTable();
    void CreateArPymtTable();
    void CreateBankAcctTable();
    void CreateChecksTable();
    void CreateChkDedctTable();
    void CreateClientsTable();
    void CreateCltPhoneTable();
    void CreateCltTypesTable();
    void CreateConPhoneTable();
    void CreateContactsTable();
    void CreateCurrencyTable();
    void CreateDeductsTable();
    void CreateDefaultsTable();
    void CreateEmployeeTable();
    void CreateExpCodesTable();
    void CreateExpensesTable();
    void CreateInvCmtsTable();
    void CreateInvDtlTable();
    void CreateInvoicesTable();
    void CreateInvTypesTable();
    void CreateJobsTable();
    void CreateLanguageTable();
    void CreateMiscInvTable();
    void CreateMiscPayTable();
    void CreateNextNumsTable();
    void CreateTaskCodeTable();
    void CreateTimeLogTable();
    void CreateVendorsTable();
    void CreateVenExpsTable();
    void CreateVersionTable();

    // Every table of a company, in creation order; stops at the first failure.
    void CreateAllTables();

    db::FolderDatabase &database() const { return m_database; }

private:
    void createTable(const QString &name);

    db::FolderDatabase &m_database;
};
