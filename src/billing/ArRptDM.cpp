/*
 * Fills TArRptDM's in-memory tables from the company database: aged open items, client activity,
 * per-client aging totals and payment applications. Each public read first calls FollowSettings,
 * so conversions use the current switch and currencies, then clears its table and refills it.
 * AgingDays and AgingBucket are the aging rules shared with the statements, and Convert and
 * addCurrency add the local-currency twins and currency codes. BuildAging streams the open items
 * through a cursor and sums them per client. While its BuildingAging flag is set, OpenSummaryArQry
 * copies only the raw columns.
 */
#include "billing/ArRptDM.h"
#include "platform/core/MoneyTotal.h"
#include "platform/core/Money.h"

#include "app/KVAcctUtils.h"
#include "platform/core/ConvertedFigures.h"
#include "platform/core/Formats.h"
#include "platform/db/Database.h"

#include <QtGlobal>
#include <algorithm>

namespace {

// The summary table holds the statement's own columns plus computed ones (type text, age, buckets,
// twins and currency texts) that OpenSummaryArQry fills for each row.
const QStringList kSummaryFields = {
    "CltName", "CltId", "TransDate", "ID", "TypeTrans", "DocNo", "Amt", "Balance", "Comments", "CurrencyId",
    "ExchangeRate", "TypeTransDescr", "NoDays", "Current", "Days31to60", "Days61to90", "Days91Plus", "CvtAmt",
    "CvtBalance", "CvtCurrent", "CvtDays31to60", "CvtDays61to90", "CvtDays91Plus", "CurrencyCode",
    "CurrencyInvDescr"};

const QStringList kOpenItemFields = {
    "ID", "CltID", "TransDate", "TypeTrans", "DocNo", "ApplyToNo", "ApplyToID", "Amt", "Balance", "DueDate",
    "CashAmt", "DiscAmt", "AdjAmt", "AdjComments", "Comments", "CurrencyId", "ExchangeRate", "TypeTransDescr",
    "CvtAmt", "CvtBalance", "CurrencyCode"};

const QStringList kActivityFields = {
    "CltName", "ID", "CltId", "TransDate", "TypeTrans", "DocNo", "ApplyToNo", "Amt", "CashAmt", "DiscAmt",
    "AdjAmt", "Comments", "CurrencyId", "ExchangeRate", "TypeTransDescr", "CommentsStr", "CurrencyCode", "CvtAmt",
    "CvtCashAmt", "CvtDiscAmt", "CvtAdjAmt"};

const QStringList kAgingFields = {
    "Current", "Days31to60", "Days61to90", "Days91Plus", "TotalAr", "CltID", "CltName", "CurrentStr",
    "Days31to60Str", "Days61to90Str", "Days91PlusStr", "TotalArStr"};

const QStringList kTotalAgingFields = {
    "Current", "Days31to60", "Days61to90", "Days91Plus", "TotalAr", "CurrentStr", "Days31to60Str",
    "Days61to90Str", "Days91PlusStr", "TotalArStr"};

const QStringList kCRFields = {
    "AcctName", "TransDate", "CltName", "ID", "CltId", "BankID", "TypeTrans", "ArPaymentId", "DocNo", "ApplyToNo",
    "Amt", "CashAmt", "DiscAmt", "AdjAmt", "AdjComments", "Comments", "CurrencyId", "CurrencyCode", "ExchangeRate",
    "ArAmt", "CvtAmt", "CvtCashAmt", "CvtArAmt", "CvtAdjAmt"};

// The order matches AgingBucket's results 0 to 3; the twin fields are these names prefixed with
// "Cvt".
const char *const kBuckets[] = {"Current", "Days31to60", "Days61to90", "Days91Plus"};

} // namespace

// BuildAging and the statements close a client when the client id changes, so this order must keep
// each client's items together.
const QString TArRptDM::OpenItemsOrder =
    QStringLiteral("Clients.CltName, ArOpen.CltId, ArOpen.TransDate, ArOpen.ID");

qint64 TArRptDM::AgingDays(const QDate &transDate, const QDate &agingDate)
{
    // daysTo is negative for a later transDate, so a future item is clamped to 0 days (10 Mar
    // against 1 Mar gives -9, then 0); Qt's daysTo gives 0 when either date is invalid.
    return std::max<qint64>(0, transDate.daysTo(agingDate));
}

