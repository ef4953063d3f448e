#include "views/SalesDM.h"

#include "app/KVAcctUtils.h"
#include "platform/core/ConvertedFigures.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"


namespace {

const QString kClientSelect = QStringLiteral(
    "SELECT Clients.CltName, Invoices.CltId, Invoices.TimeLogAmt, Invoices.TimeLogTaxAmt, Invoices.ExpensesAmt, "
    "Invoices.ExpensesTaxAmt, Invoices.InvAmt, Invoices.TaxAmt, Invoices.DepositAmt, Invoices.ExchangeRate "
    "FROM Invoices LEFT JOIN Clients ON Invoices.CltId = Clients.ID ");
const QString kClientTypeSelect = QStringLiteral(
    "SELECT CltTypes.Descr, Clients.CltTypeId, Clients.CltName, Invoices.CltId, Invoices.TimeLogAmt, "
    "Invoices.TimeLogTaxAmt, Invoices.ExpensesAmt, Invoices.ExpensesTaxAmt, Invoices.ExchangeRate "
    "FROM Invoices LEFT JOIN Clients ON Invoices.CltId = Clients.ID "
    "LEFT JOIN CltTypes ON Clients.CltTypeID = CltTypes.ID ");
const QString kClientTypeOrder =
    QStringLiteral(" ORDER BY CltTypes.Descr, Clients.CltTypeId, Clients.CltName, Invoices.CltId");
const QString kEmployeeSelect = QStringLiteral(
    "SELECT Employee.EmpName, TimeLog.EmpId, Clients.CltName, TimeLog.CltId, TimeLog.AmtBilled, "
    "TimeLog.BillingExchangeRate FROM TimeLog LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "
    "LEFT JOIN Clients ON TimeLog.CltId = Clients.ID ");
const QString kEmployeeOrder =
    QStringLiteral("ORDER BY Employee.EmpName, TimeLog.EmpId, Clients.CltName, TimeLog.CltId");

const QString kInvoiceDate = QStringLiteral("Invoices.InvDate");
const QString kLogDate = QStringLiteral("TimeLog.LogDate");

const QStringList kInvoiceAmounts{QStringLiteral("InvAmt"),      QStringLiteral("TaxAmt"),
                                  QStringLiteral("TimeLogAmt"),  QStringLiteral("TimeLogTaxAmt"),
                                  QStringLiteral("ExpensesAmt"), QStringLiteral("ExpensesTaxAmt")};
const QStringList kClientTypeAmounts = kInvoiceAmounts.mid(2);

} // namespace

TSalesDM::TSalesDM(db::FolderDatabase &companyDb, bool multiCurrency, QObject *owner)
    : QObject(owner), SalesMem(salesFields()), m_companyDb(companyDb), m_multiCurrency(multiCurrency)
{
    setObjectName(QStringLiteral("SalesDM"));
}

QStringList TSalesDM::salesFields()
{
    QStringList f{QStringLiteral("CltName"), QStringLiteral("CltId"),     QStringLiteral("EmpName"),
                  QStringLiteral("EmpId"),   QStringLiteral("Descr"),     QStringLiteral("CltTypeId"),
                  QStringLiteral("TaskId"),  QStringLiteral("InvAmt"),    QStringLiteral("TaxAmt"),
                  QStringLiteral("TotalDue"), QStringLiteral("TimeLogAmt"), QStringLiteral("TimeLogTaxAmt"),
                  QStringLiteral("ExpensesAmt"), QStringLiteral("ExpensesTaxAmt")};
    for (const QString &amount : f.mid(7, 7))
        f << QStringLiteral("Cvt") + amount;
    return f;
}

void TSalesDM::LoadClientBillings(QDate from, QDate thru)
{
    load({kClientSelect, kInvoiceDate, QStringLiteral(" ORDER BY Clients.CltName, Invoices.CltId"),
          {{QStringLiteral("CltName"), QStringLiteral("CltId")}}, Totals::Invoice},
         from, thru);
}

void TSalesDM::LoadClientTypeBillings(QDate from, QDate thru)
{
    load({kClientTypeSelect, kInvoiceDate, kClientTypeOrder,
          {{QStringLiteral("Descr"), QStringLiteral("CltTypeId")}}, Totals::ClientType},
         from, thru);
}

void TSalesDM::LoadClientTypeClientBillings(QDate from, QDate thru)
{
    load({kClientTypeSelect, kInvoiceDate, kClientTypeOrder,
          {{QStringLiteral("Descr"), QStringLiteral("CltTypeId")}, {QStringLiteral("CltName"), QStringLiteral("CltId")}},
          Totals::ClientType},
         from, thru);
}

