#pragma once

#include "platform/core/Money.h"
#include "platform/print/PrintTypes.h"

#include <QDate>
#include <QString>
#include <array>
#include <functional>

class TPrintObject;

// The column-and-heading layer every code-drawn report lays its pages out
// with: page presets, a body and a heading font, up to 50 columns whose
// widths count characters ("X" in the font current when they are set),
// column headings of up to five lines, rules, page headings and cell
// writers. It draws nothing itself: everything goes through the engine.
//
// Creating it begins the report (page 1); destroy it after the engine's
// EndReport.
class TPrintHelper
{
public:
    explicit TPrintHelper(TPrintObject *printer);
    ~TPrintHelper() = default;
    TPrintHelper(const TPrintHelper &) = delete;
    TPrintHelper &operator=(const TPrintHelper &) = delete;

    // Whether SetPageHeadings adds the date/time line (reports without one
    // clear it right after creation).
    bool PrintDateTime = true;

    TPrintObject *Printer() const { return m_prn; }

    void SetPortraitPage();
    void SetLandscapePage();
    void SetMargins(double top, double bottom, double left, double right);
    void SetDetailArea(double top, double bottom);
    void SetBodyFont(const QString &name, int size, TFontStyles style = {});
    void SetColumnGap(double chars);
    // Line 1 is the company, line 2 the report's title, which also names the
    // job when the report has not named it (TPrintObject::NameFromTitle).
    void SetPageHeadings(const QString &line1Text, const QString &line1Font, int line1Size, TFontStyles line1Style,
                         const QString &line2Text, const QString &line2Font, int line2Size, TFontStyles line2Style);
    // Align: 0 left, 1 centre, 2 right.
    void SetColumn(int index, double posChars, double widthChars, int align, const QString &heading1 = {},
                   const QString &heading2 = {}, const QString &heading3 = {}, const QString &heading4 = {},
                   const QString &heading5 = {});
    void AddColumn(int index, double widthChars, int align, const QString &heading1 = {}, const QString &heading2 = {},
                   const QString &heading3 = {}, const QString &heading4 = {}, const QString &heading5 = {});
    void SetHeadingColumns(int firstCol, int lastCol);
    void PrintColumnHeadings();
    // Under the headings just written: on the foot of their line.
    void LineUnderEachColumn(int fromCol, int toCol, int lineWidth);
    // The rule over a total, across the columns or over each: a quarter line
    // below the current position, in the middle of the half line (or more)
    // the caller leaves before the total. On the line's foot it would
    // underline the figures above and make them read as the total.
    void LineAcrossColumns(int fromCol, int toCol, int lineWidth);
    void LineOverEachColumn(int fromCol, int toCol, int lineWidth);
    bool NeedNewPage(int lines) const;
    // Whether a block of `lines` lines begins on a new page: when fewer are
    // left, unless the block is taller than a whole page, which begins where
    // it is while its first few lines fit there.
    bool NeedNewPageForBlock(int lines) const;
    // How the report begins a page of its own (the engine's NewPage, its
    // headings). KeepLineOnPage calls it when a tall block runs out of page.
    void SetPageTop(std::function<void()> pageTop) { m_pageTop = std::move(pageTop); }
    // Room for the next line of a block: on a full page the report's page
    // top begins the next one, and the block goes on there.
    void KeepLineOnPage();
    void WriteColumn(int index, const QString &text);
    // A figure (an amount, a number) in its column: one wider than the
    // column is written smaller, standing on the same line, so that it
    // never runs into its neighbour.
    void WriteFigure(int index, const QString &text);
    // A label and the figure it names, on one line: the label at its
    // column, or further left when it would run up to the figure (a long
    // label in another language, an amount in the billions), so that the
    // column gap always stays between them.
    void WriteLabelAndFigure(int labelColumn, const QString &label, int figureColumn, const QString &figure);
    // The text broken into lines no wider than `width` inches in the
    // engine's current font (at word boundaries and at its line breaks), or
    // than column `index`: a long name then takes more lines, never the
    // room of the column beside it.
    QStringList WrapToWidth(const QString &text, double width) const;
    QStringList FitToColumn(int index, const QString &text) const;
    void WriteAmount(int index, Money amount);
    // In digits as the region writes them (dateentry::digitsFormat): a
    // column of "12/01/2026" would read as 12 January where the day comes
    // first.
    void WriteDate(int index, const QDate &date);
    // The width of a column of such dates: `chars` characters of the font
    // current now (as SetColumn and AddColumn count them), or more where
    // that does not hold a date whole behind the inset of a left-aligned
    // cell (ten characters of a fixed-pitch face do not).
    double DateColumnChars(double chars) const;
    void WriteInteger(int index, qint64 value);

    TPrintFont BodyFont() const { return m_body; }
    TPrintFont HeadingFont() const { return m_heading; }
    double ColumnGap() const { return m_gap; }
    int HeadingLineCount() const { return m_headingLines; }
    double LeftMargin() const { return m_left; }
    double TopMargin() const { return m_top; }

    // How WriteAmount turns money into text. The default rounds to the
    // regional currency decimals (RoundCurrency) and formats "###,###,##0.00"
    // with the regional separators; a report may install its own.
    using AmountFormatter = std::function<QString(Money)>;
    static AmountFormatter SetAmountFormatter(AmountFormatter formatter);
    static QString AmountText(Money amount);

private:
    double ruleOverTotalY() const;
    struct ColumnInfo
    {
        int align = 0;
        std::array<QString, 5> headings;
    };
    void storeColumn(int index, double left, double width, int align, const std::array<QString, 5> &headings);
    void writeAt(int index, const QString &text, double y);

    TPrintObject *m_prn;
    TPrintFont m_body{QStringLiteral("Lucida Console"), 10, {}};
    double m_gap = 0.25;
    std::array<ColumnInfo, 50> m_columns;
    int m_headingLines = 0;
    int m_firstHeading = 0;
    int m_lastHeading = 0;
    TPrintFont m_heading{QStringLiteral("Lucida Console"), 10, fsBold};
    double m_left = 0, m_right = 0, m_top = 0, m_bottom = 0;
    double m_detailTop = 0, m_detailBottom = 0;
    std::function<void()> m_pageTop;
};
