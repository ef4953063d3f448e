#include "print/forms/PrintReport.h"

#include "platform/print/PrintObject.h"
#include "platform/print/PrintSink.h"
#include "print/forms/ReportLayoutPump.h"

#include <QCoreApplication>
#include <QDir>
#include <QFile>
#include <QScopeGuard>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPrintDialog>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {
bool runPrintDialog(QPrinter &printer, int minPage, int maxPage, int *from, int *to, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    // Print to file stays offered: on a machine without a printer it is
    // the only way to print (a PDF).
    dialog.setOptions(QAbstractPrintDialog::PrintPageRange | QAbstractPrintDialog::PrintToFile);
    dialog.setMinMax(minPage, maxPage);
    printer.setFromTo(minPage, maxPage);
    printer.setPrintRange(QPrinter::PageRange);
    if (dialog.exec() != QDialog::Accepted)
        return false;
    if (printer.printRange() == QPrinter::PageRange && printer.fromPage() > 0) {
        *from = printer.fromPage();
        *to = printer.toPage();
    } else {
        *from = minPage;
        *to = maxPage;
    }
    return true;
}

TPrintDialogRunner &runner()
{
    static TPrintDialogRunner r = runPrintDialog;
    return r;
}
} // namespace

TPrintDialogRunner SetPrintDialogRunner(TPrintDialogRunner r)
{
    TPrintDialogRunner old = std::move(runner());
    runner() = r ? std::move(r) : TPrintDialogRunner(runPrintDialog);
    return old;
}

void SetPrinterSettings(const TPrintObject &prn, QPrinter &printer)
{
    printer.setPageSize(QPageSize(prn.PaperSize == Legal ? QPageSize::Legal : QPageSize::Letter));
    printer.setPageOrientation(prn.Orientation == poLandscape ? QPageLayout::Landscape : QPageLayout::Portrait);
}

QString SuggestedPdfName(const QString &title)
{
    // No folder separators, nor characters other systems refuse in names.
    QString name = title.trimmed();
    for (QChar &c : name)
        if (c == QLatin1Char('/') || c == QLatin1Char('\\') || c == QLatin1Char(':') || c == QLatin1Char('*')
            || c == QLatin1Char('?') || c == QLatin1Char('"') || c == QLatin1Char('<') || c == QLatin1Char('>')
            || c == QLatin1Char('|') || c.unicode() < 0x20)
            c = QLatin1Char('-');
    // A name of dots alone would mean a folder.
    if (name.isEmpty() || name.count(QLatin1Char('.')) == name.size())
        name = QStringLiteral("Report");
    return name + QStringLiteral(".pdf");
}

std::unique_ptr<QPrinter> MakeReportPrinter(const TPrintObject &prn)
{
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        printer->setOutputFileName(QDir(folder).filePath(SuggestedPdfName(prn.Title)));
    }
    SetPrinterSettings(prn, *printer);
    return printer;
}

bool PrintReport(TPrintObject &prn, QPrinter &printer, QWidget *parent)
{
    TMWPages *pages = prn.Pages();
    if (!prn.Active() || !pages || TReportLayoutPump::Shared().Printing())
        return false;
    if (prn.ShowPrintDialog) {
        int from = 1, to = prn.PageCount();
        if (!runner()(printer, 1, prn.PageCount(), &from, &to, parent))
            return false;
        pages->FirstPrintPage = std::clamp(from, 1, prn.PageCount());
        pages->LastPrintPage = std::clamp(to, pages->FirstPrintPage, prn.PageCount());
    }
    printer.setDocName(prn.Title);
    printer.setFullPage(true);
    // The hourglass at once; the windows paint throughout, and a long print
    // shows its pages and may be cancelled.
    TReportLayoutPump &pump = TReportLayoutPump::Shared();
    bool cancelled = false;
    bool printed = false;
    {
        pump.Started(prn, TReportLayoutPump::Work::Print, pages->LastPrintPage - pages->FirstPrintPage + 1);
        const auto ended = qScopeGuard([&] { pump.Ended(prn); });
        printed = prn.PrintPages(&printer, pages->FirstPrintPage, pages->LastPrintPage, [&](int done) {
            if (pump.Progress(prn, done))
                return true;
            cancelled = true;
            // A print engine that can abort its job drops what it holds;
            // Qt's own (PDF, and CUPS, which spools a PDF) cannot, and
            // print no further page.
            printer.abort();
            return false;
        });
    }
    if (cancelled) {
        // Part of a report is no report: a file cut short goes.
        if (printer.outputFormat() == QPrinter::PdfFormat && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        return false;
    }
    // A printer that cannot be opened (or a PDF file that cannot be
    // written) must not pass for a printed report.
    if (!printed)
        ShowPrintMessage(QStringLiteral("The report could not be printed on %1.")
                             .arg(printer.outputFormat() == QPrinter::PdfFormat
                                      ? QDir::toNativeSeparators(printer.outputFileName())
                                      : printer.printerName()));
    return printed;
}

void FitPageBox(QLineEdit *box, const QString &widest)
{
    box->ensurePolished(); // a style sheet's font counts
    // What the box lays its text out in: the text, the margins Qt keeps
    // beside it and the cursor's pixel, inside the style's frame.
    constexpr int TextMargin = 2;
    const QMargins text = box->textMargins(), contents = box->contentsMargins();
    const int inner = box->fontMetrics().horizontalAdvance(widest) + 2 * TextMargin + 2 + text.left() + text.right()
                      + contents.left() + contents.right();
    QStyleOptionFrame frame;
    frame.initFrom(box);
    frame.lineWidth = box->style()->pixelMetric(QStyle::PM_DefaultFrameWidth, &frame, box);
    frame.midLineWidth = 0;
    frame.state |= QStyle::State_Sunken;
    const int need = box->style()->sizeFromContents(QStyle::CT_LineEdit, &frame, QSize(inner, box->height()), box).width();
    if (need > box->width())
        box->setFixedWidth(need);
}
