/*
 * Holds the invoice being prepared in memory tables: a header record, the unbilled time logs and
 * expenses of one client or project, and lists of clients, jobs and employees. The two loaders
 * read the unbilled rows and convert each line's rate, amount and tax into the client's currency.
 * They keep every source row as read, with a change mark taken before reading, and total the lines
 * into the header. The time loader must run before the expense loader, which adds onto the header
 * amounts the time loader set. Overrides typed on a line re-extend its amount and tax, all or
 * nothing. ReloadStaleLines checks the shown lines against storage and the current rates, repeats
 * both loads, and merges back what was ticked and typed.
 */
#include "billing/InvoiceDM.h"
#include "platform/core/Money.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FieldAt.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/RowEditor.h"

#include <optional>

using namespace invoicecodes;

namespace {

// Each line is kept as read, to be compared with the row when it is billed;
// on a server with the row's text, which that comparison then reads back in
// place of every column.
QString storedRowColumn(const db::Database &db, const QString &table)
{
    // An empty term leaves the SELECT's %1 empty; otherwise the term is added after a comma, as
    // one more selected column.
    const QString term = db::storedRowTerm(db, table);
    return term.isEmpty() ? term : QStringLiteral(", ") + term;
}

// The header record's fields, built once. NewInvoiceHeader zeroes the ids, money and counts among
// them, and the loaders fill the totals.
const QStringList &headerFields()
{
    static const QStringList f = {
        "CltId", "JobId", "InvDate", "CutoffDate", "DueDate", "InvTypesId", "InvoiceTermsPhrase1",
        "InvoiceTermsPhrase2", "InvComments", "InvAmt", "TaxAmt", "DepositAmt", "NoHours", "NoHoursBilled",
        "BillingAmt", "AmtBilled", "BillingTaxAmt", "TaxAmtBilled", "HoursDifference", "BillingAmtDifference",
        "BillingTaxAmtDifference", "ExpNoUnits", "ExpNoUnitsBilled", "ExpBillingAmt", "ExpAmtBilled",
        "ExpBillingTaxAmt", "ExpTaxAmtBilled", "ExpUnitsDifference", "ExpBillingAmtDifference",
        "ExpTaxAmtDifference", "FromDate", "ThruDate", "TotalDepositAmt", "TotalBalance", "TotalInvAmt",
        "TotalAmtStr", "TypeInvoice", "NetInvAmt"};
    return f;
}

// The columns of InvExpensesMem, shared by employee and vendor expenses. A vendor row puts its
// VenId in EmpId and the vendor's name in EmpName, and TypeExpense tells the two kinds apart.
const QStringList &expenseFields()
{
    static const QStringList f = {
        "ID", "EmpId", "CltId", "JobId", "ExpId", "ExpDate", "Descr", "OriginalDescr", "DescrStr", "Taxable",
        "NoUnits", "NoUnitsBilled", "BillingRate", "RateBilled", "BillingAmt", "AmtBilled", "BillingTaxRate",
        "TaxRateBilled", "BillingTaxAmt", "TaxAmtBilled", "InvID", "PrintOnInvoice", "DateBilled", "Billed",
        "Initials", "EmpName", "TypeExpense", "Selected", "NoSelectedToInvoice", "BillingCurrencyId",
        "BillingExchangeRate"};
    return f;
}

// The TimeLog columns as the database lists them, plus the joined and working columns. A column
// added to TimeLog is therefore carried into InvTimeLogMem with no change here.
QStringList timeLogFields(db::Database &db)
{
    QStringList f = db.columnNames(QStringLiteral("TimeLog"));
    f << "Initials" << "EmpName" << "OriginalDescr" << "DescrStr" << "TaskDescr" << "Selected"
      << "NoSelectedToInvoice";
    return f;
}

using db::fieldAt;

} // namespace

// An invalid (unset) cutoff lets every date through. A date equal to the cutoff is kept; only
// later dates are dropped.
bool TInvoiceDM::afterCutoff(const QDate &date, const QDate &cutoff)
{
    return cutoff.isValid() && date > cutoff;
}

TInvoiceDM::TInvoiceDM(db::FolderDatabase &companyDb, BillingContext context)
    : InvTimeLogMem(timeLogFields(companyDb.db()))
    , InvExpensesMem(expenseFields())
    , SelInvMem(QStringList{"Id", "Selected", "CltId", "CltName", "JobId", "JobName", "TimeAmt", "ExpensesAmt",
                            "TaxAmt", "TotalAmt"})
    , WorkDtlMem(QStringList{"ID", "TypeRecord", "JobId", "JobName", "LogDate", "TaskId", "TaskDescr", "Descr",
                             "UnitsBilled", "RateBilled", "AmtBilled", "TaxAmtBilled", "TaxRateBilled", "Initials",
                             "JobNoJobFlag", "SortJobName", "SortJobNo", "SortDate", "SortRate", "SortDescr",
                             "Selected"})
    , InvCmtsMem(QStringList{"JobId", "Selected", "Comments", "OrgComments"})
    , m_companyDb(companyDb)
    , m_ctx(std::move(context))
{
    // Choosing a client on the header reloads JobsTbl with that client's jobs.
    InvHdrMem.onChange(QStringLiteral("CltId"), [this](const QString &) { InvHdrMemCltIdChange(); });
    // The header starts empty and JobsTbl empty; the client list is read once here, and
    // refreshClients reads it again.
    NewInvoiceHeader();
    refreshClients();
}

TInvoiceDM::TInvoiceDM(TKVAcctDM &kvacct)
    : TInvoiceDM(kvacct.KVAcctDatabase, BillingContext::fromKVAcct(kvacct, TDebugDM::instance()))
{
}

db::Database &TInvoiceDM::database() const
{
    return m_companyDb.db();
}

