/*
 * Drives the client, employee and daily recap forms on the sample company, comparing grid cells
 * and captured printed reports with TCltTimeDM, TEmpTimeDM and direct SQL figures. makeView builds
 * a client or employee view, activate shows it and makes it the active window, and setRange enters
 * dates and moves focus so the view reloads. Tests that switch MultiCurrencyFlag or write their
 * own logs undo this with scope guards, because this class has no per-test cleanup. Some tests
 * write through a second database connection to show which actions read the data again and which
 * keep what is on screen.
 */
#include "SampleCompany.h"
#include "TestEngine.h"
#include "Clicks.h"
#include "RegionTyping.h"
#include "CurrencySteps.h"
#include "ScreenCheck.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "setup/forms/EditCurrencyForm.h"
#include "app/KVAcctUtils.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/print/CaptureSink.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/HelpWindow.h"
#include "views/CltTimeDM.h"
#include "views/EmpTimeDM.h"
#include "views/forms/EmployeeDayRecapViewForm.h"
#include "views/forms/NewViewEmployeeRecapForm.h"
#include "views/forms/ViewClientRecapForm.h"
#include "time/forms/EnterTimeLogsForm.h"

#include <QApplication>
#include <QLabel>
#include <QTableWidget>
#include <QScopeGuard>
#include <QTextDocumentFragment>
#include <QtTest>


// The client and employee recap views and their printed reports on the
// sample company.
class TestRecapForms : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void viewShowsHeadingsRowsAndBoldTotal_data();
    void viewShowsHeadingsRowsAndBoldTotal();
    void multiCurrencyMarksTheBillingsColumns();
    void datesStepAndReload();
    void employeeRecapRefreshRereads();
    void printedRecapHasItsLinesAndTotals_data();
    void printedRecapHasItsLinesAndTotals();
    void printReadsItsRowsAsItsLayoutRuns_data();
    void printReadsItsRowsAsItsLayoutRuns();
    void dailyRecapGroupsAndRefreshRereads();
    void hoursLeaveOutNonHourlyAsTheTimeLogsDo_data();
    void hoursLeaveOutNonHourlyAsTheTimeLogsDo();

private:
    db::Database &db() { return m_kv->KVAcctDatabase.db(); }
    TRecapView *makeView(bool employee)
    {
        // The caller owns the returned view; both forms share the TRecapView interface the tests
        // use.
        if (employee)
            return new TNewViewEmployeeRecapForm(*m_kv);
        return new TViewClientRecapForm(*m_kv);
    }
    static void activate(QWidget *w)
    {
        // The window must be active for setFocus and key clicks to reach the date edits, and the
        // reload depends on focus leaving an edit.
        w->show();
        QApplication::setActiveWindow(w);
        QVERIFY(QTest::qWaitForWindowActive(w));
    }
    static void setRange(TRecapView *view, QDate from, QDate thru)
    {
        view->FromDateEdit->setDate(from);
        view->ThruDateEdit->setDate(thru);
        view->FromDateEdit->setFocus();
        // Returning focus to From also leaves Thru, so a change to either date is taken before the
        // caller reads the grid.
        view->ThruDateEdit->setFocus(); // leaving the From edit reloads
        view->FromDateEdit->setFocus();
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kv;
};

void TestRecapForms::initTestCase()
{
    korvel::initCoreResources();
    registerProgramScreens();
    m_env = std::make_unique<TestEnv>();
    m_kv = std::make_unique<TKVAcctDM>();
    installFirstCompany(*m_kv, true);
}

void TestRecapForms::viewShowsHeadingsRowsAndBoldTotal_data()
{
    QTest::addColumn<bool>("employee");
    QTest::newRow("client") << false;
    QTest::newRow("employee") << true;
}

