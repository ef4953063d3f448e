#pragma once

#include <QStyledItemDelegate>

// Paints the cells whose model marks them as rich text (RecordTableModel's
// HtmlRole) as formatted text in the cell's alignment; other cells as usual.
class THtmlCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void paint(QPainter *painter, const QStyleOptionViewItem &option, const QModelIndex &index) const override;
    QSize sizeHint(const QStyleOptionViewItem &option, const QModelIndex &index) const override;
};
