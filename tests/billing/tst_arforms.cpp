/*
 * Qt Test cases for the accounts-receivable windows, dialogs and reports, run over the ArFixture
 * sample company. Windows are built directly, driven through the clicks helpers or direct calls,
 * and read back through their grids, mostly in PlainTextRole. Reports go to a TCaptureSink
 * declared in the test, or to the program's own TPreviewSink in the cancel test, and are checked
 * as page texts or as drawn items with positions. lineAt, findText and underHeadings match a
 * printed value to the heading above it by position. cleanup deletes every top-level window after
 * each test, and topLevel skips windows marked "seen", so one test can find each new window it
 * opens in turn.
 */
#include "ArFixture.h"
#include "Clicks.h"
#include "platform/core/Formats.h"
#include "platform/core/RegionalSettings.h"
#include "PageCheck.h"
#include "RegionTyping.h"
#include "ScreenCheck.h"
#include "billing/forms/ViewClientArActyForm.h"
#include "billing/ArStatements.h"
#include "billing/forms/ArDetailAgingRptForm.h"
#include "billing/forms/ArSummaryAgingRptForm.h"
#include "billing/forms/PrintArActyForm.h"
#include "billing/forms/PrintArDetailAgingForm.h"
#include "billing/forms/PrintArStatementsForm.h"
#include "billing/forms/ViewArSummaryAgingForm.h"
#include "billing/forms/ViewClientArForm.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintCommands.h"
#include "platform/print/PrintObject.h"
#include "print/forms/PreviewSink.h"
#include "print/forms/PrintReport.h"
#include "print/forms/QReportsPreviewForm.h"
#include "print/forms/ReportLayoutPump.h"
#include "print/forms/ReportProgressForm.h"

#include <QApplication>
#include <QComboBox>
#include <QFocusEvent>
#include <QLineEdit>
#include <QProcess>
#include <QPushButton>
#include <QTableView>
#include <QScrollBar>
#include <QHeaderView>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QTimer>
#include <QtTest>

// Qt Test runs each slot once for every row its _data twin adds, and runs cleanup after each run,
// so every data row starts with no windows left over.
class TestArForms : public QObject
{
    Q_OBJECT
private slots:
    void cleanup();
    void summaryViewDrillsDown();
    void returnOnAnAgingRowOpensItsClient_data();
    void returnOnAnAgingRowOpensItsClient();
    void cutoffConfirmedWithEnterAgesAgain();
    void agingGridSharesTheWindowsWidth_data();
    void agingGridSharesTheWindowsWidth();
    void summaryReportContent();
    void detailAgingReportForOneClient();
    void detailAgingBillionsStandApart_data();
    void detailAgingBillionsStandApart();
    void activityDialogPreviewsItsChoice();
    void statementContent();
    void statementDatesInTheRegionsMonthNames();
    void agingAgreesEverywhere_data();
    void agingAgreesEverywhere();
    void statementFitsThePage();
    void statementHeadingKeepsClearOfTheTitle_data();
    void statementHeadingKeepsClearOfTheTitle();
    void statementOfEachClientIsWhole();
    void statementCaptions_data();
    void statementCaptions();
    void statementsWithoutOpenItems();
    void statementsAreNamedFromTheirTitle();
    void longReportCancelledPartWay_data();
    void longReportCancelledPartWay();

private:
    // Builds the context from the fixture's company database, then replaces the company name,
    // first address line and phone with known text. The reports print these, as "SAMPLE CO" and
    // "Phone: 555-0100", and the tests look for that text. A test may override a field again
    // afterwards, as statementFitsThePage does with coName and phoneNo.
    static ArContext context(ArFixture &f)
    {
        ArContext ctx = ArContext::fromCompany(f.company.companyDatabase());
        ctx.coName = "Sample Co";
        ctx.addr[0] = "1 Main Street";
        ctx.phoneNo = "555-0100";
        return ctx;
    }
    // Returns the first top-level widget of type T whose "seen" property is not true, or null if
    // there is none. Once a test sets "seen" on a window it has found, a later call finds only a
    // newer window of that type, or none.
    template <class T> static T *topLevel()
    {
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *t = qobject_cast<T *>(w); t && !t->property("seen").toBool())
                return t;
        return nullptr;
    }
};

// Runs after every test function and data row. It deletes every top-level widget, including the
// windows and dialogs that tests create with new and never free, so each topLevel search starts
// from an empty screen.
void TestArForms::cleanup()
{
    for (QWidget *w : QApplication::topLevelWidgets())
        delete w;
}

// Reads a column through PlainTextRole. The display role of some cells holds markup, such as the
// total row's "<b>", and that markup then plays no part in the comparisons.
static QStringList cells(const QTableView *grid, int col)
{
    QStringList out;
    for (int r = 0; r < grid->model()->rowCount(); ++r)
        out << grid->model()->index(r, col).data(db::RecordTableModel::PlainTextRole).toString();
    return out;
}