int TArRptDM::AgingBucket(qint64 agingDays)
{
    // The bounds are inclusive: 30 days is bucket 0, 31 and 60 are 1, 61 and 90 are 2, and 91 or
    // more is 3.
    if (agingDays <= 30)
        return 0;
    if (agingDays <= 60)
        return 1;
    if (agingDays <= 90)
        return 2;
    return 3;
}

// Each table's columns come from its field list; the context is moved in and kept as the module's
// own copy.
TArRptDM::TArRptDM(db::DatabaseRef database, BillingContext context, QObject *owner)
    : QObject(owner), SummaryArQry(kSummaryFields), CltArOpenQry(kOpenItemFields), ArActyQry(kActivityFields),
      AgingMem(kAgingFields), TotalAgingMem(kTotalAgingFields), CRMem(kCRFields), m_db(database),
      m_ctx(std::move(context))
{
}

QString TArRptDM::TypeTransDescr(int typeTrans)
{
    // Types 1 and 3 both read as an invoice.
    if (typeTrans == 1 || typeTrans == 3)
        return QStringLiteral("Invoice");
    if (typeTrans == 2)
        return QStringLiteral("Payment");
    return QString();
}

Money TArRptDM::Convert(Money amount, double exchangeRate) const
{
    // With the switch off, the rate is ignored, so a row with rate 0 keeps its amount.
    return m_ctx.multiCurrency ? AmountAtRate(amount, exchangeRate) : amount;
}

QString TArRptDM::AgingText(Money amount) const
{
    // With the switch off, FormatAmount gets an empty template.
    if (!m_ctx.multiCurrency)
        return FormatAmount(QString(), amount);
    // A base currency missing from the table also gives an empty template.
    const BillingCurrency *base = m_ctx.findCurrency(m_ctx.baseCurrencyId);
    return FormatAmount(base ? base->currencySymbol : QString(), amount);
}

void TArRptDM::addCurrency(Record &row, bool withInvDescr) const
{
    // An unknown currency id leaves CurrencyCode, and CurrencyInvDescr when asked for, empty
    // rather than failing.
    const BillingCurrency *c = m_ctx.findCurrency(row.id(QStringLiteral("CurrencyId")));
    row.setValue(QStringLiteral("CurrencyCode"), c ? c->symbol : QString());
    if (withInvDescr)
        row.setValue(QStringLiteral("CurrencyInvDescr"), c ? c->invDescr : QString());
}

namespace {
// The open items of one client (cltId > 0) or of all, in aging order.
QString summaryArStatement(int cltId, QVariantList *params)
{
    // Settled items (Balance 0) are left out, and the LEFT JOIN keeps items with no matching
    // client, whose name comes back empty.
    QString sql = QStringLiteral(
        "SELECT Clients.CltName, ArOpen.CltId, ArOpen.TransDate, ArOpen.ID, ArOpen.TypeTrans, ArOpen.DocNo, "
        "ArOpen.Amt, ArOpen.Balance, ArOpen.Comments, ArOpen.CurrencyId, ArOpen.ExchangeRate "
        "FROM ArOpen LEFT JOIN Clients ON ArOpen.CltId = Clients.ID WHERE ArOpen.Balance <> 0");
    if (cltId > 0) {
        // The parameter is added only with the filter, so the placeholder count always matches
        // `params`; a cltId of 0 or less reads every client.
        sql += QStringLiteral(" AND ArOpen.CltId = ?");
        *params << cltId;
    }
    return sql + QStringLiteral(" ORDER BY ") + TArRptDM::OpenItemsOrder;
}
} // namespace