void TInvoiceDM::NewInvoiceHeader()
{
    Record r(headerFields());
    // Ids and type codes start at 0, money fields at a zero Money and quantities at 0.0. Fields
    // not named here keep what Record gives them.
    for (const char *f : {"CltId", "JobId", "InvTypesId", "TypeInvoice"})
        r.setValue(f, 0);
    for (const char *f : {"InvAmt", "TaxAmt", "DepositAmt", "BillingAmt", "AmtBilled", "BillingTaxAmt",
                          "TaxAmtBilled", "BillingAmtDifference", "BillingTaxAmtDifference", "ExpBillingAmt",
                          "ExpAmtBilled", "ExpBillingTaxAmt", "ExpTaxAmtBilled", "ExpBillingAmtDifference",
                          "ExpTaxAmtDifference", "TotalDepositAmt", "TotalBalance", "TotalInvAmt", "NetInvAmt"})
        r.setValue(f, money(Money()));
    for (const char *f : {"NoHours", "NoHoursBilled", "HoursDifference", "ExpNoUnits", "ExpNoUnitsBilled",
                          "ExpUnitsDifference"})
        r.setValue(f, 0.0);
    r.setValue("DueDate", db::zeroDate());
    InvHdrMem.load(r);
    // A new header has no client, so no jobs are listed until CltId is set.
    JobsTbl = db::MemTable();
}

QString TInvoiceDM::editMask(const QString &dateField) const
{
    static const QStringList dateFields = {"FromDate", "ThruDate", "InvDate", "DueDate", "CutoffDate", "LogDate",
                                           "ExpDate"};
    // The mask is given only when the context asks for one and the field is one of the date
    // fields, matched without case. An empty string means no mask.
    if (!m_ctx.dateMask || !dateFields.contains(dateField, Qt::CaseInsensitive))
        return QString();
    return DateEditMask(QStringLiteral("!99/99/00;1;_"));
}

void TInvoiceDM::refreshClients()
{
    // Only active clients, ordered by name and then ID so that clients with the same name keep a
    // fixed order.
    ClientsTbl = db::MemTable::fromRecords(
        database().query(QStringLiteral("SELECT ID, CltName, DefaultCurrencyId, InvComments, InvoiceTermsPhrase1, "
                                        "InvoiceTermsPhrase2 FROM Clients WHERE Active = 1 ORDER BY CltName, ID")),
        {"ID", "CltName", "DefaultCurrencyId", "InvComments", "InvoiceTermsPhrase1", "InvoiceTermsPhrase2"});
}

void TInvoiceDM::OpenEmployees()
{
    EmployeeTbl = db::MemTable::fromRecords(
        database().query(QStringLiteral("SELECT ID, Initials, EmpName FROM Employee ORDER BY EmpName, ID")),
        {"ID", "Initials", "EmpName"});
}

void TInvoiceDM::InvHdrMemCltIdChange()
{
    loadJobs(InvHdrMem.id(QStringLiteral("CltId")));
}

void TInvoiceDM::loadJobs(int cltId)
{
    // Closed jobs are read too; their Closed flag comes with them.
    JobsTbl = db::MemTable::fromRecords(
        database().query(QStringLiteral("SELECT ID, CltID, JobName, InvComments, Closed FROM Jobs WHERE CltID = ? "
                                        "ORDER BY JobName, ID"),
                         {cltId}),
        {"ID", "CltID", "JobName", "InvComments", "Closed"});
}

// Null when the table has not been loaded, or when the id was not kept, for example because its
// date fell after the cutoff.
const Record *TInvoiceDM::lineAsRead(const QString &table, int id) const
{
    const auto t = m_linesAsRead.constFind(table);
    if (t == m_linesAsRead.constEnd())
        return nullptr;
    const auto row = t->constFind(id);
    return row == t->constEnd() ? nullptr : &*row;
}

bool TInvoiceDM::unwrittenSinceRead(const QString &table) const
{
    const auto at = m_linesReadAt.constFind(table);
    // True only when the table was loaded and the database reports nothing written since the mark
    // taken just before that load read its rows.
    return at != m_linesReadAt.constEnd() && database().unchangedSince(*at);
}

// Gives each id its stored Billed and InvID, in that order, which ReloadStaleLines reads as
// values.at(0) and values.at(1). When nothing was written since the load, the values come from the
// rows as read, with no query. Otherwise the database check reads the rows, with the rows as read
// given for comparison.
QHash<qint64, db::StoredRow> TInvoiceDM::storedLines(const QString &table, const QList<qint64> &ids,
                                                     bool unwrittenSinceRead) const
{
    const QStringList keep{QStringLiteral("Billed"), QStringLiteral("InvID")};
    if (unwrittenSinceRead) {
        QHash<qint64, db::StoredRow> rows;
        rows.reserve(ids.size());
        for (qint64 id : ids) {
            const Record *asRead = lineAsRead(table, int(id));
            if (!asRead) {
                // One id without a kept row drops the fast path for every id.
                rows.clear();
                break;
            }
            db::StoredRow &row = rows[id];
            for (const QString &f : keep)
                row.values << asRead->value(f);
        }
        // rows holds one entry per distinct id, so an id list with a repeat also falls through to
        // the database check.
        if (rows.size() == ids.size())
            return rows;
    }
    // Ids the database check does not return are the ones ReloadStaleLines treats as deleted.
    return db::checkStoredRows(
        database(), table, QStringLiteral("ID"), ids, [&](qint64 id) { return lineAsRead(table, int(id)); }, keep);
}

void TInvoiceDM::setHeaderMoney(const QString &field, Money value)
{
    // Header money is always stored rounded to the currency.
    InvHdrMem.setValue(field, money(RoundCurrency(value)));
}

// Returns each active client's currency by client id; with a client id given, only that client's
// currency. It also brings ClientsTbl into line where a client's currency changed after the list
// was read. An inactive client is absent from the result, so loadedClientCurrency reports it
// unknown.
QHash<int, int> TInvoiceDM::clientCurrenciesNow(int cltId)
{
    // Lines are converted against the active clients only; an inactive
    // client's lines stay in the currency they were entered in. Read as
    // the lines are, not kept from the start: another user may have given
    // a client another currency since.
    const RecordSet rows =
        cltId > 0 ? database().query(
                        QStringLiteral("SELECT ID, DefaultCurrencyId FROM Clients WHERE ID = ? AND Active = 1"), {cltId})
                  : database().query(QStringLiteral("SELECT ID, DefaultCurrencyId FROM Clients WHERE Active = 1"));
    QHash<int, int> currencies;
    for (const Record &r : rows)
        currencies.insert(r.id(QStringLiteral("ID")), r.id(QStringLiteral("DefaultCurrencyId")));
    // The screens name the currency the lines are in.
    const QString field = QStringLiteral("DefaultCurrencyId");
    for (int row = 0; row < ClientsTbl.count(); ++row) {
        const auto now = currencies.constFind(ClientsTbl.at(row).id(QStringLiteral("ID")));
        // Only clients present in both ClientsTbl and the result are touched; an inactive client
        // keeps the currency the list holds.
        if (now != currencies.constEnd() && ClientsTbl.at(row).id(field) != *now)
            ClientsTbl.setValue(row, field, *now);
    }
    return currencies;
}

