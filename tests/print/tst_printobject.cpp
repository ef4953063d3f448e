/*
 * Tests the recording print object. While a report runs, calls such as SetFont, WriteLine and
 * NewPage are recorded as commands on pages. EndReport replays those commands into drawn items,
 * which a TCaptureSink keeps for each page together with the recorded dump. Page-number text is
 * recorded with the page count known at the time and redrawn with the final total at replay. Calls
 * take effect only between BeginReport and EndReport or CancelReport. The tests also cover
 * alignment, the font stack, range checks, y codes, font substitution, error messages,
 * cancellation and PDF output.
 */
#include "TestEnv.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintCommands.h"
#include "platform/print/PrintSink.h"
#include "platform/print/PrintFonts.h"
#include "platform/print/PrintObject.h"

#include <QFontInfo>
#include <QProcess>
#include <QStandardPaths>
#include <QtTest>

namespace {
// The text items of a drawn page whose text starts with `prefix`.
QVector<TDrawnItem> textsStarting(const QVector<TDrawnItem> &items, const QString &prefix)
{
    // The order of `items` is kept, so the tests can tell the matching texts apart by index.
    QVector<TDrawnItem> out;
    for (const TDrawnItem &i : items)
        if (i.kind == TDrawnItem::Text && i.text.startsWith(prefix))
            out << i;
    return out;
}

// A report of `pages` pages with a right-aligned "Page n of N" line and one
// text line per page.
void recordNumberedReport(TPrintObject &prn, int pages, TPrinterOrientation orientation = poPortrait)
{
    prn.Orientation = orientation;
    prn.PrintPageNumbers = true;
    prn.BeginReport();
    // In the recorded dump, alignment 2 shows as R and the true flag adds the total, so the text
    // drawn is "Page n of N".
    prn.SetPageNumberInformation("Page %d", 2, 0.35, true, "Lucida Console", 8, {});
    prn.SetDetailTopBottom(0.65, 8.25);
    prn.SetFont("Lucida Console", 10, {});
    for (int p = 1; p <= pages; ++p) {
        if (p > 1)
            prn.NewPage();
        prn.NextLine();
        // y code -2 writes at the current y without moving, which is the line the preceding
        // NextLine reached.
        prn.WriteLine(QStringLiteral("Line on page %1").arg(p), 0.5, -2);
    }
}

QString runTool(const QString &tool, const QStringList &args)
{
    // The process waits at most 60 s, and only standard output is returned. A tool that fails
    // yields whatever it printed, often nothing, which the assertions then reject.
    QProcess p;
    p.start(tool, args);
    p.waitForFinished(60000);
    return QString::fromUtf8(p.readAllStandardOutput());
}
} // namespace

class TestPrintObject : public QObject
{
    Q_OBJECT
private slots:
    void newPageCountsPages_data();
    void newPageCountsPages();
    void pageNumberOfTotalFilledAtReplay();
    void rightAlignedTextEndsAtFixedEdge_data();
    void rightAlignedTextEndsAtFixedEdge();
    void pageNumbersOfDifferentLengthEndTogether();
    void nulInATextIsDroppedOnPaper();
    void fontStackKeepsTenAndRestoresEleven();
    void columnOutsideRangeRefused_data();
    void columnOutsideRangeRefused();
    void nothingHappensWhileInactive();
    void yCodesAndDetailArea();
    void linesLeftInDetailArea_data();
    void linesLeftInDetailArea();
    void emptyHeaderLineDrawsNothing();
    void fontsMapToLiberation_data();
    void fontsMapToLiberation();
    void replayingTwiceGivesTheSamePage();
    void failingCommandLeavesTheRestDrawn();
    void badPageNumberFormatWritesNoNumber();
    void endReportHandsPagesToSink();
    void layoutTellsTheSinkOfEachPage_data();
    void layoutTellsTheSinkOfEachPage();
    void pdfHoldsTextsAndPages();
    void recordsCommandsInOrder();
    void failingPreviewStillEndsTheReport();
    void automaticPagingBreaksAtTheBottom_data();
    void automaticPagingBreaksAtTheBottom();
    void graphicKeepsItsSize_data();
    void graphicKeepsItsSize();
    void leftMarginForOtherNegativeX_data();
    void leftMarginForOtherNegativeX();
};

void TestPrintObject::newPageCountsPages_data()
{
    QTest::addColumn<int>("newPages");
    QTest::newRow("none") << 0;
    QTest::newRow("one") << 1;
    QTest::newRow("six") << 6;
}

