#include "Clicks.h"
#include "ScreenCheck.h"
#include "platform/ui/BusyCursor.h"
#include "platform/ui/DataBinding.h"
#include "platform/ui/ReadOnlyBox.h"
#include "platform/ui/VisibleRowSizer.h"
#include "platform/ui/FormUtils.h"
#include "platform/ui/HelpWindow.h"
#include "platform/ui/SendKeys.h"
#include "platform/ui/UiResources.h"
#include "platform/db/MemTable.h"
#include "platform/db/RecordTableModel.h"
#include "platform/ui/HtmlCellDelegate.h"
#include "platform/ui/ModalRunner.h"
#include "platform/ui/FigureCells.h"
#include "platform/core/DateEntry.h"
#include "platform/core/Formats.h"
#include "platform/core/RegionalSettings.h"

#include <QtTest>
#include <QApplication>
#include <QDialog>
#include <QHeaderView>
#include <QLineEdit>
#include <QPushButton>
#include <QStandardItemModel>
#include <QTableWidget>
#include <QToolTip>
#include <QTableView>
#include <QVBoxLayout>

// Two screen classes of their own, found by their class names.
class TStubListForm : public QWidget
{
    Q_OBJECT
};
class TStubDialogForm : public QDialog
{
    Q_OBJECT
};

class TestScreenUtils : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void stretchColumns_data();
    void stretchColumns();
    void stretchVisibleColumns_data();
    void stretchVisibleColumns();
    void stretchAGrid();
    void keepColumnsAboveMinimums_data();
    void keepColumnsAboveMinimums();
    void narrowGridKeepsItsHeadings();
    void namesStayWholeBesideTheBillions();
    void figuresAsTheRegionWritesThem_data();
    void figuresAsTheRegionWritesThem();
    void richTextCellsShowWhatTheyHoldNow_data();
    void richTextCellsShowWhatTheyHoldNow();
    void aRowTallerThanItsGridReadsToItsEnd_data();
    void aRowTallerThanItsGridReadsToItsEnd();
    void pageKeysTurnATallRowsPages_data();
    void pageKeysTurnATallRowsPages();
    void pageUpReadsATallRowFromItsEnd_data();
    void pageUpReadsATallRowFromItsEnd();
    void titleCutAtTheOpeningSizeIsReported_data();
    void titleCutAtTheOpeningSizeIsReported();
    void readOnlyBoxShowsTheStartOfAName_data();
    void readOnlyBoxShowsTheStartOfAName();
    void findFormByClassName();
    void dockedScreensCountAsOpen();
    void nestedBusyCursors();
    void keyPresses();
    void f1OpensTheNearestHelpContext();
    void everyWrittenTopicIsBundled_data();
    void everyWrittenTopicIsBundled();
    void picturesAreBundled_data();
    void picturesAreBundled();
};

void TestScreenUtils::initTestCase()
{
    korvel::initUiResources();
}

void TestScreenUtils::stretchColumns_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<QVector<int>>("expected");

    // spare = 800 - (300 + 3 + 21) = 476, share 158, the last takes 160.
    QTest::newRow("three columns share the spare") << 800 << 600 << QVector<int>{100, 100, 100}
                                                  << QVector<int>{258, 258, 260};
    QTest::newRow("narrower than the minimum: unchanged") << 500 << 600 << QVector<int>{100, 100, 100}
                                                          << QVector<int>{100, 100, 100};
    // spare = 600 - (200 + 2 + 21) = 377, share 188.
    QTest::newRow("exactly the minimum stretches") << 600 << 600 << QVector<int>{100, 100}
                                                   << QVector<int>{288, 289};
    // spare = 200 - (300 + 3 + 21) = -124, share -41 (toward zero), last -42.
    QTest::newRow("negative spare shrinks") << 200 << 0 << QVector<int>{100, 100, 100}
                                            << QVector<int>{59, 59, 58};
    QTest::newRow("one column takes it all") << 300 << 0 << QVector<int>{50} << QVector<int>{278};
}

void TestScreenUtils::stretchColumns()
{
    QFETCH(int, gridWidth);
    QFETCH(int, minimum);
    QFETCH(QVector<int>, widths);
    QFETCH(QVector<int>, expected);
    QCOMPARE(stretchedColumnWidths(gridWidth, minimum, widths), expected);
}

