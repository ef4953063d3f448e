#pragma once

#include "billing/InvoiceLayout.h"

// An invoice of all of a client's projects: the items without project
// first, then each project under its heading, inside it the hours,
// expenses and purchases with their subtotals, and a total per project.
class TMultiJobsInvoiceRptForm : public TInvoiceLayout
{
public:
    using TInvoiceLayout::TInvoiceLayout;

    bool PrintInvoice(int invId, int invNo) { return TInvoiceLayout::PrintInvoice(invId, invNo, 20); }

protected:
    bool projectAtPageTop(int) const override { return false; }
    void printBody() override;

private:
    void printProjectHeading();
    void printProjectTotal();

    int m_group = -1;
    Money m_projectAmount;
};
