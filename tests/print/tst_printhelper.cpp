/*
 * Tests the report-layout helper that works on a TPrintObject. It covers page presets, column
 * placement counted in widths of "X", column heading rows, page headings, regional formatting of
 * cells and page-break decisions. Most tests build a TPrintObject and a TPrintHelper inside a
 * block, lay out a page and end the report, so that a TCaptureSink made beforehand receives the
 * drawn items for each page; the assertions then run on those items after the block. Tests that
 * only inspect layout state cancel the report instead. Positions are in inches and are compared
 * with near().
 */
#include "RegionTyping.h"
#include "platform/print/CaptureSink.h"
#include "print/PrintHelper.h"
#include "platform/print/PrintObject.h"
#include "platform/print/ReportCompany.h"
#include "platform/core/RegionalSettings.h"

#include <QtTest>

namespace {
// Returns the first text item whose whole text equals `text`, or null, so callers verify the
// pointer before using it. The pointer refers into `items` and is valid only while that vector
// lives.
const TDrawnItem *findText(const QVector<TDrawnItem> &items, const QString &text)
{
    for (const TDrawnItem &i : items)
        if (i.kind == TDrawnItem::Text && i.text == text)
            return &i;
    return nullptr;
}

// The default tolerance is one pixel at 96 dpi (about 0.0104 in), so positions drawn at screen
// resolution still match the layout values.
bool near(double a, double b, double tolerance = 1.0 / 96)
{
    return qAbs(a - b) <= tolerance;
}
} // namespace

// Each slot with a _data partner runs once per row added there, and QFETCH reads that row's
// columns by name.
class TestPrintHelper : public QObject
{
    Q_OBJECT
private slots:
    void pagePresets_data();
    void pagePresets();
    void columnsCountInWidthsOfX();
    void gapIsMeasuredInTheFontCurrentThen();
    void columnAlignment_data();
    void columnAlignment();
    void headingsAreCentredAndTopAligned();
    void pageHeadings_data();
    void pageHeadings();
    void cellWriters_data();
    void cellWriters();
    void datesFollowTheRegion_data();
    void datesFollowTheRegion();
    void amountsFollowRegionalSettings_data();
    void amountsFollowRegionalSettings();
    void columnOutsideRangeWritesNothing();
    void needNewPage_data();
    void needNewPage();
    void listingBreaksPagesWithHeadings();
};

void TestPrintHelper::pagePresets_data()
{
    // The expected dump lines list the margins with the left margin third, and the detail area's
    // top and bottom; in both rows the detail bottom equals the second margins value.
    QTest::addColumn<bool>("landscape");
    QTest::addColumn<QString>("margins");
    QTest::addColumn<QString>("detail");
    // Both begin the body below the page headings.
    QTest::newRow("portrait") << false << "margins 0.250 10.500 0.250 8.250" << "detail 0.650 10.500";
    QTest::newRow("landscape") << true << "margins 0.250 8.250 0.250 10.750" << "detail 0.650 8.250";
}

void TestPrintHelper::pagePresets()
{
    QFETCH(bool, landscape);
    QFETCH(QString, margins);
    QFETCH(QString, detail);
    TPrintObject prn;
    prn.Orientation = landscape ? poLandscape : poPortrait;
    // Orientation is set before the helper is constructed, and the print object is already active
    // right after construction, without any BeginReport call.
    TPrintHelper ph(&prn);
    QVERIFY(prn.Active());
    if (landscape)
        ph.SetLandscapePage();
    else
        ph.SetPortraitPage();
    // The preset is recorded as commands on page 1, and DumpPage renders them as lines of text, so
    // the preset must record both its margins and its detail area.
    const QStringList dump = DumpPage(*prn.Pages()->GetPage(1));
    QVERIFY(dump.contains(margins));
    QVERIFY(dump.contains(detail));
    // The left margin is 0.25 in both orientations.
    QCOMPARE(ph.LeftMargin(), 0.25);
    // With nothing written yet, one NextLine lands exactly on the detail top, 0.65.
    prn.NextLine();
    QVERIFY(near(prn.GetYPosition(), 0.65, 1e-9));
    // Nothing is inspected after the layout, so the report is cancelled rather than ended.
    prn.CancelReport();
}

