// Lays out the all-clients A/R detail aging of a large company as a person
// asks for it (the A/R Detail Aging dialog, no client chosen, View) and
// reports how long it takes until the preview shows its first page, the
// longest stretch in which the event loop did not run (nothing on screen
// could paint) until then and from the preview's close until the dialog has
// it back, the pages, and the memory: resident before, at the peak, and
// after the preview closed. Then once more, cancelled part-way from the
// progress window (its "close" from the Cancel on), with the memory after.
//
//   bench_reports [-d folder] [--open-items 100000] [--runs 1] [--png folder]
//
// Works on a copy of the company's data file whose open items are made up
// to --open-items; runs bench_generate first when the folder has no data.

#include "BenchCompany.h"
#include "BenchStats.h"
#include "Heartbeat.h"
#include "app/KVAcctDM.h"
#include "billing/ArContext.h"
#include "billing/ArRptDM.h"
#include "billing/forms/PrintArDetailAgingForm.h"
#include "platform/core/Errors.h"
#include "platform/core/Resources.h"
#include "platform/ui/Application.h"
#include "platform/ui/UiResources.h"
#include "print/forms/PreviewSink.h"

#include <QAbstractButton>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QElapsedTimer>
#include <QFileInfo>
#include <QLabel>
#include <QPixmap>
#include <QProcess>
#include <QPushButton>
#include <QRegularExpression>
#include <QScreen>
#include <QTemporaryDir>
#include <QTimer>

#include <cstdio>

namespace {

QWidget *visibleWindow(const char *objectName)
{
    for (QWidget *w : QApplication::topLevelWidgets())
        if (w->isVisible() && w->objectName() == QLatin1String(objectName))
            return w;
    return nullptr;
}

struct Run
{
    double toPreviewMs = -1;  // from View to the preview showing its first page
    double progressMs = -1;   // from View to the progress showing
    double longestGapMs = 0;  // the event loop's longest stretch without a turn, until the preview shows
    double closeGapMs = 0;    // the same from the preview's close until View returns
    double totalMs = 0;       // View's click to its return
    int pages = 0;
    long beforeKb = 0, peakKb = 0, afterKb = 0;
    bool cancelled = false;
};

void settle()
{
    for (int i = 0; i < 3; ++i) {
        QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
        QApplication::processEvents();
    }
}

// One View of the dialog. With `cancelAfterMs` >= 0 the progress window's
// Cancel is clicked that long after it shows.
Run view(TPrintArDetailAgingForm &dialog, double cancelAfterMs, const QString &pngFolder)
{
    settle();
    Run r;
    resetPeak();
    r.beforeKb = currentKb();
    Heartbeat heart;
    bool screenSaved = false;
    QTimer watch;
    watch.setInterval(10);
    QObject::connect(&watch, &QTimer::timeout, [&] {
        if (QWidget *progress = visibleWindow("ReportProgressForm")) {
            if (r.progressMs < 0) {
                r.progressMs = heart.clockMs();
            }
            // A second after it showed, what the progress and (on a desktop,
            // xcb) the whole screen show: the window's caption over the dialog.
            if (!pngFolder.isEmpty() && !screenSaved && heart.clockMs() - r.progressMs >= 1000) {
                screenSaved = true;
                progress->grab().save(QDir(pngFolder).filePath(QStringLiteral("progress.png")));
                if (QScreen *screen = QGuiApplication::primaryScreen())
                    screen->grabWindow(0).save(QDir(pngFolder).filePath(QStringLiteral("screen.png")));
            }
            if (cancelAfterMs >= 0 && heart.clockMs() - r.progressMs >= cancelAfterMs && !r.cancelled) {
                if (auto *cancel = progress->findChild<QAbstractButton *>(QStringLiteral("CancelBtn"))) {
                    r.cancelled = true;
                    cancel->click();
                    heart.setPhase(1);
                }
            }
        }
        if (QWidget *preview = visibleWindow("QReportsPreviewForm")) {
            if (r.toPreviewMs < 0) {
                r.toPreviewMs = heart.clockMs();
                const QRegularExpression count(QStringLiteral(" - (\\d+) pages? "));
                r.pages = count.match(preview->windowTitle()).captured(1).toInt();
                if (!pngFolder.isEmpty())
                    preview->grab().save(QDir(pngFolder).filePath(QStringLiteral("preview.png")));
                r.peakKb = peakKb();
            }
            heart.setPhase(1);
            preview->close();
        }
    });
    watch.start();
    dialog.ViewBtn->click();
    heart.stop();
    r.totalMs = heart.clockMs();
    r.longestGapMs = heart.longestMs(0);
    r.closeGapMs = heart.longestMs(1);
    watch.stop();
    if (r.peakKb == 0)
        r.peakKb = peakKb();
    settle();
    r.afterKb = currentKb();
    return r;
}

QString mb(long kb)
{
    return QString::number(double(kb) / 1024.0, 'f', 0);
}

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KORVEL_HOME", home.path().toUtf8());
    // The program's own application object, which sets the heap up as the
    // program runs.
    ui::Application app(argc, argv);
    korvel::initCoreResources();
    korvel::initUiResources();
    InstallPrintUi();

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Lays out the all-clients A/R detail aging of a large company."));
    p.addHelpOption();
    p.addOption({{"d", "data"}, "Company data folder (bench_generate's).", "folder", "/tmp/korvel-bench-reports"});
    p.addOption({"open-items", "Open items the report lists.", "n", "100000"});
    p.addOption({"runs", "Views of the whole report (each line one run).", "n", "1"});
    p.addOption({"cancel-after", "Milliseconds after the progress shows that Cancel is clicked.", "ms", "1000"});
    p.addOption({"png", "Save the progress window, the screen as it shows and the preview as <folder>/progress.png, "
                        "screen.png and preview.png.", "folder"});
    p.process(app);
    const QString folder = p.value("data");
    const int openItems = p.value("open-items").toInt();
    const int runs = std::max(1, p.value("runs").toInt());
    const double cancelAfter = p.value("cancel-after").toDouble();
    const QString pngFolder = p.value("png");

