/*
 * Tests the grid export, which writes a table model's chosen columns to a workbook, a
 * comma-separated file or a text file. The free functions WriteGridCsv and WriteGridText do the
 * writing, and so does the TExportDM data module, which also knows which model columns hold
 * numbers or amounts in a currency template. The TExportGridsForm dialog sits on top: it takes the
 * file type, asks for a name through its runSaveDialog hook and runs one of these writers. Dialog
 * tests press buttons from a zero-delay timer, because ExecuteExport only returns once its modal
 * loop ends. Workbooks are read back by unpacking entries with the unzip program and parsing the
 * sheet and shared-string XML.
 */
#include "ReadBack.h"
#include "RegionalNumbers.h"
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/RegionalSettings.h"
#include "platform/core/TextWidth.h"
#include "platform/ui/Messages.h"
#include "platform/db/RecordTableModel.h"
#include "print/ExportDM.h"
#include "print/GridExport.h"
#include "print/forms/ExportGridsForm.h"
#include "print/forms/ReportLayoutPump.h"
#include "print/forms/ReportProgressForm.h"

#include <QAbstractTableModel>
#include <QApplication>
#include <QButtonGroup>
#include <QDir>
#include <QGroupBox>
#include <QJsonArray>
#include <QJsonDocument>
#include <QLabel>
#include <QProcess>
#include <QPushButton>
#include <QRadioButton>
#include <QRegularExpression>
#include <QScopeGuard>
#include <QStandardItemModel>
#include <QTableView>
#include <QThread>
#include <QTimer>
#include <QXmlStreamReader>
#include <QtTest>
#include <clocale>
#include <locale.h>
#include <sys/stat.h>

using namespace db;

namespace {
// Client (rich text), Memo (hidden in the view), Amount and Code (both as
// the grid shows them, with group separators).
void fillGrid(RecordTableModel &model)
{
    // The client column is rich text shown through a bold template, so every export must give the
    // bare name; the workbook test checks that no escaped tag reaches the shared strings.
    GridColumn client{"Client", "Client"};
    client.html = true;
    client.markup = QStringLiteral("<b>%1</b>");
    // Amount is right-aligned as a view would show it; Memo and Code take the defaults of the
    // two-argument form.
    GridColumn amount{"Amount", "Amount", Qt::AlignRight | Qt::AlignVCenter};
    // Memo sits at model column 1, the one visibleColumns leaves out; Amount is model column 2,
    // the index the numeric-column tests register.
    model.setColumns({client, {"Memo", "Memo"}, amount, {"Code", "Code"}});
    // Each row carries an edge case: a comma, quotes with an ampersand, a line feed, a figure in
    // parentheses, digits with a minus ("12-31"), blanks in the amount, an empty Code and a signed
    // Code.
    const char *rows[][4] = {{"Acme, Inc.", "secret", "1,234.50", "1,234.50"},
                             {"Say \"hi\" & co", "secret", "12-31", "x"},
                             {"Two\nlines", "secret", "(5.00)", ""},
                             {"Blank", "secret", "  ", "-7"}};
    RecordSet set;
    for (const auto &row : rows) {
        Record r;
        r.setValue("Client", QString::fromUtf8(row[0]));
        r.setValue("Memo", QString::fromUtf8(row[1]));
        // Only Amount goes through regionalFigures; Code keeps the literal text, so its "1,234.50"
        // is expected unchanged in the CSV and as a text in the workbook whatever the region.
        r.setValue("Amount", regionalFigures(QString::fromUtf8(row[2])));
        r.setValue("Code", QString::fromUtf8(row[3]));
        set << r;
    }
    model.setRecords(set);
}

// Model columns 0, 2 and 3 in that order, skipping Memo, with one pixel width per listed column;
// the workbook test expects 140 and 70 pixels to become widths starting with 20 and 10 at seven
// pixels a character.
TGridExportSource visibleColumns(const RecordTableModel &model)
{
    TGridExportSource s;
    s.model = &model;
    s.columns = {0, 2, 3};
    s.columnWidths = {140, 70, 70};
    return s;
}

// unzip -p writes the entry to standard output. If the program fails or the entry is missing,
// whatever was read comes back, possibly an empty array, which the XML readers then parse as no
// cells.
QByteArray unzipEntry(const QString &zip, const QString &entry)
{
    QProcess p;
    p.start(QStringLiteral("unzip"), {QStringLiteral("-p"), zip, entry});
    p.waitForFinished(60000);
    return p.readAllStandardOutput();
}

// The cells of the first sheet by reference ("B2"): shared strings as
// QString, numbers as double.
QMap<QString, QVariant> readWorkbook(const QString &path)
{
    // Every <t> element in the shared-strings part is collected in document order, so a cell's
    // shared index is its position in this list.
    QStringList shared;
    QXmlStreamReader s(unzipEntry(path, "xl/sharedStrings.xml"));
    while (!s.atEnd())
        if (s.readNext() == QXmlStreamReader::StartElement && s.name() == u"t")
            shared << s.readElementText();
    QMap<QString, QVariant> cells;
    QXmlStreamReader x(unzipEntry(path, "xl/worksheets/sheet1.xml"));
    // A <c> element's reference and type are remembered until the next <c>, since the <v> or
    // inline <t> that carries its value is a child read afterwards.
    QString ref, type;
    while (!x.atEnd()) {
        if (x.readNext() != QXmlStreamReader::StartElement)
            continue;
        if (x.name() == u"c") {
            ref = x.attributes().value("r").toString();
            type = x.attributes().value("t").toString();
        } else if (x.name() == u"t" && type == "inlineStr") {
            cells[ref] = x.readElementText();
        } else if (x.name() == u"v") {
            const QString v = x.readElementText();
            // A type of "s" means the value is an index into the shared strings; any other type is
            // read as a number. A cell written without a value gets no entry at all: the empty
            // Code of the fourth row has no "C4" in the expected map.
            cells[ref] = type == "s" ? QVariant(shared.value(v.toInt())) : QVariant(v.toDouble());
        }
    }
    return cells;
}
// A long grid whose cells take a while to read (every 400th row pauses
// 2 ms, as a grid of years of work does): client, a memo hidden in the
// view, and hours.
class SlowGrid : public QAbstractTableModel
{
public:
    // The row count is fixed at construction; the cells are computed by text(), so nothing is
    // stored per row.
    explicit SlowGrid(int rows) : m_rows(rows) {}
    // A valid parent gets no rows or columns, which keeps the model a flat table for views and for
    // the export.
    int rowCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : m_rows; }
    int columnCount(const QModelIndex &parent = {}) const override { return parent.isValid() ? 0 : 3; }
    QVariant data(const QModelIndex &i, int role) const override
    {
        // Only the display role has data, so alignment and other roles come back empty and the
        // text file treats every column as left aligned.
        if (role != Qt::DisplayRole)
            return {};
        // The pause hits only column 0 of rows 0, 400, 800 and so on: 20000 rows give 50 pauses,
        // at least 100 ms for one pass over the clients, long enough for the progress window to
        // appear.
        if (i.column() == 0 && i.row() % 400 == 0)
            QThread::msleep(2);
        return text(i.row(), i.column());
    }
    QVariant headerData(int section, Qt::Orientation o, int role) const override
    {
        if (o != Qt::Horizontal || role != Qt::DisplayRole)
            return {};
        // QStringList::value gives an empty heading for any section past the third.
        return QStringList{"Client", "Memo", "Hours"}.value(section);
    }
    // Static so the long-export test can work out every expected cell without a model; the same
    // call feeds data(), so the two never differ.
    static QString text(int row, int column)
    {
        if (column == 0)
            return QStringLiteral("Client \"%1\", Inc.").arg(row);
        if (column == 1)
            return QStringLiteral("secret %1").arg(row);
        // Hours run from 0 to 96, so the text file's widest entry in that column is the
        // five-letter heading.
        return QString::number(row % 97);
    }

private:
    int m_rows;
};

// A grid whose texts look like spreadsheet formulas, beside amounts.
void fillFormulaGrid(QStandardItemModel &model)
{
    // Every text begins with a character a spreadsheet takes as the start of a formula; the
    // amounts and the heading "=Note" test the same rule for numbers and headings.
    const char *rows[][3] = {{"=HYPERLINK(\"http://evil.example\",\"Click\")", "-12.50", "-7"},
                             {"+1+2", "1,234.50", "@SUM(1+1)"},
                             {"-2+3", "=1+1", "plain"},
                             {"@cmd", "", "-"}};
    // The row and column counts are set first because index() is only valid inside the model's
    // size; setData on an invalid index does nothing.
    model.setRowCount(4);
    model.setColumnCount(3);
    model.setHorizontalHeaderLabels({"Description", "Amount", "=Note"});
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c)
            model.setData(model.index(r, c), c == 1 ? regionalFigures(QString::fromUtf8(rows[r][c])) : QString::fromUtf8(rows[r][c]));
}

mode_t fileMode(const QString &path)
{
    struct stat st;
    // Only the permission bits are kept, the mask 07777 dropping the file-type bits; a failed stat
    // gives 0, which never equals an expected mode, so a missing file fails the comparison.
    return ::stat(QFile::encodeName(path).constData(), &st) == 0 ? st.st_mode & 07777 : 0;
}