void TestPrintObject::newPageCountsPages()
{
    QFETCH(int, newPages);
    TCaptureSink sink;
    TPrintObject prn;
    prn.BeginReport();
    for (int i = 0; i < newPages; ++i)
        prn.NewPage();
    // A report starts with one page and each NewPage adds one. A page past the last comes back
    // null.
    QCOMPARE(prn.PageCount(), newPages + 1);
    QCOMPARE(prn.Pages()->Count(), newPages + 1);
    QVERIFY(prn.Pages()->GetPage(newPages + 2) == nullptr);
    // After EndReport the object is inactive and its pages are gone, while the sink keeps one
    // drawn list per page.
    prn.EndReport();
    QCOMPARE(sink.last().pageCount, newPages + 1);
    QCOMPARE(sink.last().drawn.size(), newPages + 1);
    QVERIFY(!prn.Active());
    QVERIFY(prn.Pages() == nullptr);
}

void TestPrintObject::pageNumberOfTotalFilledAtReplay()
{
    TCaptureSink sink;
    TPrintObject prn;
    recordNumberedReport(prn, 5);
    prn.EndReport();
    const auto &r = sink.last();
    QCOMPARE(r.pageCount, 5);
    // Recorded before the total was known ...
    QVERIFY(r.recorded.at(2).contains("\"Page 3 of 3\""));
    QVERIFY(r.recorded.at(2).contains("pagenumber"));
    // ... drawn with the final count.
    QVERIFY(r.texts(3).contains("Page 3 of 5"));
    QVERIFY(r.texts(1).contains("Page 1 of 5"));
    QVERIFY(r.texts(5).contains("Page 5 of 5"));
    QVERIFY(!r.texts(3).contains("Page 3 of 3"));
}

void TestPrintObject::rightAlignedTextEndsAtFixedEdge_data()
{
    QTest::addColumn<int>("orientation");
    QTest::addColumn<double>("edge");
    QTest::addColumn<double>("dpi");
    // The fixed right edge is 8.0 in portrait and 10.5 in landscape.
    QTest::newRow("portrait") << int(poPortrait) << 8.0 << 96.0;
    QTest::newRow("landscape") << int(poLandscape) << 10.5 << 96.0;
    QTest::newRow("portrait on a printer") << int(poPortrait) << 8.0 << 600.0;
}

void TestPrintObject::rightAlignedTextEndsAtFixedEdge()
{
    QFETCH(int, orientation);
    QFETCH(double, edge);
    QFETCH(double, dpi);
    TCaptureSink sink;
    sink.onReport = [&](TPrintObject &prn) {
        const auto items = prn.TracePage(1, dpi);
        const auto right = textsStarting(items, "Right");
        QCOMPARE(right.size(), 2);
        for (const TDrawnItem &i : right)
            QVERIFY2(qAbs(i.right() - edge) <= 1.0 / dpi, qPrintable(i.toString()));
    };
    TPrintObject prn;
    prn.Orientation = TPrinterOrientation(orientation);
    prn.BeginReport();
    // Margins do not move the fixed edge.
    prn.SetMargins(0.25, 10.5, 0.25, 8.25);
    prn.SetFont("Arial", 10, {});
    prn.WriteLineRight("Right short", 1.0);
    prn.SetFont("Arial", 14, fsBold);
    prn.WriteLineRight("Right, a longer and bolder text", 2.0);
    prn.EndReport();
    QCOMPARE(sink.reports.size(), 1);
    // The recorded command stores "right" in place of an x.
    QVERIFY(sink.last().recorded.at(0).contains("text right 1.000 \"Right short\""));
}

