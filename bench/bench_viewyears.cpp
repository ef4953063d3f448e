// The Billings views, the client and employee recaps and the employee's
// daily recap over every year of a large company (a data folder made by
// bench_generate), offscreen: each opened, then its dates typed to the
// first and the last day with time logs and left, as a person does. Prints
// for each the time of that refresh, the rows shown, the longest stretch in
// which the event loop did not turn (no window could paint), and the memory
// the process held before the view opened, with the years shown, and once
// the view is narrowed to a month again (none of it trimmed by the bench:
// what the program itself gives back).

#include "BenchStats.h"
#include "Heartbeat.h"
#include "ViewSteps.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Errors.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/db/FolderDatabase.h"
#include "platform/ui/Application.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/UiResources.h"
#include "print/forms/PreviewSink.h"

#include <QAbstractItemModel>
#include <QApplication>
#include <QCommandLineParser>
#include <QDir>
#include <QFocusEvent>
#include <QPixmap>
#include <QTableView>
#include <QTemporaryDir>
#include <QWidget>

#include <cstdio>
#include <malloc.h>

void registerProgramScreens();

namespace {

struct Range
{
    QDate from, thru;
};

// The dates typed into the From and Thru edits, each left for the next
// control as a person leaves it.
void refresh(QWidget *w, const Range &r)
{
    for (const auto &[name, date] : {std::pair{"FromDateEdit", r.from}, std::pair{"ThruDateEdit", r.thru}}) {
        auto *edit = dateEdit(w, name);
        if (!edit)
            throw AppError(QStringLiteral("No date edit ") + QString::fromLatin1(name));
        edit->setDate(date);
        leave(edit);
    }
    draw(w);
}

struct ViewCase
{
    const char *label;
    const char *screen;
};

const ViewCase kViews[] = {
    {"Billings Client", "TViewClientBillingsForm"},
    {"Billings Client/Task", "TViewClientTaskCodeBillingsForm"},
    {"Billings Client Type", "TViewClientTypeBillingsForm"},
    {"Billings Client Type/Client", "TViewClientTypeClientBillingsForm"},
    {"Billings Employee", "TViewEmployeeBillingsForm"},
    {"Billings Employee/Client", "TViewEmployeeClientBillingsForm"},
    {"Billings Employee/Task", "TViewEmployeeTaskCodeBillingsForm"},
    {"Billings Task", "TViewTaskCodeBillingsForm"},
    {"Client recap", "TViewClientRecapForm"},
    {"Employee recap", "TNewViewEmployeeRecapForm"},
    {"Employee daily recap", "TEmployeeDayRecapViewForm"},
};

} // namespace

int main(int argc, char **argv)
{
    if (qEnvironmentVariableIsEmpty("QT_QPA_PLATFORM"))
        qputenv("QT_QPA_PLATFORM", "offscreen");
    QTemporaryDir home;
    qputenv("KORVEL_HOME", home.path().toUtf8());
    ui::Application app(argc, argv);
    korvel::initCoreResources();
    korvel::initUiResources();
    InstallPrintUi();

    QCommandLineParser p;
    p.setApplicationDescription(QStringLiteral("Times the views over every year of a generated company."));
    p.addHelpOption();
    p.addOption({{"d", "data"}, "Company data folder (bench_generate's).", "folder", "/tmp/korvel-bench"});
    p.addOption({"runs", "Timed refreshes of each view (the median and the longest stretch of all are shown).", "n",
                 "1"});
    p.addOption({"only", "Only the views whose label contains this text.", "text"});
    p.addOption({"multi", "With several currencies (the company's switch turned on in memory)."});
    p.process(app);
    const QString folder = p.value("data");
    const int runs = std::max(1, p.value("runs").toInt());
    const QString only = p.value("only");

    try {
        registerProgramScreens();
        TKVAcctDM kv;
        kv.CreateCompany(home.filePath(QStringLiteral("Companies")), false);
        std::optional<Record> row = kv.CompanyRecord(kv.CurrentCompany);
        row->setValue(QStringLiteral("DataFolderName"), QDir(folder).absolutePath());
        row->setValue(QStringLiteral("CoName"), QStringLiteral("Generated Company"));
        kv.UpdateCompany(*row);
        kv.OpenCompany(row->id(QStringLiteral("ID")));
        if (!kv.CompanyIsOpen())
            throw AppError(QStringLiteral("Could not open ") + folder);
        if (p.isSet("multi"))
            kv.MultiCurrencyFlag = true;
        db::Database &db = kv.KVAcctDatabase.db();
        const Range years{db::dateFromText(db.scalar(QStringLiteral("SELECT MIN(LogDate) FROM TimeLog")).toString()),
                          db::dateFromText(db.scalar(QStringLiteral("SELECT MAX(LogDate) FROM TimeLog")).toString())};
        const QDate monthStart = QDate(years.thru.year(), years.thru.month(), 1).addMonths(-2);
        const Range month{monthStart, monthStart.addMonths(1).addDays(-1)};
        std::printf("Company %s%s: every year %s..%s, narrowed to %s..%s; %d run(s), median shown\n\n",
                    qPrintable(folder), p.isSet("multi") ? " (several currencies)" : "",
                    qPrintable(years.from.toString(Qt::ISODate)), qPrintable(years.thru.toString(Qt::ISODate)),
                    qPrintable(month.from.toString(Qt::ISODate)), qPrintable(month.thru.toString(Qt::ISODate)), runs);
        std::printf("| %-28s | %7s | %9s | %16s | %9s | %9s | %9s |\n", "view, every year", "rows", "refresh ms",
                    "longest stretch", "MB before", "MB years", "MB month");
        std::printf("|------------------------------|--------:|----------:|-----------------:|----------:|----------:|-"
                    "---------:|\n");
        for (const ViewCase &c : kViews) {
            if (!only.isEmpty() && !QString::fromLatin1(c.label).contains(only, Qt::CaseInsensitive))
                continue;
            malloc_trim(0);
            const long before = currentKb();
            QObject *made = ScreenRegistry::instance().create(QString::fromLatin1(c.screen));
            auto *w = qobject_cast<QWidget *>(made);
            if (!w)
                throw AppError(QStringLiteral("No screen ") + QString::fromLatin1(c.screen));
            w->setAttribute(Qt::WA_DeleteOnClose, false);
            w->resize(1000, 700);
            w->show();
            refresh(w, month);
            double longest = 0;
            QVector<double> times;
            long wide = 0;
            for (int i = 0; i < runs; ++i) {
                refresh(w, month);
                QElapsedTimer t;
                t.start();
                Heartbeat heart;
                refresh(w, years);
                heart.stop();
                times << ms(t);
                longest = std::max(longest, heart.longestMs(0));
                wide = std::max(wide, currentKb());
            }
            const int rows = gridRows(w);
            refresh(w, month);
            QApplication::processEvents();
            const long narrow = currentKb();
            std::printf("| %-28s | %7d | %9.0f | %13.0f ms | %9.0f | %9.0f | %9.0f |\n", c.label, rows, medianOf(times),
                        longest, before / 1024.0, wide / 1024.0, narrow / 1024.0);
            std::fflush(stdout);
            delete w;
        }
    } catch (const KorvelError &e) {
        std::fprintf(stderr, "%s\n", e.what());
        return 1;
    }
    return 0;
}
