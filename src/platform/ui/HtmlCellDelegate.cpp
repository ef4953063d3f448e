#include "platform/ui/HtmlCellDelegate.h"

#include "platform/db/RecordTableModel.h"
#include "platform/ui/FigureCells.h"
#include "platform/ui/FormUtils.h"

#include <QAbstractTextDocumentLayout>
#include <QApplication>
#include <QHash>
#include <QHeaderView>
#include <QPainter>
#include <QTableView>
#include <QTextDocument>

namespace {

bool isHtml(const QModelIndex &index)
{
    return index.data(db::RecordTableModel::HtmlRole).toBool();
}

// The markup a cell is laid out from: its own where the model marks it as
// rich text; where the grid wraps its text, a plain cell's text as markup
// too (a figure excepted: the style draws it, smaller where it must be);
// else none, and the style draws the cell.
QString cellMarkup(const QModelIndex &index, bool wraps)
{
    if (isHtml(index))
        return index.data(Qt::DisplayRole).toString();
    if (!wraps)
        return QString();
    const QString text = index.data(Qt::DisplayRole).toString();
    if (text.isEmpty() || ui::isFigure(text))
        return QString();
    return db::htmlEscaped(text);
}

// The text of a cell's markup, without its tags; entities left as they
// stand.
QString withoutTags(const QString &html)
{
    QString out;
    out.reserve(html.size());
    bool inTag = false;
    for (const QChar c : html) {
        if (c == QLatin1Char('<'))
            inTag = true;
        else if (c == QLatin1Char('>'))
            inTag = false;
        else if (!inTag)
            out += c;
    }
    return out;
}

// Laid out in `width` px (-1: on its own lines, as wide as they are). A
// figure never wraps: where it is wider than its cell it is laid out in a
// smaller font instead. Everything is set before the markup goes in, so
// that a cell is laid out once (a list sizes its rows cell by cell).
void setUp(QTextDocument &doc, const QStyleOptionViewItem &option, const QModelIndex &index, const QString &html,
           bool wraps, qreal width)
{
    doc.setDefaultFont(option.font);
    doc.setDocumentMargin(2);
    const QString plain = withoutTags(html);
    // An entity is read by the document itself.
    const bool entity = plain.contains(QLatin1Char('&'));
    bool figure = !entity && ui::isFigure(plain);
    QTextOption to = doc.defaultTextOption();
    to.setAlignment(Qt::Alignment(index.data(Qt::TextAlignmentRole).toInt()) & Qt::AlignHorizontal_Mask);
    to.setWrapMode(wraps && !figure ? QTextOption::WrapAtWordBoundaryOrAnywhere : QTextOption::NoWrap);
    doc.setDefaultTextOption(to);
    doc.setTextWidth(width);
    doc.setHtml(html);
    if (entity && ui::isFigure(doc.toPlainText())) {
        figure = true;
        to.setWrapMode(QTextOption::NoWrap);
        doc.setDefaultTextOption(to);
    }
    if (!figure || width <= 0)
        return;
    const auto ideal = [&doc](const QFont &f) {
        if (!(doc.defaultFont() == f))
            doc.setDefaultFont(f);
        // Rounded as the cells measure their text (sizeHint).
        return int(doc.idealWidth());
    };
    const QFont fitted = ui::figureFontToFit(option.font, int(width), ideal);
    if (!(doc.defaultFont() == fitted))
        doc.setDefaultFont(fitted);
}

} // namespace

void THtmlCellDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    // An empty cell (the blank rows of an empty list, a column a row leaves
    // empty) draws its background alone, without laying out a document.
    const QString html = cellMarkup(index, m_wraps);
    if (html.isEmpty()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const int align = index.data(Qt::TextAlignmentRole).toInt();
    const QString key = opt.font.key() + QLatin1Char('\x1f') + QString::number(opt.rect.width()) + QLatin1Char('\x1f')
                        + QString::number(align) + QLatin1Char('\x1f') + html;
    QTextDocument *doc = m_laidOut.object(key);
    if (!doc) {
        doc = new QTextDocument;
        setUp(*doc, opt, index, html, m_wraps, opt.rect.width());
        m_laidOut.insert(key, doc);
    }
    opt.text.clear();
    QStyle *style = opt.widget ? opt.widget->style() : QApplication::style();
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, opt.widget);

    painter->save();
    // Centred in a row higher than its lines, as the figures beside it
    // that the style draws.
    const int below = opt.rect.height() - int(doc->size().height());
    const bool top = (align & Qt::AlignVertical_Mask) == Qt::AlignTop;
    painter->translate(opt.rect.topLeft() + QPoint(0, below > 0 && !top ? below / 2 : 0));
    painter->setClipRect(QRect(QPoint(0, below > 0 && !top ? -below / 2 : 0), opt.rect.size()));
    QAbstractTextDocumentLayout::PaintContext ctx;
    // In the cell's own colour (a plain cell's foreground), or the
    // selection's.
    ctx.palette.setColor(QPalette::Text, opt.palette.color((opt.state & QStyle::State_Selected) ? QPalette::HighlightedText
                                                                                                 : QPalette::Text));
    doc->documentLayout()->draw(painter, ctx);
    painter->restore();
}

QSize THtmlCellDelegate::sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QString html = cellMarkup(index, m_wraps);
    if (html.isEmpty())
        return QStyledItemDelegate::sizeHint(option, index);
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    QTextDocument doc;
    // Wrapped at the column's width where the grid asks the height a row
    // needs (it then gives the width); else on the lines the text has.
    // A figure is measured in the font it is drawn in at the width given.
    const bool atWidth = option.rect.width() > 0;
    setUp(doc, opt, index, html, m_wraps && atWidth,
          atWidth ? option.rect.width() : -1);
    if (!m_wraps)
        doc.setTextWidth(-1);
    return QSize(int(doc.idealWidth()), int(doc.size().height()));
}

void wrapTextInRows(QTableView *grid)
{
    auto *cells = qobject_cast<THtmlCellDelegate *>(grid->itemDelegate());
    if (!cells) {
        cells = new THtmlCellDelegate(grid);
        grid->setItemDelegate(cells);
    }
    cells->setWrapsText(true);
    FitVisibleRowsToText(grid);
}

int lineCountOf(const QString &text)
{
    return int(text.count(QLatin1Char('\n'))) + 1;
}

void fitRowsToLineCounts(QTableView *grid, const QVector<int> &lineCounts)
{
    ScrollRowsByPixels(grid);
    QHeaderView *rows = grid->verticalHeader();
    const int normal = rows->defaultSectionSize();
    QHash<int, int> heightOf; // line count -> row height
    for (int r = 0; r < lineCounts.size() && r < rows->count(); ++r) {
        const int lines = qMax(1, lineCounts.at(r));
        auto it = heightOf.constFind(lines);
        if (it == heightOf.cend())
            it = heightOf.insert(lines, qMax(normal, static_cast<QAbstractItemView *>(grid)->sizeHintForRow(r)));
        if (rows->sectionSize(r) != *it)
            grid->setRowHeight(r, *it);
    }
}