void TestPrintHelper::columnsCountInWidthsOfX()
{
    TPrintObject prn;
    TPrintHelper ph(&prn);
    ph.SetPortraitPage();
    ph.SetBodyFont("Lucida Console", 8);
    // x is the width of one "X" in the monospaced body font, and the gap and every column edge
    // below are multiples of it.
    const double x = prn.GetTextWidth("X");
    // The gap is given in characters and stored in inches: 2 becomes 2*x.
    ph.SetColumnGap(2);
    QVERIFY(near(ph.ColumnGap(), 2 * x, 1e-9));
    // AddColumn puts each column after the previous one. Column 1 starts at the 0.25 margin and is
    // 10 x wide. Column 2 starts one gap later, at 0.25+12x, and with width 6 it ends at 0.25+18x.
    ph.AddColumn(1, 10, 0, "NAME");
    ph.AddColumn(2, 6, 2, "HOURS");
    // SetColumn fixes a start of its own rather than following column 2: start 40 and width 5 give
    // edges at 0.25+40x and 0.25+45x.
    ph.SetColumn(3, 40, 5, 0, "CODE");
    QVERIFY(near(prn.GetColumnLeft(1), 0.25, 1e-9));
    QVERIFY(near(prn.GetColumnRight(1), 0.25 + 10 * x, 1e-9));
    QVERIFY(near(prn.GetColumnLeft(2), 0.25 + 12 * x, 1e-9));
    QVERIFY(near(prn.GetColumnRight(2), 0.25 + 18 * x, 1e-9));
    QVERIFY(near(prn.GetColumnLeft(3), 0.25 + 40 * x, 1e-9));
    QVERIFY(near(prn.GetColumnRight(3), 0.25 + 45 * x, 1e-9));
    // The heading font is the body font's family and size in bold.
    QCOMPARE(ph.HeadingFont(), (TPrintFont{"Lucida Console", 8, fsBold}));
    prn.CancelReport();
}

void TestPrintHelper::gapIsMeasuredInTheFontCurrentThen()
{
    TPrintObject prn;
    TPrintHelper ph(&prn);
    // This is the width of "X" in the print object's font before any body font is set.
    const double defaultX = prn.GetTextWidth("X");
    // The gap is converted to inches when it is set, using the font current at that moment.
    ph.SetColumnGap(5);
    ph.SetBodyFont("Lucida Console", 16);
    // Setting the larger body font afterwards leaves the stored gap at 5 widths of the old font.
    QVERIFY(near(ph.ColumnGap(), 5 * defaultX, 1e-9));
    QVERIFY(prn.GetTextWidth("X") > defaultX);
    // Setting the gap again measures it in the new, wider font.
    ph.SetColumnGap(5);
    QVERIFY(near(ph.ColumnGap(), 5 * prn.GetTextWidth("X"), 1e-9));
    prn.CancelReport();
}

void TestPrintHelper::columnAlignment_data()
{
    // The align codes are 0 for left, 1 for centre and 2 for right, as the switch in
    // columnAlignment checks them.
    QTest::addColumn<int>("align");
    QTest::addColumn<double>("dpi");
    QTest::newRow("left") << 0 << 96.0;
    QTest::newRow("centre") << 1 << 96.0;
    QTest::newRow("right") << 2 << 96.0;
    // Printed, text keeps the widths the layout measured.
    QTest::newRow("right on a printer") << 2 << 600.0;
    QTest::newRow("centre on a printer") << 1 << 1200.0;
}

