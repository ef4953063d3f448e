/*
 * Prints the rows of CRMem in the order they are held, keeping only those that pass the bank and
 * client filters. A run of consecutive rows with the same bank or client key forms a group, and
 * within a group a change of payment id or check number starts a new check. Each detail line adds
 * its three converted amounts to the check, group and final Totals. checkTotal, groupTotal and
 * finalTotal print those sums and reset them. pageTop starts each page and sets m_groupDue, so the
 * next detail line repeats the group heading.
 */
#include "billing/ClientPaymentsRpt.h"

#include "billing/ArRptDM.h"
#include "platform/db/Record.h"
#include "platform/print/ReportCompany.h"
#include "platform/report/WordWrap.h"
#include "print/PrintHelper.h"
#include "print/ReportHourglass.h"

const QString TClientPaymentsRpt::FontName = QStringLiteral("Arial");

TClientPaymentsRpt::TClientPaymentsRpt(bool byClient) : m_byClient(byClient)
{
    // The landscape default is set on the printer; PrintReport also sets a landscape page on its
    // helper.
    prn.SetReportFormDefaults(poLandscape, true);
}

TClientPaymentsRpt::~TClientPaymentsRpt() = default;

QStringList TClientPaymentsRpt::wrap(const QString &text) const
{
    // Widths are measured by the printer, so the wrap follows whatever font is set at the time of
    // the call.
    return WrapText(text, WrapWidthInches, [this](const QString &s) { return prn.GetTextWidth(s); });
}

void TClientPaymentsRpt::PrintReport(TArRptDM &arRptDM, int bankId, int cltId)
{
    TReportHourglass hourglass;
    m_ph = std::make_unique<TPrintHelper>(&prn);
    m_ph->SetLandscapePage();
    m_ph->SetBodyFont(FontName, 8, {});
    m_ph->SetColumnGap(1);
    m_ph->SetPageHeadings(ReportCompanyName(), FontName, 12, fsBold,
                          m_byClient ? QStringLiteral("CLIENT PAYMENTS (BY CLIENT)")
                                     : QStringLiteral("CLIENT PAYMENTS (BY BANK)"),
                          FontName, 10, fsBold);
    m_ph->SetColumn(1, 15, 25, 0, m_byClient ? QStringLiteral("Bank") : QStringLiteral("Client"));
    m_ph->AddColumn(2, m_ph->DateColumnChars(9), 0, QStringLiteral("Date"));
    m_ph->AddColumn(3, 10, 0, QStringLiteral("Client's"), QStringLiteral("Check No."));
    m_ph->AddColumn(4, 10, 0, QStringLiteral("Invoice No."), QStringLiteral("Applied To"));
    m_ph->AddColumn(5, 11, 2, QStringLiteral("Invoice"), QStringLiteral("Amount"));
    m_ph->AddColumn(6, 11, 2, QStringLiteral("Cash"), QStringLiteral("Received"));
    m_ph->AddColumn(7, 11, 2, QStringLiteral("Adjustments"));
    m_ph->AddColumn(8, 25, 0, QStringLiteral("Comments"));
    // Column 9 is wide and left out of the headings (1 to 8); group headings and total labels are
    // written in it.
    m_ph->SetColumn(9, 1, 50, 0);
    m_ph->SetHeadingColumns(1, 8);

    m_firstPage = true;
    m_groupDue = true;
    const QString keyField = m_byClient ? QStringLiteral("CltId") : QStringLiteral("BankID");
    const QString nameField = m_byClient ? QStringLiteral("CltName") : QStringLiteral("AcctName");
    // Keys start at 0 (a payment without a bank or client is a group of its
    // own): -1 is "no group yet".
    int prevKey = -1;
    int prevPayment = 0;
    QString prevDocNo;
    for (const db::Row &r : arRptDM.CRMem) {
        if (bankId > 0 && r.id(QStringLiteral("BankID")) != bankId)
            continue;
        if (cltId > 0 && r.id(QStringLiteral("CltId")) != cltId)
            continue;
        const int key = r.id(keyField);
        // Example: rows A/p1, A/p1, A/p2, B/p3. At the third row the p1 check total is printed,
        // since it has two lines. At the fourth row p2 gets only a blank line, because it has one
        // line, and then the total for A is printed over its three lines.
        if (key == prevKey) {
            if (r.id(QStringLiteral("ArPaymentId")) != prevPayment || r.text(QStringLiteral("DocNo")) != prevDocNo)
                checkTotal();
        } else if (prevKey >= 0) {
            checkTotal();
            // groupTotal runs before m_groupName is reset below, so the totals line still names
            // the group just ended.
            groupTotal();
        }
        prevKey = key;
        m_groupName = r.text(nameField);
        prevPayment = r.id(QStringLiteral("ArPaymentId"));
        prevDocNo = r.text(QStringLiteral("DocNo"));
        detailLine(r);
    }
    // When no row passes the filters, no page top and no totals are printed at all.
    if (prevKey >= 0) {
        checkTotal();
        groupTotal();
        finalTotal();
    }
    hourglass.restore();
    prn.EndReport();
    m_ph.reset();
}

