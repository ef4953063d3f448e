#pragma once

#include "platform/db/MemTable.h"

#include <QTableView>

namespace db { class RecordTableModel; }
class THtmlCellDelegate;

// The grid of the invoice list and the unbilled-work views: rows of text
// cells written one by one, each cell plain or wrapped in bold / right-bold
// markup (the text itself is always escaped), hidden columns that carry a
// row's kind and ids. Rows are numbered as the user sees them: 1 is the
// first row under the header, and RowCount() counts the header too.
class TCellGrid : public QTableView
{
    Q_OBJECT
public:
    enum Style { Plain, Bold, RightBold };

    explicit TCellGrid(QWidget *parent = nullptr);

    // Titles (and alignment of data cells) of every column; columns from
    // `firstHidden` on are hidden.
    void setColumns(const QStringList &titles, const QVector<int> &widths, const QVector<Qt::Alignment> &aligns,
                    int firstHidden);
    void setColumnTitle(int col, const QString &title);

    // Starts a refill: `rowCount` rows (header included), all empty.
    void beginFill(int rowCount);
    // The next row to write (grown when the grid is full).
    int nextRow();
    void setCell(int row, int col, const QString &text, Style style = Plain);
    // The number a cell's figure stands for where the text shows it rounded,
    // for an export that writes numbers as they are stored.
    void setNumber(int row, int col, double value);
    int rowsWritten() const { return m_written; }
    // Shows what was written; the row count becomes `rowCount` when given.
    void endFill(int rowCount = -1);

    int RowCount() const;
    QString CellText(int row, int col) const;
    Style CellStyle(int row, int col) const;
    // A cell read as an integer; text that is no number counts as 0.
    int CellInt(int row, int col) const;
    int SelectedRow() const;
    void SelectRow(int row);
    // Long texts (a client's or project's full name) wrap in their column
    // and the rows in sight grow to show them whole.
    void setWrapsText();

private:
    void fitRowHeights();

    db::RecordTableModel *m_model;
    THtmlCellDelegate *m_delegate;
    db::MemTable m_rows;
    QVector<int> m_lines; // the most lines of a cell, by row from 0
    QVector<Qt::Alignment> m_aligns;
    int m_columnCount = 0;
    int m_written = 0;
};
