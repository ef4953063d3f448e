/*
 * Prints the body of an invoice that covers several projects of one client. It walks the invoice
 * rows in their given order, breaking them into projects by SortJobNo and, within a project, into
 * sections by TypeRecord. printBody tracks the current group and section as it goes. Each project
 * closes with its section subtotal first and then its project total, and the project amount starts
 * again from zero after each total.
 */
#include "billing/MultiJobsInvoiceRptForm.h"

#include "print/PrintHelper.h"

void TMultiJobsInvoiceRptForm::printBody()
{
    // -1 stands for "no project started yet", so the first row opens a heading with no total
    // before it.
    m_group = -1;
    m_projectAmount = Money();
    for (const db::Row &row : m_dm->InvRptMem) {
        const int group = row.id(QStringLiteral("SortJobNo"));
        const int type = row.id(QStringLiteral("TypeRecord"));
        // Within one project, a change of record type closes the running section with its subtotal
        // and opens the next. Rows must come grouped by project and then by type, or a type met
        // twice prints as two sections.
        if (group == m_group && type != m_section) {
            PrintSectionSubtotal();
            m_section = type;
            PrintSectionHeading(m_section);
        }
        if (group != m_group) {
            if (m_group != -1) {
                PrintSectionSubtotal();
                printProjectTotal();
            }
            m_group = group;
            m_projectName = row.text(QStringLiteral("JobName"));
            m_section = type;
            printProjectHeading();
            PrintSectionHeading(m_section);
        }
        const int n = SetDescription(row.text(QStringLiteral("Descr")));
        // n is what SetDescription returns for the description; room for n plus four more is asked
        // before the detail line prints.
        EnsureRoom(n + 4);
        PrintDetailLine(row.date(QStringLiteral("LogDate")), row.real(QStringLiteral("NoUnitsBilled")),
                        row.real(QStringLiteral("RateBilled")), row.money(QStringLiteral("AmtBilled")),
                        row.money(QStringLiteral("TaxAmtBilled")), true);
        m_sectionAmount += row.money(QStringLiteral("AmtBilled"));
        m_projectAmount += row.money(QStringLiteral("AmtBilled"));
    }
    // The last project is closed after the loop. With no rows m_group is still -1, and no subtotal
    // or total prints.
    if (m_group != -1) {
        PrintSectionSubtotal();
        printProjectTotal();
    }
}

void TMultiJobsInvoiceRptForm::printProjectHeading()
{
    // The room is asked before the empty-name check, so a group without a project name gets the
    // same spacing as one with a name.
    EnsureRoom(10);
    if (m_projectName.isEmpty())
        return;
    prn.SaveCurrentFont();
    invoiceFont(10, fsBold);
    // A long name takes more lines, as at the top of a standard invoice.
    writeToRightEdge(7, m_labels.value(7) + QLatin1Char(' ') + m_projectName);
    prn.NextHalfLine();
    prn.RestoreCurrentFont();
}

void TMultiJobsInvoiceRptForm::printProjectTotal()
{
    prn.SaveCurrentFont();
    invoiceFont(9, fsBold);
    KeepOnPage(1.5);
    m_helper->LineAcrossColumns(5, 5, 2);
    prn.NextHalfLine();
    m_helper->WriteColumn(36, QStringLiteral("Project Total:"));
    m_helper->WriteFigure(5, amountText(m_projectAmount));
    prn.NextLine();
    prn.NextLine();
    prn.RestoreCurrentFont();
    // Reset here so the next project's total counts only its own rows.
    m_projectAmount = Money();
}