void TestArForms::summaryViewDrillsDown()
{
    ArFixture f;
    ArContext ctx = context(f);
    auto *view = new TViewArSummaryAgingForm(ctx);
    QCOMPARE(view->AgingDateEdit->date(), QDate::currentDate());
    // Setting the date alone does not age the grid. The checks below still see three rows with the
    // first row's column 3 at 0.00, and the figures change only after the focus-out.
    view->AgingDateEdit->setDate(QDate(2009, 2, 1));
    // The grid follows when the edit is left.
    QCOMPARE(cells(view->AgingGrid, 0).size(), 3);
    QCOMPARE(cells(view->AgingGrid, 3).value(0), regional("0.00"));
    // A FocusOut event sent straight to the edit counts as leaving it, so the view ages again
    // without being shown or clicked.
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(view->AgingDateEdit, &out);
    QCOMPARE(cells(view->AgingGrid, 0),
             QStringList({"Bluewater Printing", "Harbor Lumber & Supply", "TOTAL:"}));
    // The total row is the sum of the two clients: 1,260.00 + 819.65 = 2,079.65.
    QCOMPARE(cells(view->AgingGrid, 3), regional(QStringList({"1,260.00", "819.65", "2,079.65"})));
    // The total row's display text carries bold markup, which cells() strips by reading
    // PlainTextRole.
    QVERIFY(view->AgingGrid->model()->index(2, 1).data().toString().contains("<b>"));

    view->show();
    // Selecting Harbor's row (1) and then clicking the panel's "view" anchor opens that client's
    // A/R window.
    QVERIFY(clicks::clickCell(view->AgingGrid, 1, 0));
    QVERIFY(clicks::clickAnchor(view->AdvPanel1, "view"));
    auto *clientAr = topLevel<TViewClientArForm>();
    QVERIFY(clientAr);
    // Marked seen so that the later topLevel<TViewClientArForm>() checks find only a window opened
    // from the total row, or none.
    clientAr->setProperty("seen", true);
    screencheck::savePicture(clientAr, "ClientAr");
    QStringList problems = screencheck::problems(clientAr);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    // Its activity, for the client's months with items.
    QVERIFY(clicks::clickAnchor(clientAr->AdvPanel1, "activity"));
    auto *activity = topLevel<TViewClientArActyForm>();
    QVERIFY(activity);
    activity->setProperty("seen", true);
    activity->FromDateEdit->setDate(QDate(2008, 1, 1));
    activity->ThruDateEdit->setDate(QDate(2009, 12, 31));
    // Reload runs once both dates are set, so the grid covers the whole two-year span before the
    // row count is checked.
    activity->Reload();
    QVERIFY(activity->ActivityGrid->model()->rowCount() > 0);
    screencheck::savePicture(activity, "ClientArActivity");
    problems = screencheck::problems(activity);
    QVERIFY2(problems.isEmpty(), qPrintable(problems.join("\n")));
    activity->close();
    // The activity window is closed, and the client A/R still shows Harbor with one open item,
    // 005009, for 819.65. It also keeps the aging date it got from the summary.
    QCOMPARE(clientAr->CltNameEdit->text(), QString("Harbor Lumber & Supply"));
    QCOMPARE(clientAr->TotalDueEdit->text(), regional("819.65"));
    QCOMPARE(cells(clientAr->OpenItemsGrid, 0), QStringList({"005009"}));
    QCOMPARE(clientAr->AgingDate, QDate(2009, 2, 1));

    // The total row belongs to no client: a double click on it opens nothing.
    view->show();
    QVERIFY(QTest::qWaitForWindowExposed(view));
    // A double click on the TOTAL row (2) selects it. Because the first client window is marked
    // seen, any window it opened would be found here.
    QVERIFY(clicks::doubleClickCell(view->AgingGrid, 2, 0));
    QCOMPARE(view->AgingGrid->currentIndex().row(), 2);
    QVERIFY(!topLevel<TViewClientArForm>());
    // Calling the anchor handler directly, with the total row current, must open nothing either.
    view->AdvPanel1AnchorClick("view");
    QVERIFY(!topLevel<TViewClientArForm>());
    // A client row still opens its client.
    QVERIFY(clicks::doubleClickCell(view->AgingGrid, 0, 0));
    // Row 0 is a client row, so its double click opens Bluewater's A/R.
    auto *bluewater = topLevel<TViewClientArForm>();
    QVERIFY(bluewater);
    QCOMPARE(bluewater->CltNameEdit->text(), QString("Bluewater Printing"));
}

void TestArForms::returnOnAnAgingRowOpensItsClient_data()
{
    // An empty client name means no window is expected. The test compares it with the empty string
    // it uses when topLevel finds nothing.
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("client");
    QTest::newRow("first client") << 0 << "Bluewater Printing";
    QTest::newRow("second client") << 1 << "Harbor Lumber & Supply";
    QTest::newRow("the total row: nothing") << 2 << QString();
}

// From the keyboard, as a double-click: Tab into the grid, the arrows to
// the row, Return.
void TestArForms::returnOnAnAgingRowOpensItsClient()
{
    QFETCH(int, row);
    QFETCH(QString, client);
    ArFixture f;
    ArContext ctx = context(f);
    auto *view = new TViewArSummaryAgingForm(ctx);
    view->AgingDateEdit->setDate(QDate(2009, 2, 1));
    view->show();
    QVERIFY(clicks::activate(view));
    view->AgingDateEdit->setFocus();
    // Leaving the date ages again; Tab goes on to the grid.
    for (int i = 0; i < 20 && clicks::focused() != view->AgingGrid; ++i)
        clicks::tab();
    QCOMPARE(clicks::focused(), view->AgingGrid);
    // The grid already shows the aged rows, because Tab left the date field on the way in.
    QCOMPARE(cells(view->AgingGrid, 0), QStringList({"Bluewater Printing", "Harbor Lumber & Supply", "TOTAL:"}));
    // Ctrl+Home moves to the first row first, so the Down presses count from row 0 whatever the
    // current index was.
    QTest::keyClick(view->AgingGrid, Qt::Key_Home, Qt::ControlModifier);
    for (int i = 0; i < row; ++i)
        QTest::keyClick(view->AgingGrid, Qt::Key_Down);
    QCOMPARE(view->AgingGrid->currentIndex().row(), row);
    QTest::keyClick(view->AgingGrid, Qt::Key_Return);
    auto *clientAr = topLevel<TViewClientArForm>();
    // When no window opens, the empty string is compared with client, which the total row's data
    // gives as an empty QString.
    QCOMPARE(clientAr ? clientAr->CltNameEdit->text() : QString(), client);
}

void TestArForms::cutoffConfirmedWithEnterAgesAgain()
{
    // A cutoff typed and confirmed with Enter counts at once, as leaving
    // the field does; the field keeps the focus.
    ArFixture f;
    ArContext ctx = context(f);
    ui::ScriptedMessages messages;
    auto *view = new TViewArSummaryAgingForm(ctx);
    view->show();
    QVERIFY(clicks::activate(view));
    QCOMPARE(cells(view->AgingGrid, 3).value(0), regional("0.00"));
    QVERIFY(clicks::click(view->AgingDateEdit));
    // Setting the date alone leaves the first row at 0.00. This is checked again on the next line,
    // before Return is pressed.
    view->AgingDateEdit->setDate(QDate(2009, 2, 1)); // as typed to its end
    QCOMPARE(cells(view->AgingGrid, 3).value(0), regional("0.00"));
    QTest::keyClick(view->AgingDateEdit, Qt::Key_Return);
    QCOMPARE(clicks::focused(), static_cast<QWidget *>(view->AgingDateEdit));
    QCOMPARE(view->CutoffDate(), QDate(2009, 2, 1));
    QCOMPARE(cells(view->AgingGrid, 3), regional(QStringList({"1,260.00", "819.65", "2,079.65"})));
    // ScriptedMessages counts the message boxes shown. Applying the date must raise none.
    QCOMPARE(messages.count(), 0);
    view->close();
}

void TestArForms::agingGridSharesTheWindowsWidth_data()
{
    // Starting and ending window widths. The test runs once widening the window and once narrowing
    // it.
    QTest::addColumn<int>("from");
    QTest::addColumn<int>("to");
    QTest::newRow("widened") << 760 << 1180;
    QTest::newRow("narrowed") << 1180 << 820;
}