void TestRecapForms::viewShowsHeadingsRowsAndBoldTotal()
{
    QFETCH(bool, employee);
    std::unique_ptr<TRecapView> view(makeView(employee));
    QCOMPARE(view->windowTitle(), employee ? QString("Employee Recap") : QString("Client Recap"));
    // Each view carries its own help context id: 50000 for employees and 51000 for clients.
    QCOMPARE(ui::helpContext(view.get()), employee ? 50000 : 51000);
    const QDate today = QDate::currentDate();
    // A new view opens on 1 January of the current year through today.
    QCOMPARE(view->FromDateEdit->date(), QDate(today.year(), 1, 1));
    QCOMPARE(view->ThruDateEdit->date(), today);

    activate(view.get());
    setRange(view.get(), QDate(2008, 8, 1), QDate(2008, 12, 31));
    QCOMPARE(view->FromDate(), QDate(2008, 8, 1));
    // Row 0 holds the group headings; Hours spans columns 1 to 3 and Billings spans 4 to 6. Row 1
    // repeats Today, Month, Period under each group.
    QCOMPARE(view->CellText(0, 0), employee ? QString("Employee") : QString("Client"));
    QCOMPARE(view->CellText(0, 1), QString("Hours"));
    QCOMPARE(view->CellText(0, 4), QString("Billings"));
    QCOMPARE(view->DataGrid->columnSpan(0, 1), 3);
    QCOMPARE(view->DataGrid->columnSpan(0, 4), 3);
    for (int c = 1; c <= 6; ++c)
        QCOMPARE(view->CellText(1, c), QStringList({"Today", "Month", "Period"}).at((c - 1) % 3));
    QVERIFY(view->CellIsBold(1, 4));
    // In single currency there is no ** note.
    QVERIFY(!view->CurrencyLbl->isVisible());

    TCltTimeDM clients(*m_kv);
    TEmpTimeDM employees(*m_kv);
    clients.BuildClientRecap(true, QDate(2008, 8, 1), QDate(2008, 12, 31));
    employees.BuildEmployeeRecap(true, QDate(2008, 8, 1), QDate(2008, 12, 31));
    const db::MemTable &expected = employee ? employees.EmpRecapMem : clients.CltRecapMem;
    // Two heading rows plus one per recap line, the TOTAL: line included.
    QCOMPARE(view->RowCount(), expected.count() + 2);
    const int last = view->RowCount() - 1;
    QCOMPARE(view->CellText(last, 0), QString("TOTAL:"));
    // The last grid cell is the period amount of the recap's last row, its TOTAL: line.
    QCOMPARE(view->CellText(last, 6), expected.at(expected.count() - 1).text("AmtYtdStr"));
    for (int c = 0; c < 7; ++c)
        QVERIFY(view->CellIsBold(last, c));
    QVERIFY(!view->CellIsBold(2, 0));
    QCOMPARE(view->CellAlignment(2, 0), Qt::AlignLeft);
    QCOMPARE(view->CellAlignment(2, 3), Qt::AlignRight);
    // Column 3 is the first line's period hours, formatted with the view's mask.
    QCOMPARE(view->CellText(2, 3), FormatRealMask(expected.at(0).real("HoursYtd"), "##,##0.00"));

    // A range without time: only the headings.
    setRange(view.get(), QDate(2031, 1, 1), QDate(2031, 1, 31));
    // No time in the range leaves no line, not even TOTAL:.
    QCOMPARE(view->RowCount(), 2);
}

