#pragma once

#include <QCache>
#include <QStyledItemDelegate>
#include <QVector>

class QTableView;
class QTextDocument;

// Paints the cells whose model marks them as rich text (RecordTableModel's
// HtmlRole) as formatted text in the cell's alignment; other cells as usual,
// except that a grid that wraps its text wraps its plain text cells the same
// way (a figure is never wrapped: it is drawn smaller where it must be).
class THtmlCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;

    // Text cells, rich or plain, wrap at their column's width (at blanks,
    // else anywhere), and a cell's height is that of its wrapped lines; the
    // grid then sizes its rows to them (FitVisibleRowsToText). Off: one line
    // a line of the text.
    void setWrapsText(bool wraps) { m_wraps = wraps; }
    bool wrapsText() const { return m_wraps; }

private:
    bool m_wraps = false;
    // The cells last drawn, laid out, by their text, width, alignment and
    // font: a grid drawn again (shown, scrolled back, a row selected) lays
    // out none of them again. A screenful is a few hundred cells.
    mutable QCache<QString, QTextDocument> m_laidOut{1024};
};

// The grid's text cells wrap in their columns, and the rows in sight grow
// to show them whole, again as the grid scrolls, its columns change or its
// rows change (FitVisibleRowsToText): a name or description never cut. The
// grid's model is set first. A row higher than the grid is scrolled
// through by pixels (ScrollRowsByPixels).
void wrapTextInRows(QTableView *grid);

// Gives each row the height its lines need without laying out every cell:
// the first row of each line count is measured by the grid's delegate and
// the others of that count take its height. Rows of one line keep the
// grid's default height, unless their cells need more. `lineCounts` holds
// the most lines of any cell of each row, from row 0 on. The grid scrolls
// by pixels, as wrapTextInRows.
void fitRowsToLineCounts(QTableView *grid, const QVector<int> &lineCounts);
// The lines of a cell's text (1 for an empty one).
int lineCountOf(const QString &text);