int TInvoiceDM::loadedClientCurrency(const LoadArgs &load, int cltId, bool *known)
{
    // Sets *known to false, and returns 0, for a client not in the currencies read at load: one
    // that is inactive, or outside the single client loaded.
    const auto it = load.clientCurrencies.constFind(cltId);
    *known = it != load.clientCurrencies.constEnd();
    return *known ? *it : 0;
}

TInvoiceDM::LineAmounts TInvoiceDM::ConvertToClientCurrency(const LineAmounts &line, int lineCurrencyId,
                                                            int clientCurrencyId, bool clientKnown) const
{
    return ConvertLine(m_ctx, line, lineCurrencyId, clientCurrencyId, clientKnown);
}

TInvoiceDM::LineAmounts TInvoiceDM::ConvertLine(const BillingContext &ctx, const LineAmounts &line,
                                                int lineCurrencyId, int clientCurrencyId, bool clientKnown)
{
    // The line is returned unchanged when multi-currency is off, the client is unknown, the
    // currencies match, either currency is not found, or the client's currency has a zero rate
    // (which would divide by zero).
    if (!ctx.multiCurrency || !clientKnown || lineCurrencyId == clientCurrencyId)
        return line;
    const BillingCurrency *from = ctx.findCurrency(lineCurrencyId);
    if (!from)
        return line;
    const BillingCurrency *to = ctx.findCurrency(clientCurrencyId);
    if (!to || to->exchangeRate == 0.0)
        return line;
    // Through the base currency in one step. The rate keeps every decimal
    // money has, and the amount is worked out from it as the line's own
    // was: a rate and an amount each converted and rounded on its own do
    // not multiply out (3 h at 100.00 at 0.95 would show 105.26 and 315.79).
    const double factor = from->exchangeRate / to->exchangeRate;
    LineAmounts out = line;
    out.rate = Money::fromDouble(line.rate * factor).toDouble();
    // Worked case: the line's currency at rate 1.2 and the client's at 0.8 give a factor of 1.5.
    // With 3 h at 100.00 and amount 300.00, the amount equals quantity times rate, so it is
    // re-extended: 3 × 150.00 = 450.00. An amount typed as 280.00 does not match, so it is scaled
    // by the factor instead. Tax follows the same test against the tax rate.
    out.amt = line.amt == ExtendAmount(line.quantity, line.rate) ? ExtendAmount(line.quantity, out.rate)
                                                                 : AmountAtRate(line.amt, factor);
    out.tax = line.tax == PercentOf(line.taxRate, line.amt) ? PercentOf(line.taxRate, out.amt)
                                                            : AmountAtRate(line.tax, factor);
    return out;
}

