/*
 * Builds company tables from the registry. Each named create method passes its table name to
 * createTable, which replaces the table with an empty one and inserts the registry's seed rows
 * when there are any. Errors become AppError carrying the table's own failure text, with the
 * engine's words appended only for causes the user can act on.
 */
#include "app/CreateDM.h"

#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"

TCreateDM::TCreateDM(db::FolderDatabase &database) : m_database(database)
{
}

// For example, a Disk error while creating a table yields the table's text, a line break, then the
// engine message. AlreadyExists or Other yields the table's text alone.
QString TCreateDM::createFailure(const QString &ownText, const DbError &e)
{
    // The user gets the program's message for the table, not the engine's;
    // a server's refusal or absence, or a full or failing disk, is said
    // besides, with what to do about it.
    switch (e.cause()) {
    case DbError::Cause::NoPrivilege:
    case DbError::Cause::Unreachable:
    case DbError::Cause::ConnectionLimit:
    case DbError::Cause::Busy:
    case DbError::Cause::Damaged:
    case DbError::Cause::Disk: return ownText + QStringLiteral("\r\n") + e.message();
    case DbError::Cause::AlreadyExists:
    case DbError::Cause::Other: break;
    }
    return ownText;
}

void TCreateDM::createTable(const QString &name)
{
    // Looked up before the try, so an error for a name missing from the registry is not turned
    // into a table failure message.
    const db::TableDef &table = companySchema().require(name);
    try {
        db::Database &database = m_database.db();
        // A table is either rebuilt whole, seed rows included, or left
        // exactly as it was: without seed rows the rebuild is one write of
        // its own, else one transaction.
        if (table.seedRows.isEmpty()) {
            database.replaceTable(table);
        } else {
            db::Transaction tx(database);
            database.replaceTable(table);
            database.insertRows(table.name, table.seedRows);
            tx.commit();
        }
    } catch (const DbError &e) {
        // A DbError carries a cause, so it goes through createFailure. Any other standard
        // exception gives only the table's own text.
        throw AppError(createFailure(table.createFailMessage, e));
    } catch (const std::exception &) {
        throw AppError(table.createFailMessage);
    }
}

// Version comes last. An exception from any create propagates at once, so tables after a failing
// one are not built, while those before it stay built.
void TCreateDM::CreateAllTables()
{
    CreateArActyTable();
    CreateArOpenTable();
    CreateArPymtTable();
    CreateBankAcctTable();
    CreateChecksTable();
    CreateChkDedctTable();
    CreateClientsTable();
    CreateCltPhoneTable();
    CreateCltTypesTable();
    CreateConPhoneTable();
    CreateContactsTable();
    CreateCurrencyTable();
    CreateDeductsTable();
    CreateDefaultsTable();
    CreateEmployeeTable();
    CreateExpCodesTable();
    CreateExpensesTable();
    CreateInvCmtsTable();
    CreateInvDtlTable();
    CreateInvoicesTable();
    CreateInvTypesTable();
    CreateJobsTable();
    CreateLanguageTable();
    CreateMiscInvTable();
    CreateMiscPayTable();
    CreateNextNumsTable();
    CreateTaskCodeTable();
    CreateTimeLogTable();
    CreateVendorsTable();
    CreateVenExpsTable();
    CreateVersionTable();
}

// Each named create passes its registry name to createTable, and that name must match a registry
// entry.
void TCreateDM::CreateArActyTable()
{
    createTable(QStringLiteral("ArActy"));
}

void TCreateDM::CreateArOpenTable()
{
    createTable(QStringLiteral("ArOpen"));
}

void TCreateDM::CreateArPymtTable()
{
    createTable(QStringLiteral("ArPymt"));
}

void TCreateDM::CreateBankAcctTable()
{
    createTable(QStringLiteral("BankAcct"));
}

void TCreateDM::CreateChecksTable()
{
    createTable(QStringLiteral("Checks"));
}

void TCreateDM::CreateChkDedctTable()
{
    createTable(QStringLiteral("ChkDedct"));
}

void TCreateDM::CreateClientsTable()
{
    createTable(QStringLiteral("Clients"));
}

void TCreateDM::CreateCltPhoneTable()
{
    createTable(QStringLiteral("CltPhone"));
}

void TCreateDM::CreateCltTypesTable()
{
    createTable(QStringLiteral("CltTypes"));
}

void TCreateDM::CreateConPhoneTable()
{
    createTable(QStringLiteral("ConPhone"));
}

void TCreateDM::CreateContactsTable()
{
    createTable(QStringLiteral("Contacts"));
}

void TCreateDM::CreateCurrencyTable()
{
    createTable(QStringLiteral("Currency"));
}

void TCreateDM::CreateDeductsTable()
{
    createTable(QStringLiteral("Deducts"));
}

void TCreateDM::CreateDefaultsTable()
{
    createTable(QStringLiteral("Defaults"));
}

void TCreateDM::CreateEmployeeTable()
{
    createTable(QStringLiteral("Employee"));
}

void TCreateDM::CreateExpCodesTable()
{
    createTable(QStringLiteral("ExpCodes"));
}

void TCreateDM::CreateExpensesTable()
{
    createTable(QStringLiteral("Expenses"));
}

void TCreateDM::CreateInvCmtsTable()
{
    createTable(QStringLiteral("InvCmts"));
}

void TCreateDM::CreateInvDtlTable()
{
    createTable(QStringLiteral("InvDtl"));
}

void TCreateDM::CreateInvoicesTable()
{
    createTable(QStringLiteral("Invoices"));
}

void TCreateDM::CreateInvTypesTable()
{
    createTable(QStringLiteral("InvTypes"));
}

void TCreateDM::CreateJobsTable()
{
    createTable(QStringLiteral("Jobs"));
}

void TCreateDM::CreateLanguageTable()
{
    createTable(QStringLiteral("Language"));
}

void TCreateDM::CreateMiscInvTable()
{
    createTable(QStringLiteral("MiscInv"));
}

void TCreateDM::CreateMiscPayTable()
{
    createTable(QStringLiteral("MiscPay"));
}

void TCreateDM::CreateNextNumsTable()
{
    createTable(QStringLiteral("NextNums"));
}

void TCreateDM::CreateTaskCodeTable()
{
    createTable(QStringLiteral("TaskCode"));
}

void TCreateDM::CreateTimeLogTable()
{
    createTable(QStringLiteral("TimeLog"));
}

void TCreateDM::CreateVendorsTable()
{
    createTable(QStringLiteral("Vendors"));
}

void TCreateDM::CreateVenExpsTable()
{
    createTable(QStringLiteral("VenExps"));
}

void TCreateDM::CreateVersionTable()
{
    createTable(QStringLiteral("Version"));
}
