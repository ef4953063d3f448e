/*
 * Backs the entry of one A/R payment, a client's check, and writes it to or removes it from the
 * company database. CashHdrMem holds the payment's header: bank, client, date, check amount,
 * currency and running totals. CashDtlMem holds one row per open item of the client, with the
 * cash, discount and adjustment this check puts on it. LoadOpenItems fills the rows from ArOpen;
 * each SetDetailAmount keeps the row's balance and the header totals in step, and AddCashOnAccount
 * turns the unapplied remainder into a credit row. PostPayment writes ArPymt, ArOpen, Invoices and
 * ArActy in one transaction, and DeletePayment gives each application back through
 * restoreApplication.
 */
#include "billing/ArTransDM.h"
#include "billing/HoldableTotals.h"
#include "platform/core/Money.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"

#include <QHash>

using namespace invoicecodes;

namespace {

// First line of every posting failure; the specific reason follows it after a newline.
const QString kPaymentPostError = QStringLiteral("An error occurred posting this Payment.");
const QString kDeleteError = QStringLiteral("An error occurred deleting this Payment.");
// Comments text of the cash-on-account row, both in the grid and in what postRows writes.
const QString kCashOnAccount = QStringLiteral("Cash on Account");
// Check numbers are cut to this many characters wherever they are written, as DocNo, ApplyToNo and
// CheckNo alike.
constexpr int kCheckNoWidth = 10;

// Every sum and difference below goes through this, so each stored amount is at currency
// precision.
Money R(Money m)
{
    return RoundCurrency(m);
}

// Raised inside a posting or deletion for a reason the user can act on; it
// keeps its own text instead of the general one.
class Refused : public AppError
{
public:
    using AppError::AppError;
};

// Fields of the header record; NewPayment builds a fresh record from them.
const QStringList kHdrFields = {"BankID", "CltID", "TransDate", "CheckNo", "CheckAmt", "TotalCashAmt",
                                "TotalDiscAmt", "TotalAdjAmt", "TotalOriginalBalance", "TotalBalance", "Remaining",
                                "CurrencyId", "ExchangeRate", "FromDate", "ThruDate", "TotalAmt"};
// Fields of each detail row; the constructor builds CashDtlMem on them.
const QStringList kDtlFields = {"ID", "CltID", "TransDate", "TypeTrans", "DocNo", "ApplyToNo", "ApplyToID",
                                "Amt", "OriginalBalance", "Balance", "DueDate", "CashAmt", "DiscAmt", "AdjAmt",
                                "Comments", "TypeTransDescr", "BankID", "EnterAdjComments", "AdjCommentsStr"};

// Unrounded total a row takes off its item, e.g. cash 100.00, discount 2.00 and adjustment 0 give
// 102.00; a template so that it reads both grid rows and records.
template <class Row>
Money applied(const Row &r)
{
    return r.money(QStringLiteral("CashAmt")) + r.money(QStringLiteral("DiscAmt")) + r.money(QStringLiteral("AdjAmt"));
}

// What a posted row takes off its item: each amount rounded as the activity
// row stores it, so the item, the invoice and the history agree to the cent.
Money appliedRounded(const Record &r)
{
    // Rounding each part first matters: 10.004 + 0.004 rounds to 10.00 + 0.00 = 10.00, where
    // rounding the sum 10.008 would give 10.01.
    return RoundCurrency(r.money(QStringLiteral("CashAmt"))) + RoundCurrency(r.money(QStringLiteral("DiscAmt")))
           + RoundCurrency(r.money(QStringLiteral("AdjAmt")));
}

} // namespace

// The CheckAmt hook keeps Remaining following the check amount; the module then starts on an empty
// payment dated today.
TArTransDM::TArTransDM(db::FolderDatabase &companyDb, BillingContext context)
    : CashDtlMem(kDtlFields), m_companyDb(companyDb), m_ctx(std::move(context))
{
    CashHdrMem.onChange(QStringLiteral("CheckAmt"), [this](const QString &) { CashHdrMemCheckAmtChange(); });
    NewPayment(QDate::currentDate());
}

// Builds the module on the KVAcct data module's database and billing settings.
TArTransDM::TArTransDM(TKVAcctDM &kvacct)
    : TArTransDM(kvacct.KVAcctDatabase, BillingContext::fromKVAcct(kvacct, TDebugDM::instance()))
{
}

db::Database &TArTransDM::database() const
{
    return m_companyDb.db();
}

// Only active clients, ordered by name with ID as the tiebreaker for equal names.
void TArTransDM::OpenClients()
{
    ClientsTbl = db::MemTable::fromRecords(
        database().query(QStringLiteral("SELECT ID, CltName FROM Clients WHERE Active = 1 ORDER BY CltName, ID")),
        {"ID", "CltName"});
}

// Bank accounts with their currency, ordered by name, then ID.
void TArTransDM::OpenBankAccts()
{
    BankAcctTbl = db::MemTable::fromRecords(
        database().query(QStringLiteral("SELECT ID, AcctName, CurrencyId FROM BankAcct ORDER BY AcctName, ID")),
        {"ID", "AcctName", "CurrencyId"});
}

