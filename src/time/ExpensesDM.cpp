/*
 * Opens, edits, saves, deletes and lists employee expenses and vendor purchases for the open
 * company. Each kind has a Side holding its table, party column, pay-side column names, tax
 * tracker and a row editor made on first use. editor() builds that editor together with the field
 * rules that fill in currency, description, amounts and pay values as fields change. newRecord and
 * editRecord follow the settings before opening a row, and save takes the exchange rates of the
 * moment and stores the billed and paid copies before posting. select builds a filtered query with
 * a checked sort order and adds display columns to each row, converted as convertRow says.
 */
#include "time/ExpensesDM.h"
#include "platform/core/Money.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/EditBuffer.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/RowEditor.h"
#include "time/BillableRow.h"

#include <QRegularExpression>

// What tells the two kinds of expense apart: their table, their party and
// the names of their pay-side columns.
struct TExpensesDM::Side
{
    Kind kind;
    QString table;    // Expenses, VenExps
    QString party;    // EmpId, VenId
    QString units;    // EmpUnits, VenUnits
    QString rate;     // EmpRate, VenRate
    QString amt;      // EmpAmt, VenAmt
    QString unitsPaid, ratePaid, amtPaid;
    // The master list (EmployeeTbl or VendorsTbl) that masterRow asks first for the party's row.
    MasterList *partyList = nullptr;
    BillableColumns columns;
    // One per side, so the employee and vendor editors each track their own typed tax.
    billable::TaxAmount tax;
    // Null until editor() is first called; state, isModified, record and canChange treat null as
    // no row open.
    std::unique_ptr<db::RowEditor> editor;

    bool vendor() const { return kind == Kind::Vendor; }
};