void TestRecapForms::multiCurrencyMarksTheBillingsColumns()
{
    // The flag is set only while the view is built; the view keeps its marks after it is reset.
    m_kv->MultiCurrencyFlag = true;
    std::unique_ptr<TRecapView> view(makeView(false));
    m_kv->MultiCurrencyFlag = false;
    // Only the Billings sub-headings are marked; Hours columns stay plain.
    QCOMPARE(view->CellText(1, 4), QString("Today**"));
    QCOMPARE(view->CellText(1, 6), QString("Period**"));
    QCOMPARE(view->CellText(1, 1), QString("Today"));
    const TCurrencyRow *base = m_kv->CurrencyMem.find(m_kv->BaseCurrencyId);
    QVERIFY(base);
    QCOMPARE(view->CurrencyLbl->text(), "** Denotes Local Currency (" + base->Descr + ")");
    QVERIFY(!view->CurrencyLbl->isHidden());

    // A description typed with markup in it shows as typed, not as formatting.
    const QString descr = base->Descr;
    const int id = m_kv->BaseCurrencyId;
    // Changes the base currency's description through its edit form; the result reports whether
    // the edit went through.
    const auto setDescr = [&](const QString &text) {
        return currencysteps::editCurrency(*m_kv, id, [&](TEditCurrencyForm &form) {
            clicks::typeInto(form.DescrEdit, text);
        });
    };
    QVERIFY(setDescr("U.S. <b>Dollars</b>"));
    QVERIFY(currencysteps::switchMultiCurrency(*m_kv));
    std::unique_ptr<TRecapView> marked(makeView(false));
    // The guard runs in order: destroy the view, switch multi-currency back, then put the old
    // description back.
    const auto restore = qScopeGuard([&] {
        marked.reset();
        currencysteps::switchMultiCurrency(*m_kv);
        setDescr(descr);
    });
    QVERIFY(m_kv->MultiCurrencyFlag);
    QCOMPARE(marked->CurrencyLbl->text(), QString("** Denotes Local Currency (U.S. <b>Dollars</b>)"));
    // Plain text, so the typed tags show literally instead of turning bold.
    QCOMPARE(marked->CurrencyLbl->textFormat(), Qt::PlainText);
    screencheck::savePicture(marked.get(), "recap-currency-markup");
}

void TestRecapForms::datesStepAndReload()
{
    std::unique_ptr<TRecapView> view(makeView(false));
    activate(view.get());
    // A one-day range, 30 December 2008.
    setRange(view.get(), QDate(2008, 12, 30), QDate(2008, 12, 30));
    const int rows = view->RowCount();
    view->ThruDateEdit->setFocus();
    // Plus and minus step the date by a day: +1 gives the 31st, then -2 gives the 29th.
    QTest::keyClick(view->ThruDateEdit, Qt::Key_Plus, Qt::NoModifier);
    QCOMPARE(view->ThruDateEdit->date(), QDate(2008, 12, 31));
    QTest::keyClick(view->ThruDateEdit, Qt::Key_Minus, Qt::NoModifier);
    QTest::keyClick(view->ThruDateEdit, Qt::Key_Minus, Qt::NoModifier);
    QCOMPARE(view->ThruDateEdit->date(), QDate(2008, 12, 29));
    QCOMPARE(view->RowCount(), rows); // no reload until the edit is left
    // Leaving Thru reloads; the 29th is before From (the 30th), so only the headings remain.
    view->FromDateEdit->setFocus();
    QCOMPARE(view->ThruDate(), QDate(2008, 12, 29));
    QCOMPARE(view->RowCount(), 2); // Thru before From: headings only
}

