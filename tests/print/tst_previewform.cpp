#include "QueuePrinter.h"
#include "ReadOnlyFolder.h"
#include "TestEnv.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintJob.h"
#include "platform/print/PrintObject.h"
#include "platform/report/BandedReport.h"
#include "platform/report/ReportFields.h"
#include "print/forms/PreviewForm.h"
#include "print/forms/PrintReport.h"
#include "print/forms/QReportsPreviewForm.h"
#include "print/forms/ReportLayoutPump.h"
#include "print/forms/ReportProgressForm.h"
#include "platform/ui/HelpWindow.h"

#include <QApplication>
#include <QComboBox>
#include <QDirIterator>
#include <QLineEdit>
#include <QPrinter>
#include <QProcess>
#include <QStandardPaths>
#include <QSpinBox>
#include <QTimer>
#include <QToolButton>
#include <QLabel>
#include <QScrollArea>
#include <QPrinterInfo>
#include <QtTest>

#include <cups/cups.h>

namespace {
// Records a report of `pages` pages, each with "Page n of N" at the top
// right, and runs `check` while the report is finished but not yet freed.
void withReport(int pages, const std::function<void(TPrintObject &)> &check, TPrinterOrientation o = poPortrait)
{
    TCaptureSink sink;
    sink.keepPages = false;
    sink.onReport = check;
    TPrintObject prn;
    prn.Title = "Korvel Project Billing";
    prn.Preview = true;
    prn.PrintPageNumbers = true;
    prn.Orientation = o;
    prn.BeginReport();
    prn.SetPageNumberInformation("Page %d", 2, 0.35, true, "Arial", 8, {});
    prn.SetDetailTopBottom(0.65, 10.5);
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            prn.NewPage();
        prn.WriteLine(QStringLiteral("Body of page %1").arg(p), 0.5, 1.0);
    }
    prn.EndReport();
    QCOMPARE(sink.reports.size(), 1);
}

QString tool(const QString &name, const QStringList &args)
{
    QProcess p;
    p.start(QStandardPaths::findExecutable(name), args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}

bool havePoppler()
{
    return !QStandardPaths::findExecutable("pdftotext").isEmpty() && !QStandardPaths::findExecutable("pdfinfo").isEmpty();
}

// A print dialog that answers with a page range (or Cancel) and sends the
// output to a PDF file (an empty path: to the printer as it is, after
// `choose` has set what the person chose); it records what the dialog was
// offered.
struct ScriptedDialog
{
    explicit ScriptedDialog(QString file) : path(std::move(file))
    {
        previous = SetPrintDialogRunner([this](QPrinter &printer, int minPage, int maxPage, int *from, int *to, QWidget *) {
            ++runs;
            offered = {minPage, maxPage};
            offeredOrientation = printer.pageLayout().orientation();
            // Qt's dialog leaves a queue's printer on the queue's default paper.
            if (auto *queue = dynamic_cast<TQueuePrinter *>(&printer))
                queue->takeQueueDefaults();
            if (!path.isEmpty()) {
                printer.setOutputFormat(QPrinter::PdfFormat);
                printer.setOutputFileName(path);
            }
            if (choose)
                choose(printer);
            if (turnLandscape)
                printer.setPageOrientation(QPageLayout::Landscape);
            if (!answer)
                return false;
            *from = answer->first;
            *to = answer->second;
            return true;
        });
    }
    ~ScriptedDialog() { SetPrintDialogRunner(previous); }

    QString path;
    std::optional<std::pair<int, int>> answer;
    std::function<void(QPrinter &)> choose;
    bool turnLandscape = false;
    int runs = 0;
    std::pair<int, int> offered;
    QPageLayout::Orientation offeredOrientation = QPageLayout::Portrait;
    TPrintDialogRunner previous;
};

// The reports' printer is a print queue of an office (TQueuePrinter), on
// its default paper, taking the papers listed (empty: not known).
struct OfficePrinter
{
    explicit OfficePrinter(QString queueName = QStringLiteral("Office Laser"), QMarginsF margins = {},
                           QPageSize paper = QPageSize(QPageSize::Letter), QList<QPageSize> takes = {})
        : queue(std::move(queueName)), unprintable(margins), defaultPaper(paper), papers(std::move(takes))
    {
        previous = SetReportPrinterMaker(
            [this] { return std::make_unique<TQueuePrinter>(queue, unprintable, defaultPaper); });
        previousPapers = SetQueuePapers([this](const QString &) { return papers; });
    }
    ~OfficePrinter()
    {
        SetReportPrinterMaker(previous);
        SetQueuePapers(previousPapers);
    }
    QString queue;
    QMarginsF unprintable;
    QPageSize defaultPaper;
    QList<QPageSize> papers;
    TReportPrinterMaker previous;
    TQueuePapers previousPapers;
};

// The temporary folder, for this test alone: what a print leaves there
// is seen.
struct OwnTempFolder
{
    OwnTempFolder() : previous(qgetenv("TMPDIR")) { qputenv("TMPDIR", QFile::encodeName(dir.path())); }
    ~OwnTempFolder()
    {
        if (previous.isNull())
            qunsetenv("TMPDIR");
        else
            qputenv("TMPDIR", previous);
    }
    QStringList left() const
    {
        QStringList found;
        QDirIterator it(dir.path(), QDir::AllEntries | QDir::NoDotAndDotDot | QDir::Hidden | QDir::System,
                        QDirIterator::Subdirectories);
        while (it.hasNext())
            found << it.next();
        return found;
    }
    QTemporaryDir dir;
    QByteArray previous;
};

TReportProgressForm *shownProgress()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (auto *p = qobject_cast<TReportProgressForm *>(w); p && p->isVisible())
            return p;
    return nullptr;
}

