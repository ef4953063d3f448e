/*
 * Defines the receivables, check, deduction and invoice tables of a company data folder. Each
 * builder calls makeTable with the table name, the message used when the table cannot be created,
 * the columns in order and the index list. The invoice group and the two misc tables then set
 * userMajorVersion to 1, and the rest keep the TableDef default. None of these tables has seed
 * rows, and the builders share no state, so they can be called in any order.
 */
#include "app/schema/CompanyTables.h"

namespace companytables {

using db::TableDef;
using enum db::ColType;

// Columns are written as name and type, and Char columns add a width, here 10 for DocNo and
// ApplyToNo; in every table AutoInc is used only for ID.
TableDef arActyTable()
{
    TableDef t = makeTable(
        "ArActy", "Could not create the A/R Activity (aracty.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"ArPaymentID", Integer},
            {"CltID", Integer},
            {"BankID", Integer},
            {"TransDate", Date},
            {"TypeTrans", Integer},
            {"DocNo", Char, 10},
            {"ApplyToNo", Char, 10},
            {"ApplyToID", Integer},
            {"ApplyToType", Integer},
            {"Amt", Money},
            {"DueDate", Date},
            {"CashAmt", Money},
            {"DiscAmt", Money},
            {"AdjAmt", Money},
            {"AdjComments", Memo},
            {"Comments", Memo},
            {"CurrencyId", Integer},
            {"ExchangeRate", Float},
        },
        {
            {"OriginalID", "OriginalID"},
            {"ArPaymentID", "ArPaymentID"},
            {"CltID", "CltID"},
            {"TransDate", "TransDate"},
            {"ApplyToID", "ApplyToID"},
            {"BankID", "BankID"},
        });
    return t;
}

// ArOpen repeats ArActy's columns and its six indexes one for one, adding only Balance after Amt,
// so the two lists differ only there.
TableDef arOpenTable()
{
    TableDef t = makeTable(
        "ArOpen", "Could not create the A/R Unpaid (aropen.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"ArPaymentID", Integer},
            {"CltID", Integer},
            {"BankID", Integer},
            {"TransDate", Date},
            {"TypeTrans", Integer},
            {"DocNo", Char, 10},
            {"ApplyToNo", Char, 10},
            {"ApplyToID", Integer},
            {"ApplyToType", Integer},
            {"Amt", Money},
            {"Balance", Money},
            {"DueDate", Date},
            {"CashAmt", Money},
            {"DiscAmt", Money},
            {"AdjAmt", Money},
            {"AdjComments", Memo},
            {"Comments", Memo},
            {"CurrencyId", Integer},
            {"ExchangeRate", Float},
        },
        {
            {"OriginalID", "OriginalID"},
            {"ArPaymentID", "ArPaymentID"},
            {"CltID", "CltID"},
            {"TransDate", "TransDate"},
            {"ApplyToID", "ApplyToID"},
            {"BankID", "BankID"},
        });
    return t;
}

// ArPymt spells BankId and CltId with a lower-case d, unlike the BankID and CltID of ArActy and
// ArOpen, and its three indexes use the same spelling.
TableDef arPymtTable()
{
    TableDef t = makeTable(
        "ArPymt", "Could not create the A/R Payments (arpymt.dat) Table",
        {
            {"ID", AutoInc},
            {"BankId", Integer},
            {"TransDate", Date},
            {"CltId", Integer},
            {"CheckNo", Char, 10},
            {"Amt", Money},
            {"Voided", Boolean},
            {"Comments", Memo},
            {"CurrencyId", Integer},
            {"ExchangeRate", Float},
            {"Cleared", Boolean},
        },
        {{"BankId", "BankId"}, {"TransDate", "TransDate"}, {"CltId", "CltId"}});
    return t;
}

// BankAcct has four columns and is indexed on AcctName as well as OriginalID.
TableDef bankAcctTable()
{
    TableDef t = makeTable(
        "BankAcct", "Could not create the Bank Accounts (bankacct.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"AcctName", Char, 40},
            {"CurrencyId", Integer},
        },
        {{"OriginalID", "OriginalID"}, {"AcctName", "AcctName"}});
    return t;
}