namespace {
// LEFT JOINs keep expenses whose client, project, employee or invoice is not set; select appends
// the WHERE and ORDER BY text after the final space.
const char *const kSelectExpenses =
    "SELECT Expenses.ExpDate, Expenses.ID, Expenses.CltId, Clients.CltName, Expenses.JobId, Jobs.JobName, "
    "Expenses.EmpId, Employee.EmpName, Employee.Initials, Expenses.Descr, Expenses.BillingAmt, Expenses.AmtBilled, "
    "Expenses.Billed, Expenses.InvId, Expenses.BillingCurrencyId, Expenses.BillingExchangeRate, "
    "Invoices.InvNo AS InvoiceInvNo, NULL AS DescrStr, NULL AS InvNo, NULL AS CvtAmtBilled, NULL AS AmtBilledStr "
    "FROM Expenses LEFT JOIN Clients ON Expenses.CltId = Clients.ID "
    "LEFT JOIN Jobs ON Expenses.JobId = Jobs.ID "
    "LEFT JOIN Employee ON Expenses.EmpId = Employee.ID "
    "LEFT JOIN Invoices ON Expenses.InvId = Invoices.ID ";

// Same shape for vendor purchases, with the currency columns before Billed; rows are read by name,
// so the column order does not matter.
const char *const kSelectVenExps =
    "SELECT VenExps.ExpDate, VenExps.ID, VenExps.CltId, Clients.CltName, VenExps.JobId, Jobs.JobName, "
    "VenExps.VenId, Vendors.VenName, VenExps.Descr, VenExps.BillingAmt, VenExps.AmtBilled, "
    "VenExps.BillingCurrencyId, VenExps.BillingExchangeRate, VenExps.Billed, VenExps.InvId, "
    "Invoices.InvNo AS InvoiceInvNo, NULL AS DescrStr, NULL AS InvNo, NULL AS CvtAmtBilled, NULL AS AmtBilledStr "
    "FROM VenExps LEFT JOIN Clients ON VenExps.CltId = Clients.ID "
    "LEFT JOIN Jobs ON VenExps.JobId = Jobs.ID "
    "LEFT JOIN Vendors ON VenExps.VenId = Vendors.ID "
    "LEFT JOIN Invoices ON VenExps.InvId = Invoices.ID ";

// The views hand over their sort lists as text; only result columns of the
// selection, each with an optional direction, may become SQL, and each goes
// in as the qualified column it names.
QString checkedOrderBy(const QString &orderBy, const QHash<QString, QString> &columns)
{
    // One name of letters, digits and underscores not starting with a digit, with an optional ASC
    // or DESC in any case; group 3 holds the direction.
    static const QRegularExpression item(QStringLiteral("^\\s*([A-Za-z_][A-Za-z0-9_]*)(\\s+(ASC|DESC))?\\s*$"),
                                         QRegularExpression::CaseInsensitiveOption);
    QStringList parts;
    // Empty pieces from doubled or trailing commas are skipped, so an empty orderBy gives an empty
    // result and select adds no ORDER BY.
    for (const QString &part : orderBy.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        const QRegularExpressionMatch m = item.match(part);
        // The name is looked up in lower case, so "expdate desc" becomes Expenses.ExpDate DESC.
        const QString column = m.hasMatch() ? columns.value(m.captured(1).toLower()) : QString();
        if (column.isEmpty())
            throw DbError(QStringLiteral("Cannot sort expenses by \"%1\".").arg(part.trimmed()));
        // Example: "CltName desc, ID" for employee expenses gives "Clients.CltName DESC,
        // Expenses.ID".
        parts << column + (m.captured(3).isEmpty() ? QString() : QLatin1Char(' ') + m.captured(3).toUpper());
    }
    return parts.join(QStringLiteral(", "));
}

// Keys are lower case to match checkedOrderBy's lookup; the values are qualified with the side's
// table or with the joined table.
QHash<QString, QString> sortColumns(bool vendor)
{
    const QString t = vendor ? QStringLiteral("VenExps.") : QStringLiteral("Expenses.");
    QHash<QString, QString> c;
    for (const char *f : {"ExpDate", "ID", "CltId", "JobId", "BillingAmt", "AmtBilled", "Billed", "InvId"})
        c.insert(QString::fromLatin1(f).toLower(), t + QString::fromLatin1(f));
    c.insert(QStringLiteral("cltname"), QStringLiteral("Clients.CltName"));
    c.insert(QStringLiteral("jobname"), QStringLiteral("Jobs.JobName"));
    if (vendor) {
        c.insert(QStringLiteral("venid"), t + QStringLiteral("VenId"));
        c.insert(QStringLiteral("venname"), QStringLiteral("Vendors.VenName"));
    } else {
        c.insert(QStringLiteral("empid"), t + QStringLiteral("EmpId"));
        c.insert(QStringLiteral("empname"), QStringLiteral("Employee.EmpName"));
        c.insert(QStringLiteral("initials"), QStringLiteral("Employee.Initials"));
    }
    return c;
}
} // namespace

