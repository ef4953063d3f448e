#include "Clicks.h"
#include "RegionTyping.h"
#include "ViewFixture.h"
#include "platform/core/Formats.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/ui/ModalRunner.h"
#include "platform/print/CaptureSink.h"
#include "print/forms/ExportGridsForm.h"
#include "ReadBack.h"
#include "time/TimeDM.h"
#include "app/DataFiles.h"
#include "platform/db/FolderDatabase.h"
#include "time/forms/EnterTimeLogsForm.h"
#include "time/forms/FilterTimeLogsForm.h"
#include "time/forms/TimeLogsByClientDateRptForm.h"
#include "time/forms/TimeLogsByClientJobTaskRptForm.h"
#include "time/forms/TimeLogsByDateRptForm.h"
#include "time/forms/TimeLogsByEmployeeDateRptForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QFileInfo>
#include <QFocusEvent>
#include <QJsonDocument>
#include <QPlainTextEdit>
#include <QPushButton>
#include <QRegularExpression>
#include <QTableView>
#include <QToolButton>
#include <QtTest>
#include <memory>

using ui::ScriptedMessages;

namespace {

// Stands in for the time-log editor: records what the view asked of it.
class FakeEditor : public QObject
{
    Q_OBJECT
public:
    // Shared by every instance and never reset here, so each test that uses it clears it before
    // opening the view. Entries read "new <employee> <ISO date>" or "edit <id> <text>".
    static inline QStringList calls;
    // Invokable so the view can call it by name; for example, employee 900 on the Thru date is
    // recorded as "new 900 2031-03-31".
    Q_INVOKABLE void NewTimeLogForEmployee(int empId, QDate date)
    {
        calls << QStringLiteral("new %1 %2").arg(empId).arg(date.toString(Qt::ISODate));
    }
    // Records the id and the text the view passes along, for example "edit <id of l2> Call".
    Q_INVOKABLE void EditTimeLog(int id, const QString &text) { calls << QStringLiteral("edit %1 %2").arg(id).arg(text); }
};

// Stands in for the time-log editor that saves the log it edits with a date
// past the view's Thru date.
class MovingEditor : public QObject
{
    Q_OBJECT
public:
    // Set by the test before the view opens the editor, because the save in EditTimeLog writes
    // through it.
    static inline db::Database *database = nullptr;
    // The ids passed to EditTimeLog, in call order, so a test can tell which log each Return
    // opened.
    static inline QList<int> edited;
    Q_INVOKABLE void EditTimeLog(int id, const QString &)
    {
        edited << id;
        // The first of April is past the fixture's Thru date, the 31st, so the saved log leaves
        // the rows the view shows.
        database->exec("UPDATE TimeLog SET LogDate = '2031-04-01' WHERE ID = ?", {id});
    }
};

// Three logs, on days 1 to 3, with the view's range set to the whole month and only descriptions
// shown, which is the state most tests start from.
struct TimeViews : ViewFixture
{
    // Ids of the three fixture logs, which tests use to pick rows, delete or update logs, and
    // match editor calls.
    int l1, l2, l3;
    TimeViews()
    {
        // Day 1, client 900, 1.00 hour, raw amount 1000 (shown as 0.10). The markup in its text is
        // used to check that the grid escapes it.
        l1 = timeLog(1, 900, 900, 900, 1.0, 1000, "Wrote <b>plan</b>");
        // Day 2, client 901 with no project, 2.00 hours, raw 2000; this is the "Call" row several
        // tests select.
        l2 = timeLog(2, 901, 0, 0, 2.0, 2000, "Call");
        // Day 3, non-hourly: its 1.00 hour stays out of the hour totals, but its raw 50000 is
        // counted, so the totals read 3.00 hours and 53000.
        l3 = timeLog(3, 900, 900, 901, 1.0, 50000, "Units", true);
        kv.TimeLogSettings.FromDate = day(1);
        kv.TimeLogSettings.ThruDate = day(31);
        kv.TimeLogSettings.ShowTaskInfo = false;
        kv.TimeLogSettings.ShowDescr = true;
    }
    // Turns a raw amount into the text the grid shows in the base currency, for example raw 1000
    // to 0.10, so expected totals go through the same formatting.
    QString money(qint64 raw) const { return FormatAmount(kv.BaseCurrencySymbol, Money::fromRaw(raw)); }
};

// Collects the kinds of the rows from row 1, past the heading, up to the first kind-0 row. An
// empty view, whose rows are all padding, gives an empty list.
QVector<int> rowKinds(const TEnterTimeLogsForm &v)
{
    QVector<int> k;
    for (int r = 1; r < v.RowCount() && v.RowKind(r) != 0; ++r)
        k << v.RowKind(r);
    return k;
}

// The amounts of the subtotal and final rows, in order.
QStringList totalTexts(const TEnterTimeLogsForm &v)
{
    // Rows of kind 2 with an empty amount are skipped, so of the kinds {1,1,1,2,2,2} only two rows
    // give an entry such as "3.00 0.10".
    QStringList t;
    for (int r = 1; r < v.RowCount(); ++r)
        if (v.RowKind(r) == 2 && !v.CellText(r, v.AmountCol()).isEmpty())
            t << v.CellText(r, v.HoursCol()) + " " + v.CellText(r, v.AmountCol());
    return t;
}

// The view exported through its "export" link as a workbook or a
// comma-separated file, read back: [type, value] cells in a workbook, texts
// in the file; the heading's column `heading`, -1 when none is so headed.
QJsonArray exportedRows(TEnterTimeLogsForm &view, TExportGridsForm::FileType type, const QString &file,
                        const QString &heading, int *column)
{
    // Answers the export dialog: it picks the file type, returns the given path in place of the
    // save dialog and clicks Save. It returns the dialog's own result, so the view sees the export
    // as accepted.
    ui::ScopedModalRunner runner([&](QDialog *d) {
        auto *e = qobject_cast<TExportGridsForm *>(d);
        e->SetItemIndex(type);
        e->runSaveDialog = [&](const TSaveFileRequest &) { return file; };
        // Wrapped in a lambda that is called at once because QVERIFY returns from the enclosing
        // function on failure, and the outer lambda must return an int.
        [&] { QVERIFY(clicks::click(e->findChild<QPushButton *>("SaveBtn"))); }();
        return e->result();
    });
    // Returns an empty array when the link cannot be clicked or no file was written, and then
    // leaves column unset.
    if (!clicks::clickAnchor(view.AdvPanel1, "export") || !QFileInfo::exists(file))
        return {};
    // Workbook cells come back as [type, value] pairs, so their heading text is at index 1;
    // comma-separated cells are plain strings.
    const bool workbook = type == TExportGridsForm::ftExcel;
    const QJsonArray rows = workbook ? readback::workbookRows(file) : readback::csvRows(file);
    *column = -1;
    if (rows.isEmpty())
        return rows;
    const QJsonArray head = rows.first().toArray();
    // Scans the whole heading row, so if two columns share the heading the last one is reported.
    for (int i = 0; i < head.size(); ++i)
        if ((workbook ? head[i].toArray()[1].toString() : head[i].toString()) == heading)
            *column = i;
    return rows;
}

// Every row of the grid as it reads: its kind and the text of each cell.
QStringList gridTexts(const TEnterTimeLogsForm &v)
{
    // Each row becomes its kind followed by cells 1 to InvNoCol joined by '|'. Two grids with
    // equal lists therefore read the same cell for cell, totals included.
    QStringList rows;
    for (int r = 1; r < v.RowCount(); ++r) {
        QStringList cells{QString::number(v.RowKind(r))};
        for (int c = 1; c <= v.InvNoCol(); ++c)
            cells << v.CellText(r, c);
        rows << cells.join(QLatin1Char('|'));
    }
    return rows;
}

// The writes to the time logs since the last take: what an editor's save
// tells the open views of the writes it made (a test's own writes stand in
// for the saves here).
struct WritesSince
{
    // The mark is taken at construction, so the first take covers only the TimeLog writes made
    // after the WritesSince was created.
    explicit WritesSince(db::Database &database) : db(database), mark(database.tablesMark({"TimeLog"})) {}
    db::WriteSpan take()
    {
        // The span runs from the previous mark to now. Moving the mark to its end means
        // consecutive takes never cover the same write twice.
        db::WriteSpan w{mark, db.tablesMark({"TimeLog"})};
        mark = w.after;
        return w;
    }
    db::Database &db;
    db::TablesMark mark;
};

// The texts of the view's printout (its "print" link), page by page.
QStringList printedTexts(TEnterTimeLogsForm &view, int sortBy)
{
    // The report class depends on the sort order: 0 prints by employee and date, 1 by client and
    // date, 5 by client, project and task, and any other order by date.
    const QString report = TEnterTimeLogsForm::ReportClass(sortBy);
    const ScopedScreen screen(report, [sortBy]() -> QObject * {
        switch (sortBy) {
        case 0: return new TTimeLogsByEmployeeDateRptForm;
        case 1: return new TTimeLogsByClientDateRptForm;
        case 5: return new TTimeLogsByClientJobTaskRptForm;
        default: return new TTimeLogsByDateRptForm;
        }
    });
    // Captures the printout in place of a printer. Anything other than exactly one captured report
    // gives an empty list, which callers reject.
    TCaptureSink sink;
    if (!clicks::clickAnchor(view.AdvPanel1, "print") || sink.reports.size() != 1)
        return {};
    // The moment of printing stands on every page: two printouts a minute
    // apart are still the same listing.
    static const QRegularExpression printedAt(QStringLiteral("^\\d{2}-\\S+-\\d{4} \\d{2}:\\d{2}$"));
    // Pages are numbered from 1. Texts that match the print-time pattern are replaced by a fixed
    // marker so that two printouts can be compared.
    QStringList texts;
    for (int page = 1; page <= sink.reports[0].pageCount; ++page)
        for (const QString &text : sink.reports[0].texts(page))
            texts << (printedAt.match(text).hasMatch() ? QStringLiteral("(printed at)") : text);
    return texts;
}

// Sends a focus-out to the edit without moving the focus, which is enough to make the view act as
// if the field was left.
void leave(QWidget *edit)
{
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QCoreApplication::sendEvent(edit, &out);
}

} // namespace