// Refreshes the settings, then sets every money field to zero, the currency to the base one at
// rate 1.0, and empties the detail rows.
void TArTransDM::NewPayment(const QDate &transDate)
{
    m_ctx.followSettings();
    Record r(kHdrFields);
    for (const char *f : {"CheckAmt", "TotalCashAmt", "TotalDiscAmt", "TotalAdjAmt", "TotalOriginalBalance",
                          "TotalBalance", "Remaining", "TotalAmt"})
        r.setValue(f, money(Money()));
    r.setValue("TransDate", transDate);
    r.setValue("CurrencyId", m_ctx.baseCurrencyId);
    r.setValue("ExchangeRate", 1.0);
    CashHdrMem.load(r);
    CashDtlMem.clear();
}

// A mask only for FromDate, ThruDate and TransDate (matched in any case) and only when the
// date-mask setting is on; any other field gets an empty string.
QString TArTransDM::editMask(const QString &dateField) const
{
    static const QStringList dateFields = {"FromDate", "ThruDate", "TransDate"};
    if (!m_ctx.dateMask || !dateFields.contains(dateField, Qt::CaseInsensitive))
        return QString();
    return DateEditMask(QStringLiteral("!99/99/00;1;_"));
}

// A void's item is shown as an invoice; any code other than the three listed gives an empty
// description.
QString TArTransDM::TypeTransDescr(int typeTrans)
{
    switch (typeTrans) {
    case TransInvoice:
    case TransVoid:
        return QStringLiteral("Invoice");
    case TransPayment:
        return QStringLiteral("Payment");
    default:
        return QString();
    }
}

void TArTransDM::setHdrMoney(const QString &field, Money value)
{
    CashHdrMem.setValue(field, money(value));
}

// Only cash uses up the check: with a check of 500.00 and 350.00 applied as cash, Remaining is
// 150.00, whatever discounts or adjustments are entered.
void TArTransDM::CashHdrMemCheckAmtChange()
{
    setHdrMoney(QStringLiteral("Remaining"),
                R(CashHdrMem.money(QStringLiteral("CheckAmt")) - CashHdrMem.money(QStringLiteral("TotalCashAmt"))));
}

// Loads the client's open items into the grid with nothing applied yet and resets the header
// totals to their sum. Remaining is not recalculated here; ReloadOpenItems does that after
// reapplying what was entered.
void TArTransDM::LoadOpenItems(int cltId, int currencyId)
{
    m_ctx.followSettings();
    QString sql = QStringLiteral("SELECT * FROM ArOpen WHERE CltID = ?");
    QVariantList params{cltId};
    // With several currencies, only items in the payment's currency are offered.
    if (m_ctx.multiCurrency) {
        sql += QStringLiteral(" AND CurrencyId = ?");
        params << currencyId;
    }
    // A fixed order, with ID last, so the rows come out the same on every load.
    sql += QStringLiteral(" ORDER BY DocNo, TransDate, ID");
    const RecordSet items = database().query(sql, params);

    // Raised while rows are appended; SetDetailAmount checks it to leave balances and totals
    // alone.
    Loading = true;
    CashDtlMem.clear();
    Money sum;
    for (const Record &item : items) {
        const Money balance = R(item.money(QStringLiteral("Balance")));
        // Items whose balance rounds to zero are not offered.
        if (balance.isZero())
            continue;
        Record r = CashDtlMem.newRecord();
        for (const char *f : {"ID", "CltID", "TransDate", "TypeTrans", "DocNo", "ApplyToNo", "ApplyToID", "DueDate",
                              "Comments"})
            r.setValue(f, item.value(QString::fromLatin1(f)));
        r.setValue("TypeTransDescr", TypeTransDescr(item.id(QStringLiteral("TypeTrans"))));
        r.setValue("Amt", money(Money()));
        r.setValue("Balance", money(balance));
        // OriginalBalance keeps what the item owed when it was loaded; postRows compares it with
        // the balance in ArOpen at posting to catch changes made since.
        r.setValue("OriginalBalance", money(balance));
        for (const char *f : {"CashAmt", "DiscAmt", "AdjAmt"})
            r.setValue(f, money(Money()));
        CashDtlMem.append(r);
        sum += balance;
    }
    Loading = false;

    setHdrMoney(QStringLiteral("TotalBalance"), sum);
    setHdrMoney(QStringLiteral("TotalOriginalBalance"), sum);
    setHdrMoney(QStringLiteral("TotalCashAmt"), Money());
    setHdrMoney(QStringLiteral("TotalDiscAmt"), Money());
    setHdrMoney(QStringLiteral("TotalAdjAmt"), Money());

    if (m_ctx.multiCurrency) {
        // A currency missing from the list falls back to rate 1.0.
        const BillingCurrency *c = m_ctx.findCurrency(currencyId);
        CashHdrMem.setValue(QStringLiteral("CurrencyId"), currencyId);
        CashHdrMem.setValue(QStringLiteral("ExchangeRate"), c ? c->exchangeRate : 1.0);
    } else {
        CashHdrMem.setValue(QStringLiteral("CurrencyId"), m_ctx.baseCurrencyId);
        CashHdrMem.setValue(QStringLiteral("ExchangeRate"), 1.0);
    }
}