void TestPrintHelper::columnAlignment()
{
    QFETCH(int, align);
    QFETCH(double, dpi);
    TCaptureSink sink;
    // onReport runs while the print object still holds its pages. It replaces page 1's captured
    // items with a trace at the row's dpi, so the checks see positions as a device of that
    // resolution would draw them.
    sink.onReport = [&](TPrintObject &prn) { sink.reports.last().drawn[0] = prn.TracePage(1, dpi); };
    double left = 0, right = 0;
    {
        TPrintObject prn;
        TPrintHelper ph(&prn);
        ph.SetPortraitPage();
        ph.SetBodyFont("Arial", 8);
        // The column starts 10 characters in and is 50 wide, which leaves room around the long
        // text for left, centre and right placement to differ.
        ph.SetColumn(1, 10, 50, align);
        // The column edges are copied out, because the print object ends with the block.
        left = prn.GetColumnLeft(1);
        right = prn.GetColumnRight(1);
        prn.NextLine();
        ph.WriteColumn(1, "Cell text, long enough to show a drift");
        prn.EndReport();
    }
    const TDrawnItem *t = findText(sink.last().drawn.at(0), "Cell text, long enough to show a drift");
    QVERIFY(t);
    const double tolerance = 1.0 / 96;
    switch (align) {
    case 0:
        // Left-aligned text starts 0.02 in past the column's left edge.
        QVERIFY(near(t->x, left + 0.02, tolerance));
        break;
    case 1:
        // Centred text has its midpoint at the column's midpoint. The failure message prints the
        // drawn item.
        QVERIFY2(near((t->x + t->right()) / 2, (left + right) / 2, tolerance), qPrintable(t->toString()));
        break;
    case 2:
        // Right-aligned text ends at the column's right edge.
        QVERIFY2(near(t->right(), right, tolerance), qPrintable(t->toString()));
        break;
    }
}

void TestPrintHelper::headingsAreCentredAndTopAligned()
{
    TCaptureSink sink;
    double empLeft = 0, empRight = 0, lh = 0;
    {
        TPrintObject prn;
        TPrintHelper ph(&prn);
        ph.SetLandscapePage();
        ph.SetBodyFont("Lucida Console", 8);
        ph.AddColumn(1, 12, 0, "Date");
        // Column 2 gives two heading strings, which makes two heading lines.
        ph.AddColumn(2, 10, 2, "Emp.", "Initials");
        ph.AddColumn(3, 10, 2, "   ", "");
        QCOMPARE(ph.HeadingLineCount(), 2);
        ph.SetHeadingColumns(1, 3);
        empLeft = prn.GetColumnLeft(2);
        empRight = prn.GetColumnRight(2);
        prn.NextLine();
        lh = prn.GetLineHeight();
        // PrintColumnHeadings draws in bold, moves the position down one line height per heading
        // line (two here), and leaves the body font current afterwards.
        const double top = prn.GetYPosition();
        ph.PrintColumnHeadings();
        QVERIFY(near(prn.GetYPosition(), top + 2 * lh, 1e-9));
        QCOMPARE(prn.CurrentFont(), ph.BodyFont());
        prn.EndReport();
    }
    const auto &items = sink.last().drawn.at(0);
    const TDrawnItem *date = findText(items, "Date");
    const TDrawnItem *emp = findText(items, "Emp.");
    const TDrawnItem *initials = findText(items, "Initials");
    QVERIFY(date && emp && initials);
    // The first heading line shares one y across columns, and the second line sits one body line
    // height lower.
    QCOMPARE(date->y, emp->y);
    QVERIFY(near(initials->y - emp->y, lh));
    QCOMPARE(emp->style, TFontStyles(fsBold));
    // Centred whatever the column's own alignment.
    QVERIFY(near((emp->x + emp->right()) / 2, (empLeft + empRight) / 2));
    QVERIFY(near((initials->x + initials->right()) / 2, (empLeft + empRight) / 2));
}

void TestPrintHelper::pageHeadings_data()
{
    QTest::addColumn<bool>("pageNumbers");
    QTest::addColumn<bool>("dateTime");
    QTest::newRow("page numbers and date") << true << true;
    QTest::newRow("page numbers, no date") << true << false;
    QTest::newRow("no page numbers") << false << true;
}

