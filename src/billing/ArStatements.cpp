/*
 * Prints receivables statements, one or more pages per client, from TArRptDM's open summary aged
 * against a given date. PrintStatements keeps pointers to its own TArRptDM and TPrintHelper in
 * members only for the length of its run. It lays out the columns, then walks the items: pageTop
 * prints the letterhead, the client block, the title block and the item headings; itemLine prints
 * one item; closeClient prints the balance and the aging recap. m_sums carries the current
 * client's four bucket totals from item to recap and is reset after each client.
 */
#include "billing/ArStatements.h"

#include "billing/ArRptDM.h"
#include "billing/Letterhead.h"
#include "platform/core/DateEntry.h"
#include "platform/print/PrintObject.h"
#include "print/PrintHelper.h"

#include <QLocale>

#include <algorithm>

namespace {

// Caption slots: title, page, phone, six item headings, recap title, four
// recap columns and the total.
enum Caption { Title, Page, Phone, Item1, Item2, Item3, Item4, Item5, Item6, Recap, R1, R2, R3, R4, RTotal };

struct CaptionDef
{
    int labelId;
    const char *fallback;
};

// Entries are in the order of the Caption enum, which indexes both this table and m_captions.
const CaptionDef kCaptions[] = {
    {101, "STATEMENT"},     {4, "Page:"},           {5, "Phone:"},          {102, "Invoice No. / Reference No."},
    {103, "Date"},          {104, "Type"},          {105, "Original Amount"}, {106, "Balance"},
    {107, "Aging Days"},    {109, "Aging Recap"},   {110, "Current"},       {111, "31 to 60 Days"},
    {112, "61 to 90 Days"}, {113, "91 Plus Days"}, {108, "Total Due"},
};

QString dateText(const QDate &d)
{
    return dateentry::toText(d, QStringLiteral("dd-MMM-yyyy"));
}

} // namespace

TArStatements::TArStatements(const ArContext &context) : m_ctx(context) {}

void TArStatements::readCaptions()
{
    // RTotal is the last slot, so all 15 captions are read; a company caption replaces the
    // fallback text.
    for (int i = 0; i <= RTotal; ++i)
        m_captions[i] = m_ctx.labelText(kCaptions[i].labelId, QString::fromLatin1(kCaptions[i].fallback));
}

