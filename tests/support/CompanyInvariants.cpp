/*
 * Checks a company database against the rules its header lists and returns one message per breach.
 * The code only runs SELECT queries. companyInvariantBreaches first runs the whole-table checks:
 * the integrity check, invoice numbering and, through checkLines, where billed lines lie. It then
 * loads line totals, payments, open items and activity counts into hashes keyed by invoice id, or
 * by id and document number, so that one pass over the invoices can compare each invoice with
 * them. Payments, cash-on-account credits and activity rows whose payment is gone are checked
 * afterwards from their own queries.
 */
#include "TestEngine.h"
#include "CompanyInvariants.h"

#include "app/KVAcctUtils.h"
#include "billing/InvoiceCodes.h"
#include "platform/db/Database.h"

#include <QHash>

namespace {

// Formats a raw money integer with two decimals, only for messages. Every comparison in this file
// works on the raw integers.
QString amount(qint64 raw)
{
    return Money::fromRaw(raw).toPlainText(2);
}

// Totals of one invoice's billed lines in one table: amount and tax as raw money integers, plus
// the line count.
struct Sums
{
    qint64 amt = 0;
    qint64 tax = 0;
    int lines = 0;
};

// Billed amounts per invoice id of one line table.
QHash<int, Sums> lineSums(db::Database &db, const QString &table)
{
    QHash<int, Sums> out;
    // Only billed lines count. COALESCE treats a NULL Billed as unbilled and turns a group of NULL
    // amounts into 0. The query groups by InvID, so each invoice adds once into the zeroed Sums
    // that operator[] inserts.
    for (const Record &r : db.query(QStringLiteral("SELECT InvID, COUNT(*) AS N, COALESCE(SUM(AmtBilled), 0) AS Amt, "
                                                   "COALESCE(SUM(TaxAmtBilled), 0) AS Tax FROM %1 "
                                                   "WHERE COALESCE(Billed, 0) <> 0 GROUP BY InvID")
                                        .arg(table))) {
        Sums &s = out[r.id(QStringLiteral("InvID"))];
        s.amt += r.integer(QStringLiteral("Amt"));
        s.tax += r.integer(QStringLiteral("Tax"));
        s.lines += int(r.integer(QStringLiteral("N")));
    }
    return out;
}

// Adds two kinds of breach for one line table. The first is a billed line whose invoice is missing
// (the LEFT JOIN finds no row, so Found is NULL) or is voided. The second is an unbilled line that
// still names an invoice id other than 0.
void checkLines(db::Database &db, const QString &table, QStringList *out)
{
    for (const Record &r : db.query(
             QStringLiteral("SELECT L.ID, L.InvID, I.ID AS Found, I.Voided FROM %1 L "
                            "LEFT JOIN Invoices I ON I.ID = L.InvID "
                            "WHERE COALESCE(L.Billed, 0) <> 0 AND (I.ID IS NULL OR COALESCE(I.Voided, 0) <> 0)")
                 .arg(table)))
        *out << QStringLiteral("%1 %2 is billed on invoice id %3, which is %4")
                    .arg(table)
                    .arg(r.id(QStringLiteral("ID")))
                    .arg(r.id(QStringLiteral("InvID")))
                    .arg(r.isNull(QStringLiteral("Found")) ? QStringLiteral("gone") : QStringLiteral("voided"));
    // A NULL InvID counts as 0, meaning the line is on no invoice, so such a line is not reported.
    for (const Record &r : db.query(
             QStringLiteral("SELECT ID, InvID FROM %1 WHERE COALESCE(Billed, 0) = 0 AND COALESCE(InvID, 0) <> 0")
                 .arg(table)))
        *out << QStringLiteral("%1 %2 is unbilled but lies on invoice id %3")
                    .arg(table)
                    .arg(r.id(QStringLiteral("ID")))
                    .arg(r.id(QStringLiteral("InvID")));
}

} // namespace

