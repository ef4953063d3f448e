#pragma once

#include "platform/print/PrintSink.h"
#include "print/forms/ReportLayoutPump.h"


// The program's print sink: finished reports open in their preview window
// (the engine's preview or the report preview), or print straight away;
// while their pages are laid out the program keeps painting, and a long
// layout shows its progress and may be cancelled (TReportLayoutPump).
class TPreviewSink : public TPrintSink
{
public:
    void ShowPreview(TPrintObject &prn) override;
    void PrintReport(TPrintObject &prn) override;
    void LayoutStarted(TPrintObject &prn) override;
    bool LayoutProgress(TPrintObject &prn, int pagesDone) override;
    void LayoutEnded(TPrintObject &prn) override;

private:
    // The program's one pump, which every report's Print shares.
    static TReportLayoutPump &pump();
};

// Installs the preview sink and shows the print messages in message boxes.
// Called once when the program starts.
void InstallPrintUi();
