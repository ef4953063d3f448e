/*
 * Implements a view's shared read state. m_state is given FollowCurrencies as its callback and
 * ManyRows as its row threshold, and each Reading enters that state for the length of a read.
 * followCurrencies connects the company's currency signal. FollowCurrencies then rereads through
 * the view's callback and puts the selection back by matching the name columns.
 */
#include "views/forms/ViewReads.h"

#include "app/KVAcctDM.h"

#include <QAbstractItemModel>
#include <QScrollBar>
#include <QTableView>

#include <cstdlib>

TViewReads::TViewReads(TKVAcctDM &kvacct, std::function<void()> reread, QObject *parent)
    : QObject(parent), m_kvacct(kvacct), m_reread(std::move(reread)),
      m_state([this] { FollowCurrencies(); }, ManyRows, this)
{
}

void TViewReads::followCurrencies(QTableView *grid, QVector<int> nameColumns)
{
    // Only the first call connects, so a later call cannot add a second connection and reread
    // twice for each change.
    if (m_grid)
        return;
    m_grid = grid;
    m_nameColumns = std::move(nameColumns);
    connect(&m_kvacct, &TKVAcctDM::CurrenciesChanged, this, &TViewReads::FollowCurrencies);
}

void TViewReads::FollowCurrencies()
{
    // Another company opened meanwhile says nothing: its views are not
    // this one's, and none is open while no company is.
    if (!m_kvacct.CompanyIsOpen())
        return;
    if (m_state.followLater())
        return;
    // The cell, its names and the scroll offset are taken before m_reread refills the grid.
    const QModelIndex at = m_grid ? m_grid->currentIndex() : QModelIndex();
    const QStringList names = at.isValid() ? namesOf(at.row()) : QStringList();
    const int scrolled = m_grid ? m_grid->verticalScrollBar()->value() : 0;
    m_reread();
    if (!m_grid || !m_grid->model())
        return;
    const QAbstractItemModel *model = m_grid->model();
    m_grid->verticalScrollBar()->setValue(scrolled);
    if (!at.isValid())
        return;
    const int rows = model->rowCount();
    // For example, if row 5 was selected and row 5 still has its names, it stays. Otherwise the
    // nearest row with those names wins, and on a tie the lower row wins. Failing that, row 5 is
    // kept if it still exists.
    int row = at.row() < rows && namesOf(at.row()) == names ? at.row() : -1;
    if (row < 0) {
        int best = -1;
        for (int r = 0; r < rows; ++r)
            if (namesOf(r) == names && (best < 0 || std::abs(r - at.row()) < std::abs(best - at.row())))
                best = r;
        row = best >= 0 ? best : at.row() < rows ? at.row() : -1;
    }
    if (row < 0)
        return;
    m_grid->setCurrentIndex(model->index(row, std::max(0, at.column())));
    m_grid->selectRow(row);
    m_grid->scrollTo(model->index(row, 0));
}

QStringList TViewReads::namesOf(int row) const
{
    const QAbstractItemModel *model = m_grid->model();
    QStringList names;
    for (const int c : m_nameColumns)
        names << model->data(model->index(row, c)).toString();
    return names;
}

// m_reading has already entered the read state when the read-begins hook runs.
TViewReads::Reading::Reading(TViewReads &reads) : m_reading(reads.m_state)
{
    if (reads.m_readBegins)
        reads.m_readBegins();
}

TViewReads::Reading::~Reading() = default;