// A field of a comma-separated file as written: quoted when it holds a comma.
QString csvQuoted(const QString &field)
{
    // Only a comma triggers quoting here, enough for the regional forms of an amount, where the
    // comma may be the group or the decimal separator.
    return field.contains(',') ? '"' + field + '"' : field;
}

RegionalSettings withSeparators(const QString &decimal, const QString &group)
{
    // Starts from a default RegionalSettings, so every field other than the two separators keeps
    // its default value.
    RegionalSettings rs;
    rs.decimalSeparator = decimal;
    rs.groupSeparator = group;
    return rs;
}

} // namespace

// QtTest runs each private slot as a test; a slot whose name ends in _data supplies the rows for
// the slot of the same name, which reads them with QFETCH.
class TestGridExport : public QObject
{
    Q_OBJECT
private slots:
    void csvFieldQuoting_data();
    void csvFieldQuoting();
    void csvFileHasHeadingsVisibleColumnsAndPlainText();
    void markupRemovedFromCells_data();
    void markupRemovedFromCells();
    void textFileLayout();
    void displayWidthOfScripts_data();
    void displayWidthOfScripts();
    void textFileLinesUpWithAnyScript();
    void csvSafeText_data();
    void csvSafeText();
    void formulaTextStaysTextInCsvAndWorkbook();
    void longCellIsCutAndTheRestExported();
    void nulIsDroppedAlikeInEveryFormat_data();
    void nulIsDroppedAlikeInEveryFormat();
    void fileModesOfAllThreeFormatsAgree();
    void numericCellConversion_data();
    void numericCellConversion();
    void numberInACurrencyTemplate_data();
    void numberInACurrencyTemplate();
    void decoratedAmountsExportAsNumbers();
    void amountsInTheirTemplateExportAsNumbers_data();
    void amountsInTheirTemplateExportAsNumbers();
    void rowCurrenciesGetAColumnOfTheirOwn();
    void textFileKeepsColumnsWithTabsInCells();
    void workbookNumbersAndTexts();
    void workbookReplacesFileAndLeavesNoTemporary();
    void workbookUnderADecimalCommaProcess_data();
    void workbookUnderADecimalCommaProcess();
    void numericColumnsStopAt128();
    void failedWriteReportsAndKeepsOldFile_data();
    void failedWriteReportsAndKeepsOldFile();
    void dialogComponents();
    void dialogSavesChosenType_data();
    void dialogSavesChosenType();
    void dialogStaysOpenOnCancelOrError();
    void longExportShowsProgressAndCancels_data();
    void longExportShowsProgressAndCancels();
};

void TestGridExport::csvFieldQuoting_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("field");
    // A field is quoted only when it holds a comma, a quote, a line feed or a carriage return;
    // quotes inside are doubled, blanks kept, and a semicolon is not a separator here.
    QTest::newRow("plain") << "Acme" << "Acme";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("blanks kept") << " a b " << " a b ";
    QTest::newRow("separator") << "1,234.50" << "\"1,234.50\"";
    QTest::newRow("quote doubled") << "Say \"hi\"" << "\"Say \"\"hi\"\"\"";
    QTest::newRow("line feed") << "a\nb" << "\"a\nb\"";
    QTest::newRow("carriage return") << "a\rb" << "\"a\rb\"";
    QTest::newRow("semicolon needs nothing") << "a;b" << "a;b";
}

void TestGridExport::csvFieldQuoting()
{
    QFETCH(QString, text);
    QFETCH(QString, field);
    QCOMPARE(CsvField(text), field);
}

void TestGridExport::csvFileHasHeadingsVisibleColumnsAndPlainText()
{
    TestEnv env;
    RecordTableModel model;
    fillGrid(model);
    const QString path = env.path("grid.csv");
    // No data module is passed, so no column is numeric: Amount is written as the grid shows it,
    // and blanks stay unquoted, as "Blank,  ,-7" shows.
    WriteGridCsv(visibleColumns(model), path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Lines end in a carriage return and line feed, yet the line feed inside "Two\nlines" stays
    // bare inside its quotes; the empty Code leaves the line ending in a comma.
    QCOMPARE(QString::fromUtf8(f.readAll()),
             QString::fromUtf8("\xEF\xBB\xBF"
                               "Client,Amount,Code\r\n"
                               "\"Acme, Inc.\",")
                 + csvQuoted(regionalFigures("1,234.50")) + ",\"1,234.50\"\r\n"
                 + "\"Say \"\"hi\"\" & co\",12-31,x\r\n"
                 + "\"Two\nlines\"," + csvQuoted(regionalFigures("(5.00)")) + ",\r\n"
                 + "Blank,  ,-7\r\n");
}

void TestGridExport::markupRemovedFromCells_data()
{
    QTest::addColumn<QString>("display");
    QTest::addColumn<QString>("text");
    // Tags are dropped, <br> becomes a line feed and entities are decoded; a lone less-than in
    // plain text is kept, so text is not taken as markup just because it holds a "<".
    QTest::newRow("bold") << "<b>Total</b>" << "Total";
    QTest::newRow("coloured amount") << "<font color=\"red\">-5.00</font>" << "-5.00";
    QTest::newRow("line break") << "<b>Line</b><br>two" << "Line\ntwo";
    QTest::newRow("entities") << "<i>A &amp; B &lt;x&gt;</i>" << "A & B <x>";
    QTest::newRow("plain text with a less-than") << "a < b" << "a < b";
}

void TestGridExport::markupRemovedFromCells()
{
    QFETCH(QString, display);
    QFETCH(QString, text);
    // A one-cell model suffices, since GridCellText and GridHeadingText take the model and a
    // position directly; the heading gets markup too, to show headings are stripped the same way.
    QStandardItemModel model(1, 1);
    model.setData(model.index(0, 0), display);
    model.setHeaderData(0, Qt::Horizontal, "<b>Head</b>");
    QCOMPARE(GridCellText(model, 0, 0), text);
    QCOMPARE(GridHeadingText(model, 0), QString("Head"));
}

void TestGridExport::textFileLayout()
{
    TestEnv env;
    QStandardItemModel model(2, 3);
    model.setHorizontalHeaderLabels({"Name", "Hours", "Mid"});
    const char *cells[2][3] = {{"Ann", "1.50", "x"}, {"Bob\nSmith jr", "12.00", "yyy"}};
    for (int r = 0; r < 2; ++r)
        for (int c = 0; c < 3; ++c) {
            model.setData(model.index(r, c), cells[r][c]);
            // Column 1 right-aligned, column 2 centred, column 0 given 0, no flags, which the
            // writer treats as left.
            model.setData(model.index(r, c), c == 1 ? int(Qt::AlignRight) : c == 2 ? int(Qt::AlignHCenter) : 0,
                          Qt::TextAlignmentRole);
        }
    const QString path = env.path("grid.txt");
    WriteGridText(TGridExportSource::allColumns(&model), path);
    QFile f(path);
    // Each column is padded to its longest line and followed by one blank. Worked for row one:
    // "Ann" is padded to 8, then " 1.50" right-aligned in 5, a blank, then "x" centred in 3 as " x
    // " and a blank. The two lines of Bob's name give a second output line with the other columns
    // blank.
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Widths: longest line + 1 (9, 6, 4); headings have no alignment of their own.
    QCOMPARE(QString::fromUtf8(f.readAll()), QString("Name     Hours Mid \n"
                                                     "Ann       1.50  x  \n"
                                                     "Bob      12.00 yyy \n"
                                                     "Smith jr           \n"));
}

void TestGridExport::displayWidthOfScripts_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width");
    // Width counts terminal places: wide East Asian letters take two, a combining mark and a
    // zero-width space none, and a joined emoji sequence, a flag pair or an emoji with its
    // selector counts as one two-place cluster, so "😀 ok" is 2 + 1 + 2 = 5.
    QTest::newRow("ascii") << "Ann B." << 6;
    QTest::newRow("accented, precomposed") << QString::fromUtf8("café") << 4;
    QTest::newRow("combining acute") << QString::fromUtf8("cafe\u0301") << 4;
    QTest::newRow("CJK") << QString::fromUtf8("漢字テスト") << 10;
    QTest::newRow("Hangul") << QString::fromUtf8("한국어") << 6;
    QTest::newRow("full-width letter") << QString::fromUtf8("Ａ1") << 3;
    QTest::newRow("half-width katakana") << QString::fromUtf8("ｱｲ") << 2;
    QTest::newRow("emoji") << QString::fromUtf8("😀 ok") << 5;
    QTest::newRow("emoji family (ZWJ)") << QString::fromUtf8("👨\u200D👩\u200D👧") << 2;
    QTest::newRow("flag") << QString::fromUtf8("🇺🇸") << 2;
    QTest::newRow("heart with emoji selector") << QString::fromUtf8("❤\uFE0F") << 2;
    QTest::newRow("zero-width space") << QString::fromUtf8("a\u200Bb") << 2;
}