void TestPrintHelper::pageHeadings()
{
    QFETCH(bool, pageNumbers);
    QFETCH(bool, dateTime);
    // The company name comes from a provider. The test installs its own and puts the previous one
    // back after the block, so tests that run later see the usual name.
    const auto old = SetCompanyNameProvider([] { return QStringLiteral("Sample Company, Inc."); });
    TCaptureSink sink;
    double titleLineHeight = 0;
    {
        TPrintObject prn;
        // Page numbering is a print object setting, while the date stamp is a helper setting.
        prn.PrintPageNumbers = pageNumbers;
        TPrintHelper ph(&prn);
        ph.PrintDateTime = dateTime;
        ph.SetPortraitPage();
        ph.SetBodyFont("Arial", 8);
        // The company is passed in mixed case and is expected in upper case on the page.
        ph.SetPageHeadings(ReportCompanyName(), "Arial", 12, fsBold, "CLIENT BILLING LIST", "Arial", 10, fsBold);
        // This measures the line height of the 12-point bold company font and then restores the
        // body font, so the title's expected y is the company's 0.35 plus one such line.
        prn.SaveCurrentFont();
        prn.SetFont("Arial", 12, fsBold);
        titleLineHeight = prn.GetLineHeight();
        prn.RestoreCurrentFont();
        // One NewPage makes two pages, and the headings must be drawn on both.
        prn.NewPage();
        prn.EndReport();
    }
    SetCompanyNameProvider(old);
    const auto &r = sink.last();
    for (int p = 1; p <= 2; ++p) {
        const auto &items = r.drawn.at(p - 1);
        const TDrawnItem *company = findText(items, "SAMPLE COMPANY, INC.");
        const TDrawnItem *title = findText(items, "CLIENT BILLING LIST");
        QVERIFY(company && title);
        // Both heading lines are centred on 4.25.
        QVERIFY(near((company->x + company->right()) / 2, 4.25));
        QVERIFY(near((title->x + title->right()) / 2, 4.25));
        QVERIFY(near(company->y, 0.35));
        QVERIFY(near(title->y, 0.35 + titleLineHeight));
        // Page numbers carry the final total of 2 on both pages.
        const TDrawnItem *page = findText(items, QStringLiteral("Page %1 of 2").arg(p));
        QCOMPARE(page != nullptr, pageNumbers);
        if (page) {
            QVERIFY(near(page->right(), 8.0));
            QVERIFY(near(page->y, 0.35));
        }
        // The stamp is matched by its shape: a two-digit day, a three- or four-letter month, a
        // four-digit year and hh:mm. Its value depends on when the test runs.
        const QStringList dates = r.texts(p).filter(QRegularExpression("^\\d\\d-\\p{L}{3,4}-\\d{4} \\d\\d:\\d\\d$"));
        // The stamp appears only when both page numbers and PrintDateTime are on. With page
        // numbers off it is absent even though PrintDateTime is set.
        QCOMPARE(dates.size(), pageNumbers && dateTime ? 1 : 0);
        if (!dates.isEmpty()) {
            const TDrawnItem *stamp = findText(items, dates.first());
            // The stamp starts at x 0.35.
            QVERIFY(near(stamp->x, 0.35));
        }
    }
}

void TestPrintHelper::cellWriters_data()
{
    QTest::addColumn<int>("kind"); // 0 amount, 1 date, 2 integer
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");
    // raw is the amount in ten-thousandths: 12345000 is 1234.5000, and 123450 is 12.345, which
    // rounds half away from zero to 12.35 (or -12.35).
    QTest::newRow("amount") << 0 << qint64(12345000) << "1,234.50";
    QTest::newRow("negative amount") << 0 << qint64(-12345000) << "-1,234.50";
    QTest::newRow("rounded half away") << 0 << qint64(123450) << "12.35";
    QTest::newRow("negative rounded half away") << 0 << qint64(-123450) << "-12.35";
    QTest::newRow("millions") << 0 << qint64(12345678900000) << "1,234,567,890.00";
    QTest::newRow("zero") << 0 << qint64(0) << "0.00";
    // The date travels through the qint64 column as a Julian day.
    QTest::newRow("date") << 1 << qint64(QDate(2008, 3, 1).toJulianDay()) << "03/01/2008";
    QTest::newRow("integer") << 2 << qint64(-42) << "-42";
}

