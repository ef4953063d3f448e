#include "platform/ui/TextCellDelegate.h"

#include <QLineEdit>
#include <algorithm>

namespace ui {

int TextCellDelegate::textWidth(const QModelIndex &index) const
{
    const QVariant fromModel = index.data(TextWidthRole);
    if (fromModel.isValid())
        return fromModel.toInt();
    return m_widths.value(index.column(), 0);
}

QWidget *TextCellDelegate::createEditor(QWidget *parent, const QStyleOptionViewItem &option,
                                        const QModelIndex &index) const
{
    QWidget *editor = QStyledItemDelegate::createEditor(parent, option, index);
    if (auto *line = qobject_cast<QLineEdit *>(editor)) {
        // A text stored longer than its column (written by other means)
        // shows whole; it is not cut by merely opening the cell.
        const int width = textWidth(index);
        if (width > 0)
            line->setMaxLength(std::max(width, int(index.data(Qt::EditRole).toString().size())));
    }
    return editor;
}

} // namespace ui