void TestScreenUtils::stretchVisibleColumns_data()
{
    QTest::addColumn<int>("gridWidth");
    QTest::addColumn<int>("minimum");
    QTest::addColumn<int>("fixedCols");
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<QVector<int>>("expected");

    // available 400 - 18 - 20 = 362, spare 362 - (2 + 100) = 260, share 130.
    QTest::newRow("fixed column and a hidden one") << 400 << 0 << 1 << QVector<int>{20, 50, 50, 0}
                                                   << QVector<int>{20, 180, 180, 0};
    QTest::newRow("hidden column in the middle stays 0") << 400 << 0 << 0 << QVector<int>{50, 0, 50}
                                                         << QVector<int>{190, 0, 190};
    // available 383, spare 383 - (3 + 100) = 280, share 93; the last visible gets 280 - 186.
    QTest::newRow("last visible takes the remainder") << 401 << 0 << 0 << QVector<int>{40, 30, 30, 0}
                                                      << QVector<int>{133, 123, 124, 0};
    QTest::newRow("no visible column: unchanged") << 400 << 0 << 1 << QVector<int>{20, 0, 0}
                                                  << QVector<int>{20, 0, 0};
    QTest::newRow("narrower than the minimum: unchanged") << 300 << 400 << 0 << QVector<int>{50, 50}
                                                          << QVector<int>{50, 50};
}

void TestScreenUtils::stretchVisibleColumns()
{
    QFETCH(int, gridWidth);
    QFETCH(int, minimum);
    QFETCH(int, fixedCols);
    QFETCH(QVector<int>, widths);
    QFETCH(QVector<int>, expected);
    QCOMPARE(stretchedVisibleColumnWidths(gridWidth, minimum, widths, fixedCols), expected);
}

void TestScreenUtils::stretchAGrid()
{
    QStandardItemModel model(2, 3);
    QTableView grid;
    grid.setModel(&model);
    grid.verticalHeader()->hide();
    grid.resize(800, 200);
    for (int c = 0; c < 3; ++c)
        grid.setColumnWidth(c, 100);
    StretchGridColumns(600, &grid);
    QCOMPARE(grid.columnWidth(0), 258);
    QCOMPARE(grid.columnWidth(2), 260);

    grid.setColumnHidden(1, true);
    grid.setColumnWidth(0, 100);
    grid.setColumnWidth(2, 100);
    StretchVisibleGridColumns(0, &grid);
    // available 782, spare 782 - (2 + 200) = 580, share 290.
    QCOMPARE(grid.columnWidth(0), 390);
    QCOMPARE(grid.columnWidth(2), 390);
    QVERIFY(grid.isColumnHidden(1));
}

void TestScreenUtils::keepColumnsAboveMinimums_data()
{
    QTest::addColumn<QVector<int>>("widths");
    QTest::addColumn<QVector<int>>("minimums");
    QTest::addColumn<int>("maxTotal");
    QTest::addColumn<QVector<int>>("expected");
    QTest::newRow("all fit: unchanged") << QVector<int>{50, 100} << QVector<int>{40, 60} << -1
                                        << QVector<int>{50, 100};
    // 20 short; the room above the minimums is 60 and 20: shares 15 and 5.
    QTest::newRow("taken in proportion to the room")
        << QVector<int>{20, 100, 40} << QVector<int>{40, 40, 20} << -1 << QVector<int>{40, 85, 35};
    QTest::newRow("hidden stays hidden") << QVector<int>{0, 10, 100} << QVector<int>{30, 30, 30} << -1
                                         << QVector<int>{0, 30, 80};
    QTest::newRow("no room: wider than before") << QVector<int>{20, 40} << QVector<int>{40, 40} << -1
                                                << QVector<int>{40, 40};
    // 160 into 150: 10 from the columns with room (60 and 20 above: 7 and 2, the last 1 more).
    QTest::newRow("kept within the total") << QVector<int>{100, 40, 20} << QVector<int>{40, 20, 20} << 150
                                           << QVector<int>{93, 37, 20};
}

void TestScreenUtils::keepColumnsAboveMinimums()
{
    QFETCH(QVector<int>, widths);
    QFETCH(QVector<int>, minimums);
    QFETCH(int, maxTotal);
    QFETCH(QVector<int>, expected);
    QCOMPARE(keptAboveMinimums(widths, minimums, maxTotal), expected);
}

