#include "billing/InvViewsDM.h"

#include "app/KVAcctDM.h"
#include "app/KVAcctUtils.h"
#include "billing/InvoiceCodes.h"
#include "billing/InvoiceDM.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

#include <cmath>

namespace {

QVariant money(Money m)
{
    return QVariant::fromValue(m);
}

db::SortKeys keys(std::initializer_list<const char *> fields)
{
    db::SortKeys k;
    for (const char *f : fields)
        k.append({QString::fromLatin1(f)});
    return k;
}

// Rate times amount in the local currency, to the currency decimals.
Money toLocal(double rate, Money amount)
{
    return RoundCurrency(Money::fromRaw(qint64(std::llround(rate * double(amount.raw())))));
}

QString plainAmount(Money m)
{
    return FormatAmount(QString(), m);
}

const QString kUnknownClient = QStringLiteral("<<<UNKNOWN CLIENT>>>");
const QString kUnknownProject = QStringLiteral("<<<UNKNOWN PROJECT>>>");

} // namespace

TInvViewsDM::TInvViewsDM(db::FolderDatabase &companyDb, BillingContext context, QObject *owner)
    : QObject(owner),
      InvListMem(QStringList{"InvNo", "InvDate", "ID", "CltId", "CltName", "JobId", "JobName", "TimeLogAmt",
                             "ExpensesAmt", "InvAmt", "TaxAmt", "DepositAmt", "InvTotal", "Balance", "FlatRate",
                             "Voided", "VoidDate", "TypeInvoice", "CurrencyId", "ExchangeRate", "CurrencyCode",
                             "CvtTimeLogAmt", "CvtExpensesAmt", "CvtTaxAmt", "CvtInvTotal", "CvtBalance",
                             "CvtTimeLogAmtStr", "CvtExpensesAmtStr", "CvtTaxAmtStr", "CvtInvTotalStr",
                             "CvtBalanceStr"}),
      WorkDtlMem(QStringList{"ID", "EmpID", "Initials", "CltID", "CltName", "JobID", "JobName", "TaskID",
                             "TaskDescr", "TypeRecord", "LogDate", "Descr", "SortDescr", "Taxable", "UnitsBilled",
                             "RateBilled", "AmtBilled", "TaxRateBilled", "TaxAmtBilled", "CvtAmtBilled",
                             "CvtTaxAmtBilled"}),
      m_companyDb(companyDb), m_ctx(std::move(context)), m_masters(companyDb)
{
}

TInvViewsDM::TInvViewsDM(TKVAcctDM &kvacct, QObject *owner)
    : TInvViewsDM(kvacct.KVAcctDatabase, BillingContext::fromKVAcct(kvacct, nullptr), owner)
{
}

db::Database &TInvViewsDM::database() const
{
    return m_companyDb.db();
}

QString TInvViewsDM::baseCurrencySymbol() const
{
    const BillingCurrency *base = m_ctx.findCurrency(m_ctx.baseCurrencyId);
    return base ? base->currencySymbol : QString();
}

QString TInvViewsDM::InvoiceListOrder(int sortBy)
{
    // The ids follow the names, so that two clients (or two projects of a
    // client) of one name make two groups, never interleaved.
    static const char *const orders[] = {
        "Invoices.InvDate, Invoices.InvNo",
        "Invoices.InvNo",
        "Clients.CltName, Invoices.CltId, Invoices.InvDate, Invoices.InvNo",
        "Clients.CltName, Invoices.CltId, Jobs.JobName, Invoices.JobId, Invoices.InvDate, Invoices.InvNo",
    };
    return QString::fromLatin1(sortBy >= 0 && sortBy < 4 ? orders[sortBy] : orders[1]);
}