void TArStatements::PrintStatements(TPrintObject &prn, QDate agingDate, int cltId)
{
    TArRptDM dm(m_ctx.db(), m_ctx.billing);
    m_dm = &dm;
    m_prn = &prn;
    m_agingDate = agingDate;
    // OpenSummaryArQry ages every item against dm.AgingDate, so it must be set before the read
    // below.
    dm.AgingDate = agingDate;
    readCaptions();

    m_logo.Load(m_ctx.dataFolder, m_ctx.logoShrink); // a logo that cannot be read is left out

    TPrintHelper ph(&prn);
    m_ph = &ph;
    ph.PrintDateTime = false;
    ph.SetMargins(0.25, 10.5, 0.15, 8.35);
    ph.SetDetailArea(0.25, 10.5);
    ph.SetBodyFont(BodyFontName, BodyFontSize);
    ph.SetColumnGap(1);
    ph.SetPageHeadings(QString(), FontName, 10, {}, QString(), FontName, 10, {});
    // The title is printed in the letterhead rather than as a page heading.
    prn.NameFromTitle(m_captions[Title]);
    // Positions and widths count "X" of the 10 pt body font; the printable
    // width between the margins holds 88 of them, and every column, the
    // right-aligned heading texts and the recap end at that right edge. The
    // company's name and address are centred in the room left of the title.
    ph.SetColumn(1, 4, 24, 0);
    ph.AddColumn(2, 10, 0);
    ph.AddColumn(3, 8, 0);
    ph.AddColumn(4, 15, 2);
    ph.AddColumn(5, 11, 2);
    ph.AddColumn(6, 11, 2);
    // Columns 11 to 16 repeat the widths of item columns 1 to 6 for their headings; 41 to 45 hold
    // the recap amounts and 46 to 50 their headings.
    ph.SetColumn(11, 4, 24, 1);
    ph.AddColumn(12, 10, 1);
    ph.AddColumn(13, 8, 1);
    ph.AddColumn(14, 15, 1);
    ph.AddColumn(15, 11, 1);
    ph.AddColumn(16, 11, 1);
    ph.SetColumn(22, 0, 62, 1);
    ph.SetColumn(23, 42, 46, 2);
    ph.SetColumn(25, 2, 4, 0);
    ph.AddColumn(26, 50, 0);
    ph.SetColumn(41, 14, 14, 2);
    for (int c = 42; c <= 45; ++c)
        ph.AddColumn(c, 14, 2);
    ph.SetColumn(46, 14, 14, 1);
    for (int c = 47; c <= 50; ++c)
        ph.AddColumn(c, 14, 1);
    ph.SetHeadingColumns(1, 6);

    // All per-run state is reset so that a second call on the same object starts clean.
    for (Money &s : m_sums)
        s = Money();
    m_pageCounter = 0;
    m_firstPage = true;
    m_newClient = false;
    m_cltId = -1;

    // Client ids start at 0 (an item without a client): -1 is "none yet".
    for (const db::Row &item : dm.OpenSummaryArQry(cltId)) {
        const int id = item.id(QStringLiteral("CltId"));
        if (id != m_cltId) {
            if (m_cltId >= 0)
                closeClient();
            m_newClient = true;
        }
        m_cltId = id;
        m_cltName = item.text(QStringLiteral("CltName"));
        // A page starts for the first item, for each new client, or when NeedNewPage(10) says the
        // page is too full.
        if (m_firstPage || m_newClient || ph.NeedNewPage(10))
            pageTop();
        itemLine(item);
        // The recap sums the unconverted bucket columns, not the Cvt twins.
        m_sums[0] += item.money(QStringLiteral("Current"));
        m_sums[1] += item.money(QStringLiteral("Days31to60"));
        m_sums[2] += item.money(QStringLiteral("Days61to90"));
        m_sums[3] += item.money(QStringLiteral("Days91Plus"));
    }
    // With no items at all, no page is printed before EndReport.
    if (m_cltId >= 0)
        closeClient();
    prn.EndReport();
    m_ph = nullptr;
    m_dm = nullptr;
    m_prn = nullptr;
}

void TArStatements::pageTop()
{
    TPrintObject &prn = *m_prn;
    TPrintHelper &ph = *m_ph;
    // The counter is only reset in PrintStatements, so page numbers run on across clients.
    ++m_pageCounter;
    if (!m_firstPage)
        prn.NewPage();
    m_firstPage = false;
    m_newClient = false;
    prn.SetYPosition(0.5);
    prn.SaveCurrentFont();
    TLetterhead head(prn, ph);
    const double clientTop = 1.9;
    prn.SetFont(FontName, 14, fsBold);
    // The smallest left edge of the centred company lines is where the logo has to stop.
    double headingLeft = head.Centred(22, m_ctx.coName.toUpper());
    prn.NextLine();
    prn.NextHalfLine();
    prn.SetFont(FontName, 12, fsBold);
    for (const QString &addr : m_ctx.addr) {
        const QString line = addr.toUpper() + QLatin1Char(' ');
        headingLeft = std::min(headingLeft, head.Centred(22, line));
        prn.NextLine();
    }
    m_logo.Draw(prn, 22, headingLeft, clientTop);

    prn.SetYPosition(clientTop);
    prn.SetFont(FontName, 10, fsBold);
    head.AtLeft(25, QStringLiteral("To:"));
    // An item without a found client (id 0 or a deleted client) prints only the name carried on
    // the item; blank address lines are skipped.
    if (const std::optional<Record> client = m_dm->FindClient(m_cltId)) {
        head.AtLeft(26, client->text(QStringLiteral("CltName")));
        prn.NextLine();
        for (int i = 1; i <= 5; ++i) {
            const QString line = client->text(QStringLiteral("Addr%1").arg(i));
            if (!line.trimmed().isEmpty()) {
                head.AtLeft(26, line);
                prn.NextLine();
            }
        }
    } else {
        head.AtLeft(26, m_cltName);
        prn.NextLine();
    }
    const double clientEnd = prn.GetYPosition();

    // The title block against the right edge, clear of the blocks beside it.
    const double right = prn.GetColumnRight(23);
    prn.SetYPosition(0.5);
    // The title size is chosen from 18, 16, 14 and 12 pt to fit left of `right`, then printed at
    // that edge.
    head.FitTitle(right, m_captions[Title].trimmed(), FontName, fsBold, {18, 16, 14, 12});
    head.AtRight(right, m_captions[Title].trimmed());
    prn.NextLine();
    prn.SetFont(FontName, 10, fsBold);
    prn.NextLine();
    const auto titleLine = [&](const QString &text) {
        head.AtRight(right, text);
        prn.NextLine();
        prn.NextHalfLine();
    };
    titleLine(dateText(m_agingDate) + QLatin1Char(' '));
    titleLine(QStringLiteral(" %1 %2").arg(m_captions[Page]).arg(m_pageCounter));
    if (!m_ctx.phoneNo.trimmed().isEmpty())
        titleLine(m_captions[Phone] + QLatin1Char(' ') + m_ctx.phoneNo + QLatin1Char(' '));
    prn.SetFont(FontName, 10, fsBold);
    // The headings start below whichever of the client block and the title block ends lower.
    prn.SetYPosition(std::max(clientEnd, prn.GetYPosition()));

    prn.NextLine();
    prn.NextLine();
    prn.SetFont(FontName, 10, fsBold);
    for (int i = 0; i < 6; ++i)
        ph.WriteColumn(11 + i, m_captions[Item1 + i]);
    prn.NextLine();
    ph.LineUnderEachColumn(11, 16, 2);
    prn.NextHalfLine();
    prn.RestoreCurrentFont();
}

