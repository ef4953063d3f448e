/*
 * Prints a billings load as lines of name columns with a billed amount. Whenever the next lines
 * would not fit, it starts a new page with the date range and the column headings. Build sets up
 * the print helper and columns, then walks the rows once. Two-level layouts track the current
 * group id, print a subtotal when it changes, and print the group name only on a group's first
 * line or on its first line after a page break. writeLines, pageTop, subtotal and total all write
 * at the printer's current line, so they must run in the order Build calls them.
 */
#include "views/BillingsReport.h"

#include "platform/core/DateEntry.h"
#include "platform/print/PrintObject.h"
#include "print/PrintHelper.h"

namespace {
const QString kTimeHeading = QStringLiteral("Time");
const QString kBilledHeading = QStringLiteral("Billed");
const QString kTotalText = QStringLiteral("TOTAL BILLINGS:");
const QString kDateFormat = QStringLiteral("dd-MMM-yyyy");
} // namespace

// The layout is kept by value; the printer is held by reference and must outlive the report.
TBillingsReport::TBillingsReport(TPrintObject &prn, TBillingsLayout layout, QString fontName)
    : m_prn(prn), m_layout(std::move(layout)), m_font(std::move(fontName))
{
}

TBillingsReport::~TBillingsReport() = default;

void TBillingsReport::Build(const db::MemTable &salesMem, QDate from, QDate thru, const QString &coName)
{
    // A fresh helper on each Build, so a second Build starts from a new column setup on the same
    // printer.
    m_ph = std::make_unique<TPrintHelper>(&m_prn);
    m_ph->SetPortraitPage();
    m_ph->SetBodyFont(m_font, 8);
    m_ph->SetColumnGap(5);
    m_ph->SetPageHeadings(coName.toUpper(), m_font, 12, fsBold, m_layout.printTitle, m_font, 10, fsBold);

    // Two-level has a group name, a detail name, the amount and a fourth column that holds only
    // the date range line; one level drops the detail column. m_amountCol and m_lastHeadingCol let
    // total() and pageTop() work for both.
    const bool two = m_layout.twoLevel();
    if (two) {
        m_ph->SetColumn(1, 1, 40, 0, m_layout.headings.value(0));
        m_ph->AddColumn(2, 40, 0, m_layout.headings.value(1));
        m_ph->AddColumn(3, 12, 2, kTimeHeading, kBilledHeading);
        m_ph->SetColumn(4, 1, 40, 0);
        m_amountCol = m_lastHeadingCol = 3;
        m_rangeCol = 4;
    } else {
        m_ph->SetColumn(1, 27, 40, 0, m_layout.headings.value(0));
        m_ph->AddColumn(2, 12, 2, kTimeHeading, kBilledHeading);
        m_ph->SetColumn(3, 1, 40, 0);
        m_amountCol = m_lastHeadingCol = 2;
        m_rangeCol = 3;
    }
    m_ph->SetHeadingColumns(1, m_lastHeadingCol);
    m_rangeText = QStringLiteral("From: ") + dateentry::toText(from, kDateFormat) + QStringLiteral(" Thru: ")
                  + dateentry::toText(thru, kDateFormat);

    // Reset so one report object can build again; the first row then forces a page top.
    m_firstPage = true;
    m_groupDue = false;
    m_total = Money();
    m_subtotal = Money();
    // -1 marks no group yet, so the first row opens a group without printing a subtotal. Example:
    // ids 5, 5, 7 with amounts 10, 20, 5 print a subtotal of 30 before the 7 row, a subtotal of 5
    // after the loop, then a total of 35.
    qint64 group = -1;

    for (const db::Row &row : salesMem) {
        const Money amount = row.money(QStringLiteral("CvtTimeLogAmt"));
        if (two) {
            const qint64 id = row.integer(m_layout.groupIdField);
            if (id != group && group != -1)
                subtotal();
            group = id;
            // Names too long for their column take more lines.
            const QStringList detail = m_ph->FitToColumn(2, row.text(m_layout.detailNameField));
            QStringList groupName = m_ph->FitToColumn(1, row.text(m_layout.groupNameField));
            pageTopWhenDue(int(std::max(detail.size(), groupName.size())));
            // Only a group's first line, or its first line after a page break, repeats the group
            // name.
            if (!m_groupDue)
                groupName.clear();
            m_groupDue = false;
            writeLines({groupName, detail}, 3, amount);
            m_subtotal += amount;
        } else {
            const QStringList name = m_ph->FitToColumn(1, row.text(m_layout.groupNameField));
            pageTopWhenDue(int(name.size()));
            writeLines({name}, 2, amount);
        }
        m_total += amount;
    }
    // group is still -1 only when there were no rows, and then no subtotal is printed.
    if (two && group != -1)
        subtotal();
    total();
}

