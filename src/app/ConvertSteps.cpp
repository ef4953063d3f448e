/*
 * Declares the nine conversion steps that TConvertDM runs, as data. Each step has its number,
 * name, failure text, the version below which it applies, and its groups of table, index and
 * column changes. Small helpers build each kind of group and step, and buildSteps assembles them
 * in step order. steps() keeps the list as one function-static copy built on first use. Order
 * within a step matters, because tables are ensured before the column groups that may skip them.
 */
#include "app/ConvertDM.h"

#include "app/CreateDM.h"

namespace {

using Kind = ConvertGroup::Kind;

// A Columns group. Any column already present makes runGroup skip the whole group, so columns that
// may exist independently of each other are given groups of their own.
ConvertGroup columns(const char *table, QStringList cols, QStringList assignments = {}, bool skipWhenCreated = false)
{
    ConvertGroup g;
    g.kind = Kind::Columns;
    g.table = QString::fromLatin1(table);
    g.columns = std::move(cols);
    g.assignments = std::move(assignments);
    g.skipWhenCreated = skipWhenCreated;
    return g;
}

// With recreateWhenEmpty true, an existing but empty table is rebuilt with its seed rows; with
// false, the table is rebuilt only when it is missing.
ConvertGroup ensureTable(const char *table, bool recreateWhenEmpty = true)
{
    ConvertGroup g;
    g.kind = Kind::EnsureTable;
    g.table = QString::fromLatin1(table);
    g.recreateWhenEmpty = recreateWhenEmpty;
    return g;
}

ConvertGroup recreateTable(const char *table)
{
    ConvertGroup g;
    g.kind = Kind::RecreateTable;
    g.table = QString::fromLatin1(table);
    return g;
}

// The index name is carried in columns, where runGroup reads it as the first entry.
ConvertGroup index(const char *table, const char *name)
{
    ConvertGroup g;
    g.kind = Kind::Index;
    g.table = QString::fromLatin1(table);
    g.columns = {QString::fromLatin1(name)};
    return g;
}

// An empty failMessage makes runGroup fall back to its per-table text.
ConvertStep step(int number, const char *name, const char *failMessage, DataVersion upTo, QVector<ConvertGroup> groups)
{
    ConvertStep s;
    s.number = number;
    s.name = QString::fromLatin1(name);
    s.failMessage = QString::fromLatin1(failMessage);
    s.upTo = upTo;
    s.groups = std::move(groups);
    return s;
}

// Always valid, so upTo compares by its numbers. For example, v(1, 4, 1) makes a step run for data
// at 1.4.0 but not at 1.4.1.
constexpr DataVersion v(int a, int b, int c)
{
    return DataVersion{a, b, c, true};
}

QVector<ConvertStep> buildSteps()
{
    QVector<ConvertStep> s;
    // Shared column lists: each new currency reference starts at currency 1 with a rate of 1.
    const QStringList idRate{"CurrencyId", "ExchangeRate"};
    const QStringList idRateSet{"CurrencyId = 1", "ExchangeRate = 1"};
    const QStringList billPay{"BillingCurrencyId", "BillingExchangeRate", "PaymentCurrencyId", "PaymentExchangeRate"};
    const QStringList billPaySet{"BillingCurrencyId = 1", "BillingExchangeRate = 1", "PaymentCurrencyId = 1",
                                 "PaymentExchangeRate = 1"};

    // JobName grew to 100 characters: SQLite text has no width, so the new
    // width lives in the registry and is enforced on save.
    s << step(1, "ConvertJobsInvoices", "Could not Convert the Jobs/Invoices (jobs.dat/invoices.dat) Tables", v(1, 0, 9),
              {index("Jobs", "JobName"), columns("Invoices", {"VendorExpensesAmt", "VendorExpensesTaxAmt"})});

    // Marked skipWhenCreated because ensureTable("Currency") earlier in the same step may have
    // just built the table, which then already has these columns.
    ConvertGroup currency = columns("Currency", {"ExchangeRate", "BaseCurrencyFlag"},
                                    // Only the first currency is the base one; the others keep a rate of 1
                                    // until the user enters theirs.
                                    {"ExchangeRate = 1", "BaseCurrencyFlag = CASE WHEN ID = 1 THEN 1 ELSE 0 END"}, true);
    // Defaults is dropped and rebuilt with its seed rows whatever it held. Language is rebuilt
    // only when missing, and the other ensured tables also when empty. The Vendors and VenExps
    // column groups are skipped when this step created those tables.
    s << step(2, "ConvertToVersion110", "Could not Convert the Tables for Version 1.1.0", v(1, 1, 0),
              {ensureTable("Currency"), ensureTable("Vendors"), ensureTable("Language", false), ensureTable("VenExps"),
               recreateTable("Defaults"), currency, index("Currency", "Descr"),
               columns("ArActy", idRate, idRateSet), columns("ArOpen", idRate, idRateSet),
               columns("ArPymt", idRate, idRateSet), columns("BankAcct", {"CurrencyId"}, {"CurrencyId = 1"}),
               columns("Checks", idRate, idRateSet), columns("ChkDedct", idRate, idRateSet),
               columns("Clients", {"DefaultCurrencyId"}, {"DefaultCurrencyId = 1"}),
               columns("Employee", {"DefaultCurrencyId"}, {"DefaultCurrencyId = 1"}),
               columns("Expenses", billPay + QStringList{"MemoCurrencyId", "MemoExchangeRate", "MemoAmt"}, billPaySet),
               columns("Invoices", idRate, idRateSet), columns("Jobs", {"CurrencyId"}, {"CurrencyId = 1"}),
               columns("TimeLog", billPay, billPaySet),
               columns("Vendors", {"DefaultCurrencyId"}, {"DefaultCurrencyId = 1"}, true),
               columns("VenExps", billPay + QStringList{"ExpenseCurrencyId", "ExpenseExchangeRate"}, billPaySet, true)});

    // Steps 3, 4 and 5 share upTo 1.4.0, so any data older than that runs all three, in this
    // order.
    s << step(3, "AddCurrencySymbolAndCleared", "", v(1, 4, 0),
              {columns("Currency", {"CurrencySymbol"}),
               columns("ArPymt", {"Cleared"}, {"Cleared = 0"}), columns("Checks", {"Cleared"}, {"Cleared = 0"})});

    // The invoice type, detail and misc tables are ensured first. Each Invoices column is a group
    // of its own, so a column already present does not stop the rest. DueDate is filled for each
    // row from that row's InvDate.
    s << step(4, "AddInvoiceTypesAndMisc", "", v(1, 4, 0),
              {ensureTable("InvDtl"), ensureTable("InvTypes"), ensureTable("MiscInv"), ensureTable("MiscPay"),
               columns("Invoices", {"MiscAmt"}, {"MiscAmt = 0"}), columns("Invoices", {"MiscTaxAmt"}, {"MiscTaxAmt = 0"}),
               columns("Invoices", {"InvTypeId"}, {"InvTypeId = 0"}), columns("Invoices", {"DueDate"}, {"DueDate = InvDate"}),
               columns("Checks", {"MiscPayAmt"}, {"MiscPayAmt = 0"}), columns("Defaults", {"InvoiceType"}, {"InvoiceType = 0"}),
               columns("Clients", {"DefaultDueDays"}, {"DefaultDueDays = 0"})});

    ConvertGroup jobId = columns("Invoices", {"JobId"}, {"JobId = 0"});
    // FillInvoiceProjects runs inside the JobId group's transaction after JobId = 0 is written, so
    // invoices get their project in the same commit that adds the column.
    jobId.after = [](TConvertDM &dm) { TCreateDM(dm.database()).FillInvoiceProjects(); };
    s << step(5, "AddInvoiceJobId", "", v(1, 4, 0), {jobId});

    QVector<ConvertGroup> codes{
        columns("TaskCode", {"Billable"}, {"Billable = 1"}), columns("TaskCode", {"Rate"}, {"Rate = 0"}),
        columns("TaskCode", {"NonHourly"}, {"NonHourly = 0"}), columns("TaskCode", {"FlatRate"}, {"FlatRate = 0"}),
        columns("TaskCode", {"UseAsDefaultDescr"}, {"UseAsDefaultDescr = 0"}),
        columns("ExpCodes", {"Billable"}, {"Billable = 1"}), columns("ExpCodes", {"Rate"}, {"Rate = 0"}),
        columns("ExpCodes", {"FlatRate"}, {"FlatRate = 0"}), columns("TimeLog", {"NonHourly"}, {"NonHourly = 0"})};
    // Each of the four tables gets the two terms phrase columns as separate groups with no
    // assignment, so no value is written to existing rows.
    for (const char *table : {"Defaults", "Clients", "Jobs", "Invoices"}) {
        codes << columns(table, {"InvoiceTermsPhrase1"});
        codes << columns(table, {"InvoiceTermsPhrase2"});
    }
    s << step(6, "AddCodeBillingColumns", "", v(1, 4, 1), codes);

    s << step(7, "AddInvoiceComments", "", v(1, 5, 0), {ensureTable("InvCmts")});

    // Both flags start cleared on every existing row of the three tables that receive them.
    const QStringList hidden{"NonBillable = 0", "DontShowOnInvoice = 0"};
    // Steps 8 and 9 share upTo 1.6.0. On TimeLog, the four start/stop pairs are in the same group
    // as the two flags, so a NonBillable column that is already present skips all ten columns.
    s << step(8, "AddStartStopColumns", "", v(1, 6, 0),
              {columns("Defaults", {"TrackStartStopTimes", "ShowStartStopTimesOnInvoice"},
                       {"TrackStartStopTimes = 0", "ShowStartStopTimesOnInvoice = 0"}),
               columns("TimeLog",
                       {"NonBillable", "DontShowOnInvoice", "StartTime2", "EndTime2", "StartTime3", "EndTime3", "StartTime4",
                        "EndTime4", "StartTime5", "EndTime5"},
                       hidden),
               columns("Expenses", {"NonBillable", "DontShowOnInvoice"}, hidden),
               columns("VenExps", {"NonBillable", "DontShowOnInvoice"}, hidden)});

    // Every existing Defaults row gets the font name 'Arial'.
    s << step(9, "AddInvoiceFont", "", v(1, 6, 0),
              {columns("Defaults", {"InvoiceFontName"}, {"InvoiceFontName = 'Arial'"})});
    return s;
}

} // namespace

const QVector<ConvertStep> &TConvertDM::steps()
{
    // Built once, on the first call. A function-local static is initialised exactly once even with
    // concurrent callers, and every caller sees the same list.
    static const QVector<ConvertStep> all = buildSteps();
    return all;
}