const db::MemTable &TArRptDM::OpenSummaryArQry(int cltId, const std::function<void()> &everyThousandRows)
{
    // Settings are taken before any conversion so that every row of this read uses the same rates
    // and switch.
    FollowSettings();
    SummaryArQry.clear();
    QVariantList params;
    // Read into the table column by column, each value where it lies: a
    // large company has a hundred thousand open items, and a Record made of
    // each would cost most of the time of the report.
    db::Cursor q(*m_db, summaryArStatement(cltId, &params), params);
    db::MemTable &t = SummaryArQry;
    // Field indexes are looked up once, outside the row loop, rather than by name for each row.
    const auto field = [&t](const char *name) { return t.fieldIndex(QString::fromLatin1(name)); };
    std::vector<std::pair<int, int>> copied; // the statement's column, the table's field
    // Every statement column is paired with the table field of the same name, so the raw values
    // are copied by index.
    for (int c = 0; c < q.columnCount(); ++c)
        copied.emplace_back(c, t.fieldIndex(q.columnName(c)));
    const int qDate = q.columnOf(QStringLiteral("TransDate")), qType = q.columnOf(QStringLiteral("TypeTrans"));
    const int qAmt = q.columnOf(QStringLiteral("Amt")), qBalance = q.columnOf(QStringLiteral("Balance"));
    const int qRate = q.columnOf(QStringLiteral("ExchangeRate")), qCurrency = q.columnOf(QStringLiteral("CurrencyId"));
    const int oCvtAmt = field("CvtAmt"), oCvtBalance = field("CvtBalance"), oCode = field("CurrencyCode");
    const int oInvDescr = field("CurrencyInvDescr"), oDescr = field("TypeTransDescr"), oDays = field("NoDays");
    int oBucket[4], oCvtBucket[4];
    for (int b = 0; b < 4; ++b) {
        oBucket[b] = field(kBuckets[b]);
        // The twin of each bucket is named with a "Cvt" prefix, so kBuckets yields both sets of
        // indexes.
        oCvtBucket[b] = t.fieldIndex(QStringLiteral("Cvt") + QString::fromLatin1(kBuckets[b]));
    }
    while (q.next()) {
        const int row = t.appendRow();
        // Rows are counted from 0, so the callback runs after the 1000th, 2000th and each further
        // thousandth row (rows 999, 1999 and so on).
        if (everyThousandRows && row % 1000 == 999)
            everyThousandRows();
        for (const auto &[from, to] : copied)
            q.copyTo(t, row, to, from);
        // During BuildAging only the raw columns are copied and the computed ones are skipped.
        if (BuildingAging)
            continue;
        const double rate = q.real(qRate);
        const Money balance = q.money(qBalance);
        // The twin of the balance is worked out once and reused for the bucket twins below.
        const Money cvtBalance = Convert(balance, rate);
        t.setInteger(row, oCvtAmt, Convert(q.money(qAmt), rate).raw());
        t.setInteger(row, oCvtBalance, cvtBalance.raw());
        const BillingCurrency *c = m_ctx.findCurrency(q.id(qCurrency));
        t.setValue(row, oCode, c ? c->symbol : QString());
        t.setValue(row, oInvDescr, c ? c->invDescr : QString());
        t.setValue(row, oDescr, TypeTransDescr(q.id(qType)));
        // Each item is aged against the module's AgingDate, which callers set before reading.
        const qint64 days = AgingDays(q.date(qDate), AgingDate);
        t.setInteger(row, oDays, days);
        const int bucket = AgingBucket(days);
        // Only the item's own bucket gets its balance and the other three get zero; a 45-day item
        // has Days31to60 = balance and the rest 0, and the twins follow the same rule.
        for (int b = 0; b < 4; ++b) {
            t.setInteger(row, oBucket[b], (b == bucket ? balance : Money()).raw());
            t.setInteger(row, oCvtBucket[b], (b == bucket ? cvtBalance : Money()).raw());
        }
    }
    return SummaryArQry;
}

void TArRptDM::SelectOpenItems(int cltId)
{
    FollowSettings();
    CltArOpenQry.clear();
    // Each Record is taken by value so that the computed fields can be set on it before copying.
    for (Record r : m_db->query(QStringLiteral("SELECT * FROM ArOpen WHERE CltID = ? AND Balance <> 0 "
                                              "ORDER BY TransDate, ID"),
                               {cltId})) {
        const double rate = r.real(QStringLiteral("ExchangeRate"));
        r.setValue(QStringLiteral("TypeTransDescr"), TypeTransDescr(r.id(QStringLiteral("TypeTrans"))));
        r.setValue(QStringLiteral("CvtAmt"), money(Convert(r.money(QStringLiteral("Amt")), rate)));
        r.setValue(QStringLiteral("CvtBalance"), money(Convert(r.money(QStringLiteral("Balance")), rate)));
        addCurrency(r, false);
        // Only the fields of kOpenItemFields are copied; any other column of SELECT * is dropped.
        Record row = CltArOpenQry.newRecord();
        for (const QString &f : kOpenItemFields)
            row.setValue(f, r.value(f));
        CltArOpenQry.append(row);
    }
}

