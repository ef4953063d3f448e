#pragma once

#include "platform/db/RecordTableModel.h"
#include "views/forms/DateRangeView.h"

class QTableView;

// A date-range view whose grid shows a record table: heading rows in bold
// and centred, item rows as the columns format them, the total row bold and
// right-aligned.
class TRecordGridView : public TDateRangeView
{
    Q_OBJECT
public:
    QTableView *DataGrid;

    int RowCount() const;
    QString CellText(int row, int col) const;
    bool CellIsBold(int row, int col) const;
    Qt::Alignment CellAlignment(int row, int col) const;

protected:
    enum Kind { Heading = 0, Item = 1, Total = 2 };
    static const QString KindField;  // which Kind a row is

    TRecordGridView(TKVAcctDM &kvacct, const Frame &frame, int rowHeight, QWidget *parent);

    // Shows every column as html in its row's markup.
    void setColumns(QVector<db::GridColumn> cols, const QVector<int> &widths);

    db::RecordTableModel *m_model;
};