// Each slot builds its own fixture and view, so no test depends on another's data or settings;
// slots ending in _data supply rows to the slot of the same name.
class TestTimeLogViews : public QObject
{
    Q_OBJECT

private slots:
    // sortBy picks the order, cltId restricts to one client (0 for all) and thruDay ends the
    // range; kinds are the expected row kinds after the heading.
    void groupsFollowTheSortOrder_data()
    {
        QTest::addColumn<int>("sortBy");
        QTest::addColumn<int>("cltId");
        QTest::addColumn<int>("thruDay");
        QTest::addColumn<QVector<int>>("kinds");
        QTest::addColumn<QStringList>("totals"); // hours and amount raw, subtotals then final
        // Non-hourly hours stay out of the sums; every amount is in them.
        QTest::newRow("employee: one group") << 0 << 0 << 31 << QVector<int>{1, 1, 1, 2, 2, 2}
                                             << QStringList{"3.00 53000", "3.00 53000"};
        // With thruDay 2 only l1 and l2 remain: 1.00 + 2.00 hours and raw 1000 + 2000, which must
        // add to exactly 0.30.
        QTest::newRow("cents add up exactly") << 0 << 0 << 2 << QVector<int>{1, 1, 2, 2, 2}
                                              << QStringList{"3.00 3000", "3.00 3000"};
        // Both clients are "Acme": rows go by name and date, groups by id.
        QTest::newRow("client, same names interleave")
            << 1 << 0 << 31 << QVector<int>{1, 2, 2, 1, 2, 2, 1, 2, 2, 2}
            << QStringList{"1.00 1000", "2.00 2000", "0.00 50000", "3.00 53000"};
        // Order 5 for client 900: l1 and l3 carry tasks 900 and 901, which have the same text, yet
        // they still form two groups with totals raw 1000 and 50000.
        QTest::newRow("task ids with one text") << 5 << 900 << 31 << QVector<int>{1, 2, 2, 1, 2, 2, 2}
                                                << QStringList{"1.00 1000", "0.00 50000", "1.00 51000"};
        // With thruDay 2 in order 7, l1 and l2 each form a group of their own, giving two
        // subtotals and then the final totals.
        QTest::newRow("date") << 7 << 0 << 2 << QVector<int>{1, 2, 2, 1, 2, 2, 2}
                              << QStringList{"1.00 1000", "2.00 2000", "3.00 3000"};
        // Only l2 belongs to client 901, so its group total and the final totals are the same 2.00
        // hours and raw 2000.
        QTest::newRow("one time log") << 0 << 901 << 31 << QVector<int>{1, 2, 2, 2}
                                      << QStringList{"2.00 2000", "2.00 2000"};
        // No log of client 902: no row kinds and no totals.
        QTest::newRow("nothing matches") << 0 << 902 << 31 << QVector<int>{} << QStringList{};
    }
    // Uses a fresh ViewFixture in place of TimeViews so that the six logs below are the only ones
    // in the month.
    void hoursShowTheDecimalsUsed()
    {
        // Hours stored as worked out show the decimals they are used with,
        // two to four with a leading zero; so do their totals.
        ViewFixture f;
        // As shown, 8 + 1/6 rounds to 8.1667, 1/60 to 0.0167 and 13/12 to 1.0833, while 0.5 keeps
        // two decimals as 0.50. Their sum, 19.250667, shows as 19.2507.
        const double hours[] = {8 + 1.0 / 6, 1.0 / 60, 13.0 / 12, 1.234, 0.5, 8.25};
        for (int i = 0; i < 6; ++i)
            f.timeLog(i + 1, 900, 900, 900, hours[i], 10000, QStringLiteral("Log %1").arg(i + 1));
        f.kv.TimeLogSettings.FromDate = f.day(1);
        f.kv.TimeLogSettings.ThruDate = f.day(31);
        f.kv.TimeLogSettings.SortBy = 0; // one employee: one group, the logs by date
        TEnterTimeLogs800Form view(f.kv);
        view.RefreshTimeLogs();
        QStringList shown;
        for (int r = 1; r < view.RowCount(); ++r)
            if (view.RowKind(r) == 1)
                shown << view.CellText(r, view.HoursCol());
        // regional puts the expected figures in the region's decimal separator, the same way the
        // grid shows them.
        QCOMPARE(shown, regional(QStringList({"8.1667", "0.0167", "1.0833", "1.234", "0.50", "8.25"})));
        QCOMPARE(view.CellText(view.RowCount() - 1, view.DescrCol()), QString("FINAL TOTALS:"));
        QCOMPARE(view.CellText(view.RowCount() - 1, view.HoursCol()), regional("19.2507"));

        // The exports write the hours as stored, not as rounded for the screen.
        view.show();
        for (const auto type : {TExportGridsForm::ftExcel, TExportGridsForm::ftCsv}) {
            const bool workbook = type == TExportGridsForm::ftExcel;
            int column = -1;
            // The heading "Hours" locates the column, so the check does not depend on where the
            // column stands.
            const QJsonArray rows =
                exportedRows(view, type, f.env.path(workbook ? "hours.xlsx" : "hours.csv"), "Hours", &column);
            QVERIFY(rows.size() > 6);
            QVERIFY(column >= 0);
            QStringList csv;
            QVector<double> numbers;
            // Starts at row 1 to skip the heading. Only workbook cells typed "n" count as numbers,
            // and empty text cells are dropped, so the first six entries are the six logs.
            for (int r = 1; r < rows.size(); ++r) {
                const QJsonValue cell = rows[r].toArray()[column];
                if (workbook && cell.toArray()[0].toString() == "n")
                    numbers << cell.toArray()[1].toDouble();
                else if (!workbook && !cell.toString().isEmpty())
                    csv << cell.toString();
            }
            if (workbook) {
                QVERIFY(numbers.size() >= 6);
                for (int i = 0; i < 6; ++i)
                    QVERIFY2(qAbs(numbers[i] - hours[i]) < 1e-12, qPrintable(QString::number(numbers[i], 'g', 17)));
            } else {
                // The comma-separated file writes ten decimals for worked-out hours, but keeps
                // 1.234, 0.50 and 8.25 as they were used.
                QCOMPARE(csv.mid(0, 6), regional(QStringList({"8.1666666667", "0.0166666667", "1.0833333333", "1.234",
                                                              "0.50", "8.25"})));
            }
        }
    }
    void groupsFollowTheSortOrder()
    {
        QFETCH(int, sortBy);
        QFETCH(int, cltId);
        QFETCH(int, thruDay);
        QFETCH(QVector<int>, kinds);
        QFETCH(QStringList, totals);
        TimeViews f;
        f.kv.TimeLogSettings.SortBy = sortBy;
        f.kv.TimeLogSettings.CltId = cltId;
        f.kv.TimeLogSettings.ThruDate = f.day(thruDay);
        TEnterTimeLogs800Form view(f.kv);
        view.RefreshTimeLogs();

        QCOMPARE(rowKinds(view), kinds);
        QStringList expected;
        // Each data entry "hours raw" becomes the grid's text; for example "3.00 53000" becomes
        // regional("3.00") followed by money(53000).
        for (const QString &t : totals)
            expected << regional(t.section(' ', 0, 0)) + " " + f.money(t.section(' ', 1).toLongLong());
        QCOMPARE(totalTexts(view), expected);
        if (kinds.isEmpty()) {
            // With nothing to show, the grid still has 100 rows, none of them a log, as the check
            // expects.
            QCOMPARE(view.RowCount(), 100);
        } else {
            // One heading row plus one row per expected kind, with the final totals on the last
            // row.
            QCOMPARE(view.RowCount(), kinds.size() + 1);
            QCOMPARE(view.CellText(kinds.size(), view.DescrCol()), QString("FINAL TOTALS:"));
            // The last time-log row is selected.
            const int last = int(kinds.lastIndexOf(1)) + 1;
            QCOMPARE(view.SelectedRow(), last);
        }
    }

