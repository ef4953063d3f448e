#include "print/forms/ReportLayoutPump.h"

#include "platform/print/PrintObject.h"

#include <QApplication>
#include <QGuiApplication>
#include <QPointer>
#include <QScreen>

namespace {
// The event loop runs at a page break at most this often: the windows
// paint some twenty times a second, and the layout loses next to nothing.
constexpr int TurnEveryMs = 40;
// An event loop that runs outside the layout for this long means the
// report has left it (or shows a message in the middle of it).
constexpr int WatchEveryMs = 200;
int g_progressDelayMs = 500;
} // namespace

TReportLayoutPump::TReportLayoutPump(QObject *owner) : QObject(owner)
{
    m_watch.setInterval(WatchEveryMs);
    connect(&m_watch, &QTimer::timeout, this, [this] {
        if (!m_inTurn)
            letGo();
    });
}

TReportLayoutPump::~TReportLayoutPump()
{
    letGo();
}

void TReportLayoutPump::SetProgressDelay(int ms)
{
    g_progressDelayMs = std::max(0, ms);
}

int TReportLayoutPump::ProgressDelay()
{
    return g_progressDelayMs;
}

TReportLayoutPump &TReportLayoutPump::Shared()
{
    static QPointer<TReportLayoutPump> shared;
    if (!shared)
        shared = new TReportLayoutPump(QCoreApplication::instance());
    return *shared;
}

void TReportLayoutPump::Started(const TPrintObject &prn, Work work, int total)
{
    Started(&prn, prn.Title, work, total);
}

bool TReportLayoutPump::Progress(const TPrintObject &prn, int pagesDone)
{
    return Progress(&prn, pagesDone, m_total);
}

void TReportLayoutPump::Ended(const TPrintObject &prn)
{
    Ended(static_cast<const void *>(&prn));
}

void TReportLayoutPump::Started(const void *key, const QString &title, Work work, qint64 total)
{
    if (m_open.contains(key))
        return;
    m_open.insert(key);
    if (m_open.size() > 1)
        return;
    m_cancelled = false;
    m_work = work;
    m_title = title;
    m_total = total;
    hold();
    if (work == Work::Print && !m_printing) {
        m_printing = true;
        emit PrintingChanged(true);
    }
}

bool TReportLayoutPump::Progress(const void *key, qint64 done, qint64 total)
{
    if (!m_open.contains(key))
        return true;
    if (!m_cancelled) {
        if (!m_holding)
            hold(); // taken up again after a message or an error let it go
        m_total = total;
        if (m_clock.elapsed() - m_lastTurn >= TurnEveryMs)
            turn(done);
    }
    return !m_cancelled;
}

void TReportLayoutPump::Ended(const void *key)
{
    if (!m_open.remove(key) || !m_open.isEmpty())
        return;
    if (m_printing) {
        // What the person clicked or typed while the hourglass showed
        // reaches the windows now, while Print is still disabled: a click
        // on Print then starts no second print of the same pages.
        m_inTurn = true;
        QCoreApplication::processEvents();
        m_inTurn = false;
    }
    letGo();
    m_cancelled = false;
    if (m_printing) {
        m_printing = false;
        emit PrintingChanged(false);
    }
}

void TReportLayoutPump::Finishing(const TPrintObject &prn)
{
    if (!m_open.contains(&prn) || !m_form)
        return;
    m_form->SetPages(int(m_total));
    m_form->CancelBtn->setEnabled(false);
    // Shown before the hand-over holds the program.
    m_inTurn = true;
    QCoreApplication::processEvents(QEventLoop::ExcludeUserInputEvents);
    m_inTurn = false;
}

void TReportLayoutPump::hold()
{
    m_clock.start();
    m_lastTurn = 0;
    m_watch.start();
    if (!m_holding && qobject_cast<QGuiApplication *>(QCoreApplication::instance())) {
        QGuiApplication::setOverrideCursor(Qt::WaitCursor);
        m_holding = true;
    }
}

void TReportLayoutPump::letGo()
{
    m_watch.stop();
    m_form.reset();
    if (m_holding)
        QGuiApplication::restoreOverrideCursor();
    m_holding = false;
}

void TReportLayoutPump::turn(qint64 done)
{
    if (!m_form && m_clock.elapsed() >= g_progressDelayMs && qobject_cast<QApplication *>(QCoreApplication::instance())) {
        m_form = std::make_unique<TReportProgressForm>(m_title, m_work, m_total);
        m_form->adjustSize();
        // Over the window the report was asked from.
        QRect over;
        if (const QWidget *asking = QApplication::activeWindow())
            over = asking->frameGeometry();
        else if (const QScreen *screen = QGuiApplication::primaryScreen())
            over = screen->availableGeometry();
        if (over.isValid())
            m_form->move(over.center() - QPoint(m_form->width() / 2, m_form->height() / 2));
        m_form->show();
        // The keyboard goes to it: Escape cancels.
        m_form->raise();
        m_form->activateWindow();
    }
    if (m_form)
        m_form->SetProgress(done, m_total);
    m_inTurn = true;
    // Until the progress shows, what the person types or clicks waits for
    // the layout's end: nothing else is to be worked while it runs.
    QCoreApplication::processEvents(m_form ? QEventLoop::AllEvents : QEventLoop::ExcludeUserInputEvents);
    m_inTurn = false;
    if (m_form && m_form->Cancelled())
        m_cancelled = true;
    m_lastTurn = m_clock.elapsed();
}
