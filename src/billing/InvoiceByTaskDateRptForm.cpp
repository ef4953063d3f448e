#include "billing/InvoiceByTaskDateRptForm.h"

#include "billing/InvoiceCodes.h"
#include "platform/core/Formats.h"
#include "print/PrintHelper.h"

namespace {

// Whether a line of these hours at this rate, as it prints them, shows this
// amount: logs merged into one line whose amounts were each rounded to the
// cent may add up to a cent more or less than their hours at the rate give.
// A line without hours or rate (flat rates) shows only its amount.
bool multipliesOut(double hours, double rate, Money amount)
{
    return hours == 0 || rate == 0 || DecimalsAtRate(hours, rate, amount) >= 0;
}

} // namespace

void TInvoiceByTaskDateRptForm::printBody()
{
    m_pending = Pending();
    m_taskLines = 0;
    m_taskHours = 0;
    m_taskAmount = Money();
    m_sectionHours = 0;

    for (const db::Row &row : m_dm->InvDtlMem) {
        const int type = row.id(QStringLiteral("TypeDetail"));
        // Time without a task stands alone under its own description, as
        // the creation screen shows it: each such log is a line of its own.
        const QString taskDescr = row.text(QStringLiteral("TaskDescr"));
        const int taskId = invoicecodes::TaskGroupOf(row.id(QStringLiteral("TaskId")), taskDescr);
        const QDate date = row.date(QStringLiteral("LogDate"));
        const double rate = row.real(QStringLiteral("RateBilled"));
        if (type != m_section) {
            if (m_section > 0)
                closeSection();
            keepProjectName(row);
            m_section = type;
            PrintSectionHeading(m_section);
        } else if (m_section == TInvRptDM::Hours) {
            if (taskId != m_pending.taskId || taskId == 0) {
                printPendingLine();
                printTaskTotal(taskId == 0);
            } else if (date != m_pending.date || rate != m_pending.rate
                       || !multipliesOut(m_pending.hours + row.real(QStringLiteral("NoHoursBilled")), rate,
                                         m_pending.amount + row.money(QStringLiteral("AmtBilled")))) {
                // A log that would make its line's hours times rate differ
                // from the amount it bills starts a line of its own.
                printPendingLine();
            }
        }
        keepProjectName(row);
        m_pending.taskId = taskId;
        // A line with neither a task nor a description goes under the time
        // section's own label, in the invoice's language.
        const QString section = m_labels.value(14).trimmed();
        m_pending.taskDescr = invoicecodes::TaskLineLabel(
            row.id(QStringLiteral("TaskId")), taskDescr, row.text(QStringLiteral("Descr")),
            section.isEmpty() ? QString::fromLatin1(invoicecodes::UnnamedTimeLine) : section);
        m_pending.rate = rate;
        m_pending.date = date;

        if (type != TInvRptDM::Hours) {
            const int n = SetDescription(row.text(QStringLiteral("Descr")));
            EnsureRoom(n + 4);
            if (type != TInvRptDM::Comments)
                PrintDetailLine(date, row.real(QStringLiteral("NoHoursBilled")), rate,
                                row.money(QStringLiteral("AmtBilled")), row.money(QStringLiteral("TaxAmtBilled")));
        }

        const double hours = row.real(QStringLiteral("NoHoursBilled"));
        const Money amount = row.money(QStringLiteral("AmtBilled"));
        m_pending.hours += hours;
        m_taskHours += hours;
        m_sectionHours += hours;
        m_pending.amount += amount;
        m_taskAmount += amount;
        m_sectionAmount += amount;
        m_pending.tax += row.money(QStringLiteral("TaxAmtBilled"));
    }
    if (m_section > 0)
        closeSection();
}

void TInvoiceByTaskDateRptForm::closeSection()
{
    if (m_section == TInvRptDM::Hours) {
        printPendingLine();
        printTaskTotal();
    }
    const QString text = m_section == TInvRptDM::Hours && namedHoursSubtotal()
                             ? QStringLiteral("Total for ") + m_labels.value(14) + QStringLiteral("  ")
                             : QString();
    PrintSectionSubtotal(text);
    m_sectionHours = 0;
}

void TInvoiceByTaskDateRptForm::printPendingLine()
{
    const int n = SetDescription(m_pending.taskDescr);
    EnsureRoom(n + 4);
    prn.SaveCurrentFont();
    invoiceFont(9, {});
    if (!m_descr.isEmpty())
        m_helper->WriteColumn(1, m_descr.first());
    if (showSummaryDate())
        m_helper->WriteColumn(2, dateText(m_pending.date));
    if (m_pending.hours != 0)
        m_helper->WriteFigure(3, hoursText(m_pending.hours, m_pending.rate, m_pending.amount));
    if (m_pending.rate != 0)
        m_helper->WriteFigure(4, rateText(m_pending.rate));
    m_helper->WriteFigure(5, amountText(m_pending.amount));
    if (!m_pending.tax.isZero())
        m_helper->WriteColumn(6, QStringLiteral("**"));
    prn.NextLine();
    PrintDescrLines(1, 1);
    prn.RestoreCurrentFont();
    ++m_taskLines;
    m_pending.hours = 0;
    m_pending.amount = Money();
    m_pending.tax = Money();
}

void TInvoiceByTaskDateRptForm::printTaskTotal(bool nextStandsAlone)
{
    if (printTaskTotals()) {
        if (m_taskLines < 2) {
            prn.NextHalfLine();
        } else {
            PrintSubtotal(QStringLiteral("Total for ") + m_pending.taskDescr + QStringLiteral(":  "), m_taskAmount);
        }
    } else if (m_taskLines > 0 && (m_pending.taskId == 0 || nextStandsAlone)) {
        // Without task totals a line of time without a task still stands
        // apart from its neighbours, so that it is not read as theirs.
        prn.NextHalfLine();
    }
    m_taskLines = 0;
    m_taskHours = 0;
    m_taskAmount = Money();
}