void TArRptDM::SelectActivity(int cltId, QDate fromDate, QDate thruDate)
{
    FollowSettings();
    ArActyQry.clear();
    // SqlText, WhereClause and WhereParams are members shared with the where helpers, so
    // ClearWhereClause must come before any AddWhere call.
    SqlText = QStringLiteral(
        "SELECT Clients.CltName, ArActy.ID, ArActy.CltId, ArActy.TransDate, ArActy.TypeTrans, ArActy.DocNo, "
        "ArActy.ApplyToNo, ArActy.Amt, ArActy.CashAmt, ArActy.DiscAmt, ArActy.AdjAmt, ArActy.Comments, "
        "ArActy.CurrencyId, ArActy.ExchangeRate FROM ArActy LEFT JOIN Clients ON ArActy.CltId = Clients.ID ");
    ClearWhereClause();
    if (cltId > 0)
        AddWhereParam(QStringLiteral("ArActy.CltId"), QStringLiteral("="), cltId);
    // Both ends of the range are included.
    AddWhereDate(QStringLiteral("ArActy.TransDate"), QStringLiteral(">="), fromDate);
    AddWhereDate(QStringLiteral("ArActy.TransDate"), QStringLiteral("<="), thruDate);
    // By client (name, then id: two clients of one name stay apart), then in
    // the order of entry.
    const QString sql = SqlText + WhereClause + QStringLiteral(" ORDER BY Clients.CltName, ArActy.CltId, ArActy.ID");
    const QVariantList params = WhereParams;
    // Each Record is a copy, so the computed fields are added to it and then appended as it is.
    for (Record r : m_db->query(sql, params)) {
        // A payment's amount is what its cash, discount and adjustment
        // come to, in the local currency too.
        const char *const parts[] = {"CashAmt", "DiscAmt", "AdjAmt"};
        const ConvertedFigures local(r.real(QStringLiteral("ExchangeRate")), m_ctx.multiCurrency,
                                     {r.money(QLatin1String(parts[0])), r.money(QLatin1String(parts[1])),
                                      r.money(QLatin1String(parts[2]))});
        for (int i = 0; i < 3; ++i)
            r.setValue(QStringLiteral("Cvt") + QLatin1String(parts[i]), money(local.part(i)));
        // Amt goes into the conversion negated and comes back negated, so CvtAmt keeps Amt's sign.
        r.setValue(QStringLiteral("CvtAmt"), money(-local.figure(-r.money(QStringLiteral("Amt")))));
        addCurrency(r, false);
        r.setValue(QStringLiteral("TypeTransDescr"), TypeTransDescr(r.id(QStringLiteral("TypeTrans"))));
        // CommentsStr holds at most the first 250 characters of Comments.
        r.setValue(QStringLiteral("CommentsStr"), r.text(QStringLiteral("Comments")).left(250));
        ArActyQry.append(r);
    }
}

std::optional<Record> TArRptDM::FindClient(int id) const
{
    // Ids of 0 or less return nothing without a query; items without a client carry 0, so their
    // statements fall back to the name on the item.
    if (id <= 0)
        return std::nullopt;
    return m_db->queryOne(QStringLiteral("SELECT * FROM Clients WHERE ID = ?"), {id});
}