// Fills InvTimeLogMem with unbilled time and totals it into the header. A cltId of 0 or less reads
// every client, and the job is then not filtered in SQL. A jobId above 0 limits the time to that
// job, 0 takes every job, and a negative jobId keeps only time without a job. The cutoff is
// applied while copying, not in SQL.
void TInvoiceDM::LoadUnbilledTimeLogs(int cltId, int jobId, const QDate &cutoff, bool sortByTask)
{
    // The settings are followed before the rates are taken, so m_timeRates is the snapshot that
    // ratesChangedSinceLoaded later compares against.
    m_ctx.followSettings();
    // Kept so that ReloadStaleLines can repeat this exact load.
    m_timeLoad = {cltId, jobId, cutoff, sortByTask, clientCurrenciesNow(cltId)};
    m_timeRates = m_ctx.rates();
    double hours = 0.0;
    Money amtTotal;
    Money taxTotal;
    InvTimeLogMem.clear();
    // Each row is kept as read ("TimeLog.*" first, then the joined columns).
    QHash<int, Record> &asRead = m_linesAsRead[QStringLiteral("TimeLog")];
    // Rows from an earlier load are dropped, so lineAsRead only finds lines of this load.
    asRead.clear();

    QString sql = QStringLiteral("SELECT TimeLog.*, Employee.Initials, Employee.EmpName%1 FROM TimeLog "
                                 "LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "
                                 "WHERE (TimeLog.Billed IS NULL OR TimeLog.Billed = 0)")
                      .arg(storedRowColumn(database(), QStringLiteral("TimeLog")));
    QVariantList params;
    if (cltId <= 0) {
        // Ordered by client first, so rows of one client come together and the currency lookup
        // below runs once per client.
        sql += QStringLiteral(" ORDER BY TimeLog.CltId, TimeLog.JobId, TimeLog.LogDate, TimeLog.ID");
    } else {
        sql += QStringLiteral(" AND TimeLog.CltId = ?");
        params << cltId;
        // A jobId of 0 or less adds no job filter here; a negative one is handled in the loop.
        if (jobId > 0) {
            sql += QStringLiteral(" AND TimeLog.JobId = ?");
            params << jobId;
        }
        sql += QStringLiteral(" ORDER BY TimeLog.LogDate, TimeLog.ID");
    }
    // Taken before the rows are read: a write after it, even one that lands
    // while they are read, is seen at posting.
    m_linesReadAt[QStringLiteral("TimeLog")] = database().changeMark();
    const RecordSet rows = database().query(sql, params);
    // A client may have thousands of lines: where each column of the query
    // lands in the memory table, and where the fields read and written
    // here sit, are worked out once.
    const Record blank = InvTimeLogMem.newRecord();
    QVector<QPair<int, int>> copy;
    struct
    {
        int logDate, jobId, cltId, billingRate, billingAmt, billingTaxAmt, currencyId, descr, noHours, taxRate;
    } in{};
    // Positions are taken from the first row, since every row of one query has the same columns.
    // With no rows the loop below never reads them.
    if (!rows.isEmpty()) {
        const Record &first = rows.first();
        for (int i = 0; i < first.count(); ++i) {
            // Only columns the memory table also has are copied. The full row, including any
            // stored-row column, survives only in asRead.
            const int at = blank.indexOf(first.fieldName(i));
            if (at >= 0)
                copy.append({i, at});
        }
        in = {fieldAt(first, "LogDate"),   fieldAt(first, "JobID"),         fieldAt(first, "CltID"),
              fieldAt(first, "BillingRate"), fieldAt(first, "BillingAmt"),  fieldAt(first, "BillingTaxAmt"),
              fieldAt(first, "BillingCurrencyId"), fieldAt(first, "Descr"), fieldAt(first, "NoHours"),
              fieldAt(first, "BillingTaxRate")};
    }
    const struct
    {
        int originalDescr, descrStr, noHoursBilled, billingRate, rateBilled, billingAmt, amtBilled, taxRateBilled,
            billingTaxAmt, taxAmtBilled, taskDescr, selected, noSelected;
    } out{fieldAt(blank, "OriginalDescr"), fieldAt(blank, "DescrStr"),      fieldAt(blank, "NoHoursBilled"),
          fieldAt(blank, "BillingRate"),   fieldAt(blank, "RateBilled"),    fieldAt(blank, "BillingAmt"),
          fieldAt(blank, "AmtBilled"),     fieldAt(blank, "TaxRateBilled"), fieldAt(blank, "BillingTaxAmt"),
          fieldAt(blank, "TaxAmtBilled"),  fieldAt(blank, "TaskDescr"),     fieldAt(blank, "Selected"),
          fieldAt(blank, "NoSelectedToInvoice")};
    // Starting at -1 makes the first row always look up its client's currency.
    int currentClt = -1;
    int clientCurrency = 0;
    bool clientKnown = false;
    for (const Record &src : rows) {
        // A row after the cutoff is neither listed nor kept as read.
        if (afterCutoff(db::dateOf(src.value(in.logDate)), cutoff))
            continue;
        // A negative jobId asks for time without a job, so any row with a job is skipped.
        if (jobId < 0 && src.value(in.jobId).toInt() > 0)
            continue;
        const int clt = src.value(in.cltId).toInt();
        if (clt != currentClt) {
            currentClt = clt;
            clientCurrency = loadedClientCurrency(m_timeLoad, currentClt, &clientKnown);
        }
        const double hoursWorked = src.value(in.noHours).toDouble();
        const LineAmounts c = ConvertToClientCurrency(
            {src.value(in.billingRate).toDouble(), db::moneyOf(src.value(in.billingAmt)),
             db::moneyOf(src.value(in.billingTaxAmt)), hoursWorked, src.value(in.taxRate).toDouble()},
            src.value(in.currencyId).toInt(), clientCurrency, clientKnown);
        Record r = blank;
        for (const auto &[from, to] : copy)
            r.setValue(to, src.value(from));
        const QString descr = src.value(in.descr).toString();
        r.setValue(out.originalDescr, descr);
        // DescrStr is cut to 250 characters. OriginalDescr keeps the full text, which carryEntries
        // compares with Descr to find an edited description.
        r.setValue(out.descrStr, descr.left(250));
        // Each billed value starts equal to its loaded twin (RateBilled to BillingRate, and so
        // on). carryEntries relies on this, taking any later difference as typed by the user.
        r.setValue(out.noHoursBilled, hoursWorked);
        r.setValue(out.billingRate, c.rate);
        r.setValue(out.rateBilled, c.rate);
        r.setValue(out.billingAmt, money(c.amt));
        r.setValue(out.amtBilled, money(c.amt));
        r.setValue(out.taxRateBilled, src.value(in.taxRate).toDouble());
        r.setValue(out.billingTaxAmt, money(c.tax));
        r.setValue(out.taxAmtBilled, money(c.tax));
        // Cleared here and filled only when sorting by task.
        r.setValue(out.taskDescr, QString());
        r.setValue(out.selected, true);
        r.setValue(out.noSelected, false);
        InvTimeLogMem.append(r);
        // Kept by ID, as read, for the stale check at posting and on reload.
        asRead.insert(src.id(QStringLiteral("ID")), src);
        hours += hoursWorked;
        // Each line's amount and tax are rounded before being added, as each line shows them.
        amtTotal += RoundCurrency(c.amt);
        taxTotal += RoundCurrency(c.tax);
    }

    // These time totals seed InvAmt and TaxAmt. LoadUnbilledExpenses adds onto them, so it has to
    // run after this load.
    for (const char *f : {"InvAmt", "AmtBilled", "BillingAmt"})
        setHeaderMoney(f, amtTotal);
    for (const char *f : {"TaxAmt", "TaxAmtBilled", "BillingTaxAmt"})
        setHeaderMoney(f, taxTotal);
    InvHdrMem.setValue("NoHours", hours);
    InvHdrMem.setValue("NoHoursBilled", hours);
    InvHdrMem.setValue("HoursDifference", 0.0);
    setHeaderMoney("BillingAmtDifference", Money());
    setHeaderMoney("BillingTaxAmtDifference", Money());

    // Task names are looked up only when sorting by task. A line with no task, or with a task id
    // not in TaskCode, gets an empty TaskDescr.
    if (sortByTask && !InvTimeLogMem.isEmpty()) {
        QHash<int, QString> tasks;
        for (const Record &t : database().query(QStringLiteral("SELECT ID, Descr FROM TaskCode")))
            tasks.insert(t.id(QStringLiteral("ID")), t.text(QStringLiteral("Descr")));
        for (int i = 0; i < InvTimeLogMem.count(); ++i) {
            const int task = InvTimeLogMem.at(i).id(QStringLiteral("TaskID"));
            InvTimeLogMem.setValue(i, QStringLiteral("TaskDescr"), task > 0 ? tasks.value(task) : QString());
        }
        // The order brings the lines of one task, day and rate together, as the by-task layouts
        // group them; TaskID breaks ties between tasks of the same description.
        InvTimeLogMem.sort(db::ascending({"TaskDescr", "LogDate", "RateBilled", "TaskID"}));
    }
}

