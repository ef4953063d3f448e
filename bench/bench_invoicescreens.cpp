// Times the invoice creation screens on a client with many unbilled lines:
// from "Next" in the Select for Invoicing wizard to the creation screen
// drawn on the (offscreen) display, for each kind of screen. The company is
// the sample company with the lines added to one client's project.

#include "BenchStats.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "billing/InvoiceDM.h"
#include "billing/InvoiceScreenContext.h"
#include "billing/forms/InvoicePreviewForm.h"
#include "billing/forms/SelectForInvoicingForm.h"
#include "platform/core/Errors.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"

#include <QApplication>
#include <QCheckBox>
#include <QComboBox>
#include <QCommandLineParser>
#include <QElapsedTimer>
#include <QPixmap>
#include <QPushButton>
#include <QTableWidget>
#include <QTemporaryDir>
#include <QTextStream>

#include <algorithm>
#include <ctime>

namespace {

// The client whose project receives the generated lines and which every timed run selects;
// openScreen ticks only the rows whose JobId equals kProject, and the data-module baseline loads
// kClient's lines.
const int kClient = 1;
const int kProject = 1;

// `lines` unbilled time logs on the client's project, over five tasks and a
// year of days, every seventh one with a description long enough to wrap,
// plus two expenses: one employee's, one vendor's.
void addWork(db::Database &db, int lines)
{
    // The recursive insert and both expense rows go into the database together, under the one
    // transaction committed at the end.
    db::Transaction tx(db);
    // The recursive CTE counts i from 1 up to the bound `lines`, so a single INSERT makes every
    // row. The three ? take lines, kClient and kProject in that order. The employee is 1 + i % 3,
    // the task is 1 + i % 5, and the day is i % 360 days after the start date; for i = 14 that
    // gives employee 3, task 5, day 14, and the long description because 14 % 7 = 0.
    db.exec(QStringLiteral(
                "WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < ?) "
                "INSERT INTO TimeLog (EmpID, CltID, JobID, TaskID, LogDate, Descr, NoHours, BillingRate, BillingAmt, "
                "BillingTaxRate, BillingTaxAmt, NoHoursBilled, RateBilled, AmtBilled, TaxRateBilled, TaxAmtBilled, "
                "Taxable, InvID, Billed, BillingCurrencyId, BillingExchangeRate) "
                "SELECT 1 + i % 3, ?, ?, 1 + i % 5, date('2008-01-01', '+' || (i % 360) || ' days'), "
                "CASE WHEN i % 7 = 0 THEN 'Work item ' || i || ': reviewed the count sheets with the warehouse "
                "staff, corrected the bin locations and re-ran the reconciliation report for the period' "
                "ELSE 'Work item ' || i END, "
                "1.5, 100.0, 1500000, 0, 0, 1.5, 100.0, 1500000, 0, 0, 0, 0, 0, 1, 1.0 FROM n"),
            {lines, kClient, kProject});
    // The two expense tables differ only in the column naming who spent the money, so one
    // statement is formatted per table: %1 takes the table name and %2 takes EmpId or VenId.
    for (const char *table : {"Expenses", "VenExps"}) {
        // table is a raw char pointer, so its text is compared with qstrcmp rather than by
        // pointer.
        const bool employee = qstrcmp(table, "Expenses") == 0;
        db.exec(QStringLiteral("INSERT INTO %1 (%2, CltId, JobId, ExpId, ExpDate, Descr, NoUnits, BillingRate, "
                               "BillingAmt, BillingTaxRate, BillingTaxAmt, NoUnitsBilled, RateBilled, AmtBilled, "
                               "TaxRateBilled, TaxAmtBilled, InvID, Billed, BillingCurrencyId, BillingExchangeRate) "
                               "VALUES (1, ?, ?, 2, '2008-06-30', 'Mileage', 2, 7.5, 150000, 0, 0, 2, 7.5, 150000, "
                               "0, 0, 0, 0, 1, 1.0)")
                    .arg(QString::fromLatin1(table), employee ? QStringLiteral("EmpId") : QStringLiteral("VenId")),
                {kClient, kProject});
    }
    tx.commit();
}

// Pairs an index into the wizard's invoice-type combo with the label printed for it in the results
// table.
struct Screen
{
    int typeIndex;
    const char *name;
};

// The table is listed in print order, not index order; type 2 is timed and printed first.
const Screen kScreens[] = {
    {2, "Detailed Invoice by Date"},
    {1, "All Projects on ONE Invoice"},
    {0, "1 Invoice per Project"},
    {3, "Summarized by Project / Task"},
    {4, "Summarized by Project / Task / Date"},
};

// The results of one openScreen call, all filled inside the modal runner's callback. If no preview
// form opens, they stay zero.
struct Run
{
    double toWindow = 0; // "Next" pressed .. the screen drawn, wall clock
    double cpu = 0;      // the same in CPU time
    int rows = 0;        // rows of the screen's grid
};

// Presses "Next" in a fresh wizard for the client with the project ticked;
// the screen that opens is shown, drawn and cancelled.
Run openScreen(const InvoiceScreenContext &context, int typeIndex, const QString &picture = QString())
{
    ui::ScriptedMessages messages; // "Discard Changes?" and the like answer themselves
    Run run;
    QElapsedTimer timer;
    // The lambda below captures cpuStart by reference, so it reads the value set just before
    // OkBtnClick, not this zero.
    double cpuStart = 0;
    // The callback gets each dialog run while the runner is in scope. Any dialog that is not an
    // invoice preview form is answered Rejected without being shown.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *screen = qobject_cast<TInvoicePreviewForm *>(d);
        if (!screen)
            return int(QDialog::Rejected);
        screen->show();
        // Letting pending events run makes the show take effect before grab(). The clock is read
        // only after the grab, so the time includes painting the window.
        QCoreApplication::processEvents();
        const QPixmap drawn = screen->grab(); // paints what is visible, as the first paint of the window does
        // Nanoseconds are divided down to fractional milliseconds; for example, 12,345,678 ns
        // gives 12.35 ms.
        run.toWindow = timer.nsecsElapsed() / 1e6;
        run.cpu = threadCpuMs() - cpuStart;
        // The picture is saved after both clocks are read, so writing the PNG is not counted.
        if (!picture.isEmpty())
            drawn.save(picture);
        run.rows = screen->rowCount();
        // Closing the screen with Rejected cancels it, so no run leaves an invoice behind to
        // change the next run's data.
        screen->done(QDialog::Rejected);
        return int(QDialog::Rejected);
    });
    TSelectForInvoicingForm wizard(context);
    wizard.show();
    QCoreApplication::processEvents();
    // The client is chosen by its item data, not by its position in the combo.
    wizard.CltIDCombo->setCurrentIndex(wizard.CltIDCombo->findData(kClient));
    wizard.InvByComboBox->setCurrentIndex(typeIndex);
    TInvoiceDM &dm = wizard.dataModule();
    // Each row of SelInvMem is ticked when it belongs to kProject and unticked otherwise, so every
    // run starts from the same selection whatever the wizard ticked by default.
    for (int i = 0; i < dm.SelInvMem.count(); ++i)
        dm.SelInvMem.setValue(i, QStringLiteral("Selected"), dm.SelInvMem.at(i).id(QStringLiteral("JobId")) == kProject);
    // The clocks start only after the wizard is built and filled, so the timing covers "Next"
    // alone.
    cpuStart = threadCpuMs();
    timer.start();
    wizard.OkBtnClick();
    return run;
}

} // namespace