void TestGridExport::displayWidthOfScripts()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QCOMPARE(korvel::displayWidth(text), width);
}

void TestGridExport::textFileLinesUpWithAnyScript()
{
    TestEnv env;
    QStandardItemModel model(4, 3);
    // Every script case of the width table meets in one file, so padding must use the display
    // width and not the string length to keep the columns straight.
    model.setHorizontalHeaderLabels({"Name", "Task", "Hours"});
    const char *cells[4][3] = {{"Ann", "Design", "1.50"},
                               {"漢字テスト", "Café\u0301 review", "2.00"},
                               {"😀 Bob", "👨\u200D👩\u200D👧 visit", "12.25"},
                               {"Zoë", "Ｍｅｅｔｉｎｇ", "0.75"}};
    for (int r = 0; r < 4; ++r)
        for (int c = 0; c < 3; ++c) {
            model.setData(model.index(r, c), QString::fromUtf8(cells[r][c]));
            // Hours are right-aligned, so "2.00" and "12.25" end in the same place whatever width
            // the cells before them take.
            model.setData(model.index(r, c), c == 2 ? int(Qt::AlignRight) : 0, Qt::TextAlignmentRole);
        }
    const QString path = env.path("grid.txt");
    WriteGridText(TGridExportSource::allColumns(&model), path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    // Columns 10, 14 and 5 wide on screen (plus the blank after each),
    // whatever the script: full-width letters take two places each.
    QCOMPARE(QString::fromUtf8(f.readAll()), QString::fromUtf8(
        "Name       Task           Hours \n"
        "Ann        Design          1.50 \n"
        "漢字テスト Café\u0301 review     2.00 \n"
        "😀 Bob     👨\u200D👩\u200D👧 visit       12.25 \n"
        "Zoë        Ｍｅｅｔｉｎｇ  0.75 \n"));
}

void TestGridExport::csvSafeText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("safe");
    // A leading =, +, @, -, tab or carriage return gets an apostrophe in front. A text that reads
    // as a number keeps its sign ("-12.50", "+5"), while "-12-31" is no number and is marked. Only
    // the first character counts, so " =1" and "a=b" stay as they are.
    QTest::newRow("formula") << "=HYPERLINK(\"http://x\",\"y\")" << "'=HYPERLINK(\"http://x\",\"y\")";
    QTest::newRow("plus") << "+1+2" << "'+1+2";
    QTest::newRow("minus expression") << "-2+3" << "'-2+3";
    QTest::newRow("at") << "@SUM(A1)" << "'@SUM(A1)";
    QTest::newRow("lone minus") << "-" << "'-";
    QTest::newRow("negative number") << "-12.50" << "-12.50";
    QTest::newRow("grouped negative") << "-1,234.50" << "-1,234.50";
    QTest::newRow("signed number") << "+5" << "+5";
    QTest::newRow("date-like") << "-12-31" << "'-12-31";
    QTest::newRow("equals inside") << "a=b" << "a=b";
    QTest::newRow("blank first") << " =1" << " =1";
    QTest::newRow("empty") << "" << "";
    QTest::newRow("tab first") << "\t=1+1" << "'\t=1+1";
    QTest::newRow("carriage return first") << "\r=1+1" << "'\r=1+1";
    QTest::newRow("tab inside") << "a\tb" << "a\tb";
}

void TestGridExport::csvSafeText()
{
    QFETCH(QString, text);
    QFETCH(QString, safe);
    QCOMPARE(CsvSafeText(text), safe);
}

void TestGridExport::formulaTextStaysTextInCsvAndWorkbook()
{
    TestEnv env;
    QStandardItemModel model;
    fillFormulaGrid(model);
    TExportDM dm;
    // Column 1 is the Amount column of the formula grid; the third column stays text even where it
    // holds "-7".
    dm.AddNumericColumn(1);
    const QString csv = env.path("grid.csv");
    // Passing the data module makes the CSV writer treat column 1 as numbers: its amounts appear
    // as plain figures, and "=1+1", which is no number, is marked like any other text. The heading
    // "=Note" is marked too, and the empty amount stays empty.
    WriteGridCsv(TGridExportSource::allColumns(&model), csv, &dm);
    const QJsonArray rows = readback::csvRows(csv);
    const QJsonArray expected = QJsonDocument::fromJson(QString(R"json([
        ["Description", "Amount", "'=Note"],
        ["'=HYPERLINK(\"http://evil.example\",\"Click\")", "%1", "-7"],
        ["'+1+2", "%2", "'@SUM(1+1)"],
        ["'-2+3", "'=1+1", "plain"],
        ["'@cmd", "", "'-"]
    ])json").arg(regionalFigures("-12.50"), regionalFigures("1234.50")).toUtf8()).array();
    QCOMPARE(rows, expected);

    // The workbook keeps every such text a text, and the amounts numbers.
    const QString xlsx = env.path("grid.xlsx");
    // The same model written as a workbook keeps the texts exactly as they are, typed as strings,
    // with no apostrophe; the amounts become number cells.
    dm.ExportGridToExcel(xlsx, TGridExportSource::allColumns(&model));
    const QJsonArray cells = readback::workbookRows(xlsx);
    QCOMPARE(cells.size(), 5);
    QCOMPARE(cells[1].toArray()[0].toArray(), (QJsonArray{"s", "=HYPERLINK(\"http://evil.example\",\"Click\")"}));
    QCOMPARE(cells[1].toArray()[1].toArray(), (QJsonArray{"n", -12.5}));
    QCOMPARE(cells[2].toArray()[0].toArray(), (QJsonArray{"s", "+1+2"}));
    QCOMPARE(cells[2].toArray()[1].toArray(), (QJsonArray{"n", 1234.5}));
    QCOMPARE(cells[2].toArray()[2].toArray(), (QJsonArray{"s", "@SUM(1+1)"}));
    QCOMPARE(cells[3].toArray()[1].toArray(), (QJsonArray{"s", "=1+1"}));
    QCOMPARE(cells[0].toArray()[2].toArray(), (QJsonArray{"s", "=Note"}));
    // No cell may come back with the formula type, whichever column or row it sits in.
    for (const QJsonValue &row : cells)
        for (const QJsonValue &cell : row.toArray())
            QVERIFY(cell.toArray()[0].toString() != "f");
}

void TestGridExport::longCellIsCutAndTheRestExported()
{
    TestEnv env;
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({"Description", "Hours"});
    // 40000 characters, beyond the 32,767 a cell holds, so this cell is cut.
    const QString longLog = QString(39999, QLatin1Char('x')) + QLatin1Char('!');
    // An emoji across the limit is dropped whole, never cut in half.
    const QString emojiAtLimit = QString(TExportDM::MaxCellLength - 1, QLatin1Char('y')) + QString::fromUtf8("😀tail");
    model.setData(model.index(0, 0), longLog);
    model.setData(model.index(0, 1), regionalFigures("1.50"));
    model.setData(model.index(1, 0), "short");
    model.setData(model.index(1, 1), regionalFigures("2.00"));
    model.setData(model.index(2, 0), emojiAtLimit);
    model.setData(model.index(2, 1), regionalFigures("3.00"));

    // ScriptedMessages takes the message boxes shown during the test, which are then counted and
    // read through count() and last().
    ui::ScriptedMessages box;
    TExportGridsForm form;
    form.AddNumericColumn(1);
    form.SetItemIndex(TExportGridsForm::ftExcel);
    // The hook returns the file name in place of a save dialog, so nothing blocks waiting for
    // input.
    form.runSaveDialog = [&](const TSaveFileRequest &) { return env.path("long.xlsx"); };
    // A zero-delay timer fires once ExecuteExport has entered its modal loop, which is the only
    // time the Save button can be pressed.
    QTimer::singleShot(0, &form, [&] {
        auto *save = form.findChild<QPushButton *>("SaveBtn");
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    });
    QCOMPARE(form.ExecuteExport(&model, "Time Logs"), int(QDialog::Accepted));
    // One warning for the whole export.
    QCOMPARE(box.count(), 1);
    QCOMPARE(box.last().title, QString("Export"));
    // Both cut cells are counted in one message with a plural; the separate check of
    // CutCellsWarning(1) shows the wording for a single cell.
    QCOMPARE(box.last().text, QString("2 cells held more than 32,767 characters, the most an Excel cell can hold, "
                                      "and were cut to that length.\r\nEverything else was exported in full."));
    const QJsonArray rows = readback::workbookRows(env.path("long.xlsx"));
    QCOMPARE(rows.size(), 4);
    QCOMPARE(rows[1].toArray()[0].toArray()[1].toString(), longLog.left(TExportDM::MaxCellLength));
    QCOMPARE(rows[1].toArray()[1].toArray(), (QJsonArray{"n", 1.5}));
    QCOMPARE(rows[2].toArray()[0].toArray(), (QJsonArray{"s", "short"}));
    // The emoji row keeps exactly MaxCellLength - 1 letters, confirming the cut did not keep half
    // of the pair.
    QCOMPARE(rows[3].toArray()[0].toArray()[1].toString(), QString(TExportDM::MaxCellLength - 1, QLatin1Char('y')));
    QCOMPARE(rows[3].toArray()[1].toArray(), (QJsonArray{"n", 3.0}));
    QCOMPARE(TExportDM::CutCellsWarning(1).left(51), QString("One cell held more than 32,767 characters, the most"));
}

