/*
 * Installs itself as the print sink when built and puts the previous sink back when destroyed.
 * Preview and print both end in capture, which stores the report's title, style and page count
 * and, with keepPages, a command dump and a drawing trace for every page, then calls onReport. The
 * layout callbacks only append to the layout log.
 */
#include "platform/print/CaptureSink.h"

#include "platform/print/PrintObject.h"

TCaptureSink::TCaptureSink() : m_previous(SetPrintSink(this)) {}

TCaptureSink::~TCaptureSink()
{
    SetPrintSink(m_previous);
}

void TCaptureSink::ShowPreview(TPrintObject &prn)
{
    capture(prn, false);
}

void TCaptureSink::PrintReport(TPrintObject &prn)
{
    capture(prn, true);
}

void TCaptureSink::LayoutStarted(TPrintObject &)
{
    layout << QStringLiteral("started");
}

bool TCaptureSink::LayoutProgress(TPrintObject &, int pagesDone)
{
    layout << QStringLiteral("progress %1").arg(pagesDone);
    // With cancelAtPages 3, progress 0, 1 and 2 go on, and progress 3 returns false, which the
    // layout treats as a cancel.
    return cancelAtPages < 0 || pagesDone < cancelAtPages;
}

void TCaptureSink::LayoutEnded(TPrintObject &)
{
    layout << QStringLiteral("ended");
}

void TCaptureSink::capture(TPrintObject &prn, bool printed)
{
    Report r;
    r.title = prn.Title;
    r.style = prn.PreviewStyle;
    r.printed = printed;
    r.pageCount = prn.PageCount();
    if (keepPages && prn.Pages()) {
        for (int p = 1; p <= prn.Pages()->Count(); ++p) {
            r.recorded << DumpPage(*prn.Pages()->GetPage(p)).join(QLatin1Char('\n'));
            r.drawn << prn.TracePage(p);
        }
    }
    reports << r;
    if (onReport)
        onReport(prn);
}

TPrintMessageCapture::TPrintMessageCapture()
    : m_previous(SetPrintMessageHandler([this](const QString &m) { messages << m; }))
{
}

TPrintMessageCapture::~TPrintMessageCapture()
{
    SetPrintMessageHandler(m_previous);
}
