/*
 * A read-only QTableView that addresses cells by a 1-based row and a 0-based column. It is backed
 * by a MemTable it owns, shown through a RecordTableModel. setColumns fixes the field layout. A
 * fill then runs beginFill, nextRow, and setCell or setNumber for each cell, and finally endFill.
 * endFill hands the table to the model and fits the row heights to the line counts recorded during
 * the fill. Row numbers count the heading as row 0, so grid row r is table row r-1, and RowCount
 * includes the heading.
 */
#include "billing/forms/CellGrid.h"

#include "app/KVAcctUtils.h"
#include "platform/ui/FormUtils.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "platform/ui/LinkHeader.h"

#include <QHeaderView>

namespace {

// Each column c has three fields, Cc for text, Sc for style and Nc for a number; column 2, for
// example, gives C2, S2 and N2.
QString textField(int col)
{
    return QStringLiteral("C%1").arg(col);
}

QString styleField(int col)
{
    return QStringLiteral("S%1").arg(col);
}

QString numberField(int col)
{
    return QStringLiteral("N%1").arg(col);
}

} // namespace

TCellGrid::TCellGrid(QWidget *parent) : QTableView(parent)
{
    setSelectionBehavior(QAbstractItemView::SelectRows);
    setSelectionMode(QAbstractItemView::SingleSelection);
    setEditTriggers(QAbstractItemView::NoEditTriggers);
    ui::tabLeavesGrid(this);
    verticalHeader()->setDefaultSectionSize(21);
    verticalHeader()->hide();
    QFont hf = horizontalHeader()->font();
    hf.setBold(true);
    horizontalHeader()->setFont(hf);
    horizontalHeader()->setDefaultAlignment(Qt::AlignCenter);
    m_delegate = new THtmlCellDelegate(this);
    setItemDelegate(m_delegate);
    m_model = new db::RecordTableModel(this);
    setModel(m_model);
}

// The fields are laid out as C0, S0, C1, S1, … and then N0, N1, …, and setCell and setNumber write
// by index, relying on this order. With three columns, setNumber for column 1 writes index 2×3+1 =
// 7, which is N1.
void TCellGrid::setColumns(const QStringList &titles, const QVector<int> &widths,
                           const QVector<Qt::Alignment> &aligns, int firstHidden)
{
    m_aligns = aligns;
    QStringList fields;
    QVector<db::GridColumn> cols;
    for (int c = 0; c < titles.size(); ++c) {
        fields << textField(c) << styleField(c);
        db::GridColumn g(textField(c), titles.at(c), c < aligns.size() ? aligns.at(c) : Qt::AlignLeft | Qt::AlignVCenter);
        g.html = true;
        const QString sf = styleField(c);
        // A cell's style value picks the markup its text is wrapped in; the text takes the place
        // of %1.
        g.rowMarkup = [sf](const db::Row &r) {
            switch (r.integer(sf)) {
            case Bold: return HtmlBold(QStringLiteral("%1"));
            case RightBold: return HtmlRightBold(QStringLiteral("%1"));
            default: return QStringLiteral("%1");
            }
        };
        cols << g;
    }
    for (int c = 0; c < titles.size(); ++c) {
        fields << numberField(c);
        cols[c].numberField = numberField(c);
    }
    m_columnCount = int(titles.size());
    // Setting the columns replaces the table with an empty one that has the new fields.
    m_rows = db::MemTable(fields);
    m_model->setColumns(cols);
    m_model->setTable(m_rows);
    for (int c = 0; c < titles.size(); ++c) {
        // Columns from firstHidden onward are hidden but keep their fields.
        setColumnHidden(c, c >= firstHidden);
        if (c < widths.size())
            setColumnWidth(c, widths.at(c));
    }
    FitColumnHeadings(horizontalHeader());
}

void TCellGrid::setColumnTitle(int col, const QString &title)
{
    m_model->setColumnTitle(col, title);
}

void TCellGrid::beginFill(int rowCount)
{
    m_rows.clear();
    m_lines.clear();
    // The count includes the heading row, so rowCount − 1 table rows are made: 5 gives 4, and 0 or
    // 1 gives none.
    for (int r = 1; r < rowCount; ++r)
        m_rows.appendRow();
    m_written = 0;
}

int TCellGrid::nextRow()
{
    // Hands out the next 1-based row and appends table rows when beginFill's count fell short.
    ++m_written;
    while (m_rows.count() < m_written)
        m_rows.appendRow();
    return m_written;
}

void TCellGrid::setCell(int row, int col, const QString &text, Style style)
{
    // The fields are the text and the style of each column in turn.
    m_rows.setText(row - 1, 2 * col, text);
    m_rows.setInteger(row - 1, 2 * col + 1, int(style));
    // Each new entry starts at one line, and a row keeps the largest line count among its cells.
    if (m_lines.size() < row)
        m_lines.resize(row, 1);
    m_lines[row - 1] = qMax(m_lines.at(row - 1), lineCountOf(text));
}

void TCellGrid::setNumber(int row, int col, double value)
{
    // After the text and style fields of every column.
    m_rows.setReal(row - 1, 2 * m_columnCount + col, value);
}

void TCellGrid::endFill(int rowCount)
{
    // Updates are off while the table is swapped and the rows are resized, so the view repaints
    // once.
    setUpdatesEnabled(false);
    // A positive count trims or pads the table to rowCount − 1 rows. Zero or less keeps every row
    // that was made, including the ones beginFill made but nothing wrote to.
    if (rowCount > 0) {
        while (m_rows.count() > rowCount - 1)
            m_rows.remove(m_rows.count() - 1);
        while (m_rows.count() < rowCount - 1)
            m_rows.appendRow();
    }
    m_model->setTable(m_rows);
    fitRowHeights();
    setUpdatesEnabled(true);
}

void TCellGrid::setWrapsText()
{
    wrapTextInRows(this);
}

void TCellGrid::fitRowHeights()
{
    // Only rows handed out by nextRow have line counts, and the slice is capped at the table's
    // size after endFill trimmed it.
    fitRowsToLineCounts(this, m_lines.mid(0, qMin(m_written, int(m_rows.count()))));
    // When cells wrap their text, the visible rows are fitted again from the wrapped text.
    if (m_delegate->wrapsText())
        FitVisibleRowsNow(this);
}

int TCellGrid::RowCount() const
{
    // +1 for the heading row, so data rows run from 1 to RowCount() − 1.
    return m_model->rowCount() + 1;
}

QString TCellGrid::CellText(int row, int col) const
{
    // A row out of range gives empty text, just as CellStyle gives Plain.
    if (row < 1 || row >= RowCount())
        return QString();
    return m_model->table().at(row - 1).text(textField(col));
}

TCellGrid::Style TCellGrid::CellStyle(int row, int col) const
{
    if (row < 1 || row >= RowCount())
        return Plain;
    return Style(m_model->table().at(row - 1).integer(styleField(col)));
}

int TCellGrid::CellInt(int row, int col) const
{
    bool ok = false;
    const int v = CellText(row, col).trimmed().toInt(&ok);
    // Text that is not an integer after trimming gives 0: "12 " gives 12, and "1.5" gives 0.
    return ok ? v : 0;
}

int TCellGrid::SelectedRow() const
{
    const QModelIndex i = currentIndex();
    // 0 means there is no current row.
    return i.isValid() ? i.row() + 1 : 0;
}

void TCellGrid::SelectRow(int row)
{
    if (row < 1 || row >= RowCount())
        return;
    // Sets the current index as well as the selection, so keyboard moves start from this row.
    setCurrentIndex(m_model->index(row - 1, 0));
    selectRow(row - 1);
}
