#include "platform/ui/GridEnter.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <QKeyEvent>
#include <QTableView>

namespace ui {

namespace {

class EnterAdvances : public QObject
{
public:
    explicit EnterAdvances(QTableView *grid) : QObject(grid), m_grid(grid) {}

    bool eventFilter(QObject *, QEvent *event) override
    {
        // The grid's own keys, and those its cell editor passes on (an
        // editor's keys reach the viewport when the editor leaves them).
        if (event->type() != QEvent::KeyPress)
            return false;
        const auto *key = static_cast<QKeyEvent *>(event);
        if (key->key() != Qt::Key_Return && key->key() != Qt::Key_Enter)
            return false;
        if ((key->modifiers() & ~Qt::KeypadModifier) != Qt::NoModifier)
            return false;
        advance();
        return true;
    }

private:
    void advance()
    {
        QAbstractItemModel *model = m_grid->model();
        const QModelIndex current = m_grid->currentIndex();
        if (!model || !current.isValid())
            return;
        int row = current.row();
        int col = current.column();
        for (;;) {
            ++col;
            if (col >= model->columnCount()) {
                if (row + 1 >= model->rowCount())
                    return;
                ++row;
                col = 0;
            }
            if (!m_grid->isColumnHidden(col) && !m_grid->isRowHidden(row))
                break;
        }
        // Becoming current closes the cell's editor and stores what it holds.
        m_grid->setCurrentIndex(model->index(row, col));
    }

    QTableView *m_grid;
};

} // namespace

void enterAdvancesRight(QTableView *grid)
{
    auto *filter = new EnterAdvances(grid);
    grid->installEventFilter(filter);
    grid->viewport()->installEventFilter(filter);
}

} // namespace ui
