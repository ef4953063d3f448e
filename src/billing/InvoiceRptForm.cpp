/*
 * Prints the standard invoice body from the detail rows in their stored order, opening a new
 * section each time TypeDetail changes and closing each open section with its subtotal.
 */
#include "billing/InvoiceRptForm.h"

void TInvoiceRptForm::printBody()
{
    for (const Record &row : m_dm->InvDtlMem) {
        const int type = row.id(QStringLiteral("TypeDetail"));
        // A subtotal prints only when a section is already open (m_section above zero), so the
        // first heading has none before it.
        if (type != m_section) {
            if (m_section > 0)
                PrintSectionSubtotal();
            keepProjectName(row);
            m_section = type;
            PrintSectionHeading(m_section);
        }
        keepProjectName(row);
        const int n = SetDescription(row.text(QStringLiteral("Descr")));
        // Room for the description lines plus four is reserved before anything prints, including
        // on comment rows that print nothing here.
        EnsureRoom(n + 4);
        if (type == TInvRptDM::Comments)
            continue; // the comments print after the last item
        PrintDetailLine(row.date(QStringLiteral("LogDate")), row.real(QStringLiteral("NoHoursBilled")),
                        row.real(QStringLiteral("RateBilled")), row.money(QStringLiteral("AmtBilled")),
                        row.money(QStringLiteral("TaxAmtBilled")));
        if (m_typeInvoice == 1 || m_typeInvoice == 2)
            PrintProjectLine();
        m_sectionAmount += row.money(QStringLiteral("AmtBilled"));
    }
    if (m_section > 0)
        PrintSectionSubtotal();
}
