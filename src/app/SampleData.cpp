/*
 * Provides the helpers the sample tables share and the sample master data: client types, clients
 * and their phones, contacts, employees, vendors, the bank account, task and expense codes and
 * projects. Each function builds fresh Records from constant seed arrays on every call. Ids are
 * fixed literals that the billing samples refer to, such as task 14 as the flat monthly unit and
 * the expense code ids, so renumbering here changes what those rows point at. Client invoice terms
 * come from the first seed row of the Defaults table in companySchema().
 */
#include "app/SampleData.h"

#include "app/schema/CompanySchema.h"

#include <QDate>

namespace sampledata {

// Sets each field in list order; names are converted from Latin-1.
Record row(Fields fields)
{
    Record r;
    for (const auto &[name, value] : fields)
        r.setValue(QString::fromLatin1(name), value);
    return r;
}

// Decimal text goes straight into Money, so a value such as "1819.65" is kept exactly rather than
// passing through a double.
QVariant amount(const char *decimal)
{
    Money m;
    Money::fromDecimalText(QString::fromLatin1(decimal), &m);
    return QVariant::fromValue(m);
}

// The product is computed as a double and then rounded to two places, e.g. 1.75 × 70 = 122.50 and
// 120 × 0.30 = 36.00.
Money extend(double quantity, double rate)
{
    return Money::fromDouble(quantity * rate).rounded(2);
}

static Record defaultsSeed()
{
    // QVector::value(0) gives a default Record when Defaults has no seed rows.
    return companySchema().require(QStringLiteral("Defaults")).seedRows.value(0);
}

// Each call looks the Defaults table up again; clients() calls both phrase functions once per
// client.
QString termsPhrase1()
{
    return defaultsSeed().text(QStringLiteral("InvoiceTermsPhrase1"));
}

QString termsPhrase2()
{
    return defaultsSeed().text(QStringLiteral("InvoiceTermsPhrase2"));
}

QVector<Record> cltTypes()
{
    // Ids 1 and 5 are not used, so ids are not positions.
    const std::pair<int, const char *> types[] = {
        {2, "Printers"},     {3, "CPA's and Accountants"}, {4, "Building Materials"}, {6, "Distributors"},
        {7, "Consultants"},  {8, "Manufacturers"},         {9, "Lawyers"},            {10, "Government"},
    };
    QVector<Record> rows;
    for (const auto &[id, descr] : types)
        rows << row({{"ID", id}, {"Descr", descr}});
    return rows;
}

namespace {
struct ClientSeed
{
    int id;
    const char *abbr;
    const char *name;
    const char *addr1;
    const char *addr2;
    int typeId;
    const char *phone;
    const char *fax;
    const char *web;
    double rate;
    bool needsProjects; // projects and P/O numbers both
    bool printJobName;
};

// Client ids are referenced by the phones, contacts, projects, time logs and invoices of the
// sample.
const ClientSeed kClients[] = {
    {1, "HARBR", "Harbor Lumber & Supply", "1420 Wharf Road", "Port Alden, ME 04101", 4, "(207) 555-0142",
     "(207) 555-0143", "www.harborlumber.example", 90, false, true},
    {2, "WHITK", "Whitfield & Kerr CPAs", "88 Commerce Street, Suite 300", "Brookfield, CT 06804", 3,
     "(203) 555-0188", "(203) 555-0189", "www.whitfieldkerr.example", 100, true, true},
    {3, "GRANR", "Granite Ridge Stone Co.", "7 Quarry Lane", "Barre, VT 05641", 4, "(802) 555-0107", "",
     "www.graniteridge.example", 110, false, true},
    {4, "MIDPD", "Midland Parts Distributors", "3100 Industrial Parkway", "Springfield, MA 01104", 6,
     "(413) 555-0131", "(413) 555-0132", "www.midlandparts.example", 75, true, true},
    {5, "BLUEP", "Bluewater Printing", "260 Mill Street", "Dover, NH 03820", 2, "(603) 555-0126", "(603) 555-0127",
     "www.bluewaterprint.example", 100, false, false},
    {6, "EASTN", "Town of Easton Public Works", "1 Municipal Drive", "Easton, CT 06612", 10, "(203) 555-0110",
     "(203) 555-0111", "www.easton-ct.example", 80, true, true},
};
} // namespace

QVector<Record> clients()
{
    QVector<Record> rows;
    // Every client is active, untaxed, uses currency 1 and rounding flag 4, and gets the default
    // terms phrases.
    for (const ClientSeed &c : kClients) {
        Record r = row({
            {"ID", c.id},
            {"CltAbbr", c.abbr},
            {"CltName", c.name},
            {"Active", true},
            {"Addr1", c.addr1},
            {"Addr2", c.addr2},
            {"CltTypeID", c.typeId},
            {"PhoneNo", c.phone},
            {"FaxNo", c.fax},
            {"WebAddr", c.web},
            {"JobsRequired", c.needsProjects},
            {"PoNumbersRequired", c.needsProjects},
            {"BillingRate", c.rate},
            {"RoundingFlag", 4},
            {"InvoiceFormat", 0},
            {"PrintJobNameOnInvoice", c.printJobName},
            {"Taxable", false},
            {"DefaultCurrencyId", 1},
            {"DefaultDueDays", 0},
            {"InvoiceTermsPhrase1", termsPhrase1()},
            {"InvoiceTermsPhrase2", termsPhrase2()},
        });
        // Only client 1 gets e-mail, login fields and a comment; the other clients leave those
        // columns out.
        if (c.id == 1) {
            r.setValue("EMailAddr", "accounts@harborlumber.example");
            r.setValue("LoginId", "harborsupport");
            r.setValue("LoginPassword", "Wharf1420");
            r.setValue("Comments",
                       "12/04/2008 Thursday 2:35 PM - Walked through the new inventory screens with Tom; "
                       "he wants the reorder report sorted by supplier.");
        }
        rows << r;
    }
    return rows;
}

QVector<Record> cltPhones()
{
    // Each tuple is phone id, client id, then the number and its caption in one text.
    const std::tuple<int, int, const char *> phones[] = {
        {1, 1, "(207) 555-0177 TOM'S CELL"},
        {2, 1, "(207) 555-0150 YARD OFFICE MAIN"},
        {3, 2, "(203) 555-0164 ELLEN KERR'S CELL"},
        {4, 3, "(802) 555-0119 SHOP MAIN"},
        {5, 3, "(802) 555-0173 RAY'S HOME"},
        {6, 4, "(413) 555-0145 WAREHOUSE MAIN"},
        {7, 4, "(413) 555-0186 GARY'S CELL"},
        {8, 4, "(413) 555-0122 GARY'S HOME"},
    };
    QVector<Record> rows;
    for (const auto &[id, cltId, phone] : phones)
        rows << row({{"ID", id}, {"CltID", cltId}, {"PhoneNo", phone}});
    return rows;
}

QVector<Record> contacts()
{
    // Contact 1 has a null ClientID, so it belongs to no client; contact 2 belongs to client 1.
    return {
        row({{"ID", 1},
             {"ClientID", QVariant()},
             {"ContactName", "Linda Park"},
             {"Active", true},
             {"Addr1", "Main Street Bank"},
             {"Addr2", "410 Main Street"},
             {"Addr3", "Portsmouth, NH 03801"},
             {"PhoneNo", "(603) 555-0190"},
             {"FaxNo", "(603) 555-0191"},
             {"EMailAddr", "lpark@mainstreetbank.example"},
             {"WebAddr", "www.mainstreetbank.example"},
             {"Comments", "Business banking officer for the operating account."}}),
        row({{"ID", 2},
             {"ClientID", 1},
             {"ContactName", "Tom Harrow"},
             {"Active", true},
             {"Addr1", "Harbor Lumber & Supply"},
             {"Addr2", "1420 Wharf Road"},
             {"Addr3", "Port Alden, ME 04101"},
             {"PhoneNo", "(207) 555-0142"},
             {"EMailAddr", "tharrow@harborlumber.example"},
             {"Comments", "Operations manager; approves the inventory project invoices."}}),
    };
}

QVector<Record> conPhones()
{
    return {
        row({{"ID", 1}, {"ContactId", 1}, {"PhoneNo", "(603) 555-0195 LINDA'S DIRECT LINE"}}),
        row({{"ID", 2}, {"ContactId", 2}, {"PhoneNo", "(207) 555-0177 TOM'S CELL"}}),
    };
}

QVector<Record> employees()
{
    // Hourly rates 40 and 35 are the pay rates most time log seeds use for employees 1 and 2.
    return {
        row({{"ID", 1},
             {"Initials", "DKW"},
             {"EmpName", "Dana Whitcomb"},
             {"Active", true},
             {"Addr1", "52 Cedar Street"},
             {"Addr2", "Portsmouth, NH 03801"},
             {"PhoneNo", "(603) 555-0151"},
             {"CellNo", "(603) 555-0152"},
             {"EMailAddr", "dana@korvelsample.example"},
             {"HourlyRate", 40.0},
             {"RoundingFlag", -1},
             {"DefaultCurrencyId", 1}}),
        row({{"ID", 2},
             {"Initials", "MAR"},
             {"EmpName", "Marco Reyes"},
             {"Active", true},
             {"Addr1", "19 Bow Street, Apt 2"},
             {"Addr2", "Portsmouth, NH 03801"},
             {"PhoneNo", "(603) 555-0168"},
             {"CellNo", "(603) 555-0169"},
             {"EMailAddr", "marco@korvelsample.example"},
             {"HourlyRate", 35.0},
             {"RoundingFlag", -1},
             {"DefaultCurrencyId", 1}}),
    };
}

QVector<Record> vendors()
{
    return {
        row({{"ID", 1},
             {"Initials", "TDC"},
             {"VenName", "Tech Depot Computer Supply"},
             {"Active", true},
             {"Addr1", "900 Route 1 Bypass"},
             {"Addr2", "Portsmouth, NH 03801"},
             {"PhoneNo", "(603) 555-0133"},
             {"FaxNo", "(603) 555-0134"},
             {"EMailAddr", "orders@techdepot.example"},
             {"DefaultCurrencyId", 1}}),
        row({{"ID", 2},
             {"Initials", "OOS"},
             {"VenName", "Office Outlet Stores"},
             {"Active", true},
             {"Addr1", "45 Lafayette Road"},
             {"Addr2", "Portsmouth, NH 03801"},
             {"PhoneNo", "(603) 555-0158"},
             {"EMailAddr", "business@officeoutlet.example"},
             {"DefaultCurrencyId", 1}}),
    };
}

QVector<Record> bankAccts()
{
    // The only bank account, id 1, which the sample payments use as their bank.
    return {row({{"ID", 1}, {"AcctName", "Main Street Bank - Operating"}, {"CurrencyId", 1}})};
}

QVector<Record> taskCodes()
{
    // Id 4 is skipped and id 14 is added separately below.
    const std::tuple<int, const char *, const char *> tasks[] = {
        {1, "PGM", "Programming"},   {2, "DSIGN", "Design"},            {3, "SUPP", "Client Support"},
        {5, "DNLD", "Downloads"},    {6, "SYS", "Systems Analysis"},    {7, "MEET", "Client Meetings"},
        {8, "TRAVL", "Travel"},      {9, "UPLD", "Uploads"},            {10, "EMER", "Emergency Support"},
        {11, "DEBUG", "Debugging"},  {12, "DOC", "Documentation"},      {13, "EDI", "Client EDI Support"},
    };
    QVector<Record> rows;
    // Taxable is stored as the text "N", not as a bool.
    for (const auto &[id, abbr, descr] : tasks)
        rows << row({{"ID", id},
                     {"Abbr", abbr},
                     {"Descr", descr},
                     {"Taxable", "N"},
                     {"Billable", true},
                     {"Rate", 0.0},
                     {"NonHourly", false},
                     {"FlatRate", false},
                     {"UseAsDefaultDescr", false}});
    // Task 14 is the flat, non-hourly unit: rate 500, NonHourly and FlatRate set and its
    // description used as the default; timeLog recognises it by this id.
    rows << row({{"ID", 14},
                 {"Abbr", ""},
                 {"Descr", "Monthly Support"},
                 {"Taxable", "N"},
                 {"Billable", true},
                 {"Rate", 500.0},
                 {"NonHourly", true},
                 {"FlatRate", true},
                 {"UseAsDefaultDescr", true}});
    return rows;
}

QVector<Record> expCodes()
{
    const char *const codes[][2] = {
        {"LODG", "Lodging"},        {"TOLLS", "Tolls"},
        {"GAS", "Gasoline"},        {"MEALS", "Meals"},
        {"PAPER", "Paper"},         {"COPY", "Copying Expense"},
        {"COMSP", "Computer Supplies"}, {"MILAG", "Mileage"},
        {"CAR", "Car Rental"},      {"SOFT", "Software Purchases"},
        {"PHONE", "Phone Expense"}, {"LD", "Long Distance"},
        {"AIR", "Air Fare"},        {"POSTG", "Postage/Delivery Expenses"},
    };
    QVector<Record> rows;
    // Ids come from position, starting at 1, so reordering the codes renumbers them; the expense
    // samples use ids 2, 4, 5, 7, 8 and 10.
    int id = 0;
    for (const auto &c : codes)
        rows << row({{"ID", ++id},
                     {"Abbr", c[0]},
                     {"Descr", c[1]},
                     {"Taxable", "N"},
                     {"Billable", true},
                     {"Rate", 0.0},
                     {"FlatRate", false}});
    return rows;
}

namespace {
struct JobSeed
{
    int id;
    int cltId;
    const char *name;
    const char *descr;
    const char *requestedBy;
    const char *poNo;
    QDate requested;
    QDate started;
    QDate completion;
    double hours;
    double rate;
    const char *expenseBudget;
};
} // namespace

QVector<Record> jobs()
{
    // Ids skip 2; project 7 has no dates and zero hours.
    const JobSeed seeds[] = {
        {1, 1, "Inventory Control System", "Stock levels, reorder points and supplier reorder report for the yard.",
         "Tom Harrow", "HL-2217", QDate(2008, 9, 15), QDate(2008, 10, 1), QDate(2009, 1, 30), 120, 75, "500.00"},
        {3, 1, "Contractor Web Ordering", "Web pages on which contractors place and track orders.", "Tom Harrow",
         "HL-2240", QDate(2008, 10, 6), QDate(2008, 10, 20), QDate(2009, 2, 27), 60, 80, "150.00"},
        {4, 4, "EDI Order Interface", "Purchase orders and invoices exchanged with the two largest customers.",
         "Gary Lund", "MP-88410", QDate(2008, 10, 27), QDate(2008, 11, 3), QDate(2009, 1, 16), 40, 70, "0.00"},
        {5, 5, "Job Costing Reports", "Cost per press job against the estimate.", "Ann Bishop", "BW-1033",
         QDate(2008, 11, 17), QDate(2008, 12, 1), QDate(), 30, 95, "0.00"},
        {6, 2, "Tax Season Network Upgrade", "New server and workstations ready before the tax season.",
         "Ellen Kerr", "WK-0912", QDate(2008, 10, 13), QDate(2008, 11, 3), QDate(2009, 1, 9), 50, 100, "0.00"},
        {7, 4, "Monthly Support Agreement", "Help desk and upkeep of the order system for a flat monthly fee.",
         "Gary Lund", "MP-88002", QDate(), QDate(), QDate(), 0, 250, "0.00"},
        {8, 5, "Press Scheduling System", "Scheduling board for the three presses and the bindery.", "Ann Bishop",
         "BW-1020", QDate(2008, 9, 29), QDate(2008, 10, 13), QDate(2008, 12, 31), 80, 80, "0.00"},
    };
    // A default QDate is invalid and becomes a null value, so projects without a date store null
    // rather than an invalid date.
    const auto date = [](const QDate &d) { return d.isValid() ? QVariant(d) : QVariant(); };
    QVector<Record> rows;
    for (const JobSeed &j : seeds) {
        // A project without a budget leaves hours and amount empty.
        const bool budgeted = j.hours > 0;
        // BillingAmt is the budget, e.g. project 1: 120 × 75 = 9000.00; AuthorizedBy copies
        // requestedBy, and the terms phrases are empty strings rather than the defaults clients
        // get.
        rows << row({
            {"ID", j.id},
            {"CltID", j.cltId},
            {"JobName", j.name},
            {"Descr", j.descr},
            {"RequestedBy", j.requestedBy},
            {"AuthorizedBy", j.requestedBy},
            {"CustomerPoNo", j.poNo},
            {"RequestDate", date(j.requested)},
            {"StartDate", date(j.started)},
            {"CompletionDate", date(j.completion)},
            {"FlatRate", false},
            {"NoHours", budgeted ? QVariant(j.hours) : QVariant()},
            {"BillingRate", j.rate},
            {"BillingAmt", budgeted ? QVariant::fromValue(extend(j.hours, j.rate)) : QVariant()},
            {"ExpenseAmt", amount(j.expenseBudget)},
            {"Closed", false},
            {"CurrencyId", 1},
            {"InvoiceTermsPhrase1", ""},
            {"InvoiceTermsPhrase2", ""},
        });
    }
    return rows;
}

} // namespace sampledata
