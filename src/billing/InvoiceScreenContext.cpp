/*
 * Fills the context the invoice screens share from the open company, and makes invoice data
 * modules over that company's database with the same billing context.
 */
#include "billing/InvoiceScreenContext.h"

#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "billing/InvoiceDM.h"

std::unique_ptr<TInvoiceDM> InvoiceScreenContext::newInvoiceDM() const
{
    return std::make_unique<TInvoiceDM>(*company, billing);
}

InvoiceScreenContext InvoiceScreenContext::from(TKVAcctDM &kvacct)
{
    InvoiceScreenContext c;
    c.company = &kvacct.KVAcctDatabase;
    c.billing = BillingContext::fromKVAcct(kvacct, TDebugDM::instance());
    c.companyInvComments = kvacct.InvComments;
    return c;
}
