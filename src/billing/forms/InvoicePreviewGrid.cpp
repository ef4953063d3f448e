/*
 * Holds the preview's rows for a table view and works out each cell's text, font and alignment
 * only when the view asks. Rows come in whole through setRows, or one at a time through editRow
 * followed by rowEdited. A tick stored by setData is passed on through boxToggled. The delegate
 * draws each box at the top of its cell and toggles it through the model's setData, so a tick by
 * mouse or keyboard takes the same path as any other change.
 */
#include "billing/forms/InvoicePreviewGrid.h"

#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"

#include <QApplication>
#include <QHeaderView>
#include <QKeyEvent>
#include <QLocale>
#include <QMouseEvent>
#include <QPainter>
#include <QStyle>
#include <QTableView>

namespace {

// Rates as every screen shows them, the decimals they are used with and a
// leading zero, before an override as after it; blank for 0. Hours and
// units beside them show the decimals at which they come to the amount.
QString rateText(double rate)
{
    return rate == 0.0 ? QString() : FormatRate(rate);
}

QString quantityText(const TPreviewRow &row)
{
    return row.units == 0.0 ? QString() : FormatHoursAt(row.units, row.rate, row.amt);
}

QString dateText(const QDate &d)
{
    // Rows without a date, such as headings and totals, get an invalid QDate and show a blank
    // cell.
    return d.isValid() ? dateentry::toText(d, QStringLiteral("dd-MMM-yyyy")) : QString();
}

bool isBox(int col)
{
    return col == TInvoicePreviewModel::SelectCol || col == TInvoicePreviewModel::OverrideCol;
}

} // namespace

TInvoicePreviewModel::TInvoicePreviewModel(QObject *parent) : QAbstractTableModel(parent)
{
    m_bold.setBold(true);
}

void TInvoicePreviewModel::setHeadings(const QStringList &headings)
{
    m_headings = headings;
    // Announces every column, even past the end of a short list; headerData uses value(), so a
    // missing heading reads as empty.
    emit headerDataChanged(Qt::Horizontal, 0, ColumnCount - 1);
}

void TInvoicePreviewModel::setHeading(int col, const QString &heading)
{
    // Pads the list so a later column can be named first: setHeading(5, ...) on an empty list adds
    // six entries, the first five empty.
    while (m_headings.size() <= col)
        m_headings << QString();
    m_headings[col] = heading;
    emit headerDataChanged(Qt::Horizontal, col, col);
}

void TInvoicePreviewModel::setRows(QVector<TPreviewRow> rows)
{
    // A full reset, because the whole vector is replaced; the view drops its current index and
    // selection.
    beginResetModel();
    m_rows = std::move(rows);
    endResetModel();
}

void TInvoicePreviewModel::rowEdited(int r)
{
    // editRow gives out a plain reference and emits nothing, so a caller changes the row and then
    // calls this for the view to redraw it.
    emit dataChanged(index(r, 0), index(r, ColumnCount - 1));
}

void TInvoicePreviewModel::amountsChanged()
{
    // Only the Amount and Tax columns change on a re-total; the check keeps index() from being
    // asked for row -1 when the grid is empty.
    if (!m_rows.isEmpty())
        emit dataChanged(index(0, AmountCol), index(int(m_rows.size()) - 1, TaxCol), {Qt::DisplayRole});
}

QString TInvoicePreviewModel::cellText(int r, int col) const
{
    if (r < 0 || r >= m_rows.size())
        return QString();
    const TPreviewRow &row = m_rows.at(r);
    switch (col) {
    case DescrCol:
        return row.text;
    case DateCol:
        return dateText(row.date);
    case UnitsCol:
        return quantityText(row);
    case RateCol:
        return rateText(row.rate);
    case AmountCol:
        // An excluded line, or one with a zero amount, shows blank; a total shows its sum even
        // when it is zero; headings and blank rows show nothing.
        if (row.isLine)
            return row.included && !row.amt.isZero() ? FormatAmount(row.amt) : QString();
        return row.look == TPreviewRow::Total ? FormatAmount(row.amt) : QString();
    case TaxCol:
        // An excluded line hides its tax like its amount; a zero tax is blank even on a total.
        if (row.isLine && !row.included)
            return QString();
        return (row.isLine || row.look == TPreviewRow::Total) && !row.tax.isZero() ? FormatAmount(row.tax) : QString();
    default:
        return QString();
    }
}

int TInvoicePreviewModel::rowCount(const QModelIndex &parent) const
{
    // A flat table: a valid parent has no children.
    return parent.isValid() ? 0 : int(m_rows.size());
}

int TInvoicePreviewModel::columnCount(const QModelIndex &parent) const
{
    return parent.isValid() ? 0 : ColumnCount;
}

