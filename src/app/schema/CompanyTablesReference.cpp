/*
 * Defines the client, contact, employee, vendor, code, currency, options, language and version
 * tables of a company data folder. Each builder fills one TableDef through makeTable. Some then
 * set userMajorVersion to 1, and three add a single seed Record with ID 1: the base currency, the
 * Defaults options row and the Version row. The Version row takes its text from
 * companyDataVersion(), which is why CompanySchema.h is included.
 */
#include "app/schema/CompanyTables.h"

#include "app/schema/CompanySchema.h"

namespace companytables {

using db::TableDef;
using enum db::ColType;

TableDef clientsTable()
{
    // LoginPassword is the only column in this group given a fourth value, true, after its width;
    // what that value does is decided where db::ColumnDef is read.
    TableDef t = makeTable(
        "Clients", "Could not create the Clients (clients.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"CltAbbr", Char, 5},
            {"CltName", Char, 40},
            {"Active", Boolean},
            {"Addr1", Char, 40},
            {"Addr2", Char, 40},
            {"Addr3", Char, 40},
            {"Addr4", Char, 40},
            {"Addr5", Char, 40},
            {"CltTypeID", Integer},
            {"PhoneNo", Char, 40},
            {"FaxNo", Char, 40},
            {"EMailAddr", Char, 100},
            {"WebAddr", Char, 100},
            {"ModemNo", Char, 40},
            {"LoginId", Char, 40},
            {"LoginPassword", Char, 40, true},
            {"JobsRequired", Boolean},
            {"PoNumbersRequired", Boolean},
            {"BillingRate", Float},
            {"RoundingFlag", Integer},
            {"InvoiceFormat", Integer},
            {"PrintJobNameOnInvoice", Boolean},
            {"Taxable", Boolean},
            {"TaxExemptNo", Char, 40},
            {"InvComments", Memo},
            {"Comments", Memo},
            {"DefaultCurrencyId", Integer},
            {"DefaultDueDays", Integer},
            {"InvoiceTermsPhrase1", Char, 75},
            {"InvoiceTermsPhrase2", Char, 75},
        },
        {
            {"OriginalID", "OriginalID"},
            {"CltAbbr", "CltAbbr"},
            {"CltName", "CltName"},
            {"CltTypeID", "CltTypeID"},
            {"Active", "Active"},
        });
    return t;
}

// The index pair {"CltId", "CltID"} keeps the column's own spelling second, as ChkDedct's
// deduction index does.
TableDef cltPhoneTable()
{
    TableDef t = makeTable(
        "CltPhone", "Could not create the Clients Phones (cltphone.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"CltID", Integer},
            {"PhoneNo", Char, 40},
        },
        {{"OriginalID", "OriginalID"}, {"CltId", "CltID"}});
    return t;
}

TableDef cltTypesTable()
{
    TableDef t = makeTable(
        "CltTypes", "Could not create the Client Types (clttypes.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"Descr", Char, 25},
        },
        {{"OriginalID", "OriginalID"}, {"Descr", "Descr"}});
    return t;
}

TableDef conPhoneTable()
{
    TableDef t = makeTable(
        "ConPhone", "Could not create the Contacts Phones (conphone.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"ContactId", Integer},
            {"PhoneNo", Char, 40},
        },
        {{"OriginalID", "OriginalID"}, {"ContactId", "ContactId"}});
    return t;
}

// Contacts names its client column ClientID, not CltID as in CltPhone and Jobs, and its index pair
// follows that spelling.
TableDef contactsTable()
{
    TableDef t = makeTable(
        "Contacts", "Could not create the Contacts (contacts.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"ClientID", Integer},
            {"ContactName", Char, 40},
            {"Active", Boolean},
            {"Addr1", Char, 40},
            {"Addr2", Char, 40},
            {"Addr3", Char, 40},
            {"Addr4", Char, 40},
            {"Addr5", Char, 40},
            {"PhoneNo", Char, 40},
            {"FaxNo", Char, 40},
            {"EMailAddr", Char, 100},
            {"WebAddr", Char, 100},
            {"Comments", Memo},
        },
        {
            {"OriginalID", "OriginalID"},
            {"ClientId", "ClientID"},
            {"ContactName", "ContactName"},
            {"Active", "Active"},
        });
    return t;
}

