#pragma once

#include "platform/core/Money.h"
#include "platform/db/Record.h"
#include "platform/print/PrintTypes.h"

#include <QDateTime>
#include <deque>
#include <functional>
#include <memory>
#include <optional>
#include <vector>

// What an expression of a banded report sees: the current data row and
// where the layout stands.
struct TReportContext
{
    explicit TReportContext(const Record &row) : row(row) {}

    const Record &row;       // the row being printed (group footers and the summary: the last row read)
    int rowIndex = -1;       // 0-based; -1 before the first row or with no data
    int pageNumber = 1;
    int pageCount = 0;       // the final count where the report asks for it, else 0
    int detailOnPage = 0;    // detail rows printed on this page, the current one included
    QDateTime printedAt;
};

// Expressions are evaluated by our code; reports pass lambdas or use the
// field helpers of ReportFields.h. A report may lay out twice (to count its
// pages), so expressions must not have side effects.
using TReportExpr = std::function<QString(const TReportContext &)>;
using TReportCondition = std::function<bool(const TReportContext &)>;
using TMoneyExpr = std::function<Money(const TReportContext &)>;
using TRealExpr = std::function<double(const TReportContext &)>;

enum class TAlign { Left, Center, Right };

enum class TSysData { Date, Time, DateTime, PageNumber, PageNumberOfTotal, ReportTitle };

// One printable item of a band. Positions in inches: left from the report's
// left margin, top from the top of the band.
struct TReportElement
{
    enum Kind { Label, Field, Sum, System, Line, Box };

    Kind kind = Label;
    double left = 0, top = 0, width = 0, height = 0;
    TAlign align = TAlign::Left;
    std::optional<TPrintFont> font; // the band's or the report's font when unset
    QString text;                   // a label's text; the prefix of system data ("Page: ")
    TReportExpr expr;               // fields
    bool wordWrap = false;          // break lines to the width
    bool stretch = false;           // every line printed, the band grows (a memo)
    TReportCondition printIf;       // printed only when true
    // Rewrites the text about to print (a currency template around a sum, ...).
    std::function<QString(const QString &)> onPrint;
    // Sums: added up for every detail row, printed with the mask, and by
    // default started again after each print (group and page totals).
    TMoneyExpr money;
    TRealExpr real;
    QString mask;
    bool resetAfterPrint = true;
    TSysData sys = TSysData::Date;
    int lineWidth = 1; // pixels of the 96-dpi layout (96ths of an inch)

    // Running totals of a sum.
    Money moneyTotal;
    double realTotal = 0;
};

enum class TBandType { Title, PageHeader, ColumnHeader, GroupHeader, Detail, Child, GroupFooter, Summary, PageFooter };

class TReportBand
{
public:
    TReportBand(TBandType type, double height) : type(type), height(height) {}

    TBandType type;
    double height; // inches; stretching memos make it taller
    std::optional<TPrintFont> font;
    TReportCondition printIf;
    // A band that does not fit in what is left of the page goes to the next
    // page whole when it fits there; otherwise (or when this is off) its
    // memos carry on over the page break.
    bool keepTogether = true;

    TReportElement &AddLabel(const QString &text, double left, double top, double width,
                             TAlign align = TAlign::Left, std::optional<TPrintFont> font = {});
    TReportElement &AddField(TReportExpr expr, double left, double top, double width, TAlign align = TAlign::Left,
                             std::optional<TPrintFont> font = {});
    // A word-wrapped field whose lines all print, making the band taller.
    TReportElement &AddMemo(TReportExpr expr, double left, double top, double width,
                            std::optional<TPrintFont> font = {});
    TReportElement &AddSum(TMoneyExpr value, const QString &mask, double left, double top, double width,
                           TAlign align = TAlign::Right, std::optional<TPrintFont> font = {});
    TReportElement &AddRealSum(TRealExpr value, const QString &mask, double left, double top, double width,
                               TAlign align = TAlign::Right, std::optional<TPrintFont> font = {});
    TReportElement &AddSystem(TSysData data, const QString &prefix, double left, double top, double width,
                              TAlign align = TAlign::Left, std::optional<TPrintFont> font = {});
    // A horizontal rule.
    TReportElement &AddLine(double left, double top, double width, int lineWidth = 1);
    TReportElement &AddBox(double left, double top, double width, double height, int lineWidth = 1);
    // A band printed right after this one (with its own condition).
    TReportBand &AddChild(double height);

    std::deque<TReportElement> elements;
    std::vector<std::unique_ptr<TReportBand>> children;

private:
    TReportElement &add(TReportElement::Kind kind, double left, double top, double width, TAlign align,
                        std::optional<TPrintFont> font);
};