void TestScreenUtils::narrowGridKeepsItsHeadings()
{
    // A grid narrower than its designed columns: stretching takes from the
    // wide columns, not the short headings, and nothing scrolls sideways.
    QStandardItemModel model(30, 4);
    model.setHorizontalHeaderLabels({"Description", "Started at", "Duration", "Use as Default Description?"});
    QTableView grid;
    grid.setModel(&model);
    grid.verticalHeader()->hide();
    for (int c = 0; c < 4; ++c)
        grid.setColumnWidth(c, c == 0 ? 300 : 80);
    FitColumnHeadings(grid.horizontalHeader());
    grid.resize(400, 200);
    grid.show();
    StretchVisibleGridColumns(0, &grid);
    const QFontMetrics fm(grid.horizontalHeader()->font());
    QVERIFY(grid.columnWidth(1) > fm.horizontalAdvance("Started"));
    QVERIFY(grid.columnWidth(2) > fm.horizontalAdvance("Duration"));
    QVERIFY(grid.columnWidth(3) > fm.horizontalAdvance("Description?"));
    QVERIFY(grid.columnWidth(0) < 300);
    QVERIFY(grid.horizontalHeader()->length() <= grid.viewport()->width());
    // The long heading wraps onto more lines; the heading row grew to show them.
    QVERIFY(grid.horizontalHeader()->height() >= 3 * fm.height());
}

void TestScreenUtils::namesStayWholeBesideTheBillions()
{
    // A worksheet of the billions in a narrow window: the figures may be
    // drawn smaller, but the names keep their words whole ("Bluewat / er"
    // reads as two words).
    QStandardItemModel model(6, 5);
    model.setHorizontalHeaderLabels({"Client / Project", "Time", "Expenses", "Tax", "Total to Invoice"});
    for (int r = 0; r < 6; ++r) {
        model.setItem(r, 0, new QStandardItem(r % 2 ? "Bluewater Printing" : "Harbor Lumber & Supply"));
        for (int c = 1; c < 5; ++c)
            model.setItem(r, c, new QStandardItem("7,999,999,920.00"));
    }
    QTableView grid;
    grid.setModel(&model);
    grid.verticalHeader()->hide();
    for (int c = 0; c < 5; ++c)
        grid.setColumnWidth(c, c == 0 ? 330 : 100);
    FitColumnHeadings(grid.horizontalHeader());
    grid.resize(420, 200);
    grid.show();
    StretchVisibleGridColumns(0, &grid);
    const int word = grid.fontMetrics().horizontalAdvance("Bluewater");
    QVERIFY2(grid.columnWidth(0) > word + 4, qPrintable(QString("names column %1 px, \"Bluewater\" %2 px")
                                                        .arg(grid.columnWidth(0)).arg(word)));
    QVERIFY(grid.horizontalHeader()->length() <= grid.viewport()->width());
}

namespace {

// A grid of one right-aligned rich-text column over rows of `texts`.
struct RichGrid
{
    QTableView view;
    db::RecordTableModel model;
    RichGrid(const QStringList &texts, int width)
    {
        db::GridColumn c(QStringLiteral("T"), QStringLiteral("Text"), Qt::AlignRight | Qt::AlignVCenter);
        c.html = true;
        model.setColumns({c});
        show(texts);
        view.setItemDelegate(new THtmlCellDelegate(&view));
        view.setModel(&model);
        view.verticalHeader()->hide();
        view.setColumnWidth(0, width);
        view.resize(260, 120);
        view.show();
    }
    void show(const QStringList &texts)
    {
        db::MemTable t(QStringList{QStringLiteral("T")});
        for (const QString &text : texts)
            t.setValue(t.appendRow(), 0, text);
        model.setTable(t);
    }
    QImage picture() { return view.viewport()->grab().toImage(); }
};

} // namespace

void TestScreenUtils::figuresAsTheRegionWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::newRow("United States") << "en_US";
    QTest::newRow("Germany") << "de_DE";
    QTest::newRow("France: grouped by narrow blanks, months of four letters") << "fr_FR";
}

// Amounts, hours and dates as each region writes them are figures, which a
// grid fits to their cells rather than wraps or cuts; names are not.
void TestScreenUtils::figuresAsTheRegionWritesThem()
{
    QFETCH(QString, locale);
    ScopedRegionalSettings region(RegionalSettings::fromLocale(QLocale(locale)));
    const QStringList figures{FormatAmount(Money::fromRaw(80000831140000)),
                              FormatAmount(QStringLiteral("% EUR"), Money::fromRaw(-12345678901234)),
                              FormatHours(99999999.5, true), dateentry::toText(QDate(2027, 2, 3)),
                              dateentry::toText(QDate(2026, 12, 14))};
    for (const QString &f : figures)
        QVERIFY2(ui::isFigure(f), qPrintable(f));
    QVERIFY(!ui::isFigure(QStringLiteral("Bluewater Printing")));
    QVERIFY(!ui::isFigure(QStringLiteral("Suite 4 000")));
}