// Stands in for CUPS: records every job handed over, with what its file
// held and how the program stood while it was handed over.
struct JobRecorder
{
    struct Job
    {
        QString printer, title;
        TPrintJobOptions options;
        int pages = 0;
        QString pageSize;
        double bodyLeft = -1; // where "Body" starts on the first page, in points
        QFile::Permissions fileMode, folderMode;
        bool inTempFolder = false;
        bool printEnabled = true, hourglass = false, cancelOffered = false;
        QString progressShown; // what the progress window said, if it showed
    };
    JobRecorder()
    {
        previous = SetPrintJobHandOver([this](const QString &file, const QString &printer, const QString &title,
                                              const TPrintJobOptions &options, QString *refusal) {
            Job job{printer, title, options};
            const QString info = tool("pdfinfo", {file});
            job.pages = QRegularExpression("Pages:\\s+(\\d+)").match(info).captured(1).toInt();
            job.pageSize = QRegularExpression("Page size:\\s+([\\d.]+ x [\\d.]+ pts)").match(info).captured(1);
            const QRegularExpressionMatch body = QRegularExpression("<word xMin=\"([\\d.]+)\"[^>]*>Body</word>")
                                                     .match(tool("pdftotext", {"-bbox", "-f", "1", "-l", "1", file, "-"}));
            if (body.hasMatch())
                job.bodyLeft = body.captured(1).toDouble();
            // The bits the file and folder were made with (the user's own
            // rights come from the running user: root may read anything).
            const QFile::Permissions userRights = QFile::ReadUser | QFile::WriteUser | QFile::ExeUser;
            const QFileInfo fi(file);
            job.fileMode = fi.permissions() & ~userRights;
            job.folderMode = QFileInfo(fi.path()).permissions() & ~userRights;
            job.inTempFolder = QFileInfo(fi.path()).dir() == QDir(QDir::tempPath());
            job.printEnabled = !printButton || printButton->isEnabled();
            job.hourglass = QApplication::overrideCursor() && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            if (TReportProgressForm *progress = shownProgress()) {
                job.cancelOffered = progress->CancelBtn->isEnabled();
                job.progressShown = progress->PagesLabel->text();
            }
            jobs << job;
            if (refuse && refusal)
                *refusal = QStringLiteral("client-error-not-found");
            return !refuse;
        });
    }
    ~JobRecorder() { SetPrintJobHandOver(previous); }
    QList<Job> jobs;
    bool refuse = false;
    QToolButton *printButton = nullptr;
    TPrintJobHandOver previous;
};

constexpr QFile::Permissions OwnerOnlyFile = QFile::ReadOwner | QFile::WriteOwner;
constexpr QFile::Permissions OwnerOnlyFolder = OwnerOnlyFile | QFile::ExeOwner;
} // namespace

using Options = QList<std::pair<QByteArray, QByteArray>>;
Q_DECLARE_METATYPE(Options)

class TestPreviewForm : public QObject
{
    Q_OBJECT
private slots:
    void opensOnPageOneAtFullSize();
    void pageIsCentredWhenFirstShown();
    void zoomItems_data();
    void zoomItems();
    void pageKeys_data();
    void pageKeys();
    void keysReachTheWindowFromItsControls();
    void pageBoxRules_data();
    void pageBoxRules();
    void printsAPageRange();
    void cancelledDialogPrintsNothing();
    void programsDialogOffersPdfAndTheRange();
    void failedPrintIsReported();
    void longPrintShowsItsProgress_data();
    void longPrintShowsItsProgress();
    void printerJobCarriesTheChosenOptions_data();
    void printerJobCarriesTheChosenOptions();
    void refusedPrinterJobIsTold_data();
    void refusedPrinterJobIsTold();
    void pageBoxShowsItsWholeText_data();
    void pageBoxShowsItsWholeText();
    void suggestedPdfNames_data();
    void suggestedPdfNames();
    void turnedInTheDialogPrintsThePageAsLaidOut();
    void printToFileAfterAnA4QueueIsWhole();
    void printToFileOffersTheReportsName();
    void f1OpensThePreviewTopic_data();
    void f1OpensThePreviewTopic();
    void reportPreviewCaption_data();
    void reportPreviewCaption();
    void reportPreviewPagingAndZoom();
    void reportPreviewPrints();
};

void TestPreviewForm::opensOnPageOneAtFullSize()
{
    withReport(5, [](TPrintObject &prn) {
        TPreviewForm form(&prn);
        QCOMPARE(form.windowTitle(), QString("Preview"));
        form.FormShow();
        QCOMPARE(form.findChild<QComboBox *>("ZoomFactor")->currentText(), QString("100 %"));
        QCOMPARE(form.CurrentPage(), 1);
        QCOMPARE(form.findChild<QLineEdit *>("PgNumb")->text(), QString("1"));
        QCOMPARE(form.findChild<QToolButton *>("FirstPage")->toolTip(), QString("Page 1"));
        QCOMPARE(form.findChild<QToolButton *>("LastPage")->toolTip(), QString("Page 5"));
        QCOMPARE(form.findChild<QToolButton *>("NextPage")->toolTip(), QString("Next Page (F3)"));
        QCOMPARE(form.GetWidth(), 816);
        QCOMPARE(form.GetHeight(), 1056);
        QCOMPARE(form.PageImage().size(), QSize(816, 1056));
        // The page shown is the page recorded.
        QVERIFY(form.PageImage() == prn.RenderPage(1, 1.0));
    });
}

void TestPreviewForm::pageIsCentredWhenFirstShown()
{
    withReport(2, [](TPrintObject &prn) {
        prn.StartPercent = P2_Sixty;
        TPreviewForm form(&prn);
        form.FormShow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *page = form.findChild<QLabel *>("DisplayPage");
        auto *box = form.findChild<QScrollArea *>("ScrollBox1");
        QVERIFY(page->width() + 30 < box->viewport()->width());
        QCOMPARE(page->x(), (box->viewport()->width() - page->width() - 30) / 2);
    });
}

void TestPreviewForm::zoomItems_data()
{
    QTest::addColumn<int>("item");
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QSize>("size");
    QTest::newRow("60 % draws at 52 %") << 0 << false << QSize(424, 549);
    QTest::newRow("90 % draws at 94 %") << 3 << false << QSize(767, 993);
    QTest::newRow("120 %") << 6 << false << QSize(979, 1267);
    QTest::newRow("landscape 100 %") << 4 << true << QSize(1056, 816);
}

void TestPreviewForm::zoomItems()
{
    QFETCH(int, item);
    QFETCH(bool, landscape);
    QFETCH(QSize, size);
    withReport(2, [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        form.findChild<QComboBox *>("ZoomFactor")->setCurrentIndex(item);
        QCOMPARE(form.PageImage().size(), size);
        QCOMPARE(prn.Zoom(), TPreviewForm::ZoomFactors[item] / 100.0);
    }, landscape ? poLandscape : poPortrait);
}

void TestPreviewForm::pageKeys_data()
{
    QTest::addColumn<QList<int>>("keys");
    QTest::addColumn<int>("page");
    QTest::newRow("F5 last") << QList<int>{Qt::Key_F5} << 5;
    QTest::newRow("F4 next on the last page") << QList<int>{Qt::Key_F5, Qt::Key_F4} << 5;
    QTest::newRow("F4 twice") << QList<int>{Qt::Key_F4, Qt::Key_F4} << 3;
    QTest::newRow("F3 previous on page 1") << QList<int>{Qt::Key_F3} << 1;
    QTest::newRow("F3 after F5") << QList<int>{Qt::Key_F5, Qt::Key_F3} << 4;
    QTest::newRow("F2 first") << QList<int>{Qt::Key_F4, Qt::Key_F4, Qt::Key_F2} << 1;
    QTest::newRow("F10 swallowed") << QList<int>{Qt::Key_F4, Qt::Key_F10} << 2;
}

