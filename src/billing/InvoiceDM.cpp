#include "billing/InvoiceDM.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FieldAt.h"
#include "platform/db/FolderDatabase.h"

using namespace invoicecodes;

namespace {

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

QStringList timeLogFields(db::Database &db)
{
    QStringList f = db.columnNames(QStringLiteral("TimeLog"));
    f << "Initials" << "EmpName" << "OriginalDescr" << "DescrStr" << "TaskDescr" << "Selected"
      << "NoSelectedToInvoice";
    return f;
}

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

using db::fieldAt;

bool afterCutoff(const QDate &date, const QDate &cutoff)
{
    return cutoff.isValid() && date > cutoff;
}

db::SortKeys keys(std::initializer_list<const char *> names)
{
    db::SortKeys k;
    for (const char *n : names)
        k << db::SortKey{QString::fromLatin1(n)};
    return k;
}

} // namespace

Money ExtendAmount(double quantity, double rate)
{
    return RoundCurrency(Money::fromDouble(quantity * rate));
}

Money PercentOf(double percent, Money amount)
{
    return RoundCurrency(Money::fromDouble(percent / 100.0 * amount.toDouble()));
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
    InvHdrMem.onChange(QStringLiteral("CltId"), [this](const QString &) { InvHdrMemCltIdChange(); });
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
    JobsTbl = db::MemTable();
}

QString TInvoiceDM::editMask(const QString &dateField) const
{
    static const QStringList dateFields = {"FromDate", "ThruDate", "InvDate", "DueDate", "CutoffDate", "LogDate",
                                           "ExpDate"};
    if (!m_ctx.dateMask || !dateFields.contains(dateField, Qt::CaseInsensitive))
        return QString();
    return DateEditMask(QStringLiteral("!99/99/00;1;_"));
}

void TInvoiceDM::refreshClients()
{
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
    JobsTbl = db::MemTable::fromRecords(
        database().query(QStringLiteral("SELECT ID, CltID, JobName, InvComments, Closed FROM Jobs WHERE CltID = ? "
                                        "ORDER BY JobName, ID"),
                         {cltId}),
        {"ID", "CltID", "JobName", "InvComments", "Closed"});
}

const Record *TInvoiceDM::lineAsRead(const QString &table, int id) const
{
    const auto t = m_linesAsRead.constFind(table);
    if (t == m_linesAsRead.constEnd())
        return nullptr;
    const auto row = t->constFind(id);
    return row == t->constEnd() ? nullptr : &*row;
}

void TInvoiceDM::setHeaderMoney(const QString &field, Money value)
{
    InvHdrMem.setValue(field, money(RoundCurrency(value)));
}

int TInvoiceDM::clientCurrencyOf(int cltId, bool *known) const
{
    // Lines are converted against the active clients only; an inactive
    // client's lines stay in the currency they were entered in.
    const int row = ClientsTbl.find(keys({"ID"}), {cltId});
    *known = row >= 0;
    return row >= 0 ? ClientsTbl.at(row).id(QStringLiteral("DefaultCurrencyId")) : 0;
}

TInvoiceDM::LineAmounts TInvoiceDM::ConvertToClientCurrency(const LineAmounts &line, int lineCurrencyId,
                                                            int clientCurrencyId, bool clientKnown) const
{
    return ConvertLine(m_ctx, line, lineCurrencyId, clientCurrencyId, clientKnown);
}

TInvoiceDM::LineAmounts TInvoiceDM::ConvertLine(const BillingContext &ctx, const LineAmounts &line,
                                                int lineCurrencyId, int clientCurrencyId, bool clientKnown)
{
    if (!ctx.multiCurrency || !clientKnown || lineCurrencyId == clientCurrencyId)
        return line;
    const BillingCurrency *from = ctx.findCurrency(lineCurrencyId);
    if (!from)
        return line;
    const BillingCurrency *to = ctx.findCurrency(clientCurrencyId);
    if (!to || to->exchangeRate == 0.0)
        return line;
    // Each step is rounded to the currency decimals on its own, so 10.00 at
    // 1.2346 becomes 12.35 in the base currency before it is divided.
    const auto scale = [](Money m, double factor) { return RoundCurrency(Money::fromDouble(m.toDouble() * factor)); };
    const auto divide = [](Money m, double divisor) { return RoundCurrency(Money::fromDouble(m.toDouble() / divisor)); };
    LineAmounts base;
    base.rate = scale(Money::fromDouble(line.rate), from->exchangeRate).toDouble();
    base.amt = scale(line.amt, from->exchangeRate);
    base.tax = scale(line.tax, from->exchangeRate);
    LineAmounts out;
    out.rate = divide(Money::fromDouble(base.rate), to->exchangeRate).toDouble();
    out.amt = divide(base.amt, to->exchangeRate);
    out.tax = divide(base.tax, to->exchangeRate);
    return out;
}