// Checks declares CheckNo as an Integer, while ArPymt declares its CheckNo as a Char of width 10.
TableDef checksTable()
{
    TableDef t = makeTable(
        "Checks", "Could not create the Checks (checks.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"BankID", Integer},
            {"CheckNo", Integer},
            {"CheckDate", Date},
            {"EmpID", Integer},
            {"Payee", Char, 40},
            {"TypeCheck", Integer},
            {"Descr", Memo},
            {"CheckAmt", Money},
            {"TimeLogAmt", Money},
            {"ExpensesAmt", Money},
            {"MiscAmt", Money},
            {"DeductAmts", Money},
            {"Voided", Boolean},
            {"VoidDate", Date},
            {"Comments", Memo},
            {"CurrencyId", Integer},
            {"ExchangeRate", Float},
            {"Cleared", Boolean},
            {"MiscPayAmt", Money},
        },
        {
            {"OriginalID", "OriginalID"},
            {"BankID", "BankID"},
            {"CheckNo", "CheckNo"},
            {"CheckDate", "CheckDate"},
            {"EmpID", "EmpID"},
        });
    return t;
}

TableDef chkDedctTable()
{
    // In the pair {"DeductId", "DeductID"} the second name matches the column as declared and the
    // first differs only in letter case; CltPhone, Contacts and Jobs have pairs of the same shape.
    TableDef t = makeTable(
        "ChkDedct", "Could not create the Check Deductions (chkdedct.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"ChkId", Integer},
            {"DeductID", Integer},
            {"Descr", Char, 40},
            {"Amt", Money},
            {"CurrencyId", Integer},
            {"ExchangeRate", Float},
        },
        {{"OriginalID", "OriginalID"}, {"ChkId", "ChkId"}, {"DeductId", "DeductID"}});
    return t;
}

TableDef deductsTable()
{
    TableDef t = makeTable(
        "Deducts", "Could not create the Employee Deductions (deducts.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"Descr", Char, 40},
        },
        {{"OriginalID", "OriginalID"}, {"Descr", "Descr"}});
    return t;
}

// InvoiceTermsPhrase1 and 2 have width 75, as they do in Clients, Jobs and Defaults.
TableDef invoicesTable()
{
    TableDef t = makeTable(
        "Invoices", "Could not create the Invoices (invoices.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"InvNo", Integer},
            {"InvDate", Date},
            {"TypeInvoice", Integer},
            {"CltId", Integer},
            {"TimeLogAmt", Money},
            {"TimeLogTaxAmt", Money},
            {"ExpensesAmt", Money},
            {"ExpensesTaxAmt", Money},
            {"InvAmt", Money},
            {"TaxAmt", Money},
            {"DepositAmt", Money},
            {"Balance", Money},
            {"FlatRate", Boolean},
            {"Voided", Boolean},
            {"VoidDate", Date},
            {"InvCmts", Memo},
            {"Comments", Memo},
            {"VendorExpensesAmt", Money},
            {"VendorExpensesTaxAmt", Money},
            {"CurrencyId", Integer},
            {"ExchangeRate", Float},
            {"MiscAmt", Money},
            {"MiscTaxAmt", Money},
            {"InvTypeId", Integer},
            {"DueDate", Date},
            {"JobId", Integer},
            {"InvoiceTermsPhrase1", Char, 75},
            {"InvoiceTermsPhrase2", Char, 75},
        },
        {
            {"OriginalID", "OriginalID"},
            {"InvNo", "InvNo"},
            {"CltId", "CltId"},
            {"InvDate", "InvDate"},
            {"Voided", "Voided"},
        });
    // Set after makeTable because makeTable takes no version; every table in this group that has a
    // version sets it this way.
    t.userMajorVersion = 1;
    return t;
}

