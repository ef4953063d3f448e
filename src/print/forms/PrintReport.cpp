#include "print/forms/PrintReport.h"

#include "app/DebugDM.h"
#include "platform/print/PrintJob.h"
#include "platform/print/PrintObject.h"
#include "platform/print/PrintSink.h"
#include "print/forms/ReportLayoutPump.h"

#include <QCoreApplication>
#include <algorithm>
#include <QDir>
#include <QFile>
#include <QFileInfo>
#include <QPointer>
#include <QScopeGuard>
#include <QLineEdit>
#include <QStyle>
#include <QStyleOptionFrame>
#include <QPdfWriter>
#include <QPrintDialog>
#include <QPrintEngine>
#include <QPrinter>
#include <QPrinterInfo>
#include <QStandardPaths>

namespace {
// The folder a print to a file is offered in: that of the last file this
// printer printed to, else the one Qt's dialog offers (the working folder
// where it lies in the home folder, else the home folder).
QString fileFolder(const QPrinter &printer)
{
    if (!printer.outputFileName().isEmpty())
        return QFileInfo(printer.outputFileName()).absolutePath();
    const QString home = QDir::cleanPath(QDir::homePath()), current = QDir::cleanPath(QDir::currentPath());
    return current == home || current.startsWith(home + QLatin1Char('/')) ? current : home;
}

// Puts the report's file name in the dialog's Print to File box as the
// dialog shows. Left to itself the dialog offers "print.pdf", a folder
// alone, or the report's title as it is (a slash in it names a folder
// that is not there), depending on the windowing system and on whether a
// print came before.
class FileNameOffer : public QObject
{
public:
    FileNameOffer(QPrintDialog &dialog, QString path)
        : m_box(dialog.findChild<QLineEdit *>(QStringLiteral("filename"))), m_path(std::move(path))
    {
        dialog.installEventFilter(this);
    }

protected:
    bool eventFilter(QObject *, QEvent *event) override
    {
        if (event->type() == QEvent::Show && m_box)
            m_box->setText(QDir::toNativeSeparators(m_path));
        return false;
    }

private:
    QPointer<QLineEdit> m_box;
    QString m_path;
};

bool runPrintDialog(QPrinter &printer, int minPage, int maxPage, int *from, int *to, QWidget *parent)
{
    QPrintDialog dialog(&printer, parent);
    const FileNameOffer offer(dialog, QDir(fileFolder(printer)).filePath(SuggestedPdfName(printer.docName())));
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

TReportPrinterMaker &printerMaker()
{
    static TReportPrinterMaker m;
    return m;
}

QList<QPageSize> papersOfQueue(const QString &queue)
{
    return QPrinterInfo::printerInfo(queue).supportedPageSizes();
}

TQueuePapers &queuePapers()
{
    static TQueuePapers q = papersOfQueue;
    return q;
}

bool takes(const QList<QPageSize> &papers, const QPageSize &paper)
{
    return std::any_of(papers.begin(), papers.end(), [&paper](const QPageSize &p) { return p.isEquivalentTo(paper); });
}

// Job options of the dialog's that name a paper: the job's paper is the
// report's (SetJobPaper), given as "media".
bool namesAPaper(const QString &option)
{
    return option == QLatin1String("media") || option == QLatin1String("PageSize")
           || option == QLatin1String("PageRegion");
}

// Where Qt's CUPS engine keeps the job options its print dialog chose (the
// job tab, the printer's own options, the page set, pages per sheet), as
// name, value, name, value. Qt keeps the key out of its public headers.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);

// A printer set to a print queue rather than to a file.
bool printsToQueue(const QPrinter &printer)
{
    return printer.outputFileName().isEmpty() && !printer.printerName().isEmpty();
}

// "page-ranges" counts the pages of the job, which starts with the report's
// page `first`: the report's pages "5-7,9" are the job's "1-3,5".
QByteArray rangesOfJob(const QString &reportRanges, int first)
{
    QStringList job;
    for (const QString &range : reportRanges.split(QLatin1Char(','), Qt::SkipEmptyParts)) {
        QStringList ends = range.trimmed().split(QLatin1Char('-'));
        for (QString &end : ends) {
            bool ok = false;
            const int page = end.trimmed().toInt(&ok);
            if (ok)
                end = QString::number(std::max(1, page - first + 1));
        }
        job << ends.join(QLatin1Char('-'));
    }
    return job.join(QLatin1Char(',')).toUtf8();
}

// The options of a job for `printer`, as Qt's CUPS engine passes them when
// its painting ends: the paper, copies, collation, sides and orientation,
// then the options its dialog chose.
TPrintJobOptions jobOptions(const QPrinter &printer, int firstPage)
{
    TPrintJobOptions options;
    const QPageLayout layout = printer.pageLayout();
    options.emplace_back("media", layout.pageSize().key().toUtf8());
    const int copies = printer.copyCount();
    if (copies > 1)
        options.emplace_back("copies", QByteArray::number(copies));
    if (copies > 1 && printer.collateCopies())
        options.emplace_back("Collate", "True");
    switch (printer.duplex()) {
    case QPrinter::DuplexNone:
        options.emplace_back("sides", "one-sided");
        break;
    case QPrinter::DuplexAuto:
        options.emplace_back("sides", layout.orientation() == QPageLayout::Portrait ? "two-sided-long-edge"
                                                                                    : "two-sided-short-edge");
        break;
    case QPrinter::DuplexLongSide:
        options.emplace_back("sides", "two-sided-long-edge");
        break;
    case QPrinter::DuplexShortSide:
        options.emplace_back("sides", "two-sided-short-edge");
        break;
    }
    if (layout.orientation() == QPageLayout::Landscape)
        options.emplace_back("landscape", "");
    const QStringList chosen = printer.printEngine()->property(CupsOptionsKey).toStringList();
    for (qsizetype i = 0; i + 1 < chosen.size(); i += 2) {
        const QString &name = chosen.at(i), &value = chosen.at(i + 1);
        if (namesAPaper(name))
            continue;
        options.emplace_back(name.toUtf8(), name == QLatin1String("page-ranges") ? rangesOfJob(value, firstPage)
                                                                                 : value.toUtf8());
    }
    return options;
}

// The print queue the job goes to: Qt names a printer's saved set of
// options (an instance) "queue/instance"; CUPS takes the queue.
QString queueOf(const QString &printerName)
{
    return printerName.section(QLatin1Char('/'), 0, 0);
}

void toDebugLog(const QString &line)
{
    if (TDebugDM *log = TDebugDM::instance())
        log->AddDebugLine(line);
}
} // namespace

TPrintDialogRunner SetPrintDialogRunner(TPrintDialogRunner r)
{
    TPrintDialogRunner old = std::move(runner());
    runner() = r ? std::move(r) : TPrintDialogRunner(runPrintDialog);
    return old;
}

TQueuePapers SetQueuePapers(TQueuePapers papers)
{
    TQueuePapers old = std::move(queuePapers());
    queuePapers() = papers ? std::move(papers) : TQueuePapers(papersOfQueue);
    return old;
}

void SetJobPaper(const TPrintObject &prn, QPrinter &printer)
{
    const QPageSize page(prn.PaperSize == Legal ? QPageSize::Legal : QPageSize::Letter);
    QPageSize paper = page;
    if (printsToQueue(printer)) {
        const QList<QPageSize> papers = queuePapers()(queueOf(printer.printerName()));
        if (!papers.isEmpty() && !takes(papers, page)) {
            const QPageSize left = printer.pageLayout().pageSize();
            paper = takes(papers, left) ? left : papers.first();
        }
    }
    printer.setPageSize(paper);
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

TReportPrinterMaker SetReportPrinterMaker(TReportPrinterMaker maker)
{
    TReportPrinterMaker old = std::move(printerMaker());
    printerMaker() = std::move(maker);
    return old;
}

std::unique_ptr<QPrinter> MakeReportPrinter(const TPrintObject &prn)
{
    if (printerMaker()) {
        std::unique_ptr<QPrinter> printer = printerMaker()();
        printer->setFullPage(true);
        SetJobPaper(prn, *printer);
        return printer;
    }
    auto printer = std::make_unique<QPrinter>(QPrinter::HighResolution);
    printer->setFullPage(true);
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        printer->setOutputFormat(QPrinter::PdfFormat);
        QString folder = QStandardPaths::writableLocation(QStandardPaths::DocumentsLocation);
        if (folder.isEmpty() || !QDir(folder).exists())
            folder = QDir::homePath();
        printer->setOutputFileName(QDir(folder).filePath(SuggestedPdfName(prn.Title)));
    }
    SetJobPaper(prn, *printer);
    return printer;
}

bool PrintReport(TPrintObject &prn, QPrinter &printer, QWidget *parent)
{
    TMWPages *pages = prn.Pages();
    if (!prn.Active() || !pages || TReportLayoutPump::Shared().Printing())
        return false;
    // Named before the dialog, which offers a file name from it.
    printer.setDocName(prn.Title);
    if (prn.ShowPrintDialog) {
        int from = 1, to = prn.PageCount();
        if (!runner()(printer, 1, prn.PageCount(), &from, &to, parent))
            return false;
        pages->FirstPrintPage = std::clamp(from, 1, prn.PageCount());
        pages->LastPrintPage = std::clamp(to, pages->FirstPrintPage, prn.PageCount());
    }
    printer.setFullPage(true);
    // Whatever paper the dialog left (the queue's default, or A4 from the
    // last print), the page goes out whole.
    SetJobPaper(prn, printer);
    const int first = pages->FirstPrintPage, last = pages->LastPrintPage;
    const bool toQueue = printsToQueue(printer);
    const QString where = toQueue ? printer.printerName() : QDir::toNativeSeparators(printer.outputFileName());
    // A print to a printer is painted into a file of its own, laid out as
    // the printer lays out its pages, and handed over as one job when every
    // page is painted: cancelled before that, nothing reaches the printer.
    // (Qt's own engine for a printer spools to a file as well, but hands
    // the pages painted so far to the printer when a print is cut short.)
    std::unique_ptr<TSpoolFile> spool;
    std::unique_ptr<QPdfWriter> spoolWriter;
    if (toQueue) {
        spool = std::make_unique<TSpoolFile>();
        if (spool->isOpen()) {
            spoolWriter = std::make_unique<QPdfWriter>(spool->device());
            spoolWriter->setPageLayout(printer.pageLayout());
            spoolWriter->setResolution(printer.resolution());
            spoolWriter->setTitle(printer.docName());
            spoolWriter->setCreator(printer.creator());
            spoolWriter->setPdfVersion(printer.pdfVersion());
        }
    }
    QPagedPaintDevice *device = toQueue ? static_cast<QPagedPaintDevice *>(spoolWriter.get()) : &printer;
    // The hourglass at once; the windows paint throughout, and a long print
    // shows its pages and may be cancelled.
    TReportLayoutPump &pump = TReportLayoutPump::Shared();
    bool cancelled = false;
    bool printed = false;
    {
        pump.Started(prn, TReportLayoutPump::Work::Print, last - first + 1);
        const auto ended = qScopeGuard([&] { pump.Ended(prn); });
        printed = device && prn.PrintPages(device, first, last, [&](int done) {
            if (pump.Progress(prn, done))
                return true;
            cancelled = true;
            return false;
        });
        if (toQueue && !cancelled) {
            spoolWriter.reset();
            printed = spool->finish() && printed;
            if (printed) {
                pump.Finishing(prn);
                QString refusal;
                printed = HandOverPrintJob(spool->fileName(), queueOf(printer.printerName()), printer.docName(),
                                           jobOptions(printer, first), &refusal);
                if (!printed)
                    toDebugLog(QStringLiteral("The print job for %1 was refused: %2").arg(where, refusal));
            }
        }
        // The job's file goes whatever became of it.
        spoolWriter.reset();
        spool.reset();
    }
    if (cancelled) {
        // Part of a report is no report: a file cut short goes.
        if (!toQueue && !printer.outputFileName().isEmpty())
            QFile::remove(printer.outputFileName());
        return false;
    }
    // A printer that cannot be opened, a job it refuses (or a PDF file that
    // cannot be written) must not pass for a printed report.
    if (!printed)
        ShowPrintMessage(QStringLiteral("The report could not be printed on %1.").arg(where));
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
