/*
 * Lays a banded report's bands out onto TPrintObject pages. Run walks the rows: it watches the
 * group keys for changes, prints the footers and headers of the groups that close and open, then
 * the detail, and last the summary. Each band goes through printBand, which prepares its texts
 * (wrapped, clipped or shrunk), measures its height, breaks the page when it doesn't fit, and
 * draws it whole or split across pages. The methods share the pen position m_y, the page number,
 * the current row, the count of open groups (whose headers may repeat on a new page), whether the
 * page has body content yet, and running sums kept in the elements themselves.
 */
#include "platform/report/BandLayout.h"

#include "platform/core/DateEntry.h"
#include "platform/report/WordWrap.h"
#include "platform/core/NumberMask.h"

#include <QLocale>
#include <QRegularExpression>
#include <cmath>

namespace {
// Returned as the current row when the report has no rows, so a context can still be built.
const Record &emptyRow()
{
    static const Record r;
    return r;
}

// Tolerance for position comparisons, so rounding in summed heights neither pushes a band that
// exactly fits onto the next page nor drops a line that exactly fits.
constexpr double Eps = 1e-9;

// The lines of a text as typed: broken at CR LF, LF or CR. Most texts are a
// line: they are taken whole, without a pattern match.
QStringList linesOf(const QString &text)
{
    if (!text.contains(QLatin1Char('\n')) && !text.contains(QLatin1Char('\r')))
        return {text};
    // CR LF comes first in the alternation, so "a\r\nb" splits into two lines, not three.
    static const QRegularExpression breaks(QStringLiteral("\r\n|\n|\r"));
    return text.split(breaks);
}
} // namespace

// totalPages feeds "page N of M" fields, and printedAt feeds the date and time fields.
TBandLayout::TBandLayout(TBandedReport &report, TPrintObject &prn, int totalPages, QDateTime printedAt)
    : m_r(report), m_prn(prn), m_total(totalPages), m_printedAt(std::move(printedAt))
{
}

// m_rowIndex is -1 before the first row and is clamped into range, so bands printed before any row
// (title, page header) see row 0. With no rows they see an empty record.
const Record &TBandLayout::currentRow() const
{
    const int rows = m_r.RowCount();
    if (rows == 0)
        return emptyRow();
    return m_r.rowAt(std::clamp(m_rowIndex, 0, rows - 1));
}

// detailOnPage is passed in, not read, because printBand counts a detail band that is still being
// printed.
TReportContext TBandLayout::context(int detailOnPage) const
{
    TReportContext c(currentRow());
    c.rowIndex = m_r.RowCount() == 0 ? -1 : std::max(m_rowIndex, 0);
    c.pageNumber = m_page;
    c.pageCount = m_total;
    c.detailOnPage = detailOnPage;
    c.printedAt = m_printedAt;
    return c;
}

// Visits the elements of every top-level band and, recursively, of its children, then of each
// group's header and footer. Absent bands are skipped.
template<typename F> void TBandLayout::forEachElement(F f)
{
    std::function<void(TReportBand *)> visit = [&](TReportBand *b) {
        if (!b)
            return;
        for (TReportElement &e : b->elements)
            f(e);
        for (auto &child : b->children)
            visit(child.get());
    };
    for (auto &b : m_r.m_bands)
        visit(b.get());
    for (auto &g : m_r.m_groups) {
        visit(g->header.get());
        visit(g->footer.get());
    }
}

void TBandLayout::resetSums()
{
    forEachElement([](TReportElement &e) {
        e.moneyTotal = Money();
        e.realTotal = 0;
    });
}

// Adds the current row's value to each Sum element in any band, taking money when it is set and
// the real value otherwise.
void TBandLayout::addToSums()
{
    const TReportContext c = context(m_detailOnPage);
    forEachElement([&](TReportElement &e) {
        if (e.kind != TReportElement::Sum)
            return;
        if (e.money)
            e.moneyTotal += e.money(c);
        else if (e.real)
            e.realTotal += e.real(c);
    });
}