// Time logged meanwhile through another connection shows after "Refresh",
// with the dates unchanged; not after a date is entered as it was.
void TestRecapForms::employeeRecapRefreshRereads()
{
    std::unique_ptr<TRecapView> view(makeView(true));
    activate(view.get());
    setRange(view.get(), QDate(2008, 12, 1), QDate(2008, 12, 31));
    // The index of the TOTAL: row, which the added log will not move since employee 1 already has
    // a line.
    const int last = view->RowCount() - 1;
    TEmpTimeDM dm(*m_kv);
    dm.BuildEmployeeRecap(true, QDate(2008, 12, 1), QDate(2008, 12, 31));
    const Money before = dm.EmpRecapTotalMem.at(0).money("AmtYtd");
    QCOMPARE(view->CellText(last, 6), FormatAmount(QString(), before));
    {
        // The other connection goes out of scope before the view reads again.
        auto other = testengine::openDatabase(db().fileName());
        // Raw 990000 is 99.00, an amount used later to find and delete this row.
        other->exec("INSERT INTO TimeLog (EmpId, CltId, LogDate, NoHoursBilled, AmtBilled, BillingCurrencyId, "
                    "BillingExchangeRate) VALUES (1, 1, '2008-12-31', 1.5, 990000, 1, 1.0)");
    }
    // A date clicked into and left as it was reads again: another program
    // wrote a log since the read.
    QTest::mouseClick(view->FromDateEdit, Qt::LeftButton, {}, view->FromDateEdit->rect().center());
    QVERIFY(view->FromDateEdit->hasFocus());
    clicks::tab();
    // The total grows by exactly the 99.00 written through the other connection.
    QCOMPARE(view->CellText(last, 6), FormatAmount(QString(), before + Money::fromUnits(99)));
    QVERIFY(clicks::clickAnchor(view->AdvPanel1, "refresh"));
    // The row is deleted after the refresh, so the grid shows what the refresh read.
    db().exec("DELETE FROM TimeLog WHERE AmtBilled = 990000");
    QCOMPARE(view->RowCount(), last + 1);
    QCOMPARE(view->CellText(last, 6), FormatAmount(QString(), before + Money::fromUnits(99)));
    // The log is dated 31 December, the thru date, so it also shows in the total's Today billing.
    QCOMPARE(view->CellText(last, 4), FormatAmount(QString(), dm.EmpRecapTotalMem.at(0).money("AmtToday")
                                                                   + Money::fromUnits(99)));
}

void TestRecapForms::printedRecapHasItsLinesAndTotals_data()
{
    QTest::addColumn<bool>("employee");
    QTest::newRow("client") << false;
    QTest::newRow("employee") << true;
}

void TestRecapForms::printedRecapHasItsLinesAndTotals()
{
    QFETCH(bool, employee);
    std::unique_ptr<TRecapView> view(makeView(employee));
    activate(view.get());
    setRange(view.get(), QDate(2008, 8, 1), QDate(2008, 12, 31));
    // Collects the printed report's pages and texts instead of sending them to a printer.
    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(view->AdvPanel1, "print"));
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    QCOMPARE(r.style, TPreviewStyle::Designer);
    QStringList texts;
    for (int p = 1; p <= r.pageCount; ++p)
        texts += r.texts(p);
    // The heading carries the company name in capitals.
    QVERIFY(texts.contains(m_kv->CoName.toUpper()));
    QVERIFY(texts.contains(employee ? "EMPLOYEE RECAP" : "CLIENT RECAP"));
    QVERIFY(texts.contains(regionalDates("From: 01-Aug-2008 Thru: 31-Dec-2008")));
    QVERIFY(texts.contains(employee ? "Employee" : "Client"));
    // The amount heading is marked ** even with multi-currency off.
    QVERIFY(texts.contains("Amount **")); // the base currency is known
    QVERIFY(texts.contains("Report Totals:"));
    // The printout has its own Report Totals: line and not the grid's TOTAL: label.
    QVERIFY(!texts.contains("TOTAL:"));
    // Every name line between the two heading rows and the TOTAL: row is printed.
    for (int row = 2; row < view->RowCount() - 1; ++row)
        QVERIFY2(texts.contains(view->CellText(row, 0)), qPrintable(view->CellText(row, 0)));
    const QString grandTotal = view->CellText(view->RowCount() - 1, 6);
    // The grand total appears once, in the summary, so no per-line amount happens to equal it.
    QCOMPARE(texts.count(grandTotal), 1); // in the summary only
    QVERIFY(texts.filter("** Denotes Local Currency (").size() == 1);
}

void TestRecapForms::printReadsItsRowsAsItsLayoutRuns_data()
{
    QTest::addColumn<bool>("employee");
    QTest::newRow("client") << false;
    QTest::newRow("employee") << true;
}

