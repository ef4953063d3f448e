#include "platform/core/TextWidth.h"

#include <QTextBoundaryFinder>
#include <locale.h>
#include <wchar.h>

namespace korvel {

namespace {

// The C library knows the widths of the current Unicode version through a
// UTF-8 locale; it is used privately, so the program's own locale never
// matters.
locale_t widthLocale()
{
    static const locale_t locale = [] {
        for (const char *name : {"C.UTF-8", "C.utf8", "en_US.UTF-8"})
            if (locale_t l = newlocale(LC_CTYPE_MASK, name, locale_t(nullptr)))
                return l;
        return locale_t(nullptr);
    }();
    return locale;
}

// For a C library without a UTF-8 locale: the wide blocks that matter most.
int fallbackWidth(char32_t c)
{
    const QChar::Category cat = QChar::category(c);
    if (cat == QChar::Mark_NonSpacing || cat == QChar::Mark_Enclosing || cat == QChar::Other_Format)
        return 0;
    const bool wide = (c >= 0x1100 && c <= 0x115F) || (c >= 0x2E80 && c <= 0xA4CF && c != 0x303F)
                      || (c >= 0xAC00 && c <= 0xD7A3) || (c >= 0xF900 && c <= 0xFAFF) || (c >= 0xFE30 && c <= 0xFE4F)
                      || (c >= 0xFF00 && c <= 0xFF60) || (c >= 0xFFE0 && c <= 0xFFE6)
                      || (c >= 0x1F300 && c <= 0x1F64F) || (c >= 0x1F900 && c <= 0x1F9FF)
                      || (c >= 0x20000 && c <= 0x3FFFD);
    return wide ? 2 : 1;
}

// Makes the width locale this thread's for its lifetime.
class WidthLocaleScope
{
public:
    WidthLocaleScope() : m_locale(widthLocale())
    {
        if (m_locale)
            m_previous = uselocale(m_locale);
    }
    ~WidthLocaleScope()
    {
        if (m_locale)
            uselocale(m_previous);
    }
    WidthLocaleScope(const WidthLocaleScope &) = delete;
    WidthLocaleScope &operator=(const WidthLocaleScope &) = delete;
    bool active() const { return m_locale != locale_t(nullptr); }

private:
    locale_t m_locale;
    locale_t m_previous = locale_t(nullptr);
};

int codePointWidth(char32_t c, const WidthLocaleScope &scope)
{
    if (!scope.active())
        return fallbackWidth(c);
    const int w = wcwidth(wchar_t(c));
    return w < 0 ? 0 : w;
}

int graphemeWidth(QStringView grapheme, const WidthLocaleScope &scope)
{
    const QList<uint> points = grapheme.toUcs4();
    if (points.isEmpty())
        return 0;
    // A pair of regional indicators is a flag, shown two columns wide.
    if (points.size() >= 2 && points[0] >= 0x1F1E6 && points[0] <= 0x1F1FF)
        return 2;
    int width = codePointWidth(points[0], scope);
    // A base followed by its marks or a ZWJ sequence takes the base's width;
    // the emoji selector turns a narrow symbol into a wide emoji.
    if (width == 1 && points.contains(0xFE0F))
        width = 2;
    return width;
}

} // namespace

int displayWidth(const QString &text)
{
    bool plain = true;
    for (QChar ch : text)
        if (ch.unicode() >= 0x7F || ch.unicode() < 0x20) {
            plain = false;
            break;
        }
    if (plain)
        return int(text.size());
    const WidthLocaleScope scope;
    int width = 0;
    QTextBoundaryFinder graphemes(QTextBoundaryFinder::Grapheme, text);
    qsizetype start = 0;
    for (qsizetype end = graphemes.toNextBoundary(); end != -1; end = graphemes.toNextBoundary()) {
        width += graphemeWidth(QStringView(text).mid(start, end - start), scope);
        start = end;
    }
    return width;
}

} // namespace korvel
