#pragma once

#include <QObject>

#include <functional>

namespace ui {

// What an open view's reads share, whatever the view shows.
// - A change told of while rows are read (the company's currencies, say)
//   is followed once the read has ended, on the next turn of the event
//   loop and outside the read's own work: the read may have taken what
//   changed before the change, and a second read begun inside the first
//   would mix the rows of both.
// - A view that shows far fewer rows than it held (years narrowed to a
//   month) gives the memory back to the system; fewer than that the heap
//   keeps for the next read, which would otherwise fault it all in afresh.
class ViewReadState : public QObject
{
public:
    // `follow` follows the change; `manyRows`: what counts as far more.
    ViewReadState(std::function<void()> follow, qint64 manyRows, QObject *parent);

    // While one lives, rows are being read.
    class Reading
    {
    public:
        explicit Reading(ViewReadState &state);
        ~Reading();
        Reading(const Reading &) = delete;
        Reading &operator=(const Reading &) = delete;

    private:
        ViewReadState &m_state;
    };
    bool reading() const { return m_reading > 0; }
    // True when a read is under way: the change is then followed once it
    // has ended, and the caller follows nothing now.
    bool followLater();

    // A read shows `rows` rows now.
    void shown(qint64 rows);

private:
    std::function<void()> m_follow;
    qint64 m_manyRows;
    int m_reading = 0;
    bool m_followPending = false;
    qint64 m_heldRows = 0;
};

} // namespace ui