void TestArForms::agingGridSharesTheWindowsWidth()
{
    // Every column takes its share of what the window gains or gives up,
    // none all of it, and all of them stay in sight with their headings.
    QFETCH(int, from);
    QFETCH(int, to);
    ArFixture f;
    ArContext ctx = context(f);
    TViewArSummaryAgingForm view(ctx);
    view.resize(from, 480);
    view.show();
    QVERIFY(QTest::qWaitForWindowExposed(&view));
    QTableView *grid = view.AgingGrid;
    // Every model column is measured, hidden or not, and each must change by its share.
    const int columns = grid->model()->columnCount();
    auto widths = [&] {
        QVector<int> out;
        for (int c = 0; c < columns; ++c)
            out << grid->columnWidth(c);
        return out;
    };
    const QVector<int> before = widths();
    const int gridBefore = grid->width();
    view.resize(to, 480);
    // The resize is laid out asynchronously, so the test waits until the grid has really taken a
    // new width before measuring.
    QTRY_VERIFY(grid->width() != gridBefore);
    const QVector<int> after = widths();
    // The change is positive when the window is widened and negative when it is narrowed.
    const int change = grid->width() - gridBefore;
    int total = 0;
    for (int c = 0; c < columns; ++c) {
        const int share = after[c] - before[c];
        // Its part of the change: some of it, never more than twice an even
        // share (a column at its least width leaves its part to the others).
        const bool spread = share * change > 0 && qAbs(share) <= 2 * qAbs(change) / columns;
        QVERIFY2(spread, qPrintable(QStringLiteral("column %1 changed by %2 of %3").arg(c).arg(share).arg(change)));
        const QString heading = grid->model()->headerData(c, Qt::Horizontal).toString();
        // Each word of the heading must be narrower than its column. A heading may wrap at its
        // blanks, but no word may be cut off.
        for (const QString &word : heading.split(QLatin1Char(' ')))
            QVERIFY2(after[c] > QFontMetrics(grid->horizontalHeader()->font()).horizontalAdvance(word),
                     qPrintable(heading));
        total += after[c];
    }
    // The columns together fit inside the viewport, and the horizontal scroll bar has no range, so
    // all of them stay in sight without scrolling.
    QVERIFY(total <= grid->viewport()->width());
    QTRY_COMPARE(grid->horizontalScrollBar()->maximum(), 0);
}

void TestArForms::summaryReportContent()
{
    ArFixture f;
    ArContext ctx = context(f);
    TCaptureSink sink;
    (new TArSummaryAgingRptForm(ctx))->PreviewReport(QDate(2009, 2, 1));
    // PreviewReport with a cutoff sends exactly one report to the sink declared above.
    QCOMPARE(sink.reports.size(), 1);
    const QStringList page = sink.last().texts(1);
    // Each expected text is passed through regionalText and then looked up among page 1's texts,
    // so the check runs under whatever regional settings apply.
    for (const char *text : {"SAMPLE CO", "A/R SUMMARY AGING", "Aging Date: 01-Feb-2009", "CLIENT", "TotalDue**",
                             "91+ Days**", "Bluewater Printing", "Harbor Lumber & Supply", "1,260.00", "819.65",
                             "2,079.65", "** Denotes Local Currency (U.S. Dollars)"})
        QVERIFY2(page.contains(regionalText(text)), qPrintable(regionalText(text)));
    // Clients are listed by name: Bluewater Printing comes before Harbor Lumber & Supply.
    QVERIFY(page.indexOf("Bluewater Printing") < page.indexOf("Harbor Lumber & Supply"));

    // With every balance at zero there are no open items. The report is still one page with its
    // title, but shows no client and no 0.00 figures.
    f.db().exec("UPDATE ArOpen SET Balance = 0");
    (new TArSummaryAgingRptForm(ctx))->PreviewReport(QDate(2009, 2, 1));
    QCOMPARE(sink.last().pageCount, 1);
    const QStringList empty = sink.last().texts(1);
    QVERIFY(empty.contains("A/R SUMMARY AGING"));
    QVERIFY(!empty.contains("Bluewater Printing"));
    QVERIFY(!empty.contains(regional("0.00")));
}

void TestArForms::detailAgingReportForOneClient()
{
    ArFixture f;
    ArContext ctx = context(f);
    TCaptureSink sink;
    (new TArDetailAgingRptForm(ctx))->PreviewReport(1, QDate(2009, 1, 31));
    const QStringList page = sink.last().texts(1);
    // "40" is the age of 005009 on 31-Jan-2009: 9 days left of December after the 22nd, plus the
    // 31 days of January.
    for (const char *text : {"A/R DETAIL AGING", "Aging Date: 31-Jan-2009", "Client:", "Harbor Lumber & Supply",
                             "005009", "1,819.65", "819.65", "40", "Client Totals:", "Report Totals:"})
        QVERIFY2(page.contains(regionalText(text)), qPrintable(regionalText(text)));
    // Only client 1's items appear. Bluewater's invoice 005010 must be absent.
    QVERIFY(!page.contains("005010"));
    QCOMPARE(page.count(regional("819.65")), 6); // balance and its bucket, in the row and both totals
}

void TestArForms::activityDialogPreviewsItsChoice()
{
    ArFixture f;
    // Gives activity row 7 a comment, which the report must print among the row's texts.
    f.db().exec("UPDATE ArActy SET Comments = 'Check held one week' WHERE ID = 7");
    ArContext ctx = context(f);
    TCaptureSink sink;
    auto *dialog = new TPrintArActyForm(ctx);
    // invokeMethod reaches ShowFor only if it is a slot or Q_INVOKABLE. Its return value is not
    // checked here; the combo and date checks that follow show the call took effect.
    QMetaObject::invokeMethod(dialog, "ShowFor", Q_ARG(int, 1), Q_ARG(QDate, QDate(2008, 12, 1)),
                              Q_ARG(QDate, QDate(2008, 12, 31)));
    QCOMPARE(dialog->CltIDCombo->currentText(), QString("Harbor Lumber & Supply"));
    QCOMPARE(dialog->FromDateEdit->date(), QDate(2008, 12, 1));
    dialog->ViewBtn->click();
    const QStringList page = sink.last().texts(1);
    for (const char *text : {"A/R ACTIVITY", "From: 01-Dec-2008 Thru: 31-Dec-2008", "Harbor Lumber & Supply",
                             "005008", "005009", "10452", "Payment", "Client Totals:", "Report Totals:",
                             "Check held one week"})
        QVERIFY2(page.contains(regionalText(text)), qPrintable(regionalText(text)));
    QVERIFY(!page.contains("Bluewater Printing"));
    QVERIFY(dialog->isVisible()); // stays open for another preview
}