// Reloads the open items while keeping what the user typed. Amounts and comments are remembered by
// item ID, the grid is reloaded, and each entry goes back on its item if it still fits. The
// returned lines tell what changed: new items, changed balances and items no longer open.
QStringList TArTransDM::ReloadOpenItems()
{
    struct Typed
    {
        Money cash, disc, adj, balance;
        QString comments, name;
    };
    QHash<int, Typed> typed;
    QList<int> loadedOrder;
    for (const db::Row &r : CashDtlMem) {
        const int id = r.id(QStringLiteral("ID"));
        if (id <= 0)
            continue; // the cash on account: asked for again on the next OK
        // The balance remembered is the one as loaded, so it can be compared with the balance read
        // now.
        typed.insert(id, {r.money(QStringLiteral("CashAmt")), r.money(QStringLiteral("DiscAmt")),
                          r.money(QStringLiteral("AdjAmt")), r.money(QStringLiteral("OriginalBalance")),
                          r.text(QStringLiteral("Comments")),
                          r.text(QStringLiteral("TypeTransDescr")) + QLatin1Char(' ') + r.text(QStringLiteral("DocNo"))});
        loadedOrder << id;
    }
    // Reloads with the header's client and currency.
    LoadOpenItems(CashHdrMem.id(QStringLiteral("CltID")), CashHdrMem.id(QStringLiteral("CurrencyId")));

    QStringList said;
    for (int i = 0; i < CashDtlMem.count(); ++i) {
        const db::Row r = CashDtlMem.at(i);
        const int id = r.id(QStringLiteral("ID"));
        const QString name = r.text(QStringLiteral("TypeTransDescr")) + QLatin1Char(' ') + r.text(QStringLiteral("DocNo"));
        const auto was = typed.constFind(id);
        if (was == typed.constEnd()) {
            said << QStringLiteral("%1 is new on the list.").arg(name);
            continue;
        }
        // Comments come back even when the amounts do not.
        SetDetailComments(i, was->comments);
        const Money balance = r.money(QStringLiteral("OriginalBalance"));
        const Money entered = was->cash + was->disc + was->adj;
        // What was entered stays while it still fits the balance: it takes
        // the item to 0 at most, never past it.
        const Money left = balance - entered;
        // Examples: the balance still 100.00 fits whatever was entered; a balance of 100.00 with
        // 80.00 entered leaves 20.00 of the same sign and fits; a balance now of 50.00 with 80.00
        // entered would go to -30.00 and does not; a credit of -40.00 with -40.00 entered leaves
        // exactly 0 and fits.
        const bool fits = balance == was->balance || left.isZero() || (left < Money()) == (balance < Money());
        if (fits) {
            // Loading is off by now, so each call also updates the row balance and the header
            // totals; zero amounts are skipped because the reloaded row already holds zero.
            if (!was->cash.isZero())
                SetDetailAmount(i, QStringLiteral("CashAmt"), was->cash);
            if (!was->disc.isZero())
                SetDetailAmount(i, QStringLiteral("DiscAmt"), was->disc);
            if (!was->adj.isZero())
                SetDetailAmount(i, QStringLiteral("AdjAmt"), was->adj);
        }
        // Said only for a changed balance; the ending tells whether the entries were kept or must
        // be typed again.
        if (balance != was->balance)
            said << QStringLiteral("%1 now has a balance of %2 (it was %3)%4.")
                        .arg(name, FormatAmount(balance), FormatAmount(was->balance),
                             entered.isZero() ? QString()
                             : fits           ? QStringLiteral("; what you entered on it is kept")
                                              : QStringLiteral("; please enter what this check pays on it again"));
        // What remains in the hash after this loop are the items that are no longer open.
        typed.erase(was);
    }
    // Goes by the old grid order so these lines come out in a fixed order, not in hash order.
    for (int id : std::as_const(loadedOrder))
        if (typed.contains(id))
            said << QStringLiteral("%1 is no longer open.").arg(typed.value(id).name);
    // LoadOpenItems set TotalCashAmt to zero and the cash was then reapplied, so Remaining is
    // worked out again.
    CashHdrMemCheckAmtChange();
    return said;
}

int TArTransDM::rowOfId(int id) const
{
    return CashDtlMem.locate({QStringLiteral("ID")}, {id});
}

// Sets one amount on a row; the field name is matched in any case against the three amount fields.
// An unknown field or a row out of range throws DbError. Unless Loading is on, it then
// recalculates the row balance and moves the matching header total by the change.
void TArTransDM::SetDetailAmount(int row, const QString &field, Money value)
{
    static const QStringList amounts = {"CashAmt", "DiscAmt", "AdjAmt"};
    int k = -1;
    for (int i = 0; i < amounts.size(); ++i)
        if (amounts.at(i).compare(field, Qt::CaseInsensitive) == 0)
            k = i;
    if (k < 0 || row < 0 || row >= CashDtlMem.count())
        throw DbError(QStringLiteral("No amount field %1 on row %2").arg(field).arg(row));
    const QString name = amounts.at(k);
    const Money before = CashDtlMem.at(row).money(name);
    CashDtlMem.setValue(row, name, money(value));
    if (Loading)
        return;
    const db::Row r = CashDtlMem.at(row);
    CashDtlMem.setValue(row, QStringLiteral("Balance"), money(R(r.money(QStringLiteral("OriginalBalance")) - applied(r))));

    static const QStringList totals = {"TotalCashAmt", "TotalDiscAmt", "TotalAdjAmt"};
    // The total moves by the difference only, e.g. TotalCashAmt 300.00 with this row's cash going
    // from 50.00 to 80.00 becomes 330.00.
    setHdrMoney(totals.at(k), R(CashHdrMem.money(totals.at(k)) + value - before));
    // E.g. an original total of 1,000.00 with 330.00 cash, 10.00 discount and 0 adjustment leaves
    // a TotalBalance of 660.00.
    setHdrMoney(QStringLiteral("TotalBalance"),
                R(CashHdrMem.money(QStringLiteral("TotalOriginalBalance"))
                  - (CashHdrMem.money(QStringLiteral("TotalCashAmt")) + CashHdrMem.money(QStringLiteral("TotalDiscAmt"))
                     + CashHdrMem.money(QStringLiteral("TotalAdjAmt")))));
    // Only the cash field changes what is left of the check.
    if (k == 0)
        setHdrMoney(QStringLiteral("Remaining"), R(CashHdrMem.money(QStringLiteral("CheckAmt"))
                                                   - CashHdrMem.money(QStringLiteral("TotalCashAmt"))));
}