void TestGridExport::nulIsDroppedAlikeInEveryFormat_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::newRow("workbook") << int(TExportGridsForm::ftExcel) << "nul.xlsx";
    QTest::newRow("comma-separated") << int(TExportGridsForm::ftCsv) << "nul.csv";
    QTest::newRow("text") << int(TExportGridsForm::ftText) << "nul.txt";
}

// A NUL in a text (pasted into a memo, written by another program) is
// dropped the same way in every format, and what follows it is exported;
// a cell as long as a workbook cell holds once it is gone is not cut, and
// the export says nothing of a cut.
void TestGridExport::nulIsDroppedAlikeInEveryFormat()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    TestEnv env;
    const QChar nul(0);
    QStandardItemModel model(2, 2);
    // The NUL also sits in a heading, so headings are cleaned like cells.
    model.setHorizontalHeaderLabels({QString("Descr") + nul + "iption", "Hours"});
    // MaxCellLength - 1 letters, a NUL and one more letter: once the NUL is dropped the text is
    // exactly MaxCellLength long, so no cut may happen and no warning may be shown.
    const QString fullOnceDropped = QString(TExportDM::MaxCellLength - 1, QLatin1Char('y')) + nul + "z";
    model.setData(model.index(0, 0), QString("Acme") + nul + "Works, after");
    model.setData(model.index(0, 1), regionalFigures("1.50"));
    model.setData(model.index(1, 0), fullOnceDropped);
    model.setData(model.index(1, 1), regionalFigures("2.00"));

    ui::ScriptedMessages box;
    TExportGridsForm form;
    form.AddNumericColumn(1);
    form.SetItemIndex(TExportGridsForm::FileType(type));
    form.runSaveDialog = [&](const TSaveFileRequest &) { return env.path(file); };
    QTimer::singleShot(0, &form, [&] {
        auto *save = form.findChild<QPushButton *>("SaveBtn");
        QTest::mouseClick(save, Qt::LeftButton, {}, save->rect().center());
    });
    QCOMPARE(form.ExecuteExport(&model, "Time Logs"), int(QDialog::Accepted));
    // No message at all, since removing a NUL is not reported and nothing was cut.
    QCOMPARE(box.count(), 0);

    const QString longCell = QString(TExportDM::MaxCellLength - 1, QLatin1Char('y')) + "z";
    if (type == TExportGridsForm::ftExcel) {
        const QJsonArray rows = readback::workbookRows(env.path(file));
        QCOMPARE(rows[0].toArray()[0].toArray()[1].toString(), QString("Description"));
        QCOMPARE(rows[1].toArray()[0].toArray()[1].toString(), QString("AcmeWorks, after"));
        QCOMPARE(rows[2].toArray()[0].toArray()[1].toString(), longCell);
        return;
    }
    QFile f(env.path(file));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // The raw bytes are checked before decoding, so a NUL in the file is caught even where
    // decoding would keep or replace it.
    QVERIFY(!bytes.contains('\0'));
    const QString text = QString::fromUtf8(bytes);
    QVERIFY2(text.contains("Description"), qPrintable(text.left(200)));
    // In the CSV the joined text holds a comma and is therefore quoted; the text file has it bare.
    QVERIFY2(text.contains(type == TExportGridsForm::ftCsv ? "\"AcmeWorks, after\"" : "AcmeWorks, after"),
             qPrintable(text.left(200)));
    QVERIFY(text.contains(longCell));
}

void TestGridExport::fileModesOfAllThreeFormatsAgree()
{
    TestEnv env;
    RecordTableModel model;
    fillGrid(model);
    const TGridExportSource grid = visibleColumns(model);
    // With umask 027 a new file's mode is 0666 with group write and all other bits removed, which
    // gives 0640.
    const mode_t oldMask = ::umask(027);
    auto writeAll = [&](const QString &stem) {
        TExportDM().ExportGridToExcel(env.path(stem + ".xlsx"), grid);
        WriteGridCsv(grid, env.path(stem + ".csv"));
        WriteGridText(grid, env.path(stem + ".txt"));
    };
    // New files get what any new file gets under this umask.
    writeAll("new");
    for (const char *ext : {".xlsx", ".csv", ".txt"})
        QCOMPARE(fileMode(env.path(QString("new") + ext)), mode_t(0640));
    // A replaced file keeps its own permissions.
    for (const char *ext : {".xlsx", ".csv", ".txt"}) {
        QFile old(env.path(QString("old") + ext));
        // Each old file is made with three bytes and given 0604, which no file gets under this
        // umask, so keeping it proves the writer did not create the file afresh with default
        // permissions.
        QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
        old.close();
        QVERIFY(::chmod(QFile::encodeName(old.fileName()).constData(), 0604) == 0);
    }
    writeAll("old");
    ::umask(oldMask);
    for (const char *ext : {".xlsx", ".csv", ".txt"})
        QCOMPARE(fileMode(env.path(QString("old") + ext)), mode_t(0604));
    // The replaced workbook holds the new grid, not the three bytes that were there.
    QCOMPARE(readWorkbook(env.path("old.xlsx")).value("A2").toString(), QString("Acme, Inc."));
}

void TestGridExport::numericCellConversion_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    // Group separators are accepted, empty or blank text counts as zero, and parentheses, letters,
    // "12-31", a lone minus or two decimal points make the text no number; the last two rows show
    // the region's separators deciding, with comma decimals and blank groups.
    QTest::newRow("grouped amount") << "." << "," << "1,234.50" << true << 1234.5;
    QTest::newRow("negative") << "." << "," << "-12.25" << true << -12.25;
    QTest::newRow("empty is zero") << "." << "," << "" << true << 0.0;
    QTest::newRow("blanks are zero") << "." << "," << "   " << true << 0.0;
    QTest::newRow("parenthesis") << "." << "," << "(5.00)" << false << 0.0;
    QTest::newRow("letter") << "." << "," << "12a" << false << 0.0;
    QTest::newRow("digits and minus only") << "." << "," << "12-31" << false << 0.0;
    QTest::newRow("lone minus") << "." << "," << "-" << false << 0.0;
    QTest::newRow("two points") << "." << "," << "1.2.3" << false << 0.0;
    QTest::newRow("comma decimals") << "," << "." << "1.234,50" << true << 1234.5;
    QTest::newRow("blank groups") << "," << " " << "-1 234,5" << true << -1234.5;
}

void TestGridExport::numericCellConversion()
{
    QFETCH(QString, decimal);
    QFETCH(QString, group);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    // The region's separators come from the data row, so the same text can parse in one row and be
    // rejected in another.
    ScopedRegionalSettings scoped(withSeparators(decimal, group));
    // A sentinel value; the result is only compared when the call reports a number.
    double v = -99;
    QCOMPARE(TExportDM::ConvertNumericCell(text, &v), isNumber);
    if (isNumber)
        QCOMPARE(v, value);
}

void TestGridExport::numberInACurrencyTemplate_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("group");
    // The column's template; none for a column of plain numbers.
    QTest::addColumn<QVariant>("currencyTemplate");
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("isNumber");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("plain");
    QTest::addColumn<QString>("currency");
    const QVariant none;
    // A "%" in the template marks where the figure sits; without one the currency stands before
    // it. The plain text is the figure without group separators and with the region's decimal, and
    // the currency is the template's text without "%" or blanks, so "EUR " gives "EUR".
    QTest::newRow("after, with a blank") << "." << "," << QVariant("% €") << "828.00 €" << true << 828.0 << "828.00" << "€";
    QTest::newRow("grouped") << "." << "," << QVariant("% €") << "1,500.00 €" << true << 1500.0 << "1500.00" << "€";
    QTest::newRow("sign before") << "." << "," << QVariant("$") << "$1,500.00" << true << 1500.0 << "1500.00" << "$";
    QTest::newRow("negative in it") << "." << "," << QVariant("$") << "$-12.50" << true << -12.5 << "-12.50" << "$";
    // Not how the template shows a negative amount: never guessed.
    QTest::newRow("negative before it") << "." << "," << QVariant("$") << "-$12.50" << false << 0.0 << "" << "";
    QTest::newRow("letters apart") << "." << "," << QVariant("EUR ") << "EUR 12.00" << true << 12.0 << "12.00" << "EUR";
    QTest::newRow("letters touching") << "." << "," << QVariant("EUR%") << "EUR-12.00" << true << -12.0 << "-12.00"
                                      << "EUR";
    QTest::newRow("another currency") << "." << "," << QVariant("EUR%") << "GBP12.00" << false << 0.0 << "" << "";
    QTest::newRow("comma decimals") << "," << "." << QVariant("% kr") << "1.234,50 kr" << true << 1234.5 << "1234,50"
                                    << "kr";
    // In an amount column a bare figure is accepted and gets an empty currency.
    QTest::newRow("bare in an amount column") << "." << "," << QVariant("$") << "1,234.50" << true << 1234.5
                                              << "1234.50" << "";
    QTest::newRow("letter attached") << "." << "," << QVariant("$") << "12a" << false << 0.0 << "" << "";
    QTest::newRow("parenthesis") << "." << "," << QVariant("$") << "(5.00)" << false << 0.0 << "" << "";
    QTest::newRow("digits and minus only") << "." << "," << QVariant("$") << "12-31" << false << 0.0 << "" << "";
    QTest::newRow("no number") << "." << "," << QVariant("$") << "n/a" << false << 0.0 << "" << "";
    // A column of plain numbers takes nothing around them.
    QTest::newRow("plain grouped") << "." << "," << none << "1,000.00" << true << 1000.0 << "1000.00" << "";
    QTest::newRow("plain, comma decimals") << "," << "." << none << "-1.234,5" << true << -1234.5 << "-1234,5" << "";
    QTest::newRow("plain with a currency") << "." << "," << none << "828.00 €" << false << 0.0 << "" << "";
    QTest::newRow("plain with words apart") << "." << "," << none << "EUR 12.00" << false << 0.0 << "" << "";
}

