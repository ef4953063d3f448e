#pragma once

#include <QString>
#include <functional>

class TPrintObject;

// Where a finished report goes. EndReport hands its pages to the installed
// sink while they still exist: the program's sink opens the preview window
// (or prints), tests install one that keeps what they need. With no sink
// installed a finished report is dropped.
class TPrintSink
{
public:
    virtual ~TPrintSink() = default;
    // The report's Preview setting is on: show the pages; return when the
    // user is done with them.
    virtual void ShowPreview(TPrintObject &prn) = 0;
    // Preview is off: print straight away.
    virtual void PrintReport(TPrintObject &prn) = 0;

    // A report's pages are being laid out: from BeginReport until EndReport
    // hands them over, or they are dropped. Each page break in between
    // (and each TPrintObject::Breathe of a report reading its rows) asks
    // LayoutProgress, with the pages laid out so far; false stops the
    // layout (the person cancelled it): the engine drops the pages and
    // throws TReportCancelled. A sink that shows nothing while a report is
    // laid out leaves these as they are.
    virtual void LayoutStarted(TPrintObject &prn);
    virtual bool LayoutProgress(TPrintObject &prn, int pagesDone);
    virtual void LayoutEnded(TPrintObject &prn);
};

// Thrown out of the page break at which a report's layout was cancelled,
// its pages already dropped, through the report's code to whoever asked for
// the report: no error, so that no handler of errors takes it for one. The
// banded reports and the program's application object end it quietly.
struct TReportCancelled
{
};

TPrintSink *PrintSink();
// Installs a sink (nullptr for none) and returns the one it replaces.
TPrintSink *SetPrintSink(TPrintSink *sink);

// The engine's plain messages ("Column value must be between 1 and 50.")
// go through one handler, so that the program shows them in a message box
// and tests read them. Without a handler they go to the warning log.
using TPrintMessageHandler = std::function<void(const QString &)>;
TPrintMessageHandler SetPrintMessageHandler(TPrintMessageHandler handler);
void ShowPrintMessage(const QString &text);
