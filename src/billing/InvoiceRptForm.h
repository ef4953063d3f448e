#pragma once

#include "billing/InvoiceLayout.h"

// The standard invoice: hours, expenses and purchases, one line per item,
// each section with its subtotal. Types 1 and 2 name the project under each
// line, 3 and 4 at the top of each page, 9 and 10 nowhere; every type the
// other layouts do not take prints this way.
class TInvoiceRptForm : public TInvoiceLayout
{
public:
    using TInvoiceLayout::TInvoiceLayout;

protected:
    void printBody() override;
};