void TArStatements::itemLine(const db::Row &item)
{
    TPrintObject &prn = *m_prn;
    TPrintHelper &ph = *m_ph;
    prn.SaveCurrentFont();
    prn.SetFont(FontName, 10, {});
    ph.WriteColumn(1, item.text(QStringLiteral("DocNo")));
    ph.WriteColumn(2, dateText(item.date(QStringLiteral("TransDate"))));
    ph.WriteColumn(3, item.text(QStringLiteral("TypeTransDescr")));
    ph.WriteAmount(4, item.money(QStringLiteral("Amt")));
    ph.WriteAmount(5, item.money(QStringLiteral("Balance")));
    ph.WriteInteger(6, item.integer(QStringLiteral("NoDays")));
    prn.NextLine();
    prn.RestoreCurrentFont();
}

void TArStatements::closeClient()
{
    TPrintObject &prn = *m_prn;
    TPrintHelper &ph = *m_ph;
    // A client's total and recap can start a page of their own when the last page has no room.
    if (m_firstPage || ph.NeedNewPage(10))
        pageTop();
    prn.SaveCurrentFont();
    prn.SetFont(FontName, 10, {});
    ph.LineAcrossColumns(5, 5, 2);
    prn.NextHalfLine();
    // Each balance lies in exactly one bucket, so the four sums add up to the client's balance.
    ph.WriteAmount(5, m_sums[0] + m_sums[1] + m_sums[2] + m_sums[3]);
    prn.NextLine();

    // The recap sits at a fixed height near the page bottom (10.0 against a 10.5 margin), wherever
    // the items ended.
    prn.SetYPosition(10.0);
    ph.LineAcrossColumns(1, 6, 2);
    prn.NextHalfLine();
    prn.SetFont(FontName, 10, fsBold);
    ph.WriteColumn(1, m_captions[Recap]);
    // The five captions R1 to RTotal head recap columns 46 to 50.
    for (int i = 0; i < 5; ++i)
        ph.WriteColumn(46 + i, m_captions[R1 + i]);
    prn.NextLine();
    ph.LineUnderEachColumn(46, 50, 2);
    prn.NextHalfLine();
    prn.SetFont(FontName, 10, {});
    for (int i = 0; i < 4; ++i)
        ph.WriteAmount(41 + i, m_sums[i]);
    ph.WriteAmount(45, m_sums[0] + m_sums[1] + m_sums[2] + m_sums[3]);
    prn.RestoreCurrentFont();
    // The sums are cleared so that the next client's recap starts from zero.
    for (Money &s : m_sums)
        s = Money();
}