// A NUL in a stored text is dropped on paper as in every export: the text
// around it is printed whole, as wide as without it, in the preview and in
// what is recorded for the printer alike.
void TestPrintObject::nulInATextIsDroppedOnPaper()
{
    TCaptureSink sink;
    const QString withNul = QString("Acme") + QChar(0) + QString("Works");
    sink.onReport = [&](TPrintObject &prn) {
        const auto items = prn.TracePage(1, 96);
        const auto right = textsStarting(items, "Acme");
        QCOMPARE(right.size(), 2);
        for (const TDrawnItem &i : right)
            QCOMPARE(i.text, QString("AcmeWorks"));
        // Right-aligned: it ends at the same edge as the text without it.
        QVERIFY(qAbs(right[1].right() - textsStarting(items, "Edge").at(0).right()) <= 1.0 / 96);
    };
    TPrintObject prn;
    prn.BeginReport();
    prn.SetFont("Arial", 10, {});
    // Width is measured as if the NUL were absent.
    QCOMPARE(prn.GetTextWidth(withNul), prn.GetTextWidth("AcmeWorks"));
    prn.WriteLine(withNul, 1.0, 1.0);
    prn.WriteLineRight(withNul, 2.0);
    prn.WriteLineRight("Edge", 3.0);
    prn.EndReport();
    QCOMPARE(sink.reports.size(), 1);
    // The NUL is already removed in the recorded command, not only when it is drawn.
    QVERIFY(sink.last().recorded.at(0).contains("\"AcmeWorks\""));
    QVERIFY(!sink.last().recorded.at(0).contains(QChar(0)));
}

void TestPrintObject::pageNumbersOfDifferentLengthEndTogether()
{
    TCaptureSink sink;
    TPrintObject prn;
    recordNumberedReport(prn, 12);
    prn.EndReport();
    const auto first = textsStarting(sink.last().drawn.at(0), "Page ");
    const auto last = textsStarting(sink.last().drawn.at(11), "Page ");
    QCOMPARE(first.size(), 1);
    QCOMPARE(last.size(), 1);
    QCOMPARE(first[0].text, QString("Page 1 of 12"));
    QCOMPARE(last[0].text, QString("Page 12 of 12"));
    // "Page 1 of 12" is shorter than "Page 12 of 12", so it starts further right and still ends at
    // the same 8.0 edge.
    QVERIFY(first[0].x > last[0].x);
    QVERIFY(qAbs(first[0].right() - last[0].right()) <= 1.0 / 96);
    QVERIFY(qAbs(first[0].right() - 8.0) <= 1.0 / 96);
    QCOMPARE(first[0].y, last[0].y);
}

void TestPrintObject::fontStackKeepsTenAndRestoresEleven()
{
    TPrintObject prn;
    prn.BeginReport();
    prn.SetFont("Arial", 5, {});
    // Saves of sizes 5 to 14 fill the stack's ten slots. The eleventh save, made while 15 is
    // current, keeps nothing, and 16 is then set on top.
    for (int i = 0; i < 11; ++i) {
        prn.SaveCurrentFont();
        prn.SetFont("Arial", 6 + i, {});
    }
    // The eleventh save kept nothing: its restore leaves the font as it is.
    prn.RestoreCurrentFont();
    QCOMPARE(prn.CurrentFont().size, 16);
    prn.RestoreCurrentFont();
    // The first restore that has a saved font behind it pops 14.
    QCOMPARE(prn.CurrentFont().size, 14);
    for (int i = 0; i < 9; ++i)
        prn.RestoreCurrentFont();
    QCOMPARE(prn.CurrentFont(), (TPrintFont{"Arial", 5, {}}));
    // Balanced again: the next save and restore work as usual.
    prn.SaveCurrentFont();
    prn.SetFont("Courier New", 9, fsItalic);
    prn.RestoreCurrentFont();
    QCOMPARE(prn.CurrentFont().size, 5);
    prn.CancelReport();
}

void TestPrintObject::columnOutsideRangeRefused_data()
{
    QTest::addColumn<int>("index");
    QTest::newRow("51") << 51;
    QTest::newRow("0") << 0;
}

void TestPrintObject::columnOutsideRangeRefused()
{
    QFETCH(int, index);
    TPrintMessageCapture messages;
    TPrintObject prn;
    prn.BeginReport();
    // SetColumn takes a left edge and a width, so column 50 runs from 1.0 to 3.0.
    prn.SetColumn(50, 1.0, 2.0);
    prn.SetColumn(index, 3.0, 1.0);
    // An out-of-range index raises exactly one message, leaves column 50 unchanged and reads back
    // as 0.
    QCOMPARE(messages.messages, QStringList{"Column value must be between 1 and 50."});
    QCOMPARE(prn.GetColumnLeft(50), 1.0);
    QCOMPARE(prn.GetColumnRight(50), 3.0);
    QCOMPARE(prn.GetColumnLeft(index), 0.0);
    // Only the valid column is recorded on the page.
    QCOMPARE(DumpPage(*prn.Pages()->GetPage(1)).filter("column").size(), 1);
    prn.CancelReport();
}