void TBandLayout::Run()
{
    const double pageHeight = m_r.PageHeight();
    m_top = m_r.MarginTop;
    m_bottom = pageHeight - m_r.MarginBottom;
    // The body stops above the page footer, which finishPage writes below it. For example, a page
    // 11 high with a bottom margin of 0.5 and a footer of 0.75 gives a body bottom of 9.75.
    if (m_r.HasBand(TBandType::PageFooter))
        m_bottom -= m_r.Band(TBandType::PageFooter).height;
    // The printer gets the page's own margins, not the body's, so the footer can still be drawn
    // below m_bottom.
    m_prn.SetMargins(m_r.MarginTop, pageHeight - m_r.MarginBottom, m_r.MarginLeft, m_r.PageWidth() - m_r.MarginRight);
    m_prn.SetDetailTopBottom(m_top, m_bottom);
    resetSums();
    m_page = 1;
    m_y = m_top;
    m_rowIndex = -1;
    startPage();

    const int rows = m_r.RowCount();
    const int groups = int(m_r.m_groups.size());
    // keys holds the previous row's group keys; their starting empty strings are never compared,
    // since comparison starts at the second row.
    QStringList keys(groups);
    for (int i = 0; i < rows; ++i) {
        m_rowIndex = i;
        const TReportContext c = context(m_detailOnPage);
        QStringList now;
        for (const auto &g : m_r.m_groups)
            now << (g->key ? g->key(c) : QString());
        // level ends as the first group whose key changed, and every inner group counts as changed
        // too. For example, with keys [A,X] and now [A,Y], level is 1: group 1's footer prints,
        // then its header.
        int level = 0;
        if (i > 0) {
            while (level < groups && now[level] == keys[level])
                ++level;
            // Footers of the groups that end, innermost first, seeing the
            // last row of the group.
            m_rowIndex = i - 1;
            for (int g = groups - 1; g >= level; --g) {
                // The group stays counted as open while its footer prints, so a page break inside
                // the footer repeats this group's header.
                m_open = g + 1;
                printBand(m_r.m_groups[size_t(g)]->footer.get(), Role::Body);
                m_open = g;
            }
            m_rowIndex = i;
        }
        keys = now;
        for (int g = level; g < groups; ++g) {
            TReportGroup &group = *m_r.m_groups[size_t(g)];
            m_open = g;
            // The break happens only once the page has body content, so the first group doesn't
            // leave a page empty.
            if (group.forceNewPage && m_body)
                newPage();
            printBand(group.header.get(), Role::Body);
            m_open = g + 1;
        }
        // When there is no detail band, printBand(nullptr) returns at once, but group bands still
        // print for each row.
        printBand(m_r.HasBand(TBandType::Detail) ? &m_r.Band(TBandType::Detail) : nullptr, Role::Detail);
    }
    // With no rows, no group footers print at all.
    if (rows > 0) {
        m_rowIndex = rows - 1;
        for (int g = groups - 1; g >= 0; --g) {
            m_open = g + 1;
            printBand(m_r.m_groups[size_t(g)]->footer.get(), Role::Body);
            m_open = g;
        }
    }
    if (m_r.HasBand(TBandType::Summary))
        printBand(&m_r.Band(TBandType::Summary), Role::Body);
    finishPage(true);
}

// Order on each page: the page header (skipped on page 1 unless PrintFirstPageHeader is set), the
// title (page 1 only), the column header, then the repeating headers of the open groups, outermost
// first.
void TBandLayout::startPage()
{
    if (m_r.HasBand(TBandType::PageHeader) && (m_page > 1 || m_r.PrintFirstPageHeader))
        printBand(&m_r.Band(TBandType::PageHeader), Role::PageStart);
    if (m_page == 1 && m_r.HasBand(TBandType::Title))
        printBand(&m_r.Band(TBandType::Title), Role::PageStart);
    if (m_r.HasBand(TBandType::ColumnHeader))
        printBand(&m_r.Band(TBandType::ColumnHeader), Role::PageStart);
    for (int g = 0; g < m_open; ++g) {
        TReportGroup &group = *m_r.m_groups[size_t(g)];
        if (group.repeatHeader)
            printBand(group.header.get(), Role::PageStart);
    }
    // m_bodyTop is used by printBand to judge whether a band would fit on a fresh page.
    m_bodyTop = m_y;
}