// The two loads by a name and a task order by the ids as well: by names
// alone, two clients (or tasks) of one name could come interleaved and
// split into several groups.
void TSalesDM::LoadClientTaskBillings(QDate from, QDate thru)
{
    load({QStringLiteral("SELECT Clients.CltName, TimeLog.CltId, TaskCode.Descr, TimeLog.TaskId, TimeLog.AmtBilled, "
                         "TimeLog.BillingExchangeRate FROM TimeLog LEFT JOIN Clients ON TimeLog.CltId = Clients.ID "
                         "LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "),
          kLogDate, QStringLiteral("ORDER BY Clients.CltName, TimeLog.CltId, TaskCode.Descr, TimeLog.TaskId"),
          {{QStringLiteral("CltName"), QStringLiteral("CltId")}, {QStringLiteral("Descr"), QStringLiteral("TaskId")}},
          Totals::TimeLog},
         from, thru);
}

void TSalesDM::LoadEmployeeTaskBillings(QDate from, QDate thru)
{
    load({QStringLiteral("SELECT Employee.EmpName, TimeLog.EmpId, TaskCode.Descr, TimeLog.TaskId, TimeLog.AmtBilled, "
                         "TimeLog.BillingExchangeRate FROM TimeLog LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "
                         "LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "),
          kLogDate, QStringLiteral("ORDER BY Employee.EmpName, TimeLog.EmpId, TaskCode.Descr, TimeLog.TaskId"),
          {{QStringLiteral("EmpName"), QStringLiteral("EmpId")}, {QStringLiteral("Descr"), QStringLiteral("TaskId")}},
          Totals::TimeLog},
         from, thru);
}

void TSalesDM::LoadEmployeeBillings(QDate from, QDate thru)
{
    load({kEmployeeSelect, kLogDate, kEmployeeOrder, {{QStringLiteral("EmpName"), QStringLiteral("EmpId")}},
          Totals::TimeLog},
         from, thru);
}

void TSalesDM::LoadEmployeeClientBillings(QDate from, QDate thru)
{
    load({kEmployeeSelect, kLogDate, kEmployeeOrder,
          {{QStringLiteral("EmpName"), QStringLiteral("EmpId")}, {QStringLiteral("CltName"), QStringLiteral("CltId")}},
          Totals::TimeLog},
         from, thru);
}

void TSalesDM::LoadTaskBillings(QDate from, QDate thru)
{
    load({QStringLiteral("SELECT TaskCode.Descr, TimeLog.TaskId, TimeLog.AmtBilled, TimeLog.BillingExchangeRate "
                         "FROM TimeLog LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "),
          kLogDate, QStringLiteral(" ORDER BY TaskCode.Descr, TimeLog.TaskId"),
          {{QStringLiteral("Descr"), QStringLiteral("TaskId")}}, Totals::TimeLog},
         from, thru);
}

void TSalesDM::Load(TBillingsBy by, QDate from, QDate thru)
{
    switch (by) {
    case TBillingsBy::Client: return LoadClientBillings(from, thru);
    case TBillingsBy::ClientTask: return LoadClientTaskBillings(from, thru);
    case TBillingsBy::ClientType: return LoadClientTypeBillings(from, thru);
    case TBillingsBy::ClientTypeClient: return LoadClientTypeClientBillings(from, thru);
    case TBillingsBy::Employee: return LoadEmployeeBillings(from, thru);
    case TBillingsBy::EmployeeClient: return LoadEmployeeClientBillings(from, thru);
    case TBillingsBy::EmployeeTask: return LoadEmployeeTaskBillings(from, thru);
    case TBillingsBy::Task: return LoadTaskBillings(from, thru);
    }
}