void TestPrintHelper::cellWriters()
{
    QFETCH(int, kind);
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    TCaptureSink sink;
    {
        TPrintObject prn;
        TPrintHelper ph(&prn);
        ph.SetPortraitPage();
        ph.SetBodyFont("Lucida Console", 8);
        ph.AddColumn(1, 16, 2);
        prn.NextLine();
        if (kind == 0)
            ph.WriteAmount(1, Money::fromRaw(raw));
        else if (kind == 1)
            ph.WriteDate(1, QDate::fromJulianDay(raw));
        else
            ph.WriteInteger(1, raw);
        prn.EndReport();
    }
    // The expected text goes through regional(), or regionalDigitDates() for dates, before the
    // comparison, and page 1 must hold exactly that one text.
    QCOMPARE(sink.last().texts(1), QStringList{kind == 1 ? regionalDigitDates(text) : regional(text)});
}

void TestPrintHelper::datesFollowTheRegion_data()
{
    // The 1st and the 13th: month first, the first would read as another
    // day and the second as no date at all where the day comes first.
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QDate>("date");
    QTest::addColumn<QString>("text");
    QTest::newRow("de_DE, 1st") << "de_DE" << QDate(2026, 12, 1) << "01.12.2026";
    QTest::newRow("de_DE, 13th") << "de_DE" << QDate(2026, 12, 13) << "13.12.2026";
    QTest::newRow("fr_FR, 1st") << "fr_FR" << QDate(2026, 12, 1) << "01/12/2026";
    QTest::newRow("fr_FR, 13th") << "fr_FR" << QDate(2026, 2, 13) << "13/02/2026";
    QTest::newRow("en_US, 1st") << "en_US" << QDate(2026, 12, 1) << "12/01/2026";
    QTest::newRow("en_US, 13th") << "en_US" << QDate(2026, 2, 13) << "02/13/2026";
    QTest::newRow("ja_JP: year first") << "ja_JP" << QDate(2026, 2, 13) << "2026/02/13";
    QTest::newRow("C: month names in its short date") << "C" << QDate(2026, 12, 1) << "12/01/2026";
}

void TestPrintHelper::datesFollowTheRegion()
{
    QFETCH(QString, locale);
    QFETCH(QDate, date);
    QFETCH(QString, text);
    // The regional settings are built from the row's locale before the report is laid out.
    ScopedRegionalSettings region(RegionalSettings::fromLocale(QLocale(locale)));
    TCaptureSink sink;
    double columnLeft = 0, columnRight = 0;
    {
        TPrintObject prn;
        TPrintHelper ph(&prn);
        ph.SetPortraitPage();
        ph.SetBodyFont("Lucida Console", 8);
        // Column 1's width comes from DateColumnChars(10), and the drawn date must fit between the
        // column's edges. The width therefore has to hold every locale's date form.
        ph.SetColumn(1, 1, ph.DateColumnChars(10), 0, "Date");
        ph.AddColumn(2, 10, 2, "Amount");
        columnLeft = prn.GetColumnLeft(1);
        columnRight = prn.GetColumnRight(1);
        ph.PrintColumnHeadings();
        prn.NextLine();
        ph.WriteDate(1, date);
        ph.WriteAmount(2, Money::fromUnits(5));
        prn.NextLine();
        prn.EndReport();
    }
    const QVector<TDrawnItem> items = sink.last().drawn.value(0);
    const TDrawnItem *written = findText(items, text);
    // On failure, the message lists page 1's texts joined by '|'.
    QVERIFY2(written, qPrintable(sink.last().texts(1).join('|')));
    QVERIFY2(written->x >= columnLeft && written->right() <= columnRight,
             qPrintable(QString("%1 in %2..%3").arg(written->toString()).arg(columnLeft).arg(columnRight)));
}