void TArTransDM::SetDetailComments(int row, const QString &comments)
{
    CashDtlMem.setValue(row, QStringLiteral("Comments"), comments);
}

// With no rows, only a zero check counts as fully applied; otherwise the rounded cash of all rows
// must equal the rounded check, and discounts and adjustments do not count.
bool TArTransDM::IsCheckFullyApplied() const
{
    const Money check = R(CashHdrMem.money(QStringLiteral("CheckAmt")));
    if (CashDtlMem.isEmpty())
        return check.isZero();
    Money sum;
    for (const db::Row &r : CashDtlMem)
        sum += R(r.money(QStringLiteral("CashAmt")));
    return R(sum) == check;
}

// Puts what is left of the check on a new row of its own, as a credit on the client's account;
// nothing happens when nothing is left.
void TArTransDM::AddCashOnAccount()
{
    const Money remaining = CashHdrMem.money(QStringLiteral("Remaining"));
    if (remaining.isZero())
        return;
    // Worked out before the row goes in: a check the client's balance
    // cannot take leaves the payment as it was, and is said at its amount.
    const Money balance = CashHdrMem.money(QStringLiteral("TotalBalance"));
    Money newBalance;
    try {
        // MoneySumRangeError means the new balance would fall outside what Money can hold; it
        // becomes a refusal on CheckAmt before any row is added.
        newBalance = R(balance - R(remaining));
    } catch (const MoneySumRangeError &) {
        throw EntryRefusedError(
            QStringLiteral("CheckAmt"),
            QStringLiteral("This check cannot be put on account: with the client's balance of %1, the balance would "
                           "come to more than the largest amount the program can hold, %2 (either way).\r\n"
                           "Please check the Client Check Amount.")
                .arg(FormatAmount(balance), LargestAmountText()));
    }
    // Keeps the append below from recalculating totals; the header is set by hand afterwards.
    Loading = true;
    const QString checkNo = CashHdrMem.text(QStringLiteral("CheckNo"));
    Record r = CashDtlMem.newRecord();
    // ID -1 marks the cash-on-account row: ReloadOpenItems skips IDs of 0 or less, and postRows
    // makes a new credit for -1.
    r.setValue("ID", -1);
    r.setValue("TransDate", CashHdrMem.value(QStringLiteral("TransDate")));
    r.setValue("TypeTrans", TransPayment);
    r.setValue("TypeTransDescr", TypeTransDescr(TransPayment));
    r.setValue("DocNo", checkNo);
    r.setValue("ApplyToNo", checkNo);
    const Money amt = R(remaining);
    r.setValue("Amt", money(amt));
    // The row is a credit: with 150.00 remaining, Amt and CashAmt are 150.00 while Balance and
    // OriginalBalance are -150.00.
    r.setValue("Balance", money(R(-amt)));
    r.setValue("OriginalBalance", money(R(-amt)));
    r.setValue("CashAmt", money(R(amt)));
    r.setValue("DiscAmt", money(Money()));
    r.setValue("AdjAmt", money(Money()));
    r.setValue("Comments", kCashOnAccount);
    CashDtlMem.append(r);
    Loading = false;

    // The whole check is now accounted for, so Remaining is zero, and the header balance takes the
    // figure worked out above.
    setHdrMoney(QStringLiteral("Remaining"), Money());
    setHdrMoney(QStringLiteral("TotalCashAmt"), Money());
    setHdrMoney(QStringLiteral("TotalBalance"), newBalance);
}

// True when no row has any amount entered, and also when there are no rows.
bool TArTransDM::IsPaymentEmpty() const
{
    for (const db::Row &r : CashDtlMem)
        if (!r.money(QStringLiteral("CashAmt")).isZero() || !r.money(QStringLiteral("DiscAmt")).isZero()
            || !r.money(QStringLiteral("AdjAmt")).isZero())
            return false;
    return true;
}

// Checks bank, date and client in that order and returns the message for the first one missing,
// naming its field through field when one is given; with nothing missing it clears field and
// returns an empty string.
QString TArTransDM::MissingForPosting(QString *field) const
{
    auto missing = [field](const char *name, const char *message) {
        if (field)
            *field = QString::fromLatin1(name);
        return QString::fromLatin1(message);
    };
    if (CashHdrMem.id(QStringLiteral("BankID")) <= 0) {
        // With no account at all, the empty list offers nothing to select.
        if (!database().queryOne(QStringLiteral("SELECT ID FROM BankAcct LIMIT 1")))
            return missing("BankID", "There is no Bank Account to deposit this payment in.\n"
                                     "Please set one up first under Setup > Bank Accounts.");
        return missing("BankID", "Please select a Bank");
    }
    const QDate date = CashHdrMem.date(QStringLiteral("TransDate"));
    // The database's zero date counts as no date at all.
    if (!date.isValid() || date == db::zeroDate())
        return missing("TransDate", "Please enter a Deposit Date");
    if (CashHdrMem.id(QStringLiteral("CltID")) <= 0)
        return missing("CltID", "Please select a Client");
    if (field)
        field->clear();
    return QString();
}