TExpensesDM::TExpensesDM(db::FolderDatabase &companyDb, AcctContext context, QObject *parent)
    : QObject(parent), m_companyDb(companyDb), m_ctx(std::move(context))
{
    setObjectName(QStringLiteral("ExpensesDM"));
    makeFields();
    DataModuleCreate();
    // Every pay-side name comes from the prefix: "Emp" gives EmpUnits, EmpRate, EmpAmt,
    // EmpUnitsPaid, EmpRatePaid and EmpAmtPaid.
    const auto makeSide = [](Kind kind, const char *table, const char *party, const char *prefix, MasterList *list) {
        auto s = std::make_unique<Side>();
        s->kind = kind;
        s->table = QString::fromLatin1(table);
        s->party = QString::fromLatin1(party);
        const QString p = QString::fromLatin1(prefix);
        s->units = p + QStringLiteral("Units");
        s->rate = p + QStringLiteral("Rate");
        s->amt = p + QStringLiteral("Amt");
        s->unitsPaid = p + QStringLiteral("UnitsPaid");
        s->ratePaid = p + QStringLiteral("RatePaid");
        s->amtPaid = p + QStringLiteral("AmtPaid");
        s->partyList = list;
        BillableColumns &c = s->columns;
        c.noun = QStringLiteral("Expense");
        c.quantity = QStringLiteral("NoUnits");
        c.quantityBilled = QStringLiteral("NoUnitsBilled");
        c.payQuantity = s->units;
        c.payRate = s->rate;
        c.payAmount = s->amt;
        c.payQuantityPaid = s->unitsPaid;
        c.payRatePaid = s->ratePaid;
        c.payAmountPaid = s->amtPaid;
        c.quantityDecimals = UnitsDecimals;
        const bool vendor = kind == Kind::Vendor;
        // Keyed in lower case because reload lowers each changed field name before it looks for a
        // caption.
        c.captions = {{"expdate", "Date"},
                      {s->party.toLower(), vendor ? "Vendor" : "Employee"},
                      {"cltid", "Client"},
                      {"jobid", "Project"},
                      {"expid", "Type"},
                      {"descr", "Description"},
                      {"nounits", "Units"},
                      {"billingrate", "Rate"},
                      {"billingamt", "Amount"},
                      {"billingtaxrate", "Tax Rate"},
                      {"billingtaxamt", "Tax"},
                      {"billed", "Billed"},
                      {"paid", "Paid"},
                      {s->units.toLower(), vendor ? "Vendor Units" : "Employee Units"},
                      {s->rate.toLower(), vendor ? "Vendor Rate" : "Employee Rate"},
                      {s->amt.toLower(), vendor ? "Vendor Amount" : "Employee Amount"}};
        return s;
    };
    m_employee = makeSide(Kind::Employee, "Expenses", "EmpId", "Emp", &EmployeeTbl);
    m_vendor = makeSide(Kind::Vendor, "VenExps", "VenId", "Ven", &VendorsTbl);

    // The header starts with every field it is read for present: ids and sort at 0, names and
    // dates null, flags false.
    for (const char *f : {"EmpId", "VenId", "CltId", "JobId", "SortBy"})
        m_hdr.setValue(QString::fromLatin1(f), 0);
    for (const char *f : {"Initials", "EmpName", "VenName", "ExpDate", "FromDate", "ThruDate", "SortByStr"})
        m_hdr.setValue(QString::fromLatin1(f), QVariant());
    for (const char *f : {"UnbilledOnly", "BilledOnly", "IgnoreDates"})
        m_hdr.setValue(QString::fromLatin1(f), false);
}

// Takes the company database and a settings context that follows acct.
TExpensesDM::TExpensesDM(TKVAcctDM &acct, QObject *parent)
    : TExpensesDM(acct.KVAcctDatabase, AcctContext::from(acct), parent)
{
}

TExpensesDM::~TExpensesDM() = default;

db::Database &TExpensesDM::database() const
{
    return m_companyDb.db();
}

QString TExpensesDM::deleteFailedMessage(Kind kind, const QString &name)
{
    return (kind == Kind::Vendor ? QStringLiteral("An error occurred deleting Expense for Vendor: ")
                                 : QStringLiteral("An error occurred deleting Expense for Employee: "))
        + name + QStringLiteral("\r\nAnother user may have already deleted this Expense.");
}

QString TExpensesDM::beingEditedMessage()
{
    return billable::beingEditedMessage(QStringLiteral("Expense"));
}

QString TExpensesDM::billedMessage()
{
    return QStringLiteral("This Expense has been BILLED.");
}

// ---- selection lists ----

void TExpensesDM::openEmployees(bool activeOnly)
{
    // COALESCE counts a never-set Active as inactive, so such rows drop out of the active-only
    // list.
    EmployeeTbl.open(m_companyDb, activeOnly ? QStringLiteral("COALESCE(Active, 0) <> 0") : QString());
}

void TExpensesDM::openVendors(bool activeOnly)
{
    VendorsTbl.open(m_companyDb, activeOnly ? QStringLiteral("COALESCE(Active, 0) <> 0") : QString());
}

void TExpensesDM::openClients()
{
    ClientsTbl.open(m_companyDb, QStringLiteral("COALESCE(Active, 0) <> 0"));
}

void TExpensesDM::openExpCodes()
{
    ExpCodesTbl.open(m_companyDb);
}

// Jobs are always limited to the client; includeClosed only drops the closed filter, which treats
// a null Closed as open.
void TExpensesDM::restrictJobs(int cltId, bool includeClosed)
{
    if (includeClosed)
        JobsTbl.open(m_companyDb, QStringLiteral("CltID = ?"), {cltId});
    else
        JobsTbl.open(m_companyDb, QStringLiteral("CltID = ? AND COALESCE(Closed, 0) = 0"), {cltId});
}

