#include "PageCheck.h"

#include "platform/core/Money.h"
#include "platform/core/RegionalSettings.h"

#include <QRectF>
#include <QRegularExpression>

#include <algorithm>

namespace {

// The margins the report set: the last "margins" command of its first page
// (top, bottom, left, right as positions on the sheet).
bool printableArea(const TCaptureSink::Report &report, QRectF *area)
{
    static const QRegularExpression margins(QStringLiteral("^margins (\\S+) (\\S+) (\\S+) (\\S+)$"),
                                            QRegularExpression::MultilineOption);
    if (report.recorded.isEmpty())
        return false;
    QRegularExpressionMatch last;
    for (auto it = margins.globalMatch(report.recorded.first()); it.hasNext();)
        last = it.next();
    if (!last.hasMatch())
        return false;
    const double top = last.captured(1).toDouble(), bottom = last.captured(2).toDouble();
    const double left = last.captured(3).toDouble(), right = last.captured(4).toDouble();
    if (bottom <= top || right <= left)
        return false;
    *area = QRectF(QPointF(left, top), QPointF(right, bottom));
    return true;
}

// A hair of the 96-dpi layout: positions are whole pixels there.
constexpr double kTolerance = 1.0 / 96;
constexpr double kHair = 0.25 / 96;

// Where a text's letters are: its cell without the blanks at either end,
// from the top of its capitals to the foot of its descenders.
struct Ink
{
    double left, right, top, baseline, bottom;
};

Ink inkOf(const TDrawnItem &t)
{
    qsizetype lead = 0, trail = 0;
    while (lead < t.text.size() && t.text.at(lead).isSpace())
        ++lead;
    while (trail < t.text.size() - lead && t.text.at(t.text.size() - 1 - trail).isSpace())
        ++trail;
    return {t.x + lead * t.blank, t.x2 - trail * t.blank, t.capTop > t.y ? t.capTop : t.y, t.baseline, t.y2};
}

// A figure as printed: digits with their separators, maybe signed.
bool isAmount(const QString &text)
{
    // Grouped and pointed as any region writes figures ("1 234,50" too).
    static const QRegularExpression figure(QStringLiteral("^\\s*[-(]?[0-9][0-9,.\\x{00A0}\\x{202F}]*[)]?\\s*$"));
    return figure.match(text).hasMatch();
}

} // namespace