// Fills InvExpensesMem with unbilled employee expenses (Expenses) and then vendor expenses
// (VenExps), marking each row with its TypeExpense. It keeps each table's rows as read under its
// own name, and adds the totals onto the header the time load filled. The client, job and cutoff
// rules are those of LoadUnbilledTimeLogs.
void TInvoiceDM::LoadUnbilledExpenses(int cltId, int jobId, const QDate &cutoff)
{
    m_ctx.followSettings();
    m_expenseLoad = {cltId, jobId, cutoff, false, clientCurrenciesNow(cltId)};
    m_expenseRates = m_ctx.rates();
    double units = 0.0;
    Money amtTotal;
    Money taxTotal;
    InvExpensesMem.clear();

    // Returns whether the table had any unbilled rows in SQL, before the cutoff and job checks.
    const auto load = [&](const QString &table, const QString &payee, int typeExpense) {
        // Each row is kept as read (the table's columns first).
        QHash<int, Record> &asRead = m_linesAsRead[table];
        asRead.clear();
        QString sql = (typeExpense == RecordEmployeeExpense
                           ? QStringLiteral("SELECT Expenses.*, Employee.Initials, Employee.EmpName AS PayeeName%1 "
                                            "FROM Expenses LEFT JOIN Employee ON Expenses.EmpId = Employee.ID")
                           : QStringLiteral("SELECT VenExps.*, Vendors.VenName AS PayeeName%1 FROM VenExps "
                                            "LEFT JOIN Vendors ON VenExps.VenId = Vendors.ID"))
                          .arg(storedRowColumn(database(), table));
        // The Billed index answers this form; COALESCE(Billed, 0) = 0 scans.
        sql += QStringLiteral(" WHERE (%1.Billed IS NULL OR %1.Billed = 0)").arg(table);
        QVariantList params;
        if (cltId > 0) {
            sql += QStringLiteral(" AND %1.CltId = ?").arg(table);
            params << cltId;
            if (jobId > 0) {
                sql += QStringLiteral(" AND %1.JobId = ?").arg(table);
                params << jobId;
            }
            sql += QStringLiteral(" ORDER BY %1.ExpDate, %1.ID").arg(table);
        } else if (typeExpense == RecordEmployeeExpense) {
            sql += QStringLiteral(" ORDER BY Expenses.CltId, Expenses.JobId, Expenses.ExpDate, Expenses.ID");
        } else {
            // Vendor rows of every client are ordered by date alone, so clients may alternate; the
            // lookup below then simply repeats whenever the client changes.
            sql += QStringLiteral(" ORDER BY VenExps.ExpDate, VenExps.ID");
        }
        // The mark is taken before the read, as for time, so a write that lands during the read is
        // still seen.
        m_linesReadAt[table] = database().changeMark();
        const RecordSet rows = database().query(sql, params);
        int currentClt = -1;
        int clientCurrency = 0;
        bool clientKnown = false;
        for (const Record &src : rows) {
            if (afterCutoff(src.date(QStringLiteral("ExpDate")), cutoff))
                continue;
            if (jobId < 0 && src.id(QStringLiteral("JobId")) > 0)
                continue;
            if (src.id(QStringLiteral("CltId")) != currentClt) {
                currentClt = src.id(QStringLiteral("CltId"));
                clientCurrency = loadedClientCurrency(m_expenseLoad, currentClt, &clientKnown);
            }
            const LineAmounts c = ConvertToClientCurrency(
                {src.real(QStringLiteral("BillingRate")), src.money(QStringLiteral("BillingAmt")),
                 src.money(QStringLiteral("BillingTaxAmt")), src.real(QStringLiteral("NoUnits")),
                 src.real(QStringLiteral("BillingTaxRate"))},
                src.id(QStringLiteral("BillingCurrencyId")), clientCurrency, clientKnown);
            Record r = InvExpensesMem.newRecord();
            for (const char *f : {"ID", "CltId", "JobId", "ExpId", "ExpDate", "Descr", "Taxable", "NoUnits",
                                  "BillingTaxRate", "InvID", "PrintOnInvoice", "DateBilled", "Billed",
                                  "BillingCurrencyId", "BillingExchangeRate"})
                r.setValue(f, src.value(QString::fromLatin1(f)));
            const QString descr = src.text(QStringLiteral("Descr"));
            // For vendor rows the payee field is VenId, stored in EmpId.
            r.setValue("EmpId", src.value(payee));
            r.setValue("EmpName", src.value(QStringLiteral("PayeeName")));
            if (typeExpense == RecordEmployeeExpense)
                r.setValue("Initials", src.value(QStringLiteral("Initials")));
            r.setValue("OriginalDescr", descr);
            // Expense descriptions are cut to 100 characters, against 250 for time.
            r.setValue("DescrStr", descr.left(100));
            r.setValue("NoUnitsBilled", src.real(QStringLiteral("NoUnits")));
            r.setValue("BillingRate", c.rate);
            r.setValue("RateBilled", c.rate);
            r.setValue("BillingAmt", money(c.amt));
            r.setValue("AmtBilled", money(c.amt));
            r.setValue("TaxRateBilled", src.real(QStringLiteral("BillingTaxRate")));
            r.setValue("BillingTaxAmt", money(c.tax));
            r.setValue("TaxAmtBilled", money(c.tax));
            r.setValue("TypeExpense", typeExpense);
            r.setValue("Selected", true);
            r.setValue("NoSelectedToInvoice", false);
            InvExpensesMem.append(r);
            asRead.insert(src.id(QStringLiteral("ID")), src);
            units += src.real(QStringLiteral("NoUnits"));
            amtTotal += RoundCurrency(c.amt);
            taxTotal += RoundCurrency(c.tax);
        }
        return !rows.isEmpty();
    };
    load(QStringLiteral("Expenses"), QStringLiteral("EmpId"), RecordEmployeeExpense);
    // The two tables are merged into date order only when vendor rows were read. Otherwise the
    // employee rows keep the query's order, which with no client given is by client and job first.
    const bool vendorRows = load(QStringLiteral("VenExps"), QStringLiteral("VenId"), RecordVendorExpense);
    if (vendorRows && !InvExpensesMem.isEmpty())
        InvExpensesMem.sort(db::ascending({"ExpDate", "ID"}));

    // InvAmt takes the time total already in the header plus the expenses. TaxAmt is rebuilt from
    // the time tax total (TaxAmtBilled) plus the expenses' tax.
    setHeaderMoney("InvAmt", InvHdrMem.money(QStringLiteral("InvAmt")) + amtTotal);
    setHeaderMoney("TaxAmt", InvHdrMem.money(QStringLiteral("TaxAmtBilled")) + taxTotal);
    InvHdrMem.setValue("ExpNoUnits", units);
    InvHdrMem.setValue("ExpNoUnitsBilled", units);
    for (const char *f : {"ExpAmtBilled", "ExpBillingAmt"})
        setHeaderMoney(f, amtTotal);
    for (const char *f : {"ExpTaxAmtBilled", "ExpBillingTaxAmt"})
        setHeaderMoney(f, taxTotal);
    InvHdrMem.setValue("ExpUnitsDifference", 0.0);
    setHeaderMoney("ExpBillingAmtDifference", Money());
    setHeaderMoney("ExpTaxAmtDifference", Money());
}

