#include "billing/InvViewsDM.h"
#include "platform/core/Money.h"

#include "app/KVAcctDM.h"
#include "platform/core/ConvertedFigures.h"
#include "platform/core/Formats.h"
#include "billing/InvoiceCodes.h"
#include "billing/InvoiceDM.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

#include <QHash>
#include <QSet>

namespace {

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

namespace {
QString shownTemplate(const BillingCurrency *c)
{
    return c ? c->shownTemplate() : QString();
}
} // namespace

QString TInvViewsDM::clientCurrencySymbol(int cltId) const
{
    if (!m_ctx.multiCurrency)
        return {};
    const auto currency = m_workClientCurrencies.constFind(cltId);
    if (currency == m_workClientCurrencies.cend())
        return {};
    return shownTemplate(m_ctx.findCurrency(*currency));
}

QString TInvViewsDM::localCurrencySymbol() const
{
    return m_ctx.multiCurrency ? shownTemplate(m_ctx.findCurrency(m_ctx.baseCurrencyId)) : QString();
}

QString TInvViewsDM::currencySymbolOf(int currencyId) const
{
    return m_ctx.multiCurrency ? shownTemplate(m_ctx.findCurrency(currencyId)) : QString();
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
    // Converted and named by the currencies as they are now.
    m_ctx.followSettings();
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
    // A year is thousands of invoices: the columns are found once, each value
    // goes into its column typed (no QVariant per value), the names and dates
    // straight from the engine's row, and each amount is written out once.
    db::Cursor q(database(), sql, params);
    db::MemTable &t = InvListMem;
    const auto in = [&q](const char *name) { return q.columnOf(QString::fromLatin1(name)); };
    const auto out = [&t](const QString &name) { return t.fieldIndex(name); };
    const char *const ids[] = {"InvNo", "ID", "CltId", "JobId", "TypeInvoice", "CurrencyId"};
    const char *const stored[] = {"TimeLogAmt", "ExpensesAmt", "InvAmt", "TaxAmt", "DepositAmt", "Balance"};
    const char *const converted[] = {"TimeLogAmt", "ExpensesAmt", "TaxAmt", "InvTotal", "Balance"};
    std::pair<int, int> idAt[6], storedAt[6];
    for (int i = 0; i < 6; ++i) {
        idAt[i] = {in(ids[i]), out(QString::fromLatin1(ids[i]))};
        storedAt[i] = {in(stored[i]), out(QString::fromLatin1(stored[i]))};
    }
    int cvtAt[5], cvtTextAt[5];
    for (int i = 0; i < 5; ++i) {
        const QString cvt = QStringLiteral("Cvt") + QString::fromLatin1(converted[i]);
        cvtAt[i] = out(cvt);
        cvtTextAt[i] = out(cvt + QStringLiteral("Str"));
    }
    // Copied as stored: the dates (text; a void date NULL when there is
    // none) and the names (NULL as an empty text).
    const std::pair<int, int> copied[] = {{in("InvDate"), out(QStringLiteral("InvDate"))},
                                          {in("VoidDate"), out(QStringLiteral("VoidDate"))}};
    const std::pair<int, int> names[] = {{in("CltName"), out(QStringLiteral("CltName"))},
                                         {in("JobName"), out(QStringLiteral("JobName"))}};
    const int qFlatRate = in("FlatRate"), qVoided = in("Voided"), qRate = in("ExchangeRate");
    const int qCurrency = in("CurrencyId");
    const int qTime = in("TimeLogAmt"), qExpenses = in("ExpensesAmt"), qTax = in("TaxAmt"), qBalance = in("Balance");
    const int oFlatRate = out(QStringLiteral("FlatRate")), oVoided = out(QStringLiteral("Voided"));
    const int oRate = out(QStringLiteral("ExchangeRate")), oTotal = out(QStringLiteral("InvTotal"));
    const int oCode = out(QStringLiteral("CurrencyCode"));
    QHash<qint64, QString> amountTexts;
    while (q.next()) {
        const int row = t.appendRow();
        for (const auto &[from, to] : idAt)
            t.setInteger(row, to, q.integer(from));
        for (const auto &[from, to] : copied)
            q.copyTo(t, row, to, from);
        for (const auto &[from, to] : names)
            q.copyTextTo(t, row, to, from);
        t.setInteger(row, oFlatRate, q.flag(qFlatRate) ? 1 : 0);
        t.setInteger(row, oVoided, q.flag(qVoided) ? 1 : 0);
        const double rate = q.real(qRate);
        t.setReal(row, oRate, rate);
        for (const auto &[from, to] : storedAt)
            t.setInteger(row, to, q.money(from).raw());
        const Money total = q.money(qTime) + q.money(qExpenses) + q.money(qTax);
        t.setInteger(row, oTotal, total.raw());

        // The local total is the invoice's one local figure, the parts beside
        // it add up to it, and so does the balance of an invoice still
        // wholly owed.
        const ConvertedFigures local(rate, m_ctx.multiCurrency, {q.money(qTime), q.money(qExpenses), q.money(qTax)});
        const Money locals[] = {local.part(0), local.part(1), local.part(2), local.total(),
                                local.figure(q.money(qBalance))};
        QString code;
        if (m_ctx.multiCurrency) {
            if (const BillingCurrency *c = m_ctx.findCurrency(q.id(qCurrency)))
                code = c->symbol;
        }
        t.setText(row, oCode, code);
        for (int i = 0; i < 5; ++i) {
            const Money shown = locals[i];
            t.setInteger(row, cvtAt[i], shown.raw());
            auto text = amountTexts.constFind(shown.raw());
            if (text == amountTexts.cend())
                text = amountTexts.insert(shown.raw(), m_ctx.multiCurrency ? FormatAmount(baseTemplate, shown)
                                                                           : FormatAmount(shown));
            t.setText(row, cvtTextAt[i], *text);
        }
    }
}

// ---- unbilled work ----

ConvertedFigures TInvViewsDM::ClientLineInLocal(int cltId, const std::vector<Money> &shown,
                                                const std::vector<Money> &itemsLocal) const
{
    if (!m_ctx.multiCurrency)
        return ConvertedFigures(1.0, false, shown);
    const auto currency = m_workClientCurrencies.constFind(cltId);
    const BillingCurrency *c = currency == m_workClientCurrencies.cend() ? nullptr : m_ctx.findCurrency(*currency);
    if (!c || c->exchangeRate == 0.0)
        return ConvertedFigures(1.0, false, itemsLocal);
    return ConvertedFigures(c->exchangeRate, true, shown);
}

void TInvViewsDM::BuildUnbilledWork()
{
    m_ctx.followSettings();
    WorkDtlMem.clear();
    m_workClients.clear();
    m_workClientCurrencies.clear();
    LoadUnbilledTime();
    LoadUnbilledExpenses();
    LoadUnbilledVendorExpenses();
    FillClientNames();
    FillProjectNames();
    FillEmployeeInitials();
    FillTaskDescriptions();
    // The ids follow the names so that two clients (or two projects of a
    // client) of the same name never interleave their rows; items alike in
    // all of these go by employee, then in the order they were entered.
    WorkDtlMem.sort(db::ascending({"CltName", "CltID", "JobName", "JobID", "TypeRecord", "TaskDescr", "TaskID", "LogDate",
                          "SortDescr", "EmpID", "ID"}));
    for (auto it = m_workClients.cbegin(); it != m_workClients.cend(); ++it)
        if (it->has_value())
            m_workClientCurrencies.insert(it.key(), (*it)->id(QStringLiteral("DefaultCurrencyId")));
    m_workClients.clear();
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
    const bool vendor = typeRecord == invoicecodes::RecordVendorExpense;
    // The table name is one of the three above; a Billed mark that was never
    // set is read as false, so such an item is unbilled work too. Written so
    // that the Billed index finds the few unbilled among years of work, in
    // no order (BuildUnbilledWork sorts them all). Only the columns used are
    // read: there may be tens of thousands of items.
    const QString columns = QStringLiteral("ID, CltID, JobID, BillingRate, BillingAmt, BillingTaxRate, "
                                           "BillingTaxAmt, BillingCurrencyId, Descr, ")
        + (time ? QStringLiteral("EmpID, TaskID, LogDate, NoHours")
                : vendor ? QStringLiteral("ExpDate, NoUnits") : QStringLiteral("EmpID, ExpDate, NoUnits"));
    db::Cursor src(database(),
                   QStringLiteral("SELECT %1 FROM %2 WHERE (Billed IS NULL OR Billed = 0)").arg(columns, table));
    const auto col = [&src](const QString &name) { return src.columnOf(name); };
    const int cClt = col(QStringLiteral("CltID")), cRate = col(QStringLiteral("BillingRate"));
    const int cAmt = col(QStringLiteral("BillingAmt")), cTax = col(QStringLiteral("BillingTaxAmt"));
    const int cTaxRate = col(QStringLiteral("BillingTaxRate"));
    const int cCurrency = col(QStringLiteral("BillingCurrencyId")), cId = col(QStringLiteral("ID"));
    const int cEmp = vendor ? -1 : col(QStringLiteral("EmpID"));
    const int cJob = col(QStringLiteral("JobID")), cTask = time ? col(QStringLiteral("TaskID")) : -1;
    const int cDate = col(time ? QStringLiteral("LogDate") : QStringLiteral("ExpDate"));
    const int cDescr = col(QStringLiteral("Descr"));
    const int cUnits = col(time ? QStringLiteral("NoHours") : QStringLiteral("NoUnits"));
    // The work rows' fields by position, found once.
    db::MemTable &w = WorkDtlMem;
    const auto at = [&w](const char *name) { return w.fieldIndex(QString::fromLatin1(name)); };
    const int wId = at("ID"), wEmp = at("EmpID"), wClt = at("CltID"), wJob = at("JobID"), wTask = at("TaskID");
    const int wType = at("TypeRecord"), wDate = at("LogDate"), wDescr = at("Descr"), wSort = at("SortDescr");
    const int wUnits = at("UnitsBilled"), wRate = at("RateBilled"), wAmt = at("AmtBilled"), wTax = at("TaxAmtBilled");
    const int wCvtAmt = at("CvtAmtBilled"), wCvtTax = at("CvtTaxAmtBilled");
    int clientOn = -1;
    bool clientKnown = false;
    int clientCurrency = 0;
    // Each day's text is written out once, and kept as one copy for all its
    // items.
    QHash<QString, std::pair<QDate, QString>> days;
    while (src.next()) {
        const int clt = src.id(cClt);
        // The client's currency matters only where lines may be in another
        // one; its name is looked up with the others' afterwards.
        if (m_ctx.multiCurrency && clt != clientOn) {
            clientOn = clt;
            auto client = m_workClients.constFind(clt);
            if (client == m_workClients.cend())
                client = m_workClients.insert(clt, m_masters.FindClient(clt) ? m_masters.ClientsTbl() : std::nullopt);
            clientKnown = client->has_value();
            clientCurrency = clientKnown ? (*client)->id(QStringLiteral("DefaultCurrencyId")) : 0;
        }
        const TInvoiceDM::LineAmounts c = TInvoiceDM::ConvertLine(
            m_ctx, {src.real(cRate), src.money(cAmt), src.money(cTax), src.real(cUnits), src.real(cTaxRate)},
            src.id(cCurrency), clientCurrency, clientKnown);
        const QString text = src.text(cDate);
        auto day = days.constFind(text);
        if (day == days.cend()) {
            const QDate d = db::dateFromText(text);
            day = days.insert(text, {d, db::dateText(d)});
        }
        // Typed, as the column holds them: tens of thousands of rows.
        const int row = w.appendRow();
        w.setInteger(row, wId, src.id(cId));
        w.setInteger(row, wEmp, cEmp < 0 ? 0 : src.id(cEmp));
        w.setInteger(row, wClt, clt);
        w.setInteger(row, wJob, src.id(cJob));
        w.setInteger(row, wTask, time ? src.id(cTask) : ExpenseTaskId);
        w.setInteger(row, wType, typeRecord);
        w.setText(row, wDate, day->second);
        const QString descr = src.text(cDescr);
        w.setText(row, wDescr, descr);
        w.setText(row, wSort, descr.left(200));
        w.setReal(row, wUnits, src.real(cUnits));
        w.setReal(row, wRate, c.rate);
        w.setInteger(row, wAmt, c.amt.raw());
        w.setInteger(row, wTax, c.tax.raw());
        // In the local currency, from the item's own amounts at its
        // currency's rate; an item of an unknown currency as it stands.
        Money localAmt = src.money(cAmt);
        Money localTax = src.money(cTax);
        if (m_ctx.multiCurrency) {
            const BillingCurrency *own = m_ctx.findCurrency(src.id(cCurrency));
            const double rate = own ? own->exchangeRate : 1.0;
            localAmt = AmountAtRate(localAmt, rate);
            localTax = AmountAtRate(localTax, rate);
        }
        w.setInteger(row, wCvtAmt, localAmt.raw());
        w.setInteger(row, wCvtTax, localTax.raw());
    }
}

namespace {

// Fills each row's text from the names of its key, asked for all distinct
// keys at once. The rows keep their order (BuildUnbilledWork orders them
// once, at the end).
void fillByKey(db::MemTable &t, const char *keyField, const char *target,
               const std::function<QHash<int, QString>(const QList<int> &keys)> &names)
{
    const int keyAt = t.fieldIndex(QString::fromLatin1(keyField));
    const int targetAt = t.fieldIndex(QString::fromLatin1(target));
    QSet<int> seen;
    QList<int> keys;
    for (int i = 0; i < t.count(); ++i) {
        const int key = int(t.at(i).integer(keyAt));
        if (!seen.contains(key)) {
            seen.insert(key);
            keys << key;
        }
    }
    const QHash<int, QString> found = names(keys);
    for (int i = 0; i < t.count(); ++i)
        t.setText(i, targetAt, found.value(int(t.at(i).integer(keyAt))));
}

// The text `field` of each key's row, `missing` for a key without one;
// keys of 0 or less name nothing (an empty text).
QHash<int, QString> namesOf(const QList<int> &keys, const std::function<QHash<int, Record>(const QList<int> &)> &find,
                            const QString &field, const QString &missing)
{
    QList<int> asked;
    for (int k : keys)
        if (k > 0)
            asked << k;
    const QHash<int, Record> rows = find(asked);
    QHash<int, QString> out;
    for (int k : keys) {
        const auto it = rows.constFind(k);
        out.insert(k, k <= 0 ? QString() : it == rows.cend() ? missing : it->text(field));
    }
    return out;
}

} // namespace

void TInvViewsDM::FillClientNames()
{
    // The clients were read while the items were loaded.
    fillByKey(WorkDtlMem, "CltID", "CltName", [this](const QList<int> &keys) {
        QHash<int, QString> out;
        QList<int> unread;
        for (int k : keys) {
            const auto it = m_workClients.constFind(k);
            if (it == m_workClients.cend())
                unread << k;
            else
                out.insert(k, it->has_value() ? (*it)->text(QStringLiteral("CltName")) : kUnknownClient);
        }
        const QHash<int, Record> rows = m_masters.FindClients(unread);
        for (int k : unread) {
            const auto it = rows.constFind(k);
            out.insert(k, it == rows.cend() ? kUnknownClient : it->text(QStringLiteral("CltName")));
        }
        return out;
    });
}

void TInvViewsDM::FillProjectNames()
{
    fillByKey(WorkDtlMem, "JobID", "JobName", [this](const QList<int> &keys) {
        return namesOf(keys, [this](const QList<int> &ids) { return m_masters.FindProjects(ids); },
                       QStringLiteral("JobName"), kUnknownProject);
    });
}

void TInvViewsDM::FillEmployeeInitials()
{
    fillByKey(WorkDtlMem, "EmpID", "Initials", [this](const QList<int> &keys) {
        return namesOf(keys, [this](const QList<int> &ids) { return m_masters.FindEmployees(ids); },
                       QStringLiteral("Initials"), QString());
    });
}

void TInvViewsDM::FillTaskDescriptions()
{
    fillByKey(WorkDtlMem, "TaskID", "TaskDescr", [this](const QList<int> &keys) {
        return namesOf(keys, [this](const QList<int> &ids) { return m_masters.FindTaskCodes(ids); },
                       QStringLiteral("Descr"), QString());
    });
}