void TestPrintObject::nothingHappensWhileInactive()
{
    TCaptureSink sink;
    TPrintMessageCapture messages;
    TPrintObject prn;
    // Every call in this list would record a command, and SetColumn(60) would raise a message, if
    // a report were active.
    auto everything = [&] {
        prn.SetFont("Arial", 12, fsBold);
        prn.WriteLine("x", 1, 1);
        prn.NewPage();
        prn.NextLine();
        prn.SetColumn(60, 1, 1);
        prn.SetYPosition(3);
        prn.SetDetailTopBottom(1, 2);
        prn.DrawLine(2, 0, 0, 1, 1);
    };
    everything();
    QVERIFY(!prn.Active());
    // While inactive, measurements read 0.
    QCOMPARE(prn.GetTextWidth("XXXX"), 0.0);
    QCOMPARE(prn.GetYPosition(), 0.0);
    QCOMPARE(prn.LinesLeft(), 0);
    prn.BeginReport();
    prn.EndReport();
    everything();
    // A second EndReport while inactive produces no further report.
    prn.EndReport();
    QVERIFY(messages.messages.isEmpty());
    QCOMPARE(sink.reports.size(), 1);
    QCOMPARE(sink.last().pageCount, 1);
    // The one report, from the empty Begin/End pair, has a single page and no texts.
    QVERIFY(DrawnTexts(sink.last().drawn.at(0)).isEmpty());
}

void TestPrintObject::yCodesAndDetailArea()
{
    TPrintObject prn;
    prn.BeginReport();
    prn.SetFont("Lucida Console", 10, {});
    const double lh = prn.GetLineHeight();
    QVERIFY(lh > 0.1 && lh < 0.25);
    prn.SetDetailTopBottom(0.65, 8.25);
    // Setting the detail area puts the position one line height above its top, so the first
    // NextLine lands on 0.65.
    QVERIFY(qAbs(prn.GetYPosition() - (0.65 - lh)) < 1e-9);
    prn.NextLine();
    QVERIFY(qAbs(prn.GetYPosition() - 0.65) < 1e-9);
    // A positive y writes at that y and moves the position there.
    prn.WriteLine("one", 1.0, 2.0);
    QCOMPARE(prn.GetYPosition(), 2.0);
    // y code -1 moves down one line and then writes there.
    prn.WriteLine("two", 1.0, -1);
    QVERIFY(qAbs(prn.GetYPosition() - (2.0 + lh)) < 1e-9);
    // y code -2 writes at the current y and leaves the position where it is.
    prn.WriteLine("three", 3.0, -2);
    QVERIFY(qAbs(prn.GetYPosition() - (2.0 + lh)) < 1e-9);
    // NextHalfLine moves down half a line height.
    prn.NextHalfLine();
    QVERIFY(qAbs(prn.GetYPosition() - (2.0 + 1.5 * lh)) < 1e-9);
    const QStringList dump = DumpPage(*prn.Pages()->GetPage(1));
    QVERIFY(dump.contains("text 1.000 2.000 \"one\""));
    QVERIFY(dump.contains(QStringLiteral("text 1.000 %1 \"two\"").arg(2.0 + lh, 0, 'f', 3)));
    QVERIFY(dump.contains(QStringLiteral("text 3.000 %1 \"three\"").arg(2.0 + lh, 0, 'f', 3)));
    prn.CancelReport();
}

void TestPrintObject::linesLeftInDetailArea_data()
{
    QTest::addColumn<double>("y");
    QTest::addColumn<double>("expectedLines"); // in line heights, rounded
    QTest::newRow("top") << 1.0 << -1.0;
    QTest::newRow("below bottom") << 9.0 << 0.0;
    QTest::newRow("at bottom") << 8.0 << 0.0;
}

void TestPrintObject::linesLeftInDetailArea()
{
    QFETCH(double, y);
    QFETCH(double, expectedLines);
    TPrintObject prn;
    prn.BeginReport();
    prn.SetFont("Lucida Console", 10, {});
    prn.SetDetailTopBottom(0.5, 8.0);
    prn.SetYPosition(y);
    // Above the bottom, the expected value is the rounded count of line heights left. At or below
    // the bottom it is 0.
    const int expected = expectedLines < 0 ? int(std::lround((8.0 - y) / prn.GetLineHeight())) : int(expectedLines);
    QCOMPARE(prn.LinesLeft(), expected);
    prn.CancelReport();
}