void TestPreviewForm::pageKeys()
{
    QFETCH(QList<int>, keys);
    QFETCH(int, page);
    withReport(5, [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        for (int key : keys)
            QTest::keyClick(&form, Qt::Key(key));
        QCOMPARE(form.CurrentPage(), page);
        QCOMPARE(form.findChild<QLineEdit *>("PgNumb")->text(), QString::number(page));
        QVERIFY(form.PageImage() == prn.RenderPage(page, 1.0));
    });
}

void TestPreviewForm::keysReachTheWindowFromItsControls()
{
    withReport(3, [](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        form.show();
        auto *zoom = form.findChild<QComboBox *>("ZoomFactor");
        QTest::keyClick(zoom, Qt::Key_F4);
        QCOMPARE(form.CurrentPage(), 2);
        QTest::keyClick(form.findChild<QLineEdit *>("PgNumb"), Qt::Key_F5);
        QCOMPARE(form.CurrentPage(), 3);
        QTest::keyClick(zoom, Qt::Key_F12);
        QVERIFY(!form.isVisible());
    });
}

void TestPreviewForm::pageBoxRules_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<int>("page");
    QTest::newRow("empty") << "" << 1;
    QTest::newRow("not a number") << "abc" << 1;
    QTest::newRow("zero") << "0" << 1;
    QTest::newRow("negative") << "-3" << 1;
    QTest::newRow("past the last") << "99" << 5;
    QTest::newRow("in range") << "3" << 3;
}

void TestPreviewForm::pageBoxRules()
{
    QFETCH(QString, typed);
    QFETCH(int, page);
    TPrintMessageCapture messages;
    withReport(5, [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        auto *box = form.findChild<QLineEdit *>("PgNumb");
        box->setText(typed);
        form.PageNumberCheck();
        QCOMPARE(box->text(), QString::number(page));
        QCOMPARE(form.CurrentPage(), page);
    });
    QVERIFY(messages.messages.isEmpty());
}

void TestPreviewForm::printsAPageRange()
{
    QVERIFY2(havePoppler(), "poppler-utils (scripts/install-deps.sh) is needed");
    TestEnv env;
    ScriptedDialog dialog(env.path("pages.pdf"));
    dialog.answer = std::make_pair(2, 3);
    withReport(5, [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        form.findChild<QComboBox *>("ZoomFactor")->setCurrentIndex(0);
        QTest::keyClick(&form, Qt::Key_F9);
        // Printing leaves the preview as it was.
        QCOMPARE(prn.Zoom(), 0.52);
        QCOMPARE(form.CurrentPage(), 1);
    });
    QCOMPARE(dialog.runs, 1);
    QCOMPARE(dialog.offered, std::make_pair(1, 5));
    QVERIFY(tool("pdfinfo", {dialog.path}).contains(QRegularExpression("Pages:\\s+2\\b")));
    const QString text = tool("pdftotext", {"-layout", dialog.path, "-"});
    QVERIFY2(text.contains("Page 2 of 5") && text.contains("Page 3 of 5"), qPrintable(text));
    QVERIFY(text.contains("Body of page 2") && text.contains("Body of page 3"));
    QVERIFY(!text.contains("Page 1 of 5") && !text.contains("Page 4 of 5"));
}

void TestPreviewForm::cancelledDialogPrintsNothing()
{
    TestEnv env;
    ScriptedDialog dialog(env.path("nothing.pdf"));
    withReport(3, [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        form.NextPageClick();
        const QImage before = form.PageImage();
        form.PrintBtnClick();
        QCOMPARE(form.CurrentPage(), 2);
        QVERIFY(form.PageImage() == before);
        QCOMPARE(prn.Pages()->FirstPrintPage, 1);
        QCOMPARE(prn.Pages()->LastPrintPage, 3);
    });
    QCOMPARE(dialog.runs, 1);
    QVERIFY(!QFile::exists(dialog.path));
}

void TestPreviewForm::programsDialogOffersPdfAndTheRange()
{
    // The real dialog, closed as soon as it opens: without a printer on
    // the machine, printing to a PDF file must still be offered.
    QStringList printers;
    QPair<int, int> range, limits;
    withReport(4, [&](TPrintObject &prn) {
        QTimer::singleShot(0, [&] {
            auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
            QVERIFY(dialog);
            if (auto *combo = dialog->findChild<QComboBox *>("printers"))
                for (int i = 0; i < combo->count(); ++i)
                    printers << combo->itemText(i);
            auto *from = dialog->findChild<QSpinBox *>("from");
            auto *to = dialog->findChild<QSpinBox *>("to");
            QVERIFY(from && to);
            range = {from->value(), to->value()};
            limits = {from->minimum(), to->maximum()};
            dialog->reject();
        });
        const std::unique_ptr<QPrinter> printer = MakeReportPrinter(prn);
        QVERIFY(!PrintReport(prn, *printer));
    });
    QVERIFY2(printers.contains("Print to File (PDF)"), qPrintable(printers.join('|')));
    QCOMPARE(range, qMakePair(1, 4));
    QCOMPARE(limits, qMakePair(1, 4));
}

void TestPreviewForm::failedPrintIsReported()
{
    TestEnv env;
    const QString path = env.path("no such folder/report.pdf");
    ScriptedDialog dialog(path);
    dialog.answer = std::make_pair(1, 2);
    TPrintMessageCapture messages;
    withReport(2, [&](TPrintObject &prn) {
        const std::unique_ptr<QPrinter> printer = MakeReportPrinter(prn);
        QVERIFY(!PrintReport(prn, *printer));
    });
    QCOMPARE(messages.messages,
             QStringList{"The report could not be printed on " + QDir::toNativeSeparators(path) + "."});
}

void TestPreviewForm::longPrintShowsItsProgress_data()
{
    QTest::addColumn<bool>("reportPreview");
    QTest::addColumn<bool>("escape");
    QTest::addColumn<bool>("toPrinter");
    QTest::newRow("to a file, the engine's preview, Cancel clicked") << false << false << false;
    QTest::newRow("to a file, the report preview, Escape pressed") << true << true << false;
    QTest::newRow("to a printer, the engine's preview, Escape pressed") << false << true << true;
    QTest::newRow("to a printer, the report preview, Cancel clicked") << true << false << true;
}