void TestGridExport::numberInACurrencyTemplate()
{
    QFETCH(QString, decimal);
    QFETCH(QString, group);
    QFETCH(QVariant, currencyTemplate);
    QFETCH(QString, text);
    QFETCH(bool, isNumber);
    QFETCH(double, value);
    QFETCH(QString, plain);
    QFETCH(QString, currency);
    ScopedRegionalSettings scoped(withSeparators(decimal, group));
    TExportDM dm;
    // An invalid QVariant marks the rows with no template, which register a plain numeric column
    // in its place.
    if (currencyTemplate.isValid())
        dm.AddAmountColumn(1, currencyTemplate.toString());
    else
        dm.AddNumericColumn(1);
    TExportDM::NumericCell cell;
    cell.value = -99;
    QCOMPARE(dm.ReadNumericCell(1, text, &cell), isNumber);
    if (isNumber) {
        QCOMPARE(cell.value, value);
        QCOMPARE(cell.plain, plain);
        QCOMPARE(cell.currency, currency);
    }
    // Column 0 was never registered, so a perfectly good figure there is still no number.
    QVERIFY(!dm.ReadNumericCell(0, "12.00", &cell));
}

void TestGridExport::decoratedAmountsExportAsNumbers()
{
    // Amounts as a company whose currency template is "% €" shows them:
    // numbers in the workbook and in the comma-separated file, the currency
    // in the heading.
    TestEnv env;
    QStandardItemModel model(3, 3);
    model.setHorizontalHeaderLabels({"Description", "Hours", "Amount"});
    // The grid shows amounts in the "% €" template and hours as plain figures; the Credit row has
    // no hours.
    const char *rows[3][3] = {{"Design", "2.00", "828.00 €"}, {"Support", "1,000.00", "1,500.00 €"},
                              {"Credit", "", "-12.00 €"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 3; ++c)
            model.setData(model.index(r, c), regionalFigures(QString::fromUtf8(rows[r][c])));
    TExportDM dm;
    dm.AddNumericColumn(1);
    // The template registered for column 2 also gives the workbook and the CSV heading its
    // currency in parentheses, "Amount (€)".
    dm.AddAmountColumn(2, QString::fromUtf8("% €"));
    const QString xlsx = env.path("logs.xlsx");
    dm.ExportGridToExcel(xlsx, TGridExportSource::allColumns(&model));
    const QJsonArray cells = readback::workbookRows(xlsx);
    QCOMPARE(cells.size(), 4);
    QCOMPARE(cells[0].toArray()[1].toArray(), (QJsonArray{"s", "Hours"}));
    QCOMPARE(cells[0].toArray()[2].toArray(), (QJsonArray{"s", QString::fromUtf8("Amount (€)")}));
    // Amounts lose the template and group separators and are stored as numbers: 828, 1500 and -12.
    QCOMPARE(cells[1].toArray()[2].toArray(), (QJsonArray{"n", 828}));
    QCOMPARE(cells[2].toArray()[1].toArray(), (QJsonArray{"n", 1000}));
    QCOMPARE(cells[2].toArray()[2].toArray(), (QJsonArray{"n", 1500}));
    QCOMPARE(cells[3].toArray()[2].toArray(), (QJsonArray{"n", -12}));

    const QString csv = env.path("logs.csv");
    WriteGridCsv(TGridExportSource::allColumns(&model), csv, &dm);
    // The CSV gives the same figures as plain text with the region's decimal and no group
    // separators, and the currency moves into the heading; the Credit row's empty hours stay
    // empty.
    const QJsonArray expected = QJsonDocument::fromJson(regionalFigures(QString::fromUtf8(R"json([
        ["Description", "Hours", "Amount (€)"],
        ["Design", "2.00", "828.00"],
        ["Support", "1000.00", "1500.00"],
        ["Credit", "", "-12.00"]
    ])json")).toUtf8()).array();
    QCOMPARE(readback::csvRows(csv), expected);
}

void TestGridExport::amountsInTheirTemplateExportAsNumbers_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("group");
    QTest::addColumn<QString>("currencyTemplate");
    QTest::addColumn<QString>("heading");
    // Letters touching the number, in front and behind.
    QTest::newRow("code in front, no %") << "." << "," << "CHF" << "Amount (CHF)";
    QTest::newRow("USD in front") << "." << "," << "USD" << "Amount (USD)";
    QTest::newRow("code and a blank in front, no %") << "." << "," << "EUR " << "Amount (EUR)";
    QTest::newRow("EUR%") << "." << "," << "EUR%" << "Amount (EUR)";
    QTest::newRow("Fr.% (a point before the number)") << "." << "," << "Fr.%" << "Amount (Fr.)";
    QTest::newRow("kr% comma decimals") << "," << "." << "kr%" << "Amount (kr)";
    QTest::newRow("%EUR behind") << "." << "," << "%EUR" << "Amount (EUR)";
    QTest::newRow("% € apart") << "." << "," << "% €" << "Amount (€)";
    QTest::newRow("$ % blank groups") << "," << " " << "$ %" << "Amount ($)";
    QTest::newRow("number twice") << "." << "," << "%EUR%" << "Amount (EUR)";
    QTest::newRow("blank template") << "." << "," << "" << "Amount";
}

void TestGridExport::amountsInTheirTemplateExportAsNumbers()
{
    QFETCH(QString, decimal);
    QFETCH(QString, group);
    QFETCH(QString, currencyTemplate);
    QFETCH(QString, heading);
    ScopedRegionalSettings scoped(withSeparators(decimal, group));
    const auto amount = [](const char *text) {
        Money m;
        Money::fromDecimalText(QString::fromLatin1(text), &m);
        return m;
    };
    // A grid's amount column as a view fills it: rows in the template, one
    // shown bare, a total, and texts that are no amount of this template.
    const QString rows[][2] = {
        {"Design", FormatAmount(currencyTemplate, amount("1234.5"))},
        {"Credit", FormatAmount(currencyTemplate, amount("-1234.5"))},
        {"Bare", FormatAmount(amount("0.2"))},
        {"Other currency", "GBP5" + decimal + "00"},
        {"Letter attached", "12a"},
        {"Spacer", ""},
        {"FINAL TOTALS:", FormatAmount(currencyTemplate, amount("8529.2"))},
    };
    const int count = int(std::size(rows));
    QStandardItemModel model(count, 2);
    model.setHorizontalHeaderLabels({"Description", "Amount"});
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < 2; ++c)
            model.setData(model.index(r, c), rows[r][c]);
    TExportDM dm;
    dm.AddAmountColumn(1, currencyTemplate);

    TestEnv env;
    const QString xlsx = env.path("amounts.xlsx");
    dm.ExportGridToExcel(xlsx, TGridExportSource::allColumns(&model));
    const QJsonArray cells = readback::workbookRows(xlsx);
    QCOMPARE(cells.size(), count + 1);
    QCOMPARE(cells[0].toArray()[1].toArray(), (QJsonArray{"s", heading}));
    // Empty amount cells become a zero in the workbook; the other-currency text and "12a" stay
    // strings as they were shown.
    const QJsonArray expected[] = {{"n", 1234.5}, {"n", -1234.5}, {"n", 0.2}, {"s", rows[3][1]},
                                   {"s", "12a"},  {"n", 0},       {"n", 8529.2}};
    for (int r = 0; r < count; ++r)
        QCOMPARE(cells[r + 1].toArray()[1].toArray(), expected[r]);

    const QString csv = env.path("amounts.csv");
    WriteGridCsv(TGridExportSource::allColumns(&model), csv, &dm);
    const QJsonArray lines = readback::csvRows(csv);
    QCOMPARE(lines.size(), count + 1);
    QStringList amounts;
    for (const QJsonValue &line : lines)
        amounts << line.toArray()[1].toString();
    // In the CSV the same empty cell stays empty, unlike the workbook's zero; amounts are written
    // with the region's decimal and no template.
    QCOMPARE(amounts, (QStringList{heading, "1234" + decimal + "50", "-1234" + decimal + "50", "0" + decimal + "20",
                                   rows[3][1], "12a", "", "8529" + decimal + "20"}));
}