void TestPrintObject::emptyHeaderLineDrawsNothing()
{
    TCaptureSink sink;
    TPrintObject prn;
    prn.BeginReport();
    // Neither the empty header 1 nor header 11 appears on either page. Only "SECOND" is drawn.
    prn.SetHeaderInformation(1, "", 0.3, 1, "Arial", 12, fsBold);
    prn.SetHeaderInformation(2, "SECOND", 0.5, 0, "Arial", 10, {});
    prn.SetHeaderInformation(11, "ELEVENTH", 0.7, 0, "Arial", 10, {});
    prn.NewPage();
    prn.EndReport();
    for (int p = 1; p <= 2; ++p) {
        QCOMPARE(sink.last().texts(p), QStringList{"SECOND"});
        const TDrawnItem second = textsStarting(sink.last().drawn.at(p - 1), "SECOND").at(0);
        QVERIFY(qAbs(second.x - 0.1) < 0.011); // left margin (none on screen) plus 0.1 in
    }
}

void TestPrintObject::fontsMapToLiberation_data()
{
    QTest::addColumn<QString>("name");
    QTest::addColumn<QString>("family");
    QTest::newRow("Arial") << "Arial" << "Liberation Sans";
    QTest::newRow("Lucida Console") << "Lucida Console" << "Liberation Mono";
    QTest::newRow("Courier New") << "Courier New" << "Liberation Mono";
}

void TestPrintObject::fontsMapToLiberation()
{
    QFETCH(QString, name);
    QFETCH(QString, family);
    // The font is resolved to the Liberation family, which must be installed where the test runs.
    QCOMPARE(QFontInfo(MakePrintFont(name, 10, {})).family(), family);
    TCaptureSink sink;
    TPrintObject prn;
    prn.BeginReport();
    prn.SetFont(name, 10, fsBold);
    prn.WriteLine("sample", 1, 1);
    prn.EndReport();
    const TDrawnItem item = sink.last().drawn.at(0).at(0);
    // Each drawn item records the family actually used and the style requested.
    QCOMPARE(item.family, family);
    QCOMPARE(item.style, TFontStyles(fsBold));
    // The fixed-pitch families keep every character the width of "X", which
    // column widths counted in characters rely on.
    if (family == "Liberation Mono") {
        TPrintObject m;
        m.BeginReport();
        m.SetFont(name, 10, {});
        const double x = m.GetTextWidth("X");
        QVERIFY(x > 0.07 && x < 0.09);
        // Narrow "i" and wide "W" both take exactly ten widths of "X".
        QVERIFY(qAbs(m.GetTextWidth("iiiiiiiiii") - 10 * x) < 1e-6);
        QVERIFY(qAbs(m.GetTextWidth("WWWWWWWWWW") - 10 * x) < 1e-6);
        m.CancelReport();
    }
}

void TestPrintObject::replayingTwiceGivesTheSamePage()
{
    TCaptureSink sink;
    sink.onReport = [](TPrintObject &prn) {
        // At zoom 1.0, 816 x 1056 pixels is a page of 8.5 x 11 in at 96 pixels per inch.
        const QImage a = prn.RenderPage(2, 1.0);
        prn.RenderPage(1, 0.52); // another page and zoom in between
        const QImage b = prn.RenderPage(2, 1.0);
        QCOMPARE(a.size(), QSize(816, 1056));
        // Rendering another page and zoom in between must not change page 2, because each replay
        // starts from the recorded commands.
        QVERIFY(a == b);
        QCOMPARE(DumpDrawn(prn.TracePage(2)), DumpDrawn(prn.TracePage(2)));
        // Something was drawn.
        QVERIFY(a != QImage(a.size(), a.format()).copy());
    };
    TPrintObject prn;
    recordNumberedReport(prn, 3);
    prn.DrawLine(2, 0.5, 5, 8, 5);
    prn.EndReport();
    QCOMPARE(sink.reports.size(), 1);
}

void TestPrintObject::failingCommandLeavesTheRestDrawn()
{
    TCaptureSink sink;
    TPrintMessageCapture messages;
    TPrintObject prn;
    prn.BeginReport();
    prn.WriteLine("before", 1, 1);
    // A picture command that cannot be drawn.
    prn.Pages()->AddCommand(std::make_unique<TMWGraphic>(1, 2, 1, 1, QImage()));
    prn.WriteLine("after", 1, 3);
    prn.EndReport();
    // The failing command produces one message, and the commands before and after it still draw.
    QCOMPARE(sink.last().texts(1), (QStringList{"before", "after"}));
    QCOMPARE(messages.messages, QStringList{"Error in Graphics Drawing routine."});
}