void TestPrintHelper::amountsFollowRegionalSettings_data()
{
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("text");
    QTest::newRow("comma decimals") << "," << "." << 2 << qint64(12345000) << "1.234,50";
    QTest::newRow("blank groups") << "." << " " << 2 << qint64(-12345678900000) << "-1 234 567 890.00";
    // With currencyDecimals 0, raw 125000 (12.5) rounds half away from zero to 13, while the text
    // still shows two decimals.
    QTest::newRow("whole currency rounds half away") << "." << "," << 0 << qint64(125000) << "13.00";
    QTest::newRow("whole currency negative") << "." << "," << 0 << qint64(-125000) << "-13.00";
}

void TestPrintHelper::amountsFollowRegionalSettings()
{
    QFETCH(QString, decimal);
    QFETCH(QString, group);
    QFETCH(int, decimals);
    QFETCH(qint64, raw);
    QFETCH(QString, text);
    RegionalSettings rs;
    rs.decimalSeparator = decimal;
    rs.groupSeparator = group;
    rs.currencyDecimals = decimals;
    ScopedRegionalSettings scoped(rs);
    // AmountText is static, so the formatting can be checked without a print object.
    QCOMPARE(TPrintHelper::AmountText(Money::fromRaw(raw)), text);
}

void TestPrintHelper::columnOutsideRangeWritesNothing()
{
    TCaptureSink sink;
    TPrintMessageCapture messages;
    {
        TPrintObject prn;
        TPrintHelper ph(&prn);
        // Columns 0 and 51 lie outside the print object's range of 1 to 50. The helper records
        // nothing for them, counts none of their headings and writes nothing to them. Because the
        // messages stay empty, the print object's own range error is never reached.
        ph.SetColumn(51, 1, 10, 0, "NO");
        ph.AddColumn(0, 10, 0, "NO");
        ph.WriteColumn(51, "nothing");
        ph.WriteColumn(0, "nothing");
        QCOMPARE(ph.HeadingLineCount(), 0);
        prn.EndReport();
    }
    QVERIFY(sink.last().texts(1).isEmpty());
    QVERIFY(messages.messages.isEmpty());
}

void TestPrintHelper::needNewPage_data()
{
    QTest::addColumn<int>("linesDown");
    QTest::addColumn<int>("asked");
    QTest::addColumn<bool>("needed");
    QTest::newRow("plenty of room") << 10 << 5 << false;
    QTest::newRow("exactly what is left") << 60 << -1 << false;
    QTest::newRow("one more than left") << 60 << -2 << true;
    QTest::newRow("below the bottom") << 200 << 1 << true;
}

void TestPrintHelper::needNewPage()
{
    QFETCH(int, linesDown);
    QFETCH(int, asked);
    QFETCH(bool, needed);
    TPrintObject prn;
    TPrintHelper ph(&prn);
    ph.SetPortraitPage();
    ph.SetBodyFont("Lucida Console", 10);
    for (int i = 0; i < linesDown; ++i)
        prn.NextLine();
    const int left = prn.LinesLeft();
    // LinesLeft is the number of whole line heights, rounded, between the current y and the detail
    // bottom of 10.5, or 0 once the position has passed it.
    QCOMPARE(left, prn.GetYPosition() > 10.5 ? 0 : int(std::lround((10.5 - prn.GetYPosition()) / prn.GetLineHeight())));
    // -1: the lines left; -2: one more.
    const int lines = asked == -1 ? left : asked == -2 ? left + 1 : asked;
    // Asking for exactly the lines left needs no new page, and asking for one more does. At 200
    // lines down the position is past the bottom, so even one line needs a new page.
    QCOMPARE(ph.NeedNewPage(lines), needed);
    prn.CancelReport();
}