void TestGridExport::rowCurrenciesGetAColumnOfTheirOwn()
{
    // Rows in different currencies, as a summary of clients billed in their
    // own currencies shows them: amounts in their row's template or bare, a
    // heading row without amounts, and a text in another currency's
    // template, which is no amount of its row. The row's template stands in
    // a column the view hides.
    const char *rows[][5] = {
        {"Alpine AG", "", "", "", "CHF"},
        {"  Design", "500.00", "", "", "CHF"},
        {"Total for Alpine AG: ", "CHF-1,234.50", "CHF0.20", "credit", "CHF"},
        {"Dupont SA", "12.00EUR", "", "", "%EUR"},
        {"Wrong currency", "CHF5.00", "", "", "%EUR"},
        {"Total to Bill: ", "$1,500.00", "$0.25", "", "$"},
    };
    const int count = int(std::size(rows));
    QStandardItemModel model(count, 5);
    model.setHorizontalHeaderLabels({"Client", "Amount", "Tax", "Note", "Template"});
    for (int r = 0; r < count; ++r)
        for (int c = 0; c < 5; ++c)
            model.setData(model.index(r, c), regionalFigures(QString::fromUtf8(rows[r][c])));
    TExportDM dm;
    dm.AddAmountColumn(1, QString());
    dm.AddAmountColumn(2, QString());
    // The callback gives the export the template of any row; it reads the hidden column of the
    // same model.
    dm.SetRowCurrencies([&model](int row) { return model.index(row, 4).data().toString(); });
    TGridExportSource grid;
    grid.model = &model;
    // Only the first four model columns are exported; the workbook and CSV still gain a fifth, the
    // Currency column, placed after the last amount column and before Note.
    grid.columns = {0, 1, 2, 3};
    grid.columnWidths = {140, 70, 70, 210};

    TestEnv env;
    const QString xlsx = env.path("clients.xlsx");
    dm.ExportGridToExcel(xlsx, grid);
    const QJsonArray cells = readback::workbookRows(xlsx);
    // Currency is filled only on rows with an amount read in the row's template: "%EUR" gives
    // "EUR", and the Alpine AG heading row, without amounts, gets none. "CHF5.00" on a "%EUR" row
    // stays a text and leaves the currency empty. Empty amounts are zero, and empty texts come
    // back as null number cells.
    const QJsonArray expectedCells = QJsonDocument::fromJson(QString(R"json([
        [["s", "Client"], ["s", "Amount"], ["s", "Tax"], ["s", "Currency"], ["s", "Note"]],
        [["s", "Alpine AG"], ["n", 0], ["n", 0], ["n", null], ["n", null]],
        [["s", "  Design"], ["n", 500], ["n", 0], ["s", "CHF"], ["n", null]],
        [["s", "Total for Alpine AG: "], ["n", -1234.5], ["n", 0.2], ["s", "CHF"], ["s", "credit"]],
        [["s", "Dupont SA"], ["n", 12], ["n", 0], ["s", "EUR"], ["n", null]],
        [["s", "Wrong currency"], ["s", "%1"], ["n", 0], ["n", null], ["n", null]],
        [["s", "Total to Bill: "], ["n", 1500], ["n", 0.25], ["s", "$"], ["n", null]]
    ])json").arg(regionalFigures("CHF5.00")).toUtf8()).array();
    QCOMPARE(cells, expectedCells);
    // The view's widths stay with its columns: the note, 210 pixels, is
    // now the fifth.
    const QByteArray sheet = unzipEntry(xlsx, "xl/worksheets/sheet1.xml");
    // 210 pixels at seven a character start with 30; the added Currency column has no width entry
    // of its own.
    QVERIFY2(sheet.contains("<col min=\"5\" max=\"5\" width=\"30.") && !sheet.contains("<col min=\"4\" max=\"4\""),
             sheet.constData());

    const QString csv = env.path("clients.csv");
    WriteGridCsv(grid, csv, &dm);
    // The CSV writes the same layout, but empty amounts and empty notes stay empty fields.
    const QJsonArray expectedLines = QJsonDocument::fromJson(regionalFigures(R"json([
        ["Client", "Amount", "Tax", "Currency", "Note"],
        ["Alpine AG", "", "", "", ""],
        ["  Design", "500.00", "", "CHF", ""],
        ["Total for Alpine AG: ", "-1234.50", "0.20", "CHF", "credit"],
        ["Dupont SA", "12.00", "", "EUR", ""],
        ["Wrong currency", "CHF5.00", "", "", ""],
        ["Total to Bill: ", "1500.00", "0.25", "$", ""]
    ])json").toUtf8()).array();
    QCOMPARE(readback::csvRows(csv), expectedLines);
}

void TestGridExport::textFileKeepsColumnsWithTabsInCells()
{
    // A tab or a lone carriage return in a cell would move what follows it
    // on the line in any viewer; the columns after it stay where they are.
    TestEnv env;
    QStandardItemModel model(3, 2);
    model.setHorizontalHeaderLabels({"Description", "Amount"});
    const char *cells[3][2] = {{"plain", "1.00"}, {"with\ttab", "2.00"}, {"a\tb\tc\rsecond", "3.00"}};
    for (int r = 0; r < 3; ++r)
        for (int c = 0; c < 2; ++c)
            model.setData(model.index(r, c), QString::fromUtf8(cells[r][c]));
    const QString path = env.path("tabs.txt");
    WriteGridText(TGridExportSource::allColumns(&model), path);
    QFile f(path);
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
    // The carriage return inside the last cell acts as a line break, giving that cell a second
    // output line.
    QCOMPARE(lines.size(), 5); // headings, three rows, one more line of the last cell
    qsizetype amountAt = -1;
    for (const QString &line : lines) {
        // No tab or carriage return may be left in any line, as either would shift the text after
        // it in a viewer.
        QVERIFY2(!line.contains('\t') && !line.contains('\r'), qPrintable(line));
        // The heading or a figure such as "2.00" marks where the Amount column starts on a line;
        // every line that has one must start it at the same offset.
        const qsizetype at = line.indexOf(QRegularExpression("(Amount|\\d\\.00)"));
        if (at < 0)
            continue; // the further line of a cell
        if (amountAt < 0)
            amountAt = at;
        QCOMPARE(at, amountAt);
    }
    // The text after the carriage return appears either alone on its line or at the start of the
    // last line.
    QVERIFY(lines.contains(QStringLiteral("second")) || lines.last().startsWith("second"));
}

void TestGridExport::workbookNumbersAndTexts()
{
    TestEnv env;
    RecordTableModel model;
    fillGrid(model);
    TExportDM dm;
    // The index is a model column, not a position among the exported columns: Amount is model
    // column 2 though it is written second.
    dm.AddNumericColumn(2); // Amount; Code stays text
    const QString path = env.path("grid.xlsx");
    dm.ExportGridToExcel(path, visibleColumns(model));
    const QMap<QString, QVariant> cells = readWorkbook(path);

    // B3 and B4 stay text because "12-31" and a figure in parentheses are no numbers; the blank
    // amount of the last row is 0; C4 is absent because the empty Code writes no value.
    const QMap<QString, QVariant> expected{
        {"A1", "Client"},         {"B1", "Amount"},    {"C1", "Code"},
        {"A2", "Acme, Inc."},     {"B2", 1234.5},      {"C2", "1,234.50"},
        {"A3", "Say \"hi\" & co"}, {"B3", "12-31"},     {"C3", "x"},
        {"A4", "Two\nlines"},     {"B4", regionalFigures("(5.00)")},
        {"A5", "Blank"},          {"B5", 0.0},         {"C5", "-7"},
    };
    QCOMPARE(cells, expected);
    // The types are checked apart, since a QVariant comparison alone could accept a string
    // "1234.5" as equal to the double.
    QCOMPARE(cells["B2"].typeId(), QMetaType::Double);
    QCOMPARE(cells["C5"].typeId(), QMetaType::QString);
    // Widths follow the view: 140 and 70 pixels at seven pixels a character.
    const QByteArray sheet = unzipEntry(path, "xl/worksheets/sheet1.xml");
    // Only the start of each width is matched, because the library pads the value beyond the
    // division.
    QVERIFY2(sheet.contains("<col min=\"1\" max=\"1\" width=\"20.")
                 && sheet.contains("<col min=\"2\" max=\"2\" width=\"10."),
             sheet.constData());
    // Hidden column and markup never reach the file.
    const QByteArray all = unzipEntry(path, "xl/sharedStrings.xml");
    // Memo was not exported, so none of its texts may appear, and the Client markup must be gone
    // rather than escaped.
    QVERIFY(!all.contains("secret"));
    QVERIFY(!all.contains("&lt;b&gt;"));
}

