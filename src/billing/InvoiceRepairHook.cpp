/*
 * Registers a rebuild callback that makes an invoice data module for the rebuilt company and runs
 * its open-item repair.
 */
#include "billing/InvoiceRepairHook.h"

#include "app/TableMaintenance.h"
#include "billing/BillingContext.h"
#include "billing/InvoiceDM.h"
#include "platform/db/FolderDatabase.h"

void installInvoiceRepairForRebuild()
{
    invoicerepair::setFixInvoiceOpenItems([](db::FolderDatabase &company) {
        TInvoiceDM invoices(company, BillingContext::fromCompany(company.db()));
        invoices.FixInvoiceOpenItems();
    });
}