void TArRptDM::BuildAging(bool withTotalRow, QDate agingDate)
{
    FollowSettings();
    BuildingAging = true;
    AgingMem.clear();
    TotalAgingMem.clear();
    // A total past what an amount holds (amounts put into the data by other
    // means than posting) is left out, saying so, and every client is still
    // listed, so that the items at fault can be found.
    MoneyTotal grand[5];
    MoneyTotal client[5];
    // Client ids can be 0, so -1 stands for no client read yet and a value of 0 or more means one
    // is open.
    int currentId = -1;
    QString currentName;

    const auto fill = [this](Record &row, const MoneyTotal (&sums)[5]) {
        static const char *const texts[] = {"CurrentStr", "Days31to60Str", "Days61to90Str", "Days91PlusStr",
                                            "TotalArStr"};
        // A too-large sum becomes a null value in the number column, and its text column shows
        // MoneyTotal's too-large text instead.
        const auto amount = [](const MoneyTotal &sum) { return sum.tooLarge() ? QVariant() : money(sum.value()); };
        for (int i = 0; i < 4; ++i)
            row.setValue(QLatin1String(kBuckets[i]), amount(sums[i]));
        row.setValue(QStringLiteral("TotalAr"), amount(sums[4]));
        for (int i = 0; i < 5; ++i)
            row.setValue(QLatin1String(texts[i]), sums[i].tooLarge() ? MoneyTotal::tooLargeText() : AgingText(sums[i].value()));
    };
    // Writes the finished client's row, then adds the client's sums into the grand sums and
    // restarts them, so the grand total can itself become too large.
    const auto closeClient = [&] {
        Record row = AgingMem.newRecord();
        fill(row, client);
        row.setValue(QStringLiteral("CltID"), currentId);
        row.setValue(QStringLiteral("CltName"), currentName);
        AgingMem.append(row);
        for (int i = 0; i < 5; ++i) {
            grand[i] += client[i];
            client[i] = MoneyTotal();
        }
    };

    try {
        // The items are summed as they are read: a large company has a
        // hundred thousand of them, and none is kept.
        SummaryArQry.clear();
        QVariantList params;
        db::Cursor r(*m_db, summaryArStatement(0, &params), params);
        const int cCltId = r.columnOf(QStringLiteral("CltId")), cCltName = r.columnOf(QStringLiteral("CltName"));
        const int cBalance = r.columnOf(QStringLiteral("Balance")), cRate = r.columnOf(QStringLiteral("ExchangeRate"));
        const int cDate = r.columnOf(QStringLiteral("TransDate"));
        // Items of a day are many: each day's text is read once.
        QString dayText;
        QDate day;
        while (r.next()) {
            const int cltId = r.id(cCltId);
            // The rows come in OpenItemsOrder, so a change of id means the previous client's items
            // are all read.
            if (cltId != currentId && currentId >= 0)
                closeClient();
            if (cltId != currentId)
                currentName = r.text(cCltName);
            currentId = cltId;
            Money balance = r.money(cBalance);
            if (m_ctx.multiCurrency)
                balance = Convert(balance, r.real(cRate));
            const QString text = r.text(cDate);
            // Consecutive rows often share a date text, so the date is parsed only when the text
            // changes.
            if (text != dayText) {
                dayText = text;
                day = db::dateFromText(text);
            }
            // The bucket uses the same AgingDays and AgingBucket as the detail reports, so both
            // age items alike.
            const int bucket = AgingBucket(AgingDays(day, agingDate));
            client[bucket] += balance;
            client[4] += balance;
        }
        // With no open items nothing is written, and both tables stay empty.
        if (currentId >= 0) {
            closeClient();
            if (withTotalRow) {
                Record row = AgingMem.newRecord();
                fill(row, grand);
                // The "TOTAL:" row carries no CltID.
                row.setValue(QStringLiteral("CltName"), QStringLiteral("TOTAL:"));
                AgingMem.append(row);
            }
            // TotalAgingMem always holds exactly one row when there is any item.
            Record total = TotalAgingMem.newRecord();
            fill(total, grand);
            TotalAgingMem.append(total);
        }
    } catch (...) {
        // The flag is reset before rethrowing so that a later OpenSummaryArQry does not still skip
        // its computed columns.
        BuildingAging = false;
        SummaryArQry.clear();
        throw;
    }
    SummaryArQry.clear();
    BuildingAging = false;
}