// Years of work printed: the layout (its hourglass, the windows painting,
// its Cancel) begins before the rows are read, and hears from the reading
// many times before its first page is done.
void TestRecapForms::printReadsItsRowsAsItsLayoutRuns()
{
    QFETCH(bool, employee);
    // A thousand days from 2031 on, one log each; the guard removes them, since this class has no
    // cleanup slot.
    const QDate first(2031, 1, 1);
    constexpr int Days = 1000;
    const auto cleanup = qScopeGuard([this] { db().exec("DELETE FROM TimeLog WHERE LogDate >= '2031-01-01'"); });
    {
        // A row of its own for each day: one client's and employee's work.
        const int cltId = db().scalar("SELECT MIN(ID) FROM Clients").toInt();
        const int empId = db().scalar("SELECT MIN(ID) FROM Employee").toInt();
        // One transaction for the thousand inserts.
        db::Transaction write(db());
        for (int d = 0; d < Days; ++d)
            db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, NoHoursBilled, AmtBilled, Billed, "
                      "BillingCurrencyId, BillingExchangeRate) VALUES (?, ?, 0, ?, 1.5, 1000000, 0, 1, 1.0)",
                      {empId, cltId, first.addDays(d).toString(Qt::ISODate)});
        write.commit();
    }
    std::unique_ptr<TRecapView> view(makeView(employee));
    activate(view.get());
    setRange(view.get(), first, first.addDays(Days - 1));
    TCaptureSink sink;
    sink.keepPages = false;
    QVERIFY(clicks::clickAnchor(view->AdvPanel1, "print"));
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(!sink.layout.isEmpty());
    // The layout's first event is its start, recorded before any row is read.
    QCOMPARE(sink.layout.first(), QString("started"));
    // Integer division makes this at least 3 "progress 0" events (1000 / 256).
    QVERIFY2(sink.layout.count("progress 0") >= Days / 256, qPrintable(sink.layout.join(", ")));
}

