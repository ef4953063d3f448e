/*
 * Gives date-range views a grid bound to a RecordTableModel whose every cell is HTML. A cell is
 * wrapped in the markup its row's Kind field picks. RowCount, CellText, CellIsBold and
 * CellAlignment read back through the model what the grid shows, the last two by inspecting that
 * markup.
 */
#include "views/forms/RecordGridView.h"

#include "platform/ui/HtmlCellDelegate.h"

#include <QTableView>
#include <QVBoxLayout>

const QString TRecordGridView::KindField = QStringLiteral("Kind");

namespace {
const QString CentreBold = QStringLiteral("<p align=\"center\"><b>%1</b></p>");
const QString RightBold = QStringLiteral("<p align=\"right\"><b>%1</b></p>");
} // namespace

TRecordGridView::TRecordGridView(TKVAcctDM &kvacct, const Frame &frame, int rowHeight, QWidget *parent)
    : TDateRangeView(kvacct, frame, parent)
{
    DataGrid = new QTableView(this);
    setUpGrid(DataGrid, rowHeight);
    DataGrid->setSelectionMode(QAbstractItemView::SingleSelection);
    m_model = new db::RecordTableModel(this);
    viewLayout()->addWidget(DataGrid, 1);
}

void TRecordGridView::setColumns(QVector<db::GridColumn> cols, const QVector<int> &widths)
{
    // Headings are centred and bold, totals right and bold. Other rows keep the bare text through
    // "%1".
    const auto markup = [](const db::Row &r) {
        switch (r.integer(KindField)) {
        case Heading: return CentreBold;
        case Total: return RightBold;
        default: return QStringLiteral("%1");
        }
    };
    for (db::GridColumn &c : cols) {
        c.html = true;
        c.rowMarkup = markup;
    }
    m_model->setColumns(cols);
    DataGrid->setModel(m_model);
    // A long name wraps in its column rather than being cut.
    wrapTextInRows(DataGrid);
    for (int i = 0; i < widths.size(); ++i)
        DataGrid->setColumnWidth(i, widths[i]);
}

int TRecordGridView::RowCount() const
{
    return m_model->rowCount();
}

QString TRecordGridView::CellText(int row, int col) const
{
    return m_model->data(m_model->index(row, col), db::RecordTableModel::PlainTextRole).toString();
}

bool TRecordGridView::CellIsBold(int row, int col) const
{
    // Bold is judged only by a "<b>" in the cell's markup, which only Heading and Total rows
    // carry.
    return m_model->data(m_model->index(row, col)).toString().contains(QLatin1String("<b>"));
}

Qt::Alignment TRecordGridView::CellAlignment(int row, int col) const
{
    const QString html = m_model->data(m_model->index(row, col)).toString();
    if (html.startsWith(QLatin1String("<p align=\"center\">")))
        return Qt::AlignHCenter;
    // Item rows carry no alignment markup, so column 0 reads left and every later column right.
    if (html.startsWith(QLatin1String("<p align=\"right\">")) || col > 0)
        return Qt::AlignRight;
    return Qt::AlignLeft;
}