void TestScreenUtils::richTextCellsShowWhatTheyHoldNow_data()
{
    QTest::addColumn<QStringList>("after");
    QTest::addColumn<int>("widthAfter");
    QTest::newRow("new texts") << QStringList{"<b>Beta</b> 2", "", "Alpha 1"} << 200;
    QTest::newRow("narrower column") << QStringList{"Alpha 1", "<b>Beta</b> 2", ""} << 120;
}

// A grid drawn once and then given other rows or a narrower column shows
// what a grid made afresh with them shows: nothing of its first drawing.
void TestScreenUtils::richTextCellsShowWhatTheyHoldNow()
{
    QFETCH(QStringList, after);
    QFETCH(int, widthAfter);
    RichGrid grid({"Alpha 1", "<b>Beta</b> 2", ""}, 200);
    QVERIFY(QTest::qWaitForWindowExposed(&grid.view));
    const QImage before = grid.picture();
    grid.show(after);
    grid.view.setColumnWidth(0, widthAfter);
    RichGrid fresh(after, widthAfter);
    QVERIFY(QTest::qWaitForWindowExposed(&fresh.view));
    QCOMPARE(grid.picture(), fresh.picture());
    QVERIFY(grid.picture() != before);
}

void TestScreenUtils::aRowTallerThanItsGridReadsToItsEnd_data()
{
    // However a grid grows its rows to their text, a row may grow taller
    // than the grid shows.
    QTest::addColumn<QString>("growth");
    QTest::newRow("wrapped in its column") << "wrapTextInRows";
    QTest::newRow("lines counted") << "fitRowsToLineCounts";
    QTest::newRow("fitted as it comes into view") << "VisibleRowSizer";
}

namespace {

// A grid of `rows` rows in a window 110 pixels high whose row `tallRow`
// holds `words` words (or as many lines), grown as `growth` says.
QTableWidget *tallRowGrid(QWidget &window, const QString &growth, int words, int rows = 10, int tallRow = 0)
{
    auto *grid = new QTableWidget(rows, 2, &window);
    grid->verticalHeader()->hide();
    grid->verticalHeader()->setDefaultSectionSize(21);
    grid->setColumnWidth(0, 150);
    grid->setColumnWidth(1, 60);
    QStringList parts;
    for (int i = 1; i <= words; ++i)
        parts << (growth == "fitRowsToLineCounts" ? QStringLiteral("Line %1").arg(i) : QStringLiteral("Harbor%1").arg(i));
    const QString tall = parts.join(growth == "fitRowsToLineCounts" ? QLatin1Char('\n') : QLatin1Char(' '));
    QVector<int> lineCounts;
    for (int r = 0; r < grid->rowCount(); ++r) {
        const QString text = r == tallRow ? tall : QStringLiteral("Row %1").arg(r + 1);
        grid->setItem(r, 0, new QTableWidgetItem(text));
        lineCounts << lineCountOf(text);
    }
    grid->setGeometry(0, 0, 240, 110);
    window.resize(240, 110);
    window.show();
    if (!QTest::qWaitForWindowExposed(&window))
        return nullptr;
    if (growth == "wrapTextInRows")
        wrapTextInRows(grid);
    else if (growth == "fitRowsToLineCounts")
        fitRowsToLineCounts(grid, lineCounts);
    else
        new ui::VisibleRowSizer(grid);
    QTest::qWait(20);
    return grid;
}

} // namespace