// The program started under a region that writes numbers with a comma (the
// whole process's locale, as a desktop sets it, not only the program's
// regional settings): the grid is read as that region shows it, and the
// workbook still holds its numbers and column widths with a point, as every
// spreadsheet reads them. Run in a child of this test started under the
// locale, since the process's locale is set as the application starts.
void TestGridExport::workbookUnderADecimalCommaProcess_data()
{
    QTest::addColumn<QString>("locale");
    // Both are regions whose numbers use a decimal comma.
    QTest::newRow("German") << "de_DE.UTF-8";
    QTest::newRow("French") << "fr_FR.UTF-8";
}

void TestGridExport::workbookUnderADecimalCommaProcess()
{
    QFETCH(QString, locale);
    // Set only in the child run started below; an empty value means this is the parent.
    const QString childFile = qEnvironmentVariable("KORVEL_TEST_WORKBOOK");
    if (!childFile.isEmpty()) {
        // The child: the region from the environment, the numbers plain.
        QCOMPARE(RegionalSettings::current().decimalSeparator, QString(","));
        QCOMPARE(QByteArray(std::setlocale(LC_NUMERIC, nullptr)), QByteArray("C"));
        RecordTableModel model;
        model.setColumns({{"Client", "Client"}, {"Hours", "Hours"}, {"Amount", "Amount"}});
        RecordSet set;
        // The same hours and amounts appear in the region's own form through regional(), so the
        // export must read them with the comma decimal.
        for (const auto &row : {std::pair{"22.5", "1,262.50"}, std::pair{"0.25", "-1,234,567.89"}}) {
            Record r;
            r.setValue("Client", "Acme");
            r.setValue("Hours", regional(row.first));
            r.setValue("Amount", regional(row.second));
            set << r;
        }
        model.setRecords(set);
        TGridExportSource grid;
        grid.model = &model;
        grid.columns = {0, 1, 2};
        // 153 pixels is the width matched exactly in the sheet below.
        grid.columnWidths = {153, 70, 101};
        TExportDM dm;
        dm.AddNumericColumn(1);
        dm.AddNumericColumn(2);
        dm.ExportGridToExcel(childFile, grid);
        return;
    }
    // The locale is only probed, then freed; a missing locale skips the test instead of failing
    // it.
    locale_t available = newlocale(LC_NUMERIC_MASK, locale.toLatin1().constData(), locale_t(nullptr));
    if (!available)
        QSKIP(qPrintable(locale + " is not installed (scripts/test.sh makes it, with LOCPATH)"));
    freelocale(available);
    TestEnv env;
    const QString path = env.path("grid.xlsx");
    QProcess child;
    QProcessEnvironment childEnv = QProcessEnvironment::systemEnvironment();
    // All three variables are set so no inherited LC_ALL or LANG overrides the chosen region in
    // the child.
    for (const char *name : {"LANG", "LC_ALL", "LC_NUMERIC"})
        childEnv.insert(name, locale);
    // The child reads this variable to know it is the child and where to write its workbook.
    childEnv.insert("KORVEL_TEST_WORKBOOK", path);
    child.setProcessEnvironment(childEnv);
    child.setProcessChannelMode(QProcess::MergedChannels);
    // The same test binary is run with only this function and data row, so the child takes the
    // first branch above.
    child.start(QCoreApplication::applicationFilePath(),
                {QString("workbookUnderADecimalCommaProcess:") + QTest::currentDataTag()});
    QVERIFY(child.waitForFinished(120000));
    // Output is merged so a failing child's messages appear in the failure text.
    QVERIFY2(child.exitCode() == 0, child.readAll().constData());

    const QJsonArray rows = readback::workbookRows(path);
    QCOMPARE(QJsonDocument(rows).toJson(QJsonDocument::Compact),
             QByteArray(R"([[["s","Client"],["s","Hours"],["s","Amount"]],)"
                        R"([["s","Acme"],["n",22.5],["n",1262.5]],)"
                        R"([["s","Acme"],["n",0.25],["n",-1234567.89]]])"));
    const QByteArray sheet = unzipEntry(path, "xl/worksheets/sheet1.xml");
    // 153 pixels at seven a character, as the library pads a width.
    QVERIFY2(sheet.contains("<col min=\"1\" max=\"1\" width=\"22.5703125\""), sheet.constData());
    // Figures must be written with a point, and no comma may appear anywhere in the sheet XML.
    QVERIFY2(sheet.contains("<v>1262.5</v>") && !sheet.contains(","), sheet.constData());
}

void TestGridExport::workbookReplacesFileAndLeavesNoTemporary()
{
    TestEnv env;
    QDir dir(env.path("out"));
    QVERIFY(dir.mkpath("."));
    const QString path = dir.filePath("grid.xlsx");
    QFile old(path);
    // A three-byte file of that name exists first, so the export has to replace it.
    QVERIFY(old.open(QIODevice::WriteOnly) && old.write("old") == 3);
    old.close();
    RecordTableModel model;
    fillGrid(model);
    TExportDM().ExportGridToExcel(path, visibleColumns(model));
    QCOMPARE(readWorkbook(path).value("A2").toString(), QString("Acme, Inc."));
    // Hidden entries are listed too, so a leftover temporary file with a leading dot would show
    // up.
    QCOMPARE(dir.entryList(QDir::Files | QDir::Hidden), QStringList{"grid.xlsx"});
}

void TestGridExport::numericColumnsStopAt128()
{
    TExportDM dm;
    // 129 calls, for columns 0 to 128; the last is ignored without any error.
    for (int c = 0; c < 129; ++c)
        dm.AddNumericColumn(c);
    QCOMPARE(dm.NumericColumns().size(), 128);
    QVERIFY(!dm.NumericColumns().contains(128));
}

void TestGridExport::failedWriteReportsAndKeepsOldFile_data()
{
    QTest::addColumn<int>("type");
    // Plain integers select the writer below; they are not the form's file types.
    QTest::newRow("workbook") << 0;
    QTest::newRow("csv") << 1;
    QTest::newRow("text") << 2;
}

void TestGridExport::failedWriteReportsAndKeepsOldFile()
{
    QFETCH(int, type);
    TestEnv env;
    RecordTableModel model;
    fillGrid(model);
    // The folder does not exist, so every writer fails to create the file.
    const QString path = env.path("missing/grid.out");
    try {
        if (type == 0)
            TExportDM().ExportGridToExcel(path, visibleColumns(model));
        else if (type == 1)
            WriteGridCsv(visibleColumns(model), path);
        else
            WriteGridText(visibleColumns(model), path);
        // Reached only when the writer returned without throwing.
        QFAIL("no error raised");
    } catch (const AppError &e) {
        QVERIFY2(e.message().startsWith("Cannot write the file ") && e.message().contains("grid.out"),
                 qPrintable(e.message()));
    }
    // A failed write must leave no file behind.
    QVERIFY(!QFile::exists(path));
}

void TestGridExport::dialogComponents()
{
    TExportGridsForm form;
    QCOMPARE(form.windowTitle(), QString("Export"));
    QCOMPARE(form.property("helpContext").toInt(), 40550);
    auto *group = form.findChild<QGroupBox *>("TypeFileGroup");
    QVERIFY(group);
    QCOMPARE(group->title(), QString(" Type of File to Export "));
    QStringList items;
    // The radio buttons are read in the order findChildren returns them.
    for (auto *b : group->findChildren<QRadioButton *>())
        items << b->text();
    QCOMPARE(items, (QStringList{"Excel File", "\"CSV\" Excel File", "Text File"}));
    QCOMPARE(form.ItemIndex(), TExportGridsForm::ftExcel);
    QCOMPARE(form.findChild<QPushButton *>("SaveBtn")->text(), QString("   &Save"));
    QCOMPARE(form.findChild<QPushButton *>("CancelBtn")->text(), QString("&Cancel"));
    auto *label = form.findChild<QLabel *>("TypeExportLbl");
    QVERIFY(label && label->font().bold());
    // An empty grid is enough to set the label to the grid's title.
    form.SetGrid({}, "Time Logs");
    QCOMPARE(label->text(), QString("Time Logs"));
}

void TestGridExport::dialogSavesChosenType_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("filter");
    QTest::addColumn<QString>("file");
    // Each type has its own save-dialog title and filter, and the extension is added to a name
    // typed without one.
    QTest::newRow("workbook") << 0 << "Save Excel file as..." << "Excel Files (*.xlsx)" << "grid.xlsx";
    QTest::newRow("csv") << 1 << "Save Excel (CSV) file as..." << "Excel (CSV) Files (*.csv)" << "grid.csv";
    QTest::newRow("text") << 2 << "Save Text file as..." << "Text Files (*.txt)" << "grid.txt";
}