void TInvoiceDM::LoadUnbilledTimeLogs(int cltId, int jobId, const QDate &cutoff, bool sortByTask)
{
    double hours = 0.0;
    Money amtTotal;
    Money taxTotal;
    InvTimeLogMem.clear();
    // Each row is kept as read ("TimeLog.*" first, then the joined columns).
    QHash<int, Record> &asRead = m_linesAsRead[QStringLiteral("TimeLog")];
    asRead.clear();

    QString sql = QStringLiteral("SELECT TimeLog.*, Employee.Initials, Employee.EmpName FROM TimeLog "
                                 "LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "
                                 "WHERE (TimeLog.Billed IS NULL OR TimeLog.Billed = 0)");
    QVariantList params;
    if (cltId <= 0) {
        sql += QStringLiteral(" ORDER BY TimeLog.CltId, TimeLog.JobId, TimeLog.LogDate, TimeLog.ID");
    } else {
        sql += QStringLiteral(" AND TimeLog.CltId = ?");
        params << cltId;
        if (jobId > 0) {
            sql += QStringLiteral(" AND TimeLog.JobId = ?");
            params << jobId;
        }
        sql += QStringLiteral(" ORDER BY TimeLog.LogDate, TimeLog.ID");
    }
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
    if (!rows.isEmpty()) {
        const Record &first = rows.first();
        for (int i = 0; i < first.count(); ++i) {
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
    int currentClt = -1;
    int clientCurrency = 0;
    bool clientKnown = false;
    for (const Record &src : rows) {
        if (afterCutoff(db::dateOf(src.value(in.logDate)), cutoff))
            continue;
        if (jobId < 0 && src.value(in.jobId).toInt() > 0)
            continue;
        const int clt = src.value(in.cltId).toInt();
        if (clt != currentClt) {
            currentClt = clt;
            clientCurrency = clientCurrencyOf(currentClt, &clientKnown);
        }
        const double hoursWorked = src.value(in.noHours).toDouble();
        const LineAmounts c = ConvertToClientCurrency(
            {src.value(in.billingRate).toDouble(), db::moneyOf(src.value(in.billingAmt)),
             db::moneyOf(src.value(in.billingTaxAmt))},
            src.value(in.currencyId).toInt(), clientCurrency, clientKnown);
        Record r = blank;
        for (const auto &[from, to] : copy)
            r.setValue(to, src.value(from));
        const QString descr = src.value(in.descr).toString();
        r.setValue(out.originalDescr, descr);
        r.setValue(out.descrStr, descr.left(250));
        r.setValue(out.noHoursBilled, hoursWorked);
        r.setValue(out.billingRate, c.rate);
        r.setValue(out.rateBilled, c.rate);
        r.setValue(out.billingAmt, money(c.amt));
        r.setValue(out.amtBilled, money(c.amt));
        r.setValue(out.taxRateBilled, src.value(in.taxRate).toDouble());
        r.setValue(out.billingTaxAmt, money(c.tax));
        r.setValue(out.taxAmtBilled, money(c.tax));
        r.setValue(out.taskDescr, QString());
        r.setValue(out.selected, true);
        r.setValue(out.noSelected, false);
        InvTimeLogMem.append(r);
        asRead.insert(src.id(QStringLiteral("ID")), src);
        hours += hoursWorked;
        amtTotal += RoundCurrency(c.amt);
        taxTotal += RoundCurrency(c.tax);
    }

    for (const char *f : {"InvAmt", "AmtBilled", "BillingAmt"})
        setHeaderMoney(f, amtTotal);
    for (const char *f : {"TaxAmt", "TaxAmtBilled", "BillingTaxAmt"})
        setHeaderMoney(f, taxTotal);
    InvHdrMem.setValue("NoHours", hours);
    InvHdrMem.setValue("NoHoursBilled", hours);
    InvHdrMem.setValue("HoursDifference", 0.0);
    setHeaderMoney("BillingAmtDifference", Money());
    setHeaderMoney("BillingTaxAmtDifference", Money());

    if (sortByTask && !InvTimeLogMem.isEmpty()) {
        QHash<int, QString> tasks;
        for (const Record &t : database().query(QStringLiteral("SELECT ID, Descr FROM TaskCode")))
            tasks.insert(t.id(QStringLiteral("ID")), t.text(QStringLiteral("Descr")));
        for (int i = 0; i < InvTimeLogMem.count(); ++i) {
            const int task = InvTimeLogMem.at(i).id(QStringLiteral("TaskID"));
            InvTimeLogMem.setValue(i, QStringLiteral("TaskDescr"), task > 0 ? tasks.value(task) : QString());
        }
        InvTimeLogMem.sort(keys({"TaskDescr", "LogDate", "RateBilled", "TaskID"}));
    }
}

void TInvoiceDM::LoadUnbilledExpenses(int cltId, int jobId, const QDate &cutoff)
{
    double units = 0.0;
    Money amtTotal;
    Money taxTotal;
    InvExpensesMem.clear();

    const auto load = [&](const QString &table, const QString &payee, int typeExpense) {
        // Each row is kept as read (the table's columns first).
        QHash<int, Record> &asRead = m_linesAsRead[table];
        asRead.clear();
        QString sql = typeExpense == RecordEmployeeExpense
            ? QStringLiteral("SELECT Expenses.*, Employee.Initials, Employee.EmpName AS PayeeName FROM Expenses "
                             "LEFT JOIN Employee ON Expenses.EmpId = Employee.ID")
            : QStringLiteral("SELECT VenExps.*, Vendors.VenName AS PayeeName FROM VenExps "
                             "LEFT JOIN Vendors ON VenExps.VenId = Vendors.ID");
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
            sql += QStringLiteral(" ORDER BY VenExps.ExpDate, VenExps.ID");
        }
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
                clientCurrency = clientCurrencyOf(currentClt, &clientKnown);
            }
            const LineAmounts c = ConvertToClientCurrency(
                {src.real(QStringLiteral("BillingRate")), src.money(QStringLiteral("BillingAmt")),
                 src.money(QStringLiteral("BillingTaxAmt"))},
                src.id(QStringLiteral("BillingCurrencyId")), clientCurrency, clientKnown);
            Record r = InvExpensesMem.newRecord();
            for (const char *f : {"ID", "CltId", "JobId", "ExpId", "ExpDate", "Descr", "Taxable", "NoUnits",
                                  "BillingTaxRate", "InvID", "PrintOnInvoice", "DateBilled", "Billed",
                                  "BillingCurrencyId", "BillingExchangeRate"})
                r.setValue(f, src.value(QString::fromLatin1(f)));
            const QString descr = src.text(QStringLiteral("Descr"));
            r.setValue("EmpId", src.value(payee));
            r.setValue("EmpName", src.value(QStringLiteral("PayeeName")));
            if (typeExpense == RecordEmployeeExpense)
                r.setValue("Initials", src.value(QStringLiteral("Initials")));
            r.setValue("OriginalDescr", descr);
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
    const bool vendorRows = load(QStringLiteral("VenExps"), QStringLiteral("VenId"), RecordVendorExpense);
    if (vendorRows && !InvExpensesMem.isEmpty())
        InvExpensesMem.sort(keys({"ExpDate", "ID"}));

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
void applyOverrideRules(db::MemTable &table, int row, const QString &quantityField, const QString &field,
                        const QVariant &value)
{
    table.setValue(row, field, value);
    const db::Row r = table.at(row);
    const bool extend = field.compare(quantityField, Qt::CaseInsensitive) == 0
        || field.compare(QLatin1String("RateBilled"), Qt::CaseInsensitive) == 0;
    const bool retax = field.compare(QLatin1String("TaxRateBilled"), Qt::CaseInsensitive) == 0;
    if (!extend && !retax)
        return;
    Money amt = r.money(QStringLiteral("AmtBilled"));
    if (extend) {
        amt = ExtendAmount(r.real(QStringLiteral("RateBilled")), r.real(quantityField));
        table.setValue(row, QStringLiteral("AmtBilled"), QVariant::fromValue(amt));
    }
    table.setValue(row, QStringLiteral("TaxAmtBilled"),
                   QVariant::fromValue(PercentOf(table.at(row).real(QStringLiteral("TaxRateBilled")), amt)));
}

// All or nothing: a value whose amount cannot be held leaves the line as it was.
void applyOverride(db::MemTable &table, int row, const QString &quantityField, const QString &field,
                   const QVariant &value)
{
    const Record before = table.at(row).toRecord();
    try {
        applyOverrideRules(table, row, quantityField, field, value);
    } catch (...) {
        table.update(row, before);
        throw;
    }
}
} // namespace

void TInvoiceDM::SetTimeLogField(int row, const QString &field, const QVariant &value)
{
    applyOverride(InvTimeLogMem, row, QStringLiteral("NoHoursBilled"), field, value);
}

void TInvoiceDM::SetExpenseField(int row, const QString &field, const QVariant &value)
{
    applyOverride(InvExpensesMem, row, QStringLiteral("NoUnitsBilled"), field, value);
}