// A listing as the list reports lay it out: page top with headings and a
// rule, one line per row, a new page when fewer than the row's lines plus
// four are left.
void TestPrintHelper::listingBreaksPagesWithHeadings()
{
    TCaptureSink sink;
    int rowsPerPage = 0;
    {
        TPrintObject prn;
        prn.PrintPageNumbers = true;
        prn.Orientation = poLandscape;
        TPrintHelper ph(&prn);
        ph.SetLandscapePage();
        ph.SetBodyFont("Lucida Console", 8);
        ph.SetColumnGap(1);
        ph.SetPageHeadings("COMPANY", "Lucida Console", 12, fsBold, "TIME LOG LISTING", "Lucida Console", 10, fsBold);
        ph.SetColumn(1, 1, 10, 0, "Date");
        ph.AddColumn(2, 30, 0, "Client");
        ph.AddColumn(3, 12, 2, "Amount");
        ph.SetHeadingColumns(1, 3);
        // Each page top is a blank line, a line advanced in the bold 8-point font, the column
        // headings, a rule under columns 1 to 3, and one more line.
        auto pageTop = [&] {
            prn.NextLine();
            prn.SaveCurrentFont();
            prn.SetFont("Lucida Console", 8, fsBold);
            prn.NextLine();
            prn.RestoreCurrentFont();
            ph.PrintColumnHeadings();
            ph.LineUnderEachColumn(1, 3, 2);
            prn.NextLine();
        };
        for (int row = 0; row < 150; ++row) {
            // Every row after the first checks for room for its one line plus four more.
            if (row == 0 || ph.NeedNewPage(1 + 4)) {
                if (row > 0) {
                    // The row index at the first break is the number of rows that fit on page 1.
                    if (rowsPerPage == 0)
                        rowsPerPage = row;
                    prn.NewPage();
                }
                pageTop();
            }
            ph.WriteDate(1, QDate(2008, 1, 1).addDays(row));
            ph.WriteColumn(2, QStringLiteral("Client %1").arg(row));
            ph.WriteAmount(3, Money::fromUnits(row));
            prn.NextLine();
        }
        prn.EndReport();
    }
    const auto &r = sink.last();
    QVERIFY(rowsPerPage > 20);
    // This is a ceiling division. For example, with 40 rows per page, (150+39)/40 gives 4 pages.
    QCOMPARE(r.pageCount, (150 + rowsPerPage - 1) / rowsPerPage);
    for (int p = 1; p <= r.pageCount; ++p) {
        const QStringList texts = r.texts(p);
        QVERIFY(texts.contains("Date") && texts.contains("Client") && texts.contains("Amount"));
        QVERIFY(texts.contains(QStringLiteral("Page %1 of %2").arg(p).arg(r.pageCount)));
        QCOMPARE(texts.filter(QRegularExpression("^Client \\d+$")).size(),
                 p < r.pageCount ? rowsPerPage : 150 - rowsPerPage * (r.pageCount - 1));
        // Every row stays inside the detail area.
        for (const TDrawnItem &i : r.drawn.at(p - 1))
            QVERIFY(i.y <= 8.25);
        // Each page holds only the three rules drawn under the column headings: no other lines are
        // drawn on any page.
        QCOMPARE(std::count_if(r.drawn.at(p - 1).begin(), r.drawn.at(p - 1).end(),
                               [](const TDrawnItem &i) { return i.kind == TDrawnItem::Line; }),
                 3);
    }
    QVERIFY(r.texts(1).contains("Client 0"));
    QVERIFY(r.texts(r.pageCount).contains("Client 149"));
    // Row 149's amount of 149 units is shown with two decimals in the regional form.
    QVERIFY(r.texts(r.pageCount).contains(regional("149.00")));
}

QTEST_MAIN(TestPrintHelper)
#include "tst_printhelper.moc"