// Chooses the master table, name column and label for the kind, reads the chosen id from the
// header, and leaves the text to viewFilterLines.
QStringList TExpensesDM::FilterLines(bool vendor) const
{
    ViewFilter f = vendor ? ViewFilter{QStringLiteral("Vendors"), QStringLiteral("VenName"), QStringLiteral("Vendor")}
                          : ViewFilter{QStringLiteral("Employee"), QStringLiteral("EmpName"), QStringLiteral("Employee")};
    f.readFrom(m_hdr, vendor ? QStringLiteral("VenId") : QStringLiteral("EmpId"));
    return viewFilterLines(database(), f);
}

// A non-positive id gives an empty record; an open list that can locate the id answers without a
// query; otherwise the row is read from the list's table, and a missing row gives an empty record.
Record TExpensesDM::masterRow(MasterList &list, int id)
{
    if (id <= 0)
        return Record();
    if (list.isOpen() && list.locate(id))
        return list.current();
    return database()
        .queryOne(QStringLiteral("SELECT * FROM %1 WHERE ID = ?").arg(list.table()), {id})
        .value_or(Record());
}

// ---- the records ----

TExpensesDM::Side &TExpensesDM::side(Kind kind) const
{
    return kind == Kind::Vendor ? *m_vendor : *m_employee;
}

// The editor and its rules are made together once per side, so no buffer ever gets its rules
// registered twice.
db::RowEditor &TExpensesDM::editor(Kind kind)
{
    Side &s = side(kind);
    if (!s.editor) {
        s.editor = std::make_unique<db::RowEditor>(database(), s.table, companySchema().table(s.table));
        registerHandlers(s);
    }
    return *s.editor;
}

void TExpensesDM::registerHandlers(Side &s)
{
    db::EditBuffer &b = s.editor->buffer();
    // The Side is owned through a unique_ptr by this object and owns the editor, so the captured
    // pointer stays valid for as long as the rules can run.
    Side *sp = &s;
    billable::keepQuantitiesAsShown(b, s.columns);

    // A new client reopens the jobs list for that client only when the list is already open, and
    // sets the billing currency and rate from the client's default currency, unless the row is
    // billed.
    b.onChange(QStringLiteral("CltId"), [this, &b](const QString &) {
        const int cltId = b.id(QStringLiteral("CltId"));
        if (JobsTbl.isOpen())
            restrictJobs(cltId);
        if (!b.flag(QStringLiteral("Billed"))) {
            const AcctContext::Choice c =
                m_ctx.currencyFor(masterRow(ClientsTbl, cltId).id(QStringLiteral("DefaultCurrencyId")));
            b.setValue(QStringLiteral("BillingCurrencyId"), c.id);
            b.setValue(QStringLiteral("BillingExchangeRate"), c.rate);
        }
    });
    // The pay currency follows the party's default currency; a paid row keeps the one it was paid
    // in.
    b.onChange(s.party, [this, &b, sp](const QString &) {
        if (b.flag(QStringLiteral("Paid")))
            return;
        const Record party = masterRow(*sp->partyList, b.id(sp->party));
        const AcctContext::Choice c = m_ctx.currencyFor(party.id(QStringLiteral("DefaultCurrencyId")));
        b.setValue(QStringLiteral("PaymentCurrencyId"), c.id);
        b.setValue(QStringLiteral("PaymentExchangeRate"), c.rate);
    });
    // The description is overwritten only when the expense code's row is found (a record with
    // fields).
    b.onChange(QStringLiteral("ExpId"), [this, &b](const QString &) {
        const Record code = masterRow(ExpCodesTbl, b.id(QStringLiteral("ExpId")));
        if (code.count() > 0)
            b.setValue(QStringLiteral("Descr"), code.text(QStringLiteral("Descr")));
    });
    // Units extend into the billing amount at the billing rate and are copied into the pay units
    // unless paid, which runs payRule in turn.
    b.onChange(QStringLiteral("NoUnits"), [&b, sp](const QString &) {
        b.setValue(QStringLiteral("BillingAmt"),
                   money(ExtendAmount(b.real(QStringLiteral("NoUnits")), b.real(QStringLiteral("BillingRate")))));
        if (!b.flag(QStringLiteral("Paid")))
            b.setValue(sp->units, b.real(QStringLiteral("NoUnits")));
    });
    b.onChange(QStringLiteral("BillingRate"), [&b, sp](const QString &) {
        b.setValue(QStringLiteral("BillingAmt"),
                   money(ExtendAmount(b.real(QStringLiteral("NoUnits")), b.real(QStringLiteral("BillingRate")))));
        // A vendor's rate follows the billing rate; an employee's is taken
        // from it once.
        if (!b.flag(QStringLiteral("Paid")) && (sp->vendor() || b.isNull(sp->rate)))
            b.setValue(sp->rate, b.real(QStringLiteral("BillingRate")));
    });
    s.tax.attach(b);
    const auto payAmountRule = [&b, sp](const QString &) {
        // An amount typed without units is what the party paid: it becomes
        // the pay amount once (a later billing amount may carry a markup).
        // An employee's paid expense keeps what was paid.
        if (b.money(sp->amt).isZero() && b.real(sp->units) == 0.0 && (sp->vendor() || !b.flag(QStringLiteral("Paid"))))
            b.setValue(sp->amt, money(RoundCurrency(b.money(QStringLiteral("BillingAmt")))));
    };
    b.onChange(QStringLiteral("BillingAmt"), payAmountRule);
    // Also on the tax rate, so a rate change can fill a pay amount that is still zero.
    b.onChange(QStringLiteral("BillingTaxRate"), payAmountRule);
    // The pay amount is the pay units extended at the pay rate whenever either of them is
    // assigned.
    const auto payRule = [&b, sp](const QString &) {
        b.setValue(sp->amt, money(ExtendAmount(b.real(sp->units), b.real(sp->rate))));
    };
    b.onChange(s.units, payRule);
    b.onChange(s.rate, payRule);
}

