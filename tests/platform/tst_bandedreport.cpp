/*
 * Qt tests drive the banded report engine from end to end. Each test builds a TBandedReport out of
 * bands, groups and elements, and feeds it Records made by makeRow. It then calls Preview and
 * checks what a TCaptureSink recorded: how many pages there are, the texts drawn on each page and
 * their positions. The tests cover group headers and footers, running sums, page breaks, memos
 * split over a page break, child bands with print conditions, page footers, empty data, and rows
 * read through a callback once the layout has begun. WrapText is tested on its own, with a measure
 * that counts characters.
 */
#include "RegionalNumbers.h"
#include "platform/core/Errors.h"
#include "platform/report/BandedReport.h"
#include "platform/report/ReportFields.h"
#include "platform/report/WordWrap.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintCommands.h"
#include "platform/core/NumberMask.h"
#include "platform/print/ReportCompany.h"

#include <QtTest>

namespace {
// A bold font shared by the client header's label and field in groupsBreakPagesAndSum.
const TPrintFont Bold8{"Arial", 8, fsBold};

// Builds one row with the fields the report tests read. LogDate is a fixed base date plus n days,
// so rows with different numbers get different dates.
Record makeRow(const QString &client, const QString &job, int n, qint64 amountRaw, const QString &memo = {})
{
    Record r;
    r.setValue("CltName", client);
    r.setValue("JobName", job);
    r.setValue("N", n);
    r.setValue("Amt", QVariant::fromValue(Money::fromRaw(amountRaw)));
    r.setValue("LogDate", QDate(2008, 3, 1).addDays(n));
    // Only a non-null memo sets Descr. A row made with QString() therefore has no Descr field at
    // all, while an empty but non-null string would set one.
    if (!memo.isNull())
        r.setValue("Descr", memo);
    return r;
}

// Pages of the last report, each as its drawn texts.
QVector<QStringList> pageTexts(const TCaptureSink &sink)
{
    QVector<QStringList> pages;
    // Pages are numbered from 1, so the vector's index is the page number minus one.
    for (int p = 1; p <= sink.last().pageCount; ++p)
        pages << sink.last().texts(p);
    return pages;
}

const TDrawnItem *findText(const QVector<TDrawnItem> &items, const QString &text)
{
    // Returns the first text item with exactly this text. The pointer points into items and is
    // valid only while that vector lives and is not changed.
    for (const TDrawnItem &i : items)
        if (i.kind == TDrawnItem::Text && i.text == text)
            return &i;
    return nullptr;
}

// A page header as the program's reports have it: date and time at the
// left, company and title centred, page number at the right.
void addPageHeader(TBandedReport &r)
{
    TReportBand &ph = r.Band(TBandType::PageHeader, 0.6);
    ph.AddSystem(TSysData::DateTime, "", 0, 0, 2);
    // Starting at BodyWidth() - 2 with a width of 2 and right alignment, the page number ends
    // exactly at the body's right edge.
    ph.AddSystem(TSysData::PageNumberOfTotal, "Page: ", r.BodyWidth() - 2, 0, 2, TAlign::Right);
    ph.AddLabel(ReportCompanyName(), 0, 0, r.BodyWidth(), TAlign::Center, TPrintFont{"Arial", 12, fsBold});
    ph.AddSystem(TSysData::ReportTitle, "", 0, 0.2, r.BodyWidth(), TAlign::Center, TPrintFont{"Arial", 12, fsBold});
}
} // namespace

class TestBandedReport : public QObject
{
    Q_OBJECT
private slots:
    void groupsBreakPagesAndSum();
    void rowsReadAsTheLayoutBegins_data();
    void rowsReadAsTheLayoutBegins();
    void memoCarriesOverAPageBreak_data();
    void memoCarriesOverAPageBreak();
    void groupStartsNewPage();
    void emptyDataPrintsHeadings_data();
    void emptyDataPrintsHeadings();
    void childBandEveryThirdRowOfAPage();
    void pageFooterAtTheBottom();
    void wordWrap_data();
    void wordWrap();
};

