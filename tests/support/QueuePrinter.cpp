/*
 * TQueuePrinter is a QPrinter that keeps the settings a print dialog and report code set and read,
 * holding the queue's unprintable margins on every paper, but paints nothing. TestPrintQueue,
 * while it lives, replaces the program's printer maker, queue paper list, print dialog and job
 * hand-over with its own, and the destructor puts the saved ones back. Its dialog counts calls,
 * resets the paper and accepts every page; its hand-over records each job with a copy of its file.
 * ReadPdfWords reads page sizes and word boxes from a job's file with pdftotext, and JobFaults
 * checks those against paper, printable area and the texts each page should show.
 */
#include "QueuePrinter.h"

#include "platform/print/PrintJob.h"
#include "print/forms/PrintReport.h"

#include <QDir>
#include <QFile>
#include <QTest>
#include <algorithm>
#include <QProcess>
#include <QRegularExpression>
#include <QStandardPaths>

namespace {
// Where Qt's CUPS engine keeps its dialog's job options.
constexpr auto CupsOptionsKey = QPrintEngine::PrintEnginePropertyKey(0xfe00);
} // namespace

// One object serves as both the print and the paint engine. Page size, orientation, full-page mode
// and the page and paper rectangles all come from m_layout; every other property is kept in
// m_values as set.
class TQueuePrinter::Engine : public QPrintEngine, public QPaintEngine
{
public:
    // The unprintable margins are both the layout's margins and its minimum margins, in points, so
    // a layout built from them cannot set margins smaller than the printer's.
    Engine(const QString &queue, const QMarginsF &unprintable, const QPageSize &paper) : m_unprintable(unprintable)
    {
        m_values[PPK_PrinterName] = queue;
        m_values[PPK_Resolution] = 1200;
        m_values[PPK_CopyCount] = 1;
        m_values[PPK_CollateCopies] = true;
        m_values[PPK_Duplex] = int(QPrinter::DuplexNone);
        m_values[PPK_ColorMode] = int(QPrinter::Color);
        m_values[PPK_PageOrder] = int(QPrinter::FirstPageFirst);
        m_values[PPK_FontEmbedding] = true;
        m_layout = QPageLayout(paper, QPageLayout::Portrait, unprintable, QPageLayout::Point, unprintable);
    }

    // QPrintEngine
    void setProperty(PrintEnginePropertyKey key, const QVariant &value) override
    {
        // A page size, given by QPageSize or by its id, goes through setPageSize so it keeps the
        // printer's margins. A copy count is stored as PPK_CopyCount; any other key, the CUPS
        // options one included, is kept as given.
        switch (int(key)) {
        case PPK_QPageSize:
            setPageSize(value.value<QPageSize>());
            break;
        case PPK_PageSize:
            setPageSize(QPageSize(QPageSize::PageSizeId(value.toInt())));
            break;
        case PPK_Orientation:
            m_layout.setOrientation(QPageLayout::Orientation(value.toInt()));
            break;
        case PPK_FullPage:
            m_layout.setMode(value.toBool() ? QPageLayout::FullPageMode : QPageLayout::StandardMode);
            break;
        case PPK_QPageLayout:
            // An invalid layout is ignored, leaving the one in force.
            if (const QPageLayout layout = value.value<QPageLayout>(); layout.isValid())
                m_layout = layout;
            break;
        case PPK_NumberOfCopies:
            m_values[PPK_CopyCount] = value;
            break;
        default:
            m_values[int(key)] = value;
            break;
        }
    }
    // The pixel rectangles follow the resolution in force: an A4 sheet 595.28 pt wide at 1200 dpi
    // is 595.28 / 72 × 1200, about 9921 pixels.
    QVariant property(PrintEnginePropertyKey key) const override
    {
        switch (int(key)) {
        case PPK_QPageLayout:
            return QVariant::fromValue(m_layout);
        case PPK_QPageSize:
            return QVariant::fromValue(m_layout.pageSize());
        case PPK_PageSize:
            return int(m_layout.pageSize().id());
        case PPK_Orientation:
            return int(m_layout.orientation());
        case PPK_FullPage:
            return m_layout.mode() == QPageLayout::FullPageMode;
        case PPK_PaperRect:
            return m_layout.fullRectPixels(resolution());
        case PPK_PageRect:
            return m_layout.paintRectPixels(resolution());
        case PPK_SupportsMultipleCopies:
            return true;
        case PPK_NumberOfCopies:
            return 1; // CUPS makes the copies
        case PPK_OutputFileName:
            // An unset file name reads as an empty string, not an invalid QVariant.
            return m_values.value(int(key), QString());
        default:
            return m_values.value(int(key));
        }
    }
    bool newPage() override { return false; }
    bool abort() override { return false; }
    // Width and height are those of the paint rect, the sheet less its margins, in device pixels;
    // the millimetre sizes are rounded to whole millimetres.
    int metric(QPaintDevice::PaintDeviceMetric metric) const override
    {
        const QRect paint = m_layout.paintRectPixels(resolution());
        switch (metric) {
        case QPaintDevice::PdmWidth:
            return paint.width();
        case QPaintDevice::PdmHeight:
            return paint.height();
        case QPaintDevice::PdmWidthMM:
            return qRound(m_layout.paintRect(QPageLayout::Millimeter).width());
        case QPaintDevice::PdmHeightMM:
            return qRound(m_layout.paintRect(QPageLayout::Millimeter).height());
        case QPaintDevice::PdmDpiX:
        case QPaintDevice::PdmDpiY:
        case QPaintDevice::PdmPhysicalDpiX:
        case QPaintDevice::PdmPhysicalDpiY:
            return resolution();
        case QPaintDevice::PdmNumColors:
            return INT_MAX;
        case QPaintDevice::PdmDepth:
            return 32;
        case QPaintDevice::PdmDevicePixelRatio:
            return 1;
        case QPaintDevice::PdmDevicePixelRatioScaled:
            return int(QPaintDevice::devicePixelRatioFScale());
        }
        return 0;
    }
    QPrinter::PrinterState printerState() const override { return QPrinter::Idle; }