void TInvViewsDM::SelectInvoices(int cltId, const QString &orderBy, const QDate &fromDate, const QDate &thruDate)
{
    InvListMem.clear();
    QString sql = QStringLiteral(
        "SELECT Invoices.InvNo, Invoices.InvDate, Invoices.ID, Invoices.CltId, Clients.CltName, Invoices.JobId, "
        "Jobs.JobName, Invoices.TimeLogAmt, Invoices.ExpensesAmt, Invoices.InvAmt, Invoices.TaxAmt, "
        "Invoices.DepositAmt, Invoices.Balance, Invoices.FlatRate, Invoices.TypeInvoice, Invoices.Voided, "
        "Invoices.VoidDate, Invoices.CurrencyId, Invoices.ExchangeRate FROM Invoices "
        "LEFT JOIN Clients ON Invoices.CltId = Clients.ID LEFT JOIN Jobs ON Invoices.JobId = Jobs.ID "
        "WHERE Invoices.InvDate >= ? AND Invoices.InvDate <= ?");
    QVariantList params{fromDate.toString(Qt::ISODate), thruDate.toString(Qt::ISODate)};
    if (cltId > 0) {
        sql += QStringLiteral(" AND Invoices.CltId = ?");
        params << cltId;
    }
    if (!orderBy.isEmpty())
        sql += QStringLiteral(" ORDER BY ") + orderBy;

    const QString baseTemplate = baseCurrencySymbol();
    for (const Record &q : database().query(sql, params)) {
        Record r = InvListMem.newRecord();
        for (const char *f : {"InvNo", "ID", "CltId", "JobId", "TypeInvoice", "CurrencyId"})
            r.setValue(f, q.id(QString::fromLatin1(f)));
        r.setValue("InvDate", q.date(QStringLiteral("InvDate")));
        r.setValue("VoidDate", q.date(QStringLiteral("VoidDate")));
        r.setValue("CltName", q.text(QStringLiteral("CltName")));
        r.setValue("JobName", q.text(QStringLiteral("JobName")));
        r.setValue("FlatRate", q.flag(QStringLiteral("FlatRate")));
        r.setValue("Voided", q.flag(QStringLiteral("Voided")));
        const double rate = q.real(QStringLiteral("ExchangeRate"));
        r.setValue("ExchangeRate", rate);
        for (const char *f : {"TimeLogAmt", "ExpensesAmt", "InvAmt", "TaxAmt", "DepositAmt", "Balance"})
            r.setValue(f, money(q.money(QString::fromLatin1(f))));
        const Money total = q.money(QStringLiteral("TimeLogAmt")) + q.money(QStringLiteral("ExpensesAmt")) +
                            q.money(QStringLiteral("TaxAmt"));
        r.setValue("InvTotal", money(total));

        const std::pair<const char *, Money> amounts[] = {
            {"TimeLogAmt", q.money(QStringLiteral("TimeLogAmt"))},
            {"ExpensesAmt", q.money(QStringLiteral("ExpensesAmt"))},
            {"TaxAmt", q.money(QStringLiteral("TaxAmt"))},
            {"InvTotal", total},
            {"Balance", q.money(QStringLiteral("Balance"))}};
        QString code;
        if (m_ctx.multiCurrency) {
            if (const BillingCurrency *c = m_ctx.findCurrency(q.id(QStringLiteral("CurrencyId"))))
                code = c->symbol;
        }
        r.setValue("CurrencyCode", code);
        for (const auto &[field, amount] : amounts) {
            const QString cvt = QStringLiteral("Cvt") + QString::fromLatin1(field);
            const Money local = m_ctx.multiCurrency ? toLocal(rate, amount) : amount;
            r.setValue(cvt, money(local));
            r.setValue(cvt + QStringLiteral("Str"),
                       m_ctx.multiCurrency ? FormatAmount(baseTemplate, local) : plainAmount(local));
        }
        InvListMem.append(r);
    }
}

// ---- unbilled work ----

void TInvViewsDM::BuildUnbilledWork()
{
    WorkDtlMem.clear();
    LoadUnbilledTime();
    LoadUnbilledExpenses();
    LoadUnbilledVendorExpenses();
    FillClientNames();
    FillProjectNames();
    FillEmployeeInitials();
    FillTaskDescriptions();
    // The ids follow the names so that two clients (or two projects of a
    // client) of the same name never interleave their rows.
    WorkDtlMem.sort(keys({"CltName", "CltID", "JobName", "JobID", "TypeRecord", "TaskDescr", "TaskID", "LogDate",
                          "SortDescr"}));
}

void TInvViewsDM::LoadUnbilledTime()
{
    loadItems(QStringLiteral("TimeLog"), invoicecodes::RecordTimeLog);
}

void TInvViewsDM::LoadUnbilledExpenses()
{
    loadItems(QStringLiteral("Expenses"), invoicecodes::RecordEmployeeExpense);
}

void TInvViewsDM::LoadUnbilledVendorExpenses()
{
    loadItems(QStringLiteral("VenExps"), invoicecodes::RecordVendorExpense);
}