void TestPrintObject::badPageNumberFormatWritesNoNumber()
{
    TCaptureSink sink;
    TPrintMessageCapture messages;
    TPrintObject prn;
    prn.PrintPageNumbers = true;
    prn.BeginReport();
    // "%s" with argument 0 cannot be formatted. The body line is still drawn, no page number
    // appears, and the first message names the formatting error.
    prn.SetPageNumberInformation("Page %s", 0, 0.3, true, "Arial", 8, {});
    prn.WriteLine("body", 1, 1);
    prn.EndReport();
    QCOMPARE(sink.last().texts(1), QStringList{"body"});
    QVERIFY(!messages.messages.isEmpty());
    QCOMPARE(messages.messages.first(), QString("Error in page number formatting."));
}

void TestPrintObject::endReportHandsPagesToSink()
{
    TCaptureSink sink;
    TPrintObject prn;
    prn.Title = "Korvel Project Billing";
    prn.Preview = true;
    prn.BeginReport();
    prn.EndReport();
    prn.Preview = false;
    prn.BeginReport();
    prn.EndReport();
    QCOMPARE(sink.reports.size(), 2);
    // A previewed report arrives unprinted and a non-previewed one arrives printed. Each report
    // carries the object's title.
    QVERIFY(!sink.reports[0].printed);
    QVERIFY(sink.reports[1].printed);
    QCOMPARE(sink.reports[0].title, QString("Korvel Project Billing"));
}

void TestPrintObject::layoutTellsTheSinkOfEachPage_data()
{
    QTest::addColumn<int>("cancelAtPages");
    QTest::addColumn<QStringList>("layout");
    QTest::addColumn<int>("shown");
    QTest::newRow("laid out whole") << -1 << QStringList{"started", "progress 1", "progress 2", "progress 3", "ended"}
                                    << 1;
    QTest::newRow("cancelled after two pages") << 2 << QStringList{"started", "progress 1", "progress 2", "ended"}
                                               << 0;
}

// Each page break tells the sink how many pages are laid out; the layout
// ends before its preview opens. Cancelled, the report stops at that page
// break with nothing shown and no pages kept.
void TestPrintObject::layoutTellsTheSinkOfEachPage()
{
    QFETCH(int, cancelAtPages);
    QFETCH(QStringList, layout);
    QFETCH(int, shown);
    TCaptureSink sink;
    // The sink cancels once the laid-out page count reaches cancelAtPages, and -1 never cancels.
    sink.cancelAtPages = cancelAtPages;
    TPrintObject prn;
    prn.Preview = true;
    bool cancelled = false;
    try {
        recordNumberedReport(prn, 4);
        prn.EndReport();
    } catch (const TReportCancelled &) {
        cancelled = true;
    }
    QCOMPARE(sink.layout, layout);
    QCOMPARE(int(sink.reports.size()), shown);
    QCOMPARE(cancelled, shown == 0);
    QVERIFY(!prn.Active());
    QVERIFY(!prn.Pages());
    // No page store stays alive, whether the report was shown or cancelled.
    QCOMPARE(TMWPages::Alive(), 0);
    if (shown)
        QCOMPARE(sink.last().pageCount, 4);
}

void TestPrintObject::pdfHoldsTextsAndPages()
{
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    const QString pdfinfo = QStandardPaths::findExecutable("pdfinfo");
    // The test needs pdftotext and pdfinfo on the path.
    QVERIFY2(!pdftotext.isEmpty() && !pdfinfo.isEmpty(), "poppler-utils (scripts/install-deps.sh) is needed");
    TestEnv env;
    const QString path = env.path("report.pdf");
    TCaptureSink sink;
    sink.keepPages = false;
    bool written = false;
    // WritePdf runs inside onReport, while the pages still exist.
    sink.onReport = [&](TPrintObject &prn) { written = prn.WritePdf(path); };
    TPrintObject prn;
    prn.Title = "Listing";
    recordNumberedReport(prn, 4, poLandscape);
    prn.EndReport();
    QVERIFY(written);
    QVERIFY(QFileInfo(path).size() > 0);
    const QString info = runTool(pdfinfo, {path});
    QVERIFY2(info.contains(QRegularExpression("Pages:\\s+4\\b")), qPrintable(info));
    QVERIFY2(info.contains("792 x 612 pts"), qPrintable(info)); // Letter, landscape
    // -layout keeps text on its lines, and "-" sends the text to standard output.
    const QString text = runTool(pdftotext, {"-layout", path, "-"});
    for (int p = 1; p <= 4; ++p) {
        QVERIFY2(text.contains(QStringLiteral("Page %1 of 4").arg(p)), qPrintable(text));
        QVERIFY(text.contains(QStringLiteral("Line on page %1").arg(p)));
    }
}

