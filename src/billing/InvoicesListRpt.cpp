/*
 * Prints the invoice list in one of four sort orders chosen by m_kind, walking InvListMem row by
 * row. PrintReport sets up the print helper and columns. For each row it compares client, project
 * or date with the previous row, closes finished groups with subtotal lines, and then prints the
 * detail line; after the loop it closes the open groups and prints final totals. detailLine adds
 * each row into every level of m_totals, and totalsLine prints one level and zeroes it. The flags
 * m_firstPage, m_clientDue and m_projectDue are set by pageTop and totalsLine, so the next detail
 * line repeats the client heading or project name.
 */
#include "billing/InvoicesListRpt.h"

#include "platform/core/Formats.h"
#include "billing/InvViewsDM.h"
#include "platform/db/Record.h"
#include "platform/report/WordWrap.h"
#include "print/PrintHelper.h"
#include "platform/print/ReportCompany.h"
#include "print/ReportHourglass.h"

const QString TInvoicesListRpt::FontName = QStringLiteral("Arial");

namespace {
// Display strings for the five amount columns, in column order: time, expenses, tax, total,
// balance.
const char *const kAmountFields[] = {"CvtTimeLogAmtStr", "CvtExpensesAmtStr", "CvtTaxAmtStr", "CvtInvTotalStr",
                                     "CvtBalanceStr"};
} // namespace

// Example: 201/96 ≈ 2.09 inches for the client-grouped kinds and 133/96 ≈ 1.39 for the others.
TInvoicesListRpt::TInvoicesListRpt(Kind kind, QObject *owner)
    : QObject(owner), m_kind(kind),
      // The name boxes are 201 pixels wide beside one name, 133 beside two (96 dpi).
      m_wrapWidth((kind == Kind::ByClientDate || kind == Kind::ByClientJob ? 201.0 : 133.0) / 96.0)
{
    prn.SetReportFormDefaults(poLandscape, true);
}

TInvoicesListRpt::~TInvoicesListRpt() = default;

QStringList TInvoicesListRpt::wrap(const QString &text) const
{
    QStringList lines = WrapText(text, m_wrapWidth, [this](const QString &s) { return prn.GetTextWidth(s); });
    // Even an empty name yields one blank line, so every caller has a first line to write and
    // counts at least one line.
    if (lines.isEmpty())
        lines << QString();
    return lines;
}

void TInvoicesListRpt::PrintReport(QObject *invViewsDM)
{
    // Any object that is not a TInvViewsDM, including null, makes qobject_cast return null, and
    // nothing is printed.
    if (auto *views = qobject_cast<TInvViewsDM *>(invViewsDM))
        PrintReport(*views);
}

void TInvoicesListRpt::defineColumns()
{
    const QString invNo = QStringLiteral("Invoice No.");
    const QString date = QStringLiteral("Date");
    const QString project = QStringLiteral("Project");
    const QString client = QStringLiteral("Client");
    const double dateWidth = m_ph->DateColumnChars(10);
    // The identifier and name columns take 1 to 3 when grouped by client and 1 to 4 otherwise, so
    // the amounts start at amountCol(), which is 4 or 5.
    switch (m_kind) {
    case Kind::ByClientJob:
        m_ph->SetColumn(1, 20, 30, 0, project);
        m_ph->AddColumn(2, 10, 2, invNo);
        m_ph->AddColumn(3, dateWidth, 0, date);
        break;
    case Kind::ByClientDate:
        m_ph->SetColumn(1, 20, 10, 2, invNo);
        m_ph->AddColumn(2, dateWidth, 0, date);
        m_ph->AddColumn(3, 30, 0, project);
        break;
    case Kind::ByNo:
        m_ph->SetColumn(1, 1, 10, 2, invNo);
        m_ph->AddColumn(2, dateWidth, 0, date);
        m_ph->AddColumn(3, 20, 0, client);
        m_ph->AddColumn(4, 20, 0, project);
        break;
    case Kind::ByDate:
        m_ph->SetColumn(1, 1, dateWidth, 0, date);
        m_ph->AddColumn(2, 10, 2, invNo);
        m_ph->AddColumn(3, 20, 0, client);
        m_ph->AddColumn(4, 20, 0, project);
        break;
    }
    const int a = amountCol();
    m_ph->AddColumn(a, 12, 2, QStringLiteral("Time"));
    m_ph->AddColumn(a + 1, 12, 2, QStringLiteral("Expenses /"), QStringLiteral("Misc."));
    m_ph->AddColumn(a + 2, 12, 2, QStringLiteral("Tax"));
    m_ph->AddColumn(a + 3, 12, 2, QStringLiteral("Total"));
    m_ph->AddColumn(a + 4, 12, 2, QStringLiteral("Balance"));
    // Column a+5 is the wide label column for client headings and totals labels. ByDate has none
    // and writes its labels in column 1.
    if (m_kind != Kind::ByDate)
        m_ph->SetColumn(a + 5, 1, 50, 0);
    // Headings span column 1 through Balance only, so the label column gets no heading or
    // underline.
    m_ph->SetHeadingColumns(1, a + 4);
}

