/*
 * Tests how RecordTableModel turns records into grid cells: HTML columns escape the user's text
 * and keep it raw under PlainTextRole, per-column formatters and per-row markup shape what is
 * shown, and sorting, appending and removing change the rows. Further tests lay rows of a second
 * table between the model's own rows through a row map, where each non-negative entry names a
 * source row and each negative entry an own row. replaceRows then splices a stretch of that map
 * and must keep every other row's content while renumbering the source rows past the change.
 */
#include "platform/db/RecordTableModel.h"

#include <QSignalSpy>
#include <QtTest>

using namespace db;

namespace {
// Three clients whose names hold an ampersand, a script tag and a line break; each call builds
// fresh records, so tests can compare the model against an untouched copy.
RecordSet clients()
{
    RecordSet rows;
    // Balances are raw Money values; the checks below expect 12345000 to read as 1234.50 and -5000
    // as -0.50 at two places.
    const struct { const char *name; qint64 balance; } data[] = {
        {"Acme & Sons", 12345000}, {"<script>alert(1)</script>", -5000}, {"Line one\nLine two", 0}};
    for (const auto &d : data) {
        Record r;
        r.setValue("CltName", QString::fromUtf8(d.name));
        r.setValue("Balance", QVariant::fromValue(Money::fromRaw(d.balance)));
        rows << r;
    }
    return rows;
}
} // namespace

class TestRecordTableModel : public QObject
{
    Q_OBJECT
private slots:
    void htmlCellsEscapeUserText_data();
    void htmlCellsEscapeUserText();
    void columnsFormatAlignAndTitle();
    void htmlCellFillsEachPlaceOnce();
    void rowsShownFromASourceTable();
    void aSourceRowPutInPlace();
};

// Each case names a client row, the markup wrapped around the name with %1, and the escaped
// display text expected.
void TestRecordTableModel::htmlCellsEscapeUserText_data()
{
    QTest::addColumn<int>("row");
    QTest::addColumn<QString>("markup");
    QTest::addColumn<QString>("display");
    QTest::newRow("ampersand") << 0 << "%1" << "Acme &amp; Sons";
    QTest::newRow("markup in a name, bold cell")
        << 1 << "<b>%1</b>" << "<b>&lt;script&gt;alert(1)&lt;/script&gt;</b>";
    QTest::newRow("line breaks, right bold cell")
        << 2 << "<p align=\"right\"><b>%1</b></p>" << "<p align=\"right\"><b>Line one<br>Line two</b></p>";
}

// Both columns read the same field, so only the html flag differs: column 0 must escape and mark
// up, column 1 must give the raw name.
void TestRecordTableModel::htmlCellsEscapeUserText()
{
    QFETCH(int, row);
    QFETCH(QString, markup);
    QFETCH(QString, display);
    RecordTableModel model;
    GridColumn name{"CltName", "Client"};
    name.html = true;
    name.markup = markup;
    GridColumn plain{"CltName", "Client (plain)"};
    model.setColumns({name, plain});
    model.setRecords(clients());

    QCOMPARE(model.data(model.index(row, 0)).toString(), display);
    QVERIFY(model.data(model.index(row, 0), RecordTableModel::HtmlRole).toBool());
    const QString userText = clients()[row].text("CltName");
    QCOMPARE(model.data(model.index(row, 0), RecordTableModel::PlainTextRole).toString(), userText);
    QCOMPARE(model.data(model.index(row, 1)).toString(), userText);
    QVERIFY(!model.data(model.index(row, 1), RecordTableModel::HtmlRole).toBool());
}

