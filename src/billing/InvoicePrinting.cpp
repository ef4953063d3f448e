/*
 * Prints a posted invoice in the layout that matches its type. PrintPostedInvoice reads the
 * invoice's number and type, and MakeInvoiceLayout turns that type into a layout object. The
 * caller's error callback is set on the layout before PrintInvoice runs.
 */
#include "billing/InvoicePrinting.h"

#include "app/KVAcctDM.h"
#include "billing/InvoiceByTaskDateRptForm.h"
#include "billing/InvoiceRptForm.h"
#include "billing/MultiJobsInvoiceRptForm.h"
#include "platform/db/Database.h"

std::unique_ptr<TInvoiceLayout> MakeInvoiceLayout(TKVAcctDM &kvacct, int typeInvoice)
{
    switch (typeInvoice) {
    case 20:
    case 21:
        return std::make_unique<TMultiJobsInvoiceRptForm>(kvacct);
    case 22:
        return std::make_unique<TInvoiceByTaskDateRptForm>(kvacct);
    case 23:
        return std::make_unique<TInvoiceByTaskRptForm>(kvacct);
    default:
        return std::make_unique<TInvoiceRptForm>(kvacct);
    }
}

bool PrintPostedInvoice(TKVAcctDM &kvacct, int invoiceId, const TInvoiceLayout::MessageFn &showError)
{
    const std::optional<Record> inv = kvacct.KVAcctDatabase.db().queryOne(
        QStringLiteral("SELECT InvNo, TypeInvoice FROM Invoices WHERE ID = ?"), {invoiceId});
    // Without the row there is no number to name: the id stands in for it.
    const int invNo = inv ? inv->id(QStringLiteral("InvNo")) : invoiceId;
    // A missing row gives type 0, which goes to the default branch and the standard layout.
    const int type = inv ? inv->id(QStringLiteral("TypeInvoice")) : 0;
    std::unique_ptr<TInvoiceLayout> layout = MakeInvoiceLayout(kvacct, type);
    layout->showError = showError;
    return layout->PrintInvoice(invoiceId, invNo, type);
}
