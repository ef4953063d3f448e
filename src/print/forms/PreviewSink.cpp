#include "print/forms/PreviewSink.h"

#include "platform/print/PrintObject.h"
#include "print/forms/PreviewForm.h"
#include "print/forms/PrintReport.h"
#include "print/forms/QReportsPreviewForm.h"

#include "platform/ui/Messages.h"

#include <QApplication>
#include <QPrinter>

void TPreviewSink::ShowPreview(TPrintObject &prn)
{
    if (prn.PreviewStyle == TPreviewStyle::Designer) {
        std::unique_ptr<TQReportsPreviewForm> form(TQReportsPreviewForm::CreatePreview(nullptr, &prn));
        form->ShowModalPreview();
        return;
    }
    TPreviewForm form(&prn);
    form.ShowPreview();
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