    void descriptionColumnFollowsTheCheckBoxes_data()
    {
        QTest::addColumn<bool>("task");
        QTest::addColumn<bool>("descr");
        QTest::addColumn<QString>("header");
        QTest::addColumn<QString>("cell");
        // In each row, the header and the first log's cell follow the two check boxes, and the
        // task text comes before the description on a line of its own.
        QTest::newRow("descriptions") << false << true << "Description" << "Wrote <b>plan</b>";
        QTest::newRow("task and description") << true << true << "Task / Description" << "Design\nWrote <b>plan</b>";
        QTest::newRow("task only") << true << false << "Task" << "Design";
    }
    void descriptionColumnFollowsTheCheckBoxes()
    {
        QFETCH(bool, task);
        QFETCH(bool, descr);
        QFETCH(QString, header);
        QFETCH(QString, cell);
        TimeViews f;
        f.kv.TimeLogSettings.SortBy = 7;
        TEnterTimeLogsWithCurrencyForm view(f.kv);
        // The description box is set without a click, so it only takes effect through the reload
        // started by the click below.
        view.ShowDescrCheckBox->setChecked(descr);
        // Set to the opposite of the wanted state so that the click below toggles it into that
        // state and reloads the view.
        view.ShowTaskCheckBox->setChecked(!task);
        view.ShowTaskCheckBox->click(); // a click reloads
        // The model and rowHeight count rows from 0, while CellText counts from 1 after the
        // heading, so model row 0 is CellText row 1.
        const QAbstractItemModel *m = view.DataGrid->model();
        QCOMPARE(m->headerData(view.DescrCol(), Qt::Horizontal).toString(), header);
        QCOMPARE(view.CellText(1, view.DescrCol()), cell);
        // Shown as markup, the user's text escaped.
        QCOMPARE(m->data(m->index(0, view.DescrCol())).toString().contains("&lt;b&gt;plan"), cell.contains("<b>plan"));
        // The check boxes write their state back to the settings, which the next view opened
        // starts from.
        QCOMPARE(f.kv.TimeLogSettings.ShowTaskInfo, task);
        QCOMPARE(f.kv.TimeLogSettings.ShowDescr, descr);
        // The row without a task shows its own description.
        QCOMPARE(view.CellText(4, view.DescrCol()), QString("Call"));
        // A row is as tall as the most lines of its cells.
        QCOMPARE(view.DataGrid->rowHeight(0) > view.DataGrid->rowHeight(3), cell.contains('\n'));
        // The wide layout has client and project in columns of their own.
        QCOMPARE(view.CellText(1, 3), QString("Acme"));
        // Column 4 shows the project, Build, of l1.
        QCOMPARE(view.CellText(1, 4), QString("Build"));
    }

    void startsFromTheRememberedState()
    {
        TimeViews f;
        // With both dates empty, the view falls back to the first of the current month through
        // today.
        f.kv.TimeLogSettings.FromDate = QDate();
        f.kv.TimeLogSettings.ThruDate = QDate();
        f.kv.TimeLogSettings.EmpId = 900;
        // Client 902 still restricts the rows but does not appear in the filter text, which names
        // only the employee and the project.
        f.kv.TimeLogSettings.CltId = 902; // inactive: restricts, but is not named
        f.kv.TimeLogSettings.JobId = 901;
        f.kv.TimeLogSettings.UnbilledOnly = true;
        f.kv.TimeLogSettings.IgnoreDates = true;
        f.kv.TimeLogSettings.SortBy = 3;
        TEnterTimeLogs800Form view(f.kv);
        const QDate today = QDate::currentDate();
        QCOMPARE(view.FromDateEdit->date(), QDate(today.year(), today.month(), 1));
        QCOMPARE(view.ThruDateEdit->date(), today);
        QCOMPARE(view.SortByComboBox->currentText(), QString("Client, Project, Date"));
        // The filter memo lists the named filters one per line, and the two flags together on the
        // last line.
        QCOMPARE(view.FilterMemo->toPlainText(), QString("Employee=Zed Able\nProject=Old\nUNBILLED ONLY/IGNORE DATES"));
        // Order 3 sorts the data module's query by client name, project name and date.
        QCOMPARE(view.timeDM().timeHdr().text("SortByStr"), QString("CltName;JobName;LogDate"));
        view.RefreshTimeLogs();
        // The remembered filters leave no log to show.
        QCOMPARE(rowKinds(view), QVector<int>{});
        // Reading the rows writes back the Thru date the view used, which is today.
        QCOMPARE(f.kv.TimeLogSettings.ThruDate, today);
    }

    void datesStepAndReloadWhenLeft()
    {
        TimeViews f;
        // From and Thru are both day 1, so only l1 is shown at the start.
        f.kv.TimeLogSettings.FromDate = f.day(1);
        f.kv.TimeLogSettings.ThruDate = f.day(1);
        TEnterTimeLogs800Form view(f.kv);
        view.RefreshTimeLogs();
        QCOMPARE(rowKinds(view).count(1), 1);
        // Each Plus key steps the date one day forward, so three presses take day 1 to day 4.
        for (int i = 0; i < 3; ++i)
            QTest::keyClick(view.ThruDateEdit, Qt::Key_Plus);
        QCOMPARE(view.ThruDateEdit->date(), f.day(4));
        QCOMPARE(rowKinds(view).count(1), 1); // not before the edit is left
        leave(view.ThruDateEdit);
        // Leaving the field reads again: days 1 to 4 hold l1, l2 and l3, and the new Thru date is
        // stored in the settings.
        QCOMPARE(rowKinds(view).count(1), 3);
        QCOMPARE(f.kv.TimeLogSettings.ThruDate, f.day(4));
    }

