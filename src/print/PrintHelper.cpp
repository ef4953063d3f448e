/*
 * Lays out code-drawn report pages on a TPrintObject: page presets and margins, a body font and a
 * bold heading font, up to 50 columns measured in widths of "X", multi-line column headings, rules
 * and cell writers, all passed on to the engine. The constructor begins the report, so margins,
 * fonts and columns are set afterwards. Columns live in m_columns at index minus one, and
 * SetColumn, AddColumn and SetColumnGap measure with the font current at the call, so the body
 * font comes first. WriteAmount uses a formatter shared by all helpers, which SetAmountFormatter
 * can replace.
 */
#include "print/PrintHelper.h"

#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"
#include "platform/print/PrintObject.h"
#include "platform/report/WordWrap.h"

#include <QDateTime>
#include <QLocale>

#include <algorithm>

namespace {
TPrintHelper::AmountFormatter &amountFormatter()
{
    // A function-local static, created on first use and shared by every TPrintHelper; it stays
    // empty until a report installs one.
    static TPrintHelper::AmountFormatter f;
    return f;
}
} // namespace

TPrintHelper::AmountFormatter TPrintHelper::SetAmountFormatter(AmountFormatter formatter)
{
    // The previous formatter is returned so that a caller can put it back when it is done.
    AmountFormatter old = std::move(amountFormatter());
    amountFormatter() = std::move(formatter);
    return old;
}

QString TPrintHelper::AmountText(Money amount)
{
    // An installed formatter replaces the default entirely, rounding included; by default 1234.5
    // becomes "1,234.50" where the region groups with commas and uses a point.
    if (amountFormatter())
        return amountFormatter()(amount);
    return FormatMoneyMask(RoundCurrency(amount), QStringLiteral("###,###,##0.00"));
}

TPrintHelper::TPrintHelper(TPrintObject *printer) : m_prn(printer)
{
    // m_prn must be non-null; the report begins here, before any page setup.
    m_prn->BeginReport();
}

void TPrintHelper::SetPortraitPage()
{
    // Bottom and right are edges measured from the top and the left of the page in inches (10.5
    // and 8.25 here), not margin widths.
    SetMargins(0.25, 10.5, 0.25, 8.25);
    // The body begins below the page headings (company, title, date and
    // page number take the top 0.65 in), as on a landscape page.
    SetDetailArea(0.65, 10.5);
}

void TPrintHelper::SetLandscapePage()
{
    // The portrait values with the axes swapped: the bottom edge at 8.25 in, the right at 10.75
    // in.
    SetMargins(0.25, 8.25, 0.25, 10.75);
    SetDetailArea(0.65, 8.25);
}

void TPrintHelper::SetMargins(double top, double bottom, double left, double right)
{
    // Kept here because column positions (m_left) and page headings (m_top) are computed from them
    // without asking the engine.
    m_top = top;
    m_bottom = bottom;
    m_left = left;
    m_right = right;
    m_prn->SetMargins(top, bottom, left, right);
}

void TPrintHelper::SetDetailArea(double top, double bottom)
{
    m_detailTop = top;
    m_detailBottom = bottom;
    m_prn->SetDetailTopBottom(top, bottom);
}

void TPrintHelper::SetBodyFont(const QString &name, int size, TFontStyles style)
{
    // The heading font is the body's face and size in bold, so headings line up with the cells
    // below them.
    m_body = TPrintFont{name, size, style};
    m_heading = TPrintFont{name, size, style | fsBold};
    m_prn->SetFont(m_body);
}

void TPrintHelper::SetColumnGap(double chars)
{
    // Converts a count of characters to inches: 2 characters with an "X" 0.1 in wide give a 0.2 in
    // gap.
    m_gap = chars * m_prn->GetTextWidth(QStringLiteral("X"));
}