void TExpensesDM::newRecord(Kind kind)
{
    // Settings are followed first so the new row's currency rules read the rates as they stand
    // now.
    m_ctx.followSettings();
    db::RowEditor &e = editor(kind);
    // An edit in progress is cancelled, and its changes dropped, before the new row is appended.
    if (e.isEditing())
        e.cancel();
    e.append();
    // Billed and Paid are set explicitly so the rules' flag checks find them false.
    e.buffer().setValue(QStringLiteral("Billed"), false);
    e.buffer().setValue(QStringLiteral("Paid"), false);
    side(kind).tax.forget();
}

// False when the row was deleted meanwhile; any other changed-by-other error goes to the caller.
bool TExpensesDM::editRecord(Kind kind, int id)
{
    m_ctx.followSettings();
    db::RowEditor &e = editor(kind);
    if (e.isEditing())
        e.cancel();
    try {
        e.edit(id);
    } catch (const ChangedByOtherError &err) {
        if (err.kind() == ChangedByOtherError::Kind::Deleted)
            return false;
        throw;
    }
    // Run after the row is loaded, so the typed-tax state is judged on the stored tax and amount.
    side(kind).tax.opened(e.buffer());
    return true;
}

void TExpensesDM::cancelRecord(Kind kind)
{
    db::RowEditor &e = editor(kind);
    if (e.isEditing())
        e.cancel();
}

TExpensesDM::State TExpensesDM::state(Kind kind) const
{
    const Side &s = side(kind);
    if (!s.editor)
        return State::Browse;
    // Any editor state other than insert or edit reads as browsing.
    switch (s.editor->state()) {
    case db::RowEditor::State::Insert: return State::Insert;
    case db::RowEditor::State::Edit: return State::Edit;
    default: return State::Browse;
    }
}

bool TExpensesDM::isModified(Kind kind) const
{
    const Side &s = side(kind);
    return s.editor && s.editor->buffer().isModified();
}

const Record &TExpensesDM::record(Kind kind) const
{
    // A static empty record lets callers take a reference before the editor exists.
    static const Record empty;
    const Side &s = side(kind);
    return s.editor ? s.editor->buffer().record() : empty;
}