namespace {
// The override events of a line: a new quantity or rate extends the amount
// and then its tax; a new tax rate recomputes the tax.
// `keptDecimals`: the decimals units billed are kept to, so that they times
// the rate are the amount printed beside them; hours billed have none and
// stay as typed.
void applyOverrideRules(db::MemTable &table, int row, const QString &quantityField, std::optional<int> keptDecimals,
                        const QString &field, const QVariant &value)
{
    // The quantity field is matched without case, as are the rate fields below.
    const bool quantity = field.compare(quantityField, Qt::CaseInsensitive) == 0;
    // Only a quantity is cut to keptDecimals, and only when a count is given and the value is not
    // null; time passes nullopt, so hours stay as typed.
    table.setValue(row, field,
                   quantity && keptDecimals && !value.isNull()
                       ? QVariant(KeepDecimals(value.toDouble(), *keptDecimals))
                       : value);
    const db::Row r = table.at(row);
    const bool extend = quantity
        || field.compare(QLatin1String("RateBilled"), Qt::CaseInsensitive) == 0;
    const bool retax = field.compare(QLatin1String("TaxRateBilled"), Qt::CaseInsensitive) == 0;
    // Any other field (a description, an amount or a tax) is stored as given, and nothing follows
    // from it.
    if (!extend && !retax)
        return;
    // When only the tax rate changed, the tax is worked out on the amount the line already has.
    Money amt = r.money(QStringLiteral("AmtBilled"));
    if (extend) {
        // Worked case: 2.5 units at 40.00 extend to 100.00, written before the tax is worked out
        // on it.
        amt = ExtendAmount(r.real(QStringLiteral("RateBilled")), r.real(quantityField));
        table.setValue(row, QStringLiteral("AmtBilled"), QVariant::fromValue(amt));
    }
    // The tax rate is read back after the write above, so a new tax rate set in step one is the
    // one used.
    table.setValue(row, QStringLiteral("TaxAmtBilled"),
                   QVariant::fromValue(PercentOf(table.at(row).real(QStringLiteral("TaxRateBilled")), amt)));
}

// All or nothing: a value whose amount cannot be held leaves the line as it was.
void applyOverride(db::MemTable &table, int row, const QString &quantityField, std::optional<int> keptDecimals,
                   const QString &field, const QVariant &value)
{
    // The whole row is copied first. Any exception puts it back and is rethrown, so the caller
    // still sees the failure.
    const Record before = table.at(row).toRecord();
    try {
        applyOverrideRules(table, row, quantityField, keptDecimals, field, value);
    } catch (...) {
        table.update(row, before);
        throw;
    }
}
} // namespace

void TInvoiceDM::SetTimeLogField(int row, const QString &field, const QVariant &value)
{
    // Hours billed keep every decimal typed.
    applyOverride(InvTimeLogMem, row, QStringLiteral("NoHoursBilled"), std::nullopt, field, value);
}

void TInvoiceDM::SetExpenseField(int row, const QString &field, const QVariant &value)
{
    // Units billed are cut to UnitsDecimals.
    applyOverride(InvExpensesMem, row, QStringLiteral("NoUnitsBilled"), UnitsDecimals, field, value);
}

// Rates are compared only for lists that hold lines. An expense message already given for time is
// not repeated, and the client currency changes follow.
QStringList TInvoiceDM::ratesChangedSinceLoaded()
{
    m_ctx.followSettings();
    QStringList said;
    if (!InvTimeLogMem.isEmpty())
        said << m_ctx.ratesChangedSince(m_timeRates);
    if (!InvExpensesMem.isEmpty())
        for (const QString &s : m_ctx.ratesChangedSince(m_expenseRates))
            if (!said.contains(s))
                said << s;
    return said + clientCurrenciesChangedSinceLoaded();
}

QStringList TInvoiceDM::clientCurrenciesChangedSinceLoaded() const
{
    // Each client of the loaded lines with the currency its lines were
    // converted into (the time logs and the expenses were each read on
    // their own, so a client may stand here twice).
    QSet<QPair<int, int>> converted;
    const auto collect = [&](const db::MemTable &lines, const LoadArgs &load, const QString &clientField) {
        // A table without the client field adds nothing.
        const int at = lines.fieldIndex(clientField);
        if (at < 0)
            return;
        for (const db::Row &r : lines) {
            bool known = false;
            const int clt = int(r.integer(at));
            // Clients unknown at load had their lines left unconverted, so a change of their
            // currency is not reported.
            const int currency = loadedClientCurrency(load, clt, &known);
            if (known)
                converted.insert({clt, currency});
        }
    };
    collect(InvTimeLogMem, m_timeLoad, QStringLiteral("CltID"));
    collect(InvExpensesMem, m_expenseLoad, QStringLiteral("CltId"));
    if (converted.isEmpty())
        return {};
    QSet<int> clients;
    for (const auto &[clt, currency] : converted)
        clients.insert(clt);
    const QString sql = QStringLiteral("SELECT ID, CltName, DefaultCurrencyId FROM Clients");
    // With a single client, only that client is read; otherwise every client is read, active or
    // not.
    const RecordSet rows = clients.size() == 1
        ? database().query(sql + QStringLiteral(" WHERE ID = ?"), {*clients.cbegin()})
        : database().query(sql);
    QHash<int, Record> now;
    for (const Record &r : rows)
        now.insert(r.id(QStringLiteral("ID")), r);
    // A currency deleted meanwhile is named as the lines knew it.
    const auto name = [this](int id) -> QString {
        if (const BillingCurrency *c = m_ctx.findCurrency(id))
            return c->name();
        // Searched in the rate snapshots taken at each load.
        for (const BillingContext::Rates *rates : {&m_timeRates, &m_expenseRates})
            for (const BillingCurrency &was : rates->currencies)
                if (was.id == id)
                    return was.name();
        return QStringLiteral("none");
    };
    QStringList said;
    for (const auto &[clt, currency] : converted) {
        const auto client = now.constFind(clt);
        if (client == now.constEnd())
            continue; // gone: its lines say so
        const int currencyNow = client->id(QStringLiteral("DefaultCurrencyId"));
        if (currencyNow != currency)
            said << QStringLiteral("The currency of %1 has been changed from %2 to %3.")
                        .arg(client->text(QStringLiteral("CltName")), name(currency), name(currencyNow));
    }
    // Sorting gives a fixed order. removeDuplicates then drops a message given twice for a client
    // that stands in both lists with the same currency.
    said.sort();
    said.removeDuplicates();
    return said;
}