// Returns the new ArPymt ID, or 0 when nothing was applied on any row; in that case the
// transaction is committed with nothing written.
int TArTransDM::PostPayment()
{
    // A payment without its bank, client or date would be a group of its
    // own in every list and statement: nothing is written.
    if (const QString missing = MissingForPosting(); !missing.isEmpty())
        throw AppError(kPaymentPostError + QLatin1Char('\n') + missing);
    // A payment is stored at its currency's rate of the moment it is posted.
    if (m_ctx.followSettings() && m_ctx.multiCurrency)
        if (const BillingCurrency *c = m_ctx.findCurrency(CashHdrMem.id(QStringLiteral("CurrencyId"))))
            CashHdrMem.setValue(QStringLiteral("ExchangeRate"), c->exchangeRate);
    db::Database &db = database();
    int paymentId = 0;
    try {
        m_ctx.AddDebugLine(QStringLiteral("Start Transaction"));
        // Everything up to the commit runs in this one transaction.
        db::Transaction tx(db);
        if (!IsPaymentEmpty()) {
            Record pymt;
            pymt.setValue("BankId", CashHdrMem.value(QStringLiteral("BankID")));
            pymt.setValue("TransDate", CashHdrMem.value(QStringLiteral("TransDate")));
            pymt.setValue("CltId", CashHdrMem.value(QStringLiteral("CltID")));
            pymt.setValue("CheckNo", CashHdrMem.text(QStringLiteral("CheckNo")).left(kCheckNoWidth));
            pymt.setValue("Amt", money(CashHdrMem.money(QStringLiteral("CheckAmt"))));
            pymt.setValue("Voided", false);
            pymt.setValue("CurrencyId", CashHdrMem.value(QStringLiteral("CurrencyId")));
            pymt.setValue("ExchangeRate", CashHdrMem.value(QStringLiteral("ExchangeRate")));
            // postRows needs this ID for every activity row and credit it writes.
            paymentId = int(db.insert(QStringLiteral("ArPymt"), pymt));
            m_ctx.AddDebugLine(QStringLiteral("A/R Payment Posted"));
            postRows(paymentId);
            holdabletotals::require(db, holdabletotals::ArActy | holdabletotals::ArOpen
                                            | holdabletotals::ArPymt);
        }
        tx.commit();
        m_ctx.AddDebugLine(QStringLiteral("Commit"));
    } catch (const MoneySumRangeError &) {
        throw AppError(kPaymentPostError + QLatin1Char('\n')
                       + QStringLiteral("Its amounts are too large: with the payments already recorded, their totals "
                                        "could no longer be worked out. Check the amounts entered."));
    } catch (...) {
        throwWriteFailure(kPaymentPostError);
    }
    return paymentId;
}