void TArRptDM::LoadClientPayments(QDate fromDate, QDate thruDate)
{
    FollowSettings();
    CRMem.clear();
    SqlText = QStringLiteral(
        "SELECT BankAcct.AcctName, ArActy.TransDate, Clients.CltName, ArActy.ID, ArActy.CltId, ArActy.BankID, "
        "ArActy.TypeTrans, ArActy.ArPaymentId, ArActy.DocNo, ArActy.ApplyToNo, ArActy.Amt, ArActy.CashAmt, "
        "ArActy.DiscAmt, ArActy.AdjAmt, ArActy.AdjComments, ArActy.Comments, ArActy.CurrencyId, "
        "ArActy.ExchangeRate FROM ArActy LEFT JOIN Clients ON ArActy.CltId = Clients.ID "
        "LEFT JOIN BankAcct ON ArActy.BankID = BankAcct.ID ");
    ClearWhereClause();
    AddWhereDate(QStringLiteral("ArActy.TransDate"), QStringLiteral(">="), fromDate);
    AddWhereDate(QStringLiteral("ArActy.TransDate"), QStringLiteral("<="), thruDate);
    // Only type 2, the payments, is read.
    AddWhereInteger(QStringLiteral("ArActy.TypeTrans"), QStringLiteral("="), 2);
    const QString sql = SqlText + WhereClause +
                        QStringLiteral("ORDER BY BankAcct.AcctName, ArActy.CurrencyId, ArActy.TransDate, "
                                       "Clients.CltName, ArActy.ArPaymentId, ArActy.DocNo, ArActy.ID");
    const QVariantList params = WhereParams;
    for (const Record &q : m_db->query(sql, params)) {
        const double rate = q.real(QStringLiteral("ExchangeRate"));
        Record r = CRMem.newRecord();
        // Cash, discount and adjustment are left out here because they are reworked below.
        for (const char *f : {"AcctName", "TransDate", "CltName", "ID", "CltId", "BankID", "TypeTrans",
                              "ArPaymentId", "DocNo", "ApplyToNo", "Amt", "AdjComments", "Comments", "CurrencyId",
                              "ExchangeRate"})
            r.setValue(QLatin1String(f), q.value(QLatin1String(f)));
        const Money amt = q.money(QStringLiteral("Amt"));
        const Money adj = q.money(QStringLiteral("AdjAmt"));
        const Money disc = q.money(QStringLiteral("DiscAmt"));
        // The AdjAmt column shows the adjustment and the discount together: an adjustment of 5.00
        // with a discount of 2.00 shows 7.00.
        r.setValue(QStringLiteral("AdjAmt"), money(adj + disc));
        // ArAmt is Amt with its sign turned over.
        r.setValue(QStringLiteral("ArAmt"), money(-amt));
        // What the check took off the client's account is its cash and
        // adjustments together, in the local currency too.
        const ConvertedFigures local(rate, m_ctx.multiCurrency, {q.money(QStringLiteral("CashAmt")), adj, disc});
        r.setValue(QStringLiteral("CvtCashAmt"), money(local.part(0)));
        // The converted adjustment and discount are added just as the unconverted ones are in
        // AdjAmt.
        r.setValue(QStringLiteral("CvtAdjAmt"), money(local.part(1) + local.part(2)));
        const Money cvtAr = local.figure(-amt);
        // CvtAmt and CvtArAmt are one converted figure with opposite signs, mirroring Amt and
        // ArAmt.
        r.setValue(QStringLiteral("CvtAmt"), money(-cvtAr));
        r.setValue(QStringLiteral("CvtArAmt"), money(cvtAr));
        addCurrency(r, false);
        CRMem.append(r);
    }
}

void TArRptDM::SortClientPayments(int byClient)
{
    // A byClient of 0 sorts by bank account first; any other value sorts by client name and id
    // first.
    const QStringList fields =
        byClient == 0 ? QStringList{"AcctName", "BankID", "TransDate", "CltName", "CltId", "DocNo", "ArPaymentId",
                                    "ApplyToNo"}
                      : QStringList{"CltName", "CltId", "TransDate", "DocNo", "ArPaymentId", "ApplyToNo"};
    db::SortKeys keys;
    for (const QString &f : fields)
        keys.append(db::SortKey{f});
    CRMem.sort(keys);
}