    // Clicking into a date and leaving it as it was, or closing its
    // calendar without a date, reads nothing again; a date changed reads
    // the rows of the new range.
    void aDateLeftAsItWasReadsNothing_data()
    {
        QTest::addColumn<QString>("field");
        // A positive day is typed into the field, 0 clicks into it and leaves it, and -1 opens its
        // calendar button and closes the calendar without a date.
        QTest::addColumn<int>("day"); // typed; 0: clicked into and left; -1: its calendar closed
        QTest::addColumn<int>("reads");
        QTest::addColumn<int>("logs");
        QTest::newRow("From clicked and left") << "FromDate" << 0 << 0 << 3;
        QTest::newRow("Thru clicked and left") << "ThruDate" << 0 << 0 << 3;
        // The Thru date is already day 31, so typing it leaves the range as it was.
        QTest::newRow("Thru typed as it was") << "ThruDate" << 31 << 0 << 3;
        QTest::newRow("From's calendar closed") << "FromDate" << -1 << 0 << 3;
        // From day 2 leaves l2 and l3, and Thru day 2 leaves l1 and l2: two logs and one read
        // each.
        QTest::newRow("From changed") << "FromDate" << 2 << 1 << 2;
        QTest::newRow("Thru changed") << "ThruDate" << 2 << 1 << 2;
    }
    void aDateLeftAsItWasReadsNothing()
    {
        QFETCH(QString, field);
        QFETCH(int, day);
        QFETCH(int, reads);
        QFETCH(int, logs);
        TimeViews f;
        TEnterTimeLogsWithCurrencyForm view(f.kv);
        view.resize(900, 600);
        view.show();
        // Activating the view makes its first read, which is counted as read 1.
        QVERIFY(clicks::activate(&view));
        QCOMPARE(view.ReadCount(), 1);
        const QStringList shown = gridTexts(view);
        auto *edit = view.findChild<ui::DateEdit *>(field + "Edit");
        if (day > 0) {
            // The typed form depends on whether the edit has an input mask.
            QVERIFY(clicks::typeInto(edit, typedDate(f.day(day), !edit->editMask().isEmpty())));
        } else if (day == 0) {
            QTest::mouseClick(edit, Qt::LeftButton, {}, edit->rect().center());
            QVERIFY(edit->hasFocus());
        } else {
            // Rejects the calendar dialog, which closes it without a date; the count check makes
            // sure the button really opened it.
            ui::ScopedModalRunner runner([](QDialog *) { return int(QDialog::Rejected); });
            QVERIFY(clicks::click(view.findChild<QToolButton *>(field + "Btn")));
            QCOMPARE(runner.count(), 1);
        }
        // Tabbing moves the focus out of the field, which is the moment the view decides whether
        // to read again.
        clicks::tab();
        QCOMPARE(view.ReadCount(), 1 + reads);
        QCOMPARE(rowKinds(view).count(1), logs);
        // With no read, the grid must be unchanged down to each cell, not merely hold the same
        // number of logs.
        if (reads == 0)
            QCOMPARE(gridTexts(view), shown);
    }