// Writes one activity row for each grid row with an amount. Before that, an open item has its
// balance lowered, or is deleted once paid off, and the cash-on-account row becomes a new credit
// item.
void TArTransDM::postRows(int paymentId)
{
    db::Database &db = database();
    const QString checkNo = CashHdrMem.text(QStringLiteral("CheckNo")).left(kCheckNoWidth);
    const QVariant currencyId = CashHdrMem.value(QStringLiteral("CurrencyId"));
    const QVariant rate = CashHdrMem.value(QStringLiteral("ExchangeRate"));

    // Columns every activity row and credit share. Amt is minus what the row applies, e.g. cash
    // 100.00 and discount 2.00 give an Amt of -102.00.
    auto paymentRow = [&](const Record &r) {
        Record row;
        row.setValue("ArPaymentID", paymentId);
        row.setValue("CltID", CashHdrMem.value(QStringLiteral("CltID")));
        row.setValue("BankID", CashHdrMem.value(QStringLiteral("BankID")));
        row.setValue("TransDate", CashHdrMem.value(QStringLiteral("TransDate")));
        row.setValue("TypeTrans", TransPayment);
        row.setValue("DocNo", checkNo);
        row.setValue("ApplyToNo", r.text(QStringLiteral("DocNo")).left(kCheckNoWidth));
        row.setValue("Amt", money(R(-appliedRounded(r))));
        for (const char *f : {"CashAmt", "DiscAmt", "AdjAmt"})
            row.setValue(f, money(R(r.money(QString::fromLatin1(f)))));
        row.setValue("Comments", r.value(QStringLiteral("Comments")));
        row.setValue("CurrencyId", currencyId);
        row.setValue("ExchangeRate", rate);
        return row;
    };

    for (int i = 0; i < CashDtlMem.count(); ++i) {
        const Record r = CashDtlMem.at(i).toRecord();
        const Money paid = appliedRounded(r);
        // Rows with nothing entered write nothing.
        if (r.money(QStringLiteral("CashAmt")).isZero() && r.money(QStringLiteral("DiscAmt")).isZero()
            && r.money(QStringLiteral("AdjAmt")).isZero())
            continue;
        const int id = r.id(QStringLiteral("ID"));
        int applyToId = r.id(QStringLiteral("ApplyToID"));

        if (id != -1) {
            // The balance that counts is the one read now, under the write
            // lock: an item paid or changed by someone else since it was
            // loaded would otherwise be paid twice.
            const auto item =
                db.queryOne(QStringLiteral("SELECT ID, Balance, CurrencyId FROM ArOpen WHERE ID = ?"), {id});
            const QString itemName =
                TypeTransDescr(r.id(QStringLiteral("TypeTrans"))) + QLatin1Char(' ') + r.text(QStringLiteral("DocNo"));
            // The item must still exist and still owe what it owed when loaded; otherwise the
            // whole posting fails and the transaction is not committed.
            if (!item || R(item->money(QStringLiteral("Balance"))) != r.money(QStringLiteral("OriginalBalance")))
                throw StaleRowsError(kPaymentPostError + QLatin1Char('\n')
                              + QStringLiteral("%1 has been changed by another user since it was loaded.").arg(itemName));
            // One payment is in one currency: an item of another (loaded
            // for another bank) would take this payment's currency.
            if (m_ctx.multiCurrency && item->id(QStringLiteral("CurrencyId")) != currencyId.toInt())
                throw Refused(kPaymentPostError + QLatin1Char('\n')
                              + QStringLiteral("%1 is in another currency than this Payment.").arg(itemName));
            m_ctx.AddDebugLine(QStringLiteral("A/R Open Update: %1").arg(id));
            // Only an invoice's own item lowers the invoice's balance; a void's item and a credit
            // do not. An invoice row that cannot be found is left alone.
            if (r.id(QStringLiteral("TypeTrans")) == TransInvoice) {
                const QVariant balance =
                    db.scalar(QStringLiteral("SELECT Balance FROM Invoices WHERE ID = ?"), {applyToId});
                if (balance.isValid())
                    db.exec(QStringLiteral("UPDATE Invoices SET Balance = ? WHERE ID = ?"),
                            {money(R(db::moneyOf(balance) - paid)), applyToId});
            }
            // E.g. 500.00 owed and 500.00 paid deletes the item; 200.00 paid leaves 300.00, now in
            // the payment's currency and rate.
            const Money newBalance = R(item->money(QStringLiteral("Balance")) - paid);
            if (newBalance.isZero())
                db.exec(QStringLiteral("DELETE FROM ArOpen WHERE ID = ?"), {id});
            else
                db.exec(QStringLiteral("UPDATE ArOpen SET Balance = ?, CurrencyId = ?, ExchangeRate = ? WHERE ID = ?"),
                        {money(newBalance), currencyId, rate, id});
        } else if (!R(r.money(QStringLiteral("Balance"))).isZero()) {
            // The credit points at itself through ApplyToID, which is how itemOrigin and
            // DeletePayment find it again.
            Record credit = paymentRow(r);
            credit.setValue("ApplyToType", ApplyToCashOnAccount);
            // The credit owes its whole amount back, e.g. Amt -150.00 gives Balance -150.00.
            credit.setValue("Balance", credit.value(QStringLiteral("Amt")));
            applyToId = int(db.insert(QStringLiteral("ArOpen"), credit));
            db.exec(QStringLiteral("UPDATE ArOpen SET ApplyToID = ? WHERE ID = ?"), {applyToId, applyToId});
            // The grid row is given the new credit's ID as well.
            CashDtlMem.setValue(i, QStringLiteral("ApplyToID"), applyToId);
        }

        Record acty = paymentRow(r);
        acty.setValue("ApplyToID", applyToId);
        acty.setValue("ApplyToType", id == -1 ? ApplyToCashOnAccount : ApplyToInvoice);
        // The open item this row paid (the new credit for the cash on
        // account), so that a delete gives back exactly to it.
        acty.setValue("OriginalID", id == -1 ? applyToId : id);
        m_ctx.AddDebugLine(QStringLiteral("A/R Acty Append"));
        db.insert(QStringLiteral("ArActy"), acty);
    }
}

// Removes a payment in one transaction. First it refuses if any of its credits has been used
// since, then it gives each invoice application back, and only then deletes the payment, its
// credits and its activity rows.
void TArTransDM::DeletePayment(int paymentId)
{
    db::Database &db = database();
    try {
        db::Transaction tx(db);
        const RecordSet rows =
            db.query(QStringLiteral("SELECT * FROM ArActy WHERE ArPaymentID = ? ORDER BY ID"), {paymentId});
        // A cash-on-account credit that a later payment has used cannot go
        // whole without leaving that payment pointing at nothing.
        for (const Record &acty : rows) {
            if (acty.id(QStringLiteral("ApplyToType")) != ApplyToCashOnAccount)
                continue;
            const auto credit = db.queryOne(QStringLiteral("SELECT Amt, Balance FROM ArOpen WHERE ID = ?"),
                                            {acty.value(QStringLiteral("ApplyToID"))});
            // An unused credit still has Balance equal to Amt; a credit that cannot be found
            // refuses the delete too.
            if (!credit || R(credit->money(QStringLiteral("Balance"))) != R(credit->money(QStringLiteral("Amt"))))
                throw Refused(QStringLiteral("The Cash on Account of check %1 has been applied since; "
                                             "delete that payment first.")
                                  .arg(acty.text(QStringLiteral("DocNo"))));
        }
        // Only applications to items are given back; this payment's own credits go with the
        // deletes below.
        for (const Record &acty : rows)
            if (acty.id(QStringLiteral("ApplyToType")) == ApplyToInvoice)
                restoreApplication(acty);
        db.exec(QStringLiteral("DELETE FROM ArPymt WHERE ID = ?"), {paymentId});
        // Credits made by this payment carry its ID, so they go with it.
        db.exec(QStringLiteral("DELETE FROM ArOpen WHERE ArPaymentID = ?"), {paymentId});
        db.exec(QStringLiteral("DELETE FROM ArActy WHERE ArPaymentID = ?"), {paymentId});
        tx.commit();
    } catch (...) {
        throwWriteFailure(kDeleteError);
    }
}

