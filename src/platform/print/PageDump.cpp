/*
 * Turns recorded page commands and traced drawn items into one-line text forms that can be
 * compared as plain strings. Numbers are written with three decimals, texts quoted with backslash
 * escapes, and fonts as a quoted name, a size and style letters. DumpPage walks one page's
 * commands in their recorded order. DumpPages puts a "page N" line before each page and indents
 * its commands under it. DumpDrawn and DrawnTexts work on the items a page trace returns.
 */
#include "platform/print/PageDump.h"

#include "platform/print/PrintCommands.h"

namespace {
// Fixed at three decimals, so 1.5 becomes "1.500" and floating noise below a thousandth never
// changes a dump.
QString in(double v)
{
    return QString::number(v, 'f', 3);
}

QString quoted(const QString &s)
{
    QString t = s;
    t.replace(QLatin1Char('\\'), QLatin1String("\\\\")).replace(QLatin1Char('"'), QLatin1String("\\\""));
    t.replace(QLatin1Char('\n'), QLatin1String("\\n")).replace(QLatin1Char('\r'), QLatin1String("\\r"));
    return QLatin1Char('"') + t + QLatin1Char('"');
}

// Arial 10 bold italic gives "Arial" 10 BI; with no style letters the trailing blank is left out.
QString font(const QString &name, int size, TFontStyles style)
{
    QString s = quoted(name) + QLatin1Char(' ') + QString::number(size);
    const QString letters = FontStyleLetters(style);
    return letters.isEmpty() ? s : s + QLatin1Char(' ') + letters;
}

// A text's x as recorded: -9999 or less is right-aligned, any other negative value means the left
// margin, and zero or more is a position in inches.
QString xText(double x)
{
    if (x <= -9999)
        return QStringLiteral("right");
    if (x < 0)
        return QStringLiteral("margin");
    return in(x);
}

// 1 is centred and 2 is right; every other value, 0 and unknown ones included, counts as left, the
// same choice PrintHeaders and PrintPageNumber make.
const char *alignName(int a)
{
    return a == 1 ? "C" : a == 2 ? "R" : "L";
}
} // namespace

// Gives "text x y right-end "quoted" [family size styles]", with the size in up to four
// significant digits; a line ends with its recorded width, and a graphic gives only its two
// corners.
QString TDrawnItem::toString() const
{
    switch (kind) {
    case Text: {
        QString s = QStringLiteral("text %1 %2 %3 %4 [%5 %6").arg(in(x), in(y), in(x2), quoted(text), family)
                        .arg(size, 0, 'g', 4);
        const QString letters = FontStyleLetters(style);
        if (!letters.isEmpty())
            s += QLatin1Char(' ') + letters;
        return s + QLatin1Char(']');
    }
    case Line:
        return QStringLiteral("line %1 %2 %3 %4 w%5").arg(in(x), in(y), in(x2), in(y2)).arg(lineWidth);
    case Graphic:
        return QStringLiteral("graphic %1 %2 %3 %4").arg(in(x), in(y), in(x2), in(y2));
    }
    // Reached only for a kind outside the enum.
    return QString();
}