void TestBandedReport::groupsBreakPagesAndSum()
{
    // The previous provider is kept so that it can be put back right after Preview. The checks
    // that follow may return early, and restoring before them means a failure cannot leave the
    // test company's name in place.
    const auto old = SetCompanyNameProvider([] { return QStringLiteral("Sample Company"); });
    RecordSet rows;
    qint64 totalA1 = 0, totalA2 = 0, totalB1 = 0;
    for (int i = 0; i < 40; ++i) {
        rows << makeRow("Alpha", "A1", i, 12500 + i * 101);
        totalA1 += 12500 + i * 101;
    }
    for (int i = 0; i < 40; ++i) {
        rows << makeRow("Alpha", "A2", 100 + i, 33333 + i);
        totalA2 += 33333 + i;
    }
    for (int i = 0; i < 10; ++i) {
        rows << makeRow("Beta", "B1", 200 + i, -5000 * i);
        totalB1 += -5000 * i;
    }
    auto amount = [](qint64 raw) { return FormatMoneyMask(Money::fromRaw(raw), "##,###,##0.00"); };

    TBandedReport r;
    r.Title = "A/R ACTIVITY";
    addPageHeader(r);
    // Groups nest in the order they are added. The client group, added first, encloses the project
    // group, which is why project totals are expected before client totals below.
    TReportGroup &client = r.AddGroup(FieldText("CltName"));
    // The client header is printed again on any page the client continues onto. The project group
    // does not set this, so its header is not repeated (see the checks on page 2).
    client.repeatHeader = true;
    client.Header(0.25).AddLabel("Client:", 0, 0.05, 0.6, TAlign::Left, Bold8);
    client.Header().AddField(FieldText("CltName"), 0.6, 0.05, 3, TAlign::Left, Bold8);
    client.Footer(0.3).AddLine(5, 0.02, 2.5, 2);
    client.Footer().AddLabel("Client Totals:", 3, 0.05, 2);
    client.Footer().AddSum(MoneyOf("Amt"), "##,###,##0.00", 5, 0.05, 2.5);
    TReportGroup &job = r.AddGroup(FieldText("JobName"));
    job.Header(0.2).AddField([](const TReportContext &c) { return "Project: " + c.row.text("JobName"); }, 0.2, 0.02, 3);
    job.Footer(0.2).AddLabel("Project Totals:", 3, 0.02, 2);
    job.Footer().AddSum(MoneyOf("Amt"), "##,###,##0.00", 5, 0.02, 2.5);
    TReportBand &detail = r.Band(TBandType::Detail, 0.15);
    detail.AddField(FieldDate("LogDate"), 0.2, 0, 1);
    detail.AddField([](const TReportContext &c) { return QStringLiteral("Row %1").arg(c.row.integer("N")); }, 1.5, 0, 1);
    detail.AddField(FieldMoney("Amt"), 5, 0, 2.5, TAlign::Right);
    TReportBand &summary = r.Band(TBandType::Summary, 0.3);
    summary.AddLine(5, 0.02, 2.5, 3);
    summary.AddLabel("Report Totals:", 3, 0.05, 2);
    // The report total has an empty mask. The last check still expects the same text as the
    // "##,###,##0.00" form made by amount().
    summary.AddSum(MoneyOf("Amt"), "", 5, 0.05, 2.5);
    r.SetData(rows);

    TCaptureSink sink;
    r.Preview();
    SetCompanyNameProvider(old);
    QCOMPARE(sink.reports.size(), 1);
    const auto &rep = sink.last();
    QCOMPARE(rep.style, TPreviewStyle::Designer);
    QVERIFY(!rep.printed);
    QCOMPARE(rep.title, QString("A/R ACTIVITY"));
    // Ninety detail rows, together with the group bands, are expected to run past a single page.
    QVERIFY(rep.pageCount >= 2);
    const QVector<QStringList> pages = pageTexts(sink);

    // Every page: headings with "Page: n of N", and the client header
    // repeated on pages the client goes on to.
    for (int p = 1; p <= rep.pageCount; ++p) {
        const QStringList &t = pages[p - 1];
        // The provider returns "Sample Company", but the page is expected to show it in capitals.
        QVERIFY(t.contains("SAMPLE COMPANY"));
        QVERIFY(t.contains("A/R ACTIVITY"));
        QVERIFY2(t.contains(QStringLiteral("Page: %1 of %2").arg(p).arg(rep.pageCount)), qPrintable(t.join('|')));
        // Exactly one text per page matches a two-digit day, a three- or four-letter month, a
        // four-digit year and a time, which is the header's date-time.
        QVERIFY(t.filter(QRegularExpression("^\\d\\d-\\p{L}{3,4}-\\d{4} \\d\\d:\\d\\d$")).size() == 1);
    }
    // Page 2 goes on inside client Alpha, project A2: the client header is
    // printed again, the project header is not.
    QVERIFY(!pages[0].contains("Client Totals:"));
    // Among page 2's first eight texts, four come from the page header. The repeated client header
    // adds "Alpha" once, and it must come before the first detail row.
    QCOMPARE(pages[1].mid(0, 8).count("Alpha"), 1);
    QVERIFY(pages[1].indexOf("Alpha") < pages[1].indexOf(QRegularExpression("^Row \\d+$")));
    QCOMPARE(pages[1].count("Project: A2"), 0);

    // All rows once and in order, footers where their groups end.
    QStringList all;
    for (const QStringList &t : pages)
        all << t;
    const QStringList rowTexts = all.filter(QRegularExpression("^Row \\d+$"));
    // 40 + 40 + 10 = 90 rows. The last has N = 200 + 9 = 209.
    QCOMPARE(rowTexts.size(), 90);
    QCOMPARE(rowTexts.first(), QString("Row 0"));
    QCOMPARE(rowTexts.last(), QString("Row 209"));
    const int a1Total = all.indexOf(amount(totalA1));
    const int a2Total = all.indexOf(amount(totalA2));
    const int alphaTotal = all.indexOf(amount(totalA1 + totalA2));
    // Beta's project total and client total have the same text. lastIndexOf takes the client's, so
    // the report total can be checked to follow it.
    const int b1Total = all.lastIndexOf(amount(totalB1));
    const int reportTotal = all.indexOf(amount(totalA1 + totalA2 + totalB1));
    QVERIFY(a1Total > 0 && a2Total > a1Total && alphaTotal > a2Total);
    QCOMPARE(all.at(a1Total - 1), QString("Project Totals:"));
    QCOMPARE(all.at(alphaTotal - 1), QString("Client Totals:"));
    QVERIFY(all.indexOf("Project: B1") > alphaTotal);
    QVERIFY(b1Total > all.indexOf("Project: B1"));
    // Beta: a project total and a client total, the same amount.
    QCOMPARE(all.count(amount(totalB1)), 2 + 0);
    QVERIFY(reportTotal > b1Total);
    QCOMPARE(all.at(reportTotal - 1), QString("Report Totals:"));
    QVERIFY(all.last() == amount(totalA1 + totalA2 + totalB1));

    // Sums are right-aligned at the right edge of their element.
    const TDrawnItem *sum = findText(rep.drawn.last(), amount(totalA1 + totalA2 + totalB1));
    QVERIFY(sum);
    // The sum ends at the margin of 0.5, plus the element's left of 5, plus its width of 2.5,
    // which is 8.0. The tolerance is one pixel at 96 per unit.
    QVERIFY(qAbs(sum->right() - (0.5 + 5 + 2.5)) <= 1.0 / 96);
    // Nothing below the bottom margin.
    for (const auto &page : rep.drawn)
        for (const TDrawnItem &i : page)
            QVERIFY2(i.y <= 10.5, qPrintable(i.toString()));
}

