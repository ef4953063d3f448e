#pragma once

#include "platform/print/PageDump.h"
#include "platform/print/PrintSink.h"

#include <QStringList>
#include <QVector>
#include <functional>

// A print sink that keeps what a finished report showed instead of opening
// a window: installed for its lifetime (the previous sink comes back when it
// goes), it records each report's page count, the recorded commands and what
// every page draws. `onReport` runs while the pages still exist (to write a
// PDF, drive a preview window, ...). Tests and benchmarks use it.
class TCaptureSink : public TPrintSink
{
public:
    struct Report
    {
        QString title;
        TPreviewStyle style = TPreviewStyle::Engine;
        bool printed = false; // Preview was off
        int pageCount = 0;
        QStringList recorded;                // DumpPages, one entry per page
        QVector<QVector<TDrawnItem>> drawn;  // TracePage, one entry per page

        QStringList texts(int pageNo) const { return DrawnTexts(drawn.value(pageNo - 1)); }
    };

    TCaptureSink();
    ~TCaptureSink() override;

    void ShowPreview(TPrintObject &prn) override;
    void PrintReport(TPrintObject &prn) override;
    void LayoutStarted(TPrintObject &prn) override;
    bool LayoutProgress(TPrintObject &prn, int pagesDone) override;
    void LayoutEnded(TPrintObject &prn) override;

    bool keepPages = true; // false: only count (large reports)
    // What the layouts told the sink, in order: "started", "progress <pages
    // done>", "ended".
    QStringList layout;
    // The layout is cancelled, as a person cancels it, at its first
    // progress with at least this many pages done; -1: never.
    int cancelAtPages = -1;
    std::function<void(TPrintObject &)> onReport;
    QVector<Report> reports;
    const Report &last() const { return reports.constLast(); }

private:
    void capture(TPrintObject &prn, bool printed);
    TPrintSink *m_previous;
};

// Collects the engine's messages for its lifetime.
class TPrintMessageCapture
{
public:
    TPrintMessageCapture();
    ~TPrintMessageCapture();
    QStringList messages;

private:
    TPrintMessageHandler m_previous;
};
