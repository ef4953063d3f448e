#pragma once

#include <QHash>
#include <QStyledItemDelegate>

namespace ui {

// What a model gives for a cell whose text is stored in a column of limited
// width: the most characters the column holds (an int; 0 or none for any).
constexpr int TextWidthRole = Qt::UserRole + 0x4b57;

// A grid's in-place text editor stops at the width of the column the cell
// is stored in, as a bound line edit does, so what a cell shows is what is
// stored. The width is the model's (TextWidthRole) or, for a sheet that
// keeps its own cells, the one given for its grid column.
class TextCellDelegate : public QStyledItemDelegate
{
    Q_OBJECT
public:
    using QStyledItemDelegate::QStyledItemDelegate;

    void setTextWidth(int column, int width) { m_widths.insert(column, width); }
    int textWidth(const QModelIndex &index) const;

    QWidget *createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                          const QModelIndex &index) const override;

private:
    QHash<int, int> m_widths;
};

} // namespace ui