// Writes the footer at a fixed place above the bottom margin, whatever m_y is, and restores m_y
// afterwards.
void TBandLayout::finishPage(bool last)
{
    if (!m_r.HasBand(TBandType::PageFooter) || (last && !m_r.PrintLastPageFooter))
        return;
    TReportBand &footer = m_r.Band(TBandType::PageFooter);
    const double saved = m_y;
    m_y = m_r.PageHeight() - m_r.MarginBottom - footer.height;
    printBand(&footer, Role::PageStart);
    m_y = saved;
}

// The old page's footer is written before the break; after it, the per-page state is reset and the
// page-start bands are printed.
void TBandLayout::newPage()
{
    finishPage(false);
    m_prn.NewPage();
    ++m_page;
    m_y = m_top;
    m_body = false;
    m_detailOnPage = 0;
    startPage();
}

// Skips SetFont when the font is already current.
void TBandLayout::setFont(const TPrintFont &font)
{
    if (!(m_prn.CurrentFont() == font))
        m_prn.SetFont(font);
}

// System fields put e.text in front of their value. For example, PageNumberOfTotal with text "Page
// " on page 2 of 5 gives "Page 2 of 5". A Sum with no mask uses a default two-decimal mask.
QString TBandLayout::textOf(TReportElement &e, const TReportContext &c) const
{
    switch (e.kind) {
    case TReportElement::Label:
        return e.text;
    case TReportElement::Field:
        return e.expr ? e.expr(c) : QString();
    case TReportElement::Sum: {
        const QString mask = e.mask.isEmpty() ? QStringLiteral("##,###,##0.00") : e.mask;
        return e.money ? FormatMoneyMask(e.moneyTotal, mask) : FormatRealMask(e.realTotal, mask);
    }
    case TReportElement::System: {
        switch (e.sys) {
        case TSysData::Date:
            return e.text + dateentry::toText(c.printedAt.date(), QStringLiteral("dd-MMM-yyyy"));
        case TSysData::Time:
            return e.text + c.printedAt.time().toString(QStringLiteral("HH:mm"));
        case TSysData::DateTime:
            return e.text + dateentry::toText(c.printedAt.date(), QStringLiteral("dd-MMM-yyyy")) + QLatin1Char(' ')
                   + c.printedAt.time().toString(QStringLiteral("HH:mm"));
        case TSysData::PageNumber:
            return e.text + QString::number(c.pageNumber);
        case TSysData::PageNumberOfTotal:
            return e.text + QString::number(c.pageNumber) + QStringLiteral(" of ") + QString::number(c.pageCount);
        case TSysData::ReportTitle:
            return e.text + m_r.Title;
        }
        return e.text;
    }
    case TReportElement::Line:
    case TReportElement::Box:
        break;
    }
    return QString();
}

// Chops one character at a time (two for a surrogate pair, so a pair is never split) until the
// trimmed text plus an ellipsis fits. If nothing fits, it returns an empty string.
QString TBandLayout::fitted(const QString &text, double width) const
{
    if (m_prn.GetTextWidth(text) <= width)
        return text;
    const QString ellipsis(QChar(0x2026));
    QString cut = text;
    while (!cut.isEmpty() && m_prn.GetTextWidth(cut.trimmed() + ellipsis) > width)
        cut.chop(cut.size() > 1 && cut.at(cut.size() - 1).isLowSurrogate() ? 2 : 1);
    return cut.isEmpty() ? QString() : cut.trimmed() + ellipsis;
}

