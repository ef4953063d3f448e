#pragma once

#include "print/forms/ReportProgressForm.h"

#include <QElapsedTimer>
#include <QObject>
#include <QSet>
#include <QTimer>
#include <memory>

class TPrintObject;

// Keeps the program alive while reports are laid out on its one thread. A
// layout shows the hourglass from its start; every few hundredths of a
// second, at a page break, the event loop runs, so that every window
// paints; past a moment the progress window shows, application-modal, so
// that the person may cancel and can change or close nothing the report
// reads meanwhile (before it shows, the person's input waits). A layout
// that its report left without ending it (an error on its way to the error
// box, a message shown in the middle of it) is let go as soon as an event
// loop runs outside the layout, and taken up again at its next page.
class TReportLayoutPump : public QObject
{
    Q_OBJECT
public:
    explicit TReportLayoutPump(QObject *owner = nullptr);
    ~TReportLayoutPump() override;

    void Started(const TPrintObject &prn);
    // `pagesDone` pages of `prn` are laid out. False once the person has
    // cancelled.
    bool Progress(const TPrintObject &prn, int pagesDone);
    void Ended(const TPrintObject &prn);

    // How long a layout runs before its progress window shows: a moment a
    // person waits without being told.
    static void SetProgressDelay(int ms);
    static int ProgressDelay();

private:
    void hold();
    void letGo();
    void turn(const TPrintObject &prn, int pagesDone);

    QSet<const TPrintObject *> m_open;
    QElapsedTimer m_clock;
    qint64 m_lastTurn = 0;
    bool m_holding = false; // the hourglass is ours
    bool m_inTurn = false;
    bool m_cancelled = false;
    std::unique_ptr<TReportProgressForm> m_form;
    QTimer m_watch;
};