// A row of nine lines in a grid that shows four: the wheel brings its last
// line into sight (a grid scrolling a row at a time jumps from its first
// lines to the next row), and the screen check reports a grid that cannot.
void TestScreenUtils::aRowTallerThanItsGridReadsToItsEnd()
{
    QFETCH(QString, growth);
    QWidget window;
    QTableWidget *grid = tallRowGrid(window, growth, growth == "fitRowsToLineCounts" ? 9 : 18);
    QVERIFY(grid);
    const int room = grid->viewport()->height();
    QVERIFY2(grid->rowHeight(0) > room + 21,
             qPrintable(QStringLiteral("row %1 px, grid %2 px").arg(grid->rowHeight(0)).arg(room)));
    const auto endInSight = [grid, room] {
        const int bottom = grid->rowViewportPosition(0) + grid->rowHeight(0);
        return bottom > 0 && bottom <= room;
    };
    bool seen = endInSight();
    for (int notch = 0; notch < 30 && !seen; ++notch) {
        QVERIFY(clicks::wheelThroughWindow(grid->viewport(), QPoint(50, room / 2), 1));
        seen = endInSight();
    }
    QVERIFY2(seen, "the end of the tall row never came into sight");
    QVERIFY2(screencheck::problems(&window).isEmpty(), qPrintable(screencheck::problems(&window).join('\n')));

    grid->setVerticalScrollMode(QAbstractItemView::ScrollPerItem);
    grid->scrollToTop();
    const QStringList problems = screencheck::problems(&window);
    QVERIFY2(problems.size() == 1 && problems.first().contains(QLatin1String("its end cannot be read")),
             qPrintable(problems.join('\n')));
}

void TestScreenUtils::pageKeysTurnATallRowsPages_data()
{
    aRowTallerThanItsGridReadsToItsEnd_data();
}

// A row three times as high as its grid, chosen with a click: Page Down
// shows its middle lines, then its end, and only then leaves it; Page Up
// goes back through it to its first line.
void TestScreenUtils::pageKeysTurnATallRowsPages()
{
    QFETCH(QString, growth);
    QWidget window;
    QTableWidget *grid = tallRowGrid(window, growth, growth == "fitRowsToLineCounts" ? 20 : 44);
    QVERIFY(grid);
    const int room = grid->viewport()->height();
    QVERIFY2(grid->rowHeight(0) >= 3 * room,
             qPrintable(QStringLiteral("row %1 px, grid %2 px").arg(grid->rowHeight(0)).arg(room)));
    QVERIFY(clicks::clickCell(grid, 0, 1));
    QCOMPARE(grid->currentRow(), 0);
    const auto top = [grid] { return grid->rowViewportPosition(0); };
    const auto bottom = [grid, top] { return top() + grid->rowHeight(0); };

    QTest::keyClick(grid, Qt::Key_PageDown);
    QVERIFY2(top() < 0 && bottom() > room, qPrintable(QStringLiteral("row at %1-%2").arg(top()).arg(bottom())));
    QCOMPARE(grid->currentRow(), 0);
    int presses = 1;
    while (bottom() > room && presses++ < 10)
        QTest::keyClick(grid, Qt::Key_PageDown);
    QCOMPARE(bottom(), room); // its last line at the foot of the grid
    QCOMPARE(grid->currentRow(), 0);

    QTest::keyClick(grid, Qt::Key_PageUp);
    QVERIFY(top() < 0 && bottom() > room);
    for (int up = 0; top() < 0 && up < 10; ++up)
        QTest::keyClick(grid, Qt::Key_PageUp);
    QCOMPARE(top(), 0);
    QCOMPARE(grid->currentRow(), 0);

    for (int down = 0; down <= presses && grid->currentRow() == 0; ++down)
        QTest::keyClick(grid, Qt::Key_PageDown);
    QVERIFY(grid->currentRow() > 0);
    for (int up = 0; up < 3 && grid->currentRow() > 0; ++up)
        QTest::keyClick(grid, Qt::Key_PageUp);
    QCOMPARE(grid->currentRow(), 0);
}

void TestScreenUtils::pageUpReadsATallRowFromItsEnd_data()
{
    QTest::addColumn<QString>("growth");
    QTest::addColumn<int>("key");
    const QStringList growths{"wrapTextInRows", "fitRowsToLineCounts", "VisibleRowSizer"};
    for (const QString &growth : growths) {
        QTest::addRow("%s, Up", qPrintable(growth)) << growth << int(Qt::Key_Up);
        QTest::addRow("%s, Page Up", qPrintable(growth)) << growth << int(Qt::Key_PageUp);
    }
}