QStringList PrintedPageFaults(const TCaptureSink::Report &report)
{
    QStringList faults;
    QRectF area;
    if (!printableArea(report, &area))
        return {QStringLiteral("the report sets no printable area")};
    for (int p = 0; p < report.drawn.size(); ++p) {
        const QString page = QStringLiteral("page %1: ").arg(p + 1);
        QVector<TDrawnItem> texts;
        for (const TDrawnItem &d : report.drawn[p]) {
            const double left = std::min(d.x, d.x2), right = std::max(d.x, d.x2);
            const double top = d.kind == TDrawnItem::Line ? std::min(d.y, d.y2) : d.y;
            const double bottom = std::max(d.y, d.y2);
            if (left < area.left() - kTolerance || right > area.right() + kTolerance || top < area.top() - kTolerance
                || bottom > area.bottom() + kTolerance)
                faults << page + d.toString() + QStringLiteral(" outside %1..%2 x %3..%4")
                                                   .arg(area.left())
                                                   .arg(area.right())
                                                   .arg(area.top())
                                                   .arg(area.bottom());
            if (d.kind == TDrawnItem::Text && !d.text.trimmed().isEmpty())
                texts << d;
        }
        // Two texts on one line (sharing more than a quarter of the smaller
        // one's height: the leading of a line may touch the next line) need
        // a blank between their letters, or they read as one.
        std::sort(texts.begin(), texts.end(), [](const TDrawnItem &a, const TDrawnItem &b) { return a.y < b.y; });
        for (int i = 0; i < texts.size(); ++i) {
            const TDrawnItem &a = texts[i];
            const Ink ia = inkOf(a);
            for (int j = i + 1; j < texts.size() && texts[j].y < a.y2; ++j) {
                const TDrawnItem &b = texts[j];
                const double shared = std::min(a.y2, b.y2) - std::max(a.y, b.y);
                if (shared <= 0.25 * std::min(a.y2 - a.y, b.y2 - b.y))
                    continue;
                const Ink ib = inkOf(b);
                const double gap = std::max(ib.left - ia.right, ia.left - ib.right);
                if (gap <= kTolerance)
                    faults << page + a.toString() + QStringLiteral(" overlaps ") + b.toString();
                else if (gap < std::min(a.blank, b.blank) - kTolerance)
                    faults << page + a.toString() + QStringLiteral(" touches ") + b.toString();
            }
        }
        // A rule may run above, below or beside a text, never through its
        // letters (from the top of its capitals to its baseline). A heading
        // may be underlined, a figure not: a rule touching a figure's cell,
        // its thickness counted, makes it read as a total. A text drawn
        // later on a painted ground hides the rule beneath it.
        const QVector<TDrawnItem> &drawn = report.drawn[p];
        for (int li = 0; li < drawn.size(); ++li) {
            const TDrawnItem &l = drawn[li];
            if (l.kind != TDrawnItem::Line)
                continue;
            const double half = std::max(l.lineWidth, 1) / 96.0 / 2;
            const bool level = l.y == l.y2;
            const double left = std::min(l.x, l.x2), right = std::max(l.x, l.x2);
            const double top = std::min(l.y, l.y2), bottom = std::max(l.y, l.y2);
            for (int ti = 0; ti < drawn.size(); ++ti) {
                const TDrawnItem &t = drawn[ti];
                if (t.kind != TDrawnItem::Text || t.text.trimmed().isEmpty() || (ti > li && t.opaque))
                    continue;
                const Ink ink = inkOf(t);
                const bool figure = isAmount(t.text);
                const double reach = figure ? half : 0, foot = figure ? ink.bottom : ink.baseline;
                const double across = level ? 0 : reach, along = level ? reach : 0;
                if (left - across < ink.right - kTolerance && right + across > ink.left + kTolerance
                    && top - along < foot - kHair && bottom + along > ink.top + kHair)
                    faults << page + l.toString() + QStringLiteral(" crosses ") + t.toString();
            }
        }
    }
    return faults;
}

namespace {

// A figure as the region in force prints it, "1,234.50" or "1.234,50",
// read as "1234.50"; empty for text that is none.
QString plainFigure(const QString &text)
{
    const RegionalSettings &region = RegionalSettings::current();
    const QString group = QRegularExpression::escape(region.groupSeparator);
    const QRegularExpression figure(QStringLiteral("^-?[0-9][0-9%1]*(%2[0-9]+)?$")
                                        .arg(group, QRegularExpression::escape(region.decimalSeparator)));
    if (!figure.match(text).hasMatch())
        return QString();
    QString plain = text;
    plain.remove(region.groupSeparator);
    return plain.replace(region.decimalSeparator, QStringLiteral("."));
}

bool isFigure(const TDrawnItem &i)
{
    return i.kind == TDrawnItem::Text && plainFigure(i.text).contains(QLatin1Char('.'));
}

} // namespace

QVector<PrintedLine> PrintedFigureLines(const TCaptureSink::Report &report, const QStringList &quantities)
{
    QVector<PrintedLine> out;
    for (int p = 0; p < report.drawn.size(); ++p) {
        const QVector<TDrawnItem> &page = report.drawn.at(p);
        for (const TDrawnItem &q : page) {
            if (q.kind != TDrawnItem::Text || !quantities.contains(q.text))
                continue;
            // A figure drawn smaller to fit its column stands a little lower.
            QVector<const TDrawnItem *> right;
            for (const TDrawnItem &i : page)
                if (&i != &q && isFigure(i) && qAbs(i.y - q.y) < 0.08 && i.x > q.x)
                    right << &i;
            // A total stands beside its hours without a rate.
            if (right.size() < 2)
                continue;
            std::sort(right.begin(), right.end(), [](auto *a, auto *b) { return a->x < b->x; });
            PrintedLine line;
            line.page = p + 1;
            line.quantity = q.text;
            line.rate = right.at(0)->text;
            line.amount = right.at(1)->text;
            out << line;
        }
    }
    return out;
}