    // A log saved or deleted elsewhere takes its place among the rows
    // shown (ShowTimeLog, as the editors call it), with its group's total
    // and the final totals, without the other rows being read again: the
    // grid then reads as it would read after a refresh.
    void aChangedLogTakesItsPlace_data()
    {
        QTest::addColumn<int>("sortBy");
        QTest::addColumn<QString>("change");
        // Each change is run under orders 0, 1, 5 and 7, which gives four rows per change.
        for (const int sortBy : {0, 1, 5, 7}) {
            const auto row = [&](const char *change) {
                QTest::addRow("order %d, %s", sortBy, change) << sortBy << QString(change);
            };
            row("new log in a group");
            row("new log, a group of its own");
            row("new log outside the dates");
            row("hours changed");
            row("client changed");
            row("moved outside the dates");
            row("moved into the dates");
            row("deleted");
            row("deleted, the last of its group");
            row("employee changed");
            row("hours changed to a third");
            row("the first row deleted");
            row("the last row deleted");
            row("the first row moved to the month's end");
            row("every log deleted");
            row("a log into an emptied view");
            row("totals too large, and back");
            // Something else the view shows written since its read: the
            // log saved is not put among rows laid out by what the view
            // holds; the view reads again.
            row("client renamed, then a log saved");
            // Renaming the employee changes texts the view shows and sorts by, so the view has to
            // read again.
            row("employee renamed, then a log saved");
            row("another program's log, then a log saved");
            // Another program wrote only what the view does not read: the
            // log saved is put in place without a read.
            row("another program's vendor renamed, then a log saved");
        }
    }
    // The data rows are checked by comparing the grid after ShowTimeLog with the grid after a full
    // refresh.
    void aChangedLogTakesItsPlace()
    {
        QFETCH(int, sortBy);
        QFETCH(QString, change);
        TimeViews f;
        db::Database &db = f.kv.KVAcctDatabase.db();
        // One more log of client 901 ("Acme" too), on the 5th, and one in April.
        const int l4 = f.timeLog(5, 901, 0, 0, 0.5, 700, "Fax");
        // The April log lies past the Thru date; it is used when a log moves into the range.
        const int april = int(db.insert("TimeLog", ViewFixture::rec({{"EmpId", 900}, {"CltId", 900}, {"JobId", 900},
                                                                      {"LogDate", "2031-04-02"}, {"Descr", "April"},
                                                                      {"NoHoursBilled", 3.0}, {"AmtBilled", 3000},
                                                                      {"BillingCurrencyId", 1},
                                                                      {"BillingExchangeRate", 1.0}})));
        f.kv.TimeLogSettings.SortBy = sortBy;
        f.kv.TimeLogSettings.ShowTaskInfo = true;
        TEnterTimeLogsWithCurrencyForm view(f.kv);
        view.resize(900, 600);
        view.show();
        // Reads are counted from here on; a change put in place must not add to this count.
        const int reads = view.ReadCount();
        const QStringList before = gridTexts(view);
        // The highest row of kind 1, which is the last log shown, whatever totals follow it.
        const auto lastLogRow = [&view] {
            int last = 0;
            for (int r = 1; r < view.RowCount(); ++r)
                if (view.RowKind(r) == 1)
                    last = r;
            return last;
        };
        // Each log shown in turn, as the editors show each one they save,
        // with the writes made since the last one shown (as an editor's
        // save tells them).
        WritesSince writes(db);
        // Calls ShowTimeLog by name, as the editors do, and hands it the span of writes since the
        // previous call.
        const auto show = [&view, &writes](int logId) {
            return QMetaObject::invokeMethod(&view, "ShowTimeLog", Q_ARG(int, logId), Q_ARG(db::WriteSpan, writes.take()));
        };
        // Deletes each March log and shows each deletion in turn, so the view must empty one row
        // at a time down to its 100 padding rows.
        const auto deleteEvery = [&] {
            const QList<int> ids{f.l1, f.l2, f.l3, l4};
            for (const int logId : ids) {
                db.exec("DELETE FROM TimeLog WHERE ID = ?", {logId});
                QVERIFY(show(logId));
            }
            QCOMPARE(view.RowCount(), 100);
        };
        int id = 0;
        // Each change writes to TimeLog and sets id to the log an editor would show. The comma
        // operator keeps the assignment and the write in one statement. Rows that pick a log from
        // the grid read its id before the write.
        if (change == "new log in a group")
            id = f.timeLog(2, 900, 900, 900, 1.25, 1500, "Review");
        else if (change == "new log, a group of its own")
            id = int(db.insert("TimeLog", ViewFixture::rec({{"EmpId", 1}, {"CltId", 902}, {"JobId", 0},
                                                            {"LogDate", "2031-03-04"}, {"Descr", "Other"},
                                                            {"NoHoursBilled", 2.0}, {"AmtBilled", 2500},
                                                            {"BillingCurrencyId", 1}, {"BillingExchangeRate", 1.0}})));
        else if (change == "new log outside the dates")
            id = f.timeLog(1, 900, 900, 900, 1.0, 100, "Late");
        else if (change == "hours changed")
            id = f.l2, db.exec("UPDATE TimeLog SET NoHoursBilled = 4.5, AmtBilled = 4500 WHERE ID = ?", {id});
        else if (change == "client changed")
            id = f.l1, db.exec("UPDATE TimeLog SET CltId = 901, JobId = 0 WHERE ID = ?", {id});
        else if (change == "moved outside the dates")
            id = f.l1, db.exec("UPDATE TimeLog SET LogDate = '2031-04-01' WHERE ID = ?", {id});
        else if (change == "moved into the dates")
            id = april, db.exec("UPDATE TimeLog SET LogDate = '2031-03-02' WHERE ID = ?", {id});
        else if (change == "deleted")
            id = f.l2, db.exec("DELETE FROM TimeLog WHERE ID = ?", {id});
        else if (change == "deleted, the last of its group")
            id = l4, db.exec("DELETE FROM TimeLog WHERE ID = ?", {id}), db.exec("DELETE FROM TimeLog WHERE ID = ?", {f.l2});
        else if (change == "employee changed")
            id = f.l3, db.exec("UPDATE TimeLog SET EmpId = 1 WHERE ID = ?", {id});
        else if (change == "hours changed to a third")
            id = f.l2, db.exec("UPDATE TimeLog SET NoHoursBilled = ?, AmtBilled = 3333 WHERE ID = ?", {1.0 / 3, id});
        else if (change == "the first row deleted")
            id = view.RowId(1), db.exec("DELETE FROM TimeLog WHERE ID = ?", {id});
        else if (change == "the last row deleted")
            id = view.RowId(lastLogRow()), db.exec("DELETE FROM TimeLog WHERE ID = ?", {id});
        else if (change == "the first row moved to the month's end")
            id = view.RowId(1), db.exec("UPDATE TimeLog SET LogDate = '2031-03-31' WHERE ID = ?", {id});
        else if (change == "every log deleted")
            deleteEvery();
        else if (change == "a log into an emptied view")
            deleteEvery(), id = f.timeLog(9, 901, 0, 0, 1.5, 1500, "Again");
        else if (change == "totals too large, and back")
            id = f.timeLog(6, 900, 900, 900, 1.0, Q_INT64_C(9223372036854770000), "Huge");
        // Four changes write something else first and then save l2; only a vendor rename from
        // another connection leaves the view free to skip a read.
        const bool wroteFirst = change.endsWith("then a log saved");
        const bool readsAgain = wroteFirst && !change.contains("vendor");
        if (wroteFirst) {
            if (change.contains("vendor")) {
                // A second connection to the same company folder, standing in for another program
                // that writes the same data.
                db::FolderDatabase other(datafiles::companyDataFileName());
                other.openFolder(f.kv.KVAcctDatabase.folder());
                QCOMPARE(other.db().exec("UPDATE Vendors SET VenName = 'Paper Works' WHERE ID = 900"), 1);
            } else if (change.startsWith("client renamed"))
                db.exec("UPDATE Clients SET CltName = 'Zenith' WHERE ID = 900");
            else if (change.startsWith("employee renamed"))
                db.exec("UPDATE Employee SET EmpName = 'Able Zed', Initials = 'AZ' WHERE ID = 900");
            else {
                // Another program's new log for client 901 on day 4: the view did not read it, so
                // it cannot put l2 in place among rows it does not hold.
                db::FolderDatabase other(datafiles::companyDataFileName());
                other.openFolder(f.kv.KVAcctDatabase.folder());
                other.db().insert("TimeLog", ViewFixture::rec({{"EmpId", 1}, {"CltId", 901}, {"JobId", 0},
                                                               {"LogDate", "2031-03-04"}, {"Descr", "Theirs"},
                                                               {"NoHoursBilled", 4.0}, {"AmtBilled", 3800},
                                                               {"BillingCurrencyId", 1},
                                                               {"BillingExchangeRate", 1.0}}));
            }
            // The save's own writes, as the editor tells them.
            writes.take();
            // The save itself: l2 becomes 2.5 hours and raw 2500.
            id = f.l2, db.exec("UPDATE TimeLog SET NoHoursBilled = 2.5, AmtBilled = 2500 WHERE ID = ?", {id});
        }
        // The log was written on day 1 and is now moved to the day before the month, so the view
        // must leave every row as it was.
        if (change == "new log outside the dates")
            db.exec("UPDATE TimeLog SET LogDate = '2031-02-28' WHERE ID = ?", {id});
        // id stays 0 only when every log was deleted, since deleteEvery has already shown each
        // deletion.
        if (id > 0)
            QVERIFY(show(id));
        // l4 and l2 were both deleted, emptying client 901's group; each is shown in turn, as two
        // saves would.
        if (change == "deleted, the last of its group")
            QVERIFY(show(f.l2));
        // Only the three renames by this program and the other program's new log may cost one
        // read.
        QCOMPARE(view.ReadCount(), readsAgain ? reads + 1 : reads);
        const QStringList shown = gridTexts(view);
        // Printed before the refresh below, so the printout of the view as updated in place can be
        // compared with the printout after a full read.
        const QStringList printed = wroteFirst ? printedTexts(view, sortBy) : QStringList();
        if (change == "new log outside the dates")
            QCOMPARE(shown, before);
        else
            QVERIFY(shown != before);
        if (change == "totals too large, and back") {
            // The rows are all there; the totals that cannot be held say so.
            QCOMPARE(view.CellText(view.RowCount() - 1, view.AmountCol()), QString("too large"));
            // Exactly one row names the huge log, so it was put in place once and not dropped.
            QVERIFY(shown.filter("Huge").size() == 1);
        }
        // The main check: a refresh must give the same grid, cell for cell, as the updates made in
        // place.
        view.RefreshTimeLogs();
        QCOMPARE(shown, gridTexts(view));
        if (wroteFirst) {
            QVERIFY(!printed.isEmpty());
            QCOMPARE(printed, printedTexts(view, sortBy));
        }
        // A raw amount near the qint64 maximum cannot be summed with the other amounts; once it is
        // deleted, the grid must read as it did before any change.
        if (change == "totals too large, and back") {
            db.exec("DELETE FROM TimeLog WHERE ID = ?", {id});
            QVERIFY(show(id));
            QCOMPARE(gridTexts(view), before);
        }
    }