void TInvoicesListRpt::PrintReport(TInvViewsDM &views)
{
    // Indexed by int(m_kind), so the order must match the Kind enum: ByDate, ByNo, ByClientDate,
    // ByClientJob.
    static const QString titles[] = {QStringLiteral("INVOICES (BY DATE)"), QStringLiteral("INVOICES (BY INVOICE NUMBER)"),
                                     QStringLiteral("INVOICES (BY CLIENT/DATE)"),
                                     QStringLiteral("INVOICES (BY CLIENT/PROJECT/DATE)")};
    TReportHourglass hourglass;
    m_multiCurrency = views.context().multiCurrency;
    m_baseSymbol = views.baseCurrencySymbol();
    // Created fresh for each print and reset at the end, so m_ph exists only while PrintReport
    // runs.
    m_ph = std::make_unique<TPrintHelper>(&prn);
    m_ph->SetLandscapePage();
    m_ph->SetBodyFont(FontName, 8, {});
    m_ph->SetColumnGap(groupedByClient() ? 1 : 2);
    m_ph->SetPageHeadings(ReportCompanyName(), FontName, 12, fsBold, titles[int(m_kind)], FontName, 10,
                          fsBold);
    defineColumns();
    // These resets let the same object print more than once with clean totals and flags.
    m_firstPage = true;
    m_clientDue = m_projectDue = true;
    m_totals = {};

    const int labelCol = amountCol() + 5;
    const QString cltId = QStringLiteral("CltId"), jobId = QStringLiteral("JobId"), invDate = QStringLiteral("InvDate");
    // -1 and an invalid date mean no row has been seen yet. The checks below test prevClt > 0 or
    // the date's validity, so the first row never closes a group.
    int prevClt = -1;
    int prevJob = -1;
    QDate prevDate;
    bool any = false;
    for (const db::Row &r : views.InvListMem) {
        switch (m_kind) {
        case Kind::ByClientJob:
            // Same client with a new project closes only the project. A new client closes the
            // project and then the client, in that order. m_cltName still names the previous
            // client here because it is updated only after these checks.
            if (r.id(cltId) == prevClt) {
                if (r.id(jobId) != prevJob)
                    totalsLine(Project, QStringLiteral("Project Totals:"), 1);
            } else if (prevClt > 0) {
                totalsLine(Project, QStringLiteral("Project Totals:"), 1);
                totalsLine(Client, QStringLiteral("Totals for ") + m_cltName + QStringLiteral(":"), labelCol);
            }
            break;
        case Kind::ByClientDate:
            if (r.id(cltId) != prevClt && prevClt > 0)
                totalsLine(Client, QStringLiteral("Totals for ") + m_cltName + QStringLiteral(":"), labelCol);
            break;
        case Kind::ByDate:
            if (prevDate.isValid() && r.date(invDate) != prevDate)
                totalsLine(Date, QString(), 1);
            break;
        case Kind::ByNo:
            break;
        }
        prevClt = r.id(cltId);
        prevJob = r.id(jobId);
        prevDate = r.date(invDate);
        m_cltName = r.text(QStringLiteral("CltName"));
        detailLine(r);
        any = true;
    }
    const QString finalLabel = QStringLiteral("Final Totals:");
    // The last groups are still open after the loop. ByNo prints final totals even for an empty
    // list; the other kinds print them only when a row was seen.
    switch (m_kind) {
    case Kind::ByClientJob:
        if (prevClt > 0) {
            totalsLine(Project, QStringLiteral("Project Totals:"), 1);
            totalsLine(Client, QStringLiteral("Totals for ") + m_cltName + QStringLiteral(":"), labelCol);
            totalsLine(Final, finalLabel, labelCol);
        }
        break;
    case Kind::ByClientDate:
        if (prevClt > 0) {
            totalsLine(Client, QStringLiteral("Totals for ") + m_cltName + QStringLiteral(":"), labelCol);
            totalsLine(Final, finalLabel, labelCol);
        }
        break;
    case Kind::ByNo:
        totalsLine(Final, finalLabel, labelCol);
        break;
    case Kind::ByDate:
        if (any) {
            totalsLine(Date, QString(), 1);
            totalsLine(Final, finalLabel, 1);
        }
        break;
    }
    hourglass.restore();
    prn.EndReport();
    m_ph.reset();
}