// A row three times as high as its grid, among others, never in sight
// before: from the end of the list the person goes up row by row; Up or
// Page Up from the row below it shows its last line at the foot of the
// grid, each Page Up then its lines above, each page still showing the line
// read last, down to its first line, and the next Page Up leaves it.
void TestScreenUtils::pageUpReadsATallRowFromItsEnd()
{
    QFETCH(QString, growth);
    QFETCH(int, key);
    constexpr int tallRow = 6;
    QWidget window;
    QTableWidget *grid = tallRowGrid(window, growth, growth == "fitRowsToLineCounts" ? 20 : 44, 14, tallRow);
    QVERIFY(grid);
    const int room = grid->viewport()->height();
    const auto press = [grid](int k, Qt::KeyboardModifiers modifiers = {}) {
        QTest::keyClick(grid, Qt::Key(k), modifiers);
        QTest::qWait(10); // what the screen shows between two keys
    };
    QVERIFY(clicks::clickCell(grid, 0, 1));
    press(Qt::Key_End, Qt::ControlModifier);
    QCOMPARE(grid->currentRow(), grid->rowCount() - 1);
    for (int up = 0; up < 20 && grid->currentRow() > tallRow + 1; ++up)
        press(Qt::Key_Up);
    QCOMPARE(grid->currentRow(), tallRow + 1);
    const auto top = [grid] { return grid->rowViewportPosition(tallRow); };
    const auto bottom = [grid, top] { return top() + grid->rowHeight(tallRow); };

    press(key);
    QCOMPARE(grid->currentRow(), tallRow);
    QVERIFY2(grid->rowHeight(tallRow) >= 3 * room,
             qPrintable(QStringLiteral("row %1 px, grid %2 px").arg(grid->rowHeight(tallRow)).arg(room)));
    QCOMPARE(bottom(), room); // its last line at the foot of the grid
    QVERIFY(top() < 0);

    bool middleSeen = false;
    for (int pages = 0; top() < 0 && pages < 10; ++pages) {
        const int before = top();
        press(Qt::Key_PageUp);
        QCOMPARE(grid->currentRow(), tallRow);
        QVERIFY2(top() > before && top() - before < room,
                 qPrintable(QStringLiteral("from %1 to %2 in a grid of %3").arg(before).arg(top()).arg(room)));
        middleSeen = middleSeen || (top() < 0 && bottom() > room);
    }
    QVERIFY(middleSeen);
    QCOMPARE(top(), 0); // its first line at the top

    press(Qt::Key_PageUp);
    QVERIFY(grid->currentRow() < tallRow);
}

// A small dialog whose caption is wider than what it holds opens wide
// enough for its caption, however its size is decided, whether shown as a
// window of its own or run modally; made narrower than its caption after it
// opened, the check reports the cut title.
void TestScreenUtils::titleCutAtTheOpeningSizeIsReported_data()
{
    QTest::addColumn<QString>("sizing");
    QTest::addColumn<bool>("modal");
    for (const char *sizing : {"fixed", "layout", "resized"}) {
        QTest::addRow("%s, shown", sizing) << QString::fromLatin1(sizing) << false;
        QTest::addRow("%s, modal", sizing) << QString::fromLatin1(sizing) << true;
    }
}

void TestScreenUtils::titleCutAtTheOpeningSizeIsReported()
{
    QFETCH(QString, sizing);
    QFETCH(bool, modal);
    const QString title = QStringLiteral("A/R Summary Aging Report");
    QDialog d;
    d.setWindowTitle(title);
    auto *layout = new QVBoxLayout(&d);
    auto *view = new QPushButton(QStringLiteral("&View"), &d);
    layout->addWidget(view);
    if (sizing == QLatin1String("fixed"))
        layout->setSizeConstraint(QLayout::SetFixedSize);
    else if (sizing == QLatin1String("resized"))
        d.resize(120, 80);
    QFont bold = d.font();
    bold.setBold(true);
    const int titleWidth = QFontMetrics(bold).horizontalAdvance(title);
    QVERIFY(view->sizeHint().width() + 40 < titleWidth); // the content alone would cut it

    QStringList seen{QStringLiteral("not run")};
    int width = 0;
    const auto look = [&] {
        seen = screencheck::problems(&d).filter(title);
        width = d.width();
    };
    if (modal) {
        ui::ScopedModalRunner runner([&](QDialog *dialog) {
            look();
            dialog->reject();
            return int(QDialog::Rejected);
        });
        ui::execModal(&d);
    } else {
        d.show();
        QVERIFY(QTest::qWaitForWindowExposed(&d));
        look();
    }
    QVERIFY2(seen.isEmpty(), qPrintable(seen.join('\n')));
    QVERIFY(width > titleWidth);

    if (sizing == QLatin1String("layout") && !modal) {
        // A window nothing holds to a width, made narrow after it opened.
        QWidget bare;
        bare.setWindowTitle(title);
        bare.show();
        QVERIFY(QTest::qWaitForWindowExposed(&bare));
        bare.resize(titleWidth / 2, 60);
        const QStringList cut = screencheck::problems(&bare).filter(title);
        QCOMPARE(cut.size(), 1);
        QVERIFY2(cut.first().contains(QStringLiteral("is cut")), qPrintable(cut.first()));
    }
}

