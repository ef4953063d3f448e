#pragma once

#include "billing/BillingContext.h"

#include <QString>
#include <memory>

namespace db { class FolderDatabase; }
class TInvoiceDM;
class TKVAcctDM;

// What the invoice creation screens need of the open company: its database,
// what invoicing reads of it, and the company's own invoice comments. Each
// screen makes its data modules from it.
struct InvoiceScreenContext
{
    db::FolderDatabase *company = nullptr;
    BillingContext billing;
    QString companyInvComments;

    std::unique_ptr<TInvoiceDM> newInvoiceDM() const;
    static InvoiceScreenContext from(TKVAcctDM &kvacct);
};