// Replays onto row `row` of the reloaded lines what the user entered on `was`, the line as shown
// before. The replay goes through SetTimeLogField or SetExpenseField, which act on InvTimeLogMem
// or InvExpensesMem, so `mem` must be the table that `time` names.
void TInvoiceDM::carryEntries(db::MemTable &mem, int row, const db::Row &was, bool time)
{
    const QString quantity = time ? QStringLiteral("NoHoursBilled") : QStringLiteral("NoUnitsBilled");
    const QString loadedQuantity = time ? QStringLiteral("NoHours") : QStringLiteral("NoUnits");
    const auto set = [&](const QString &field, const QVariant &value) {
        if (time)
            SetTimeLogField(row, field, value);
        else
            SetExpenseField(row, field, value);
    };
    // Whether the line was ticked is always carried over.
    mem.setValue(row, QStringLiteral("Selected"), was.flag(QStringLiteral("Selected")));
    // What was entered is found as the override dialog leaves it: a quantity,
    // a rate or a tax rate typed over the loaded one extends the amount and
    // its tax; an amount or a tax that is not what those rules (or the
    // loading) gave was typed as such. Replayed in that order on the line
    // as converted now, the typed figures stay and the others follow the
    // new rates.
    const bool quantityTyped = was.real(quantity) != was.real(loadedQuantity);
    const bool rateTyped = was.real(QStringLiteral("RateBilled")) != was.real(QStringLiteral("BillingRate"));
    const bool taxRateTyped = was.real(QStringLiteral("TaxRateBilled")) != was.real(QStringLiteral("BillingTaxRate"));
    const bool extended = quantityTyped || rateTyped;
    // Worked case: 3 h loaded at 100.00, with 90.00 typed as the rate, make rateTyped true and
    // ruledAmt 3 × 90.00 = 270.00. If AmtBilled shows 270.00, only the rate is replayed and the
    // amount follows it. If 250.00 was typed over it, that amount is replayed too.
    const Money ruledAmt = extended ? ExtendAmount(was.real(QStringLiteral("RateBilled")), was.real(quantity))
                                    : was.money(QStringLiteral("BillingAmt"));
    const Money ruledTax = extended || taxRateTyped ? PercentOf(was.real(QStringLiteral("TaxRateBilled")), ruledAmt)
                                                    : was.money(QStringLiteral("BillingTaxAmt"));
    // The order matters: the quantity, rate and tax rate go first, since each re-extends the
    // amount and tax. A typed amount or tax set afterwards is therefore not overwritten.
    if (quantityTyped)
        set(quantity, was.value(quantity));
    if (rateTyped)
        set(QStringLiteral("RateBilled"), was.value(QStringLiteral("RateBilled")));
    if (taxRateTyped)
        set(QStringLiteral("TaxRateBilled"), was.value(QStringLiteral("TaxRateBilled")));
    if (was.money(QStringLiteral("AmtBilled")) != ruledAmt)
        set(QStringLiteral("AmtBilled"), was.value(QStringLiteral("AmtBilled")));
    if (was.money(QStringLiteral("TaxAmtBilled")) != ruledTax)
        set(QStringLiteral("TaxAmtBilled"), was.value(QStringLiteral("TaxAmtBilled")));
    if (was.text(QStringLiteral("Descr")) != was.text(QStringLiteral("OriginalDescr")))
        set(QStringLiteral("Descr"), was.value(QStringLiteral("Descr")));
}