    // The same among more logs than a table moves its columns for (a row
    // put in its place is then stored apart from the order the rows go
    // in), with the view showing whole groups of thousands.
    void aChangedLogAmongManyTakesItsPlace_data()
    {
        QTest::addColumn<int>("sortBy");
        // Orders 0, 3 and 7 each run with the 17000 extra logs.
        for (const int sortBy : {0, 3, 7})
            QTest::addRow("order %d", sortBy) << sortBy;
    }
    void aChangedLogAmongManyTakesItsPlace()
    {
        QFETCH(int, sortBy);
        TimeViews f;
        db::Database &db = f.kv.KVAcctDatabase.db();
        // Makes 17000 logs. Every third belongs to employee 1, the rest to employee 900. Even i is
        // client 900 with project 900, odd i is client 901 with no project. The date is the 10th,
        // 11th or 12th by i mod 5, with 0.25 × (i mod 7) hours and raw 100 × (i mod 13).
        db.exec("WITH RECURSIVE n(i) AS (SELECT 1 UNION ALL SELECT i + 1 FROM n WHERE i < 17000) "
                "INSERT INTO TimeLog (EmpId, CltId, JobId, TaskId, LogDate, Descr, NoHoursBilled, AmtBilled, "
                "NonHourly, Billed, BillingCurrencyId, BillingExchangeRate) "
                "SELECT CASE WHEN i % 3 = 0 THEN 1 ELSE 900 END, CASE WHEN i % 2 = 0 THEN 900 ELSE 901 END, "
                "CASE WHEN i % 2 = 0 THEN 900 ELSE 0 END, 0, "
                "CASE WHEN i % 5 = 0 THEN '2031-03-10' WHEN i % 5 = 1 THEN '2031-03-11' ELSE '2031-03-12' END, "
                "'Log ' || i, 0.25 * (i % 7), 100 * (i % 13), 0, 0, 1, 1.0 FROM n");
        f.kv.TimeLogSettings.SortBy = sortBy;
        TEnterTimeLogsWithCurrencyForm view(f.kv);
        view.resize(900, 600);
        view.show();
        const int reads = view.ReadCount();
        WritesSince writes(db);
        // Each show must be handled in place: the read count stays at the one made when the view
        // opened.
        const auto show = [&](int id) {
            QVERIFY(QMetaObject::invokeMethod(&view, "ShowTimeLog", Q_ARG(int, id), Q_ARG(db::WriteSpan, writes.take())));
            QCOMPARE(view.ReadCount(), reads);
        };
        // New among many, moved to another group, changed where it stands,
        // deleted; then the first of them all.
        const int added = f.timeLog(11, 900, 900, 0, 1.75, 1750, "Added");
        show(added);
        // Moves the same log to employee 1, client 901, no project and the 12th, which puts it in
        // another group.
        db.exec("UPDATE TimeLog SET EmpId = 1, CltId = 901, JobId = 0, LogDate = '2031-03-12' WHERE ID = ?", {added});
        show(added);
        db.exec("UPDATE TimeLog SET NoHoursBilled = 3.5, AmtBilled = 3500 WHERE ID = ?", {added});
        show(added);
        // Starts halfway down and walks to the next row of kind 1, so a log from the middle of the
        // list is deleted, not a total.
        int middleRow = view.RowCount() / 2;
        while (view.RowKind(middleRow) != 1)
            ++middleRow;
        const int middle = view.RowId(middleRow);
        db.exec("DELETE FROM TimeLog WHERE ID = ?", {middle});
        show(middle);
        // The first log is moved to the 31st, the end of the range, so it goes from one end of the
        // list to the other.
        const int first = view.RowId(1);
        db.exec("UPDATE TimeLog SET LogDate = '2031-03-31' WHERE ID = ?", {first});
        show(first);
        const QStringList shown = gridTexts(view);
        // After three shows, the added log stands in exactly one row.
        QVERIFY(shown.filter("Added").size() == 1);
        view.RefreshTimeLogs();
        QCOMPARE(shown, gridTexts(view));
    }

    void sortChangeIsRemembered()
    {
        TimeViews f;
        TEnterTimeLogs800Form view(f.kv);
        view.SortByComboBox->setCurrentIndex(7);
        // setCurrentIndex alone does not emit activated, which Qt sends only for a user's choice,
        // so the signal is raised by hand.
        emit view.SortByComboBox->activated(7);
        QCOMPARE(f.kv.TimeLogSettings.SortBy, 7);
        // Under order 7 each of the three logs forms a group of its own, with its subtotal, then
        // the final totals.
        QCOMPARE(rowKinds(view), (QVector<int>{1, 2, 2, 1, 2, 2, 1, 2, 2, 2}));
    }

    void deleteAsksAndRefusesBilled_data()
    {
        QTest::addColumn<bool>("billed");
        QTest::addColumn<int>("answer");
        QTest::addColumn<QString>("said");
        QTest::addColumn<bool>("deleted");
        // An unbilled log asks first, and the answer decides; a billed one is refused with a
        // warning even when the queued answer is Yes.
        QTest::newRow("yes") << false << int(QMessageBox::Yes) << "Confirm: Delete \"Call\"?" << true;
        QTest::newRow("no") << false << int(QMessageBox::No) << "Confirm: Delete \"Call\"?" << false;
        QTest::newRow("billed") << true << int(QMessageBox::Yes) << "Warning: This Time Log has been BILLED." << false;
    }
    void deleteAsksAndRefusesBilled()
    {
        QFETCH(bool, billed);
        QFETCH(int, answer);
        QFETCH(QString, said);
        QFETCH(bool, deleted);
        TimeViews f;
        // Sets only l2's Billed flag, which the view reads on the refresh below.
        f.kv.KVAcctDatabase.db().exec("UPDATE TimeLog SET Billed = ? WHERE ID = ?", {billed, f.l2});
        f.kv.TimeLogSettings.SortBy = 7;
        TEnterTimeLogs800Form view(f.kv);
        view.RefreshTimeLogs();
        ScriptedMessages box;
        box.queue(QMessageBox::StandardButton(answer));
        // Under order 7, row 2 is l1's subtotal, so Delete there shows no box at all.
        view.SelectRow(2); // a subtotal row: nothing happens
        QTest::keyClick(view.DataGrid, Qt::Key_Delete);
        QCOMPARE(box.count(), 0);
        // Row 4 is l2, "Call", the first row of the second group.
        view.SelectRow(4);
        QTest::keyClick(view.DataGrid, Qt::Key_Delete);
        QCOMPARE(box.count(), 1);
        QCOMPARE(box.last().title + ": " + box.last().text, said);
        // The question defaults to No, so pressing Return in the box does not delete.
        if (!billed)
            QCOMPARE(box.last().defaultButton, QMessageBox::No);
        const bool gone = !f.kv.KVAcctDatabase.db().queryOne("SELECT ID FROM TimeLog WHERE ID = ?", {f.l2});
        QCOMPARE(gone, deleted);
        // After a delete, the grid shows two logs; otherwise it still shows all three.
        QCOMPARE(rowKinds(view).count(1), deleted ? 2 : 3);
    }

    // Another user bills the log after the list was read, or has it open in
    // the editor: the delete is refused saying which, and the log stays.
    void deleteRefusedForWhatAnotherUserDoes_data()
    {
        // True means the other user has the log open in an editor; false means the other user
        // billed it after the view was read.
        QTest::addColumn<bool>("openElsewhere"); // else billed
        QTest::addColumn<QString>("refusal");
        QTest::newRow("billed meanwhile") << false << "Warning: This Time Log has been BILLED.";
        QTest::newRow("open in another user's editor")
            << true
            << "Warning: This Time Log is being edited by another user and cannot be deleted now.\r\n"
               "Please try again once it has been closed.";
    }
    void deleteRefusedForWhatAnotherUserDoes()
    {
        QFETCH(bool, openElsewhere);
        QFETCH(QString, refusal);
        TimeViews f;
        f.kv.TimeLogSettings.SortBy = 7;
        TEnterTimeLogs800Form view(f.kv);
        view.RefreshTimeLogs();
        // The other user's own connection to the company.
        db::FolderDatabase other{datafiles::companyDataFileName()};
        other.openFolder(f.kv.KVAcctDatabase.folder());
        // A data module on that connection; editTimeLog holds l2 open for editing until
        // cancelTimeLog.
        TTimeDM otherEditor(other, AcctContext());
        if (openElsewhere)
            QVERIFY(otherEditor.editTimeLog(f.l2));
        else
            other.db().exec("UPDATE TimeLog SET Billed = 1 WHERE ID = ?", {f.l2});
        const auto stillThere = [&] {
            return bool(f.kv.KVAcctDatabase.db().queryOne("SELECT ID FROM TimeLog WHERE ID = ?", {f.l2}));
        };
        ScriptedMessages box;
        box.queue(QMessageBox::Yes);
        view.SelectRow(4);
        QTest::keyClick(view.DataGrid, Qt::Key_Delete);
        // Two boxes: the question, answered Yes, and then the refusal, so the state is checked
        // again after the answer.
        QCOMPARE(box.count(), 2);
        QCOMPARE(box.shown().first().text, QString("Delete \"Call\"?"));
        QCOMPARE(box.last().title + ": " + box.last().text, refusal);
        QVERIFY(stillThere());
        QCOMPARE(rowKinds(view).count(1), 3);

        // The list is read again: a billed log is refused before the
        // question; once the editor is closed, the log goes.
        otherEditor.cancelTimeLog();
        // Only the open-log case reaches the question again, so only it needs another Yes queued.
        if (openElsewhere)
            box.queue(QMessageBox::Yes);
        view.SelectRow(4);
        QTest::keyClick(view.DataGrid, Qt::Key_Delete);
        // One more box either way: the question that leads to the delete, or the billed warning,
        // which now comes before any question.
        QCOMPARE(box.count(), 3);
        if (openElsewhere) {
            QVERIFY(!stillThere());
        } else {
            QCOMPARE(box.last().title + ": " + box.last().text, refusal);
            QVERIFY(stillThere());
        }
    }