void TPrintHelper::SetPageHeadings(const QString &line1Text, const QString &line1Font, int line1Size,
                                   TFontStyles line1Style, const QString &line2Text, const QString &line2Font,
                                   int line2Size, TFontStyles line2Style)
{
    // The page headings start 0.1 in below the top margin.
    const double y = m_top + 0.1;
    m_prn->NameFromTitle(line2Text);
    m_prn->SetPageNumberInformation(QStringLiteral("Page %d"), 2, y, true, m_body.name, m_body.size, m_body.style);
    // The first line is centred between the date at the left and the page
    // number at the right: a long one is written smaller, never over them.
    m_prn->SaveCurrentFont();
    m_prn->SetFont(m_body);
    // The two sample strings stand for the widest date and the widest page number; the wider one
    // sets the room kept free on each side.
    const double side = std::max(m_prn->GetTextWidth(QStringLiteral("00-Www-0000 00:00")),
                                 m_prn->GetTextWidth(QStringLiteral("Page 0000 of 0000")));
    m_prn->SetFont(line1Font, line1Size, line1Style);
    // Page width less, on both sides, the left margin, that side text and a quarter inch: an 11 in
    // page with a 0.25 in margin and 2.0 in sides leaves 11 - 2 × 2.5 = 6.0 in. When no room is
    // left, the requested size is kept.
    const double room = m_prn->PageWidthInches() - 2 * (m_left + side + 0.25);
    const int size1 = room > 0 ? m_prn->FontSizeToFit(line1Text, room) : line1Size;
    m_prn->SetFont(line1Font, size1, line1Style);
    const double line1Height = m_prn->GetLineHeight();
    // The caller's current font is restored.
    m_prn->RestoreCurrentFont();
    m_prn->SetHeaderInformation(1, line1Text, y, 1, line1Font, size1, line1Style);
    m_prn->SetHeaderInformation(2, line2Text, y + line1Height, 1, line2Font, line2Size, line2Style);
    // The date and time go in header slot 3, and only when page numbers print and PrintDateTime is
    // set.
    if (m_prn->PrintPageNumbers && PrintDateTime) {
        const QDateTime now = QDateTime::currentDateTime();
        const QString stamp = dateentry::toText(now.date(), QStringLiteral("dd-MMM-yyyy")) + QLatin1Char(' ')
                              + now.time().toString(QStringLiteral("HH:mm"));
        m_prn->SetHeaderInformation(3, stamp, y, 0, m_body.name, m_body.size, m_body.style);
    }
}

void TPrintHelper::storeColumn(int index, double left, double width, int align, const std::array<QString, 5> &headings)
{
    // The index is assumed to be in 1..50, which both public callers check first.
    ColumnInfo &c = m_columns[size_t(index - 1)];
    c.align = align;
    m_prn->SetColumn(index, left, width);
    c.headings = headings;
    // Finds the last heading that is not blank. m_headingLines only grows, so one column with
    // three heading lines makes PrintColumnHeadings print three lines for every column; {"Amount",
    // "", "Due", "", ""} counts as 3.
    for (int line = 5; line >= 1; --line) {
        if (!headings[size_t(line - 1)].trimmed().isEmpty()) {
            m_headingLines = std::max(m_headingLines, line);
            break;
        }
    }
}

void TPrintHelper::SetColumn(int index, double posChars, double widthChars, int align, const QString &heading1,
                             const QString &heading2, const QString &heading3, const QString &heading4,
                             const QString &heading5)
{
    // Indexes outside 1..50 are ignored without a message; posChars counts from the left margin.
    if (index < 1 || index > 50)
        return;
    const double x = m_prn->GetTextWidth(QStringLiteral("X"));
    storeColumn(index, m_left + posChars * x, widthChars * x, align, {heading1, heading2, heading3, heading4, heading5});
}

void TPrintHelper::AddColumn(int index, double widthChars, int align, const QString &heading1,
                             const QString &heading2, const QString &heading3, const QString &heading4,
                             const QString &heading5)
{
    if (index < 1 || index > 50)
        return;
    const double x = m_prn->GetTextWidth(QStringLiteral("X"));
    // Each column starts at the engine's right edge of the one before it plus the gap, so columns
    // must be added in order, 1 first at the left margin.
    const double left = index == 1 ? m_left : m_prn->GetColumnRight(index - 1) + m_gap;
    storeColumn(index, left, widthChars * x, align, {heading1, heading2, heading3, heading4, heading5});
}

void TPrintHelper::SetHeadingColumns(int firstCol, int lastCol)
{
    m_firstHeading = firstCol;
    m_lastHeading = lastCol;
}

void TPrintHelper::PrintColumnHeadings()
{
    m_prn->SaveCurrentFont();
    m_prn->SetFont(m_heading);
    for (int line = 1; line <= m_headingLines; ++line) {
        // The range is clamped to 1..50. With the default 0..0 no heading is written, but NextLine
        // still runs once for each heading line. Headings are centred whatever the column's
        // alignment.
        for (int col = std::max(m_firstHeading, 1); col <= std::min(m_lastHeading, 50); ++col) {
            const QString &text = m_columns[size_t(col - 1)].headings[size_t(line - 1)];
            if (!text.isEmpty())
                m_prn->WriteColumnCenter(col, text, -2);
        }
        m_prn->NextLine();
    }
    m_prn->RestoreCurrentFont();
}