std::vector<TBandLayout::Prepared> TBandLayout::prepare(TReportBand &band, const TReportContext &c)
{
    std::vector<Prepared> out;
    out.reserve(band.elements.size());
    for (TReportElement &e : band.elements) {
        if (e.printIf && !e.printIf(c))
            continue;
        // The font falls back from the element to the band to the report. Lines and boxes get no
        // lines and a line height of 0.
        Prepared p{&e, e.font.value_or(band.font.value_or(m_r.Font)), {}, 0};
        if (e.kind != TReportElement::Line && e.kind != TReportElement::Box) {
            QString text = textOf(e, c);
            if (e.onPrint)
                text = e.onPrint(text);
            setFont(p.font);
            p.lineHeight = m_prn.GetLineHeight();
            if (e.wordWrap)
                p.lines = WrapText(text, e.width, [this](const QString &s) { return m_prn.GetTextWidth(s); });
            else
                p.lines = linesOf(text);
            // A data text that neither wraps nor fits its field is cut at the
            // field's edge, as a report designer clips it, and says so with
            // an ellipsis: it never runs into the field beside it. Figures
            // (right-aligned) are never cut.
            if (e.kind == TReportElement::Field && !e.wordWrap && e.align != TAlign::Right)
                for (QString &line : p.lines)
                    line = fitted(line, e.width);
            // A figure (or a text set right like one) wider than its field
            // less a blank is written smaller instead, on the line's foot:
            // fields stand edge to edge, and the blank keeps it apart from
            // the text that ends where its field begins.
            if (!e.wordWrap && e.align == TAlign::Right
                && (e.kind == TReportElement::Field || e.kind == TReportElement::Sum
                    || e.kind == TReportElement::Label)) {
                // room is the field's width less one blank. The smallest size that fits any of the
                // lines wins, and drop (the old line height less the new) lowers the text so it
                // sits on the original line's foot.
                const double room = e.width - m_prn.GetTextWidth(QStringLiteral(" "));
                int size = p.font.size;
                for (const QString &line : p.lines)
                    if (m_prn.GetTextWidth(line) > room)
                        size = std::min(size, m_prn.FontSizeToFit(line, room));
                if (size < p.font.size) {
                    p.font.size = size;
                    setFont(p.font);
                    p.drop = p.lineHeight - m_prn.GetLineHeight();
                }
            }
            if (!e.stretch) {
                // A non-stretching element keeps as many lines as its height holds, at least one.
                // For example, a height of 0.6 and a line height of 0.2 give 3 lines, where Eps
                // absorbs a quotient such as 2.9999.
                const int fit = std::max(1, int(std::floor(e.height / p.lineHeight + Eps)));
                p.lines = p.lines.mid(0, fit);
            }
        }
        out.push_back(std::move(p));
    }
    clearCentredTexts(out);
    return out;
}

// A centred one-line text (a company name over the page) that would run
// into a text beside it on its line is written smaller, still centred.
void TBandLayout::clearCentredTexts(std::vector<Prepared> &prep)
{
    // Finds the horizontal span of a prepared text from its widest line and its alignment, and
    // returns false for text of no width. It changes the printer's current font.
    const auto extent = [this](const Prepared &p, double *left, double *right) {
        const TReportElement &e = *p.element;
        setFont(p.font);
        double widest = 0;
        for (const QString &line : p.lines)
            widest = std::max(widest, m_prn.GetTextWidth(line));
        *left = e.align == TAlign::Right ? e.left + e.width - widest
                : e.align == TAlign::Center ? e.left + (e.width - widest) / 2 : e.left;
        *right = *left + widest;
        return widest > 0;
    };
    for (Prepared &p : prep) {
        const TReportElement &e = *p.element;
        // Only a single, non-empty, centred line that neither wraps nor stretches is a candidate.
        if (e.align != TAlign::Center || e.wordWrap || e.stretch || p.lines.size() != 1 || p.lines.first().isEmpty())
            continue;
        const double centre = e.left + e.width / 2;
        double half = e.width / 2;
        for (const Prepared &q : prep) {
            const TReportElement &o = *q.element;
            if (&q == &p || q.lines.isEmpty() || o.kind == TReportElement::Line || o.kind == TReportElement::Box)
                continue;
            const double top = std::max(e.top, o.top);
            const double bottom = std::min(e.top + p.lineHeight, o.top + q.lineHeight * double(q.lines.size()));
            double left = 0, right = 0;
            // Two texts count as sharing a line only when they overlap vertically by more than a
            // quarter of the smaller line height.
            if (bottom - top <= 0.25 * std::min(p.lineHeight, q.lineHeight) || !extent(q, &left, &right))
                continue;
            constexpr double kGap = 0.1;
            // Half the allowed width shrinks to the distance from the centre to the nearest
            // neighbour edge, less a 0.1 gap; a neighbour that straddles the centre is ignored.
            // For example, with the centre at 4.0 and a neighbour ending at 2.5, half becomes 1.4,
            // so the text must fit in 2.8.
            if (right <= centre)
                half = std::min(half, centre - right - kGap);
            else if (left >= centre)
                half = std::min(half, left - centre - kGap);
        }
        setFont(p.font);
        if (half <= 0 || m_prn.GetTextWidth(p.lines.first()) <= 2 * half)
            continue;
        const int size = m_prn.FontSizeToFit(p.lines.first(), 2 * half);
        if (size < p.font.size) {
            p.font.size = size;
            setFont(p.font);
            p.drop = p.lineHeight - m_prn.GetLineHeight();
        }
    }
}

