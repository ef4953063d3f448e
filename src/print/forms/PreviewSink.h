#pragma once

#include "platform/print/PrintSink.h"

// The program's print sink: finished reports open in their preview window
// (the engine's preview or the report preview), or print straight away.
class TPreviewSink : public TPrintSink
{
public:
    void ShowPreview(TPrintObject &prn) override;
    void PrintReport(TPrintObject &prn) override;
};

// Installs the preview sink and shows the print messages in message boxes.
// Called once when the program starts.
void InstallPrintUi();