// Printed in a German region, the statement's dates stand where they stand
// in an English one, with the German month ("22-Dez-2008").
void TestArForms::statementDatesInTheRegionsMonthNames()
{
    // The ArFixture's sample data covers statements for client 5, Bluewater.
    ArFixture f;
    ArContext ctx = context(f);
    TCaptureSink sink;
    // ScopedRegionalSettings applies the region only inside the lambda. The lambda returns by
    // value, so each report is copied out of the sink before the next print runs.
    const auto print = [&](const RegionalSettings &region) {
        ScopedRegionalSettings regional(region);
        TPrintObject prn;
        prn.Preview = true;
        TArStatements(ctx).PrintStatements(prn, QDate(2009, 1, 31), 5);
        return sink.last();
    };
    const TCaptureSink::Report english = print(RegionalSettings());
    const TCaptureSink::Report german = print(RegionalSettings::fromLocale(QLocale("de_DE")));
    QVERIFY(german.texts(1).contains("22-Dez-2008"));
    int dates = 0;
    // DatesInRegionFaults compares the two reports and returns its findings as text lines. It
    // reports through dates how many dates it compared, and at least one is required.
    const QStringList faults = DatesInRegionFaults(english, german, "Dez", "Nov", &dates);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    QVERIFY2(dates >= 1, qPrintable(QString::number(dates)));
}

void TestArForms::statementContent()
{
    ArFixture f;
    ArContext ctx = context(f);
    TCaptureSink sink;
    TPrintObject prn;
    prn.Preview = true;
    // Client 0 prints a statement for every client with open items: two here, one page each,
    // Bluewater first and then Harbor.
    TArStatements(ctx).PrintStatements(prn, QDate(2009, 1, 31), 0); // 40 days after the invoices
    QCOMPARE(sink.last().pageCount, 2);
    const QStringList first = sink.last().texts(1);
    for (const char *text : {"SAMPLE CO", "1 MAIN STREET ", "STATEMENT", "31-Jan-2009 ", " Page: 1",
                             "Phone: 555-0100 ", "To:", "Bluewater Printing", "260 Mill Street", "Dover, NH 03820",
                             "Invoice No. / Reference No.", "005010", "22-Dec-2008", "Invoice", "1,260.00", "40",
                             "Aging Recap", "31 to 60 Days", "Total Due"})
        QVERIFY2(first.contains(regionalText(text)), qPrintable(regionalText(text)));
    // Bluewater's page must not show Harbor's invoice.
    QVERIFY(!first.contains("005009"));
    // Amount and balance, the balance line, the 31-60 bucket and the total.
    QCOMPARE(first.count(regional("1,260.00")), 5);
    QCOMPARE(first.count(regional("0.00")), 3);
    const QStringList second = sink.last().texts(2);
    for (const char *text : {" Page: 2", "Harbor Lumber & Supply", "005009", "1,819.65", "819.65"})
        QVERIFY2(second.contains(regionalText(text)), qPrintable(regionalText(text)));

    // One client only.
    TPrintObject one;
    one.Preview = true;
    // For client 1 only, on 31-Dec-2008, Harbor's item dated 22-Dec-2008 is 9 days old. That "9"
    // is checked two lines down.
    TArStatements(ctx).PrintStatements(one, QDate(2008, 12, 31), 1);
    QCOMPARE(sink.last().pageCount, 1);
    QVERIFY(sink.last().texts(1).contains("Harbor Lumber & Supply"));
    QVERIFY(sink.last().texts(1).contains("9"));
}

namespace {

using Page = QVector<TDrawnItem>;

// The drawn texts of one line (the same top, within a point).
QVector<TDrawnItem> lineAt(const Page &page, double y)
{
    QVector<TDrawnItem> out;
    // Only Text items are gathered. Rules and other kinds drawn on the same line are left out.
    for (const TDrawnItem &d : page)
        if (d.kind == TDrawnItem::Text && qAbs(d.y - y) < 0.014)
            out << d;
    return out;
}

// Returns the first Text item whose text matches exactly and whose top is at or below fromY, where
// larger y lies lower on the page. The pointer points into page, so it is valid only while that
// Page lives.
const TDrawnItem *findText(const Page &page, const QString &text, double fromY = 0)
{
    for (const TDrawnItem &d : page)
        if (d.kind == TDrawnItem::Text && d.text == text && d.y >= fromY)
            return &d;
    return nullptr;
}

// What a line shows under each heading of a heading line (the one that
// holds `anchor`): a right-aligned value belongs to the heading whose
// centre is the last one left of the value's right end.
QMap<QString, QString> underHeadings(const Page &page, const QString &anchor, double lineY, double fromY = 0)
{
    // Without the anchor the map is empty, and every lookup in it returns an empty string.
    QMap<QString, QString> out;
    const TDrawnItem *a = findText(page, anchor, fromY);
    if (!a)
        return out;
    const QVector<TDrawnItem> headings = lineAt(page, a->y);
    for (const TDrawnItem &v : lineAt(page, lineY)) {
        const TDrawnItem *best = nullptr;
        // The candidate headings are those whose centre lies left of the value's right end. Among
        // them, the one with the largest left edge wins. Example: with headings centred at 3.0 and
        // 4.0, a value ending at 4.2 goes under the second and one ending at 3.5 under the first.
        for (const TDrawnItem &h : headings)
            if ((h.x + h.x2) / 2 < v.x2 && (!best || h.x > best->x))
                best = &h;
        // A value left of every heading's centre is dropped. Two values under one heading leave
        // only the later one.
        if (best)
            out[best->text] = v.text;
    }
    return out;
}

QString amount(const char *text)
{
    // Formats a figure the way the windows and reports do. amount("0") gives the zero that empty
    // buckets show.
    return FormatAmount(QString(), money(text));
}

} // namespace

// The widest amounts an item holds, in every column of both members of the
// detail aging, with their totals: each figure a blank apart from the next,
// the totals' label apart from its figure.
void TestArForms::detailAgingBillionsStandApart_data()
{
    QTest::addColumn<bool>("withCurrency");
    QTest::newRow("one currency") << false;
    QTest::newRow("several currencies") << true;
}