namespace {

// The columns an open item shares with the activity row that made it (the
// invoice, the void or the check with cash on account writes both alike).
const char *const kItemColumns[] = {"ArPaymentID", "CltID",  "BankID",  "TransDate",   "TypeTrans", "DocNo",
                                    "ApplyToNo",   "ApplyToID", "ApplyToType", "Amt",   "DueDate",   "CashAmt",
                                    "DiscAmt",     "AdjAmt", "AdjComments", "Comments", "CurrencyId", "ExchangeRate"};

} // namespace

// The activity row that made an open item of this kind: a check's own
// cash-on-account row (which points at its credit), or the invoice's or its
// void's row.
std::optional<Record> TArTransDM::itemOrigin(int typeTrans, int itemId, int invoiceId) const
{
    // A credit is found by its own ID (it is its own ApplyToID); an invoice's or void's row is
    // found by the invoice ID, and the earliest one is taken.
    const bool credit = typeTrans == TransPayment;
    return database().queryOne(QStringLiteral("SELECT * FROM ArActy WHERE TypeTrans = ? AND ApplyToType = ? "
                                              "AND ApplyToID = ? ORDER BY ID LIMIT 1"),
                               {typeTrans, credit ? ApplyToCashOnAccount : ApplyToInvoice, credit ? itemId : invoiceId});
}

// Whether an application to an invoice paid its own item or its void
// credit, when that item is gone (paid off) or was never recorded.
int TArTransDM::invoiceItemKind(const Record &acty, int itemId, Money restored) const
{
    // Decides which of the invoice's two items an application paid.
    db::Database &db = database();
    const int invoiceId = acty.id(QStringLiteral("ApplyToID"));
    const auto voidRow = db.queryOne(QStringLiteral("SELECT ID FROM ArActy WHERE TypeTrans = ? AND ApplyToType = ? "
                                                    "AND ApplyToID = ? ORDER BY ID LIMIT 1"),
                                     {TransVoid, ApplyToInvoice, invoiceId});
    // Before the void there was no void credit to pay.
    if (!voidRow || voidRow->id(QStringLiteral("ID")) > acty.id(QStringLiteral("ID")))
        return TransInvoice;
    // The invoice's other item, still open, is of the other kind.
    if (itemId > 0) {
        // The item found is excluded, so only the invoice's other item can answer.
        const QVariant other = db.scalar(QStringLiteral("SELECT TypeTrans FROM ArOpen WHERE ApplyToID = ? AND "
                                                        "ApplyToType = ? AND ID <> ? AND TypeTrans IN (?, ?) "
                                                        "ORDER BY ID LIMIT 1"),
                                         {invoiceId, ApplyToInvoice, itemId, TransInvoice, TransVoid});
        if (other.isValid() && !other.isNull())
            return other.toInt() == TransInvoice ? TransVoid : TransInvoice;
    }
    // An invoice's item is owed, its void credit is owed back.
    return restored < Money() ? TransVoid : TransInvoice;
}

