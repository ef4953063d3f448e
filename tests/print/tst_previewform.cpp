#include "TestEnv.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintObject.h"
#include "platform/report/BandedReport.h"
#include "platform/report/ReportFields.h"
#include "print/forms/PreviewForm.h"
#include "print/forms/PrintReport.h"
#include "print/forms/QReportsPreviewForm.h"
#include "print/forms/ReportLayoutPump.h"
#include "print/forms/ReportProgressForm.h"

#include <QApplication>
#include <QComboBox>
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
// output to a PDF file; it records what the dialog was offered.
struct ScriptedDialog
{
    explicit ScriptedDialog(QString file) : path(std::move(file))
    {
        previous = SetPrintDialogRunner([this](QPrinter &printer, int minPage, int maxPage, int *from, int *to, QWidget *) {
            ++runs;
            offered = {minPage, maxPage};
            offeredOrientation = printer.pageLayout().orientation();
            printer.setOutputFormat(QPrinter::PdfFormat);
            printer.setOutputFileName(path);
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
    bool turnLandscape = false;
    int runs = 0;
    std::pair<int, int> offered;
    QPageLayout::Orientation offeredOrientation = QPageLayout::Portrait;
    TPrintDialogRunner previous;
};
} // namespace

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
    void pageBoxShowsItsWholeText_data();
    void pageBoxShowsItsWholeText();
    void suggestedPdfNames_data();
    void suggestedPdfNames();
    void landscapeChoiceIsKeptForTheNextPrint();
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
    QTest::newRow("the engine's preview, Cancel clicked") << false << false;
    QTest::newRow("the report preview, Escape pressed") << true << true;
}

// A report of thousands of pages printed to a PDF file from either preview,
// as a person does it: the hourglass at once, then the progress window counts
// the pages printed; Print is disabled meanwhile and a click on it starts
// nothing. Cancelled part-way, no file is left; printed again and left to
// run, the file holds every page.
void TestPreviewForm::longPrintShowsItsProgress()
{
    QFETCH(bool, reportPreview);
    QFETCH(bool, escape);
    QVERIFY2(havePoppler(), "poppler-utils (scripts/install-deps.sh) is needed");
    TestEnv env;
    constexpr int Pages = 2000;
    // The progress from the first page: on a fast machine the whole run may
    // take less than the half second a person waits for it.
    const int delay = TReportLayoutPump::ProgressDelay();
    TReportLayoutPump::SetProgressDelay(0);
    const auto restoreDelay = qScopeGuard([delay] { TReportLayoutPump::SetProgressDelay(delay); });
    ScriptedDialog dialog(env.path("long report.pdf"));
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

        bool cancel = true, hourglass = true, enabledMeanwhile = false;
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
        QVERIFY(!QFile::exists(dialog.path));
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
    QVERIFY(QFile::exists(dialog.path));
    QVERIFY(tool("pdfinfo", {dialog.path}).contains(QRegularExpression(QStringLiteral("Pages:\\s+%1\\b").arg(Pages))));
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

void TestPreviewForm::landscapeChoiceIsKeptForTheNextPrint()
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
        QVERIFY(tool("pdfinfo", {dialog.path}).contains("792 x 612 pts"));
        // The recorded layout itself is unchanged.
        QCOMPARE(form.PageImage().size(), QSize(816, 1056));
        dialog.turnLandscape = false;
        form.PrintBtnClick();
        QCOMPARE(dialog.offeredOrientation, QPageLayout::Landscape);
    });
    QCOMPARE(dialog.runs, 2);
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