QVariant TExpensesDM::value(Kind kind, const QString &field) const
{
    return record(kind).value(field);
}

void TExpensesDM::setValue(Kind kind, const QString &field, const QVariant &value)
{
    db::RowEditor &e = editor(kind);
    // Values can only be assigned to a row opened by newRecord or editRecord.
    if (!e.isEditing())
        throw DbError(QStringLiteral("The expense is not being edited."));
    e.buffer().setValue(field, value);
}

int TExpensesDM::save(Kind kind)
{
    db::RowEditor &e = editor(kind);
    if (!e.isEditing())
        throw DbError(QStringLiteral("The expense is not being edited."));
    // Saving lasts until the function returns, so the assignments made by takeRatesOfTheSave,
    // storeCopies and post all keep a typed tax as typed.
    const billable::TaxAmount::Saving saving(side(kind).tax);
    // No GivenTaxRate is passed: an expense's tax rate is always typed, so only the exchange rates
    // are taken anew.
    billable::takeRatesOfTheSave(e.buffer(), m_ctx);
    billable::storeCopies(e.buffer(), side(kind).columns);
    return int(e.post());
}

QString TExpensesDM::reloadRecord(Kind kind)
{
    return billable::reload(editor(kind), side(kind).columns);
}

bool TExpensesDM::canChange(Kind kind, const QString &field) const
{
    const Side &s = side(kind);
    return !s.editor || billable::canChange(s.editor->buffer(), s.columns, field);
}

int TExpensesDM::SaveExpense()
{
    return save(Kind::Employee);
}

int TExpensesDM::SaveVendorExpense()
{
    return save(Kind::Vendor);
}

void TExpensesDM::remove(Kind kind, int id, const QString &name)
{
    try {
        // A separate editor does the delete, so a row open in this module's own editor is not
        // touched.
        db::RowEditor deleter(database(), side(kind).table);
        deleter.setMessages({.locked = beingEditedMessage()});
        // Decided on the row as stored, as for time logs.
        deleter.remove(id, [](const Record &row) {
            // The billed check runs on the row as stored, not on any edit in progress.
            if (row.flag(QStringLiteral("Billed")))
                throw RefusedError(billedMessage());
        });
    } catch (const LockError &e) {
        // The row is there, open in another user's editor.
        throw RefusedError(e.message());
    } catch (const DbError &) {
        // LockError is caught before this handler and reaches the user as a refusal; any other
        // DbError becomes the kind-specific delete message.
        throwWriteFailure(deleteFailedMessage(kind, name));
    }
}

void TExpensesDM::DeleteExpense(int id, const QString &name)
{
    remove(Kind::Employee, id, name);
}

void TExpensesDM::DeleteVendorExpense(int id, const QString &name)
{
    remove(Kind::Vendor, id, name);
}

// ---- selections ----

namespace {
// Employee expenses keep the rate stored with them, billed or not; vendor
// purchases not yet billed count at their currency's rate today.
ConvertUnbilledAt unbilledRateOf(bool vendor)
{
    // Used both by select and by ConvertSelections, so fresh and reconverted rows follow the same
    // rule.
    return vendor ? ConvertUnbilledAt::CurrentRate : ConvertUnbilledAt::StoredRate;
}
} // namespace