// Each static_cast relies on a command's Command code matching its class, which each subclass
// constructor sets.
QStringList DumpPage(const TMWPageList &page)
{
    QStringList out;
    for (int i = 0; i < page.Count(); ++i) {
        const TMWPrintCommand *c = page.Command(i);
        switch (c->Command) {
        case TMWPrintCommand::Line: {
            auto l = static_cast<const TMWLine *>(c);
            out << QStringLiteral("line %1 %2 %3 %4 w%5").arg(in(l->X1), in(l->Y1), in(l->X2), in(l->Y2)).arg(l->LineWidth);
            break;
        }
        case TMWPrintCommand::NextLine:
            out << QStringLiteral("nextline");
            break;
        case TMWPrintCommand::Graphic: {
            auto g = static_cast<const TMWGraphic *>(c);
            // The picture's pixel size is added so that a dump shows which image was recorded and
            // not only where it goes.
            out << QStringLiteral("graphic %1 %2 %3 %4 %5x%6").arg(in(g->X), in(g->Y), in(g->Width), in(g->Height))
                       .arg(g->Picture.width()).arg(g->Picture.height());
            break;
        }
        case TMWPrintCommand::PageNumberMarker:
            out << QStringLiteral("pagenumber");
            break;
        case TMWPrintCommand::Detail: {
            auto d = static_cast<const TMWDetail *>(c);
            out << QStringLiteral("detail %1 %2").arg(in(d->Top), in(d->Bottom));
            break;
        }
        case TMWPrintCommand::Font: {
            auto f = static_cast<const TMWFont *>(c);
            out << QStringLiteral("font ") + font(f->Name, f->Size, f->Style);
            break;
        }
        case TMWPrintCommand::HeaderInf: {
            auto h = static_cast<const TMWHeaderInf *>(c);
            // The header's line number is an integer, so it takes its own arg before the string
            // args are filled in one call.
            out << QStringLiteral("header %1 %2 %3 %4 %5").arg(h->Line).arg(in(h->Y), QLatin1String(alignName(h->Alignment)),
                                                               font(h->FontName, h->Size, h->Style), quoted(h->Text));
            break;
        }
        case TMWPrintCommand::Margins: {
            auto m = static_cast<const TMWMargins *>(c);
            out << QStringLiteral("margins %1 %2 %3 %4").arg(in(m->Top), in(m->Bottom), in(m->Left), in(m->Right));
            break;
        }
        case TMWPrintCommand::PageNumber: {
            auto p = static_cast<const TMWPageNumber *>(c);
            out << QStringLiteral("pageinfo %1 %2 %3 %4 %5").arg(in(p->Y), QLatin1String(alignName(p->Alignment)),
                                                               font(p->FontName, p->Size, p->Style), quoted(p->Format),
                                                               p->ShowTotalPages ? QStringLiteral("total") : QStringLiteral("nototal"));
            break;
        }
        case TMWPrintCommand::TopOfPage:
            out << QStringLiteral("top");
            break;
        case TMWPrintCommand::SetY:
            out << QStringLiteral("sety ") + in(static_cast<const TMWSetY *>(c)->Y);
            break;
        case TMWPrintCommand::Text: {
            auto t = static_cast<const TMWText *>(c);
            out << QStringLiteral("text %1 %2 %3").arg(xText(t->X), in(t->Y), quoted(t->Text));
            break;
        }
        case TMWPrintCommand::Column: {
            auto k = static_cast<const TMWColumn *>(c);
            out << QStringLiteral("column %1 %2 %3").arg(k->Index).arg(in(k->Left), in(k->Width));
            break;
        }
        // A code with no case here is written as its number rather than dropped.
        default:
            out << QStringLiteral("command %1").arg(c->Command);
        }
    }
    return out;
}

// Pages are numbered from 1, as GetPage takes them, and each command line is indented two blanks
// under its page line.
QString DumpPages(const TMWPages &pages)
{
    QString s;
    for (int p = 1; p <= pages.Count(); ++p) {
        s += QStringLiteral("page %1\n").arg(p);
        for (const QString &line : DumpPage(*pages.GetPage(p)))
            s += QLatin1String("  ") + line + QLatin1Char('\n');
    }
    return s;
}

QStringList DumpDrawn(const QVector<TDrawnItem> &items)
{
    QStringList out;
    for (const TDrawnItem &i : items)
        out << i.toString();
    return out;
}

// Lines and graphics are skipped, so only the texts remain, in drawing order.
QStringList DrawnTexts(const QVector<TDrawnItem> &items)
{
    QStringList out;
    for (const TDrawnItem &i : items)
        if (i.kind == TDrawnItem::Text)
            out << i.text;
    return out;
}