    void newAndEditOpenTheEditorAndKeepTheRow()
    {
        TimeViews f;
        f.kv.TimeLogSettings.SortBy = 7;
        f.kv.TimeLogSettings.EmpId = 900;
        ScopedScreen editor("TEditBillingTimeForm", [] { return new FakeEditor; });
        FakeEditor::calls.clear();
        TEnterTimeLogs800Form view(f.kv);
        view.show();
        view.RefreshTimeLogs();
        view.SelectRow(4);
        // Insert starts a new log for the filtered employee on the Thru date, and the cursor stays
        // on row 4.
        QTest::keyClick(view.DataGrid, Qt::Key_Insert);
        QCOMPARE(view.SelectedRow(), 4);
        // Row 5 is a subtotal, so Return there asks nothing of the editor.
        view.SelectRow(5); // the subtotal: no edit
        QTest::keyClick(view.DataGrid, Qt::Key_Return);
        view.SelectRow(4);
        QVERIFY(clicks::clickAnchor(view.AdvPanel1, "edit"));
        // Only the Insert and the edit link reached the editor, in that order; the Return on the
        // subtotal added nothing.
        QCOMPARE(FakeEditor::calls, (QStringList{"new 900 2031-03-31", QString("edit %1 Call").arg(f.l2)}));
        QCOMPARE(view.SelectedRow(), 4);
    }

    // A log saved out of the view's dates takes its row with it: the cursor
    // goes to the nearest log, so Return opens a log again, never a total.
    void aLogSavedOutOfTheViewLeavesTheCursorOnALog_data()
    {
        QTest::addColumn<int>("sortBy");
        QTest::newRow("by date") << 0;
        // Orders 0 and 7 both place a total row right after the log that is moved.
        QTest::newRow("by client / project / employee") << 7;
    }
    void aLogSavedOutOfTheViewLeavesTheCursorOnALog()
    {
        QFETCH(int, sortBy);
        TimeViews f;
        f.kv.TimeLogSettings.SortBy = sortBy;
        // The MovingEditor writes through the view's own database, so the move is seen when the
        // view shows the log again.
        MovingEditor::database = &f.kv.KVAcctDatabase.db();
        MovingEditor::edited.clear();
        ScopedScreen editor("TEditBillingTimeForm", [] { return new MovingEditor; });
        TEnterTimeLogs800Form view(f.kv);
        view.show();
        QVERIFY(clicks::activate(&view));
        // The last log of a group: a total row comes up under the cursor.
        int row = 0;
        // Finds the first log whose next row is not a log, so that removing it would leave a total
        // under the cursor.
        for (int r = 1; r + 1 < view.RowCount() && !row; ++r)
            if (view.RowKind(r) == 1 && view.RowKind(r + 1) != 1)
                row = r;
        QVERIFY(row > 0);
        const int moved = view.RowId(row);
        // Clicks into the grid, then uses at most ten arrow keys to reach the row, so focus is on
        // the grid as a user's would be.
        QVERIFY(clicks::clickCell(view.DataGrid, row - 1, 1));
        for (int i = 0; i < 10 && view.SelectedRow() != row; ++i)
            QTest::keyClick(view.DataGrid, view.SelectedRow() < row ? Qt::Key_Down : Qt::Key_Up);
        QCOMPARE(view.SelectedRow(), row);
        QCOMPARE(clicks::focused(), view.DataGrid);
        // Return opens the editor, which moves the log out of the range as it saves.
        QTest::keyClick(view.DataGrid, Qt::Key_Return);
        QCOMPARE(MovingEditor::edited, QList<int>{moved});
        const int now = view.SelectedRow();
        // The cursor lands on a log other than the moved one, no more than one row from where it
        // was.
        QCOMPARE(view.RowKind(now), 1);
        QVERIFY(view.RowId(now) != moved);
        QVERIFY(qAbs(now - row) <= 1);
        const int next = view.RowId(now);
        // A second Return must open the log now under the cursor, which shows the cursor really
        // stands on a log.
        QTest::keyClick(view.DataGrid, Qt::Key_Return);
        QCOMPARE(MovingEditor::edited, (QList<int>{moved, next}));
    }

    void editorsReloadThroughTheInvokable()
    {
        TimeViews f;
        TEnterTimeLogs800Form view(f.kv);
        view.RefreshTimeLogs();
        // Day 5 falls within the range, so a read has four logs to show.
        f.timeLog(5, 900, 900, 0, 1.0, 100, "Later");
        // Called by name, as the editors call it after a save, which reads the logs again.
        QVERIFY(QMetaObject::invokeMethod(&view, "RefreshTimeLogs"));
        QCOMPARE(rowKinds(view).count(1), 4);
    }