void TInvViewsDM::loadItems(const QString &table, int typeRecord)
{
    const bool time = typeRecord == invoicecodes::RecordTimeLog;
    // The table name is one of the three above; a Billed mark that was never
    // set is read as false, so such an item is unbilled work too.
    const RecordSet rows =
        database().query(QStringLiteral("SELECT * FROM %1 WHERE COALESCE(Billed, 0) = 0 ORDER BY CltId").arg(table));
    int clientOn = -1;
    bool clientKnown = false;
    int clientCurrency = 0;
    for (const Record &src : rows) {
        const int clt = src.id(QStringLiteral("CltID"));
        if (clt != clientOn) {
            clientOn = clt;
            clientKnown = m_masters.FindClient(clt);
            clientCurrency = clientKnown ? m_masters.ClientsTbl()->id(QStringLiteral("DefaultCurrencyId")) : 0;
        }
        const TInvoiceDM::LineAmounts c = TInvoiceDM::ConvertLine(
            m_ctx,
            {src.real(QStringLiteral("BillingRate")), src.money(QStringLiteral("BillingAmt")),
             src.money(QStringLiteral("BillingTaxAmt"))},
            src.id(QStringLiteral("BillingCurrencyId")), clientCurrency, clientKnown);
        Record w = WorkDtlMem.newRecord();
        w.setValue("ID", src.id(QStringLiteral("ID")));
        w.setValue("EmpID", typeRecord == invoicecodes::RecordVendorExpense ? 0 : src.id(QStringLiteral("EmpID")));
        w.setValue("CltID", clt);
        w.setValue("JobID", src.id(QStringLiteral("JobID")));
        w.setValue("TaskID", time ? src.id(QStringLiteral("TaskID")) : ExpenseTaskId);
        w.setValue("TypeRecord", typeRecord);
        w.setValue("LogDate", src.date(time ? QStringLiteral("LogDate") : QStringLiteral("ExpDate")));
        const QString descr = src.text(QStringLiteral("Descr"));
        w.setValue("Descr", descr);
        w.setValue("SortDescr", descr.left(200));
        w.setValue("UnitsBilled", src.real(time ? QStringLiteral("NoHours") : QStringLiteral("NoUnits")));
        w.setValue("RateBilled", c.rate);
        w.setValue("AmtBilled", money(c.amt));
        w.setValue("TaxAmtBilled", money(c.tax));
        // In the local currency, from the item's own amounts at its
        // currency's rate; an item of an unknown currency as it stands.
        Money localAmt = src.money(QStringLiteral("BillingAmt"));
        Money localTax = src.money(QStringLiteral("BillingTaxAmt"));
        if (m_ctx.multiCurrency) {
            const BillingCurrency *own = m_ctx.findCurrency(src.id(QStringLiteral("BillingCurrencyId")));
            const double rate = own ? own->exchangeRate : 1.0;
            localAmt = toLocal(rate, localAmt);
            localTax = toLocal(rate, localTax);
        }
        w.setValue("CvtAmtBilled", money(localAmt));
        w.setValue("CvtTaxAmtBilled", money(localTax));
        WorkDtlMem.append(w);
    }
}

namespace {

// Sorts by the key field and fills each row from the lookup, seeking each
// distinct key once.
void fillByKey(db::MemTable &t, const char *keyField, const std::function<QVariant(int key)> &lookup,
               const char *target)
{
    t.sort({{QString::fromLatin1(keyField)}});
    int on = 0;
    QVariant value;
    for (int i = 0; i < t.count(); ++i) {
        const int key = t.at(i).id(QString::fromLatin1(keyField));
        if (i == 0 || key != on) {
            on = key;
            value = lookup(key);
        }
        t.setValue(i, QString::fromLatin1(target), value);
    }
}

} // namespace

void TInvViewsDM::FillClientNames()
{
    fillByKey(WorkDtlMem, "CltID", [this](int id) -> QVariant {
        return m_masters.FindClient(id) ? m_masters.ClientsTbl()->text(QStringLiteral("CltName")) : kUnknownClient;
    }, "CltName");
}

void TInvViewsDM::FillProjectNames()
{
    fillByKey(WorkDtlMem, "JobID", [this](int id) -> QVariant {
        if (id <= 0)
            return QString();
        return m_masters.FindProject(id) ? m_masters.JobsTbl()->text(QStringLiteral("JobName")) : kUnknownProject;
    }, "JobName");
}

void TInvViewsDM::FillEmployeeInitials()
{
    fillByKey(WorkDtlMem, "EmpID", [this](int id) -> QVariant {
        if (id <= 0 || !m_masters.FindEmployee(id))
            return QString();
        return m_masters.EmployeeTbl()->text(QStringLiteral("Initials"));
    }, "Initials");
}

void TInvViewsDM::FillTaskDescriptions()
{
    fillByKey(WorkDtlMem, "TaskID", [this](int id) -> QVariant {
        if (id <= 0 || !m_masters.FindTaskCode(id))
            return QString();
        return m_masters.TaskCodesTbl()->text(QStringLiteral("Descr"));
    }, "TaskDescr");
}
