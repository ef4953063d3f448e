/*
 * Declares the table builders and their shared makeTable helper; each builder returns one company
 * table definition by value. The headings group the builders by subject, while companySchema()
 * adds them in name order.
 */
#pragma once

#include "platform/db/Schema.h"

// Builders of the single table definitions that companySchema() gathers.
namespace companytables {

// Copies the two strings as Latin-1 and moves the column and index lists into the definition it
// returns; it sets neither userMajorVersion nor seedRows, so callers set those afterwards.
db::TableDef makeTable(const char *name, const char *createFailMessage, QVector<db::ColumnDef> columns,
                       QVector<db::IndexDef> indexes);

// Receivables, checks and invoices
db::TableDef arActyTable();
db::TableDef arOpenTable();
db::TableDef arPymtTable();
db::TableDef bankAcctTable();
db::TableDef checksTable();
db::TableDef chkDedctTable();
db::TableDef deductsTable();
db::TableDef invoicesTable();
db::TableDef invCmtsTable();
db::TableDef invDtlTable();
db::TableDef invTypesTable();
db::TableDef miscInvTable();
db::TableDef miscPayTable();
db::TableDef nextNumsTable();

// Reference data and company options
db::TableDef clientsTable();
db::TableDef cltPhoneTable();
db::TableDef cltTypesTable();
db::TableDef conPhoneTable();
db::TableDef contactsTable();
db::TableDef currencyTable();
db::TableDef defaultsTable();
db::TableDef employeeTable();
db::TableDef expCodesTable();
db::TableDef jobsTable();
db::TableDef languageTable();
db::TableDef taskCodeTable();
db::TableDef vendorsTable();
db::TableDef versionTable();

// Billable work
db::TableDef expensesTable();
db::TableDef timeLogTable();
db::TableDef venExpsTable();

} // namespace companytables