// Each block appends to out on its own, so one breach never stops the checks that follow it.
QStringList companyInvariantBreaches(db::Database &db)
{
    QStringList out;
    const QString integrity = testengine::integrityCheck(db);
    // Any text other than ok from the integrity check is reported word for word.
    if (integrity != QLatin1String("ok"))
        out << QStringLiteral("integrity check: ") + integrity;

    // Each number used more than once is reported a single time, together with its count.
    for (const Record &r :
         db.query(QStringLiteral("SELECT InvNo, COUNT(*) AS N FROM Invoices GROUP BY InvNo HAVING COUNT(*) > 1")))
        out << QStringLiteral("invoice number %1 is used %2 times")
                   .arg(r.integer(QStringLiteral("InvNo")))
                   .arg(r.integer(QStringLiteral("N")));
    // An empty Invoices table gives 0 here.
    const qint64 maxNo = db.scalar(QStringLiteral("SELECT COALESCE(MAX(InvNo), 0) FROM Invoices")).toLongLong();
    // Only the first NextNums row by ID is read. For example, NextInvNo 41 while invoice 42 exists
    // is a breach, and NextInvNo 42 is not.
    const qint64 nextNo = db.scalar(QStringLiteral("SELECT NextInvNo FROM NextNums ORDER BY ID")).toLongLong();
    if (nextNo < maxNo)
        out << QStringLiteral("the last number used is %1 while invoice %2 exists").arg(nextNo).arg(maxNo);

    // The order matters, because lineSums below reads time, expenses and vendor expenses by index
    // 0, 1 and 2.
    const QStringList lineTables = {QStringLiteral("TimeLog"), QStringLiteral("Expenses"), QStringLiteral("VenExps")};
    for (const QString &t : lineTables)
        checkLines(db, t, &out);

    const QHash<int, Sums> time = lineSums(db, lineTables[0]);
    const QHash<int, Sums> expenses = lineSums(db, lineTables[1]);
    // Vendor lines have no field of their own on the invoice; they are added to the expense lines
    // below.
    const QHash<int, Sums> vendor = lineSums(db, lineTables[2]);

    // Payments reach an invoice through its open item: ApplyToType 1, the
    // invoice id and its document number (a cash-on-account credit may carry
    // the same id, never the same number).
    QHash<QString, qint64> paid;
    // Cash, discount and adjustment all count as applied, and NULL parts count as 0. The key is
    // id/number, so id 17 with document number N gives the key "17/N".
    for (const Record &r : db.query(QStringLiteral(
             "SELECT ApplyToID, ApplyToNo, COALESCE(SUM(COALESCE(CashAmt, 0) + COALESCE(DiscAmt, 0) + "
             "COALESCE(AdjAmt, 0)), 0) AS Paid FROM ArActy WHERE TypeTrans = ? AND ApplyToType = ? "
             "GROUP BY ApplyToID, ApplyToNo"),
                                    {invoicecodes::TransPayment, invoicecodes::ApplyToInvoice}))
        paid[QStringLiteral("%1/%2").arg(r.id(QStringLiteral("ApplyToID"))).arg(r.text(QStringLiteral("ApplyToNo")))] +=
            r.integer(QStringLiteral("Paid"));
    // Keeps the balance of every invoice open item per invoice id, in ID order. More than one item
    // for the same invoice is reported in the loop below.
    QHash<int, QVector<qint64>> items;
    for (const Record &r : db.query(QStringLiteral("SELECT ApplyToID, Balance FROM ArOpen WHERE TypeTrans = ? AND "
                                                   "ApplyToType = ? ORDER BY ID"),
                                    {invoicecodes::TransInvoice, invoicecodes::ApplyToInvoice}))
        items[r.id(QStringLiteral("ApplyToID"))] << r.integer(QStringLiteral("Balance"));

    // The receivables history of each invoice: its invoice row and, once
    // voided, its void row (by id and document number, as above).
    QHash<QString, int> history;
    // The first value binds ApplyToType and the other two fill the IN list.
    const QVariantList kinds{invoicecodes::ApplyToInvoice, invoicecodes::TransInvoice, invoicecodes::TransVoid};
    for (const Record &r : db.query(QStringLiteral("SELECT TypeTrans, ApplyToID, ApplyToNo, COUNT(*) AS N FROM ArActy "
                                                   "WHERE ApplyToType = ? AND TypeTrans IN (?, ?) "
                                                   "GROUP BY TypeTrans, ApplyToID, ApplyToNo"),
                                    kinds))
        history[QStringLiteral("%1/%2/%3")
                    .arg(r.id(QStringLiteral("TypeTrans")))
                    .arg(r.id(QStringLiteral("ApplyToID")))
                    .arg(r.text(QStringLiteral("ApplyToNo")))] = int(r.integer(QStringLiteral("N")));

    // A single pass over the invoices, each compared with the maps built above. A key that is
    // missing from a map yields 0 or an empty list, which reads as no lines, no payments or no
    // items.
    for (const Record &inv : db.query(QStringLiteral("SELECT * FROM Invoices ORDER BY ID"))) {
        const int id = inv.id(QStringLiteral("ID"));
        const int no = inv.id(QStringLiteral("InvNo"));
        const QString name = QStringLiteral("invoice %1").arg(no);
        const qint64 timeAmt = inv.money(QStringLiteral("TimeLogAmt")).raw();
        const qint64 timeTax = inv.money(QStringLiteral("TimeLogTaxAmt")).raw();
        const qint64 expAmt = inv.money(QStringLiteral("ExpensesAmt")).raw();
        const qint64 expTax = inv.money(QStringLiteral("ExpensesTaxAmt")).raw();
        const qint64 invAmt = inv.money(QStringLiteral("InvAmt")).raw();
        const qint64 taxAmt = inv.money(QStringLiteral("TaxAmt")).raw();
        const qint64 balance = inv.money(QStringLiteral("Balance")).raw();
        const QVector<qint64> openItems = items.value(id);
        // Keys below pair the id with this document number, so a cash-on-account row that shares
        // the id but carries another number is not counted.
        const QString docNo = invoicecodes::DocumentNumber(no);
        const bool voided = inv.flag(QStringLiteral("Voided"));
        const auto rowsOf = [&](int typeTrans) {
            return history.value(QStringLiteral("%1/%2/%3").arg(typeTrans).arg(id).arg(docNo));
        };
        const int invoiceRows = rowsOf(invoicecodes::TransInvoice);
        const int voidRows = rowsOf(invoicecodes::TransVoid);
        // Exactly one invoice row is required. A void row is required when the invoice is voided
        // and forbidden otherwise, so a live invoice with one invoice row and one void row is a
        // breach.
        if (invoiceRows != 1 || voidRows != (voided ? 1 : 0))
            out << name + QStringLiteral(" has %1 invoice and %2 void activity rows").arg(invoiceRows).arg(voidRows);

        if (voided) {
            // Any nonzero amount breaks a voided invoice. The continue below then skips the
            // amount, balance and open-item checks, which apply only to live invoices.
            if (timeAmt || timeTax || expAmt || expTax || invAmt || taxAmt || balance)
                out << name + QStringLiteral(" is voided but keeps amounts");
            if (!openItems.isEmpty())
                out << name + QStringLiteral(" is voided but keeps its open item");
            continue;
        }
        const int type = inv.id(QStringLiteral("TypeInvoice"));
        // Types 9 and 10 skip the comparison with their lines, but their balance and open item are
        // still checked below.
        if (type != 9 && type != 10) {
            const Sums t = time.value(id);
            const Sums e = expenses.value(id);
            const Sums v = vendor.value(id);
            if (timeAmt != t.amt || timeTax != t.tax)
                out << name + QStringLiteral(" bills %1 + %2 tax for time over lines of %3 + %4")
                                  .arg(amount(timeAmt), amount(timeTax), amount(t.amt), amount(t.tax));
            // Expense and vendor lines together must match, so expense lines of 30.00 and vendor
            // lines of 20.00 require an ExpensesAmt of 50.00.
            if (expAmt != e.amt + v.amt || expTax != e.tax + v.tax)
                out << name + QStringLiteral(" bills %1 + %2 tax for expenses over lines of %3 + %4")
                                  .arg(amount(expAmt), amount(expTax), amount(e.amt + v.amt), amount(e.tax + v.tax));
            // Amount and tax are each checked as time plus expenses.
            if (invAmt != timeAmt + expAmt || taxAmt != timeTax + expTax)
                out << name + QStringLiteral(" totals %1 + %2 tax over parts of %3 + %4")
                                  .arg(amount(invAmt), amount(taxAmt), amount(timeAmt + expAmt),
                                       amount(timeTax + expTax));
        }
        const qint64 applied = paid.value(QStringLiteral("%1/%2").arg(id).arg(docNo));
        // For example, 100.00 plus 8.00 tax, less a 20.00 deposit and 50.00 paid, leaves 38.00
        // owed. The message shows neither the deposit nor the tax on its own.
        const qint64 owed = invAmt + taxAmt - inv.money(QStringLiteral("DepositAmt")).raw() - applied;
        if (balance != owed)
            out << name + QStringLiteral(" has balance %1 where %2 less %3 paid leaves %4")
                              .arg(amount(balance), amount(invAmt + taxAmt), amount(applied), amount(owed));
        // A zero balance needs no open item, and any other balance needs exactly one item that
        // holds it. A balance of 38.00 with items [38.00, 0.00] is reported, and both items are
        // listed.
        if (balance == 0 ? !openItems.isEmpty() : (openItems.size() != 1 || openItems.first() != balance)) {
            QStringList held;
            for (qint64 b : openItems)
                held << amount(b);
            out << name + QStringLiteral(" has balance %1 and open items [%2]").arg(amount(balance), held.join(", "));
        }
    }

    // The LEFT JOIN keeps payments that have no activity (N is 0). Otherwise the cash of a
    // payment's activity rows must add up to the payment amount, and discounts are not counted
    // toward it.
    for (const Record &r : db.query(QStringLiteral(
             "SELECT P.ID, P.Amt, COUNT(A.ID) AS N, COALESCE(SUM(A.CashAmt), 0) AS Cash FROM ArPymt P "
             "LEFT JOIN ArActy A ON A.ArPaymentID = P.ID GROUP BY P.ID, P.Amt ORDER BY P.ID"))) {
        if (r.integer(QStringLiteral("N")) == 0)
            out << QStringLiteral("payment %1 of %2 has no activity")
                       .arg(r.id(QStringLiteral("ID")))
                       .arg(amount(r.integer(QStringLiteral("Amt"))));
        else if (r.integer(QStringLiteral("Cash")) != r.integer(QStringLiteral("Amt")))
            out << QStringLiteral("payment %1 of %2 applies %3 in cash")
                       .arg(r.id(QStringLiteral("ID")))
                       .arg(amount(r.integer(QStringLiteral("Amt"))), amount(r.integer(QStringLiteral("Cash"))));
    }
    // A check's cash on account is a credit (an open item of its own, its id
    // in ApplyToID and in its activity row's OriginalID); later payments
    // apply it through rows whose OriginalID is the credit. What is left of
    // it is the credit's open balance, and no credit stays once used up.
    QHash<qint64, qint64> appliedToCredit;
    // Only payment rows that name an original credit count as applying it. Their cash, discount
    // and adjustment are summed per credit.
    for (const Record &r : db.query(
             QStringLiteral("SELECT OriginalID, COALESCE(SUM(COALESCE(CashAmt, 0) + COALESCE(DiscAmt, 0) + "
                            "COALESCE(AdjAmt, 0)), 0) AS Applied FROM ArActy WHERE TypeTrans = ? AND ApplyToType = ? "
                            "AND COALESCE(OriginalID, 0) <> 0 GROUP BY OriginalID"),
             {invoicecodes::TransPayment, invoicecodes::ApplyToInvoice}))
        appliedToCredit.insert(r.integer(QStringLiteral("OriginalID")), r.integer(QStringLiteral("Applied")));
    QHash<qint64, qint64> creditBalances;
    // Open balances of cash-on-account credits, keyed by the open item's ID. The loop below
    // removes each credit a check claims, so whatever is left has no check behind it.
    for (const Record &r : db.query(QStringLiteral("SELECT ID, Balance FROM ArOpen WHERE TypeTrans = ? AND ApplyToType = ?"),
                                    {invoicecodes::TransPayment, invoicecodes::ApplyToCashOnAccount}))
        creditBalances.insert(r.integer(QStringLiteral("ID")), r.integer(QStringLiteral("Balance")));
    // Each row is one check's cash on account, and ApplyToID names its credit. For example, 100.00
    // on account with 60.00 applied later leaves 40.00, which the open item must hold. When
    // nothing is left and there is no open item, nothing is reported.
    for (const Record &r : db.query(QStringLiteral("SELECT ApplyToID, DocNo, Amt FROM ArActy WHERE TypeTrans = ? AND "
                                                   "ApplyToType = ? ORDER BY ApplyToID"),
                                    {invoicecodes::TransPayment, invoicecodes::ApplyToCashOnAccount})) {
        const qint64 credit = r.integer(QStringLiteral("ApplyToID"));
        const qint64 left = r.integer(QStringLiteral("Amt")) - appliedToCredit.value(credit);
        const QString name = QStringLiteral("cash on account %1 of check %2").arg(credit).arg(r.text(QStringLiteral("DocNo")));
        const auto open = creditBalances.constFind(credit);
        if (open == creditBalances.constEnd()) {
            if (left != 0)
                out << name + QStringLiteral(" has %1 left but no open item").arg(amount(left));
        } else if (*open != left) {
            out << name + QStringLiteral(" holds %1 where %2 less %3 applied leaves %4")
                              .arg(amount(*open), amount(r.integer(QStringLiteral("Amt"))),
                                   amount(appliedToCredit.value(credit)), amount(left));
        }
        // The credit is removed whether it matched or not, so the loop below sees only credits
        // that no check row claimed.
        creditBalances.remove(credit);
    }
    for (auto it = creditBalances.constBegin(); it != creditBalances.constEnd(); ++it)
        out << QStringLiteral("cash on account %1 of %2 has no check behind it").arg(it.key()).arg(amount(it.value()));

    // Finds activity rows that name a payment id ArPymt lacks. A payment id of 0 or NULL means the
    // row has no payment and is not checked.
    for (const Record &r : db.query(QStringLiteral(
             "SELECT A.ID, A.ArPaymentID FROM ArActy A LEFT JOIN ArPymt P ON P.ID = A.ArPaymentID "
             "WHERE COALESCE(A.ArPaymentID, 0) <> 0 AND P.ID IS NULL")))
        out << QStringLiteral("activity %1 belongs to payment %2, which is gone")
                   .arg(r.id(QStringLiteral("ID")))
                   .arg(r.id(QStringLiteral("ArPaymentID")));
    return out;
}