void TInvoicesListRpt::detailLine(const db::Row &r)
{
    const QString jobName = r.text(QStringLiteral("JobName"));
    QStringList projectLines, clientLines;
    // n counts the wrapped name lines this row needs. The page check below asks for room for them
    // plus four more lines.
    int n = 0;
    switch (m_kind) {
    case Kind::ByClientJob:
        // In ByClientJob the project name is printed only when due, so only then does n count its
        // lines; otherwise n stays 0.
        if (m_projectDue)
            n = int(wrap(jobName).size());
        break;
    case Kind::ByClientDate:
        projectLines = wrap(jobName);
        n = int(projectLines.size());
        break;
    case Kind::ByNo:
    case Kind::ByDate:
        projectLines = wrap(jobName);
        clientLines = wrap(r.text(QStringLiteral("CltName")));
        n = int(qMax(projectLines.size(), clientLines.size()));
        break;
    }
    // Breaking the page here runs pageTop, which sets both due flags, so the client heading and
    // project name repeat at the top of the new page.
    if (m_firstPage || m_ph->NeedNewPage(n + 4))
        pageTop();
    if (groupedByClient() && m_clientDue) {
        prn.SaveCurrentFont();
        prn.SetFont(FontName, 8, fsBold);
        m_ph->WriteColumn(amountCol() + 5, QStringLiteral("Client: ") + m_cltName);
        prn.NextLine();
        prn.NextLine();
        prn.RestoreCurrentFont();
    }
    // Wrapped after the page check because pageTop may have just set m_projectDue.
    if (m_kind == Kind::ByClientJob && m_projectDue)
        projectLines = wrap(jobName); // shown on the first invoice of a project and at the top of each page
    m_clientDue = m_projectDue = false;

    switch (m_kind) {
    case Kind::ByClientJob:
        m_ph->WriteColumn(1, projectLines.value(0));
        m_ph->WriteInteger(2, r.id(QStringLiteral("InvNo")));
        m_ph->WriteDate(3, r.date(QStringLiteral("InvDate")));
        break;
    case Kind::ByClientDate:
        m_ph->WriteInteger(1, r.id(QStringLiteral("InvNo")));
        m_ph->WriteDate(2, r.date(QStringLiteral("InvDate")));
        m_ph->WriteColumn(3, projectLines.value(0));
        break;
    case Kind::ByNo:
        m_ph->WriteInteger(1, r.id(QStringLiteral("InvNo")));
        m_ph->WriteDate(2, r.date(QStringLiteral("InvDate")));
        break;
    case Kind::ByDate:
        m_ph->WriteDate(1, r.date(QStringLiteral("InvDate")));
        m_ph->WriteInteger(2, r.id(QStringLiteral("InvNo")));
        break;
    }
    const bool twoNames = m_kind == Kind::ByNo || m_kind == Kind::ByDate;
    if (twoNames) {
        m_ph->WriteColumn(3, clientLines.value(0));
        m_ph->WriteColumn(4, projectLines.value(0));
    }
    for (int i = 0; i < 5; ++i)
        m_ph->WriteFigure(amountCol() + i, r.text(QString::fromLatin1(kAmountFields[i])));
    prn.NextLine();

    // Only four sums are kept, because totalsLine rebuilds the Total column from time, expenses
    // and tax.
    const Totals amounts{r.money(QStringLiteral("CvtTimeLogAmt")), r.money(QStringLiteral("CvtExpensesAmt")),
                         r.money(QStringLiteral("CvtTaxAmt")), r.money(QStringLiteral("CvtBalance"))};
    // Each row is added to every level at once; printing a level zeroes only that level, so Final
    // keeps the whole list.
    for (Totals &t : m_totals)
        for (int i = 0; i < 4; ++i)
            t[i] += amounts[i];

    const int projectCol = m_kind == Kind::ByClientJob ? 1 : m_kind == Kind::ByClientDate ? 3 : 4;
    const int more = int(qMax(projectLines.size(), clientLines.size()));
    // The remaining wrapped name lines follow beneath, with project and client side by side.
    // Example: a project wrapping to 3 lines and a client to 1 adds two lines with only the
    // project column filled.
    for (int i = 1; i < more; ++i) {
        if (i < projectLines.size())
            m_ph->WriteColumn(projectCol, projectLines.at(i));
        if (twoNames && i < clientLines.size())
            m_ph->WriteColumn(3, clientLines.at(i));
        prn.NextLine();
    }
}

