#include "billing/InvoiceDM.h"

#include "platform/core/Formats.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"

using namespace invoicecodes;

void TInvoiceDM::FixInvoiceOpenItems()
{
    db::Database &db = database();
    try {
        m_ctx.AddDebugLine(QStringLiteral("Start Transaction"));
        db::Transaction tx(db);
        // One statement for every item: a rebuild may find tens of thousands
        // of invoices without theirs, and the engine writes them in one pass
        // far quicker than row by row. An invoice's own items carry
        // ApplyToType 1: a cash-on-account item whose own id happens to equal
        // the invoice id is no open item of it. The amount is the balance
        // rounded to the currency, the document number the invoice number
        // as DocumentNumber writes it.
        const QString amount = RoundCurrencySql(QStringLiteral("I.Balance"));
        const QString docNo = DocumentNumberSql(QStringLiteral("I.InvNo"));
        const int added = db.exec(
            QStringLiteral(
                "INSERT INTO ArOpen (CltID, TransDate, DueDate, TypeTrans, DocNo, ApplyToNo, ApplyToID, ApplyToType, "
                "Amt, Balance, CashAmt, DiscAmt, AdjAmt, CurrencyId, ExchangeRate) "
                "SELECT I.CltId, I.InvDate, I.DueDate, ?, %1, %1, I.ID, ?, %2, %2, 0, 0, 0, I.CurrencyId, "
                "I.ExchangeRate FROM Invoices I "
                "WHERE COALESCE(I.Balance, 0) <> 0 AND COALESCE(I.Voided, 0) = 0 "
                "AND EXISTS (SELECT 1 FROM Clients C WHERE C.ID = I.CltId AND C.Active = 1) "
                "AND NOT EXISTS (SELECT 1 FROM ArOpen A WHERE A.ApplyToID = I.ID AND A.ApplyToType = ?) "
                "ORDER BY I.ID")
                .arg(docNo, amount),
            {TransInvoice, ApplyToInvoice, ApplyToInvoice});
        if (m_ctx.DebugLogging())
            for (int i = 0; i < added; ++i) {
                m_ctx.AddDebugLine(QStringLiteral("A/R Open Append"));
                m_ctx.AddDebugLine(QStringLiteral("A/R Open Posted"));
            }
        tx.commit();
    } catch (const DbError &e) {
        // The tables are rebuilt by now; only the open items wait, and the
        // person is told what kept them from being written.
        const QString own = QStringLiteral("An error occurred posting Fixing Invoices.");
        QString todo;
        switch (e.cause()) {
        case DbError::Cause::Unreachable:
            todo = QStringLiteral("The tables were rebuilt; no open item was added. Run Rebuild Tables again once the "
                                  "server can be reached.");
            break;
        case DbError::Cause::Disk: // its words say what to do about the disk
            todo = QStringLiteral("The tables were rebuilt; no open item was added. Run Rebuild Tables again once "
                                  "the disk is seen to.");
            break;
        default:
            todo = db.isServer()
                       ? QStringLiteral("The tables were rebuilt; no open item was added. Close the company in the "
                                        "program on the other computers (their work can hold the invoices) and run "
                                        "Rebuild Tables again.")
                       : QStringLiteral("The tables were rebuilt; no open item was added. Close the company in the "
                                        "program on the other computers (their work can hold the file), make sure its "
                                        "file can be written (not read-only, the disk not full) and run Rebuild "
                                        "Tables again.");
            break;
        }
        throw AppError(own + QStringLiteral("\r\n") + e.message() + QStringLiteral("\r\n") + todo);
    } catch (const KorvelError &e) {
        throw AppError(QStringLiteral("An error occurred posting Fixing Invoices.\r\n") + e.message());
    }
}
