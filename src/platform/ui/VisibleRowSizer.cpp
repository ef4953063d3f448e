#include "platform/ui/VisibleRowSizer.h"

#include "platform/ui/FormUtils.h"

#include <QAbstractItemModel>
#include <QEvent>
#include <algorithm>
#include <QHeaderView>
#include <QScrollBar>
#include <QTableView>

namespace ui {

VisibleRowSizer::VisibleRowSizer(QTableView *view) : QObject(view), m_view(view), m_viewport(view->viewport())
{
    ScrollRowsByPixels(view, [self = QPointer<VisibleRowSizer>(this)](int row) {
        if (self)
            self->fitRow(row);
    });
    m_viewport->installEventFilter(this);
    connect(view->horizontalHeader(), &QHeaderView::sectionResized, this, [this] { forgetAll(); });
    watchModel();
}

void VisibleRowSizer::watchModel()
{
    QAbstractItemModel *model = m_view->model();
    if (model == m_watchedModel)
        return;
    if (m_watchedModel)
        disconnect(m_watchedModel, nullptr, this, nullptr);
    m_watchedModel = model;
    forgetAll();
    if (!model)
        return;
    connect(model, &QAbstractItemModel::modelReset, this, [this] { forgetAll(); });
    connect(model, &QAbstractItemModel::layoutChanged, this, [this] { forgetAll(); });
    connect(model, &QAbstractItemModel::rowsInserted, this, [this] { forgetAll(); });
    connect(model, &QAbstractItemModel::rowsRemoved, this, [this] { forgetAll(); });
    connect(model, &QAbstractItemModel::dataChanged, this,
            [this](const QModelIndex &topLeft, const QModelIndex &bottomRight) {
                forgetRows(topLeft.row(), bottomRight.row());
            });
    connect(model, &QObject::destroyed, this, [this] { m_watchedModel = nullptr; });
}

void VisibleRowSizer::forgetAll()
{
    m_fitted.clear();
    if (m_viewport)
        m_viewport->update();
}

void VisibleRowSizer::forgetRows(int first, int last)
{
    for (int r = qMax(first, 0); r <= last && r < int(m_fitted.size()); ++r)
        m_fitted[size_t(r)] = false;
    if (m_viewport)
        m_viewport->update();
}

int VisibleRowSizer::fittedRows() const
{
    return int(std::count(m_fitted.begin(), m_fitted.end(), true));
}

void VisibleRowSizer::fitVisibleRows()
{
    watchModel();
    if (m_fitting || !m_view->model())
        return;
    m_fitting = true;
    const int rows = m_view->model()->rowCount();
    if (int(m_fitted.size()) != rows)
        m_fitted.assign(size_t(rows), false);
    // Fitting changes heights, and with them which rows are in view: go on
    // until the rows in view are all fitted (rows only seldom shrink, so one
    // or two rounds). A view scrolled to its end stays at its end.
    QScrollBar *bar = m_view->verticalScrollBar();
    const bool atEnd = bar->maximum() > 0 && bar->value() == bar->maximum();
    for (int round = 0; round < 8; ++round) {
        const int first = m_view->rowAt(0);
        if (first < 0)
            break;
        int last = m_view->rowAt(m_view->viewport()->height() - 1);
        if (last < 0)
            last = rows - 1;
        bool changed = false;
        for (int r = first; r <= last; ++r)
            changed = fit(r) || changed;
        if (!changed)
            break;
        // The scroll range follows the new heights now, not at the view's
        // next layout, so that the end of the list can be reached.
        m_view->doItemsLayout();
        if (atEnd)
            bar->setValue(bar->maximum());
    }
    m_fitting = false;
}

void VisibleRowSizer::fitRow(int row)
{
    watchModel();
    if (!m_view->model() || row < 0 || row >= m_view->model()->rowCount())
        return;
    const int rows = m_view->model()->rowCount();
    if (int(m_fitted.size()) != rows)
        m_fitted.assign(size_t(rows), false);
    fit(row);
}

bool VisibleRowSizer::fit(int row)
{
    if (m_fitted[size_t(row)] || m_view->isRowHidden(row))
        return false;
    m_fitted[size_t(row)] = true;
    const int before = m_view->rowHeight(row);
    m_view->resizeRowToContents(row);
    return m_view->rowHeight(row) != before;
}

bool VisibleRowSizer::eventFilter(QObject *watched, QEvent *event)
{
    // Compared with the viewport kept at the start: the view may be part way
    // through its destruction when its viewport reports its last events.
    if (watched == m_viewport.data() && event->type() == QEvent::Paint)
        fitVisibleRows();
    return QObject::eventFilter(watched, event);
}

} // namespace ui