// A report of thousands of pages printed to a PDF file or a printer from
// either preview, as a person does it: the hourglass at once, then the
// progress window counts the pages printed; Print is disabled meanwhile and
// a click on it starts nothing. Cancelled part-way, no file is left and no
// job reaches the printer; printed again and left to run, the file holds
// every page, or the printer is handed one job whose file holds every page.
// A print to a printer leaves nothing in the temporary folder.
void TestPreviewForm::longPrintShowsItsProgress()
{
    QFETCH(bool, reportPreview);
    QFETCH(bool, escape);
    QFETCH(bool, toPrinter);
    QVERIFY2(havePoppler(), "poppler-utils (scripts/install-deps.sh) is needed");
    TestEnv env;
    OwnTempFolder temp;
    std::optional<OfficePrinter> office;
    if (toPrinter)
        office.emplace();
    JobRecorder cups;
    constexpr int Pages = 2000;
    // The progress from the first page: on a fast machine the whole run may
    // take less than the half second a person waits for it.
    const int delay = TReportLayoutPump::ProgressDelay();
    TReportLayoutPump::SetProgressDelay(0);
    const auto restoreDelay = qScopeGuard([delay] { TReportLayoutPump::SetProgressDelay(delay); });
    ScriptedDialog dialog(toPrinter ? QString() : env.path("long report.pdf"));
    dialog.answer = std::make_pair(1, Pages);
    withReport(Pages, [&](TPrintObject &prn) {
        std::unique_ptr<QDialog> form;
        if (reportPreview) {
            auto *preview = TQReportsPreviewForm::CreatePreview(nullptr, &prn);
            form.reset(preview);
            preview->FormShow();
            preview->PageAvailable(prn.PageCount(), TQReportsPreviewForm::Status::Finished);
        } else {
            auto *preview = new TPreviewForm(&prn);
            form.reset(preview);
            preview->FormShow();
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        auto *print = form->findChild<QToolButton *>("PrintBtn");
        QVERIFY(print->isEnabled());
        cups.printButton = print;

        bool cancel = true, hourglass = true, enabledMeanwhile = false;
        QStringList spooled;
        int ticks = 0, printedAtCancel = -1, lastCount = 0;
        QStringList odd;
        QTimer watch;
        watch.setInterval(5);
        connect(&watch, &QTimer::timeout, [&] {
            if (!TReportLayoutPump::Shared().Printing())
                return;
            ++ticks;
            hourglass = hourglass && QApplication::overrideCursor()
                        && QApplication::overrideCursor()->shape() == Qt::WaitCursor;
            enabledMeanwhile = enabledMeanwhile || print->isEnabled();
            TReportProgressForm *progress = nullptr;
            for (QWidget *w : QApplication::topLevelWidgets())
                if (auto *p = qobject_cast<TReportProgressForm *>(w); p && p->isVisible())
                    progress = p;
            if (!progress)
                return;
            const QString text = progress->PagesLabel->text();
            const QRegularExpressionMatch m = QRegularExpression("^(\\d+) of (\\d+) pages printed$").match(text);
            if (!m.hasMatch() || m.captured(2).toInt() != Pages || m.captured(1).toInt() < lastCount) {
                if (text != "Printing the report ...")
                    odd << text;
                return;
            }
            lastCount = m.captured(1).toInt();
            if (!cancel || printedAtCancel >= 0 || lastCount < 2)
                return;
            printedAtCancel = lastCount;
            spooled = temp.left();
            // Print again meanwhile: nothing.
            QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
            if (escape)
                QTest::keyClick(progress, Qt::Key_Escape);
            else
                QTest::mouseClick(progress->CancelBtn, Qt::LeftButton, {}, progress->CancelBtn->rect().center());
        });
        watch.start();

        QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
        QVERIFY2(printedAtCancel >= 2, "the progress never showed two pages printed");
        QVERIFY(printedAtCancel < Pages);
        QVERIFY2(odd.isEmpty(), qPrintable(odd.join(" | ")));
        QVERIFY(ticks > 0 && hourglass);
        QVERIFY(!enabledMeanwhile);
        QCOMPARE(dialog.runs, 1);
        if (toPrinter) {
            // The pages went to a file of the print's own, which went.
            QCOMPARE(spooled.size(), 2);
            QVERIFY2(cups.jobs.isEmpty(), "a cancelled print reached the printer");
            QCOMPARE(temp.left(), QStringList());
        } else {
            QVERIFY(!QFile::exists(dialog.path));
        }
        QVERIFY(!QApplication::overrideCursor());
        for (QWidget *w : QApplication::topLevelWidgets())
            QVERIFY(!qobject_cast<TReportProgressForm *>(w) || !w->isVisible());
        QVERIFY(print->isEnabled());

        // Again, left to run.
        cancel = false;
        lastCount = 0;
        QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
        QCOMPARE(dialog.runs, 2);
        QVERIFY(lastCount > printedAtCancel);
        QVERIFY(print->isEnabled());
        QVERIFY(!QApplication::overrideCursor());
    });
    if (!toPrinter) {
        QVERIFY(cups.jobs.isEmpty());
        QVERIFY(QFile::exists(dialog.path));
        QVERIFY(tool("pdfinfo", {dialog.path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(Pages))));
        return;
    }
    QCOMPARE(cups.jobs.size(), 1);
    const JobRecorder::Job &job = cups.jobs.first();
    QCOMPARE(job.printer, QString("Office Laser"));
    QCOMPARE(job.title, QString("Korvel Project Billing"));
    QCOMPARE(job.pages, Pages);
    // Handed over while the print still held the program, past its Cancel.
    QVERIFY(!job.printEnabled);
    QVERIFY(job.hourglass);
    QVERIFY(!job.cancelOffered);
    QCOMPARE(job.progressShown, QStringLiteral("%1 of %1 pages printed").arg(Pages));
    QCOMPARE(temp.left(), QStringList());
}

void TestPreviewForm::printerJobCarriesTheChosenOptions_data()
{
    QTest::addColumn<QString>("queue");
    QTest::addColumn<double>("unprintable"); // points the printer cannot print on, at every edge
    QTest::addColumn<QString>("paper");      // the queue's default paper
    QTest::addColumn<QStringList>("papers"); // the papers it takes (none: not known)
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::addColumn<std::function<void(QPrinter &)>>("choose");
    QTest::addColumn<QString>("printer");
    QTest::addColumn<Options>("options");
    QTest::addColumn<QString>("pageSize");
    QTest::addColumn<double>("bodyLeft");

    const QString letter = "Letter", a4 = "A4";
    const QStringList unknown, a4Letter{"A4", "Letter", "Legal"}, a4Alone{"A4"};
    QTest::newRow("as the printer is set")
        << "Office Laser" << 0.0 << letter << unknown << 3 << 1 << 3 << std::function<void(QPrinter &)>()
        << "Office Laser" << Options{{"media", "Letter"}, {"sides", "one-sided"}} << "612 x 792 pts" << 36.0;
    // The body starts half an inch in: on a printer that cannot print the
    // outer inch it starts there, as on the paper the printer prints.
    QTest::newRow("a printer's unprintable inch")
        << "Office Laser" << 72.0 << letter << unknown << 3 << 1 << 3 << std::function<void(QPrinter &)>()
        << "Office Laser" << Options{{"media", "Letter"}, {"sides", "one-sided"}} << "612 x 792 pts" << 72.0;
    // The dialog leaves the queue's A4 on the printer: the job is the
    // Letter page the report was laid out on all the same.
    QTest::newRow("a queue whose default paper is A4")
        << "Bureau" << 0.0 << a4 << a4Letter << 2 << 1 << 2 << std::function<void(QPrinter &)>() << "Bureau"
        << Options{{"media", "Letter"}, {"sides", "one-sided"}} << "612 x 792 pts" << 36.0;
    QTest::newRow("a queue whose default paper is A4, its takes not known")
        << "Bureau" << 0.0 << a4 << unknown << 2 << 1 << 2 << std::function<void(QPrinter &)>() << "Bureau"
        << Options{{"media", "Letter"}, {"sides", "one-sided"}} << "612 x 792 pts" << 36.0;
    // A queue with no Letter: the page goes onto its A4 whole, made
    // smaller (8.27 in of 8.5) and centred, and the dialog's own paper
    // option does not contradict the job's.
    QTest::newRow("a queue that takes A4 alone")
        << "Bureau" << 0.0 << a4 << a4Alone << 2 << 1 << 2 << std::function<void(QPrinter &)>([](QPrinter &p) {
               dynamic_cast<TQueuePrinter &>(p).setCupsOptions({"PageSize", "A4", "job-priority", "60"});
           })
        << "Bureau" << Options{{"media", "A4"}, {"sides", "one-sided"}, {"job-priority", "60"}}
        << "595 x 842 pts" << 36.0 * (595.0 / 612);
    // Fitted into what the printer prints on, a quarter inch in all round.
    QTest::newRow("a queue that takes A4 alone and cannot print its outer quarter inch")
        << "Bureau" << 18.0 << a4 << a4Alone << 2 << 1 << 2 << std::function<void(QPrinter &)>() << "Bureau"
        << Options{{"media", "A4"}, {"sides", "one-sided"}} << "595 x 842 pts" << 18 + 36.0 * (559.0 / 612);
    // The paper and its turn are the report's, whatever the dialog left:
    // a portrait Letter page on landscape Legal paper is cut.
    QTest::newRow("copies collated, both sides, the dialog's job options; landscape Legal left by the dialog")
        << "Office Laser" << 0.0 << letter << unknown << 4 << 1 << 4
        << std::function<void(QPrinter &)>([](QPrinter &p) {
               p.setCopyCount(3);
               p.setCollateCopies(true);
               p.setDuplex(QPrinter::DuplexLongSide);
               p.setPageOrientation(QPageLayout::Landscape);
               p.setPageSize(QPageSize(QPageSize::Legal));
               dynamic_cast<TQueuePrinter &>(p).setCupsOptions(
                   {"job-priority", "80", "page-set", "odd", "number-up", "2", "job-billing", "Bürgi & Söhne"});
           })
        << "Office Laser"
        << Options{{"media", "Letter"},          {"copies", "3"},       {"Collate", "True"},
                   {"sides", "two-sided-long-edge"}, {"job-priority", "80"}, {"page-set", "odd"},
                   {"number-up", "2"},           {"job-billing", "Bürgi & Söhne"}}
        << "612 x 792 pts" << 36.0;
    QTest::newRow("copies not collated, sides chosen by the printer, a saved set of options")
        << "Office Laser/draft" << 0.0 << letter << unknown << 2 << 1 << 2
        << std::function<void(QPrinter &)>([](QPrinter &p) {
               p.setCopyCount(2);
               p.setCollateCopies(false);
               p.setDuplex(QPrinter::DuplexAuto);
               p.setPageOrientation(QPageLayout::Landscape);
           })
        << "Office Laser" << Options{{"media", "Letter"}, {"copies", "2"}, {"sides", "two-sided-long-edge"}}
        << "612 x 792 pts" << 36.0;
    // "Pages: 3-5,8" in the dialog: the report's pages 3 to 8 are the job's
    // pages 1 to 6, of which CUPS prints the job's 1-3 and 6; the dialog
    // counts odd and even from the job's first page already.
    QTest::newRow("pages picked in the dialog, from the third")
        << "Office Laser" << 0.0 << letter << unknown << 10 << 3 << 8
        << std::function<void(QPrinter &)>([](QPrinter &p) {
               dynamic_cast<TQueuePrinter &>(p).setCupsOptions({"page-ranges", "3-5,8", "page-set", "even"});
           })
        << "Office Laser"
        << Options{{"media", "Letter"}, {"sides", "one-sided"}, {"page-ranges", "1-3,6"}, {"page-set", "even"}}
        << "612 x 792 pts" << 36.0;
}

// A print to a printer is one job, handed over when every page is painted:
// to the queue the dialog chose, named after the report, with the options
// as Qt's own engine gives them to CUPS, its file laid out for the printer's
// paper and printable area, readable by its owner alone in a folder of its
// own in the temporary folder, and gone afterwards.
void TestPreviewForm::printerJobCarriesTheChosenOptions()
{
    QFETCH(QString, queue);
    QFETCH(double, unprintable);
    QFETCH(QString, paper);
    QFETCH(QStringList, papers);
    QFETCH(int, pages);
    QFETCH(int, from);
    QFETCH(int, to);
    QFETCH(std::function<void(QPrinter &)>, choose);
    QFETCH(QString, printer);
    QFETCH(Options, options);
    QFETCH(QString, pageSize);
    QFETCH(double, bodyLeft);
    QVERIFY2(havePoppler(), "poppler-utils (scripts/install-deps.sh) is needed");
    OwnTempFolder temp;
    const auto pageSize_ = [](const QString &name) {
        return QPageSize(name == "A4" ? QPageSize::A4 : name == "Legal" ? QPageSize::Legal : QPageSize::Letter);
    };
    QList<QPageSize> takes;
    for (const QString &name : papers)
        takes << pageSize_(name);
    OfficePrinter office(queue, QMarginsF(unprintable, unprintable, unprintable, unprintable), pageSize_(paper), takes);
    JobRecorder cups;
    ScriptedDialog dialog{QString()};
    dialog.answer = std::make_pair(from, to);
    dialog.choose = choose;
    TPrintMessageCapture messages;
    withReport(pages, [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        auto *print = form.findChild<QToolButton *>("PrintBtn");
        cups.printButton = print;
        QTest::mouseClick(print, Qt::LeftButton, {}, print->rect().center());
        QVERIFY(print->isEnabled());
    });
    QCOMPARE(messages.messages, QStringList());
    QCOMPARE(dialog.runs, 1);
    QCOMPARE(cups.jobs.size(), 1);
    const JobRecorder::Job &job = cups.jobs.first();
    QCOMPARE(job.printer, printer);
    QCOMPARE(job.title, QString("Korvel Project Billing"));
    QCOMPARE(job.options, options);
    QCOMPARE(job.pages, to - from + 1);
    QCOMPARE(job.pageSize, pageSize);
    QVERIFY2(qAbs(job.bodyLeft - bodyLeft) < 1.0, qPrintable(QString::number(job.bodyLeft)));
    QCOMPARE(job.fileMode, OwnerOnlyFile);
    QCOMPARE(job.folderMode, OwnerOnlyFolder);
    QVERIFY(job.inTempFolder);
    QVERIFY(!job.printEnabled);
    QVERIFY(job.hourglass);
    QCOMPARE(temp.left(), QStringList());
    QVERIFY(!QApplication::overrideCursor());
}

void TestPreviewForm::refusedPrinterJobIsTold_data()
{
    QTest::addColumn<QString>("trouble");
    QTest::addColumn<int>("pages");
    QTest::newRow("the queue refuses the job") << "refused" << 2;
    // libcups itself, told of a server that is not there (CUPS stopped).
    QTest::newRow("no print server") << "no server" << 2;
    QTest::newRow("a temporary folder that cannot be written") << "read-only" << 2;
    QTest::newRow("the disk fills up while the pages are painted") << "disk full" << 60;
}

// A job the print system refuses, or one that cannot be made whole, is no
// printed report: the person is told in words (CUPS' own go to the log),
// nothing incomplete reaches the printer, and the job's file goes all the
// same.
void TestPreviewForm::refusedPrinterJobIsTold()
{
    QFETCH(QString, trouble);
    QFETCH(int, pages);
    OwnTempFolder temp;
    OfficePrinter office;
    JobRecorder cups;
    cups.refuse = trouble == "refused";
    std::optional<JobRecorder> realCups;
    std::optional<ReadOnlyFolder> readOnly;
    std::optional<FullDiskFolder> fullDisk;
    if (trouble == "read-only") {
        readOnly.emplace(temp.dir.path());
        if (!readOnly->ok())
            QSKIP(qPrintable(readOnly->error()));
    } else if (trouble == "disk full") {
        fullDisk.emplace(temp.dir.path(), "16k");
        if (!fullDisk->ok())
            QSKIP(qPrintable(fullDisk->error()));
    }
    // Where libcups is to find the server: a socket nobody listens on.
    const QByteArray noServer = QFile::encodeName(temp.dir.filePath("no-cups.sock"));
    const QByteArray server = cupsServer();
    const TPrintJobHandOver recorder = trouble == "no server" ? SetPrintJobHandOver({}) : TPrintJobHandOver();
    if (trouble == "no server") {
        cupsSetServer(noServer.constData());
        QTest::ignoreMessage(QtWarningMsg, QRegularExpression("^The print job for Office Laser was refused: .+"));
    }
    const auto restore = qScopeGuard([&] {
        cupsSetServer(server.constData());
        if (recorder)
            SetPrintJobHandOver(recorder);
    });
    ScriptedDialog dialog{QString()};
    dialog.answer = std::make_pair(1, pages);
    TPrintMessageCapture messages;
    bool printed = true;
    withReport(pages, [&](TPrintObject &prn) {
        const std::unique_ptr<QPrinter> printer = MakeReportPrinter(prn);
        printed = PrintReport(prn, *printer);
    });
    QVERIFY(!printed);
    QCOMPARE(messages.messages, QStringList{"The report could not be printed on Office Laser."});
    QCOMPARE(cups.jobs.size(), trouble == "refused" ? 1 : 0);
    QCOMPARE(temp.left(), QStringList());
    QVERIFY(!QApplication::overrideCursor());
}

void TestPreviewForm::pageBoxShowsItsWholeText_data()
{
    QTest::addColumn<int>("pages");
    QTest::newRow("a few pages") << 3;
    QTest::newRow("thousands of pages") << 3040;
}

// The page boxes of both previews at the last page of the report: the
// text shows whole, not scrolled to its end. As the box draws it, the end
// of the text lies its whole width to the right of its start (a box too
// narrow scrolls the start out to show the end).
void TestPreviewForm::pageBoxShowsItsWholeText()
{
    QFETCH(int, pages);
    const auto wholeText = [](QLineEdit *box) {
        const QString text = box->text();
        const auto cursorAt = [box](int position) {
            box->setCursorPosition(position);
            return box->inputMethodQuery(Qt::ImCursorRectangle).toRect();
        };
        const int start = cursorAt(0).center().x();
        const int end = cursorAt(int(text.size())).center().x();
        const int advance = box->fontMetrics().horizontalAdvance(text);
        return qAbs(end - start - advance) <= 1
                   ? QString()
                   : QStringLiteral("\"%1\" in a box %2 wide: %3 of its %4 pixels between start and end")
                         .arg(text)
                         .arg(box->width())
                         .arg(end - start)
                         .arg(advance);
    };
    withReport(pages, [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        form.show();
        QVERIFY(QTest::qWaitForWindowExposed(&form));
        QTest::keyClick(&form, Qt::Key_F5);
        auto *box = form.findChild<QLineEdit *>("PgNumb");
        QCOMPARE(box->text(), QString::number(pages));
        QCOMPARE(wholeText(box), QString());

        std::unique_ptr<TQReportsPreviewForm> report(TQReportsPreviewForm::CreatePreview(nullptr, &prn));
        report->FormShow();
        report->PageAvailable(prn.PageCount(), TQReportsPreviewForm::Status::Finished);
        report->show();
        QVERIFY(QTest::qWaitForWindowExposed(report.get()));
        auto *last = report->findChild<QToolButton *>("LastPageLast");
        QTest::mouseClick(last, Qt::LeftButton, {}, last->rect().center());
        auto *reportBox = report->findChild<QLineEdit *>("PageNoEdit");
        QCOMPARE(reportBox->text(), QStringLiteral("Page %1 of %1").arg(pages));
        QCOMPARE(wholeText(reportBox), QString());
    });
}

void TestPreviewForm::suggestedPdfNames_data()
{
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("name");
    QTest::newRow("plain") << "CLIENTS PHONE LIST" << "CLIENTS PHONE LIST.pdf";
    QTest::newRow("a slash") << "A/R DETAIL AGING" << "A-R DETAIL AGING.pdf";
    QTest::newRow("backslash and colon") << " Time\\Expense: 2008 " << "Time-Expense- 2008.pdf";
    QTest::newRow("no title") << "  " << "Report.pdf";
    QTest::newRow("dots alone") << ".." << "Report.pdf";
}

void TestPreviewForm::suggestedPdfNames()
{
    QFETCH(QString, title);
    QFETCH(QString, name);
    QCOMPARE(SuggestedPdfName(title), name);
    QVERIFY(!SuggestedPdfName(title).contains('/'));
    if (QPrinterInfo::availablePrinterNames().isEmpty()) {
        // Without a printer the report prints to that file in one folder.
        withReport(1, [&](TPrintObject &prn) {
            prn.Title = title;
            const std::unique_ptr<QPrinter> printer = MakeReportPrinter(prn);
            QCOMPARE(QFileInfo(printer->outputFileName()).fileName(), name);
        });
    }
}

// Turned in the print dialog, a portrait page would lose its lower part:
// the file is the page as laid out and previewed, whole, and the next
// print starts from it again.
void TestPreviewForm::turnedInTheDialogPrintsThePageAsLaidOut()
{
    QVERIFY2(havePoppler(), "poppler-utils (scripts/install-deps.sh) is needed");
    TestEnv env;
    ScriptedDialog dialog(env.path("turned.pdf"));
    dialog.answer = std::make_pair(1, 1);
    dialog.turnLandscape = true;
    withReport(2, [&](TPrintObject &prn) {
        TPreviewForm form(&prn);
        form.FormShow();
        form.PrintBtnClick();
        QCOMPARE(dialog.offeredOrientation, QPageLayout::Portrait);
        QVERIFY(tool("pdfinfo", {dialog.path}).contains("612 x 792 pts"));
        QVERIFY(tool("pdftotext", {"-layout", dialog.path, "-"}).contains("Page 1 of 2"));
        QCOMPARE(form.PageImage().size(), QSize(816, 1056));
        dialog.turnLandscape = false;
        form.PrintBtnClick();
        QCOMPARE(dialog.offeredOrientation, QPageLayout::Portrait);
    });
    QCOMPARE(dialog.runs, 2);
}

// A print whose dialog left A4 on the printer (a queue's default paper),
// then Print to File from the same preview, the printer as the first print
// left it: both are the Letter page, whole, the page number at its right
// edge printed.
void TestPreviewForm::printToFileAfterAnA4QueueIsWhole()
{
    QVERIFY2(havePoppler(), "poppler-utils (scripts/install-deps.sh) is needed");
    TestEnv env;
    ScriptedDialog dialog(env.path("first.pdf"));
    dialog.answer = std::make_pair(1, 2);
    dialog.choose = [](QPrinter &printer) { printer.setPageSize(QPageSize(QPageSize::A4)); };
    QList<QStringList> texts;
    withReport(2, [&](TPrintObject &prn) {
        for (int p = 1; p <= prn.PageCount(); ++p)
            texts << DrawnTexts(prn.TracePage(p, 72));
        TPreviewForm form(&prn);
        form.FormShow();
        QTest::keyClick(&form, Qt::Key_F9);
        dialog.path = env.path("again.pdf");
        dialog.choose = {};
        QTest::keyClick(&form, Qt::Key_F9);
    });
    QCOMPARE(dialog.runs, 2);
    QCOMPARE(texts.size(), 2);
    QVERIFY(texts.first().contains("Page 1 of 2"));
    for (const char *file : {"first.pdf", "again.pdf"}) {
        const QStringList faults = JobFaults(env.path(file), QSizeF(612, 792), QMarginsF(), texts);
        QVERIFY2(faults.isEmpty(), qPrintable(file + QStringLiteral(": ") + faults.join('\n')));
    }
}

// The real dialog's Print to File offers the report's title made a file
// name, in a folder that is there: at the first print (not "print.pdf",
// nor a folder alone), and after a print, in the folder printed to (not
// the title as it is, whose slash names a folder that is not there).
void TestPreviewForm::printToFileOffersTheReportsName()
{
    TestEnv env;
    // The printer of a machine with a printer: no file named beforehand.
    const TReportPrinterMaker previous =
        SetReportPrinterMaker([] { return std::make_unique<QPrinter>(QPrinter::HighResolution); });
    const auto restore = qScopeGuard([&] { SetReportPrinterMaker(previous); });
    QStringList offered;
    QString folderOffered;
    withReport(1, [&](TPrintObject &prn) {
        prn.Title = "TIME LOGS (BY EMPLOYEE/DATE)";
        TPreviewForm form(&prn);
        form.FormShow();
        for (int print = 0; print < 2; ++print) {
            QTimer::singleShot(0, [&] {
                auto *dialog = qobject_cast<QDialog *>(QApplication::activeModalWidget());
                QVERIFY(dialog);
                auto *printers = dialog->findChild<QComboBox *>("printers");
                auto *name = dialog->findChild<QLineEdit *>("filename");
                QVERIFY(printers && name);
                printers->setCurrentIndex(printers->findText("Print to File (PDF)"));
                offered << name->text();
                if (offered.size() == 1) {
                    folderOffered = QFileInfo(name->text()).absolutePath();
                    // Written in the test's folder, under the name offered.
                    name->setText(env.path(QFileInfo(name->text()).fileName()));
                }
                dialog->accept();
            });
            QTest::keyClick(&form, Qt::Key_F9);
        }
    });
    QCOMPARE(offered.size(), 2);
    const QString name = "TIME LOGS (BY EMPLOYEE-DATE).pdf";
    QCOMPARE(QFileInfo(offered[0]).fileName(), name);
    QVERIFY2(QFileInfo(folderOffered).isDir(), qPrintable(offered[0]));
    QCOMPARE(offered[1], QDir::toNativeSeparators(env.path(name)));
    QVERIFY(QFile::exists(env.path(name)));
}

void TestPreviewForm::f1OpensThePreviewTopic_data()
{
    QTest::addColumn<bool>("designer");
    QTest::newRow("invoices and code-drawn reports") << false;
    QTest::newRow("lists and report-designer reports") << true;
}

// F1 in either preview opens the topic that describes it, at its part.
void TestPreviewForm::f1OpensThePreviewTopic()
{
    QFETCH(bool, designer);
    ui::installHelpKey();
    delete ui::HelpWindow::instance();
    withReport(2, [&](TPrintObject &prn) {
        std::unique_ptr<QDialog> form;
        if (designer) {
            auto *report = TQReportsPreviewForm::CreatePreview(nullptr, &prn);
            report->FormShow();
            report->PageAvailable(prn.PageCount(), TQReportsPreviewForm::Status::Finished);
            form.reset(report);
        } else {
            auto *engine = new TPreviewForm(&prn);
            engine->FormShow();
            form.reset(engine);
        }
        form->show();
        QVERIFY(QTest::qWaitForWindowExposed(form.get()));
        form->activateWindow();
        QTest::keyClick(form.get(), Qt::Key_F1);
        ui::HelpWindow *help = ui::HelpWindow::instance();
        QVERIFY(help);
        QCOMPARE(help->context(), PreviewHelpContext);
        QCOMPARE(help->section(), designer ? QString("QReportsPreviewForm") : QString("PreviewForm"));
        QVERIFY(help->text().contains("Print Preview"));
        QVERIFY(help->text().contains(designer ? "Page n of m" : "(F9)"));
        // The page keys still act.
        QTest::keyClick(form.get(), designer ? Qt::Key_F1 : Qt::Key_F4);
        if (!designer)
            QCOMPARE(static_cast<TPreviewForm *>(form.get())->CurrentPage(), 2);
    });
    delete ui::HelpWindow::instance();
}

void TestPreviewForm::reportPreviewCaption_data()
{
    QTest::addColumn<int>("pages");
    QTest::addColumn<int>("status");
    QTest::addColumn<QString>("caption");
    QTest::newRow("one page") << 1 << int(TQReportsPreviewForm::Status::Finished) << "CLIENT PHONE LIST - 1 page FINISHED";
    QTest::newRow("two pages") << 2 << int(TQReportsPreviewForm::Status::Finished) << "CLIENT PHONE LIST - 2 pages FINISHED";
    QTest::newRow("still preparing") << 1 << int(TQReportsPreviewForm::Status::Busy) << "CLIENT PHONE LIST - 1 page BUSY";
    QTest::newRow("ready") << 3 << int(TQReportsPreviewForm::Status::Ready) << "CLIENT PHONE LIST - 3 pages READY";
}

void TestPreviewForm::reportPreviewCaption()
{
    QFETCH(int, pages);
    QFETCH(int, status);
    QFETCH(QString, caption);
    TPrintObject prn;
    prn.Title = "CLIENT PHONE LIST";
    prn.BeginReport();
    for (int p = 1; p < pages; ++p)
        prn.NewPage();
    std::unique_ptr<TQReportsPreviewForm> form(TQReportsPreviewForm::CreatePreview(nullptr, &prn));
    QCOMPARE(form->windowTitle(), QString("CLIENT PHONE LIST"));
    form->FormShow();
    form->PageAvailable(pages, TQReportsPreviewForm::Status(status));
    QCOMPARE(form->windowTitle(), caption);
    QCOMPARE(form->findChild<QLineEdit *>("PageNoEdit")->text(), QStringLiteral("Page 1 of %1").arg(pages));
    QCOMPARE(form->findChild<QLineEdit *>("ZoomEdit")->text(), QString("100%"));
    QVERIFY(form->findChild<QToolButton *>("PrintBtn")->isEnabled());
    prn.CancelReport();
}

void TestPreviewForm::reportPreviewPagingAndZoom()
{
    RecordSet rows;
    for (int i = 0; i < 200; ++i) {
        Record r;
        r.setValue("Descr", QStringLiteral("Code %1").arg(i));
        rows << r;
    }
    TBandedReport report;
    report.Title = "TASK CODES LIST";
    report.Band(TBandType::Detail, 0.2).AddField(FieldText("Descr"), 0, 0, 3);
    report.SetData(rows);
    TCaptureSink sink;
    sink.keepPages = false;
    sink.onReport = [](TPrintObject &prn) {
        std::unique_ptr<TQReportsPreviewForm> form(TQReportsPreviewForm::CreatePreview(nullptr, &prn));
        form->FormShow();
        form->PageAvailable(prn.PageCount(), TQReportsPreviewForm::Status::Finished);
        auto *label = form->findChild<QLineEdit *>("PageNoEdit");
        const QString of = QStringLiteral(" of %1").arg(prn.PageCount());
        form->PreviousPageBtnClick();
        QCOMPARE(label->text(), "Page 1" + of);
        form->NextPageBtnClick();
        QCOMPARE(label->text(), "Page 2" + of);
        QVERIFY(form->PageImage() == prn.RenderPage(2, 1.0));
        form->LastPageLastClick();
        QCOMPARE(form->PageNumber(), prn.PageCount());
        form->NextPageBtnClick();
        QCOMPARE(form->PageNumber(), prn.PageCount());
        form->FirstPageBtnClick();
        QCOMPARE(label->text(), "Page 1" + of);
        // Zooming down stops at 10; up goes on by tens.
        for (int i = 0; i < 12; ++i)
            form->ZoomDownClick();
        QCOMPARE(form->Zoom(), 10);
        QCOMPARE(form->findChild<QLineEdit *>("ZoomEdit")->text(), QString("10%"));
        QCOMPARE(form->PageImage().width(), 82);
        for (int i = 0; i < 14; ++i)
            form->ZoomUpClick();
        QCOMPARE(form->Zoom(), 150);
        QCOMPARE(form->PageImage().width(), 1224);
    };
    report.Preview();
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.last().pageCount >= 4);
}