void TPrintHelper::LineUnderEachColumn(int fromCol, int toCol, int lineWidth)
{
    const double y = m_prn->GetYPosition();
    // Each column gets its own rule, so the gaps between columns stay open.
    for (int col = fromCol; col <= toCol; ++col)
        m_prn->DrawLine(lineWidth, m_prn->GetColumnLeft(col), y, m_prn->GetColumnRight(col), y);
}

double TPrintHelper::ruleOverTotalY() const
{
    return m_prn->GetYPosition() + m_prn->GetLineHeight() / 4;
}

void TPrintHelper::LineAcrossColumns(int fromCol, int toCol, int lineWidth)
{
    const double y = ruleOverTotalY();
    m_prn->DrawLine(lineWidth, m_prn->GetColumnLeft(fromCol), y, m_prn->GetColumnRight(toCol), y);
}

void TPrintHelper::LineOverEachColumn(int fromCol, int toCol, int lineWidth)
{
    const double y = ruleOverTotalY();
    for (int col = fromCol; col <= toCol; ++col)
        m_prn->DrawLine(lineWidth, m_prn->GetColumnLeft(col), y, m_prn->GetColumnRight(col), y);
}

bool TPrintHelper::NeedNewPage(int lines) const
{
    // Compares the count with the engine's LinesLeft for the current page.
    return lines > m_prn->LinesLeft();
}

bool TPrintHelper::NeedNewPageForBlock(int lines) const
{
    // Lines the report's first few must have, and its page at most.
    constexpr int kTallBlockStart = 5;
    // A block taller than the body can never fit, so only its first five lines are asked for; with
    // a line height of 0 no block counts as taller. A 9.85 in body at 0.17 in lines holds about
    // 57.9 lines, so a 70-line block asks for 5.
    const double lineHeight = m_prn->GetLineHeight();
    const bool tallerThanAPage =
        lineHeight > 0 && lines > (m_prn->DetailBottom() - m_prn->DetailTop()) / lineHeight;
    return NeedNewPage(tallerThanAPage ? kTallBlockStart : lines);
}

void TPrintHelper::KeepLineOnPage()
{
    // The whole line, not the rounded count of lines left: its foot must
    // stay above the foot of the body.
    if (m_prn->GetYPosition() + m_prn->GetLineHeight() <= m_prn->DetailBottom() + 1e-9)
        return;
    // The report's own page top, when installed, so that its headings print again; otherwise a
    // bare new page.
    if (m_pageTop)
        m_pageTop();
    else
        m_prn->NewPage();
}

void TPrintHelper::writeAt(int index, const QString &text, double y)
{
    // An alignment outside 0..2 writes nothing.
    switch (m_columns[size_t(index - 1)].align) {
    case 0:
        m_prn->WriteColumnLeft(index, text, y);
        break;
    case 1:
        m_prn->WriteColumnCenter(index, text, y);
        break;
    case 2:
        m_prn->WriteColumnRight(index, text, y);
        break;
    default:
        break;
    }
}

void TPrintHelper::WriteColumn(int index, const QString &text)
{
    if (index < 1 || index > 50)
        return;
    writeAt(index, text, -2);
}

void TPrintHelper::WriteFigure(int index, const QString &text)
{
    if (index < 1 || index > 50)
        return;
    // A left-aligned figure loses the 0.02 in inset that a left cell starts with; other alignments
    // use the full width.
    const double inset = m_columns[size_t(index - 1)].align == 0 ? 0.02 : 0;
    const double room = m_prn->GetColumnRight(index) - m_prn->GetColumnLeft(index) - inset;
    const TPrintFont font = m_prn->CurrentFont();
    const int size = m_prn->FontSizeToFit(text, room);
    // When the fitted size is the current size, the figure is written as a normal cell.
    if (size == font.size) {
        writeAt(index, text, -2);
        return;
    }
    // The smaller figure stands on the line's foot, as its neighbours do.
    const double y = m_prn->GetYPosition(), height = m_prn->GetLineHeight();
    m_prn->SaveCurrentFont();
    m_prn->SetFont(font.name, size, font.style);
    writeAt(index, text, y + height - m_prn->GetLineHeight());
    m_prn->SetYPosition(y);
    m_prn->RestoreCurrentFont();
}

