#include "platform/db/Collation.h"

namespace db {

namespace {
// UTF-16 code units sort like code points except that surrogates
// (U+D800..U+DFFF, standing for U+10000 and up) fall below U+E000..U+FFFF.
// Shifting those two ranges restores code-point order.
inline int codePointRank(char16_t u)
{
    if (u >= 0xD800 && u <= 0xDFFF)
        return u + 0x2000;
    if (u >= 0xE000)
        return u - 0x800;
    return u;
}
} // namespace

int compareText(const QString &a, const QString &b)
{
    const qsizetype n = qMin(a.size(), b.size());
    const char16_t *pa = reinterpret_cast<const char16_t *>(a.constData());
    const char16_t *pb = reinterpret_cast<const char16_t *>(b.constData());
    for (qsizetype i = 0; i < n; ++i) {
        if (pa[i] != pb[i])
            return codePointRank(pa[i]) < codePointRank(pb[i]) ? -1 : 1;
    }
    if (a.size() == b.size())
        return 0;
    return a.size() < b.size() ? -1 : 1;
}

} // namespace db