void TInvoicesListRpt::totalsLine(Level level, const QString &label, int labelCol)
{
    // Four lines of room cover the rule, the half line, the figures and the blank line after them.
    if (m_firstPage || m_ph->NeedNewPage(4))
        pageTop();
    const int a = amountCol();
    m_ph->LineAcrossColumns(a, a + 4, 2);
    prn.NextHalfLine();
    prn.SetFont(FontName, 8, fsBold);
    if (!label.isEmpty())
        m_ph->WriteColumn(labelCol, label);
    Totals &t = m_totals[level];
    // The "Total" total adds up the three parts, as the invoices do.
    const Money values[] = {t[0], t[1], t[2], t[0] + t[1] + t[2], t[3]};
    for (int i = 0; i < 5; ++i) {
        // In multi-currency mode the converted figures are written as text with the base
        // currency's symbol.
        if (m_multiCurrency)
            m_ph->WriteFigure(a + i, FormatAmount(m_baseSymbol, values[i]));
        else
            m_ph->WriteAmount(a + i, values[i]);
    }
    prn.NextLine();
    prn.NextLine();
    prn.SetFont(FontName, 8, {});
    t = {};
    // Closing a project or client makes the next detail line repeat the project name or the client
    // heading.
    if (level == Project)
        m_projectDue = true;
    else if (level == Client)
        m_clientDue = true;
}

void TInvoicesListRpt::pageTop()
{
    // The first page is already open, so only later calls start a new page.
    if (!m_firstPage)
        prn.NewPage();
    m_clientDue = m_projectDue = true;
    prn.NextLine();
    prn.NextLine();
    prn.SetFont(FontName, 8, fsBold);
    prn.NextLine();
    prn.NextLine();
    prn.SetFont(FontName, 8, {});
    m_ph->PrintColumnHeadings();
    m_ph->LineUnderEachColumn(1, amountCol() + 4, 2);
    prn.NextLine();
    prn.NextLine();
    m_firstPage = false;
}
