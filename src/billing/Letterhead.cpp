#include "billing/Letterhead.h"

#include "platform/print/PrintObject.h"
#include "print/PrintHelper.h"

#include <QStringList>

#include <algorithm>

namespace {
// Room kept between a title line and the lines beside it.
constexpr double kGap = 0.15;
} // namespace

double TLetterhead::Centred(int column, const QString &text)
{
    const double left = m_prn.GetColumnLeft(column), right = m_prn.GetColumnRight(column);
    const double middle = (left + right) / 2;
    if (text.trimmed().isEmpty()) {
        m_helper.WriteColumn(column, text);
        return right;
    }
    // The engine sets a line that would begin left of the page at the left
    // margin instead, so a line wider than its column would be printed
    // somewhere else than where the title block keeps clear of it.
    const TPrintFont font = m_prn.CurrentFont();
    const double room = right - left;
    if (m_prn.GetTextWidth(text) > room)
        m_prn.SetFont(font.name, std::max(m_prn.FontSizeToFit(text, room), std::min(font.size, SmallestHeadingSize)),
                      font.style);
    double headingLeft = right;
    const QStringList lines = m_helper.WrapToWidth(text, room);
    for (int i = 0; i < lines.size(); ++i) {
        if (i > 0)
            m_prn.NextLine();
        const double width = m_prn.GetTextWidth(lines[i]);
        if (lines[i].trimmed().isEmpty())
            continue;
        m_taken << QRectF(middle - width / 2, m_prn.GetYPosition(), width, m_prn.GetLineHeight());
        headingLeft = std::min(headingLeft, middle - width / 2);
        m_helper.WriteColumn(column, lines[i]);
    }
    m_prn.SetFont(font);
    return headingLeft;
}

void TLetterhead::AtLeft(int column, const QString &text)
{
    // A left-aligned cell starts a hair inside its column.
    m_taken << QRectF(m_prn.GetColumnLeft(column), m_prn.GetYPosition(), m_prn.GetTextWidth(text) + 0.02,
                      m_prn.GetLineHeight());
    m_helper.WriteColumn(column, text);
}

double TLetterhead::clearAt(double y, double left, double height) const
{
    for (bool moved = true; moved;) {
        moved = false;
        for (const QRectF &r : m_taken)
            if (y < r.bottom() && y + height > r.top() && left < r.right() + kGap && r.width() > 0) {
                y = r.bottom();
                moved = true;
            }
    }
    return y;
}

void TLetterhead::AtRight(double right, const QString &text)
{
    const double width = m_prn.GetTextWidth(text);
    const double y = clearAt(m_prn.GetYPosition(), right - width, m_prn.GetLineHeight());
    if (y != m_prn.GetYPosition())
        m_prn.SetYPosition(y);
    m_prn.WriteLine(text, right - width, -2);
}

int TLetterhead::FitTitle(double right, const QString &text, const QString &font, TFontStyles style,
                          std::initializer_list<int> sizes)
{
    int size = 0;
    for (int s : sizes) {
        size = s;
        m_prn.SetFont(font, s, style);
        const double y = m_prn.GetYPosition();
        if (clearAt(y, right - m_prn.GetTextWidth(text), m_prn.GetLineHeight()) <= y)
            break;
    }
    return size;
}
