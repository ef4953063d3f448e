#pragma once

#include "print/forms/ReportProgressForm.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>

class TPrintObject;

// Keeps the program alive while reports are laid out or printed on its one
// thread. A layout or print shows the hourglass from its start; every few
// hundredths of a second, at a page, the event loop runs, so that every
// window paints; past a moment the progress window shows, application-
// modal, so that the person may cancel and can change or close nothing the
// report reads meanwhile (before it shows, the person's input waits). A
// layout that its report left without ending it (an error on its way to
// the error box, a message shown in the middle of it) is let go as soon as
// an event loop runs outside the layout, and taken up again at its next
// page. One pump serves the whole program (Shared): the preview sink's
// layouts, every report's Print and the grids' exports.
class TReportLayoutPump : public QObject
{
    Q_OBJECT
public:
    using Work = TReportProgressForm::Work;

    explicit TReportLayoutPump(QObject *owner = nullptr);
    ~TReportLayoutPump() override;

    // The program's pump, owned by the application object.
    static TReportLayoutPump &Shared();

    // `total`: the pages a print is to print.
    void Started(const TPrintObject &prn, Work work = Work::Layout, int total = 0);
    // `pagesDone` pages of `prn` are laid out (printed). False once the
    // person has cancelled.
    bool Progress(const TPrintObject &prn, int pagesDone);
    void Ended(const TPrintObject &prn);
    // Every page of `prn` is printed, and what is left (handing the job to
    // the printer) can no longer be cancelled: the progress window's Cancel
    // is disabled, and the hourglass stays until Ended.
    void Finishing(const TPrintObject &prn);

    // The same for other work on the program's thread (a grid written to a
    // file), told apart by `key`, with the window titled `title`:
    // `done` of `total` steps.
    void Started(const void *key, const QString &title, Work work, qint64 total);
    bool Progress(const void *key, qint64 done, qint64 total);
    void Ended(const void *key);

    // A report is printing: a further print must wait for it (the preview
    // windows' Print is disabled meanwhile).
    bool Printing() const { return m_printing; }

    // How long a layout runs before its progress window shows: a moment a
    // person waits without being told.
    static void SetProgressDelay(int ms);
    static int ProgressDelay();

signals:
    void PrintingChanged(bool printing);

private:
    void hold();
    void letGo();
    void turn(qint64 done);

    QSet<const void *> m_open;
    QString m_title;
    QElapsedTimer m_clock;
    qint64 m_lastTurn = 0;
    bool m_holding = false; // the hourglass is ours
    bool m_inTurn = false;
    bool m_cancelled = false;
    bool m_printing = false;
    Work m_work = Work::Layout;
    qint64 m_total = 0;
    std::unique_ptr<TReportProgressForm> m_form;
    QTimer m_watch;
};