RecordSet TExpensesDM::select(Kind kind, int partyId, int cltId, int jobId, const QDate &fromDate,
                              const QDate &thruDate, bool billedOnly, bool unbilledOnly, bool ignoreDates,
                              const QString &orderBy)
{
    const Side &s = side(kind);
    const QString t = s.table + QLatin1Char('.');
    // SqlText, the where clause and its params are members, rebuilt from scratch on every select.
    SqlText = QString::fromLatin1(s.vendor() ? kSelectVenExps : kSelectExpenses);
    ClearWhereClause();
    // A zero or negative id means no filter on that column.
    if (partyId > 0)
        AddWhereParam(t + s.party, QStringLiteral("="), partyId);
    if (cltId > 0)
        AddWhereParam(t + QStringLiteral("CltId"), QStringLiteral("="), cltId);
    if (jobId > 0)
        AddWhereParam(t + QStringLiteral("JobId"), QStringLiteral("="), jobId);
    if (!ignoreDates) {
        // Both date bounds are inclusive and bound as parameters; ignoreDates drops both of them.
        AddWhereParam(t + QStringLiteral("ExpDate"), QStringLiteral(">="), db::dateText(fromDate));
        AddWhereParam(t + QStringLiteral("ExpDate"), QStringLiteral("<="), db::dateText(thruDate));
    }
    // An expense whose Billed was never set is unbilled.
    if (unbilledOnly)
        AddWhereCondition(QStringLiteral("COALESCE(%1Billed, 0)").arg(t), QStringLiteral("="), QStringLiteral("0"));
    // With billedOnly and unbilledOnly both set, the two conditions exclude each other and no row
    // matches.
    if (billedOnly)
        AddWhereCondition(QStringLiteral("COALESCE(%1Billed, 0)").arg(t), QStringLiteral("<>"), QStringLiteral("0"));

    // Checked before the query is built, so a bad sort key throws before anything runs.
    const QString order = checkedOrderBy(orderBy, sortColumns(s.vendor()));
    SqlText += WhereClause;
    if (!order.isEmpty())
        SqlText += QStringLiteral(" ORDER BY ") + order;

    // The select names the four fields made here, so that every row keeps
    // sharing the query's field names.
    RecordSet rows = database().query(SqlText, WhereParams);
    // DescrStr is the description cut to a width that depends on the kind.
    const int descrWidth = s.vendor() ? 200 : 250;
    const ConvertUnbilledAt unbilledRate = unbilledRateOf(s.vendor());
    for (Record &r : rows) {
        const bool billed = r.flag(QStringLiteral("Billed"));
        r.setValue(QStringLiteral("DescrStr"), r.text(QStringLiteral("Descr")).left(descrWidth));
        // Only billed rows show an invoice number; an unbilled row gets 0 even when InvId is set.
        r.setValue(QStringLiteral("InvNo"), billed ? r.integer(QStringLiteral("InvoiceInvNo")) : 0);
        convertRow(r, unbilledRate);
    }
    return rows;
}

void TExpensesDM::convertRow(Record &r, ConvertUnbilledAt unbilledRate) const
{
    // Example: an unbilled vendor purchase in a currency that has since been deleted has no
    // current rate, so CvtAmtBilled is AmtBilled unchanged and the text carries the base symbol.
    const ConvertedAmount c = m_ctx.convert(r.money(QStringLiteral("AmtBilled")), r.flag(QStringLiteral("Billed")),
                                            r.real(QStringLiteral("BillingExchangeRate")),
                                            r.id(QStringLiteral("BillingCurrencyId")), unbilledRate);
    r.setValue(QStringLiteral("CvtAmtBilled"), money(c.amount));
    r.setValue(QStringLiteral("AmtBilledStr"), c.text);
}

// Reconverts the lists already held, in place and without querying again, each with its own kind's
// rule for unbilled rows.
void TExpensesDM::ConvertSelections()
{
    for (Record &r : m_expenses)
        convertRow(r, unbilledRateOf(false));
    for (Record &r : m_venExps)
        convertRow(r, unbilledRateOf(true));
}

void TExpensesDM::SelectExpenses(int empId, int cltId, int jobId, const QDate &fromDate, const QDate &thruDate,
                                 bool billedOnly, bool unbilledOnly, bool ignoreDates, const QString &orderBy)
{
    // The result replaces the employee list that ConvertSelections later walks.
    m_expenses = select(Kind::Employee, empId, cltId, jobId, fromDate, thruDate, billedOnly, unbilledOnly,
                        ignoreDates, orderBy);
}

void TExpensesDM::SelectVendorExpenses(int venId, int cltId, int jobId, const QDate &fromDate,
                                       const QDate &thruDate, bool billedOnly, bool unbilledOnly, bool ignoreDates,
                                       const QString &orderBy)
{
    m_venExps = select(Kind::Vendor, venId, cltId, jobId, fromDate, thruDate, billedOnly, unbilledOnly,
                       ignoreDates, orderBy);
}