    try {
        if (!QFileInfo::exists(QDir(folder).filePath(QStringLiteral("KorvelData.db")))) {
            std::printf("No data in %s: running bench_generate first (200,000 time logs).\n", qPrintable(folder));
            std::fflush(stdout);
            const QString generator = QCoreApplication::applicationDirPath() + QStringLiteral("/bench_generate");
            if (QProcess::execute(generator, {QStringLiteral("-o"), folder, QStringLiteral("-n"), QStringLiteral("200000")})
                != 0)
                throw AppError(QStringLiteral("bench_generate failed."));
        }
        TKVAcctDM kv;
        kv.CreateCompany(home.filePath(QStringLiteral("Companies")), false);
        std::optional<Record> row = kv.CompanyRecord(kv.CurrentCompany);
        row->setValue(QStringLiteral("CoName"), QStringLiteral("Generated Company"));
        row->setValue(QStringLiteral("DataFolderName"), QDir(folder).absolutePath());
        kv.UpdateCompany(*row);
        kv.OpenCompany(row->id(QStringLiteral("ID")));
        if (!kv.CompanyIsOpen())
            throw AppError(QStringLiteral("Could not open ") + folder);
        // A copy of the data file with the open items made up to the count.
        QTemporaryDir copy;
        kv.KVAcctDatabase.db().exec(QStringLiteral("VACUUM INTO ?"), {copy.filePath(QStringLiteral("KorvelData.db"))});
        row->setValue(QStringLiteral("DataFolderName"), copy.path());
        kv.UpdateCompany(*row);
        kv.OpenCompany(row->id(QStringLiteral("ID")));
        const int items = topUpOpenItems(kv.KVAcctDatabase.db(), openItems);

        const ArContext ctx = ArContext::fromKVAcct(kv);
        std::printf("A/R detail aging of %d open items, all clients, on %s\n\n", items, qPrintable(folder));
        // The rows the report prints, read by the data module alone: a
        // stretch before the layout begins.
        const double readMs = median(3, [&] {
            TArRptDM dm(ctx.db(), ctx.billing);
            dm.AgingDate = QDate::currentDate();
            QElapsedTimer t;
            t.start();
            dm.OpenSummaryArQry(0);
            return ms(t);
        });
        std::printf("Reading the open items (the data module alone, median of 3): %.0f ms\n\n", readMs);

        TPrintArDetailAgingForm dialog(ctx);
        dialog.show();
        settle();
        std::printf("| run | pages | to progress, ms | to preview, ms | longest stretch without a turn of the event "
                    "loop, ms | the same at close, ms | before, MB | peak, MB | after close, MB |\n");
        std::printf("|---|---:|---:|---:|---:|---:|---:|---:|---:|\n");
        const auto line = [](const QString &what, const Run &r) {
            std::printf("| %s | %d | %.0f | %.0f | %.0f | %.0f | %s | %s | %s |\n", qPrintable(what), r.pages,
                        r.progressMs, r.cancelled ? r.totalMs : r.toPreviewMs, r.longestGapMs, r.closeGapMs,
                        qPrintable(mb(r.beforeKb)), qPrintable(mb(r.peakKb)), qPrintable(mb(r.afterKb)));
            std::fflush(stdout);
        };
        for (int i = 0; i < runs; ++i)
            line(QStringLiteral("view %1").arg(i + 1), view(dialog, -1, pngFolder));
        const Run cancelled = view(dialog, cancelAfter, QString());
        if (cancelled.cancelled)
            line(QStringLiteral("cancelled %1 ms after the progress showed (to preview: until View returned)")
                     .arg(cancelAfter),
                 cancelled);
        else
            std::printf("\nNo progress window to cancel from.\n");
    } catch (const KorvelError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