int main(int argc, char *argv[])
{
    // The offscreen platform lets the benchmark run without a display; a platform already set in
    // the environment is kept.
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QApplication app(argc, argv);
    QCommandLineParser p;
    p.setApplicationDescription(
        QStringLiteral("Times the invoice creation screens from \"Next\" to the drawn window on a client with many "
                       "unbilled lines."));
    p.addHelpOption();
    const QCommandLineOption linesOpt("lines", "Unbilled time logs of the client (default 20000).", "count", "20000");
    const QCommandLineOption runsOpt({"r", "runs"}, "Timed runs of each screen (default 3).", "count", "3");
    const QCommandLineOption pictureOpt("picture", "Saves each screen as first drawn to FOLDER/<type>.png.", "folder");
    p.addOptions({linesOpt, runsOpt, pictureOpt});
    p.process(app);

    QTextStream out(stdout);
    try {
        korvel::initCoreResources();
        // A missing, non-numeric or zero value gives toInt() = 0, which qMax raises to 1.
        const int lines = qMax(1, p.value(linesOpt).toInt());
        const int runs = qMax(1, p.value(runsOpt).toInt());
        QTemporaryDir work;
        // The home variable points at the temporary folder, which is removed when work goes out of
        // scope at the end of the try block.
        qputenv("KORVEL_HOME", work.path().toLocal8Bit());
        // Each benchmark run builds a fresh company: the data folder, all tables, the sample data,
        // then the extra work for kClient.
        db::FolderDatabase company(datafiles::companyDataFileName());
        TCreateDM create(company);
        create.CreateDataFolder(work.filePath(QStringLiteral("Data1")));
        create.CreateAllTables();
        create.LoadSampleData();
        addWork(company.db(), lines);

        InvoiceScreenContext context;
        context.company = &company;
        context.billing = BillingContext::fromCompany(company.db());
        context.companyInvComments = QStringLiteral("Thank you for your business.");

        out << "Client " << kClient << ": " << lines << " time logs and 2 expenses added to project " << kProject
            << "; " << runs << " runs of each screen.\n\n";
        // A negative width left-aligns the column; positive widths right-align. The data rows
        // below use the same widths, so their figures line up under these headings.
        out << QStringLiteral("%1%2%3%4%5\n")
                   .arg(QStringLiteral("screen (wizard type)"), -40)
                   .arg(QStringLiteral("grid rows"), 10)
                   .arg(QStringLiteral("min ms"), 10)
                   .arg(QStringLiteral("median ms"), 11)
                   .arg(QStringLiteral("median cpu ms"), 15);
        {
            // What the data module alone takes to load the lines the detail screen shows.
            QVector<double> ms, cpu;
            // A new data module is made on each run so that nothing loaded by an earlier run is
            // reused. The row prints with an empty grid-rows cell.
            for (int i = 0; i < runs; ++i) {
                auto dm = context.newInvoiceDM();
                QElapsedTimer t;
                const double c = threadCpuMs();
                t.start();
                dm->LoadUnbilledTimeLogs(kClient, 0, QDate(), false);
                dm->LoadUnbilledExpenses(kClient, 0, QDate());
                ms << t.nsecsElapsed() / 1e6;
                cpu << threadCpuMs() - c;
            }
            out << QStringLiteral("%1%2%3%4%5\n")
                       .arg(QStringLiteral("(loading the lines, data module only)"), -40)
                       .arg(QString(), 10)
                       .arg(minOf(ms), 10, 'f', 1)
                       .arg(medianOf(ms), 11, 'f', 1)
                       .arg(medianOf(cpu), 15, 'f', 1);
        }
        // Each screen is opened `runs` times. rows keeps the count from the last run.
        for (const Screen &s : kScreens) {
            QVector<double> ms, cpu;
            int rows = 0;
            for (int i = 0; i < runs; ++i) {
                // Only the first run of a screen saves a picture; for example, --picture shots
                // with typeIndex 3 writes shots/type3.png.
                const QString picture = p.isSet(pictureOpt) && i == 0
                                            ? QStringLiteral("%1/type%2.png").arg(p.value(pictureOpt)).arg(s.typeIndex)
                                            : QString();
                const Run r = openScreen(context, s.typeIndex, picture);
                ms << r.toWindow;
                cpu << r.cpu;
                rows = r.rows;
            }
            out << QStringLiteral("%1%2%3%4%5\n")
                       .arg(QString::fromLatin1(s.name), -40)
                       .arg(rows, 10)
                       .arg(minOf(ms), 10, 'f', 1)
                       .arg(medianOf(ms), 11, 'f', 1)
                       .arg(medianOf(cpu), 15, 'f', 1);
            // Each line is flushed as soon as it is written, so results appear while later screens
            // are still being timed.
            out.flush();
        }
    } catch (const std::exception &e) {
        // Any exception ends the benchmark with its message and exit status 1.
        out << "Failed: " << e.what() << "\n";
        return 1;
    }
    return 0;
}