void TSalesDM::load(const Grouping &g, QDate from, QDate thru)
{
    SalesMem.clear();

    ClearWhereClause();
    AddWhereDate(g.dateColumn, QStringLiteral(">="), from);
    AddWhereDate(g.dateColumn, QStringLiteral("<="), thru);
    QString sql = g.select + WhereClause;
    if (g.totals == Totals::TimeLog) {
        // The database sums the billed time: by the groups' names and ids;
        // with several currencies also by rate and amount, each such set
        // converted once and counted as often as it has time logs (the sum
        // of the time logs converted one by one). The names and ids order
        // the sums as the time logs were ordered.
        sql += QStringLiteral(" AND %1 = 1").arg(db::unindexed(QStringLiteral("TimeLog.Billed")));
        QStringList keys;
        for (const Level &l : g.levels)
            keys << l.nameField << l.idField;
        const QString k = keys.join(QStringLiteral(", "));
        sql = m_multiCurrency
                  ? QStringLiteral("SELECT %1, AmtBilled, BillingExchangeRate, COUNT(*) AS ItemCount FROM (%2) AS Items "
                                   "GROUP BY %1, BillingExchangeRate, AmtBilled ORDER BY %1")
                        .arg(k, sql)
                  : QStringLiteral("SELECT %1, SUM(AmtBilled) AS AmtBilled, 1 AS BillingExchangeRate, 1 AS ItemCount "
                                   "FROM (%2) AS Items GROUP BY %1 ORDER BY %1")
                        .arg(k, sql);
    } else {
        sql += g.order;
    }
    db::Cursor row(m_companyDb.db(), sql, WhereParams);

    // Query field -> SalesMem field; the query's amount and rate fields.
    QVector<QPair<QString, QString>> amounts;
    QString rateField = QStringLiteral("ExchangeRate");
    switch (g.totals) {
    case Totals::Invoice:
        for (const QString &f : kInvoiceAmounts)
            amounts << qMakePair(f, f);
        break;
    case Totals::ClientType:
        for (const QString &f : kClientTypeAmounts)
            amounts << qMakePair(f, f);
        break;
    case Totals::TimeLog:
        amounts << qMakePair(QStringLiteral("AmtBilled"), QStringLiteral("TimeLogAmt"));
        rateField = QStringLiteral("BillingExchangeRate");
        break;
    }

    struct Key
    {
        QString name;
        qint64 id = -1;
        bool operator==(const Key &) const = default;
    };
    QVector<Key> current(g.levels.size());
    QVector<Money> sums(amounts.size());
    QVector<Money> cvtSums(amounts.size());

    const auto close = [&] {
        Record out = SalesMem.newRecord();
        for (int l = 0; l < g.levels.size(); ++l) {
            out.setValue(g.levels[l].nameField, current[l].name);
            out.setValue(g.levels[l].idField, current[l].id);
        }
        const QVector<Money> &cvt = m_multiCurrency ? cvtSums : sums;
        Money total, cvtTotal;
        for (int a = 0; a < amounts.size(); ++a) {
            out.setValue(amounts[a].second, QVariant::fromValue(sums[a]));
            out.setValue(QStringLiteral("Cvt") + amounts[a].second, QVariant::fromValue(cvt[a]));
            // The client load's total is what the invoices came to (amount
            // and tax); the client-type loads add up their four parts.
            if (g.totals == Totals::ClientType || a < 2) {
                total += sums[a];
                cvtTotal += cvt[a];
            }
        }
        if (g.totals != Totals::TimeLog) {
            out.setValue(QStringLiteral("TotalDue"), QVariant::fromValue(total));
            out.setValue(QStringLiteral("CvtTotalDue"), QVariant::fromValue(cvtTotal));
        }
        SalesMem.append(out);
        sums.fill(Money());
        cvtSums.fill(Money());
    };

    // The rows are summed as they are read, by column position.
    QVector<QPair<int, int>> keyColumns; // name, id
    for (const Level &l : g.levels)
        keyColumns.append({row.columnOf(l.nameField), row.columnOf(l.idField)});
    QVector<int> amountColumns;
    for (const auto &a : amounts)
        amountColumns.append(row.columnOf(a.first));
    // The amounts that are parts of one whole, as (first, count): an
    // invoice's amount and tax, and its time and expenses with their taxes;
    // a time log's amount stands alone.
    QVector<QPair<int, int>> partGroups;
    switch (g.totals) {
    case Totals::Invoice:
        partGroups = {{0, 2}, {2, 4}};
        break;
    case Totals::ClientType:
        partGroups = {{0, 4}};
        break;
    case Totals::TimeLog:
        partGroups = {{0, 1}};
        break;
    }
    const int rateColumn = row.columnOf(rateField);
    const int countColumn = row.columnOf(QStringLiteral("ItemCount")); // summed rows only
    QVector<Key> key(g.levels.size());
    while (row.next()) {
        for (int l = 0; l < keyColumns.size(); ++l)
            key[l] = {row.text(keyColumns[l].first), row.integer(keyColumns[l].second)};
        if (key != current && current[0].id >= 0)
            close();
        current = key;
        const double rate = row.real(rateColumn);
        const qint64 items = countColumn >= 0 ? row.integer(countColumn) : 1;
        for (const auto &[first, count] : partGroups) {
            std::vector<Money> parts;
            for (int a = first; a < first + count; ++a) {
                parts.push_back(row.money(amountColumns[a]));
                sums[a] += parts.back().times(items);
            }
            if (!m_multiCurrency)
                continue;
            // An invoice's parts in the local currency add up to its one
            // local figure, as the Invoices view shows them.
            const ConvertedFigures local(rate, true, parts);
            for (int a = first; a < first + count; ++a)
                cvtSums[a] += local.part(a - first).times(items);
        }
    }
    if (current[0].id >= 0)
        close();
}