// The band grows by the most any stretching element overruns its own height. For example, a band
// of 0.3 whose memo is 0.2 high but holds 5 lines of 0.18 grows by 0.7, to 1.0.
double TBandLayout::heightOf(const TReportBand &band, const std::vector<Prepared> &prep) const
{
    double grow = 0;
    for (const Prepared &p : prep) {
        if (!p.element->stretch)
            continue;
        const double own = std::max(p.element->height, p.lineHeight);
        grow = std::max(grow, p.lines.size() * p.lineHeight - own);
    }
    return band.height + grow;
}

void TBandLayout::printBand(TReportBand *band, Role role)
{
    if (!band)
        return;
    // A detail band counts itself, so its context sees 1 for the first detail on a page.
    auto detailCount = [&] { return role == Role::Detail ? m_detailOnPage + 1 : m_detailOnPage; };
    if (band->printIf && !band->printIf(context(detailCount())))
        return;
    std::vector<Prepared> prep = prepare(*band, context(detailCount()));
    double height = heightOf(*band, prep);
    const bool stretches = std::any_of(prep.begin(), prep.end(), [](const Prepared &p) { return p.element->stretch; });

    // Only body bands break the page, and only once the page holds body content, so a band taller
    // than a page still prints instead of pushing out empty pages.
    if (role != Role::PageStart && m_y + height > m_bottom + Eps && m_body) {
        const bool fitsOnAFreshPage = height <= m_bottom - m_bodyTop + Eps;
        // A non-stretching band moves whole. A stretching band moves when keepTogether is set and
        // it fits a fresh page, or when even its fixed height doesn't fit; otherwise it splits.
        // After the break it is prepared again, because the page number and detail count have
        // changed.
        if (!stretches || (band->keepTogether && fitsOnAFreshPage) || m_y + band->height > m_bottom + Eps) {
            newPage();
            prep = prepare(*band, context(detailCount()));
            height = heightOf(*band, prep);
        }
    }
    if (role == Role::Detail) {
        // A row counts in the totals of the page it prints on.
        addToSums();
        if (std::any_of(prep.begin(), prep.end(), [](const Prepared &p) { return p.element->kind == TReportElement::Sum; }))
            prep = prepare(*band, context(detailCount()));
    }
    // Page-start bands are never split.
    if (role == Role::PageStart || !stretches || m_y + height <= m_bottom + Eps) {
        drawWhole(*band, prep, m_y);
        m_y += height;
    } else {
        drawSplit(*band, prep);
    }
    if (role == Role::Detail)
        ++m_detailOnPage;
    if (role != Role::PageStart)
        m_body = true;
    // Sums marked resetAfterPrint start again from zero after the band that shows them.
    for (const Prepared &p : prep) {
        if (p.element->kind == TReportElement::Sum && p.element->resetAfterPrint) {
            p.element->moneyTotal = Money();
            p.element->realTotal = 0;
        }
    }
    // Children print after their parent. Under a page-start band they stay page-start; otherwise
    // they are body bands, so a detail's children don't count as details.
    for (auto &child : band->children)
        printBand(child.get(), role == Role::PageStart ? Role::PageStart : Role::Body);
}