void TBillingsReport::pageTopWhenDue(int lines)
{
    // The first call always starts the first page, without a page feed; after that a page is
    // started only when the lines plus three more do not fit.
    if (m_firstPage || m_ph->NeedNewPage(lines + 3))
        pageTop();
}

void TBillingsReport::writeLines(const QVector<QStringList> &columns, int amountCol, Money amount)
{
    // Starts at 1 so a row whose names are all empty still prints its amount on one line.
    qsizetype n = 1;
    for (const QStringList &lines : columns)
        n = std::max(n, lines.size());
    for (qsizetype i = 0; i < n; ++i) {
        for (int c = 0; c < columns.size(); ++c)
            if (i < columns[c].size())
                m_ph->WriteColumn(c + 1, columns[c].at(i));
        if (i == 0)
            m_ph->WriteAmount(amountCol, amount);
        m_prn.NextLine();
    }
}

void TBillingsReport::pageTop()
{
    // A group carried over to a new page shows its name again.
    if (m_layout.twoLevel())
        m_groupDue = true;
    // The first page is already open on the printer; every later one needs a page feed.
    if (!m_firstPage)
        m_prn.NewPage();
    for (int i = 0; i < 6; ++i)
        m_prn.NextLine();
    m_prn.SaveCurrentFont();
    m_prn.SetFont(m_font, 8, fsBold);
    m_ph->WriteColumn(m_rangeCol, m_rangeText);
    m_prn.NextLine();
    m_prn.NextLine();
    m_prn.RestoreCurrentFont();
    m_ph->PrintColumnHeadings();
    m_ph->LineUnderEachColumn(1, m_lastHeadingCol, 2);
    m_prn.NextHalfLine();
    m_firstPage = false;
}

// Rules off column 3 and prints the subtotal text and amount in bold. It then empties m_subtotal
// and sets m_groupDue so the next group's first row shows its name. Column 3 is the amount column
// only in the two-level layout, the only one that calls this.
void TBillingsReport::subtotal()
{
    pageTopWhenDue();
    m_ph->LineAcrossColumns(3, 3, 2);
    m_prn.NextHalfLine();
    m_prn.SaveCurrentFont();
    m_prn.SetFont(m_font, 8, fsBold);
    m_ph->WriteColumn(2, m_layout.subtotalText);
    m_ph->WriteAmount(3, m_subtotal);
    m_subtotal = Money();
    m_prn.NextLine();
    m_prn.NextLine();
    m_prn.RestoreCurrentFont();
    m_groupDue = true;
}

// Printed even for an empty load, as a zero amount under a page top for the first page.
void TBillingsReport::total()
{
    pageTopWhenDue();
    m_ph->LineAcrossColumns(m_amountCol, m_amountCol, 2);
    m_prn.NextHalfLine();
    m_prn.SaveCurrentFont();
    m_prn.SetFont(m_font, 8, fsBold);
    m_ph->WriteColumn(m_layout.twoLevel() ? 2 : 1, kTotalText);
    m_ph->WriteAmount(m_amountCol, m_total);
    m_prn.NextLine();
    m_prn.NextLine();
    m_prn.RestoreCurrentFont();
}