void TClientPaymentsRpt::detailLine(const db::Row &r)
{
    QStringList names = wrap(r.text(m_byClient ? QStringLiteral("AcctName") : QStringLiteral("CltName")));
    QStringList comments = wrap(r.text(QStringLiteral("Comments")));
    // At least one line even when both the name and the comments are empty.
    const int n = int(qMax(qMax(names.size(), comments.size()), qsizetype(1)));
    // Room is asked for all n wrapped lines plus 4, so a row's continuation lines stay on the page
    // where the row starts.
    if (m_firstPage || m_ph->NeedNewPage(n + 4))
        pageTop();
    // Printed at the first row of a group and after every page break, because pageTop sets
    // m_groupDue.
    if (m_groupDue) {
        prn.SaveCurrentFont();
        prn.SetFont(FontName, 8, fsBold);
        m_ph->WriteColumn(9, (m_byClient ? QStringLiteral("Client: ") : QStringLiteral("Bank: ")) + m_groupName);
        prn.NextLine();
        prn.NextLine();
        prn.RestoreCurrentFont();
    }
    m_groupDue = false;
    const Totals amounts{r.money(QStringLiteral("CvtArAmt")), r.money(QStringLiteral("CvtCashAmt")),
                         r.money(QStringLiteral("CvtAdjAmt"))};
    m_ph->WriteColumn(1, names.value(0));
    m_ph->WriteDate(2, r.date(QStringLiteral("TransDate")));
    m_ph->WriteColumn(3, r.text(QStringLiteral("DocNo")));
    m_ph->WriteColumn(4, r.text(QStringLiteral("ApplyToNo")));
    writeTotals(amounts);
    m_ph->WriteColumn(8, comments.value(0));
    prn.NextLine();
    // Each row's amounts go to all three levels at once; the counts below decide whether a check
    // or group total line is printed.
    for (int i = 0; i < 3; ++i) {
        m_check[i] += amounts[i];
        m_group[i] += amounts[i];
        m_final[i] += amounts[i];
    }
    ++m_checkCount;
    ++m_groupCount;
    // Extra lines carry the remaining wrapped name and comment pieces, each column only while it
    // has pieces left.
    for (int i = 1; i < n; ++i) {
        if (i < names.size())
            m_ph->WriteColumn(1, names.at(i));
        if (i < comments.size())
            m_ph->WriteColumn(8, comments.at(i));
        prn.NextLine();
    }
}

void TClientPaymentsRpt::writeTotals(const Totals &t)
{
    for (int i = 0; i < 3; ++i)
        m_ph->WriteAmount(5 + i, t[i]);
}

void TClientPaymentsRpt::checkTotal()
{
    if (m_firstPage || m_ph->NeedNewPage(4))
        pageTop();
    // A check with a single line gets no total line, since the total would only repeat that line;
    // the blank line and the reset always happen.
    if (m_checkCount > 1) {
        m_ph->LineAcrossColumns(5, 7, 2);
        prn.NextHalfLine();
        prn.SetFont(FontName, 8, fsBold);
        m_ph->WriteColumn(1, QStringLiteral("Check Total:"));
        writeTotals(m_check);
        prn.SetFont(FontName, 8, {});
        prn.NextLine();
    }
    prn.NextLine();
    m_checkCount = 0;
    m_check = {};
}

void TClientPaymentsRpt::groupTotal()
{
    if (m_firstPage || m_ph->NeedNewPage(4))
        pageTop();
    if (m_groupCount > 1) {
        m_ph->LineAcrossColumns(5, 7, 2);
        prn.NextHalfLine();
        prn.SetFont(FontName, 8, fsBold);
        m_ph->WriteColumn(9, QStringLiteral("Totals for ") + m_groupName + QStringLiteral(":"));
        writeTotals(m_group);
        prn.SetFont(FontName, 8, {});
        prn.NextLine();
    }
    prn.NextLine();
    // Makes the next row print the heading of its new group.
    m_groupDue = true;
    m_groupCount = 0;
    m_group = {};
}

void TClientPaymentsRpt::finalTotal()
{
    if (m_firstPage || m_ph->NeedNewPage(4))
        pageTop();
    // Printed whenever any row was printed, even when there was only one.
    m_ph->LineAcrossColumns(5, 7, 2);
    prn.NextHalfLine();
    prn.SetFont(FontName, 8, fsBold);
    m_ph->WriteColumn(9, QStringLiteral("Final Total:"));
    writeTotals(m_final);
    prn.NextLine();
    prn.NextLine();
    prn.SetFont(FontName, 8, {});
}

void TClientPaymentsRpt::pageTop()
{
    // The first page is already open, so only later page tops start a new one.
    if (!m_firstPage)
        prn.NewPage();
    m_groupDue = true;
    prn.NextLine();
    prn.NextLine();
    prn.SetFont(FontName, 8, fsBold);
    prn.NextLine();
    prn.NextLine();
    prn.SetFont(FontName, 8, {});
    m_ph->PrintColumnHeadings();
    m_ph->LineUnderEachColumn(1, 8, 2);
    prn.NextLine();
    prn.NextLine();
    m_firstPage = false;
}
