// Records a 500-page listing through the column layer, writes it to PDF and
// reports pages per second for both and the peak memory. Then prints the
// same pages to a PDF file as the program's Print does (the print dialog
// answered at once: every page to a file), and reports how long that takes,
// when its progress window shows, the longest stretch in which the event
// loop did not run (nothing on screen could paint), and the pages the
// progress counted.
//
//   bench_print [pages] [--png first-page.png] [--keep report.pdf]

#include "Heartbeat.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintObject.h"
#include "print/PrintHelper.h"
#include "print/forms/PrintReport.h"
#include "print/forms/ReportProgressForm.h"

#include <QApplication>
#include <QDir>
#include <QElapsedTimer>
#include <QLabel>
#include <QPrinter>
#include <QTemporaryDir>
#include <cstdio>
#include <sys/resource.h>

namespace {
// Returns the peak resident set of this process as getrusage reports it. It is printed as KiB, the
// unit Linux uses for this field.
long peakKiB()
{
    rusage u{};
    getrusage(RUSAGE_SELF, &u);
    return u.ru_maxrss;
}

// Writes listing rows through the column helper until `pages` pages are full, then writes the
// amount total and ends the report.
void recordListing(TPrintObject &prn, int pages)
{
    prn.Title = QStringLiteral("Korvel Project Billing");
    prn.Preview = true;
    prn.PrintPageNumbers = true;
    prn.Orientation = poLandscape;
    TPrintHelper ph(&prn);
    ph.SetLandscapePage();
    ph.SetBodyFont(QStringLiteral("Lucida Console"), 8);
    ph.SetColumnGap(1);
    ph.SetPageHeadings(QStringLiteral("SAMPLE COMPANY"), QStringLiteral("Lucida Console"), 12, fsBold,
                       QStringLiteral("TIME LOG LISTING"), QStringLiteral("Lucida Console"), 10, fsBold);
    ph.SetColumn(1, 1, 10, 0, QStringLiteral("Date"));
    ph.AddColumn(2, 6, 0, QStringLiteral("Emp."), QStringLiteral("Initials"));
    ph.AddColumn(3, 30, 0, QStringLiteral("Client"));
    ph.AddColumn(4, 40, 0, QStringLiteral("Description"));
    ph.AddColumn(5, 8, 2, QStringLiteral("Hours"));
    ph.AddColumn(6, 14, 2, QStringLiteral("Amount"));
    ph.SetHeadingColumns(1, 6);
    const QDate start(2008, 1, 1);
    int row = 0;
    Money total;
    while (true) {
        // Headings are written on the first row and whenever NeedNewPage(5) asks for a new page.
        // Before the first row there is no page to end, so NewPage is skipped.
        if (row == 0 || ph.NeedNewPage(5)) {
            if (row > 0) {
                // The loop stops only at a page break. For pages = 500, the row that would start
                // page 501 breaks out instead, and the total goes on page 500.
                if (prn.PageCount() == pages)
                    break;
                prn.NewPage();
            }
            prn.NextLine();
            prn.NextLine();
            ph.PrintColumnHeadings();
            ph.LineUnderEachColumn(1, 6, 2);
            prn.NextLine();
        }
        const Money amount = Money::fromRaw(1250000 + row * 137);
        total += amount;
        // The values cycle with the row number: dates over 365 days, clients over 97, and hours
        // from 1.25 up to 1.25 + 7 × 0.25 = 3.00.
        ph.WriteDate(1, start.addDays(row % 365));
        ph.WriteColumn(2, QStringLiteral("JQP"));
        ph.WriteColumn(3, QStringLiteral("Client number %1").arg(row % 97));
        ph.WriteColumn(4, QStringLiteral("Work on project %1, phase %2").arg(row % 31).arg(row % 7));
        ph.WriteColumn(5, QString::number(1.25 + (row % 8) * 0.25, 'f', 2));
        ph.WriteAmount(6, amount);
        prn.NextLine();
        ++row;
    }
    ph.LineAcrossColumns(5, 6, 2);
    prn.NextHalfLine();
    ph.WriteAmount(6, total);
    prn.EndReport();
}
} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform is set unconditionally, overriding any platform given in the
    // environment.
    qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    int pages = 500;
    QString png, keep;
    const QStringList args = app.arguments();
    // --png and --keep each take the next argument. Any other argument is read as the page count,
    // and a non-number gives 0.
    for (int i = 1; i < args.size(); ++i) {
        if (args[i] == QLatin1String("--png") && i + 1 < args.size())
            png = args[++i];
        else if (args[i] == QLatin1String("--keep") && i + 1 < args.size())
            keep = args[++i];
        else
            pages = args[i].toInt();
    }
    QTemporaryDir dir;
    // With --keep, the listing PDF goes to the given path and outlives the run; otherwise it goes
    // inside the temporary folder.
    const QString pdf = keep.isEmpty() ? dir.filePath(QStringLiteral("listing.pdf")) : keep;

    TCaptureSink sink;
    sink.keepPages = false;
    qint64 recordMs = 0, pdfMs = 0;
    QElapsedTimer timer;
    bool written = false;
    // The program's Print.
    const QString printed = dir.filePath(QStringLiteral("printed.pdf"));
    bool printedOk = false;
    double printMs = 0, progressMs = -1, longestGapMs = 0;
    QString lastCount;
    // Answers the print dialog at once: output is sent to printed.pdf, every page from minPage to
    // maxPage is selected, and true is returned as if the dialog were accepted.
    SetPrintDialogRunner([&](QPrinter &printer, int minPage, int maxPage, int *from, int *to, QWidget *) {
        printer.setOutputFormat(QPrinter::PdfFormat);
        printer.setOutputFileName(printed);
        *from = minPage;
        *to = maxPage;
        return true;
    });
    sink.onReport = [&](TPrintObject &prn) {
        // timer was started just before recordListing, so recordMs covers recording up to the
        // point where the sink receives the report.
        recordMs = timer.elapsed();
        if (!png.isEmpty())
            prn.RenderPage(1, 1.0).save(png);
        QElapsedTimer t;
        t.start();
        written = prn.WritePdf(pdf);
        pdfMs = t.elapsed();

        // Asking for the print dialog makes PrintReport go through the runner set above.
        prn.ShowPrintDialog = true;
        const std::unique_ptr<QPrinter> printer = MakeReportPrinter(prn);
        // This timer fires only when the event loop turns during printing. The first time it sees
        // the progress form, and the last page label it reads, are therefore what the screen could
        // have shown.
        QTimer watch;
        watch.setInterval(10);
        Heartbeat heart;
        QObject::connect(&watch, &QTimer::timeout, [&] {
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *progress = qobject_cast<TReportProgressForm *>(w); progress && progress->isVisible()) {
                    // progressMs keeps its -1 when the progress form is never seen, and is printed
                    // that way.
                    if (progressMs < 0)
                        progressMs = heart.clockMs();
                    lastCount = progress->PagesLabel->text();
                }
        });
        watch.start();
        printedOk = PrintReport(prn, *printer);
        heart.stop();
        printMs = heart.clockMs();
        longestGapMs = heart.longestMs(0);
    };
    TPrintObject prn;
    timer.start();
    recordListing(prn, pages);
    const int pageCount = sink.last().pageCount;
    std::printf("pages:            %d\n", pageCount);
    // Dividing by at least 1 ms keeps a run shorter than a millisecond from dividing by zero.
    std::printf("recording:        %lld ms, %.0f pages/s\n", recordMs, pageCount * 1000.0 / std::max<qint64>(recordMs, 1));
    std::printf("pdf output:       %lld ms, %.0f pages/s (%s, %lld bytes)\n", pdfMs,
                pageCount * 1000.0 / std::max<qint64>(pdfMs, 1), written ? "written" : "FAILED",
                QFileInfo(pdf).size());
    std::printf("peak memory:      %ld KiB\n", peakKiB());
    std::printf("program's Print:  %.0f ms, %.0f pages/s (%s, %lld bytes)\n", printMs,
                pageCount * 1000.0 / std::max(printMs, 1.0), printedOk ? "printed" : "FAILED",
                QFileInfo(printed).size());
    std::printf("  progress shown after %.0f ms, last read \"%s\"\n", progressMs, qPrintable(lastCount));
    std::printf("  longest stretch without a turn of the event loop: %.0f ms\n", longestGapMs);
    // The exit status is 0 only when both the PDF output and the program's Print succeed.
    return written && printedOk ? 0 : 1;
}
