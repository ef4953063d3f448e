#pragma once

// Lets the table rebuild end with the receivable repair of invoicing.
void installInvoiceRepairForRebuild();
