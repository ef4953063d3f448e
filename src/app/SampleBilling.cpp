/*
 * Builds the sample billing history as Record vectors: time logs, employee and vendor expenses,
 * invoices, receivables activity, open receivables, payments and the next invoice number. Rows are
 * assembled with row(), amount(), extend() and money(), so each extended amount is quantity times
 * rate rounded to cents. The figures are kept consistent by hand: each invoice total in kInvoices
 * equals the billed logs and expenses carrying that invoice id, and arActy, arOpen and arPymt all
 * read the same kInvoices and kChecks entries so document numbers, clients and amounts line up.
 * Nothing here writes to a database.
 */
#include "app/SampleData.h"
#include "platform/core/Money.h"

#include "platform/db/Record.h"

#include <QDate>

namespace sampledata {

namespace {

// The sample's billed time logs carry this billed date, whatever their
// invoice's date.
const QDate kTimeBilledDate(2008, 10, 8);
// Invoices 5008 to 5010 and the expenses billed on them.
const QDate kInvoiceDate(2008, 12, 22);

constexpr int kNoInvoice = 0;    // unbilled, InvID 0
constexpr int kNullInvoice = -1; // unbilled, InvID never set

// One time log before it is expanded; emp, clt, job and task are ids of the sample employees,
// clients, projects and task codes.
struct LogSeed
{
    int id;
    QDate date;
    int emp;
    int clt;
    int job;
    int task;
    double hours;
    double rate;
    double empRate;
    int invoice; // invoice ID, kNoInvoice or kNullInvoice
    const char *descr;
};

// Hours, rates and amounts are copied unchanged into both the entered and the billed columns, and
// likewise into the employee and paid columns, so each row looks already billed and paid at its
// entered figures.
Record timeLog(const LogSeed &s)
{
    // Only a positive invoice id counts as billed; kNoInvoice and kNullInvoice both give Billed
    // false and a null DateBilled.
    const bool billed = s.invoice > 0;
    // Task 14 pays the employee nothing: empHours drops to 0, so EmpAmt is 0 whatever empRate is,
    // while billing still uses the full hours, e.g. log 36 bills 1.0 × 500 = 500.00 and pays 0.00.
    const bool monthly = s.task == 14; // the flat, non-hourly "Monthly Support" unit
    // Rounded to cents, e.g. log 1: 2.5 × 80 = 200.00.
    const Money amt = extend(s.hours, s.rate);
    const double empHours = monthly ? 0.0 : s.hours;
    const Money empAmt = extend(empHours, s.empRate);
    return row({
        {"ID", s.id},
        {"EmpID", s.emp},
        {"CltID", s.clt},
        {"JobID", s.job},
        {"TaskID", s.task},
        {"LogDate", s.date},
        {"Descr", s.descr},
        {"Taxable", false},
        {"NoHours", s.hours},
        {"RoundingFlag", 4},
        {"BillingRate", s.rate},
        {"BillingAmt", money(amt)},
        {"BillingTaxRate", 0.0},
        {"BillingTaxAmt", money(Money())},
        {"NoHoursBilled", s.hours},
        {"RateBilled", s.rate},
        {"AmtBilled", money(amt)},
        {"TaxRateBilled", 0.0},
        {"TaxAmtBilled", money(Money())},
        {"FlatRate", monthly},
        {"InvID", s.invoice == kNullInvoice ? QVariant() : QVariant(s.invoice)},
        {"PrintOnInvoice", true},
        {"DateBilled", billed ? QVariant(kTimeBilledDate) : QVariant()},
        {"Billed", billed},
        {"EmpNoHours", empHours},
        {"EmpRoundingFlag", -1},
        {"EmpRate", s.empRate},
        {"EmpAmt", money(empAmt)},
        {"EmpHoursPaid", empHours},
        {"EmpRatePaid", s.empRate},
        {"EmpAmtPaid", money(empAmt)},
        {"FlatRatePaid", false},
        {"Paid", false},
        {"BillingCurrencyId", 1},
        {"BillingExchangeRate", 1.0},
        {"PaymentCurrencyId", 1},
        {"PaymentExchangeRate", 1.0},
        {"NonHourly", monthly},
    });
}

} // namespace

// Returns one row per seed in array order; the ids are not consecutive.
QVector<Record> timeLogs()
{
    using D = QDate;
    // Short aliases keep the seed table readable.
    const int U = kNoInvoice;
    const int N = kNullInvoice;
    // Invoice 2 (project 3 at 80): 1, 5, 11, 16, 20, 25. Invoice 3 (project 1
    // at 75): 3, 8, 13, 18, 22, 27. Invoice 4 (project 8 at 80): 2, 7, 14, 21.
    // Invoice 1: the monthly support unit, 36.
    const LogSeed seeds[] = {
        {1, D(2008, 11, 3), 1, 1, 3, 6, 2.5, 80, 40, 2, "Reviewed the order workflow with the counter staff."},
        {2, D(2008, 11, 4), 2, 5, 8, 1, 4.25, 80, 35, 4, "Press calendar grid and job drag and drop."},
        {3, D(2008, 11, 5), 1, 1, 1, 2, 4.0, 75, 40, 3, "Designed the stock and reorder tables."},
        {4, D(2008, 11, 6), 2, 2, 6, 7, 1.5, 100, 35, U, "Planning meeting for the server replacement."},
        {5, D(2008, 11, 7), 1, 1, 3, 1, 3.0, 80, 40, 2, "Contractor login and account pages."},
        {6, D(2008, 11, 10), 2, 3, 0, 3, 1.25, 110, 35, U, "Restored the quoting spreadsheet from backup."},
        {7, D(2008, 11, 11), 1, 5, 8, 1, 3.5, 80, 40, 4, "Bindery queue and press capacity check."},
        {8, D(2008, 11, 12), 1, 1, 1, 1, 3.25, 75, 40, 3, "Item maintenance screen."},
        {9, D(2008, 11, 13), 2, 4, 4, 5, 0.75, 70, 35, U, "Downloaded the test purchase orders."},
        {11, D(2008, 11, 17), 1, 1, 3, 1, 2.75, 80, 40, 2, "Order entry with price lookup."},
        {12, D(2008, 11, 18), 2, 2, 6, 6, 2.0, 100, 35, U, "Inventory of workstations and licences."},
        {13, D(2008, 11, 19), 1, 1, 1, 11, 2.5, 75, 40, 3, "Fixed rounding of reorder quantities."},
        {14, D(2008, 11, 20), 2, 5, 8, 12, 5.0, 80, 35, 4, "User guide for the scheduling board."},
        {16, D(2008, 11, 24), 1, 1, 3, 11, 2.25, 80, 40, 2, "Order status page showed yesterday's orders."},
        {17, D(2008, 11, 25), 2, 3, 0, 10, 2.0, 110, 45, U, "Evening call: office server would not start."},
        {18, D(2008, 11, 26), 1, 1, 1, 1, 3.75, 75, 40, 3, "Supplier reorder report."},
        {19, D(2008, 12, 1), 2, 4, 4, 9, 0.5, 70, 35, U, "Uploaded the first test invoices."},
        {20, D(2008, 12, 2), 1, 1, 3, 8, 3.5, 80, 40, 2, "Drove to Port Alden for the contractor pilot."},
        {21, D(2008, 12, 3), 2, 5, 8, 7, 3.0, 80, 35, 4, "Walk-through of the board with the press room."},
        {22, D(2008, 12, 4), 1, 1, 1, 7, 3.0, 75, 40, 3, "On site: inventory screens with Tom."},
        {23, D(2008, 12, 5), 2, 2, 6, 1, 3.5, 100, 35, U, "Scripts to move client files to the new server."},
        {24, D(2008, 12, 8), 1, 5, 5, 6, 2.25, 95, 40, U, "Cost categories and estimate layout."},
        {25, D(2008, 12, 9), 1, 1, 3, 12, 1.5, 80, 40, 2, "Ordering instructions for contractors."},
        {26, D(2008, 12, 10), 2, 4, 4, 13, 1.75, 70, 35, U, "Mapped the customer's invoice segments."},
        {27, D(2008, 12, 11), 1, 1, 1, 12, 2.75, 75, 40, 3, "Reorder procedure for the yard staff."},
        {28, D(2008, 12, 12), 2, 2, 6, 11, 2.25, 100, 35, U, "Printer drivers on the new workstations."},
        {30, D(2008, 12, 15), 1, 5, 5, 1, 4.0, 95, 40, N, "Job cost report by press."},
        {31, D(2008, 12, 16), 2, 3, 0, 3, 0.75, 110, 35, N, "Set up e-mail on the new laptop."},
        {32, D(2008, 12, 18), 1, 1, 1, 1, 3.5, 75, 40, U, "Physical count entry screen."},
        {33, D(2008, 12, 20), 1, 1, 1, 2, 2.25, 75, 40, N, "Layout of the count sheets."},
        {36, D(2008, 12, 1), 1, 4, 7, 14, 1.0, 500, 40, 1, "Monthly Support"},
    };
    // Changing the hours or rate of a billed seed breaks kInvoices: invoice 2 has 15.5 hours × 80
    // = 1240.00, invoice 3 has 19.25 × 75 = 1443.75 and invoice 4 has 15.75 × 80 = 1260.00.
    QVector<Record> rows;
    for (const LogSeed &s : seeds)
        rows << timeLog(s);
    return rows;
}

namespace {
// One expense before it is expanded; payee is read as an employee id by expenses() and as a vendor
// id by venExps().
struct ExpenseSeed
{
    int id;
    int payee; // employee or vendor
    int job;
    int expCode;
    QDate date;
    double units;
    double rate;
    // Every seed here is billed: expense() marks each row Billed with the invoice date, so there
    // is no unbilled expense case.
    int invoice;
    const char *descr;
};

// Columns employee and vendor expenses share; the payee side is added by the caller.
Record expense(const ExpenseSeed &s)
{
    // The same rounded amount fills BillingAmt and AmtBilled, and addPaySide recomputes it for the
    // pay side, so billed and paid amounts agree; the client is fixed at 1 for every expense.
    const Money amt = extend(s.units, s.rate);
    return row({
        {"ID", s.id},
        {"CltId", 1},
        {"JobId", s.job},
        {"ExpId", s.expCode},
        {"ExpDate", s.date},
        {"Descr", s.descr},
        {"Taxable", false},
        {"NoUnits", s.units},
        {"BillingRate", s.rate},
        {"BillingAmt", money(amt)},
        {"BillingTaxRate", 0.0},
        {"BillingTaxAmt", money(Money())},
        {"NoUnitsBilled", s.units},
        {"RateBilled", s.rate},
        {"AmtBilled", money(amt)},
        {"TaxRateBilled", 0.0},
        {"TaxAmtBilled", money(Money())},
        {"InvID", s.invoice},
        {"PrintOnInvoice", true},
        {"DateBilled", kInvoiceDate},
        {"Billed", true},
        {"Paid", false},
        {"BillingCurrencyId", 1},
        {"BillingExchangeRate", 1.0},
        {"PaymentCurrencyId", 1},
        {"PaymentExchangeRate", 1.0},
    });
}

// Writes six pay columns named by prefix, e.g. "Emp" gives EmpUnits, EmpRate, EmpAmt,
// EmpUnitsPaid, EmpRatePaid and EmpAmtPaid.
void addPaySide(Record *r, const char *prefix, const ExpenseSeed &s)
{
    const QString p = QString::fromLatin1(prefix);
    const Money amt = extend(s.units, s.rate);
    r->setValue(p + QStringLiteral("Units"), s.units);
    r->setValue(p + QStringLiteral("Rate"), s.rate);
    r->setValue(p + QStringLiteral("Amt"), money(amt));
    r->setValue(p + QStringLiteral("UnitsPaid"), s.units);
    r->setValue(p + QStringLiteral("RatePaid"), s.rate);
    r->setValue(p + QStringLiteral("AmtPaid"), money(amt));
}
} // namespace

QVector<Record> expenses()
{
    // The three employee expenses all go on invoice 3: 4.40 + 120 × 0.30 = 36.00 + 10.50 gives
    // 50.90.
    const QDate day(2008, 12, 4); // the site visit of time log 22
    const ExpenseSeed seeds[] = {
        {1, 1, 1, 2, day, 1, 4.40, 3, "Turnpike tolls to Port Alden and back."},
        {2, 1, 1, 8, day, 120, 0.30, 3, "Mileage to Port Alden, 120 miles."},
        {3, 1, 1, 4, day, 1, 10.50, 3, "Lunch on site."},
    };
    QVector<Record> rows;
    for (const ExpenseSeed &s : seeds) {
        // The payee column is set separately because its name differs between employee and vendor
        // rows.
        Record r = expense(s);
        r.setValue("EmpId", s.payee);
        addPaySide(&r, "Emp", s);
        rows << r;
    }
    return rows;
}

QVector<Record> venExps()
{
    // Vendor expenses 1 and 2 add 325.00 to invoice 3, which with the employee 50.90 makes its
    // 375.90; expense 3 gives invoice 2 its 150 × 0.15 = 22.50.
    const ExpenseSeed seeds[] = {
        {1, 2, 1, 5, QDate(2008, 12, 1), 1, 25.00, 3, "Label stock for the bin tags."},
        {2, 2, 1, 10, QDate(2008, 12, 2), 1, 300.00, 3, "Bar code printing software licence."},
        {3, 1, 3, 7, QDate(2008, 12, 3), 150, 0.15, 2, "Blank CDs for the contractor pilot kits."},
    };
    QVector<Record> rows;
    for (const ExpenseSeed &s : seeds) {
        Record r = expense(s);
        r.setValue("VenId", s.payee);
        addPaySide(&r, "Ven", s);
        // Only vendor rows carry an expense currency and exchange rate.
        r.setValue("ExpenseCurrencyId", 1);
        r.setValue("ExpenseExchangeRate", 1.0);
        rows << r;
    }
    return rows;
}

namespace {
// Amounts are decimal text, parsed by amount() when the rows are built, so they stay exact instead
// of passing through a double.
struct InvoiceSeed
{
    int id;
    int no;
    QDate date;
    int clt;
    const char *time;
    const char *expenses; // employee and vendor expenses together
    // total is time plus expenses, and balance is total less what arActy applies: 1819.65 −
    // 1000.00 = 819.65 for invoice 3.
    const char *total;
    const char *balance;
    const char *comments;
};

// Entries are read by position in arActy and arOpen, so their order matters as well as their ids.
const InvoiceSeed kInvoices[] = {
    {1, 5007, QDate(2008, 12, 1), 4, "500.00", "0.00", "500.00", "0.00", nullptr},
    {2, 5008, kInvoiceDate, 1, "1240.00", "22.50", "1262.50", "0.00",
     "Pilot kits for the first ten contractors were mailed on December 3."},
    {3, 5009, kInvoiceDate, 1, "1443.75", "375.90", "1819.65", "819.65",
     "Includes the label stock and bar code software bought for the yard."},
    {4, 5010, kInvoiceDate, 5, "1260.00", "0.00", "1260.00", "1260.00", nullptr},
};

// The invoice number as its six-digit document number.
QString docNo(int invNo)
{
    // Zero-padded to six digits, e.g. 5008 becomes "005008".
    return QStringLiteral("%1").arg(invNo, 6, 10, QLatin1Char('0'));
}
} // namespace

// One row per kInvoices entry; tax, deposit, misc and vendor expense fields are zero and the terms
// phrases come from the Defaults seed.
QVector<Record> invoices()
{
    QVector<Record> rows;
    for (const InvoiceSeed &s : kInvoices) {
        // JobId is left 0: the loader fills in the project from the billed lines.
        rows << row({
            {"ID", s.id},
            {"InvNo", s.no},
            {"InvDate", s.date},
            {"TypeInvoice", 3},
            {"CltId", s.clt},
            {"TimeLogAmt", amount(s.time)},
            {"TimeLogTaxAmt", amount("0")},
            {"ExpensesAmt", amount(s.expenses)},
            {"ExpensesTaxAmt", amount("0")},
            {"InvAmt", amount(s.total)},
            {"TaxAmt", amount("0")},
            {"DepositAmt", amount("0")},
            {"Balance", amount(s.balance)},
            {"FlatRate", false},
            {"Voided", false},
            {"InvCmts", s.comments ? QVariant(s.comments) : QVariant()},
            {"VendorExpensesAmt", amount("0")},
            {"VendorExpensesTaxAmt", amount("0")},
            {"CurrencyId", 1},
            {"ExchangeRate", 1.0},
            {"MiscAmt", amount("0")},
            {"MiscTaxAmt", amount("0")},
            {"InvTypeId", 0},
            {"DueDate", db::zeroDate()},
            {"JobId", 0},
            {"InvoiceTermsPhrase1", termsPhrase1()},
            {"InvoiceTermsPhrase2", termsPhrase2()},
        });
    }
    return rows;
}

namespace {
// The invoice side of the receivables ledger: TypeTrans 1, the document applied to itself, and the
// full total as Amt.
Record invoiceActivity(int id, const InvoiceSeed &s)
{
    return row({
        {"ID", id},
        {"CltID", s.clt},
        {"TransDate", s.date},
        {"TypeTrans", 1},
        {"DocNo", docNo(s.no)},
        {"ApplyToNo", docNo(s.no)},
        {"ApplyToID", s.id},
        {"ApplyToType", 1},
        {"Amt", amount(s.total)},
        {"DueDate", db::zeroDate()},
        {"CashAmt", amount("0")},
        {"DiscAmt", amount("0")},
        {"AdjAmt", amount("0")},
        {"CurrencyId", 1},
        {"ExchangeRate", 1.0},
    });
}

// A payment applied to one invoice: Amt is the negated sum of cash and adjustment, e.g. 1200.00 +
// 62.50 gives −1262.50, which takes invoice 5008 to a zero balance.
Record paymentActivity(int id, int paymentId, const char *checkNo, QDate date, const InvoiceSeed &s,
                       const char *cash, const char *adjustment, const char *adjComment)
{
    Money cashAmt;
    Money adjAmt;
    Money::fromDecimalText(QString::fromLatin1(cash), &cashAmt);
    Money::fromDecimalText(QString::fromLatin1(adjustment), &adjAmt);
    Record r = row({
        {"ID", id},
        {"ArPaymentID", paymentId},
        {"CltID", s.clt},
        {"BankID", 1},
        {"TransDate", date},
        {"TypeTrans", 2},
        {"DocNo", checkNo},
        {"ApplyToNo", docNo(s.no)},
        {"ApplyToID", s.id},
        {"ApplyToType", 1},
        {"Amt", money(-(cashAmt + adjAmt))},
        {"CashAmt", money(cashAmt)},
        {"DiscAmt", amount("0")},
        {"AdjAmt", money(adjAmt)},
        {"CurrencyId", 1},
        {"ExchangeRate", 1.0},
    });
    // AdjComments is only set when a comment is passed; otherwise the column is left out of the
    // row.
    if (adjComment)
        r.setValue("AdjComments", adjComment);
    return r;
}

// The same columns as invoiceActivity plus the remaining Balance taken from the seed.
Record openInvoice(int id, const InvoiceSeed &s)
{
    return row({
        {"ID", id},
        {"CltID", s.clt},
        {"TransDate", s.date},
        {"TypeTrans", 1},
        {"DocNo", docNo(s.no)},
        {"ApplyToNo", docNo(s.no)},
        {"ApplyToID", s.id},
        {"ApplyToType", 1},
        {"Amt", amount(s.total)},
        {"Balance", amount(s.balance)},
        {"DueDate", db::zeroDate()},
        {"CashAmt", amount("0")},
        {"DiscAmt", amount("0")},
        {"AdjAmt", amount("0")},
        {"CurrencyId", 1},
        {"ExchangeRate", 1.0},
    });
}

// One received check; its id is the ArPaymentID that paymentActivity rows point to.
struct CheckSeed
{
    int id;
    QDate date;
    int clt;
    const char *checkNo;
    const char *amt;
};

const CheckSeed kChecks[] = {
    {1, QDate(2008, 12, 15), 4, "1187", "500.00"},
    {2, QDate(2008, 12, 21), 1, "10452", "1200.00"},
    {3, QDate(2008, 12, 22), 1, "10467", "1000.00"},
};
} // namespace

// Ledger ids run 1 to 7; payments 1 to 3 take their check numbers from kChecks by index and their
// invoice from kInvoices by index.
QVector<Record> arActy()
{
    const InvoiceSeed &i5007 = kInvoices[0];
    const InvoiceSeed &i5008 = kInvoices[1];
    const InvoiceSeed &i5009 = kInvoices[2];
    const InvoiceSeed &i5010 = kInvoices[3];
    // The cash amounts match the check amounts in kChecks: 500.00, 1200.00 and 1000.00.
    return {
        invoiceActivity(1, i5007),
        paymentActivity(2, 1, kChecks[0].checkNo, QDate(2008, 12, 15), i5007, "500.00", "0", nullptr),
        invoiceActivity(3, i5008),
        invoiceActivity(4, i5009),
        invoiceActivity(5, i5010),
        paymentActivity(6, 2, kChecks[1].checkNo, kInvoiceDate, i5008, "1200.00", "62.50",
                        "Pilot discount agreed with Tom Harrow; balance written off."),
        paymentActivity(7, 3, kChecks[2].checkNo, kInvoiceDate, i5009, "1000.00", "0", nullptr),
    };
}

QVector<Record> arOpen()
{
    // Items 1 and 2 (invoices 5007 and 5008) were paid off and removed.
    return {openInvoice(3, kInvoices[2]), openInvoice(4, kInvoices[3])};
}

// One row per check, none voided or cleared, all on bank account 1.
QVector<Record> arPymt()
{
    QVector<Record> rows;
    for (const CheckSeed &c : kChecks)
        rows << row({{"ID", c.id},
                     {"BankId", 1},
                     {"TransDate", c.date},
                     {"CltId", c.clt},
                     {"CheckNo", c.checkNo},
                     {"Amt", amount(c.amt)},
                     {"Voided", false},
                     {"CurrencyId", 1},
                     {"ExchangeRate", 1.0},
                     {"Cleared", false}});
    return rows;
}

QVector<Record> nextNums()
{
    // The last number used: the next invoice is 5011.
    return {row({{"ID", 1}, {"NextInvNo", 5010}})};
}

} // namespace sampledata