void TestRecordTableModel::columnsFormatAlignAndTitle()
{
    RecordTableModel model;
    GridColumn balance{"Balance", "Balance"};
    // format changes only the displayed text; EditRole still gives the raw balance, as the check
    // below it shows.
    balance.format = [](const db::Row &r) { return r.money("Balance").toPlainText(2); };
    balance.alignment = Qt::AlignRight | Qt::AlignVCenter;
    GridColumn total{"Balance", "Total"};
    total.html = true;
    // rowMarkup picks the markup per row: red for a negative balance. With no format the cell
    // shows the raw number, so row 1 gives "-5000" inside the font tag.
    total.rowMarkup = [](const db::Row &r) {
        return r.money("Balance").raw() < 0 ? QString("<font color=\"red\">%1</font>") : QString("%1");
    };
    model.setColumns({{"CltName", "Client"}, balance, total});
    model.setRecords(clients());

    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.columnCount(), 3);
    QCOMPARE(model.headerData(1, Qt::Horizontal).toString(), QString("Balance"));
    QCOMPARE(model.data(model.index(0, 1)).toString(), QString("1234.50"));
    QCOMPARE(model.data(model.index(1, 1)).toString(), QString("-0.50"));
    QCOMPARE(model.data(model.index(0, 1), Qt::EditRole).toLongLong(), 12345000);
    QCOMPARE(model.data(model.index(0, 1), Qt::TextAlignmentRole).value<Qt::Alignment>(),
             Qt::AlignRight | Qt::AlignVCenter);
    QCOMPARE(model.data(model.index(1, 2)).toString(), QString("<font color=\"red\">-5000</font>"));
    QCOMPARE(model.data(model.index(0, 2)).toString(), QString("12345000"));

    // Sorting by Balance puts the -5000 row first, ahead of 0 and 12345000.
    model.sortBy({{"Balance"}});
    QCOMPARE(model.record(0).text("CltName"), QString("<script>alert(1)</script>"));
    Record extra;
    extra.setValue("CltName", "Zed");
    // appendRecord returns the new row's index, 3 after three clients; the record has no Balance,
    // yet the formatter still shows 0.00.
    QCOMPARE(model.appendRecord(extra), 3);
    QCOMPARE(model.data(model.index(3, 1)).toString(), QString("0.00"));
    model.removeRecordAt(0);
    QCOMPARE(model.rowCount(), 3);
}

// The %2 inside the first argument must survive as text instead of taking the second argument, and
// every argument is escaped.
void TestRecordTableModel::htmlCellFillsEachPlaceOnce()
{
    // A place holder typed by the user stays text.
    QCOMPARE(htmlCell("<b>%1</b> %2", {"50%2 off", "<i>"}), QString("<b>50%2 off</b> &lt;i&gt;"));
}

// Rows of a second table are drawn from it through the columns, between
// the model's own rows, and nothing of them is copied.
void TestRecordTableModel::rowsShownFromASourceTable()
{
    // The source holds the three clients; the own table holds one total row of Kind 2.
    MemTable source = MemTable::fromRecords(clients());
    MemTable own({"Name", "Kind"});
    Record total = own.newRecord();
    total.setValue("Name", "Total <all>");
    total.setValue("Kind", 2);
    own.append(total);

    GridColumn name{"Name", "Client"};
    name.html = true;
    name.markup = "<i>%1</i>";
    // sourceValue gives the cell for rows drawn from the source; own rows use their own Name and
    // Kind fields.
    name.sourceValue = [](const db::Row &r) { return r.text("CltName"); };
    name.rowMarkup = [](const db::Row &r) { return r.integer("Kind") == 2 ? QString("<b>%1</b>") : QString("%1"); };
    GridColumn kind{"Kind", "Kind"};
    kind.sourceValue = [](const db::Row &r) { return r.money("Balance").raw() < 0 ? 3 : 1; };
    RecordTableModel model;
    model.setColumns({name, kind});
    // Map {2, 0, -1, 1}: grid row 0 shows source row 2, row 1 source row 0, row 2 the first own
    // row (-1), row 3 source row 1.
    model.setRows(own, source, {2, 0, -1, 1});

    QCOMPARE(model.rowCount(), 4);
    QCOMPARE(model.sourceRow(0), 2);
    QCOMPARE(model.sourceRow(2), -1);
    QCOMPARE(model.record(2).text("Name"), QString("Total <all>"));
    QCOMPARE(model.data(model.index(0, 0)).toString(), QString("<i>Line one<br>Line two</i>"));
    QCOMPARE(model.data(model.index(3, 0)).toString(), QString("<i>&lt;script&gt;alert(1)&lt;/script&gt;</i>"));
    QCOMPARE(model.data(model.index(3, 0), RecordTableModel::PlainTextRole).toString(),
             QString("<script>alert(1)</script>"));
    QCOMPARE(model.data(model.index(2, 0)).toString(), QString("<b>Total &lt;all&gt;</b>"));
    // Source row 0 has a positive balance, so Kind is 1; source row 1 is negative, giving 3; the
    // own total keeps its stored 2.
    QCOMPARE(model.data(model.index(1, 1), Qt::EditRole), QVariant(1));
    QCOMPARE(model.data(model.index(3, 1), Qt::EditRole), QVariant(3));
    QCOMPARE(model.data(model.index(2, 1), Qt::EditRole), QVariant(2));
    QVERIFY(model.data(model.index(1, 0), RecordTableModel::HtmlRole).toBool());

    // The model keeps the rows as they were given.
    source.setValue(0, "CltName", "Renamed");
    // Renaming source row 0 after setRows leaves grid row 1 showing the old name.
    QCOMPARE(model.data(model.index(1, 0), RecordTableModel::PlainTextRole).toString(), QString("Acme & Sons"));

    model.setColumnTitle(0, "Customer");
    QCOMPARE(model.headerData(0, Qt::Horizontal).toString(), QString("Customer"));
    // setRecords drops the row map, so every row becomes the model's own and sourceRow gives -1.
    model.setRecords(clients());
    QCOMPARE(model.rowCount(), 3);
    QCOMPARE(model.sourceRow(0), -1);
}