    // QPaintEngine: nothing is painted here.
    bool begin(QPaintDevice *) override { return false; }
    bool end() override { return true; }
    void updateState(const QPaintEngineState &) override {}
    void drawPixmap(const QRectF &, const QPixmap &, const QRectF &) override {}
    Type type() const override { return QPaintEngine::User; }

private:
    // 1200 unless a PPK_Resolution property has set another value.
    int resolution() const { return m_values.value(PPK_Resolution).toInt(); }
    void setPageSize(const QPageSize &size)
    {
        // The printer's margins go with every paper it takes.
        if (size.isValid())
            m_layout.setPageSize(size, m_unprintable);
    }

    QMarginsF m_unprintable;
    QPageLayout m_layout;
    QHash<int, QVariant> m_values;
};

// The same engine serves as the print and the paint engine; m_engine owns it, and QPrinter gets
// only the pointer.
TQueuePrinter::TQueuePrinter(const QString &queue, const QMarginsF &unprintable, const QPageSize &defaultPaper)
    : QPrinter(QPrinter::HighResolution)
    , m_engine(std::make_unique<Engine>(queue, unprintable, defaultPaper))
    , m_defaultPaper(defaultPaper)
{
    setEngines(m_engine.get(), m_engine.get());
}

// Puts the queue's default paper back, with the printer's margins, as a print dialog opened on
// this queue would.
void TQueuePrinter::takeQueueDefaults()
{
    setPageSize(m_defaultPaper);
}

TQueuePrinter::~TQueuePrinter() = default;

// The options go under the key Qt's CUPS engine uses for its dialog's job options, where print
// code reads them back through cupsOptions.
void TQueuePrinter::setCupsOptions(const QStringList &options)
{
    printEngine()->setProperty(CupsOptionsKey, options);
}

QStringList TQueuePrinter::cupsOptions() const
{
    return printEngine()->property(CupsOptionsKey).toStringList();
}

// The program's hooks as they were before this queue replaced them, for the destructor to restore.
struct TestPrintQueue::Saved
{
    TReportPrinterMaker maker;
    TQueuePapers papers;
    TPrintDialogRunner dialog;
    TPrintJobHandOver handOver;
};