// Finds shown lines that were deleted, billed or changed in storage since they were loaded, and
// checks whether rates or client currencies moved. If either happened, it reloads both lists and
// merges back what was shown. Stale lines take their stored values, the others keep what was
// ticked and typed, and the work detail follows. Returns the keys of the lines reloaded and the
// messages to show.
TInvoiceDM::StaleLines TInvoiceDM::ReloadStaleLines()
{
    enum class Now { Changed, Deleted, Billed };
    struct Kind
    {
        QString table;
        int type;
        QString dateField;
    };
    // Each table with its line type and date field, for the keys and the line names.
    const Kind kinds[] = {{QStringLiteral("TimeLog"), RecordTimeLog, QStringLiteral("LogDate")},
                          {QStringLiteral("Expenses"), RecordEmployeeExpense, QStringLiteral("ExpDate")},
                          {QStringLiteral("VenExps"), RecordVendorExpense, QStringLiteral("ExpDate")}};
    // The time table has no TypeExpense column, so its rows count as RecordTimeLog.
    const auto typeOf = [](const db::MemTable &mem, const db::Row &r) {
        return mem.hasField(QStringLiteral("TypeExpense")) ? r.id(QStringLiteral("TypeExpense")) : int(RecordTimeLog);
    };
    // Keyed by (type, ID), since ids of the three tables may coincide.
    QHash<QPair<int, int>, Now> stale;
    QHash<QPair<int, int>, QString> names;
    QHash<QPair<int, int>, int> billedOn;
    for (const Kind &k : kinds) {
        const db::MemTable &mem = k.type == RecordTimeLog ? InvTimeLogMem : InvExpensesMem;
        QList<qint64> ids;
        for (const db::Row &r : mem)
            if (typeOf(mem, r) == k.type) {
                ids << r.integer(QStringLiteral("ID"));
                names.insert({k.type, r.id(QStringLiteral("ID"))},
                             BilledLineName(k.table, r.integer(QStringLiteral("ID")), r.date(k.dateField)));
            }
        // The fast path applies when nothing was written since that table was read.
        const QHash<qint64, db::StoredRow> now = storedLines(k.table, ids, unwrittenSinceRead(k.table));
        for (qint64 id : std::as_const(ids)) {
            const QPair<int, int> key(k.type, int(id));
            const auto it = now.constFind(id);
            // Precedence: missing means deleted, then a set Billed flag means billed, with its
            // invoice id kept for the message. Only an unbilled row that differs from the read is
            // marked changed.
            if (it == now.constEnd()) {
                stale.insert(key, Now::Deleted);
            } else if (db::flagOf(it->values.at(0))) {
                stale.insert(key, Now::Billed);
                billedOn.insert(key, it->values.at(1).toInt());
            } else if (it->standing == db::RowStanding::Changed) {
                stale.insert(key, Now::Changed);
            }
        }
    }
    StaleLines out;
    // Rates are checked even when no line is stale. With neither stale lines nor rate changes, the
    // lists are left as they are and the result is empty.
    const QStringList ratesChanged = ratesChangedSinceLoaded();
    if (stale.isEmpty() && ratesChanged.isEmpty())
        return out;

    // Copies of the shown lists and the header are taken before reloading replaces them.
    const db::MemTable timeBefore = InvTimeLogMem;
    const db::MemTable expensesBefore = InvExpensesMem;
    const Record header = InvHdrMem.record();
    // The same arguments as the last loads, time first, since the expense load adds onto the time
    // totals.
    LoadUnbilledTimeLogs(m_timeLoad.cltId, m_timeLoad.jobId, m_timeLoad.cutoff, m_timeLoad.sortByTask);
    LoadUnbilledExpenses(m_expenseLoad.cltId, m_expenseLoad.jobId, m_expenseLoad.cutoff);
    // The header goes back to what it was, so the reloads' totals and settings do not replace it.
    InvHdrMem.load(header);

    // The lines as they were shown, with what was entered on them; a line
    // changed meanwhile only keeps whether it was selected.
    QSet<QPair<int, int>> present;
    // Keys the lines shown before by (type, ID). A reloaded line that was not shown is removed, so
    // nothing is added to the invoice by a reload.
    const auto merge = [&](db::MemTable &mem, const db::MemTable &before) {
        QHash<QPair<int, int>, int> rowBefore;
        for (int i = 0; i < before.count(); ++i)
            rowBefore.insert({typeOf(before, before.at(i)), before.at(i).id(QStringLiteral("ID"))}, i);
        // Walked from the end, so that removing a row does not shift rows still to be visited.
        for (int i = mem.count() - 1; i >= 0; --i) {
            const QPair<int, int> key(typeOf(mem, mem.at(i)), mem.at(i).id(QStringLiteral("ID")));
            const auto was = rowBefore.constFind(key);
            if (was == rowBefore.constEnd()) {
                mem.remove(i);
                continue;
            }
            present.insert(key);
            // A stale line shows what is stored and keeps only its tick. With rates changed, the
            // other lines get their entries replayed on the reconverted figures. Otherwise each
            // line is restored exactly as shown.
            if (stale.contains(key)) {
                mem.setValue(i, QStringLiteral("Selected"), before.at(*was).flag(QStringLiteral("Selected")));
                out.reloaded.insert(key);
            } else if (!ratesChanged.isEmpty()) {
                carryEntries(mem, i, before.at(*was), &mem == &InvTimeLogMem);
            } else {
                mem.update(i, before.at(*was).toRecord());
            }
        }
    };
    merge(InvTimeLogMem, timeBefore);
    merge(InvExpensesMem, expensesBefore);

    // The work detail of a multi-project invoice follows the lines.
    for (int i = WorkDtlMem.count() - 1; i >= 0; --i) {
        const db::Row w = WorkDtlMem.at(i);
        const QPair<int, int> key(w.id(QStringLiteral("TypeRecord")), w.id(QStringLiteral("ID")));
        // Work detail rows are left alone when their line is not stale and no rate changed.
        if (!stale.contains(key) && ratesChanged.isEmpty())
            continue;
        // A line no longer loaded (deleted, billed, or changed so that it no longer fits this
        // load) is dropped from the work detail.
        if (!present.contains(key)) {
            WorkDtlMem.remove(i);
            continue;
        }
        const bool time = key.first == RecordTimeLog;
        const db::MemTable &mem = time ? InvTimeLogMem : InvExpensesMem;
        // Expenses are found by ID and TypeExpense together, since employee and vendor ids may
        // coincide.
        const int m = time ? mem.find({db::SortKey{QStringLiteral("ID")}}, {key.second})
                           : mem.find({db::SortKey{QStringLiteral("ID")}, db::SortKey{QStringLiteral("TypeExpense")}},
                                      {key.second, key.first});
        if (m < 0)
            continue;
        const db::Row line = mem.at(m);
        WorkDtlMem.setValue(i, QStringLiteral("Descr"), line.value(QStringLiteral("Descr")));
        WorkDtlMem.setValue(i, QStringLiteral("UnitsBilled"),
                            line.value(time ? QStringLiteral("NoHoursBilled") : QStringLiteral("NoUnitsBilled")));
        for (const char *f : {"RateBilled", "AmtBilled", "TaxRateBilled", "TaxAmtBilled"})
            WorkDtlMem.setValue(i, QString::fromLatin1(f), line.value(QString::fromLatin1(f)));
    }

    // One message per stale line, named as at load.
    for (auto it = stale.constBegin(); it != stale.constEnd(); ++it) {
        const QString &name = names.value(it.key());
        switch (it.value()) {
        case Now::Deleted:
            out.said << QStringLiteral("%1 has been deleted meanwhile and is left off.").arg(name);
            break;
        case Now::Billed: {
            // An invoice id with no invoice found gives 0, and the message then leaves out the
            // invoice number.
            const int otherNo =
                database().scalar(QStringLiteral("SELECT InvNo FROM Invoices WHERE ID = ?"), {billedOn.value(it.key())})
                    .toInt();
            out.said << QStringLiteral("%1 has been billed meanwhile%2 and is left off.")
                            .arg(name, otherNo > 0 ? QStringLiteral(" on invoice %1").arg(otherNo) : QString());
            break;
        }
        case Now::Changed:
            out.said << (present.contains(it.key())
                             ? QStringLiteral("%1 has been changed meanwhile and now shows what is stored.").arg(name)
                             : QStringLiteral("%1 has been changed meanwhile and no longer belongs on this invoice.")
                                   .arg(name));
            break;
        }
    }
    out.said.sort();
    // The rate and currency messages come first, then one sentence on what the reload did, then
    // the sorted line messages.
    if (!ratesChanged.isEmpty())
        out.said = ratesChanged
            + QStringList{QStringLiteral("Every line now shows its amounts in the client's currency at the current "
                                         "rates, with what was ticked and typed over it kept.")}
            + out.said;
    return out;
}