void TestScreenUtils::readOnlyBoxShowsTheStartOfAName_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<bool>("bound");
    QTest::addColumn<bool>("runsOn");
    const QString longName = QStringLiteral("3>X</B> & \"Q\" Bluewater Printing and Harbor Lumber Supply of the "
                                            "Northern Coast Region WWWWWWWWWW");
    QTest::newRow("long name, filled by its screen") << longName << false << true;
    QTest::newRow("long name, from its field") << longName << true << true;
    QTest::newRow("name that fits") << QStringLiteral("Bluewater") << false << false;
    QTest::newRow("name that fits, from its field") << QStringLiteral("Bluewater") << true << false;
}

// A box that only shows a name shows where the name starts, says with a
// "…" that it goes on, and shows it whole on hover; a name that fits shows
// neither.
void TestScreenUtils::readOnlyBoxShowsTheStartOfAName()
{
    QFETCH(QString, name);
    QFETCH(bool, bound);
    QFETCH(bool, runsOn);
    QWidget window;
    auto *box = new QLineEdit(&window);
    box->setGeometry(10, 10, 200, box->sizeHint().height());
    ui::makeReadOnlyBox(box);
    // The field a person types into, which has the focus meanwhile.
    auto *entry = new QLineEdit(&window);
    entry->setGeometry(10, 20 + box->height(), 200, entry->sizeHint().height());
    ui::RecordSource source;
    window.resize(220, 30 + 2 * box->height());
    window.show();
    QVERIFY(clicks::activate(&window));
    entry->setFocus();
    // Filled as a screen fills it for one client, then another, and that
    // one again.
    const auto fill = [&](const QString &text) {
        if (bound) {
            Record r;
            r.setValue(QStringLiteral("CltName"), text);
            source.setRecord(r);
        } else {
            box->setText(text);
        }
    };
    if (bound) {
        ui::setDataField(box, QStringLiteral("CltName"));
        ui::bindControl(box, &source);
    }
    fill(QStringLiteral("Another client of a name long enough to run on past the box's right edge"));
    fill(name);
    fill(name);
    QCOMPARE(box->text(), name);
    QCOMPARE(box->cursorPosition(), 0);
    QCOMPARE(ui::textRunsOn(box), runsOn);
    QLabel *sign = nullptr;
    for (QLabel *l : box->findChildren<QLabel *>())
        if (l->isVisible())
            sign = l;
    QCOMPARE(sign != nullptr, runsOn);
    QCOMPARE(box->toolTip(), runsOn ? name : QString());
    if (runsOn) {
        QCOMPARE(sign->text(), QStringLiteral("\u2026"));
        QVERIFY(box->rect().contains(sign->geometry()));
        QVERIFY(sign->geometry().right() >= box->width() - 10);
        // On hover, the whole name.
        const QPoint at(box->width() - 5, box->height() / 2);
        QHelpEvent hover(QEvent::ToolTip, at, box->mapToGlobal(at));
        QApplication::sendEvent(box, &hover);
        QTRY_COMPARE(QToolTip::text(), name);
        QToolTip::hideText();
    }
    // Read to its end with the keys, it is back at its start once left.
    QVERIFY(clicks::click(box));
    QTest::keyClick(box, Qt::Key_End);
    QCOMPARE(box->cursorPosition(), name.size());
    clicks::tab();
    QCOMPARE(clicks::focused(), entry);
    QCOMPARE(box->cursorPosition(), 0);
    QVERIFY2(screencheck::problems(&window).isEmpty(), qPrintable(screencheck::problems(&window).join('\n')));
}

void TestScreenUtils::findFormByClassName()
{
    auto *list = new TStubListForm;
    list->show();
    QCOMPARE(FindFormByClassName("TStubListForm"), list);
    QCOMPARE(FindFormByClassName("tstublistform"), nullptr);
    QCOMPARE(FindFormByClassName("TStubDialogForm"), nullptr);
    list->close();
    QCOMPARE(FindFormByClassName("TStubListForm"), nullptr);
    delete list;
}