namespace {
// Negative own-row codes fold to -1, so comparisons check only where source rows sit, not which
// own row fills a gap.
QVector<int> shownSources(const RecordTableModel &model)
{
    QVector<int> rows;
    for (int r = 0; r < model.rowCount(); ++r)
        rows << std::max(-1, model.sourceRow(r));
    return rows;
}
} // namespace

// A row of the source inserted or removed: the rows around it change, every
// other row keeps what it shows, its number following the move, and a row
// is found in the grid by its number among runs of own rows.
void TestRecordTableModel::aSourceRowPutInPlace()
{
    // Source rows hold 0 to 6; own rows are "total 0" to "total 5".
    MemTable source({"N"});
    for (int i = 0; i < 7; ++i)
        source.setValue(source.appendRow(), 0, i);
    MemTable own({"Name"});
    for (int i = 0; i < 6; ++i)
        own.setValue(own.appendRow(), 0, QStringLiteral("total %1").arg(i));
    RecordTableModel model;
    model.setColumns({GridColumn{"Name", "Name"}});
    // Three groups of source rows, each followed by two own rows; own rows
    // first and last as well.
    model.setRows(own, source, {-1, 0, 1, -2, -3, 2, 3, 4, -4, -5, 5, 6, -6});
    // Each source row's grid position read off the map: source 0 at 1, 1 at 2, 2 at 5, 3 at 6, 4
    // at 7, 5 at 10, 6 at 11.
    const QVector<int> at{1, 2, 5, 6, 7, 10, 11};
    for (int i = 0; i < 7; ++i)
        QCOMPARE(model.rowShowing(i), at[i]);
    QCOMPARE(model.rowShowing(7), -1);
    QCOMPARE(model.rowShowing(-1), -1);

    // Row 3 inserted into the middle group (the old 3 and on move down one),
    // the group laid out again: rows 5 to 9 give way to it and its totals.
    QSignalSpy inserted(&model, &QAbstractItemModel::rowsInserted);
    MemTable totals({"Name"});
    totals.setValue(totals.appendRow(), 0, QStringLiteral("new total"));
    totals.setValue(totals.appendRow(), 0, QString());
    // Grid rows 5 to 9 (sources 2, 3, 4 and two totals) give way to six: sources 2 to 5 and the
    // two new totals, -1 being "new total". The pair {-1, 3} goes with source row 3 inserted, as
    // old 3 to 6 show up as 4 to 7 below.
    model.replaceRows(5, 5, {2, 3, 4, 5, -1, -2}, totals, {-1, 3});
    QCOMPARE(inserted.count(), 1);
    // Fourteen rows now, one more than before, so a single rowsInserted signal is expected.
    QCOMPARE(shownSources(model), (QVector<int>{-1, 0, 1, -1, -1, 2, 3, 4, 5, -1, -1, 6, 7, -1}));
    QCOMPARE(model.data(model.index(9, 0)).toString(), QString("new total"));
    QCOMPARE(model.data(model.index(4, 0)).toString(), QString("total 2"));
    QCOMPARE(model.data(model.index(13, 0)).toString(), QString("total 5"));
    QCOMPARE(model.rowShowing(3), 6);
    QCOMPARE(model.rowShowing(7), 12);

    // Row 1 removed, the first group's last: its row goes, the others move up.
    QSignalSpy removed(&model, &QAbstractItemModel::rowsRemoved);
    // Grid rows 1 and 2 (sources 0 and 1) become one row showing 0; with {1, -1} for source row 1
    // removed, later source numbers drop by one.
    model.replaceRows(1, 2, {0}, totals, {1, -1});
    QCOMPARE(removed.count(), 1);
    QCOMPARE(shownSources(model), (QVector<int>{-1, 0, -1, -1, 1, 2, 3, 4, -1, -1, 5, 6, -1}));
    QCOMPARE(model.rowShowing(1), 4);
    QCOMPARE(model.rowShowing(6), 11);
    QCOMPARE(model.rowShowing(7), -1);
}

// The model needs no widgets, so the tests run without a GUI application.
QTEST_GUILESS_MAIN(TestRecordTableModel)
#include "tst_recordtablemodel.moc"