void TestGridExport::dialogSavesChosenType()
{
    QFETCH(int, type);
    QFETCH(QString, title);
    QFETCH(QString, filter);
    QFETCH(QString, file);
    TestEnv env;
    RecordTableModel model;
    fillGrid(model);
    QTableView view;
    view.setModel(&model);
    // Given a view, the form exports the columns the view shows, so the hidden Memo must not reach
    // any format.
    view.setColumnHidden(1, true);

    TExportGridsForm form;
    // Model column 2, Amount, is a number in the workbook: B2 comes back as 1234.5.
    form.AddNumericColumn(2);
    form.SetItemIndex(TExportGridsForm::FileType(type));
    TSaveFileRequest asked;
    form.runSaveDialog = [&](const TSaveFileRequest &r) {
        asked = r;
        // Returning a name without an extension checks that the form appends the one for the
        // chosen type.
        return env.path("grid"); // typed without an extension
    };
    QTimer::singleShot(0, &form, [&] { form.findChild<QPushButton *>("SaveBtn")->click(); });
    QCOMPARE(form.ExecuteExport(&view, "Time Logs"), int(QDialog::Accepted));
    QCOMPARE(asked.title, title);
    QCOMPARE(asked.filter, filter);
    QVERIFY(QFile::exists(env.path(file)));
    if (type == 0) {
        const auto cells = readWorkbook(env.path(file));
        QCOMPARE(cells.value("B1").toString(), QString("Amount"));
        QCOMPARE(cells.value("B2"), QVariant(1234.5));
    } else {
        QFile f(env.path(file));
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QByteArray text = f.readAll();
        QVERIFY(text.contains("Client") && text.contains("Code") && !text.contains("secret"));
    }
}

void TestGridExport::dialogStaysOpenOnCancelOrError()
{
    TestEnv env;
    RecordTableModel model;
    fillGrid(model);
    TExportGridsForm form;
    // The first answer, an empty name, stands for a cancelled save dialog; the second names a file
    // in a folder that does not exist.
    QStringList answers{QString(), env.path("missing/grid.csv")};
    QStringList errors;
    form.runSaveDialog = [&](const TSaveFileRequest &) { return answers.takeFirst(); };
    // Errors are collected instead of shown, so the test can count them without a box blocking the
    // loop.
    form.showError = [&](const QString &text) { errors << text; };
    form.SetItemIndex(TExportGridsForm::ftCsv);
    QTimer::singleShot(0, &form, [&] {
        auto *save = form.findChild<QPushButton *>("SaveBtn");
        // Both clicks run the whole save path at once, so the form's visibility can be checked
        // right after each.
        save->click(); // save dialog cancelled
        QVERIFY(form.isVisible());
        save->click(); // folder missing
        QVERIFY(form.isVisible());
        form.findChild<QPushButton *>("CancelBtn")->click();
    });
    QCOMPARE(form.ExecuteExport(&model, "Invoices"), int(QDialog::Rejected));
    // takeFirst emptied the list, proving the save dialog was asked exactly twice.
    QVERIFY(answers.isEmpty());
    QCOMPARE(errors.size(), 1);
    // One error for the missing folder, naming the file; cancelling the save dialog reports
    // nothing.
    QVERIFY(errors[0].contains("grid.csv"));
}

void TestGridExport::longExportShowsProgressAndCancels_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QString>("file");
    QTest::addColumn<bool>("cancel");
    QTest::addColumn<bool>("before"); // a file of that name was there
    // Each file type is run three ways: let run to the end, cancelled with no file before, and
    // cancelled over an existing file.
    const struct
    {
        int type;
        const char *file;
    } kinds[] = {{TExportGridsForm::ftExcel, "long.xlsx"},
                 {TExportGridsForm::ftCsv, "long.csv"},
                 {TExportGridsForm::ftText, "long.txt"}};
    for (const auto &k : kinds) {
        QTest::addRow("%s written whole", k.file) << k.type << k.file << false << false;
        QTest::addRow("%s cancelled", k.file) << k.type << k.file << true << false;
        QTest::addRow("%s cancelled over a file", k.file) << k.type << k.file << true << true;
    }
}

// A long export shows the hourglass from its start and, past the moment a
// report's layout waits, the progress window with Cancel, while the
// windows paint. Cancel ends it with no file (or the one it was to replace
// as it was) and nothing else left in the folder; an export let run writes
// the rows as the view shows them.
void TestGridExport::longExportShowsProgressAndCancels()
{
    QFETCH(int, type);
    QFETCH(QString, file);
    QFETCH(bool, cancel);
    QFETCH(bool, before);
    const int delay = TReportLayoutPump::ProgressDelay();
    // With no delay the progress window can appear as soon as the export starts; the scope guard
    // puts the old delay back on any exit, a failed check included.
    TReportLayoutPump::SetProgressDelay(0);
    const auto restoreDelay = qScopeGuard([delay] { TReportLayoutPump::SetProgressDelay(delay); });
    TestEnv env;
    const QString path = env.path(file);
    if (before) {
        QFile old(path);
        QVERIFY(old.open(QIODevice::WriteOnly));
        old.write("the export of last week\n");
    }
    // The folder listing taken here, after the old file is written, is what a cancelled export
    // must leave.
    const QStringList folderBefore = QDir(env.path(".")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot);
    const int rows = 20000;
    SlowGrid model(rows);
    QTableView view;
    view.setModel(&model);
    view.setColumnHidden(1, true);
    TExportGridsForm form;
    // Model column 2, Hours, is numeric; column 1 is hidden in the view and must not be exported.
    form.AddNumericColumn(2);
    form.SetItemIndex(TExportGridsForm::FileType(type));
    form.runSaveDialog = [&](const TSaveFileRequest &) { return path; };

    bool hourglass = false;
    bool progressShown = false;
    QTimer watch;
    // Every 5 ms while the export pumps events, the timer notes the hourglass and any visible
    // progress window.
    watch.setInterval(5);
    connect(&watch, &QTimer::timeout, &form, [&] {
        if (const QCursor *c = QGuiApplication::overrideCursor(); c && c->shape() == Qt::WaitCursor)
            hourglass = true;
        for (QWidget *w : QApplication::topLevelWidgets())
            if (auto *p = qobject_cast<TReportProgressForm *>(w); p && p->isVisible()) {
                progressShown = true;
                // Cancel is pressed only once the button is enabled, and in the cancelled rows
                // only.
                if (cancel && p->CancelBtn->isEnabled())
                    QTest::mouseClick(p->CancelBtn, Qt::LeftButton);
            }
    });
    QTimer::singleShot(0, &form, [&] {
        watch.start();
        auto *save = form.findChild<QPushButton *>("SaveBtn");
        QTest::mouseClick(save, Qt::LeftButton);
    });
    const int result = form.ExecuteExport(&view, "Time Logs");
    watch.stop();
    QVERIFY(hourglass);
    QVERIFY(progressShown);
    // After the export, cancelled or not, the override cursor must be gone.
    QVERIFY(!QGuiApplication::overrideCursor());
    if (cancel) {
        QCOMPARE(result, int(QDialog::Rejected));
        // A cancelled export leaves the folder exactly as listed before: no new file, no temporary
        // one.
        QCOMPARE(QDir(env.path(".")).entryList(QDir::AllEntries | QDir::Hidden | QDir::NoDotAndDotDot), folderBefore);
        if (before) {
            QFile old(path);
            QVERIFY(old.open(QIODevice::ReadOnly));
            QCOMPARE(old.readAll(), QByteArray("the export of last week\n"));
        }
        return;
    }
    QCOMPARE(result, int(QDialog::Accepted));
    // Read back as another program reads it: every row as the view shows it.
    if (type == TExportGridsForm::ftText) {
        QFile f(path);
        QVERIFY(f.open(QIODevice::ReadOnly));
        const QStringList lines = QString::fromUtf8(f.readAll()).split('\n', Qt::SkipEmptyParts);
        // One heading line and one line per row, since no cell here has a line break.
        QCOMPARE(lines.size(), rows + 1);
        // The first column is as wide as the longest client, the one for the last row; hours are
        // padded to the five letters of "Hours", and each column is followed by one blank.
        const int width = int(SlowGrid::text(rows - 1, 0).size());
        for (int r : {0, 1, rows / 2, rows - 1})
            QCOMPARE(lines[r + 1], SlowGrid::text(r, 0).leftJustified(width) + ' ' + SlowGrid::text(r, 2).leftJustified(5) + ' ');
        return;
    }
    const QJsonArray read = type == TExportGridsForm::ftExcel ? readback::workbookRows(path) : readback::csvRows(path);
    QCOMPARE(read.size(), rows + 1);
    // Gives the value as text, whichever format was read, so both paths share the checks below.
    const auto cell = [&](int r, int c) {
        const QJsonValue v = read[r].toArray()[c];
        // A workbook's cell is [type, value]; a CSV field its text.
        return v.isArray() ? v.toArray()[1].toVariant().toString() : v.toString();
    };
    QCOMPARE(cell(0, 0), QString("Client"));
    QCOMPARE(cell(0, 1), QString("Hours"));
    for (int r = 0; r < rows; ++r) {
        // Two columns per row shows the hidden Memo was left out.
        QCOMPARE(read[r + 1].toArray().size(), 2);
        QCOMPARE(cell(r + 1, 0), SlowGrid::text(r, 0));
        // Hours are compared as numbers, since a workbook number and a CSV field may render the
        // same value differently as text.
        QCOMPARE(cell(r + 1, 1).toDouble(), double(r % 97));
    }
}

// Creates the application and runs every test slot; a command-line argument such as function:tag
// runs just one, which the decimal-comma test uses for its child.
QTEST_MAIN(TestGridExport)
#include "tst_gridexport.moc"