    void exportGivesTheNumericColumns()
    {
        TimeViews f;
        TEnterTimeLogs800Form view(f.kv);
        view.show();
        view.RefreshTimeLogs();
        QVector<int> numeric;
        QString title;
        // Records what the export dialog was given and closes it without exporting.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *e = qobject_cast<TExportGridsForm *>(d);
            numeric = e->ExportDM().NumericColumns();
            title = e->windowTitle();
            return int(QDialog::Rejected);
        });
        QVERIFY(clicks::clickAnchor(view.AdvPanel1, "export"));
        QCOMPARE(runner.count(), 1);
        // The columns 5, 6 and 7 are handed to the export as numeric.
        QCOMPARE(numeric, (QVector<int>{5, 6, 7}));
    }

    void exportGivesNumbersWhateverTheCurrencyTemplate()
    {
        // The company's currency shows amounts as "828.00 €": the workbook
        // and the comma-separated file still get numbers an accountant can
        // add up, with the currency in the heading.
        TimeViews f;
        // Raw 15000000 is 1500.00, large enough for any thousands separator to show.
        f.timeLog(4, 900, 900, 900, 15.0, 15000000, "Large");
        // The % in the symbol stands for the amount, so amounts show as the number followed by the
        // euro sign.
        f.kv.KVAcctDatabase.db().exec("UPDATE Currency SET CurrencySymbol = ? WHERE ID = 1", {QString::fromUtf8("% €")});
        // Stored, as the company's settings are read from its data.
        f.kv.KVAcctDatabase.db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
        f.kv.MultiCurrencyFlag = true;
        f.kv.ReadBaseCurrency();
        f.kv.LoadCurrencyMem();
        TEnterTimeLogsWithCurrencyForm view(f.kv);
        view.show();
        view.RefreshTimeLogs();
        QCOMPARE(view.CellText(1, view.AmountCol()), regional("0.10") + QString::fromUtf8(" €"));
        for (const auto type : {TExportGridsForm::ftExcel, TExportGridsForm::ftCsv}) {
            const bool workbook = type == TExportGridsForm::ftExcel;
            int column = -1;
            const QJsonArray rows = exportedRows(view, type, f.env.path(workbook ? "logs.xlsx" : "logs.csv"),
                                                 QString::fromUtf8("Amount (€)"), &column);
            QVERIFY(!rows.isEmpty());
            QVERIFY2(column >= 0, qPrintable(QJsonDocument(rows.first().toArray()).toJson()));
            QStringList amounts;
            for (int r = 1; r < rows.size(); ++r) {
                const QJsonValue cell = rows[r].toArray()[column];
                if (!workbook) {
                    if (!cell.toString().isEmpty())
                        amounts << cell.toString();
                } else if (!cell.toArray()[1].isNull()) {
                    QCOMPARE(cell.toArray()[0].toString(), QString("n"));
                    amounts << QString::number(cell.toArray()[1].toDouble(), 'f', 2);
                }
            }
            // The file of text writes them with the region's decimal separator.
            const auto number = [&](const char *c) { return workbook ? QString(c) : regional(c); };
            QVERIFY2(amounts.contains(number("1500.00")) && amounts.contains(number("0.10")),
                     qPrintable(amounts.join(' ')));
        }
    }

    void narrowViewAddsOneCurrency_data()
    {
        QTest::addColumn<bool>("openedBefore");
        QTest::newRow("opened in a multi-currency company") << false;
        // Opened while the company had one currency; the second and third
        // came, and the company turned multi-currency, while it stayed open.
        QTest::newRow("open while the currencies came") << true;
    }
    void narrowViewAddsOneCurrency()
    {
        QFETCH(bool, openedBefore);
        TimeViews f;
        db::Database &db = f.kv.KVAcctDatabase.db();
        // Held by pointer so that the narrow view can be opened either before or after the
        // currencies change.
        std::unique_ptr<TEnterTimeLogs800Form> narrow;
        if (openedBefore) {
            narrow = std::make_unique<TEnterTimeLogs800Form>(f.kv);
            narrow->show();
        }
        // The base currency now writes "Fr." before the amount.
        db.exec("UPDATE Currency SET CurrencySymbol = ? WHERE ID = 1", {QString("Fr.%")});
        // Euro at rate 1.5 and pound at rate 1.1 are added, neither one the base currency.
        db.insert("Currency", ViewFixture::rec({{"ID", 2}, {"Descr", "Euro"}, {"Symbol", "EUR"}, {"ExchangeRate", 1.5},
                                                 {"CurrencySymbol", "EUR%"}, {"BaseCurrencyFlag", false}}));
        db.insert("Currency", ViewFixture::rec({{"ID", 3}, {"Descr", "Pound"}, {"Symbol", "GBP"}, {"ExchangeRate", 1.1},
                                                 {"CurrencySymbol", "GBP"}, {"BaseCurrencyFlag", false}}));
        // 350.00 EUR is 525.00 and 100.00 GBP 110.00 in the local currency.
        db.exec("UPDATE TimeLog SET BillingCurrencyId = 2, BillingExchangeRate = 1.5 WHERE ID = ?",
                {f.timeLog(5, 900, 900, 0, 1.0, 3500000, "Euro work")});
        db.exec("UPDATE TimeLog SET BillingCurrencyId = 3, BillingExchangeRate = 1.1 WHERE ID = ?",
                {f.timeLog(6, 900, 900, 0, 1.0, 1000000, "Pound work")});
        // Stored, as the company's settings are read from its data.
        f.kv.KVAcctDatabase.db().exec("UPDATE Defaults SET MultiCurrencyFlag = 1");
        f.kv.MultiCurrencyFlag = true;
        f.kv.ReadBaseCurrency();
        f.kv.LoadCurrencyMem();
        if (!openedBefore) {
            narrow = std::make_unique<TEnterTimeLogs800Form>(f.kv);
            narrow->show();
        }
        // The narrow view's refresh link makes it read with the currencies now loaded, whether it
        // was open before or not.
        QVERIFY(clicks::clickAnchor(narrow->AdvPanel1, "refresh"));
        TEnterTimeLogsWithCurrencyForm wide(f.kv);
        wide.show();
        wide.RefreshTimeLogs();
        // 0.10 + 0.20 + 5.00 local, 525.00 and 110.00 converted.
        const QStringList expected{"5.00 Fr.640.30", "5.00 Fr.640.30"};
        QCOMPARE(totalTexts(*narrow), regionalFigures(expected));
        QCOMPARE(totalTexts(wide), regionalFigures(expected));
        QCOMPARE(narrow->CellText(4, narrow->AmountCol()), regionalFigures("Fr.525.00"));

        // The export gives the same one-currency amounts as numbers, the
        // total exactly as shown.
        const QString file = f.env.path("narrow.xlsx");
        // No file type is picked, and the file is read back as a workbook.
        ui::ScopedModalRunner runner([&](QDialog *d) {
            auto *e = qobject_cast<TExportGridsForm *>(d);
            e->runSaveDialog = [&](const TSaveFileRequest &) { return file; };
            [&] { QVERIFY(clicks::click(e->findChild<QPushButton *>("SaveBtn"))); }();
            return e->result();
        });
        QVERIFY(clicks::clickAnchor(narrow->AdvPanel1, "export"));
        const QJsonArray rows = readback::workbookRows(file);
        qsizetype column = -1;
        // Matches the heading cell as a string typed "s" holding "Amount (Fr.)".
        for (qsizetype i = 0; i < rows.first().toArray().size(); ++i)
            if (rows.first().toArray()[i].toArray() == QJsonArray{"s", "Amount (Fr.)"})
                column = i;
        QVERIFY2(column >= 0, QJsonDocument(rows.first().toArray()).toJson().constData());
        QJsonArray amounts;
        for (int r = 1; r < rows.size(); ++r)
            amounts << rows[r].toArray()[column];
        // The column row by row: the five log amounts in local currency, then 640.3, a 0, and
        // 640.3 again, each typed as a number.
        const QJsonArray shown = QJsonDocument::fromJson(R"([["n", 0.1], ["n", 0.2], ["n", 5], ["n", 525], ["n", 110],
            ["n", 640.3], ["n", 0], ["n", 640.3]])").array();
        QCOMPARE(amounts, shown);
    }

    void printWithoutItsReportSaysSo()
    {
        TimeViews f;
        TEnterTimeLogs800Form view(f.kv);
        view.show();
        ScriptedMessages box;
        // No report screen is registered here, so the print link only shows the message.
        QVERIFY(clicks::clickAnchor(view.AdvPanel1, "print"));
        QCOMPARE(box.last().text, QString("\"Print\" is not available yet."));
    }

    void printOpensTheReportOfItsSortOrder()
    {
        TimeViews f;
        TEnterTimeLogs800Form view(f.kv);
        view.show();
        // The report for the default order is registered, so printing goes through without a
        // message and captures one report.
        const ScopedScreen report("TTimeLogsByEmployeeDateRptForm",
                                  [] { return new TTimeLogsByEmployeeDateRptForm; });
        ScriptedMessages box;
        TCaptureSink sink;
        QVERIFY(clicks::clickAnchor(view.AdvPanel1, "print"));
        QCOMPARE(box.count(), 0);
        QCOMPARE(sink.reports.size(), 1);
        QVERIFY(sink.reports[0].pageCount >= 1);
    }

    void hintsShowOnlyInTheGrid()
    {
        TimeViews f;
        // Hints are turned on, but the panel's hints follow the focus, not just this setting.
        f.kv.Hints = true;
        TEnterTimeLogsWithCurrencyForm view(f.kv);
        QCOMPARE(view.AdvPanel1AnchorHint("filter"), QString());
        // Focus on the grid brings the key hints for the filter and edit links; print has no hint
        // even then.
        QFocusEvent in(QEvent::FocusIn, Qt::TabFocusReason);
        QCoreApplication::sendEvent(view.DataGrid, &in);
        QCOMPARE(view.AdvPanel1AnchorHint("filter"), QString("Or, press the \"F5\" key"));
        QCOMPARE(view.AdvPanel1AnchorHint("edit"),
                 QString("Or, press the \"F4\" key.\r\nOr. \"Double Click\" on the line you wish to edit."));
        QCOMPARE(view.AdvPanel1AnchorHint("print"), QString());
    }
};

// Runs every private slot of TestTimeLogViews, using the data rows of each _data slot.
QTEST_MAIN(TestTimeLogViews)
#include "tst_timelogviews.moc"