void TestPrintObject::recordsCommandsInOrder()
{
    TPrintObject prn;
    prn.PrintPageNumbers = true;
    prn.BeginReport();
    prn.SetPageNumberInformation("Page %d", 2, 0.3, true, "Arial", 8, {});
    prn.SetHeaderInformation(1, "TITLE", 0.3, 1, "Arial", 12, fsBold);
    prn.SetFont("Lucida Console", 10, {});
    prn.SetDetailTopBottom(0.65, 10.5);
    prn.NextLine();
    prn.WriteLine("Hello", 1, -2);
    prn.DrawLine(2, 1, 0.8, 3, 0.8);
    prn.SetColumn(3, 1.5, 2);
    prn.NewPage();
    const QString page1 = DumpPage(*prn.Pages()->GetPage(1)).join('\n');
    const QString page2 = DumpPage(*prn.Pages()->GetPage(2)).join('\n');
    // Page 1 ends with what the page break added: the header and the page number, each under its
    // own font command and each followed by the body font again. The header's x is matched
    // loosely, because it depends on the width of the centred text.
    const QRegularExpression expected1(QRegularExpression::anchoredPattern(
        "margins 0.000 0.000 0.000 0.000\n"
        "pageinfo 0.300 R \"Arial\" 8 \"Page %d\" total\n"
        "header 1 0.300 C \"Arial\" 12 B \"TITLE\"\n"
        "font \"Lucida Console\" 10\n"
        "detail 0.650 10.500\n"
        "nextline\n"
        "sety 0.650\n"
        "text 1.000 0.650 \"Hello\"\n"
        "line 1.000 0.800 3.000 0.800 w2\n"
        "column 3 1.500 2.000\n"
        // headers, then the page number behind its marker, each in its own font
        "font \"Arial\" 12 B\n"
        "sety 0.300\n"
        "text \\d\\.\\d{3} 0.300 \"TITLE\"\n"
        "font \"Lucida Console\" 10\n"
        "font \"Arial\" 8\n"
        "pagenumber\n"
        "sety 0.300\n"
        "text right 0.300 \"Page 1 of 1\"\n"
        "font \"Lucida Console\" 10"));
    QVERIFY2(expected1.match(page1).hasMatch(), qPrintable(page1));
    // Page 2 so far holds only the current font and a top marker.
    QCOMPARE(page2, QString("font \"Lucida Console\" 10\ntop"));
    prn.CancelReport();
}

void TestPrintObject::failingPreviewStillEndsTheReport()
{
    TCaptureSink sink;
    sink.onReport = [](TPrintObject &) { throw std::runtime_error("no window"); };
    TPrintMessageCapture messages;
    TPrintObject prn;
    prn.Preview = true;
    prn.BeginReport();
    prn.SetColumn(1, 1, 1);
    prn.EndReport();
    // An exception from the sink becomes one message, and the report still ends.
    QCOMPARE(messages.messages, QStringList{"Error showing/printing final report."});
    QVERIFY(!prn.Active());
    QVERIFY(prn.Pages() == nullptr);
    // The report's settings went with it.
    prn.BeginReport();
    // A new report starts without the previous report's column settings.
    QCOMPARE(prn.GetColumnRight(1), 0.0);
    prn.CancelReport();
}

void TestPrintObject::automaticPagingBreaksAtTheBottom_data()
{
    QTest::addColumn<bool>("automatic");
    QTest::newRow("caller decides") << false;
    QTest::newRow("automatic") << true;
}