void TestArForms::detailAgingBillionsStandApart()
{
    QFETCH(bool, withCurrency);
    ArFixture f;
    const QDate aging(2009, 1, 31);
    // Each of the four dates nets to one figure, so the client's total is 4 × 9,876,543,210.98 =
    // 39,506,172,843.92, plus 819.65, giving 39,506,173,663.57. The dates fall in the four aging
    // buckets, so every column holds the widest figures.
    for (const QDate &date : {QDate(2009, 1, 20), QDate(2008, 12, 20), QDate(2008, 11, 20), QDate(2008, 6, 1)}) {
        f.addOpenItem(1, date, "9876543210.98");
        // Each figure is followed the next day by its negative and the day after by the figure
        // again, so every column prints both the widest positive and the widest negative amounts.
        f.addOpenItem(1, date.addDays(1), "-9876543210.98", 1, 1.0, 2);
        f.addOpenItem(1, date.addDays(2), "9876543210.98");
    }
    ArContext ctx = context(f);
    // The context's multi-currency flag is set to match the report member chosen below, so the
    // label and columns follow that setting.
    ctx.billing.multiCurrency = withCurrency;
    TCaptureSink sink;
    if (withCurrency)
        (new TArDetailAgingWithCurrencyRptForm(ctx))->PreviewReport(1, aging);
    else
        (new TArDetailAgingRptForm(ctx))->PreviewReport(1, aging);
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    QVERIFY(r.texts(1).contains(regional("9,876,543,210.98")));
    QVERIFY(r.texts(1).contains(regional("-9,876,543,210.98")));
    const QStringList faults = PrintedPageFaults(r);
    QVERIFY2(faults.isEmpty(), qPrintable(faults.join('\n')));
    // Read back: the client's totals label, then a blank, then its figure.
    const QString label = withCurrency ? "Client Totals (Local Currency):" : "Client Totals:";
    const TDrawnItem *totals = findText(r.drawn.value(0), label);
    QVERIFY(totals);
    const TDrawnItem *next = nullptr;
    // Finds the nearest text to the right of the totals label on the same line, with tops within
    // 0.05 of each other. That text is the client's total.
    for (const TDrawnItem &d : r.drawn.value(0))
        if (d.kind == TDrawnItem::Text && qAbs(d.y - totals->y) < 0.05 && d.x > totals->x && (!next || d.x < next->x))
            next = &d;
    QVERIFY(next);
    QCOMPARE(next->text, regional("39,506,173,663.57")); // with the 819.65 of 005009
    // The gap between the label's right end and the figure must be at least the label's own blank
    // width.
    QVERIFY2(next->x - totals->x2 >= totals->blank, qPrintable(totals->toString() + " / " + next->toString()));
}

void TestArForms::agingAgreesEverywhere_data()
{
    // Bluewater Printing (client 5): 1,260.00 on 22-Dec-2008 (005010),
    // 11.00 on 15-Apr-2009 (X0415) and 22.00 on 15-May-2009 (X0515).
    QTest::addColumn<QDate>("agingDate");
    QTest::addColumn<QList<int>>("days");
    QTest::addColumn<QList<int>>("buckets");
    // The invoice of 22-Dec-2008 is 30 days old on 21-Jan-2009 and in bucket 0; one day later it
    // is 31 days old and in bucket 1. The same split applies at 60/61 and 90/91. Items dated after
    // the aging date show age 0 and count as Current.
    QTest::newRow("30 days") << QDate(2009, 1, 21) << QList<int>{30, 0, 0} << QList<int>{0, 0, 0};
    QTest::newRow("31 days") << QDate(2009, 1, 22) << QList<int>{31, 0, 0} << QList<int>{1, 0, 0};
    QTest::newRow("60 days") << QDate(2009, 2, 20) << QList<int>{60, 0, 0} << QList<int>{1, 0, 0};
    QTest::newRow("61 days") << QDate(2009, 2, 21) << QList<int>{61, 0, 0} << QList<int>{2, 0, 0};
    QTest::newRow("12-Mar-2009: two items not yet dated")
        << QDate(2009, 3, 12) << QList<int>{80, 0, 0} << QList<int>{2, 0, 0};
    QTest::newRow("90 days") << QDate(2009, 3, 22) << QList<int>{90, 0, 0} << QList<int>{2, 0, 0};
    QTest::newRow("91 days") << QDate(2009, 3, 23) << QList<int>{91, 0, 0} << QList<int>{3, 0, 0};
    // On 16-May-2009 the December item is 145 days old: 9 + 31 + 28 + 31 + 30 + 16. The April item
    // is 31 days old, in bucket 1, and the May item is 1 day old, in bucket 0.
    QTest::newRow("April item 31 days") << QDate(2009, 5, 16) << QList<int>{145, 31, 1} << QList<int>{3, 1, 0};
    QTest::newRow("April item 60, May item 30")
        << QDate(2009, 6, 14) << QList<int>{174, 60, 30} << QList<int>{3, 1, 0};
    QTest::newRow("every item after the aging date")
        << QDate(2008, 12, 21) << QList<int>{0, 0, 0} << QList<int>{0, 0, 0};
}