void TestRecapForms::dailyRecapGroupsAndRefreshRereads()
{
    TEmployeeDayRecapViewForm view(*m_kv);
    activate(&view);
    // Grid cells hold rich text, so each is read back as plain text.
    const auto text = [&](int r, int c) {
        const QTableWidgetItem *i = view.DataGrid->item(r, c);
        return i ? QTextDocumentFragment::fromHtml(i->text()).toPlainText() : QString();
    };
    QCOMPARE(text(0, 0), QString("Employee"));
    QCOMPARE(text(0, 3), QString("Billings"));
    const auto range = [&](QDate from, QDate thru) {
        view.FromDateEdit->setDate(from);
        view.ThruDateEdit->setDate(thru);
        view.FromDateEdit->setFocus();
        view.ThruDateEdit->setFocus();
    };
    range(QDate(2008, 12, 1), QDate(2008, 12, 31));
    TEmpTimeDM dm(*m_kv);
    dm.BuildEmployeeRecap(false, QDate(2008, 12, 1), QDate(2008, 12, 31));
    const int employees = db().scalar("SELECT COUNT(*) FROM Employee").toInt();
    // Each group: 31 days, its totals line and a blank row.
    QCOMPARE(view.DataGrid->rowCount(), 1 + (employees + 1) * 33);
    // The company's group follows every employee's group.
    const int companyFirst = 1 + employees * 33;
    QCOMPARE(text(companyFirst, 0), QString("Company Recap"));
    QCOMPARE(text(companyFirst, 1), dateentry::toText(QDate(2008, 12, 1), "dd-MMM-yyyy ddd"));
    // The company's totals line follows its 31 day rows.
    const int companyTotals = companyFirst + 31;
    QCOMPARE(view.DataGrid->item(companyTotals, 0)->text(), HtmlRightBold("Company Totals     "));
    // Read as the cells are: rich text reads a region's narrow blank in a
    // figure as a space.
    const auto read = [](const QString &plain) {
        return QTextDocumentFragment::fromHtml(plain.toHtmlEscaped()).toPlainText();
    };
    QCOMPARE(text(companyTotals, 3), read(dm.EmpRecapTotalMem.at(0).text("AmtYtdStr")));
    // Row 32 is the first employee's totals line: one heading row plus 31 days.
    QVERIFY(text(32, 0).startsWith("Totals for "));

    // Time logged meanwhile through another connection: "Refresh" shows it
    // with the dates unchanged.
    {
        auto other = testengine::openDatabase(db().fileName());
        other->exec("INSERT INTO TimeLog (EmpId, CltId, LogDate, NoHoursBilled, AmtBilled, BillingCurrencyId, "
                    "BillingExchangeRate) VALUES (1, 1, '2008-12-15', 1, 990000, 1, 1.0)");
    }
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "refresh"));
    QCOMPARE(view.DataGrid->rowCount(), 1 + (employees + 1) * 33);
    // After the refresh the company total includes the 99.00 logged through the other connection,
    // shown with the base currency symbol.
    QCOMPARE(text(companyTotals, 3),
             read(FormatAmount(m_kv->BaseCurrencySymbol,
                               dm.EmpRecapTotalMem.at(0).money("AmtYtd") + Money::fromUnits(99))));
    // The company's 15 December row is 14 rows below its 1 December row.
    const int dec15 = companyFirst + 14;
    QCOMPARE(text(dec15, 1), dateentry::toText(QDate(2008, 12, 15), "dd-MMM-yyyy ddd"));
    QCOMPARE(text(dec15, 2),
             FormatRealMask(db().scalar("SELECT SUM(NoHoursBilled) FROM TimeLog WHERE LogDate = '2008-12-15'")
                                .toDouble(),
                            "##,###,##0.00"));
    db().exec("DELETE FROM TimeLog WHERE AmtBilled = 990000");

    // A date changed in the edit, which keeps the focus: "Refresh" builds
    // for the dates on screen.
    view.FromDateEdit->setFocus();
    // Up steps From to 2 December while the edit keeps the focus, so nothing reloads until the
    // refresh.
    QTest::keyClick(view.FromDateEdit, Qt::Key_Up);
    QCOMPARE(view.FromDateEdit->date(), QDate(2008, 12, 2));
    QVERIFY(clicks::clickAnchor(view.AdvPanel1, "refresh"));
    QCOMPARE(text(1, 1), dateentry::toText(QDate(2008, 12, 2), "dd-MMM-yyyy ddd"));
    // Thirty days a group now, plus the totals and blank rows: 32.
    QCOMPARE(view.DataGrid->rowCount(), 1 + (employees + 1) * 32);

    range(QDate(2008, 12, 31), QDate(2008, 12, 1));
    // A reversed range leaves only the heading row.
    QCOMPARE(view.DataGrid->rowCount(), 1);
}

void TestRecapForms::hoursLeaveOutNonHourlyAsTheTimeLogsDo_data()
{
    QTest::addColumn<bool>("multiCurrency");
    QTest::newRow("one currency") << false;
    QTest::newRow("several currencies") << true;
}