TestPrintQueue::TestPrintQueue(const QPageSize &defaultPaper, const QList<QPageSize> &papers,
                               const QMarginsF &margins, const QString &queueName)
    : queue(queueName), unprintable(margins), m_saved(std::make_unique<Saved>())
{
    // The lambda captures this, so queue and unprintable are read each time a printer is made; a
    // change to either affects the printers made after it.
    m_saved->maker = SetReportPrinterMaker(
        [this, defaultPaper] { return std::make_unique<TQueuePrinter>(queue, unprintable, defaultPaper); });
    // Only this queue's name gets the papers; any other name gets none.
    m_saved->papers = SetQueuePapers([this, papers](const QString &name) {
        return name == queue ? papers : QList<QPageSize>();
    });
    // Counts the dialog, resets the paper to the queue's default and selects every page, from
    // minPage to maxPage, then accepts as if printed.
    m_saved->dialog = SetPrintDialogRunner([this](QPrinter &printer, int minPage, int maxPage, int *from, int *to,
                                                  QWidget *) {
        ++dialogs;
        if (auto *q = dynamic_cast<TQueuePrinter *>(&printer))
            q->takeQueueDefaults();
        *from = minPage;
        *to = maxPage;
        return true;
    });
    m_saved->handOver = SetPrintJobHandOver([this](const QString &file, const QString &printer, const QString &title,
                                                   const TPrintJobOptions &options, QString *) {
        // Jobs are numbered from 1 by their count so far: the first is job1.pdf, the third
        // job3.pdf, in the queue's own folder.
        Job job{printer, title, options, m_kept.filePath(QStringLiteral("job%1.pdf").arg(jobs.size() + 1))};
        QFile::copy(file, job.file);
        // KORVEL_PRINTOUT_PDFS=<folder> keeps each job to look at.
        if (const QString folder = qEnvironmentVariable("KORVEL_PRINTOUT_PDFS"); !folder.isEmpty()) {
            // The name joins the test function and data tag and turns each run of other characters
            // into one dash: "printsLetter" with tag "A4 wide" gives printsLetter-A4-wide.pdf.
            // QFile::copy does not overwrite, so a second job of the same test data keeps the
            // first file there.
            QString name = QString::fromLatin1(QTest::currentTestFunction()) + QLatin1Char('-')
                           + QString::fromLatin1(QTest::currentDataTag());
            name.replace(QRegularExpression(QStringLiteral("[^A-Za-z0-9]+")), QStringLiteral("-"));
            QFile::copy(file, QDir(folder).filePath(name + QStringLiteral(".pdf")));
        }
        jobs << job;
        return true;
    });
}

// Restores the hooks saved in the constructor, so no later test meets this queue's lambdas, which
// capture this.
TestPrintQueue::~TestPrintQueue()
{
    SetReportPrinterMaker(m_saved->maker);
    SetQueuePapers(m_saved->papers);
    SetPrintDialogRunner(m_saved->dialog);
    SetPrintJobHandOver(m_saved->handOver);
}

// The first option of that name; empty when it is absent, as when it is set to an empty value.
QByteArray TestPrintQueue::Job::option(const QByteArray &name) const
{
    for (const auto &[n, v] : options)
        if (n == name)
            return v;
    return QByteArray();
}

// read stays false when pdftotext is not found, runs past 60 seconds or exits non-zero. Each word
// takes as its page the count of page tags so far, so the words of the first page get 1. The
// entities are decoded with &amp; last, so "&amp;lt;" becomes the text "&lt;" and not "<".
PdfPages ReadPdfWords(const QString &pdf)
{
    PdfPages out;
    const QString tool = QStandardPaths::findExecutable(QStringLiteral("pdftotext"));
    if (tool.isEmpty())
        return out;
    QProcess p;
    p.start(tool, {QStringLiteral("-bbox"), pdf, QStringLiteral("-")});
    if (!p.waitForFinished(60000) || p.exitCode() != 0)
        return out;
    out.read = true;
    const QString xml = QString::fromUtf8(p.readAllStandardOutput());
    static const QRegularExpression item(
        QStringLiteral("<page width=\"([\\d.]+)\" height=\"([\\d.]+)\">|<word xMin=\"([\\d.]+)\" yMin=\"([\\d.]+)\" "
                       "xMax=\"([\\d.]+)\" yMax=\"([\\d.]+)\">([^<]*)</word>"));
    for (auto it = item.globalMatch(xml); it.hasNext();) {
        const QRegularExpressionMatch m = it.next();
        if (!m.captured(1).isEmpty()) {
            out.sizes << QSizeF(m.captured(1).toDouble(), m.captured(2).toDouble());
            continue;
        }
        QString text = m.captured(7);
        text.replace(QLatin1String("&lt;"), QLatin1String("<"))
            .replace(QLatin1String("&gt;"), QLatin1String(">"))
            .replace(QLatin1String("&quot;"), QLatin1String("\""))
            .replace(QLatin1String("&apos;"), QLatin1String("'"))
            .replace(QLatin1String("&amp;"), QLatin1String("&"));
        out.words << PdfWord{int(out.sizes.size()), text,
                             QRectF(QPointF(m.captured(3).toDouble(), m.captured(4).toDouble()),
                                    QPointF(m.captured(5).toDouble(), m.captured(6).toDouble()))};
    }
    return out;
}

