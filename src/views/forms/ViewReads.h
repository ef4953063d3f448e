#pragma once

#include "platform/ui/BusyCursor.h"
#include "platform/ui/ViewReadState.h"

#include <QObject>
#include <QStringList>
#include <QVector>

#include <functional>

class QTableView;
class TKVAcctDM;

// What the reads of an open view share.
// - A read (Reading) shows the hourglass at once and gives a breath to call
//   as the rows come in, so that the windows paint while years are read.
// - The view follows a change of the company's currencies (multi-currency
//   switched, a currency added or its rate changed, a client given another
//   currency) at once: it reads again with the settings then in force, for
//   the dates and choices on screen, and the row selected stays selected
//   where it was, as if the view had been opened after the change. A notice
//   that comes while a read breathes is followed once that read has ended.
// - A view that shows far fewer rows than it held gives the memory back.
class TViewReads : public QObject
{
    Q_OBJECT
public:
    // `reread` reads and shows the rows for what is on screen now.
    TViewReads(TKVAcctDM &kvacct, std::function<void()> reread, QObject *parent);

    // From now on the view reads again when the currencies change, keeping
    // the row selected in `grid`: the row of the same names in
    // `nameColumns` nearest to where it was (the figures change, and rows
    // may come or go), else the row at the same place.
    void followCurrencies(QTableView *grid, QVector<int> nameColumns);
    // Reads again now, keeping the row selected (a read under way: once it
    // has ended).
    void FollowCurrencies();

    class Reading : public ui::BusyLoad
    {
    public:
        explicit Reading(TViewReads &reads);
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

    private:
        ui::ViewReadState::Reading m_reading;
    };
    bool reading() const { return m_state.reading(); }
    // Runs as each read begins (before its first statement): the view
    // marks where what it reads stands.
    void setReadBegins(std::function<void()> begins) { m_readBegins = std::move(begins); }

    // A read shows `rows` rows now: when they are far fewer than the last
    // read showed (a view of years narrowed to a month), the memory those
    // took goes back to the system. Fewer than that the heap keeps for the
    // next read.
    void shown(qint64 rows) { m_state.shown(rows); }
    static constexpr qint64 ManyRows = 10000;

private:
    TKVAcctDM &m_kvacct;
    std::function<void()> m_reread;
    std::function<void()> m_readBegins;
    QStringList namesOf(int row) const;

    QTableView *m_grid = nullptr;
    QVector<int> m_nameColumns;
    ui::ViewReadState m_state;
};