void TestArForms::agingAgreesEverywhere()
{
    QFETCH(QDate, agingDate);
    QFETCH(QList<int>, days);
    QFETCH(QList<int>, buckets);
    ArFixture f;
    f.addOpenItem(5, QDate(2009, 4, 15), "11.00");
    f.addOpenItem(5, QDate(2009, 5, 15), "22.00");
    ArContext ctx = context(f);
    const QStringList docs = {"005010", "X0415", "X0515"};
    const QStringList amounts = {amount("1260.00"), amount("11.00"), amount("22.00")};
    // Expected sums for the four buckets, indexed by each item's bucket in the data row. Every
    // item lands in exactly one bucket, so the sums always add up to 1,293.00.
    Money sums[4];
    const Money values[] = {money("1260.00"), money("11.00"), money("22.00")};
    for (int i = 0; i < 3; ++i)
        sums[buckets[i]] += values[i];

    // The summary view.
    auto *view = new TViewArSummaryAgingForm(ctx);
    view->AgingDateEdit->setDate(agingDate);
    QFocusEvent out(QEvent::FocusOut, Qt::TabFocusReason);
    QApplication::sendEvent(view->AgingDateEdit, &out);
    QCOMPARE(cells(view->AgingGrid, 0).value(0), QString("Bluewater Printing"));
    // Columns 2 to 5 of the summary's first row hold the four buckets, in order.
    for (int b = 0; b < 4; ++b)
        QCOMPARE(cells(view->AgingGrid, 2 + b).value(0), FormatAmount(QString(), sums[b]));

    // The detail aging report: each item's balance in its column, its age.
    const QStringList detailBuckets = {"Current", "31 - 60 Days", "61 to 90 Days", "91+ Days"};
    TCaptureSink sink;
    (new TArDetailAgingRptForm(ctx))->PreviewReport(5, agingDate);
    const Page detail = sink.last().drawn.value(0);
    for (int i = 0; i < 3; ++i) {
        const TDrawnItem *doc = findText(detail, docs[i]);
        QVERIFY2(doc, qPrintable(docs[i]));
        // The row is mapped against the heading line that holds "Aging Days", using the item's own
        // line.
        const auto row = underHeadings(detail, "Aging Days", doc->y);
        QCOMPARE(row.value("Aging Days"), QString::number(days[i]));
        QCOMPARE(row.value("Balance"), amounts[i]);
        for (int b = 0; b < 4; ++b)
            QCOMPARE(row.value(detailBuckets[b]), b == buckets[i] ? amounts[i] : amount("0"));
    }

    // The statement: the same ages on its lines, the same sums in its recap.
    TPrintObject prn;
    prn.Preview = true;
    TArStatements(ctx).PrintStatements(prn, agingDate, 5);
    const Page statement = sink.last().drawn.value(0);
    for (int i = 0; i < 3; ++i) {
        const TDrawnItem *doc = findText(statement, docs[i]);
        QVERIFY2(doc, qPrintable(docs[i]));
        const auto row = underHeadings(statement, "Aging Days", doc->y);
        QCOMPARE(row.value("Aging Days"), QString::number(days[i]));
        QCOMPARE(row.value("Balance"), amounts[i]);
    }
    const TDrawnItem *recap = findText(statement, "Aging Recap");
    QVERIFY(recap);
    // valuesY becomes the top of the nearest text more than 0.05 below the recap heading, which is
    // the recap's line of figures. A 0 means none was found yet, and no real line can be at 0
    // because it must lie below the recap.
    double valuesY = 0;
    for (const TDrawnItem &d : statement)
        if (d.kind == TDrawnItem::Text && d.y > recap->y + 0.05 && (valuesY == 0 || d.y < valuesY))
            valuesY = d.y;
    // Starting the search just above the recap makes findText take the recap's "Total Due" heading
    // and skip any earlier text "Total Due" on the page.
    const auto recapRow = underHeadings(statement, "Total Due", valuesY, recap->y - 0.01);
    const QStringList recapHeadings = {"Current", "31 to 60 Days", "61 to 90 Days", "91 Plus Days"};
    for (int b = 0; b < 4; ++b)
        QCOMPARE(recapRow.value(recapHeadings[b]), FormatAmount(QString(), sums[b]));
    // 1,260.00 + 11.00 + 22.00 = 1,293.00, whatever the aging date.
    QCOMPARE(recapRow.value("Total Due"), amount("1293.00"));
}

void TestArForms::statementFitsThePage()
{
    ArFixture f;
    f.db().exec("UPDATE Clients SET Addr1 = 'Accounts Payable, Second Floor, 1400 Harborview Boulevard' WHERE ID = 1");
    // The item dated 1-Mar-2008 is over a year old on 12-Mar-2009. With Harbor's 819.65 the total
    // comes to 123,457,609.64.
    f.addOpenItem(1, QDate(2008, 3, 1), "123456789.99");
    ArContext ctx = context(f);
    ctx.coName = "Harbor Light Consulting Group Northshore"; // 40, the longest
    ctx.phoneNo = "(603) 555-0100 ext. 4455";
    TCaptureSink sink;
    const QString pdf = f.env.path("statements.pdf");
    // Each report that reaches the sink is also written to the PDF, which is read back at the end
    // of the test.
    sink.onReport = [&](TPrintObject &prn) { QVERIFY(prn.WritePdf(pdf)); };
    TPrintObject prn;
    prn.Preview = true;
    TArStatements(ctx).PrintStatements(prn, QDate(2009, 3, 12), 1);
    QCOMPARE(sink.last().pageCount, 1);
    const Page page = sink.last().drawn.value(0);

    // Every text and rule between the margins of 0.15 in and 8.35 in, and no
    // two texts of one line on top of each other.
    for (const TDrawnItem &d : page) {
        // The 1e-6 allowance absorbs floating-point rounding in the drawn positions.
        QVERIFY2(d.x >= 0.15 - 1e-6 && d.x2 <= 8.35 + 1e-6, qPrintable(d.toString()));
        if (d.kind != TDrawnItem::Text)
            continue;
        // On one line: their heights overlap by more than half.
        for (const TDrawnItem &e : page)
            if (&e != &d && e.kind == TDrawnItem::Text
                && qMin(d.y2, e.y2) - qMax(d.y, e.y) > 0.5 * qMin(d.y2 - d.y, e.y2 - e.y))
                QVERIFY2(d.x2 <= e.x + 1e-6 || e.x2 <= d.x + 1e-6,
                         qPrintable(d.toString() + " overlaps " + e.toString()));
    }
    const QStringList texts = sink.last().texts(1);
    for (const char *text : {"STATEMENT", "12-Mar-2009 ", " Page: 1", "Phone: (603) 555-0100 ext. 4455 ",
                             "Aging Days", "Total Due", "91 Plus Days", "123,456,789.99", "123,457,609.64"})
        QVERIFY2(texts.contains(regionalText(text)), qPrintable(regionalText(text)));

    // The PDF reads back whole.
    QProcess p;
    // pdftotext must be on the PATH. If the process never starts, waitForFinished returns false
    // and the check fails.
    p.start("pdftotext", {"-layout", pdf, "-"});
    QVERIFY(p.waitForFinished());
    // Read back, a narrow no-break blank (grouping figures in France) may
    // come as an ordinary one.
    const auto blanks = [](QString t) { return t.replace(QChar(0x202F), QLatin1Char(' ')); };
    const QString text = blanks(QString::fromUtf8(p.readAllStandardOutput()));
    for (const char *s : {"HARBOR LIGHT CONSULTING GROUP NORTHSHORE", "STATEMENT", "12-Mar-2009", "Page: 1",
                          "Phone: (603) 555-0100 ext. 4455", "Invoice No. / Reference No.", "Original Amount",
                          "Aging Days", "Aging Recap", "31 to 60 Days", "91 Plus Days", "Total Due",
                          "123,456,789.99", "123,457,609.64", "Accounts Payable, Second Floor, 1400 Harborview"})
        QVERIFY2(text.contains(blanks(regionalText(QString::fromUtf8(s)))), s);
}