void TestPrintObject::automaticPagingBreaksAtTheBottom()
{
    QFETCH(bool, automatic);
    TPrintObject prn;
    prn.AutomaticPaging = automatic;
    prn.BeginReport();
    prn.SetFont("Lucida Console", 10, {});
    prn.SetDetailTopBottom(1.0, 2.0);
    // This counts the lines whose tops fit between 1.0 and 2.0 inclusive. For example, with a line
    // height of 0.16, floor(6.25)+1 gives 7 lines, at 1.0, 1.16 and so on up to 1.96. The 1e-9
    // keeps an exact fit from being lost to rounding.
    const int perPage = int(std::floor(1.0 / prn.GetLineHeight() + 1e-9)) + 1;
    for (int i = 0; i < perPage + 1; ++i) {
        prn.NextLine();
        // The extra NextLine would pass 2.0. Automatic paging starts a new page instead, and the
        // position returns to the top at 1.0.
        QVERIFY(!automatic || prn.GetYPosition() <= 2.0 + 1e-9);
    }
    QCOMPARE(prn.PageCount(), automatic ? 2 : 1);
    if (automatic)
        QVERIFY(qAbs(prn.GetYPosition() - 1.0) < 1e-9);
    prn.CancelReport();
}

void TestPrintObject::graphicKeepsItsSize_data()
{
    QTest::addColumn<double>("width");
    QTest::addColumn<double>("height");
    QTest::addColumn<double>("dpi");
    QTest::addColumn<QSizeF>("inches");
    // -1 keeps the image's own size: 144 x 48 pixels is drawn as 1.5 x 0.5 in, that is at 96
    // pixels per inch, on any device.
    QTest::newRow("own size on screen") << -1.0 << -1.0 << 96.0 << QSizeF(1.5, 0.5);
    QTest::newRow("own size on a printer") << -1.0 << -1.0 << 600.0 << QSizeF(1.5, 0.5);
    QTest::newRow("stretched") << 3.0 << 2.0 << 600.0 << QSizeF(3.0, 2.0);
    QTest::newRow("own width, given height") << -1.0 << 1.0 << 300.0 << QSizeF(1.5, 1.0);
}

void TestPrintObject::graphicKeepsItsSize()
{
    QFETCH(double, width);
    QFETCH(double, height);
    QFETCH(double, dpi);
    QFETCH(QSizeF, inches);
    QImage logo(144, 48, QImage::Format_RGB32);
    logo.fill(Qt::red);
    TCaptureSink sink;
    sink.onReport = [&](TPrintObject &prn) { sink.reports.last().drawn[0] = prn.TracePage(1, dpi); };
    TPrintObject prn;
    prn.BeginReport();
    prn.DrawGraphic(logo, 0.25, 0.25, width, height);
    logo.fill(Qt::blue); // the page holds its own copy
    prn.DrawGraphic(QImage(), 1, 1, 1, 1); // nothing to copy, nothing recorded
    prn.EndReport();
    const auto &items = sink.last().drawn.at(0);
    QCOMPARE(items.size(), 1);
    QCOMPARE(items[0].kind, TDrawnItem::Graphic);
    QVERIFY(qAbs(items[0].x - 0.25) <= 1.0 / dpi);
    // Each edge may round by a device pixel, so the size is allowed two.
    QVERIFY2(qAbs(items[0].x2 - items[0].x - inches.width()) <= 2.0 / dpi, qPrintable(items[0].toString()));
    QVERIFY(qAbs(items[0].y2 - items[0].y - inches.height()) <= 2.0 / dpi);
    QVERIFY(sink.last().recorded.at(0).contains("graphic 0.250 0.250"));
}

void TestPrintObject::leftMarginForOtherNegativeX_data()
{
    QTest::addColumn<double>("left");
    QTest::addColumn<double>("right");
    QTest::addColumn<double>("x");
    // With left 1.0 and right 7.5 the text starts at the left margin. With left 1.0 and right 8.0
    // it starts at 0.
    QTest::newRow("margin") << 1.0 << 7.5 << 1.0;
    QTest::newRow("left and right past the page width") << 1.0 << 8.0 << 0.0;
    QTest::newRow("no left margin") << 0.0 << 8.0 << 0.0;
}

void TestPrintObject::leftMarginForOtherNegativeX()
{
    QFETCH(double, left);
    QFETCH(double, right);
    QFETCH(double, x);
    TCaptureSink sink;
    TPrintObject prn;
    prn.BeginReport();
    prn.SetMargins(0.25, 10.5, left, right);
    prn.WriteLine("at the margin", -1, 1);
    prn.EndReport();
    const auto items = sink.last().drawn.at(0);
    QCOMPARE(items.size(), 1);
    QVERIFY(qAbs(items[0].x - x) <= 1.0 / 96);
    // The recorded command stores "margin" in place of an x, whichever case applies.
    QVERIFY(sink.last().recorded.at(0).contains("text margin 1.000 \"at the margin\""));
}

QTEST_MAIN(TestPrintObject)
#include "tst_printobject.moc"