void TestPreviewForm::reportPreviewPrints()
{
    QVERIFY2(havePoppler(), "poppler-utils (scripts/install-deps.sh) is needed");
    TestEnv env;
    ScriptedDialog dialog(env.path("report.pdf"));
    RecordSet rows;
    for (int i = 0; i < 120; ++i) {
        Record r;
        r.setValue("Descr", QStringLiteral("Expense code %1").arg(i));
        rows << r;
    }
    TBandedReport report;
    report.Title = "EXPENSE CODES LIST";
    report.Band(TBandType::PageHeader, 0.3)
        .AddSystem(TSysData::PageNumberOfTotal, "Page: ", 0, 0, report.BodyWidth(), TAlign::Right);
    report.Band(TBandType::Detail, 0.2).AddField(FieldText("Descr"), 0, 0, 3);
    report.SetData(rows);
    TCaptureSink sink;
    sink.keepPages = false;
    int pages = 0;
    sink.onReport = [&](TPrintObject &prn) {
        pages = prn.PageCount();
        std::unique_ptr<TQReportsPreviewForm> form(TQReportsPreviewForm::CreatePreview(nullptr, &prn));
        form->FormShow();
        form->PageAvailable(prn.PageCount(), TQReportsPreviewForm::Status::Finished);
        form->PrintBtnClick(); // cancelled
        QVERIFY(!QFile::exists(dialog.path));
        dialog.answer = std::make_pair(1, prn.PageCount());
        form->PrintBtnClick();
    };
    report.Preview();
    QCOMPARE(dialog.runs, 2);
    QVERIFY(pages >= 2);
    QVERIFY(tool("pdfinfo", {dialog.path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(pages))));
    const QString text = tool("pdftotext", {"-layout", dialog.path, "-"});
    QVERIFY(text.contains("Expense code 0") && text.contains("Expense code 119"));
    QVERIFY(text.contains(QStringLiteral("Page: %1 of %1").arg(pages)));
}

QTEST_MAIN(TestPreviewForm)
#include "tst_previewform.moc"
