#include "billing/InvoiceDM.h"

#include "app/KVAcctUtils.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QVector>

using namespace invoicecodes;

void TInvoiceDM::FixInvoiceOpenItems()
{
    db::Database &db = database();
    try {
        m_ctx.AddDebugLine(QStringLiteral("Start Transaction"));
        db::Transaction tx(db);
        // One statement prepared for every item: a rebuild may find tens of
        // thousands of invoices without theirs.
        db::Statement insert(db, QStringLiteral(
            "INSERT INTO ArOpen (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, ApplyToType, "
            "Amt, Balance, CashAmt, DiscAmt, AdjAmt, CurrencyId, ExchangeRate) "
            "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?)"));
        // An invoice's own items carry ApplyToType 1: a cash-on-account item
        // whose own id happens to equal the invoice id is no open item of it.
        // The invoices are all read, without a record each, before the first
        // item is written back.
        struct Lost
        {
            QVariant id, cltId, invDate, dueDate, currencyId, exchangeRate;
            qint64 invNo;
            Money balance;
        };
        QVector<Lost> lost;
        {
            db::Cursor inv(db, QStringLiteral(
                "SELECT I.ID, I.InvNo, I.InvDate, I.DueDate, I.CltId, I.Balance, I.CurrencyId, I.ExchangeRate "
                "FROM Invoices I "
                "WHERE COALESCE(I.Balance, 0) <> 0 AND COALESCE(I.Voided, 0) = 0 "
                "AND EXISTS (SELECT 1 FROM Clients C WHERE C.ID = I.CltId AND C.Active = 1) "
                "AND NOT EXISTS (SELECT 1 FROM ArOpen A WHERE A.ApplyToID = I.ID AND A.ApplyToType = ?) "
                "ORDER BY I.ID"),
                {ApplyToInvoice});
            while (inv.next())
                lost.append({inv.value(0), inv.value(4), inv.value(2), inv.value(3), inv.value(6), inv.value(7),
                             inv.integer(1), inv.money(5)});
        }
        for (const Lost &inv : lost) {
            m_ctx.AddDebugLine(QStringLiteral("A/R Open Append"));
            const QString docNo = DocumentNumber(int(inv.invNo));
            const qint64 amt = RoundCurrency(inv.balance).raw();
            insert.exec({inv.cltId, inv.invDate, inv.dueDate, TransInvoice, docNo, docNo, inv.id, ApplyToInvoice, amt,
                         amt, inv.currencyId, inv.exchangeRate});
            m_ctx.AddDebugLine(QStringLiteral("A/R Open Posted"));
        }
        tx.commit();
    } catch (const std::exception &) {
        throw AppError(QStringLiteral("An error occurred posting Fixing Invoices."));
    }
}