// When false, the memo may split at the page break. When true, the whole detail row moves to the
// next page.
void TestBandedReport::memoCarriesOverAPageBreak_data()
{
    QTest::addColumn<bool>("keepTogether");
    QTest::newRow("carried over") << false;
    QTest::newRow("kept together") << true;
}

// A cancelAtPages of -1 never cancels, and 0 cancels before any page is done. readFails makes the
// loader throw DbError after its first breath.
void TestBandedReport::rowsReadAsTheLayoutBegins_data()
{
    QTest::addColumn<int>("cancelAtPages");
    QTest::addColumn<bool>("readFails");
    QTest::newRow("read and laid out") << -1 << false;
    QTest::newRow("cancelled while the rows are read") << 0 << false;
    QTest::newRow("the rows cannot be read") << -1 << true;
}

// Rows that take long to read are read inside the layout, telling the sink
// as they go (no page done yet), into a table the report reads a row at a
// time: every row prints, a client's footer sees that client's last row.
// Cancelled while they are read, nothing is shown; an error while they are
// read reaches the caller, with the layout ended and no pages kept.
void TestBandedReport::rowsReadAsTheLayoutBegins()
{
    QFETCH(int, cancelAtPages);
    QFETCH(bool, readFails);
    TBandedReport r;
    r.Title = "A/R DETAIL AGING";
    TReportGroup &client = r.AddGroup(FieldText("CltName"));
    client.Footer(0.2).AddField([](const TReportContext &c) { return "End of " + c.row.text("CltName"); }, 0, 0, 3);
    client.Footer().AddSum(MoneyOf("Amt"), "##,###,##0.00", 3, 0, 2);
    r.Band(TBandType::Detail, 0.15)
        .AddField([](const TReportContext &c) { return QStringLiteral("Row %1").arg(c.row.integer("N")); }, 0, 0, 1);
    TCaptureSink sink;
    sink.cancelAtPages = cancelAtPages;
    int breaths = 0;
    const auto preview = [&] {
        // Preview receives a loader that reads the rows itself and calls breathe while it reads.
        // The data reaches the report only through SetData at the end, as a MemTable read one row
        // at a time.
        r.Preview([&](const std::function<void()> &breathe) {
            RecordSet rows;
            for (int n = 0; n < 120; ++n)
                rows << makeRow(n < 70 ? "Alpha" : "Beta", "J", n, 1000000); // 100.00 each
            db::MemTable table = db::MemTable::fromRecords(rows);
            // Steps of 40 over 120 rows give three breaths when nothing stops the read. When the
            // read is cancelled or fails, exactly one breath is expected.
            for (int n = 0; n < 120; n += 40) {
                ++breaths;
                breathe();
                if (readFails)
                    throw DbError("The open items could not be read.");
            }
            r.SetData(table);
        });
    };
    if (readFails)
        QVERIFY_THROWS_EXCEPTION(DbError, preview());
    else
        preview();

    // In every case the layout log begins with "started" and "progress 0" and ends with "ended",
    // even when the loader throws.
    QCOMPARE(sink.layout.value(0), QString("started"));
    QCOMPARE(sink.layout.value(1), QString("progress 0"));
    QCOMPARE(sink.layout.last(), QString("ended"));
    // No page objects may outlive the preview, whatever way it ended.
    QCOMPARE(TMWPages::Alive(), 0);
    if (cancelAtPages == 0 || readFails) {
        QCOMPARE(breaths, 1);
        QCOMPARE(sink.layout, QStringList({"started", "progress 0", "ended"}));
        QVERIFY(sink.reports.isEmpty());
        return;
    }
    QCOMPARE(breaths, 3);
    QCOMPARE(sink.reports.size(), 1);
    QVERIFY(sink.last().pageCount > 1);
    QStringList all;
    for (const QStringList &page : pageTexts(sink))
        all << page;
    for (int n = 0; n < 120; ++n)
        QVERIFY2(all.count(QStringLiteral("Row %1").arg(n)) == 1, qPrintable(QString::number(n)));
    // Alpha has rows 0 to 69, which is 70 × 100.00 = 7,000.00. Beta has rows 70 to 119, which is
    // 50 × 100.00 = 5,000.00.
    const QString seventy = regional("7,000.00"), fifty = regional("5,000.00");
    // The client footer has to fall after Alpha's last row (69) and before Beta's first row (70).
    QVERIFY(all.indexOf("End of Alpha") > all.indexOf("Row 69") && all.indexOf("End of Alpha") < all.indexOf("Row 70"));
    QCOMPARE(all.value(all.indexOf("End of Alpha") + 1), seventy);
    QCOMPARE(all.value(all.indexOf("End of Beta") + 1), fifty);
}