void TPrintHelper::WriteLabelAndFigure(int labelColumn, const QString &label, int figureColumn, const QString &figure)
{
    if (labelColumn < 1 || labelColumn > 50 || figureColumn < 1 || figureColumn > 50)
        return;
    // Where WriteFigure puts the figure: right-aligned, at most as wide as
    // its column (a wider one is written smaller to fit).
    const double columnLeft = m_prn->GetColumnLeft(figureColumn);
    const double columnRight = m_prn->GetColumnRight(figureColumn);
    // For a right-aligned figure column from 3.0 to 4.0 in, a 0.6 in figure starts at 3.4; a 1.0
    // in label with a 0.2 in gap then starts at 2.2.
    const double figureLeft = m_columns[size_t(figureColumn - 1)].align == 2
                                  ? std::max(columnLeft, columnRight - m_prn->GetTextWidth(figure))
                                  : columnLeft;
    const double labelLeft = figureLeft - m_gap - m_prn->GetTextWidth(label);
    // The label column is used as it stands only when it is left-aligned and its 0.02 in inset
    // reaches no further than labelLeft; otherwise the label is placed at labelLeft, never left of
    // the margin, and an empty one is skipped.
    const bool fits = m_columns[size_t(labelColumn - 1)].align == 0
                      && m_prn->GetColumnLeft(labelColumn) + 0.02 <= labelLeft;
    if (fits)
        writeAt(labelColumn, label, -2);
    else if (!label.isEmpty())
        m_prn->WriteLine(label, std::max(m_left, labelLeft), -2);
    WriteFigure(figureColumn, figure);
}

QStringList TPrintHelper::WrapToWidth(const QString &text, double width) const
{
    QString plain = text;
    // CR LF and lone CR both become LF, so that WrapText sees only one kind of line break.
    plain.replace(QStringLiteral("\r\n"), QStringLiteral("\n")).replace(QLatin1Char('\r'), QLatin1Char('\n'));
    // A text that fits is kept as it is, blanks and all.
    if (!plain.contains(QLatin1Char('\n')) && m_prn->GetTextWidth(plain) <= width)
        return {plain};
    // Blanks in front indent every line of the text.
    qsizetype blanks = 0;
    while (blanks < plain.size() && plain.at(blanks) == QLatin1Char(' '))
        ++blanks;
    const QString indent = plain.left(blanks);
    // WrapText measures in pixels of the 96-dpi layout.
    QStringList lines = WrapText(plain.mid(blanks), (width - m_prn->GetTextWidth(indent)) * TPrintObject::ScreenDpi,
                                 [this](const QString &s) { return m_prn->GetTextWidth(s) * TPrintObject::ScreenDpi; });
    // Empty input still gives one empty line, so callers always get at least one line to write.
    if (lines.isEmpty())
        lines << QString();
    for (QString &line : lines)
        line.prepend(indent);
    return lines;
}

QStringList TPrintHelper::FitToColumn(int index, const QString &text) const
{
    // A left-aligned cell starts 0.02 in inside its column.
    return WrapToWidth(text, m_prn->GetColumnRight(index) - m_prn->GetColumnLeft(index) - 0.02);
}

void TPrintHelper::WriteAmount(int index, Money amount)
{
    WriteFigure(index, AmountText(amount));
}

void TPrintHelper::WriteDate(int index, const QDate &date)
{
    WriteColumn(index, dateentry::toText(date, dateentry::digitsFormat()));
}

double TPrintHelper::DateColumnChars(double chars) const
{
    // Every day, month and year at its full width, in the widest digit of
    // most faces; the page keeps positions in whole pixels of its 96-dpi
    // layout, so a pixel more on either side.
    QString widest = dateentry::digitsFormat();
    for (QChar &c : widest)
        if (c.isLetter())
            c = QLatin1Char('0');
    const double inset = 0.02, pixels = 2.0 / 96;
    // "dd/MM/yyyy" becomes "00/00/0000"; at 0.80 in with a 0.08 in "X", (0.80 + 0.02 + 0.0208) /
    // 0.08 ≈ 10.5, so a request of 10 returns 10.5.
    return std::max(chars, (m_prn->GetTextWidth(widest) + inset + pixels) / m_prn->GetTextWidth(QStringLiteral("X")));
}

void TPrintHelper::WriteInteger(int index, qint64 value)
{
    // Plain digits without grouping, written through WriteFigure so that a long number shrinks to
    // fit.
    WriteFigure(index, QString::number(value));
}
