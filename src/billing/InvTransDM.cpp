#include "billing/InvTransDM.h"
#include "billing/HoldableTotals.h"
#include "platform/core/Money.h"

#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/db/RecordLock.h"

#include <QHash>

#include <utility>
#include <vector>

using namespace invoicecodes;

namespace {

// Raised when the invoice is voided already: a second void would remove the
// first one's credit and count the lines back twice.
class AlreadyVoided : public AppError
{
public:
    using AppError::AppError;
};

// No payment applied: the balance is still the sum of the eight amounts.
bool unpaid(const Record &inv)
{
    Money sum;
    for (const char *f : {"TimeLogAmt", "TimeLogTaxAmt", "ExpensesAmt", "ExpensesTaxAmt", "VendorExpensesAmt",
                          "VendorExpensesTaxAmt", "MiscAmt", "MiscTaxAmt"})
        sum += inv.money(QString::fromLatin1(f));
    return RoundCurrency(inv.money(QStringLiteral("Balance"))) == RoundCurrency(sum);
}

} // namespace

TInvTransDM::TInvTransDM(db::FolderDatabase &companyDb) : m_companyDb(companyDb)
{
}

TInvTransDM::TInvTransDM(TKVAcctDM &kvacct) : TInvTransDM(kvacct.KVAcctDatabase)
{
}

db::Database &TInvTransDM::database() const
{
    return m_companyDb.db();
}

QString TInvTransDM::voidTooLargeMessage()
{
    return QStringLiteral("Its credit is too large: with the credits already recorded, the company's totals could "
                          "no longer be worked out. Nothing was voided.");
}

QString TInvTransDM::paidMessage()
{
    return QStringLiteral("This Invoice has been paid.\r\nPlease Void any Payments before Voiding this Invoice.");
}

bool TInvTransDM::IsInvoiceUnpaid(int invId)
{
    const auto inv = database().queryOne(
        QStringLiteral("SELECT Id, TimeLogAmt, TimeLogTaxAmt, ExpensesAmt, ExpensesTaxAmt, VendorExpensesAmt, "
                       "VendorExpensesTaxAmt, MiscAmt, MiscTaxAmt, Balance FROM Invoices WHERE Id = ?"),
        {invId});
    return !inv || unpaid(*inv);
}