void TestBandedReport::memoCarriesOverAPageBreak()
{
    QFETCH(bool, keepTogether);
    QStringList words;
    for (int i = 1; i <= 300; ++i)
        words << QStringLiteral("w%1").arg(i, 3, 10, QLatin1Char('0'));
    RecordSet rows;
    for (int i = 0; i < 55; ++i)
        rows << makeRow("C", "J", i, 0, QString());
    rows << makeRow("C", "J", 99, 0, words.join(' '));

    TBandedReport r;
    r.Title = "PROJECTS LIST";
    r.Band(TBandType::PageHeader, 0.4).AddSystem(TSysData::PageNumber, "Page: ", 5, 0, 2, TAlign::Right);
    TReportBand &detail = r.Band(TBandType::Detail, 0.15);
    detail.keepTogether = keepTogether;
    detail.AddField([](const TReportContext &c) { return QStringLiteral("Row %1").arg(c.row.integer("N")); }, 0, 0, 1);
    detail.AddMemo(FieldText("Descr"), 2, 0, 2);
    r.SetData(rows);
    TCaptureSink sink;
    r.Preview();

    const auto &rep = sink.last();
    QCOMPARE(rep.pageCount, 2);
    const QVector<QStringList> pages = pageTexts(sink);
    auto memoWords = [](const QStringList &texts) {
        QStringList out;
        for (const QString &t : texts)
            if (t.startsWith('w'))
                out << t.split(' ');
        return out;
    };
    // Every word once, in order, over both pages.
    QCOMPARE(memoWords(pages[0]) + memoWords(pages[1]), words);
    // When kept together, page 1 has none of the memo. When carried over, page 1 has its first
    // lines and page 2 the rest.
    QCOMPARE(memoWords(pages[0]).isEmpty(), keepTogether);
    QCOMPARE(pages[0].contains("Row 99"), !keepTogether);
    QCOMPARE(pages[1].contains("Row 99"), keepTogether);
    QVERIFY(pages[1].contains("Page: 2"));
    // The memo's lines fit the element's width and stay above the bottom
    // margin; on page 2 they start under the page header.
    for (const auto &page : rep.drawn) {
        for (const TDrawnItem &i : page) {
            if (!i.text.startsWith('w'))
                continue;
            // The memo's left of 2, plus the margin of 0.5, gives 2.5. Its width of 2 puts the
            // right edge at 4.5. A tolerance of 0.01 is allowed on either side.
            QVERIFY(i.x >= 2.5 - 0.01 && i.right() <= 4.5 + 0.01);
            QVERIFY(i.y2 <= 10.5 + 1e-6);
        }
    }
    const TDrawnItem *firstOnPage2 = nullptr;
    for (const TDrawnItem &i : rep.drawn[1])
        if (i.text.startsWith('w') && (!firstOnPage2 || i.y < firstOnPage2->y))
            firstOnPage2 = &i;
    QVERIFY(firstOnPage2);
    // On page 2 the memo resumes at 0.9, which is the top margin of 0.5 plus the page header's
    // height of 0.4.
    QVERIFY(qAbs(firstOnPage2->y - 0.9) < 0.01);
}

