#pragma once

#include "platform/print/PrintTypes.h"

#include <QRectF>
#include <QString>
#include <QVector>
#include <initializer_list>

class TPrintObject;
class TPrintHelper;

// The top of an invoice or a statement: the company's heading (name and
// address) centred in a column, the client block at the left, and the title
// block set against the right edge. The heading and client lines are
// printed first, each within its column (a line too wide for it is printed
// smaller, then broken over more lines); each title line then keeps clear
// of them (a title too long for its place is printed smaller first, then
// moved down past them), so no text is printed over another whatever the
// lengths of the names, addresses, phone number and label texts.
class TLetterhead
{
public:
    TLetterhead(TPrintObject &prn, TPrintHelper &helper) : m_prn(prn), m_helper(helper) {}

    // A heading line centred in `column`, on the current line. One wider
    // than the column is printed smaller, down to SmallestHeadingSize, and
    // still too wide goes on over the next lines; the current line becomes
    // the last one printed and the font is left as it was. Returns the left
    // edge of the widest line printed (the column's right edge for a blank
    // line), for the logo to keep clear of.
    double Centred(int column, const QString &text);
    static constexpr int SmallestHeadingSize = 9;
    // A client line at the left of `column`, on the current line.
    void AtLeft(int column, const QString &text);
    // A title line ending at `right` (inches), on the current line or, when
    // it would touch a heading or client line there, on the first place
    // below that is clear; the current line becomes the one it is printed on.
    void AtRight(double right, const QString &text);
    // The first of `sizes` (points, largest first) at which `text`, ending at
    // `right`, fits on the current line; the last one when none does. The
    // font is left at that size.
    int FitTitle(double right, const QString &text, const QString &font, TFontStyles style,
                 std::initializer_list<int> sizes);

private:
    double clearAt(double y, double left, double height) const;

    TPrintObject &m_prn;
    TPrintHelper &m_helper;
    QVector<QRectF> m_taken;
};