TableDef currencyTable()
{
    TableDef t = makeTable(
        "Currency", "Could not create the Currency (currency.dat) Table",
        {
            {"ID", AutoInc},
            {"Descr", Char, 40},
            {"Symbol", Char, 5},
            {"InvDescr", Char, 40},
            {"ExchangeRate", Float},
            {"BaseCurrencyFlag", Boolean},
            {"CurrencySymbol", Char, 10},
        },
        {{"Descr", "Descr"}});
    t.userMajorVersion = 1;
    // The base currency every new company starts with.
    Record seed;
    // The ID is set explicitly to 1 rather than left for the AutoInc column to fill, so the base
    // currency's row ID is known in advance. Its ExchangeRate is 1.0 and its BaseCurrencyFlag is
    // true.
    seed.setValue("ID", 1);
    seed.setValue("Descr", "U.S. Dollars");
    seed.setValue("Symbol", "USD");
    seed.setValue("InvDescr", "U.S. Dollars");
    seed.setValue("ExchangeRate", 1.0);
    seed.setValue("BaseCurrencyFlag", true);
    seed.setValue("CurrencySymbol", QString(""));
    // Each element of seedRows is one row; Currency has exactly one.
    t.seedRows = {seed};
    return t;
}

TableDef defaultsTable()
{
    // Defaults passes no index and holds one seeded row with ID 1.
    TableDef t = makeTable(
        "Defaults", "Could not create the Defaults (defaults.dat) Table",
        {
            {"ID", AutoInc},
            {"MultiCurrencyFlag", Boolean},
            {"InvoiceType", Integer},
            {"InvoiceTermsPhrase1", Char, 75},
            {"InvoiceTermsPhrase2", Char, 75},
            {"TrackStartStopTimes", Boolean},
            {"ShowStartStopTimesOnInvoice", Boolean},
            {"InvoiceFontName", Char, 128},
        },
        {});
    t.userMajorVersion = 1;
    // The single options row.
    Record seed;
    seed.setValue("ID", 1);
    seed.setValue("MultiCurrencyFlag", false);
    seed.setValue("InvoiceType", 0);
    seed.setValue("InvoiceTermsPhrase1", "ALL Invoices are due upon Receipt");
    seed.setValue("InvoiceTermsPhrase2", "Thank you for your business !!");
    seed.setValue("TrackStartStopTimes", false);
    seed.setValue("ShowStartStopTimesOnInvoice", false);
    seed.setValue("InvoiceFontName", "Arial");
    t.seedRows = {seed};
    return t;
}

// Employee and Vendors have the same columns, except EmpName versus VenName, but only Vendors sets
// userMajorVersion to 1.
TableDef employeeTable()
{
    TableDef t = makeTable(
        "Employee", "Could not create the Employees (employee.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"Initials", Char, 3},
            {"EmpName", Char, 40},
            {"Active", Boolean},
            {"Addr1", Char, 40},
            {"Addr2", Char, 40},
            {"Addr3", Char, 40},
            {"Addr4", Char, 40},
            {"Addr5", Char, 40},
            {"PhoneNo", Char, 40},
            {"PhoneNo2", Char, 40},
            {"PhoneNo3", Char, 40},
            {"FaxNo", Char, 40},
            {"CellNo", Char, 40},
            {"BeeperNo", Char, 40},
            {"EMailAddr", Char, 100},
            {"HourlyRate", Float},
            {"RoundingFlag", Integer},
            {"Comments", Memo},
            {"DefaultCurrencyId", Integer},
        },
        {{"OriginalID", "OriginalID"}, {"Initials", "Initials"}, {"EmpName", "EmpName"}});
    return t;
}

// Taxable is a one-character Char here and in TaskCode, while Billable and FlatRate are Boolean.
// Both tables index Descr and Abbr, and TaskCode adds the NonHourly and UseAsDefaultDescr columns.
TableDef expCodesTable()
{
    TableDef t = makeTable(
        "ExpCodes", "Could not create the Expense Codes (expcodes.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"Abbr", Char, 5},
            {"Descr", Char, 25},
            {"Taxable", Char, 1},
            {"Billable", Boolean},
            {"Rate", Float},
            {"FlatRate", Boolean},
        },
        {{"OriginalID", "OriginalID"}, {"Descr", "Descr"}, {"Abbr", "Abbr"}});
    return t;
}