void TestBandedReport::groupStartsNewPage()
{
    RecordSet rows;
    for (const char *c : {"Alpha", "Beta", "Gamma"})
        for (int i = 0; i < 3; ++i)
            rows << makeRow(c, "J", i, 10000);
    TBandedReport r;
    r.Orientation = poLandscape;
    r.Title = "CLIENT WRITE UP / WRITE DOWN REPORT";
    r.Band(TBandType::Title, 0.3).AddSystem(TSysData::ReportTitle, "", 0, 0, r.BodyWidth(), TAlign::Center);
    TReportGroup &g = r.AddGroup(FieldText("CltName"));
    // Each client starts on a new page, so three clients with three rows each give exactly three
    // pages.
    g.forceNewPage = true;
    g.Header(0.2).AddField(FieldText("CltName"), 0, 0, 3);
    // onPrint rewrites the footer sum's text after formatting, so 3 × 1.00 prints as "USD "
    // followed by 3.00 in the regional form.
    g.Footer(0.2).AddSum(MoneyOf("Amt"), "###,##0.00", 7, 0, 2).onPrint = [](const QString &t) { return "USD " + t; };
    r.Band(TBandType::Detail, 0.15).AddField(FieldMoney("Amt"), 7, 0, 2, TAlign::Right);
    r.SetData(rows);
    TCaptureSink sink;
    r.Preview();
    QCOMPARE(sink.last().pageCount, 3);
    const QVector<QStringList> pages = pageTexts(sink);
    const QString one = regional("1.00");
    // The Title band prints only on page 1. Page 2 begins directly with Beta's group header.
    QCOMPARE(pages[0], (QStringList{"CLIENT WRITE UP / WRITE DOWN REPORT", "Alpha", one, one, one, "USD " + regional("3.00")}));
    QCOMPARE(pages[1], (QStringList{"Beta", one, one, one, "USD " + regional("3.00")}));
    QCOMPARE(pages[2].first(), QString("Gamma"));
    // The title centred on the landscape page.
    const TDrawnItem *title = findText(sink.last().drawn[0], "CLIENT WRITE UP / WRITE DOWN REPORT");
    // The landscape page is 11 units wide, so its centre is at 5.5. The title's midpoint must lie
    // within one 96th of it.
    QVERIFY(qAbs((title->x + title->right()) / 2 - 5.5) <= 1.0 / 96);
}