// Gives one application back, exactly as the posting took it: to the open
// item it paid (recorded in OriginalID), made again under its own id when
// the payment had paid it off, with the currency and rate it had before;
// and to the invoice when that item was the invoice's own, as the posting
// took it off there too, unless a void has reset the invoice since. Rows
// posted before the item was recorded find it by what they point at.
void TArTransDM::restoreApplication(const Record &acty)
{
    db::Database &db = database();
    // What this application took off its item, to be added back.
    const Money restored = R(applied(acty));
    const int actyId = acty.id(QStringLiteral("ID"));
    const int applyToId = acty.id(QStringLiteral("ApplyToID"));
    int itemId = acty.id(QStringLiteral("OriginalID"));
    // OriginalID of 0 or less means the row does not name its item.
    const bool recorded = itemId > 0;

    std::optional<Record> item;
    std::optional<Record> origin;
    int typeTrans = 0;
    if (recorded)
        item = db.queryOne(QStringLiteral("SELECT * FROM ArOpen WHERE ID = ?"), {itemId});
    // The item is found one of three ways: by the ID recorded, as a credit of an earlier check, or
    // through the invoice it belongs to.
    if (item) {
        typeTrans = item->id(QStringLiteral("TypeTrans"));
    } else if (auto credit = itemOrigin(TransPayment, recorded ? itemId : applyToId, 0);
               credit && (recorded || credit->text(QStringLiteral("DocNo")) == acty.text(QStringLiteral("ApplyToNo")))) {
        // The cash-on-account credit of an earlier check.
        typeTrans = TransPayment;
        // A credit's ApplyToID is its own ID.
        itemId = applyToId;
        origin = std::move(credit);
        if (!recorded)
            item = db.queryOne(QStringLiteral("SELECT * FROM ArOpen WHERE ID = ?"), {itemId});
    } else {
        typeTrans = invoiceItemKind(acty, itemId, restored);
        // Rows posted before the item was recorded find it by what they
        // point at. So does a recorded row whose item was paid off and has
        // since been made again under another id, by the delete of such an
        // older payment: an invoice owes through one item of each kind.
        item = db.queryOne(QStringLiteral("SELECT * FROM ArOpen WHERE ApplyToID = ? AND ApplyToType = ? "
                                          "AND TypeTrans = ? ORDER BY ID LIMIT 1"),
                           {applyToId, ApplyToInvoice, typeTrans});
        if (item)
            itemId = item->id(QStringLiteral("ID"));
    }

    // The currency and rate the item had before this payment gave it its
    // own: those of the payment before on it, else those it was made with.
    // A later payment's stay.
    QVariant currencyId;
    QVariant rate;
    if (recorded) {
        // When a later payment has also been applied to this item, the currency and rate it set
        // are left in place.
        const bool later = db.scalar(QStringLiteral("SELECT count(*) FROM ArActy WHERE OriginalID = ? AND TypeTrans = ? "
                                                    "AND ID > ?"),
                                     {itemId, TransPayment, actyId})
                               .toInt()
                           > 0;
        if (!later) {
            std::optional<Record> before = db.queryOne(
                QStringLiteral("SELECT CurrencyId, ExchangeRate FROM ArActy WHERE OriginalID = ? AND TypeTrans = ? "
                               "AND ID < ? ORDER BY ID DESC LIMIT 1"),
                {itemId, TransPayment, actyId});
            // With no earlier payment on the item, the activity row that made the item supplies
            // them.
            if (!before) {
                if (!origin)
                    origin = itemOrigin(typeTrans, itemId, applyToId);
                before = origin;
            }
            if (before) {
                currencyId = before->value(QStringLiteral("CurrencyId"));
                rate = before->value(QStringLiteral("ExchangeRate"));
            }
        }
    }

    // The item still exists: e.g. 300.00 owed and 200.00 given back leaves 500.00 owed.
    if (item) {
        const Money balance = R(item->money(QStringLiteral("Balance")) + restored);
        if (rate.isValid())
            db.exec(QStringLiteral("UPDATE ArOpen SET Balance = ?, CurrencyId = ?, ExchangeRate = ? WHERE ID = ?"),
                    {money(balance), currencyId, rate, itemId});
        else
            db.exec(QStringLiteral("UPDATE ArOpen SET Balance = ? WHERE ID = ?"), {money(balance), itemId});
    } else {
        // The item was paid off and deleted: it is made again from the row that first made it.
        if (!origin)
            origin = itemOrigin(typeTrans, itemId, applyToId);
        Record again;
        if (origin) {
            for (const char *f : kItemColumns)
                again.setValue(f, origin->value(QString::fromLatin1(f)));
        } else if (typeTrans == TransInvoice) {
            // An invoice without its own activity row: its item from the
            // invoice itself.
            const auto inv = db.queryOne(QStringLiteral("SELECT * FROM Invoices WHERE ID = ?"), {applyToId});
            // With no invoice at all there is nothing to give back.
            if (!inv)
                return;
            const QString docNo = DocumentNumber(inv->id(QStringLiteral("InvNo")));
            again.setValue("CltID", inv->value(QStringLiteral("CltId")));
            again.setValue("TransDate", inv->value(QStringLiteral("InvDate")));
            again.setValue("DueDate", inv->value(QStringLiteral("DueDate")));
            again.setValue("TypeTrans", TransInvoice);
            again.setValue("DocNo", docNo);
            again.setValue("ApplyToNo", docNo);
            again.setValue("ApplyToID", applyToId);
            again.setValue("ApplyToType", ApplyToInvoice);
            again.setValue("Amt", money(restored));
            for (const char *f : {"CashAmt", "DiscAmt", "AdjAmt"})
                again.setValue(f, money(Money()));
            again.setValue("CurrencyId", inv->value(QStringLiteral("CurrencyId")));
            again.setValue("ExchangeRate", inv->value(QStringLiteral("ExchangeRate")));
            // ArPaymentID 0: the item belongs to no payment, so deleting a payment by ArPaymentID
            // does not take it away.
            again.setValue("ArPaymentID", 0);
        } else {
            return; // the invoice and its void are gone: nothing is owed
        }
        // Made again under its own id, so that whatever points at it finds
        // it again.
        if (itemId > 0)
            again.setValue("ID", itemId);
        // The remade item owes only what this delete gives back, e.g. 200.00 of an invoice of
        // 500.00 when another 300.00 has been paid on it by other payments.
        again.setValue("Balance", money(restored));
        if (rate.isValid()) {
            again.setValue("CurrencyId", currencyId);
            again.setValue("ExchangeRate", rate);
        }
        db.insert(QStringLiteral("ArOpen"), again);
    }

    // Only an application to the invoice's own item gives back to the invoice row.
    if (typeTrans != TransInvoice)
        return;
    const auto inv = db.queryOne(QStringLiteral("SELECT Balance FROM Invoices WHERE ID = ?"), {applyToId});
    // A void recorded after this application means the invoice balance has been reset since, so it
    // is left alone.
    const bool voidedSince = db.scalar(QStringLiteral("SELECT count(*) FROM ArActy WHERE TypeTrans = ? AND "
                                                      "ApplyToType = ? AND ApplyToID = ? AND ID > ?"),
                                       {TransVoid, ApplyToInvoice, applyToId, actyId})
                                 .toInt()
                             > 0;
    if (inv && !voidedSince)
        db.exec(QStringLiteral("UPDATE Invoices SET Balance = ? WHERE ID = ?"),
                {money(R(inv->money(QStringLiteral("Balance")) + restored)), applyToId});
}