void TBandLayout::drawElement(const Prepared &p, double bandTop, int firstLine, int lineCount, double lineTop)
{
    const TReportElement &e = *p.element;
    // Element positions are relative to the left margin and the band's top. A Line is horizontal
    // at the element's top; a Box draws its four edges.
    const double left = m_r.MarginLeft + e.left;
    if (e.kind == TReportElement::Line) {
        m_prn.DrawLine(e.lineWidth, left, bandTop + e.top, left + e.width, bandTop + e.top);
        return;
    }
    if (e.kind == TReportElement::Box) {
        const double t = bandTop + e.top, b = t + e.height;
        m_prn.DrawLine(e.lineWidth, left, t, left + e.width, t);
        m_prn.DrawLine(e.lineWidth, left + e.width, t, left + e.width, b);
        m_prn.DrawLine(e.lineWidth, left, b, left + e.width, b);
        m_prn.DrawLine(e.lineWidth, left, t, left, b);
        return;
    }
    setFont(p.font);
    for (int k = 0; k < lineCount; ++k) {
        const QString &line = p.lines.at(firstLine + k);
        if (line.isEmpty())
            continue;
        double x = left;
        if (e.align == TAlign::Right)
            x = left + e.width - m_prn.GetTextWidth(line);
        else if (e.align == TAlign::Center)
            x = left + (e.width - m_prn.GetTextWidth(line)) / 2;
        // x is kept at or above 0, and drop lowers a shrunk text onto its original line's foot.
        m_prn.WriteLine(line, std::max(x, 0.0), lineTop + k * p.lineHeight + p.drop);
    }
}

void TBandLayout::drawWhole(const TReportBand &, const std::vector<Prepared> &prep, double top)
{
    for (const Prepared &p : prep)
        drawElement(p, top, 0, int(p.lines.size()), top + p.element->top);
}

// A band taller than the room left: its fixed elements print here, its
// memos fill the page line by line and carry on at the top of the next.
void TBandLayout::drawSplit(const TReportBand &band, const std::vector<Prepared> &prep)
{
    // next[i] is the next unprinted line of each element. The first slice draws the fixed elements
    // and starts each memo at its own top; each later slice starts at the top of the new page's
    // body.
    std::vector<int> next(prep.size(), 0);
    double sliceTop = m_y;
    bool first = true;
    while (true) {
        double extent = first ? band.height : 0;
        bool remaining = false;
        for (size_t i = 0; i < prep.size(); ++i) {
            const Prepared &p = prep[i];
            if (!p.element->stretch) {
                if (first)
                    drawElement(p, sliceTop, 0, int(p.lines.size()), sliceTop + p.element->top);
                continue;
            }
            const double start = first ? p.element->top : 0;
            const int left = int(p.lines.size()) - next[i];
            // For example, with m_bottom 10, a slice top of 9.2, a start of 0.1 and a line height
            // of 0.2, fit is 3. On later pages at least one line prints, so the loop always moves
            // on.
            int fit = int(std::floor((m_bottom - sliceTop - start) / p.lineHeight + Eps));
            fit = std::clamp(fit, first ? 0 : 1, left);
            drawElement(p, sliceTop, next[i], fit, sliceTop + start);
            next[i] += fit;
            extent = std::max(extent, start + fit * p.lineHeight);
            if (next[i] < int(p.lines.size()))
                remaining = true;
        }
        if (!remaining) {
            // m_y ends below the deepest memo line of the last slice, or below the band's own
            // height if it ended on the first slice.
            m_y = sliceTop + extent;
            return;
        }
        m_body = true;
        newPage();
        sliceTop = m_y;
        first = false;
    }
}