void TestArForms::statementHeadingKeepsClearOfTheTitle_data()
{
    // Company names as long as their field (40), with and without blanks to
    // break at, and whether the name is printed smaller, being too wide for
    // the room beside the title, and on how many lines. A name longer than
    // its field (an older company file) goes on over more lines.
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("address");
    QTest::addColumn<bool>("smaller");
    QTest::addColumn<int>("lines");
    QTest::newRow("ordinary name") << "Sample Co" << "1 Main Street" << false << 1;
    QTest::newRow("longest ordinary name")
        << "Harbor Light Consulting Group Northshore" << "1 Main Street" << false << 1;
    QTest::newRow("wide capitals with blanks")
        << "WWWWMWWMW MWWWMWWMWM WWMWWMWMWW MWWMWWMWW" << "1 Main Street" << true << 1;
    QTest::newRow("one unbroken word") << QString(40, QLatin1Char('W')) << "1 Main Street" << true << 1;
    QTest::newRow("unbroken word and address")
        << QString(40, QLatin1Char('W')) << QString(40, QLatin1Char('M')) << true << 1;
    QTest::newRow("longer than its field") << QString(90, QLatin1Char('W')) << "1 Main Street" << true << 2;
}

void TestArForms::statementHeadingKeepsClearOfTheTitle()
{
    QFETCH(QString, name);
    QFETCH(QString, address);
    QFETCH(bool, smaller);
    QFETCH(int, lines);
    ArFixture f;
    ArContext ctx = context(f);
    ctx.coName = name;
    ctx.addr[0] = address;
    TCaptureSink sink;
    TPrintObject prn;
    prn.Preview = true;
    TArStatements(ctx).PrintStatements(prn, QDate(2009, 1, 31), 5);
    const Page page = sink.last().drawn.value(0);
    const TDrawnItem *title = findText(page, "STATEMENT");
    QVERIFY(title);
    // The ordinary title, at its ordinary place.
    QCOMPARE(title->size, 18.0);
    QCOMPARE(title->y, 0.5);

    QString printed;
    int nameLines = 0;
    for (const TDrawnItem &d : page) {
        // The loop gathers the name's pieces. A piece is any non-blank text in the top 1.8 of the
        // page, other than the title, that is part of the upper-cased name.
        if (d.kind != TDrawnItem::Text || d.y > 1.8 || &d == title || d.text.trimmed().isEmpty()
            || !name.toUpper().contains(d.text))
            continue;
        ++nameLines;
        printed += d.text;
        // An ordinary name prints at 14 points. A name that needs shrinking prints at 9 up to, but
        // not including, 14.
        QVERIFY2(smaller ? d.size >= 9 && d.size < 14 : d.size == 14, qPrintable(d.toString()));
        // Left of the title, inside the sheet's margin.
        QVERIFY2(d.x >= 0.15 - 1e-6 && d.x2 < title->x, qPrintable(d.toString() + " / " + title->toString()));
    }
    // The pieces, joined in drawing order, must rebuild the whole upper-cased name, so nothing is
    // dropped or cut. Their count must match the expected number of lines.
    QCOMPARE(printed, name.toUpper());
    QCOMPARE(nameLines, lines);
    // The address line prints in capitals with a trailing blank, as "1 MAIN STREET " does in
    // statementContent.
    const TDrawnItem *addr = findText(page, address.toUpper() + ' ');
    QVERIFY(addr);
    QVERIFY2(addr->x >= 0.15 - 1e-6 && addr->x2 < title->x, qPrintable(addr->toString()));
    QVERIFY(PrintedPageFaults(sink.last()).isEmpty());
}

void TestArForms::statementOfEachClientIsWhole()
{
    // An item without a client comes first (no name): it is a statement of
    // its own and never runs into the next client's.
    ArFixture f;
    // The item for client 0, a credit of -77.00, has no client name. It sorts first and gets its
    // own statement, so there are three pages.
    f.addOpenItem(0, QDate(2009, 1, 2), "-77.00");
    ArContext ctx = context(f);
    TCaptureSink sink;
    TPrintObject prn;
    prn.Preview = true;
    TArStatements(ctx).PrintStatements(prn, QDate(2009, 1, 31), 0);
    QCOMPARE(sink.last().pageCount, 3);
    const struct { const char *doc; const char *total; const char *absent; } pages[] = {
        {"X0102", "-77.00", "005010"}, {"005010", "1,260.00", "X0102"}, {"005009", "819.65", "005010"}};
    for (int i = 0; i < 3; ++i) {
        const Page page = sink.last().drawn.value(i);
        QVERIFY(findText(page, pages[i].doc));
        QVERIFY(!findText(page, pages[i].absent));
        const TDrawnItem *recap = findText(page, "Aging Recap");
        QVERIFY(recap);
        const TDrawnItem *total = nullptr;
        // The last matching text below the recap wins. The next check confirms it stands under the
        // recap's "Total Due" heading.
        for (const TDrawnItem &d : page)
            if (d.kind == TDrawnItem::Text && d.y > recap->y + 0.05 && d.text == regional(pages[i].total))
                total = &d;
        QVERIFY2(total, pages[i].total);
        QCOMPARE(underHeadings(page, "Total Due", total->y, recap->y - 0.01).value("Total Due"),
                 regional(pages[i].total));
    }
}

void TestArForms::statementCaptions_data()
{
    QTest::addColumn<bool>("customised");
    QTest::newRow("default text") << false;
    QTest::newRow("company's caption") << true;
}

void TestArForms::statementCaptions()
{
    QFETCH(bool, customised);
    ArFixture f;
    // Label 108 is removed for every language first. Without the row the statement prints its
    // default "Total Due"; with language 1's row it prints the company's caption.
    f.db().exec("DELETE FROM Language WHERE LabelId = 108");
    if (customised)
        f.db().exec("INSERT INTO Language (LanguageId, LabelId, Caption) VALUES (1, 108, 'Amount Owing')");
    ArContext ctx = context(f);
    TCaptureSink sink;
    TPrintObject prn;
    prn.Preview = true;
    TArStatements(ctx).PrintStatements(prn, QDate(2008, 12, 31), 5);
    const QStringList page = sink.last().texts(1);
    QCOMPARE(page.contains("Amount Owing"), customised);
    QCOMPARE(page.contains("Total Due"), !customised);
}

void TestArForms::statementsWithoutOpenItems()
{
    ArFixture f;
    f.db().exec("UPDATE ArOpen SET Balance = 0");
    ArContext ctx = context(f);
    TCaptureSink sink;
    auto *dialog = new TPrintArStatementsForm(ctx);
    // The dialog starts at today's date as its aging date.
    QCOMPARE(dialog->AgingDateEdit->date(), QDate::currentDate());
    dialog->show();
    // With no balances left, Print still gives one page, and that page has no text at all.
    dialog->PrintBtn->click();
    QCOMPARE(sink.last().pageCount, 1);
    QVERIFY(sink.last().texts(1).isEmpty());
}

