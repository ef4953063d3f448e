#pragma once

#include "billing/InvoiceLayout.h"

#include <memory>

class TKVAcctDM;

// The layout an invoice type prints in: 20 and 21 by project, 22 by task and
// date, 23 by task, every other type the standard one.
std::unique_ptr<TInvoiceLayout> MakeInvoiceLayout(TKVAcctDM &kvacct, int typeInvoice);

// Prints posted invoice `invoiceId` in the layout of its own type and hands
// it to the print sink (the preview in the program). A missing invoice, or
// one with nothing to print, gets "Invoice %d was not found." through
// `showError` (or an AppError without one) and returns false.
bool PrintPostedInvoice(TKVAcctDM &kvacct, int invoiceId, const TInvoiceLayout::MessageFn &showError = {});
