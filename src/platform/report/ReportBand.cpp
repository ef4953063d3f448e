/*
 * Builds a band's contents. Each Add* method goes through add, which appends an element to the
 * band's deque and fills the fields every kind shares; the caller then sets what its kind needs
 * (text, expression, sum value, system data, line width, height). Each method returns the new
 * element so a report can go on to set printIf, onPrint and the like. Child bands are separate
 * bands owned by this one through unique_ptr.
 */
#include "platform/report/ReportBand.h"

TReportElement &TReportBand::add(TReportElement::Kind kind, double left, double top, double width, TAlign align,
                                 std::optional<TPrintFont> font)
{
    // emplace_back at the end of a deque keeps references to earlier elements valid, so a report
    // may hold the returned reference while it adds more elements.
    TReportElement &e = elements.emplace_back();
    e.kind = kind;
    e.left = left;
    e.top = top;
    e.width = width;
    e.align = align;
    e.font = std::move(font);
    return e;
}

TReportElement &TReportBand::AddLabel(const QString &text, double left, double top, double width, TAlign align,
                                      std::optional<TPrintFont> font)
{
    TReportElement &e = add(TReportElement::Label, left, top, width, align, std::move(font));
    e.text = text;
    return e;
}

TReportElement &TReportBand::AddField(TReportExpr expr, double left, double top, double width, TAlign align,
                                      std::optional<TPrintFont> font)
{
    TReportElement &e = add(TReportElement::Field, left, top, width, align, std::move(font));
    e.expr = std::move(expr);
    return e;
}

TReportElement &TReportBand::AddMemo(TReportExpr expr, double left, double top, double width,
                                     std::optional<TPrintFont> font)
{
    // A memo is a field with left alignment forced, wrapping and stretching on.
    TReportElement &e = AddField(std::move(expr), left, top, width, TAlign::Left, std::move(font));
    e.wordWrap = true;
    e.stretch = true;
    return e;
}

TReportElement &TReportBand::AddSum(TMoneyExpr value, const QString &mask, double left, double top, double width,
                                    TAlign align, std::optional<TPrintFont> font)
{
    // Both sum kinds share Kind Sum: here only money is set and real stays empty, AddRealSum does
    // the reverse.
    TReportElement &e = add(TReportElement::Sum, left, top, width, align, std::move(font));
    e.money = std::move(value);
    e.mask = mask;
    return e;
}

TReportElement &TReportBand::AddRealSum(TRealExpr value, const QString &mask, double left, double top, double width,
                                        TAlign align, std::optional<TPrintFont> font)
{
    TReportElement &e = add(TReportElement::Sum, left, top, width, align, std::move(font));
    e.real = std::move(value);
    e.mask = mask;
    return e;
}

TReportElement &TReportBand::AddSystem(TSysData data, const QString &prefix, double left, double top, double width,
                                       TAlign align, std::optional<TPrintFont> font)
{
    TReportElement &e = add(TReportElement::System, left, top, width, align, std::move(font));
    e.sys = data;
    // For system data the text field holds the prefix printed before the value.
    e.text = prefix;
    return e;
}

TReportElement &TReportBand::AddLine(double left, double top, double width, int lineWidth)
{
    // Lines and boxes carry no font and always align left.
    TReportElement &e = add(TReportElement::Line, left, top, width, TAlign::Left, std::nullopt);
    e.lineWidth = lineWidth;
    return e;
}

TReportElement &TReportBand::AddBox(double left, double top, double width, double height, int lineWidth)
{
    TReportElement &e = add(TReportElement::Box, left, top, width, TAlign::Left, std::nullopt);
    // Only boxes set a height; every other kind keeps 0.
    e.height = height;
    e.lineWidth = lineWidth;
    return e;
}

TReportBand &TReportBand::AddChild(double height)
{
    // The child is held through unique_ptr, so the returned reference stays valid when the vector
    // grows.
    children.push_back(std::make_unique<TReportBand>(TBandType::Child, height));
    return *children.back();
}