QStringList WordsOutside(const PdfPages &pdf, const QRectF &area)
{
    QStringList faults;
    // pdftotext gives boxes to a hundredth of a point or so.
    const QRectF within = area.adjusted(-0.5, -0.5, 0.5, 0.5);
    for (const PdfWord &w : pdf.words)
        if (!within.contains(w.box))
            faults << QStringLiteral("page %1: \"%2\" at %3,%4-%5,%6 pt outside %7,%8-%9,%10")
                          .arg(w.page)
                          .arg(w.text)
                          .arg(w.box.left(), 0, 'f', 1)
                          .arg(w.box.top(), 0, 'f', 1)
                          .arg(w.box.right(), 0, 'f', 1)
                          .arg(w.box.bottom(), 0, 'f', 1)
                          .arg(area.left(), 0, 'f', 1)
                          .arg(area.top(), 0, 'f', 1)
                          .arg(area.right(), 0, 'f', 1)
                          .arg(area.bottom(), 0, 'f', 1);
    return faults;
}

// Pages may differ from the paper by 1 pt. The printable area is the paper less the unprintable
// margins: a Letter sheet of 612 × 792 pt with 18 pt margins gives 18,18 to 594,774. Each
// whitespace-separated word of a page's expected texts must be a printed word of that page or part
// of one.
QStringList JobFaults(const QString &file, const QSizeF &paper, const QMarginsF &unprintable,
                      const QList<QStringList> &pageTexts)
{
    const PdfPages pdf = ReadPdfWords(file);
    if (!pdf.read)
        return {QStringLiteral("the job's file cannot be read (poppler-utils, scripts/install-deps.sh)")};
    QStringList faults;
    // A differing page count is one fault; each page and word is still checked, so a missing page
    // also reports every word it should have shown.
    if (pdf.sizes.size() != pageTexts.size())
        faults << QStringLiteral("%1 pages printed of %2").arg(pdf.sizes.size()).arg(pageTexts.size());
    for (int p = 0; p < pdf.sizes.size(); ++p)
        if (qAbs(pdf.sizes[p].width() - paper.width()) > 1 || qAbs(pdf.sizes[p].height() - paper.height()) > 1)
            faults << QStringLiteral("page %1 is %2 x %3 pt, not %4 x %5")
                          .arg(p + 1)
                          .arg(pdf.sizes[p].width())
                          .arg(pdf.sizes[p].height())
                          .arg(paper.width())
                          .arg(paper.height());
    const QMarginsF &m = unprintable;
    faults << WordsOutside(pdf, QRectF(QPointF(m.left(), m.top()), paper).adjusted(0, 0, -m.left() - m.right(),
                                                                                   -m.top() - m.bottom()));
    for (int p = 0; p < pageTexts.size(); ++p) {
        QStringList printed;
        for (const PdfWord &w : pdf.words)
            if (w.page == p + 1)
                printed << w.text;
        for (const QString &text : pageTexts[p])
            for (const QString &word : text.split(QRegularExpression(QStringLiteral("\\s+")), Qt::SkipEmptyParts))
                if (!printed.contains(word)
                    && std::none_of(printed.begin(), printed.end(), [&word](const QString &w) { return w.contains(word); }))
                    faults << QStringLiteral("page %1: \"%2\" of \"%3\" is not printed").arg(p + 1).arg(word, text);
    }
    return faults;
}