void TestBandedReport::emptyDataPrintsHeadings_data()
{
    QTest::addColumn<bool>("printIfEmpty");
    QTest::newRow("prints even when empty") << true;
    QTest::newRow("nothing to print") << false;
}

void TestBandedReport::emptyDataPrintsHeadings()
{
    QFETCH(bool, printIfEmpty);
    TBandedReport r;
    r.Title = "A/R SUMMARY AGING";
    // SetData is never called. With PrintIfEmpty, one page is expected with the headings and a
    // summary sum of 0.00; without it, no report reaches the sink.
    r.PrintIfEmpty = printIfEmpty;
    addPageHeader(r);
    r.Band(TBandType::ColumnHeader, 0.2).AddLabel("CLIENT", 0, 0, 2);
    r.Band(TBandType::Detail, 0.15).AddField(FieldText("CltName"), 0, 0, 2);
    r.Band(TBandType::Summary, 0.2).AddSum(MoneyOf("Amt"), "##,###,##0.00", 5, 0, 2);
    TCaptureSink sink;
    r.Preview();
    QCOMPARE(sink.reports.size(), printIfEmpty ? 1 : 0);
    if (printIfEmpty) {
        QCOMPARE(sink.last().pageCount, 1);
        const QStringList t = sink.last().texts(1);
        QVERIFY(t.contains("A/R SUMMARY AGING"));
        QVERIFY(t.contains("Page: 1 of 1"));
        QVERIFY(t.contains("CLIENT"));
        QVERIFY(t.contains(regional("0.00")));
    }
}

void TestBandedReport::childBandEveryThirdRowOfAPage()
{
    RecordSet rows;
    for (int i = 0; i < 100; ++i)
        rows << makeRow("C", "J", i, 0);
    TBandedReport r;
    r.Band(TBandType::PageHeader, 0.3).AddSystem(TSysData::PageNumber, "Page: ", 0, 0, 2);
    TReportBand &detail = r.Band(TBandType::Detail, 0.15);
    detail.AddField([](const TReportContext &c) { return QStringLiteral("Row %1").arg(c.row.integer("N")); }, 0, 0, 1);
    TReportBand &spacer = detail.AddChild(0.1);
    // The expected row, row, row, spacer pattern holds only if detailOnPage counts the page's rows
    // including the one just printed. The spacer then shows after rows 3, 6, 9 and so on, and the
    // count starts again at each new page.
    spacer.printIf = [](const TReportContext &c) { return c.detailOnPage % 3 == 0; };
    spacer.AddLabel("--", 0, 0, 1);
    r.SetData(rows);
    TCaptureSink sink;
    r.Preview();
    QVERIFY(sink.last().pageCount >= 2);
    for (int p = 1; p <= sink.last().pageCount; ++p) {
        // The page header's number is the page's first text, so it is skipped before the pattern
        // is checked.
        const QStringList t = sink.last().texts(p).mid(1); // after the page number
        // Row, row, row, spacer, ... counted from the top of each page.
        for (int i = 0; i < t.size(); ++i)
            QCOMPARE(t[i] == "--", i % 4 == 3);
    }
}