// A flat fee's quantity (1.00 of a task that is not hourly) is no hours:
// the Time Logs view leaves it out of its totals, and so do the listing it
// prints and the client, employee and daily recaps; its amount counts in
// all of them.
void TestRecapForms::hoursLeaveOutNonHourlyAsTheTimeLogsDo()
{
    QFETCH(bool, multiCurrency);
    // A 2031 day with no sample logs, so the totals come from the three logs below.
    const QDate day(2031, 3, 14);
    const auto addLog = [&](double hours, qint64 amount, bool nonHourly) {
        Record r;
        r.setValue("EmpId", 1);
        r.setValue("CltId", 1);
        r.setValue("LogDate", day);
        r.setValue("Descr", QStringLiteral("Recap check"));
        r.setValue("NoHoursBilled", hours);
        r.setValue("AmtBilled", QVariant::fromValue(Money::fromUnits(amount)));
        r.setValue("NonHourly", nonHourly);
        r.setValue("Billed", false);
        r.setValue("BillingCurrencyId", m_kv->BaseCurrencyId);
        r.setValue("BillingExchangeRate", 1.0);
        db().insert("TimeLog", r);
    };
    // Hourly time is 1.5 + 2.0 = 3.50 hours; the non-hourly 1.0 is left out. Amounts are 150 + 200
    // + 500 = 850.00, all counted.
    addLog(1.5, 150, false);
    addLog(2.0, 200, false);
    addLog(1.0, 500, true);
    m_kv->MultiCurrencyFlag = multiCurrency;
    // The guard deletes the three logs by their description and switches multi-currency off again.
    const auto restore = qScopeGuard([&] {
        db().exec("DELETE FROM TimeLog WHERE Descr = 'Recap check'");
        m_kv->MultiCurrencyFlag = false;
    });

    // The time log settings are set before the form is built, so it opens on this one day.
    m_kv->TimeLogSettings.FromDate = day;
    m_kv->TimeLogSettings.ThruDate = day;
    m_kv->TimeLogSettings.SortBy = 0;
    TEnterTimeLogsWithCurrencyForm timeLogs(*m_kv);
    timeLogs.show();
    timeLogs.RefreshTimeLogs();
    const int last = timeLogs.RowCount() - 1;
    QCOMPARE(timeLogs.CellText(last, timeLogs.DescrCol()), QString("FINAL TOTALS:"));
    const QString hours = timeLogs.CellText(last, timeLogs.HoursCol());
    // The expected hours text comes from regional, so it follows the locale's number format.
    QCOMPARE(hours, regional("3.50"));

    TCaptureSink sink;
    QVERIFY(clicks::clickAnchor(timeLogs.AdvPanel1, "print"));
    QCOMPARE(sink.reports.size(), 1);
    QStringList listing;
    for (int p = 1; p <= sink.last().pageCount; ++p)
        listing += sink.last().texts(p);
    const int final = int(listing.indexOf("FINAL TOTALS:"));
    QVERIFY2(final >= 0, qPrintable(listing.join(" | ")));
    // In the printed listing, the hours and the amount come right after the FINAL TOTALS: label.
    QCOMPARE(listing.mid(final, 3), QStringList({"FINAL TOTALS:", hours, regional("850.00")}));

    for (const bool employee : {false, true}) {
        std::unique_ptr<TRecapView> recap(makeView(employee));
        activate(recap.get());
        setRange(recap.get(), day, day);
        const int total = recap->RowCount() - 1;
        QCOMPARE(recap->CellText(total, 0), QString("TOTAL:"));
        QCOMPARE(recap->CellText(total, 3), hours);
        // The amount is checked with contains because in multi-currency mode the cell can carry a
        // currency symbol.
        QVERIFY2(recap->CellText(total, 6).contains(regional("850.00")), qPrintable(recap->CellText(total, 6)));
    }

    TEmployeeDayRecapViewForm daily(*m_kv);
    activate(&daily);
    daily.FromDateEdit->setDate(day);
    daily.ThruDateEdit->setDate(day);
    daily.FromDateEdit->setFocus();
    daily.ThruDateEdit->setFocus();
    const auto text = [&](int r, int c) {
        const QTableWidgetItem *i = daily.DataGrid->item(r, c);
        return i ? QTextDocumentFragment::fromHtml(i->text()).toPlainText() : QString();
    };
    int companyTotals = -1;
    // The company totals row is found by scanning, since its position depends on how many
    // employees there are.
    for (int r = 0; r < daily.DataGrid->rowCount(); ++r)
        if (text(r, 0).startsWith("Company Totals"))
            companyTotals = r;
    QVERIFY(companyTotals > 0);
    // Column 2 of the daily recap holds hours, which must match the Time Logs total.
    QCOMPARE(text(companyTotals, 2), hours);
}

QTEST_MAIN(TestRecapForms)
#include "tst_recapforms.moc"