// Jobs indexes its client column through the pair {"CltId", "CltID"} and also indexes Closed, so
// open and closed jobs can be told apart by index.
TableDef jobsTable()
{
    TableDef t = makeTable(
        "Jobs", "Could not create the Jobs (jobs.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"CltID", Integer},
            {"JobName", Char, 100},
            {"Descr", Memo},
            {"RequestedBy", Char, 40},
            {"AuthorizedBy", Char, 40},
            {"CustomerPoNo", Char, 10},
            {"RequestDate", Date},
            {"StartDate", Date},
            {"CompletionDate", Date},
            {"FlatRate", Boolean},
            {"NoHours", Float},
            {"BillingRate", Float},
            {"BillingAmt", Money},
            {"ExpenseAmt", Money},
            {"InvComments", Memo},
            {"Comments", Memo},
            {"Closed", Boolean},
            {"CurrencyId", Integer},
            {"InvoiceTermsPhrase1", Char, 75},
            {"InvoiceTermsPhrase2", Char, 75},
        },
        {
            {"OriginalID", "OriginalID"},
            {"CltId", "CltID"},
            {"JobName", "JobName"},
            {"Closed", "Closed"},
        });
    return t;
}

// Language has the same eight columns as the catalog's LanTempl table, with no index in either
// table and user major version 1 in both.
TableDef languageTable()
{
    TableDef t = makeTable(
        "Language", "Could not create the Languages (language.dat) Table",
        {
            {"ID", AutoInc},
            {"LanguageId", Integer},
            {"Language", Char, 32},
            {"LabelId", Integer},
            {"Label", Char, 32},
            {"LabelDescr", Char, 32},
            {"Caption", Char, 32},
            {"MaxWidth", Integer},
        },
        {});
    t.userMajorVersion = 1;
    return t;
}

// TaskCode is ExpCodes' column list plus NonHourly and UseAsDefaultDescr, with the same three
// indexes.
TableDef taskCodeTable()
{
    TableDef t = makeTable(
        "TaskCode", "Could not create the Task Codes (taskcode.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"Abbr", Char, 5},
            {"Descr", Char, 25},
            {"Taxable", Char, 1},
            {"Billable", Boolean},
            {"Rate", Float},
            {"NonHourly", Boolean},
            {"FlatRate", Boolean},
            {"UseAsDefaultDescr", Boolean},
        },
        {{"OriginalID", "OriginalID"}, {"Descr", "Descr"}, {"Abbr", "Abbr"}});
    return t;
}

// Vendors is the one table in this people group with userMajorVersion 1; Employee keeps the
// TableDef default.
TableDef vendorsTable()
{
    TableDef t = makeTable(
        "Vendors", "Could not create the Vendors (vendors.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"Initials", Char, 3},
            {"VenName", Char, 40},
            {"Active", Boolean},
            {"Addr1", Char, 40},
            {"Addr2", Char, 40},
            {"Addr3", Char, 40},
            {"Addr4", Char, 40},
            {"Addr5", Char, 40},
            {"PhoneNo", Char, 40},
            {"PhoneNo2", Char, 40},
            {"PhoneNo3", Char, 40},
            {"FaxNo", Char, 40},
            {"CellNo", Char, 40},
            {"BeeperNo", Char, 40},
            {"EMailAddr", Char, 100},
            {"HourlyRate", Float},
            {"RoundingFlag", Integer},
            {"Comments", Memo},
            {"DefaultCurrencyId", Integer},
        },
        {{"OriginalID", "OriginalID"}, {"Initials", "Initials"}, {"VenName", "VenName"}});
    t.userMajorVersion = 1;
    return t;
}

TableDef versionTable()
{
    TableDef t = makeTable(
        "Version", "Could not create the Version (version.dat) Table",
        {
            {"ID", AutoInc},
            {"VersionNo", Char, 10},
        },
        {});
    t.userMajorVersion = 1;
    Record seed;
    seed.setValue("ID", 1);
    // With the current companyDataVersion(), a new data folder's Version row reads 1.7.0.
    // VersionNo is declared with width 10, which the returned string has to fit.
    seed.setValue("VersionNo", companyDataVersion());
    t.seedRows = {seed};
    return t;
}

} // namespace companytables