// InvCmts has no OriginalID column, and its only index is on InvId; JobId is not indexed.
TableDef invCmtsTable()
{
    TableDef t = makeTable(
        "InvCmts", "Could not create the Invoices Comments (invcmts.dat) Table",
        {
            {"ID", AutoInc},
            {"InvId", Integer},
            {"JobId", Integer},
            {"Comments", Memo},
        },
        {{"InvId", "InvId"}});
    t.userMajorVersion = 1;
    return t;
}

// InvDtl is indexed only on InvID; LogID and JobID have no index.
TableDef invDtlTable()
{
    TableDef t = makeTable(
        "InvDtl", "Could not create the Invoices Detail (invdtl.dat) Table",
        {
            {"ID", AutoInc},
            {"InvID", Integer},
            {"LogID", Integer},
            {"LineNo", Integer},
            {"SortSeq", Integer},
            {"JobID", Integer},
            {"TypeRecord", Integer},
            {"Descr", Memo},
            {"AmtBilled", Money},
            {"TaxAmtBilled", Float},
        },
        {{"InvID", "InvID"}});
    t.userMajorVersion = 1;
    return t;
}

// InvoiceType here is a Char of width 2, while the Defaults table declares its InvoiceType as an
// Integer.
TableDef invTypesTable()
{
    TableDef t = makeTable(
        "InvTypes", "Could not create the Invoice Types (invtypes.dat) Table",
        {
            {"ID", AutoInc},
            {"InvoiceType", Char, 2},
            {"InvoiceDescr", Char, 50},
        },
        {{"InvoiceType", "InvoiceType"}});
    t.userMajorVersion = 1;
    return t;
}

// MiscInv and MiscPay have no OriginalID column, unlike most tables here. They index their Billed
// and Paid flags next to their client, job, employee and link IDs.
TableDef miscInvTable()
{
    TableDef t = makeTable(
        "MiscInv", "Could not create the Misc. Invoice Detail (miscinv.dat) Table",
        {
            {"ID", AutoInc},
            {"CltId", Integer},
            {"JobId", Integer},
            {"InvDate", Date},
            {"Descr", Memo},
            {"Taxable", Boolean},
            {"AmtBilled", Money},
            {"TaxAmtBilled", Money},
            {"InvId", Integer},
            {"PrintOnInvoice", Boolean},
            {"DateBilled", Date},
            {"Billed", Boolean},
            {"Comments", Memo},
            {"BillingCurrencyId", Integer},
            {"BillingExchangeRate", Float},
        },
        {{"CltId", "CltId"}, {"JobId", "JobId"}, {"InvId", "InvId"}, {"Billed", "Billed"}});
    t.userMajorVersion = 1;
    return t;
}

// PaymentCurrencyId and PaymentExchangeRate mirror MiscInv's BillingCurrencyId and
// BillingExchangeRate.
TableDef miscPayTable()
{
    TableDef t = makeTable(
        "MiscPay", "Could not create the Misc. Payments Detail (miscpay.dat) Table",
        {
            {"ID", AutoInc},
            {"EmpId", Integer},
            {"PayDate", Date},
            {"Descr", Memo},
            {"EmpAmtPaid", Money},
            {"CheckID", Integer},
            {"DatePaid", Date},
            {"Paid", Boolean},
            {"Comments", Memo},
            {"PaymentCurrencyId", Integer},
            {"PaymentExchangeRate", Float},
        },
        {{"EmpId", "EmpId"}, {"Paid", "Paid"}, {"CheckID", "CheckID"}});
    t.userMajorVersion = 1;
    return t;
}

// NextNums passes an empty index list and sets no user major version, so it keeps the TableDef
// default.
TableDef nextNumsTable()
{
    TableDef t = makeTable(
        "NextNums", "Could not create the Next Invoice Number (nextnums.dat) Table",
        {
            {"ID", AutoInc},
            {"OriginalID", Integer},
            {"NextInvNo", Integer},
        },
        {});
    return t;
}

} // namespace companytables
