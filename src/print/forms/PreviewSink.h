#pragma once

#include "platform/print/PrintSink.h"
#include "print/forms/ReportLayoutPump.h"

#include <QPointer>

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
    // Made with the first layout, owned by the application object (the
    // sink may outlive it).
    TReportLayoutPump &pump();
    QPointer<TReportLayoutPump> m_pump;
};

// Installs the preview sink and shows the print messages in message boxes.
// Called once when the program starts.
void InstallPrintUi();