bool MultipliesOut(const PrintedLine &line, QString *why)
{
    // Each figure as printed, exactly: its digits and its decimals.
    const auto read = [](const QString &text, qint64 *digits, int *decimals) {
        QString plain = plainFigure(text);
        static const QRegularExpression number(QStringLiteral("^-?[0-9]+(\\.[0-9]{1,6})?$"));
        if (!number.match(plain).hasMatch())
            return false;
        const qsizetype point = plain.indexOf(QLatin1Char('.'));
        *decimals = point < 0 ? 0 : int(plain.size() - point - 1);
        *digits = plain.remove(QLatin1Char('.')).toLongLong();
        return true;
    };
    qint64 quantity = 0, rate = 0, amount = 0;
    int qd = 0, rd = 0, ad = 0;
    if (!read(line.quantity, &quantity, &qd) || !read(line.rate, &rate, &rd) || !read(line.amount, &amount, &ad)
        || ad != 2) {
        *why = QStringLiteral("page %1: no figures %2 x %3 = %4").arg(line.page).arg(line.quantity, line.rate, line.amount);
        return false;
    }
    // The product is exact in units of 10^-(qd + rd), rounded here to
    // cents, halves away from zero.
    __int128 cents = __int128(quantity) * rate;
    for (int i = qd + rd; i < 2; ++i)
        cents *= 10;
    __int128 unit = 1;
    for (int i = 2; i < qd + rd; ++i)
        unit *= 10;
    if (unit > 1)
        cents = (cents < 0 ? cents - unit / 2 : cents + unit / 2) / unit;
    if (cents == amount)
        return true;
    *why = QStringLiteral("page %1: %2 x %3 is not %4").arg(line.page).arg(line.quantity, line.rate, line.amount);
    return false;
}

QStringList CheckedFigureLines(const TCaptureSink::Report &report, const QStringList &quantities, QStringList *faults)
{
    QStringList printed;
    for (const PrintedLine &l : PrintedFigureLines(report, quantities)) {
        printed << l.quantity + QStringLiteral(" x ") + l.rate + QStringLiteral(" = ") + l.amount;
        QString why;
        if (!MultipliesOut(l, &why))
            *faults << why;
    }
    printed.sort();
    return printed;
}

QStringList DatesInRegionFaults(const TCaptureSink::Report &english, const TCaptureSink::Report &region,
                                const QString &dec, const QString &nov, int *dates)
{
    QStringList faults;
    *dates = 0;
    const QVector<TDrawnItem> shown = region.drawn.value(0);
    for (const TDrawnItem &e : english.drawn.value(0)) {
        if (e.kind != TDrawnItem::Text || !(e.text.contains("-Dec-") || e.text.contains("-Nov-")))
            continue;
        ++*dates;
        QString expected = e.text;
        expected.replace("-Dec-", "-" + dec + "-").replace("-Nov-", "-" + nov + "-");
        // On the same line, and where it was but for the width of the
        // month's name (a block aligned on its widest line moves by it).
        const auto at = [&](const TDrawnItem &r) {
            return qAbs(r.y - e.y) < 0.001 && (qAbs(r.x - e.x) < 0.1 || qAbs(r.x2 - e.x2) < 0.1);
        };
        const auto found = std::find_if(shown.begin(), shown.end(),
                                        [&](const TDrawnItem &r) { return r.text == expected && at(r); });
        if (found == shown.end())
            faults << QString("\"%1\" not at %2, %3").arg(expected).arg(e.x).arg(e.y);
    }
    return faults;
}