void TestScreenUtils::dockedScreensCountAsOpen()
{
    QWidget main;
    main.show();
    const int before = int(ui::openForms().size());
    auto *docked = new TStubListForm;
    docked->setParent(&main);
    ui::markDocked(docked);
    docked->show();
    QCOMPARE(ui::openForms().size(), before + 1);
    QCOMPARE(FindFormByClassName("TStubListForm"), docked);

    // Help is no screen of the program.
    ui::showHelp(1100);
    QCOMPARE(ui::openForms().size(), before + 1);
    ui::HelpWindow::instance()->close();
}

void TestScreenUtils::nestedBusyCursors()
{
    QVERIFY(!QApplication::overrideCursor());
    SetHourglassCursor();
    {
        ui::BusyCursor inner;
        SetHourglassCursor();
        RestoreCursor();
        QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    }
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    RestoreCursor();
    QVERIFY(!QApplication::overrideCursor());
    // A stray restore leaves an outer guard's hourglass alone.
    ui::BusyCursor guard;
    RestoreCursor();
    QCOMPARE(QApplication::overrideCursor()->shape(), Qt::WaitCursor);
    guard.restore();
    QVERIFY(!QApplication::overrideCursor());
}

void TestScreenUtils::keyPresses()
{
    QWidget w;
    auto *first = new QLineEdit("12-Mar-2008", &w);
    auto *second = new QLineEdit(&w);
    QStandardItemModel model(3, 1);
    auto *grid = new QTableView(&w);
    grid->setModel(&model);
    auto *layout = new QVBoxLayout(&w);
    layout->addWidget(first);
    layout->addWidget(second);
    layout->addWidget(grid);
    w.show();
    QApplication::setActiveWindow(&w);
    QVERIFY(QTest::qWaitForWindowActive(&w));

    first->setFocus();
    first->setCursorPosition(3);
    QVERIFY(SendShiftEndKeys());
    QCOMPARE(first->selectedText(), QString("Mar-2008"));

    QVERIFY(SendTabKey());
    QCOMPARE(QApplication::focusWidget(), second);

    grid->setFocus();
    grid->setCurrentIndex(model.index(0, 0));
    QVERIFY(SendDownKey());
    QVERIFY(SendDownKey());
    QVERIFY(SendDownKey());
    QCOMPARE(grid->currentIndex().row(), 2);
    QVERIFY(SendUpKey());
    QCOMPARE(grid->currentIndex().row(), 1);
}

void TestScreenUtils::f1OpensTheNearestHelpContext()
{
    QWidget screen;
    ui::setHelpContext(&screen, 1100);
    auto *panel = new QWidget(&screen);
    auto *edit = new QLineEdit(panel);
    (new QVBoxLayout(&screen))->addWidget(panel);
    (new QVBoxLayout(panel))->addWidget(edit);
    screen.show();
    QApplication::setActiveWindow(&screen);
    QVERIFY(QTest::qWaitForWindowActive(&screen));
    edit->setFocus();

    QVERIFY(SendKey(vk::F1));
    QCOMPARE(ui::HelpWindow::instance()->context(), 1100);
    QVERIFY(ui::HelpWindow::instance()->text().contains("The main window"));

    ui::setHelpContext(&screen, 0);
    ui::HelpWindow::instance()->close();
    QVERIFY(!SendKey(vk::F1));
}

void TestScreenUtils::everyWrittenTopicIsBundled_data()
{
    QTest::addColumn<int>("context");
    for (int c : {1100, 10000, 34510, 52020, 190000})
        QTest::newRow(qPrintable(QString::number(c))) << c;
}

void TestScreenUtils::everyWrittenTopicIsBundled()
{
    QFETCH(int, context);
    QVERIFY(!ui::helpTopic(context).isEmpty());
}

void TestScreenUtils::picturesAreBundled_data()
{
    QTest::addColumn<QString>("file");
    QTest::addColumn<QSize>("size");
    QTest::newRow("splash") << ":/images/splash.jpg" << QSize(450, 251);
    QTest::newRow("about") << ":/images/about.jpg" << QSize(128, 128);
    QTest::newRow("login") << ":/images/login.jpg" << QSize(96, 96);
}

void TestScreenUtils::picturesAreBundled()
{
    QFETCH(QString, file);
    QFETCH(QSize, size);
    const QImage picture(file);
    QCOMPARE(picture.size(), size);
}

QTEST_MAIN(TestScreenUtils)
#include "tst_screenutils.moc"
