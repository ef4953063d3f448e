#include "print/forms/PreviewSink.h"

#include "platform/print/PrintObject.h"
#include "print/forms/PreviewForm.h"
#include "print/forms/PrintReport.h"
#include "print/forms/QReportsPreviewForm.h"

#include "platform/ui/Messages.h"

#include <QApplication>
#include <QPointer>
#include <QScopeGuard>
#include <QPrinter>

void TPreviewSink::ShowPreview(TPrintObject &prn)
{
    // The window the preview was asked from (a report's dialog, which stays
    // open to preview again) comes back in front when the preview closes:
    // a window manager would otherwise hand the keyboard to the main window
    // and leave the dialog behind it, out of sight but still open.
    const QPointer<QWidget> asking = QApplication::activeWindow();
    const auto backInFront = qScopeGuard([&asking] {
        if (asking && asking->isVisible()) {
            asking->raise();
            asking->activateWindow();
        }
    });
    if (prn.PreviewStyle == TPreviewStyle::Designer) {
        std::unique_ptr<TQReportsPreviewForm> form(TQReportsPreviewForm::CreatePreview(nullptr, &prn));
        form->ShowModalPreview();
        return;
    }
    TPreviewForm form(&prn);
    form.ShowPreview();
}

TReportLayoutPump &TPreviewSink::pump()
{
    return TReportLayoutPump::Shared();
}

void TPreviewSink::LayoutStarted(TPrintObject &prn)
{
    pump().Started(prn);
}

bool TPreviewSink::LayoutProgress(TPrintObject &prn, int pagesDone)
{
    return pump().Progress(prn, pagesDone);
}

void TPreviewSink::LayoutEnded(TPrintObject &prn)
{
    pump().Ended(prn);
}

void TPreviewSink::PrintReport(TPrintObject &prn)
{
    const std::unique_ptr<QPrinter> printer = MakeReportPrinter(prn);
    ::PrintReport(prn, *printer);
}

void InstallPrintUi()
{
    static TPreviewSink sink;
    SetPrintSink(&sink);
    SetPrintMessageHandler([](const QString &text) {
        ui::Messages::info(text, QApplication::applicationName());
    });
}
