#include "billing/InvoiceDM.h"

#include "app/KVAcctUtils.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"

#include <QSqlError>
#include <QSqlQuery>

using namespace invoicecodes;

void TInvoiceDM::FixInvoiceOpenItems()
{
    db::Database &db = database();
    try {
        m_ctx.AddDebugLine(QStringLiteral("Start Transaction"));
        db::Transaction tx(db);
        // An invoice's own items carry ApplyToType 1: a cash-on-account item
        // whose own id happens to equal the invoice id is no open item of it.
        const RecordSet lost = db.query(QStringLiteral(
            "SELECT I.ID, I.InvNo, I.InvDate, I.DueDate, I.CltId, I.Balance, I.CurrencyId, I.ExchangeRate "
            "FROM Invoices I "
            "WHERE COALESCE(I.Balance, 0) <> 0 AND COALESCE(I.Voided, 0) = 0 "
            "AND EXISTS (SELECT 1 FROM Clients C WHERE C.ID = I.CltId AND C.Active = 1) "
            "AND NOT EXISTS (SELECT 1 FROM ArOpen A WHERE A.ApplyToID = I.ID AND A.ApplyToType = ?) "
            "ORDER BY I.ID"),
            {ApplyToInvoice});
        // One statement prepared for every item: a rebuild may find tens of
        // thousands of invoices without theirs.
        QSqlQuery insert(db.handle());
        if (!insert.prepare(QStringLiteral(
                "INSERT INTO ArOpen (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, ApplyToType, "
                "Amt, Balance, CashAmt, DiscAmt, AdjAmt, CurrencyId, ExchangeRate) "
                "VALUES (?, ?, ?, ?, ?, ?, ?, ?, ?, ?, 0, 0, 0, ?, ?)")))
            throw DbError(insert.lastError().text());
        for (const Record &inv : lost) {
            m_ctx.AddDebugLine(QStringLiteral("A/R Open Append"));
            const QString docNo = DocumentNumber(inv.id(QStringLiteral("InvNo")));
            const qint64 amt = RoundCurrency(inv.money(QStringLiteral("Balance"))).raw();
            const QVariantList values = {inv.value(QStringLiteral("CltId")), inv.value(QStringLiteral("InvDate")),
                                         inv.value(QStringLiteral("DueDate")), TransInvoice, docNo, docNo,
                                         inv.value(QStringLiteral("ID")), ApplyToInvoice, amt, amt,
                                         inv.value(QStringLiteral("CurrencyId")), inv.value(QStringLiteral("ExchangeRate"))};
            for (int i = 0; i < values.size(); ++i)
                insert.bindValue(i, values.at(i));
            if (!insert.exec())
                throw DbError(insert.lastError().text());
            m_ctx.AddDebugLine(QStringLiteral("A/R Open Posted"));
        }
        tx.commit();
    } catch (const std::exception &) {
        throw AppError(QStringLiteral("An error occurred posting Fixing Invoices."));
    }
}
