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