QVariant TInvoicePreviewModel::data(const QModelIndex &index, int role) const
{
    if (!index.isValid() || index.row() >= m_rows.size())
        return QVariant();
    const TPreviewRow &row = m_rows.at(index.row());
    const int col = index.column();
    switch (role) {
    case Qt::DisplayRole:
        // Box columns carry no text; their state comes only through CheckStateRole.
        return isBox(col) ? QVariant() : QVariant(cellText(index.row(), col));
    case Qt::CheckStateRole:
        // A row that is not checkable gives no state, so neither the view nor the delegate draws a
        // box for it.
        if (!isBox(col) || !row.checkable)
            return QVariant();
        return (col == SelectCol ? row.selected : row.overridden) ? Qt::Checked : Qt::Unchecked;
    case Qt::FontRole:
        // Bold goes on the description of every heading and total, and on a total's Amount and
        // Tax.
        if (row.look != TPreviewRow::Plain && (col == DescrCol || (row.look == TPreviewRow::Total && col >= AmountCol)))
            return m_bold;
        return QVariant();
    case Qt::TextAlignmentRole:
        // Everything of a line stands at its top, beside the start of its
        // description, however many lines the description takes.
        if (isBox(col))
            return int(Qt::AlignHCenter | Qt::AlignTop);
        // Numeric columns and a total's label are right-aligned, so the label ends beside the
        // figures it names.
        if (col >= UnitsCol || (col == DescrCol && row.look == TPreviewRow::Total))
            return int(Qt::AlignRight | Qt::AlignTop);
        return int(Qt::AlignLeft | Qt::AlignTop);
    default:
        return QVariant();
    }
}

bool TInvoicePreviewModel::setData(const QModelIndex &index, const QVariant &value, int role)
{
    if (role != Qt::CheckStateRole || !index.isValid() || !isBox(index.column()))
        return false;
    TPreviewRow &row = m_rows[index.row()];
    if (!row.checkable)
        return false;
    // The conditional picks a reference to one of the two fields, and the tick is stored there.
    const bool on = value.toInt() == Qt::Checked;
    (index.column() == SelectCol ? row.selected : row.overridden) = on;
    emit dataChanged(index, index, {Qt::CheckStateRole});
    // Emitted after the row holds the new state and after the repaint is requested, so a listener
    // that reads or edits the row sees the tick.
    emit boxToggled(index.row(), index.column());
    return true;
}

Qt::ItemFlags TInvoicePreviewModel::flags(const QModelIndex &index) const
{
    if (!index.isValid())
        return Qt::NoItemFlags;
    Qt::ItemFlags f = Qt::ItemIsEnabled | Qt::ItemIsSelectable;
    // editorEvent tests this flag, so only checkable rows react to clicks or keys.
    if (isBox(index.column()) && m_rows.at(index.row()).checkable)
        f |= Qt::ItemIsUserCheckable;
    return f;
}

QVariant TInvoicePreviewModel::headerData(int section, Qt::Orientation orientation, int role) const
{
    if (orientation == Qt::Horizontal && role == Qt::DisplayRole)
        return m_headings.value(section);
    return QAbstractTableModel::headerData(section, orientation, role);
}

// ---- the boxes ---------------------------------------------------------------

void TPreviewBoxDelegate::paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const
{
    const QVariant state = index.data(Qt::CheckStateRole);
    // Cells outside the box columns, and box cells of rows without a state, are drawn the usual
    // way.
    if (!isBox(index.column()) || !state.isValid()) {
        QStyledItemDelegate::paint(painter, option, index);
        return;
    }
    QStyleOptionViewItem opt = option;
    initStyleOption(&opt, index);
    const QWidget *widget = option.widget;
    QStyle *style = widget ? widget->style() : QApplication::style();
    // The box size is taken while the option still has its indicator, before the flag is cleared
    // below.
    const QSize boxSize = style->subElementRect(QStyle::SE_ItemViewItemCheckIndicator, &opt, widget).size();
    // The cell's background and selection, without the box in its usual place.
    opt.features &= ~QStyleOptionViewItem::HasCheckIndicator;
    style->drawControl(QStyle::CE_ItemViewItem, &opt, painter, widget);

    // On the line's first text line: a tall line shows its boxes where it
    // starts.
    QRect firstLine = option.rect;
    if (const auto *view = qobject_cast<const QTableView *>(widget))
        firstLine.setHeight(qMin(firstLine.height(), view->verticalHeader()->defaultSectionSize()));
    QStyleOptionViewItem box = option;
    box.rect = QStyle::alignedRect(option.direction, Qt::AlignCenter, boxSize, firstLine);
    // No focus frame is drawn around the box itself.
    box.state = box.state & ~QStyle::State_HasFocus;
    box.state |= state.toInt() == Qt::Checked ? QStyle::State_On : QStyle::State_Off;
    style->drawPrimitive(QStyle::PE_IndicatorItemViewItemCheck, &box, painter, widget);
}

bool TPreviewBoxDelegate::editorEvent(QEvent *event, QAbstractItemModel *model, const QStyleOptionViewItem &option,
                                      const QModelIndex &index)
{
    if (!isBox(index.column()) || !(model->flags(index) & Qt::ItemIsUserCheckable))
        return QStyledItemDelegate::editorEvent(event, model, option, index);
    switch (event->type()) {
    case QEvent::MouseButtonPress:
    case QEvent::MouseButtonDblClick:
        // Taken here so that a double click ticks once, not twice.
        return static_cast<QMouseEvent *>(event)->button() == Qt::LeftButton;
    case QEvent::MouseButtonRelease: {
        const auto *mouse = static_cast<QMouseEvent *>(event);
        // A release outside the cell, after dragging away, does not toggle.
        if (mouse->button() != Qt::LeftButton || !option.rect.contains(mouse->position().toPoint()))
            return false;
        break;
    }
    case QEvent::KeyPress: {
        const int key = static_cast<QKeyEvent *>(event)->key();
        if (key != Qt::Key_Space && key != Qt::Key_Select)
            return false;
        break;
    }
    default:
        return false;
    }
    const bool on = index.data(Qt::CheckStateRole).toInt() == Qt::Checked;
    // Flips the current state through setData, which stores it and emits boxToggled.
    return model->setData(index, on ? Qt::Unchecked : Qt::Checked, Qt::CheckStateRole);
}