void TInvTransDM::VoidInvoice(int invId, int invNo, const QDate &voidDate)
{
    db::Database &db = database();
    const QString failed = QStringLiteral("An error occurred Voiding Invoice.");
    // The record lock of every line the void gives back, held until it
    // ends, as posting takes them: a line open in an editor is not unbilled
    // from under it. Taken before the write transaction, so that waiting for
    // an editor keeps no other writer waiting.
    std::vector<db::RecordLock> lineLocks;
    try {
        for (const auto &[table, dateField] : {std::pair{"TimeLog", "LogDate"}, std::pair{"Expenses", "ExpDate"},
                                               std::pair{"VenExps", "ExpDate"}}) {
            QHash<qint64, QDate> dates;
            for (const Record &r : db.query(QStringLiteral("SELECT ID, %1 FROM %2 WHERE InvId = ?")
                                                .arg(QLatin1String(dateField), QLatin1String(table)),
                                            {invId}))
                dates.insert(r.integer(QStringLiteral("ID")), r.date(QLatin1String(dateField)));
            const QString name = QLatin1String(table);
            lineLocks.push_back(db::RecordLock::rows(db, name, dates.keys(), [&](qint64 id) {
                return failed + QLatin1Char('\n')
                    + QStringLiteral("%1 is being edited by another user.").arg(BilledLineName(name, id, dates.value(id)));
            }));
        }
    } catch (const LockError &e) {
        throw OtherUserError(e.message());
    } catch (...) {
        throwWriteFailure(failed);
    }
    try {
        db::Transaction tx(db);
        holdabletotals::InvoiceWrites totals(db);
        const auto inv = db.queryOne(QStringLiteral("SELECT * FROM Invoices WHERE ID = ?"), {invId});
        if (!inv) {
            tx.commit();
            return;
        }
        if (inv->flag(QStringLiteral("Voided")))
            throw AlreadyVoided(QStringLiteral("Invoice %1 has already been voided.").arg(invNo));
        // Asked again under the write lock: a payment posted since the caller
        // asked IsInvoiceUnpaid would otherwise be left applied to nothing.
        if (!unpaid(*inv))
            throw RefusedError(paidMessage());
        const QString docNo = DocumentNumber(invNo);
        const Money minusTotal = -RoundCurrency(inv->money(QStringLiteral("InvAmt")) + inv->money(QStringLiteral("TaxAmt")));

        Record entry;
        entry.setValue("CltID", inv->value(QStringLiteral("CltId")));
        entry.setValue("TransDate", voidDate);
        entry.setValue("TypeTrans", TransVoid);
        entry.setValue("DocNo", docNo);
        entry.setValue("ApplyToNo", docNo);
        entry.setValue("ApplyToID", invId);
        entry.setValue("ApplyToType", ApplyToInvoice);
        entry.setValue("Amt", money(minusTotal));
        entry.setValue("CashAmt", money(Money()));
        entry.setValue("DiscAmt", money(Money()));
        entry.setValue("AdjAmt", money(Money()));
        entry.setValue("CurrencyId", inv->value(QStringLiteral("CurrencyId")));
        entry.setValue("ExchangeRate", inv->value(QStringLiteral("ExchangeRate")));

        // Only the invoice's own item counts (ApplyToType 1): a cash-on-account
        // item may carry the same number as its own id.
        const auto open = db.queryOne(QStringLiteral("SELECT ID, Amt, Balance FROM ArOpen WHERE ApplyToID = ? "
                                                     "AND ApplyToType = ? ORDER BY ID LIMIT 1"),
                                      {invId, ApplyToInvoice});
        if (open && open->money(QStringLiteral("Amt")) == open->money(QStringLiteral("Balance"))) {
            db.exec(QStringLiteral("DELETE FROM ArOpen WHERE ID = ?"), {open->value(QStringLiteral("ID"))});
        } else if (!minusTotal.isZero()) {
            Record credit = entry;
            credit.setValue("Balance", money(minusTotal));
            db.insert(QStringLiteral("ArOpen"), credit);
        }
        db.insert(QStringLiteral("ArActy"), entry);

        // The billed copies take the current billing values, which posting
        // set to what the invoice used. Each table's lines in one statement
        // that writes each row once: a row written twice is two new versions
        // of it, and on a server two sets of index entries.
        static const char *const unbill[] = {
            "UPDATE TimeLog SET RateBilled = BillingRate, NoHoursBilled = NoHours, AmtBilled = BillingAmt, "
            "TaxRateBilled = BillingTaxRate, TaxAmtBilled = BillingTaxAmt, DateBilled = NULL, Billed = 0, InvId = 0 "
            "WHERE InvId = ?",
            "UPDATE Expenses SET RateBilled = BillingRate, NoUnitsBilled = NoUnits, AmtBilled = BillingAmt, "
            "TaxRateBilled = BillingTaxRate, TaxAmtBilled = BillingTaxAmt, DateBilled = NULL, Billed = 0, InvId = 0 "
            "WHERE InvId = ?",
            "UPDATE VenExps SET RateBilled = BillingRate, NoUnitsBilled = NoUnits, AmtBilled = BillingAmt, "
            "TaxRateBilled = BillingTaxRate, TaxAmtBilled = BillingTaxAmt, DateBilled = NULL, Billed = 0, InvId = 0 "
            "WHERE InvId = ?",
        };
        for (const char *sql : unbill)
            db.exec(QString::fromLatin1(sql), {invId});

        const QVariant zero = money(Money());
        db.exec(QStringLiteral("UPDATE Invoices SET TimeLogAmt = ?, TimeLogTaxAmt = ?, ExpensesAmt = ?, "
                               "ExpensesTaxAmt = ?, InvAmt = ?, DepositAmt = ?, TaxAmt = ?, Balance = ?, Voided = 1, "
                               "VoidDate = ? WHERE ID = ?"),
                {zero, zero, zero, zero, zero, zero, zero, zero, voidDate, invId});
        // The invoice's amounts go to nothing; its credit (an activity row
        // and, when part of it was paid, an open item) is what it adds. A
        // credit as large as the invoice, beside the credits already
        // recorded, could make the activity's total of credits one that no
        // list can hold: refused, as a posting is.
        totals.require();
        tx.commit();
    } catch (const MoneySumRangeError &) {
        throw RefusedError(failed + QLatin1Char('\n') + voidTooLargeMessage());
    } catch (...) {
        throwWriteFailure(failed);
    }
}

void TInvTransDM::DeleteInvoice(int invId, int invNo)
{
    db::Database &db = database();
    try {
        db::Transaction tx(db);
        db.exec(QStringLiteral("DELETE FROM ArActy WHERE (TypeTrans = 1 OR TypeTrans = 3) AND ApplyToType = 1 "
                               "AND ApplyToId = ?"),
                {invId});
        db.exec(QStringLiteral("DELETE FROM ArOpen WHERE (TypeTrans = 1 OR TypeTrans = 3) AND ApplyToType = 1 "
                               "AND ApplyToId = ?"),
                {invId});
        db.exec(QStringLiteral("DELETE FROM Invoices WHERE Id = ?"), {invId});
        tx.commit();
    } catch (...) {
        throwWriteFailure(QStringLiteral("Could not Delete Invoice %1").arg(invNo));
    }
}

bool TInvTransDM::IsInvoiceVoided(int invId)
{
    return database().scalar(QStringLiteral("SELECT COALESCE(Voided, 0) FROM Invoices WHERE ID = ?"), {invId}).toInt()
        != 0;
}