void TestBandedReport::pageFooterAtTheBottom()
{
    RecordSet rows;
    for (int i = 0; i < 150; ++i)
        rows << makeRow("C", "J", i, 10000);
    TBandedReport r;
    TReportBand &footer = r.Band(TBandType::PageFooter, 0.3);
    footer.AddSystem(TSysData::PageNumber, "Page ", 0, 0.1, 2);
    footer.AddLabel("Page total:", 3, 0.1, 1);
    footer.AddSum(MoneyOf("Amt"), "#,##0.00", 4, 0.1, 1);
    r.Band(TBandType::Detail, 0.15).AddField(FieldMoney("Amt"), 4, 0, 1, TAlign::Right);
    r.SetData(rows);
    TCaptureSink sink;
    r.Preview();
    const auto &rep = sink.last();
    QVERIFY(rep.pageCount >= 3);
    int counted = 0;
    for (int p = 1; p <= rep.pageCount; ++p) {
        const TDrawnItem *number = findText(rep.drawn[p - 1], QStringLiteral("Page %1").arg(p));
        QVERIFY(number);
        // The page height of 11, minus the bottom margin of 0.5, minus the footer's height of 0.3,
        // puts the footer's top at 10.2. The element's offset of 0.1 places the page number at
        // 10.3.
        QVERIFY(qAbs(number->y - (11 - 0.5 - 0.3 + 0.1)) < 0.01);
        const QStringList t = rep.texts(p);
        const int rowsOnPage = t.count(regional("1.00"));
        counted += rowsOnPage;
        // A page total of the page's own rows.
        QCOMPARE(t.last(), FormatMoneyMask(Money::fromUnits(rowsOnPage), "#,##0.00"));
        for (const TDrawnItem &i : rep.drawn[p - 1])
            if (i.text == "1.00")
                QVERIFY(i.y2 <= 11 - 0.5 - 0.3 + 1e-6);
    }
    // The page counts together must account for all 150 rows, so no row is lost or repeated at a
    // page break.
    QCOMPARE(counted, 150);
}

void TestBandedReport::wordWrap_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("width"); // characters of a fixed-width measure
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("words") << "the quick brown fox jumps" << 10 << QStringList{"the quick", "brown fox", "jumps"};
    QTest::newRow("exact fit") << "abcde fghij" << 5 << QStringList{"abcde", "fghij"};
    QTest::newRow("long word broken") << "a abcdefghijkl b" << 5 << QStringList{"a", "abcde", "fghij", "kl b"};
    QTest::newRow("line breaks kept") << "one\r\n\r\ntwo\nthree" << 10 << QStringList{"one", "", "two", "three"};
    QTest::newRow("lone and reversed breaks") << "a\rb\n\rc" << 10 << QStringList{"a", "b", "", "c"};
    QTest::newRow("trailing breaks dropped") << "end\r\n\r\n" << 10 << QStringList{"end"};
    QTest::newRow("empty") << "" << 10 << QStringList{""};
}

void TestBandedReport::wordWrap()
{
    QFETCH(QString, text);
    QFETCH(int, width);
    QFETCH(QStringList, lines);
    // The measure returns a string's length, so width counts characters. In "long word broken",
    // abcdefghijkl is cut into five-character pieces, and the remainder kl is joined with b as "kl
    // b". The other cases show that \r\n, a lone \r and \n\r each count as one break. Breaks at
    // the end are dropped, and empty text gives one empty line.
    QCOMPARE(WrapText(text, width, [](const QString &s) { return double(s.size()); }), lines);
}

QTEST_MAIN(TestBandedReport)
#include "tst_bandedreport.moc"