void TestArForms::statementsAreNamedFromTheirTitle()
{
    // The print dialog offers the statements as a file of their own name,
    // not the program's.
    ArFixture f;
    ArContext ctx = context(f);
    TCaptureSink sink;
    auto *dialog = new TPrintArStatementsForm(ctx);
    // The dialog deletes itself when closed, so cleanup never finds it deleted already.
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    dialog->show();
    QVERIFY(clicks::activate(dialog));
    QVERIFY(clicks::click(dialog->PrintBtn));
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.last().pageCount > 0);
    QCOMPARE(sink.last().title, QString("Clients Statements"));
    // SuggestedPdfName builds the file name from the report title plus ".pdf".
    QCOMPARE(SuggestedPdfName(sink.last().title), QString("Clients Statements.pdf"));
}

void TestArForms::longReportCancelledPartWay_data()
{
    QTest::addColumn<bool>("escape");
    QTest::newRow("Cancel clicked") << false;
    QTest::newRow("Escape pressed") << true;
}

// The detail aging of every client, thousands of open items, as the
// program shows it (its own preview sink): the progress window counts the
// pages; cancelled part-way, the report leaves no preview, no pages and no
// hourglass, and the dialog previews the whole report the next time.
void TestArForms::longReportCancelledPartWay()
{
    QFETCH(bool, escape);
    ArFixture f;
    // The two open invoices of the sample, copied until there are 4,096.
    for (int i = 0; i < 11; ++i)
        f.db().exec("INSERT INTO ArOpen (CltID, TransDate, TypeTrans, DocNo, Amt, Balance, CurrencyId, ExchangeRate) "
                    "SELECT CltID, TransDate, TypeTrans, DocNo, Amt, Balance, CurrencyId, ExchangeRate FROM ArOpen "
                    "WHERE Balance <> 0");
    QCOMPARE(f.db().scalar("SELECT COUNT(*) FROM ArOpen WHERE Balance <> 0").toInt(), 4096);
    ArContext ctx = context(f);
    TPreviewSink program;
    // SetPrintSink returns the sink it replaces. The scope guard puts it back, along with the
    // progress delay, whenever the function returns, including when a QVERIFY fails.
    TPrintSink *before = SetPrintSink(&program);
    const int delay = TReportLayoutPump::ProgressDelay();
    // A zero delay makes the progress window appear at once, so the watch timer can see it.
    TReportLayoutPump::SetProgressDelay(0);
    const auto restore = qScopeGuard([&] {
        SetPrintSink(before);
        TReportLayoutPump::SetProgressDelay(delay);
    });

    auto *dialog = new TPrintArDetailAgingForm(ctx);
    dialog->setAttribute(Qt::WA_DeleteOnClose);
    // Client 0 asks for the detail aging of every client.
    QMetaObject::invokeMethod(dialog, "ShowFor", Q_ARG(int, 0), Q_ARG(QDate, QDate(2009, 1, 31)));
    QVERIFY(clicks::activate(dialog));

    // What the person sees while the report runs, and does.
    bool cancel = true;
    int pagesAtCancel = -1;
    QStringList previews;
    // The timer fires every 5 ms while the report runs, from inside the click below. It stands for
    // the person watching the progress window and any preview window.
    QTimer watch;
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, [&] {
        for (QWidget *w : QApplication::topLevelWidgets()) {
            if (!w->isVisible())
                continue;
            // The timer acts on the progress window only while cancelling is wanted and has not
            // happened yet, so it cancels at most once.
            if (auto *progress = qobject_cast<TReportProgressForm *>(w); progress && cancel && pagesAtCancel < 0) {
                QCOMPARE(progress->windowTitle(), QString("A/R DETAIL AGING"));
                const QString text = progress->PagesLabel->text();
                if (text == "Preparing the report ...")
                    continue; // the rows are being read
                // The first word of the label is the page count: "3 pages prepared" gives 3.
                const int pages = text.section(' ', 0, 0).toInt();
                QVERIFY2(text.endsWith(pages == 1 ? " page prepared" : " pages prepared"), qPrintable(text));
                if (pages < 2)
                    continue; // part-way: once a page or two are laid out
                pagesAtCancel = pages;
                if (escape)
                    QTest::keyClick(progress, Qt::Key_Escape);
                else
                    QVERIFY(clicks::click(progress->CancelBtn));
            }
            // Every preview window the timer sees is recorded and closed. After a cancel the list
            // must stay empty.
            if (auto *preview = qobject_cast<TQReportsPreviewForm *>(w)) {
                previews << preview->windowTitle();
                preview->close();
            }
        }
    });
    watch.start();
    QVERIFY(clicks::click(dialog->ViewBtn));
    // Posted deferred deletes are delivered first, so windows and pages freed by deleteLater are
    // gone before they are counted.
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QVERIFY2(pagesAtCancel >= 2, "the progress never showed two pages laid out");
    QVERIFY2(previews.isEmpty(), qPrintable(previews.join(", ")));
    // No page objects may outlive the cancelled report.
    QCOMPARE(TMWPages::Alive(), 0);
    QVERIFY(!QApplication::overrideCursor());
    for (QWidget *w : QApplication::topLevelWidgets())
        QVERIFY(!qobject_cast<TReportProgressForm *>(w) || !w->isVisible());
    QVERIFY(dialog->isVisible());

    // Again, left to run: the whole report, more pages than were laid out.
    cancel = false;
    QVERIFY(clicks::activate(dialog));
    QVERIFY(clicks::click(dialog->ViewBtn));
    QCoreApplication::sendPostedEvents(nullptr, QEvent::DeferredDelete);
    QCOMPARE(previews.size(), 1);
    // The finished preview's caption reads, for example, "A/R DETAIL AGING - 57 pages FINISHED".
    // The captured 57 must exceed the pages laid out when the first run was cancelled.
    const QRegularExpression caption("^A/R DETAIL AGING - (\\d+) pages FINISHED$");
    const QRegularExpressionMatch m = caption.match(previews.first());
    QVERIFY2(m.hasMatch(), qPrintable(previews.first()));
    QVERIFY(m.captured(1).toInt() > pagesAtCancel);
    QCOMPARE(TMWPages::Alive(), 0);
    QVERIFY(!QApplication::overrideCursor());
}

QTEST_MAIN(TestArForms)
#include "tst_arforms.moc"
