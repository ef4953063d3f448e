/*
 * Fills in the invoice header held in InvHdrMem and answers the lookups the invoice creation
 * screens make. These cover terms phrases from the client or else from the first Defaults row,
 * combined comments from client, project and company, client and project names, and the client's
 * billing currency. The restore helpers copy a line's original billing values back over its billed
 * values, and each write goes through the data module's own field setter. AddToHeaderTotals
 * applies signed changes to the header amount and tax, rounding each sum to currency.
 */
#include "billing/InvoiceDM.h"

#include "platform/core/Formats.h"
#include "platform/db/Database.h"

// What the creation screens need of the data module before and while the
// user looks at the invoice: its terms and comments, and the override
// bookkeeping of its lines.

void TInvoiceDM::SetTermsPhrases(int cltId)
{
    const auto client = database().queryOne(
        QStringLiteral("SELECT InvoiceTermsPhrase1, InvoiceTermsPhrase2 FROM Clients WHERE ID = ?"), {cltId});
    // The client's phrases are used if either column is set, and the defaults apply only when the
    // row is missing or both are NULL. A client with phrase 1 set and phrase 2 NULL copies that
    // NULL into the header too.
    const bool clientHasNone = !client || (client->isNull(QStringLiteral("InvoiceTermsPhrase1"))
                                           && client->isNull(QStringLiteral("InvoiceTermsPhrase2")));
    if (!clientHasNone) {
        InvHdrMem.setValue(QStringLiteral("InvoiceTermsPhrase1"), client->value(QStringLiteral("InvoiceTermsPhrase1")));
        InvHdrMem.setValue(QStringLiteral("InvoiceTermsPhrase2"), client->value(QStringLiteral("InvoiceTermsPhrase2")));
        return;
    }
    // ORDER BY ID LIMIT 1 picks the lowest-ID Defaults row. With no row at all, the header keeps
    // whatever phrases it already had.
    const auto defaults = database().queryOne(
        QStringLiteral("SELECT InvoiceTermsPhrase1, InvoiceTermsPhrase2 FROM Defaults ORDER BY ID LIMIT 1"));
    if (!defaults)
        return;
    InvHdrMem.setValue(QStringLiteral("InvoiceTermsPhrase1"), defaults->value(QStringLiteral("InvoiceTermsPhrase1")));
    InvHdrMem.setValue(QStringLiteral("InvoiceTermsPhrase2"), defaults->value(QStringLiteral("InvoiceTermsPhrase2")));
}

QString TInvoiceDM::InvoiceCommentsFor(int cltId, int jobId, const QString &companyComments)
{
    const auto client = database().queryOne(QStringLiteral("SELECT InvComments FROM Clients WHERE ID = ?"), {cltId});
    // A missing client gives an empty string, so the result then starts with the project's
    // comments.
    QString comments = client ? client->text(QStringLiteral("InvComments")) : QString();
    // Blank parts are skipped, and a blank line (CRLF twice) goes between parts only when the text
    // so far is not blank. Example: client empty, job "A", company "B" gives "A\r\n\r\nB".
    const auto append = [&comments](const QString &more) {
        if (more.trimmed().isEmpty())
            return;
        if (!comments.trimmed().isEmpty())
            comments += QStringLiteral("\r\n\r\n");
        comments += more;
    };
    // A jobId of zero or less means no project, so only client and company comments are combined.
    if (jobId > 0) {
        const auto job = database().queryOne(QStringLiteral("SELECT InvComments FROM Jobs WHERE ID = ?"), {jobId});
        if (job)
            append(job->text(QStringLiteral("InvComments")));
    }
    append(companyComments);
    return comments;
}

namespace {
// Puts back the quantity, rate, amount, tax rate, tax amount and description saved on the line,
// reading each from the row's original columns. Every value goes through the member setter passed
// as set, not straight into the table.
void restore(TInvoiceDM &dm, db::MemTable &table, int row, const QString &quantity, const QString &originalQuantity,
             void (TInvoiceDM::*set)(int, const QString &, const QVariant &))
{
    const Record r = table.at(row).toRecord();
    (dm.*set)(row, quantity, r.value(originalQuantity));
    (dm.*set)(row, QStringLiteral("RateBilled"), r.value(QStringLiteral("BillingRate")));
    (dm.*set)(row, QStringLiteral("AmtBilled"), r.value(QStringLiteral("BillingAmt")));
    (dm.*set)(row, QStringLiteral("TaxRateBilled"), r.value(QStringLiteral("BillingTaxRate")));
    (dm.*set)(row, QStringLiteral("TaxAmtBilled"), r.value(QStringLiteral("BillingTaxAmt")));
    (dm.*set)(row, QStringLiteral("Descr"), r.value(QStringLiteral("OriginalDescr")));
}
} // namespace

void TInvoiceDM::RestoreTimeLogLine(int row)
{
    restore(*this, InvTimeLogMem, row, QStringLiteral("NoHoursBilled"), QStringLiteral("NoHours"),
            &TInvoiceDM::SetTimeLogField);
}

void TInvoiceDM::RestoreExpenseLine(int row)
{
    restore(*this, InvExpensesMem, row, QStringLiteral("NoUnitsBilled"), QStringLiteral("NoUnits"),
            &TInvoiceDM::SetExpenseField);
}

// amtChange and taxChange are deltas, negative to take a line off. Each new total is rounded to
// currency before it is stored, so rounding happens at every change.
void TInvoiceDM::AddToHeaderTotals(Money amtChange, Money taxChange)
{
    InvHdrMem.setValue(QStringLiteral("InvAmt"),
                       QVariant::fromValue(RoundCurrency(InvHdrMem.money(QStringLiteral("InvAmt")) + amtChange)));
    InvHdrMem.setValue(QStringLiteral("TaxAmt"),
                       QVariant::fromValue(RoundCurrency(InvHdrMem.money(QStringLiteral("TaxAmt")) + taxChange)));
}

const BillingCurrency *TInvoiceDM::ClientBillingCurrency(int cltId) const
{
    // Without multi-currency there is no per-client currency, so null is returned.
    if (!m_ctx.multiCurrency)
        return nullptr;
    // Searches the loaded ClientsTbl by ID, not the database; a negative row means the client is
    // not loaded and null is returned.
    const int row = ClientsTbl.find({db::SortKey{QStringLiteral("ID")}}, {cltId});
    if (row < 0)
        return nullptr;
    return m_ctx.findCurrency(ClientsTbl.at(row).id(QStringLiteral("DefaultCurrencyId")));
}

QString TInvoiceDM::ClientName(int cltId)
{
    const auto client = database().queryOne(QStringLiteral("SELECT CltName FROM Clients WHERE ID = ?"), {cltId});
    return client ? client->text(QStringLiteral("CltName")) : QString();
}

QString TInvoiceDM::ProjectName(int jobId)
{
    // The found flag is discarded, so an unknown job yields whatever jobName returns in that case.
    bool found = false;
    return jobName(jobId, &found);
}
