/*
 * Tests the time logs report by printing it and checking the captured texts and drawn items. The
 * helpers turn a list of Log values into an in-memory table, build the report from it with a
 * chosen sort layout and options, and return what the capture sink recorded. The tests then look
 * for unbroken runs of texts, total labels, positions and page breaks. Two tests start instead
 * from a sample company database and print through the report form, the way the time logs view
 * does. One of those also writes a PDF and reads it back with pdftotext.
 */
#include "FigureLines.h"
#include "PageCheck.h"
#include "RegionTyping.h"
#include "platform/core/Formats.h"
#include "platform/print/CaptureSink.h"
#include "print/PrintHelper.h"
#include "platform/print/PrintObject.h"
#include "SampleCompany.h"
#include "TestEnv.h"
#include "time/TimeDM.h"
#include "time/TimeLogsReport.h"
#include "time/forms/TimeLogsByClientJobEmployeeTaskRptForm.h"
#include "time/forms/TimeLogsRptForm.h"

#include <QProcess>
#include <QtTest>

namespace {
// Columns of each table row, in the order the table is built with; EmpName is filled with the
// initials too.
const QStringList kFields{"Id",      "LogDate", "CltId", "CltName", "JobId",         "JobName",    "EmpId",
                          "EmpName", "Initials", "TaskId", "TaskDescr", "Descr", "NoHoursBilled", "RateBilled",
                          "AmtBilled", "CvtAmtBilled", "CvtRateBilled", "InvNo"};

// One selected time log as the view hands it over.
struct Log
{
    // The defaults make one log of 2 hours at 100.00, worth 200, for client Acme, project Web Site
    // and employee JD; each test changes only the fields it varies.
    int clt = 1;
    QString cltName = QStringLiteral("Acme");
    int job = 10;
    QString jobName = QStringLiteral("Web Site");
    int emp = 5;
    QString initials = QStringLiteral("JD");
    int task = 0;
    QString taskDescr;
    QString descr = QStringLiteral("Design");
    QDate date{2024, 3, 4};
    double hours = 2.0;
    double rate = 100.0;
    qint64 amount = 200;
    qint64 converted = -1; // in the base currency; -1: the amount itself
    double convertedRate = -1; // the rate in the base currency; -1: the rate itself
    int invNo = 0;
};

// Builds one row per log, with Id counting from 1 in list order.
db::MemTable table(const QVector<Log> &logs)
{
    RecordSet rows;
    int id = 0;
    for (const Log &l : logs) {
        Record r(kFields);
        r.setValue("Id", ++id);
        r.setValue("LogDate", l.date);
        r.setValue("CltId", l.clt);
        r.setValue("CltName", l.cltName);
        r.setValue("JobId", l.job);
        r.setValue("JobName", l.jobName);
        r.setValue("EmpId", l.emp);
        r.setValue("EmpName", l.initials);
        r.setValue("Initials", l.initials);
        r.setValue("TaskId", l.task);
        r.setValue("TaskDescr", l.taskDescr);
        r.setValue("Descr", l.descr);
        r.setValue("NoHoursBilled", l.hours);
        r.setValue("RateBilled", l.rate);
        r.setValue("AmtBilled", QVariant::fromValue(Money::fromUnits(l.amount)));
        // A converted value below zero falls back to the log's own figure. For example, amount 220
        // with converted 330 stores 330, while amount 1 with converted -1 stores 1.
        r.setValue("CvtAmtBilled", QVariant::fromValue(Money::fromUnits(l.converted < 0 ? l.amount : l.converted)));
        r.setValue("CvtRateBilled", l.convertedRate < 0 ? l.rate : l.convertedRate);
        r.setValue("InvNo", l.invNo);
        rows.append(r);
    }
    return db::MemTable::fromRecords(rows, kFields);
}

// Prints the logs with the layout for `sortBy` and returns the last report the sink captured.
// `taskInfo` and `descr` are passed as the second and third report options, after the company
// name.
TCaptureSink::Report printedReport(int sortBy, const QVector<Log> &logs, bool taskInfo = false, bool descr = false)
{
    // The sink is created before printing so that the report ended by EndReport is there to read
    // from it afterwards.
    TCaptureSink sink;
    TPrintObject prn;
    prn.Orientation = poLandscape;
    prn.Preview = true;
    prn.PrintPageNumbers = true;
    TTimeLogsReport report(prn, TTimeLogsReport::LayoutFor(sortBy));
    report.Build(table(logs), {QStringLiteral("Sample Co"), taskInfo, descr});
    prn.EndReport();
    return sink.last();
}

// Joins the texts of every page in page order, counting pages from 1.
QStringList allTexts(const TCaptureSink::Report &r)
{
    QStringList out;
    for (int p = 1; p <= r.pageCount; ++p)
        out += r.texts(p);
    return out;
}

// Whether `part` appears in `texts` as one unbroken run.
bool containsRun(const QStringList &texts, const QStringList &part)
{
    // An empty `part` matches at the first position, and a `part` longer than `texts` never
    // matches.
    for (int i = 0; i + part.size() <= texts.size(); ++i)
        if (texts.mid(i, part.size()) == part)
            return true;
    return false;
}

// Keeps the group and final total labels in printed order, so tests can compare the order of the
// grouping levels.
QStringList labelsOf(const QStringList &texts)
{
    QStringList out;
    for (const QString &t : texts)
        if (t.contains("Totals for") || t == "FINAL TOTALS:")
            out.append(t);
    return out;
}
} // namespace

class TestTimeLogsReport : public QObject
{
    Q_OBJECT
private slots:
    void oneGroupPrintsEveryLevelTotal();
    void rowCells_data();
    void rowCells();
    void descriptionFollowsTheOptions_data();
    void descriptionFollowsTheOptions();
    void wrappedDescriptionTakesMoreLines();
    void newPageRepeatsHeadingsAndFirstRowCells();
    void layouts_data();
    void layouts();
    void byDatePrintsEachDateOnce();
    void noRowsPrintNoHeadings();
    void viewSelectionPrintsToPdf();
    void columnsFitTheSheet_data();
    void columnsFitTheSheet();
    void rowsAddUpToTheirTotals_data();
    void rowsAddUpToTheirTotals();
    void hoursPrintedAsUsedMultiplyOut_data();
    void hoursPrintedAsUsedMultiplyOut();
};

void TestTimeLogsReport::oneGroupPrintsEveryLevelTotal()
{
    // Two logs for the same client, project, employee and task on consecutive days: 2 hours for
    // 200 and 3 hours for 300. Every level therefore totals 5.00 hours and 500.00.
    Log a;
    Log b;
    b.hours = 3;
    b.amount = 300;
    b.date = QDate(2024, 3, 5);
    const TCaptureSink::Report r = printedReport(6, {a, b});
    QCOMPARE(r.pageCount, 1);
    const QStringList texts = r.texts(1);
    QVERIFY(texts.contains("SAMPLE CO"));
    QVERIFY(texts.contains("TIME LOGS (BY CLIENT/PROJECT/EMPLOYEE/TASK)"));
    // Takes 30 texts from the client heading on and compares only the first expected.size() of
    // them. The unlabelled 5.00 and 500.00 after the rows are the task subtotal, and each deeper
    // label is indented two more spaces.
    const QStringList body = texts.mid(texts.indexOf("Client: Acme"), 30);
    const QStringList expected{"Client: Acme", "Web Site", "03/04/2024", "JD", "Design", "2.00", "100.00", "200.00",
                               "03/05/2024", "Design", "3.00", "100.00", "300.00",
                               "5.00", "500.00",
                               "    Totals for JD:", "5.00", "500.00",
                               "  Totals for Web Site:", "5.00", "500.00",
                               "Totals for Acme:", "5.00", "500.00",
                               "FINAL TOTALS:", "5.00", "500.00"};
    QCOMPARE(body.mid(0, expected.size()), regionalDigitDates(regionalFigures(expected)));
    // Only the client total is closed by the rule across the whole listing.
    int wide = 0;
    // Counts drawn lines longer than 5 units across the page.
    for (const TDrawnItem &i : r.drawn[0])
        if (i.kind == TDrawnItem::Line && i.x2 - i.x > 5.0)
            ++wide;
    QCOMPARE(wide, 1);
}

void TestTimeLogsReport::rowCells_data()
{
    QTest::addColumn<QString>("jobName");
    QTest::addColumn<double>("hours");
    QTest::addColumn<double>("rate");
    QTest::addColumn<int>("invNo");
    QTest::addColumn<QStringList>("run");
    // A name of blanks only is treated as no project, because rowCells gives it job 0.
    QTest::newRow("no project") << "  " << 2.0 << 100.0 << 0
                                << QStringList{"Client: Acme", "No Project Assigned", "03/04/2024"};
    QTest::newRow("no project total") << "" << 2.0 << 100.0 << 0
                                      << QStringList{"  Totals for \"No Project Assigned\":", "2.00", "200.00"};
    // With no hours the row shows no hours cell. The second 200.00 is the task subtotal, which
    // shows no hours either.
    QTest::newRow("no hours on the row") << "Web Site" << 0.0 << 100.0 << 0
                                         << QStringList{"Design", "100.00", "200.00", "200.00"};
    QTest::newRow("no hours in the totals") << "Web Site" << 0.0 << 100.0 << 0
                                            << QStringList{"    Totals for JD:", "200.00", "  Totals for Web Site:"};
    // With no rate the row skips the rate cell, so the amount follows the hours. The trailing 2.00
    // is the task subtotal.
    QTest::newRow("no rate") << "Web Site" << 2.0 << 0.0 << 0 << QStringList{"Design", "2.00", "200.00", "2.00"};
    // An invoice number is printed after the amount.
    QTest::newRow("billed") << "Web Site" << 2.0 << 100.0 << 1234
                            << QStringList{"2.00", "100.00", "200.00", "1234", "2.00"};
}

void TestTimeLogsReport::rowCells()
{
    QFETCH(QString, jobName);
    QFETCH(double, hours);
    QFETCH(double, rate);
    QFETCH(int, invNo);
    QFETCH(QStringList, run);
    Log log;
    log.jobName = jobName;
    // A blank or empty project name gives job id 0; any other name gives 10.
    log.job = jobName.trimmed().isEmpty() ? 0 : 10;
    log.hours = hours;
    log.rate = rate;
    log.invNo = invNo;
    const QStringList texts = allTexts(printedReport(6, {log}));
    // On failure, all texts are printed joined with bars so the mismatch can be seen.
    QVERIFY2(containsRun(texts, regionalDigitDates(regionalFigures(run))), qPrintable(texts.join(" | ")));
}

void TestTimeLogsReport::descriptionFollowsTheOptions_data()
{
    QTest::addColumn<bool>("taskInfo");
    QTest::addColumn<bool>("descr");
    QTest::addColumn<QString>("task");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("heading");
    QTest::addColumn<QStringList>("lines");
    // The rows give, for each pair of options, the heading of the text column and the lines
    // printed in it. When the task is to be shown but none is set, the description stands in its
    // place. Further lines are indented six spaces.
    QTest::newRow("description only") << false << true << "Coding" << "Design" << "Description" << QStringList{"Design"};
    QTest::newRow("task only") << true << false << "Coding" << "Design" << "Task" << QStringList{"Coding"};
    QTest::newRow("task only, none set") << true << false << "" << "Design" << "Task" << QStringList{"Design"};
    QTest::newRow("both") << true << true << "Coding" << "Design" << "Task / Description"
                          << QStringList{"Coding", "      Design"};
    QTest::newRow("both, no task") << true << true << "" << "Design" << "Task / Description" << QStringList{"Design"};
    QTest::newRow("both, no description") << true << true << "Coding" << "" << "Task / Description"
                                          << QStringList{"Coding"};
}

void TestTimeLogsReport::descriptionFollowsTheOptions()
{
    QFETCH(bool, taskInfo);
    QFETCH(bool, descr);
    QFETCH(QString, task);
    QFETCH(QString, text);
    QFETCH(QString, heading);
    QFETCH(QStringList, lines);
    Log log;
    // An empty task name means task id 0, that is, no task.
    log.task = task.isEmpty() ? 0 : 3;
    log.taskDescr = task;
    log.descr = text;
    const QStringList texts = allTexts(printedReport(6, {log}, taskInfo, descr));
    QVERIFY(texts.contains(heading));
    const int first = texts.indexOf(lines.first());
    // Index 0 is excluded because the column headings are printed before any row text.
    QVERIFY2(first > 0, qPrintable(texts.join(" | ")));
    // The first text line sits in the row itself, so the hours come right after it.
    QCOMPARE(texts.value(first + 1), regional("2.00"));
    // Further lines come after the row's numbers, before the subtotals.
    const QStringList rest = lines.mid(1);
    for (const QString &line : rest)
        QCOMPARE(texts.value(texts.indexOf(regional("200.00")) + 1), line);
    if (rest.isEmpty())
        QCOMPARE(texts.value(texts.indexOf(regional("200.00")) + 1), regional("2.00")); // the task subtotal
}

void TestTimeLogsReport::wrappedDescriptionTakesMoreLines()
{
    Log log;
    // Newlines split the description into three printed lines, and the lines after the first are
    // indented six spaces.
    log.descr = QStringLiteral("Line one\nLine two\nLine three");
    Log next;
    next.date = QDate(2024, 3, 5);
    next.descr = QStringLiteral("Review");
    const TCaptureSink::Report r = printedReport(6, {log, next});
    const QVector<TDrawnItem> &page = r.drawn[0];
    // Returns the first item with that exact text, or a default item if none matches.
    auto itemOf = [&](const QString &text) {
        for (const TDrawnItem &i : page)
            if (i.text == text)
                return i;
        return TDrawnItem();
    };
    const TDrawnItem one = itemOf("Line one"), two = itemOf("      Line two"), three = itemOf("      Line three");
    const TDrawnItem review = itemOf("Review");
    QVERIFY(two.y > one.y);
    // The gap between the first two lines is the line pitch. The third line and the next row must
    // each sit exactly one pitch lower.
    const double line = two.y - one.y;
    QVERIFY(qAbs(three.y - two.y - line) < 0.01);
    QVERIFY(qAbs(review.y - three.y - line) < 0.01);
    QCOMPARE(two.x, one.x);
    // The two further lines hold nothing but the description.
    int onLine = 0;
    for (const TDrawnItem &i : page)
        if (i.kind == TDrawnItem::Text && qAbs(i.y - two.y) < 0.01)
            ++onLine;
    QCOMPARE(onLine, 1);

    // A long text breaks between words at the width of its box.
    TTextBox box(269);
    box.SetText(QString("word ").repeated(40).trimmed());
    QVERIFY(box.LineCount() >= 3);
    QVERIFY(!box.Line(1).endsWith(' '));
}

void TestTimeLogsReport::newPageRepeatsHeadingsAndFirstRowCells()
{
    QVector<Log> logs;
    // 80 logs on consecutive days, each 2 hours for 200, are enough to run past one page. They
    // total 160.00 hours and 16,000.00.
    for (int i = 0; i < 80; ++i) {
        Log l;
        l.date = QDate(2024, 1, 1).addDays(i);
        logs.append(l);
    }
    const TCaptureSink::Report r = printedReport(6, logs);
    QVERIFY(r.pageCount >= 2);
    // The first two pages each show the project column heading, the client heading, the project
    // and the employee exactly once.
    for (int p = 1; p <= 2; ++p) {
        const QStringList texts = r.texts(p);
        QCOMPARE(texts.count("Project"), 1);
        QCOMPARE(texts.count("Client: Acme"), 1);
        QCOMPARE(texts.count("Web Site"), 1);
        QCOMPARE(texts.count("JD"), 1);
        QVERIFY(texts.contains(QString("Page %1 of %2").arg(p).arg(r.pageCount)));
    }
    // No row is lost nor printed twice over the break.
    int rows = 0;
    // Every row prints "Design", so the count across pages must equal the number of logs.
    for (int p = 1; p <= r.pageCount; ++p)
        rows += r.texts(p).count("Design");
    QCOMPARE(rows, 80);
    QVERIFY(containsRun(allTexts(r), regionalFigures({"FINAL TOTALS:", "160.00", "16,000.00"})));
}

void TestTimeLogsReport::layouts_data()
{
    QTest::addColumn<int>("sortBy");
    QTest::addColumn<QString>("title");
    QTest::addColumn<QString>("firstHeading");
    QTest::addColumn<bool>("clientHeading");
    QTest::addColumn<QStringList>("labels");
    // Expected total labels for the layouts grouped by client alone or by client and project. The
    // two logs differ in client, project, employee and day.
    const QStringList byClient{"Totals for Acme:", "Totals for Beta:", "FINAL TOTALS:"};
    const QStringList byProject{"  Totals for Web Site:", "Totals for Acme:", "  Totals for App:", "Totals for Beta:",
                                "FINAL TOTALS:"};
    QTest::newRow("employee/date") << 0 << "TIME LOGS (BY EMPLOYEE/DATE)" << "Emp." << false
                                   << QStringList{"Totals for JD:", "Totals for KL:", "FINAL TOTALS:"};
    QTest::newRow("client/date") << 1 << "TIME LOGS (BY CLIENT/DATE)" << "Date" << true << byClient;
    QTest::newRow("client/employee") << 2 << "TIME LOGS (BY CLIENT/EMPLOYEE)" << "Emp." << true << byClient;
    QTest::newRow("client/project") << 3 << "TIME LOGS (BY CLIENT/PROJECT)" << "Project" << true << byClient;
    QTest::newRow("client/project/employee") << 4 << "TIME LOGS (BY CLIENT/PROJECT/EMPLOYEE)" << "Project" << true
                                             << byProject;
    QTest::newRow("client/project/task") << 5 << "TIME LOGS (BY CLIENT/PROJECT/TASK)" << "Project" << true
                                         << byProject;
    QTest::newRow("client/project/employee/task")
        << 6 << "TIME LOGS (BY CLIENT/PROJECT/EMPLOYEE/TASK)" << "Project" << true
        << QStringList{"    Totals for JD:", "  Totals for Web Site:", "Totals for Acme:", "    Totals for KL:",
                       "  Totals for App:", "Totals for Beta:", "FINAL TOTALS:"};
    // The date layout prints only the final total label.
    QTest::newRow("date") << 7 << "TIME LOGS (BY DATE)" << "Date" << false << QStringList{"FINAL TOTALS:"};
}

void TestTimeLogsReport::layouts()
{
    QFETCH(int, sortBy);
    QFETCH(QString, title);
    QFETCH(QString, firstHeading);
    QFETCH(bool, clientHeading);
    QFETCH(QStringList, labels);
    // `a` keeps the defaults and `b` differs in every grouping field, so each layout prints two
    // groups. Their sum is 4.00 hours and 400.00.
    Log a;
    Log b;
    b.clt = 2;
    b.cltName = "Beta";
    b.job = 20;
    b.jobName = "App";
    b.emp = 6;
    b.initials = "KL";
    b.date = QDate(2024, 3, 5);
    const QStringList texts = allTexts(printedReport(sortBy, {a, b}));
    QVERIFY(texts.contains(title));
    // The first text drawn must be the layout's first column heading.
    QCOMPARE(texts.first(), firstHeading);
    QCOMPARE(texts.contains("Client: Acme"), clientHeading);
    QCOMPARE(labelsOf(texts), labels);
    QVERIFY(containsRun(texts, regionalFigures({"FINAL TOTALS:", "4.00", "400.00"})));
}

void TestTimeLogsReport::byDatePrintsEachDateOnce()
{
    // `a` and `b` share a day but not an employee, and `c` falls on the next day.
    Log a;
    Log b;
    b.emp = 6;
    b.initials = "KL";
    Log c;
    c.date = QDate(2024, 3, 5);
    const QStringList texts = allTexts(printedReport(7, {a, b, c}));
    QCOMPARE(texts.count(regionalDigitDates("03/04/2024")), 1);
    QCOMPARE(texts.count(regionalDigitDates("03/05/2024")), 1);
    // Each date closes with its own hours and amount, then the next date starts.
    QVERIFY2(containsRun(texts, regionalDigitDates(regionalFigures({"200.00", "4.00", "400.00", "Web Site", "Acme", "03/05/2024"}))),
             qPrintable(texts.join(" | ")));
    // The last day holds one 2.00/200.00 log, so the final totals are 6.00 and 600.00.
    QVERIFY(containsRun(texts, regionalFigures({"200.00", "2.00", "200.00", "FINAL TOTALS:", "6.00", "600.00"})));
}

void TestTimeLogsReport::noRowsPrintNoHeadings()
{
    // Even with no rows the report still makes one page.
    const TCaptureSink::Report r = printedReport(6, {});
    QCOMPARE(r.pageCount, 1);
    const QStringList texts = r.texts(1);
    QVERIFY(!texts.contains("Project"));
    QVERIFY(!texts.contains("FINAL TOTALS:"));
}

void TestTimeLogsReport::viewSelectionPrintsToPdf()
{
    // Fails at once when pdftotext cannot be found on the path.
    const QString pdftotext = QStandardPaths::findExecutable("pdftotext");
    QVERIFY2(!pdftotext.isEmpty(), "poppler-utils (scripts/install-deps.sh) is needed");
    TestEnv env;
    SampleCompany sample(env.home());
    AcctContext context;
    TTimeDM timeDM(sample.companyDatabase(), context);
    // Selects every time log of the sample company in the sort order of layout 6; the expected
    // final amount is the raw sum of AmtBilled over the whole table.
    timeDM.SelectTimeLogs(0, 0, 0, QDate(), QDate(), false, false, true, "CltName;JobName;EmpName;TaskDescr;LogDate");
    QVERIFY(timeDM.TimeMem().count() > 0);
    const Money total = Money::fromRaw(sample.db().scalar("SELECT SUM(AmtBilled) FROM TimeLog").toLongLong());

    // Form 6 must be the client/project/employee/task form, created hidden. Its Options use the
    // same order as the options in printedReport.
    std::unique_ptr<TTimeLogsRptForm> form(TTimeLogsRptForm::Create(6, nullptr));
    QCOMPARE(form->metaObject()->className(), "TTimeLogsByClientJobEmployeeTaskRptForm");
    QVERIFY(form->isHidden());
    form->Options = {QStringLiteral("Sample Company"), true, true};
    const QString path = env.path("timelogs.pdf");
    TCaptureSink sink;
    bool written = false;
    // The sink calls back with the print object, which is written as a PDF at that moment.
    sink.onReport = [&](TPrintObject &prn) { written = prn.WritePdf(path); };
    form->PrintTimeLogs(&timeDM);
    QVERIFY(written);
    QCOMPARE(sink.reports.size(), 1);
    // Named from its own title, the one its sorting gives it.
    QCOMPARE(sink.last().title, TTimeLogsReport::LayoutFor(6).title);
    QVERIFY(sink.last().texts(1).contains(sink.last().title));

    QProcess p;
    // With "-layout" and "-" as the output, pdftotext writes the PDF text to standard output,
    // keeping the line layout.
    p.start(pdftotext, {"-layout", path, "-"});
    QVERIFY(p.waitForFinished());
    const QString text = QString::fromUtf8(p.readAllStandardOutput());
    QVERIFY(text.contains("SAMPLE COMPANY"));
    QVERIFY(text.contains("TIME LOGS (BY CLIENT/PROJECT/EMPLOYEE/TASK)"));
    QVERIFY(text.contains("Task / Description"));
    // The text taken out of a PDF gives every blank as a space, the narrow
    // one a region groups its figures with too.
    const QString amount = TPrintHelper::AmountText(total).replace(QChar(0x202F), ' ').replace(QChar(0x00A0), ' ');
    // By default `.` does not match a newline, so the amount must be on the same line as the
    // label.
    QVERIFY(text.contains(QRegularExpression("FINAL TOTALS:.*" + QRegularExpression::escape(amount))));
}

void TestTimeLogsReport::columnsFitTheSheet_data()
{
    QTest::addColumn<int>("sortBy");
    // One row per layout from 0 to 7, each named by its title.
    for (int sortBy = 0; sortBy <= 7; ++sortBy)
        QTest::addRow("%s", qPrintable(TTimeLogsReport::LayoutFor(sortBy).title)) << sortBy;
}

void TestTimeLogsReport::columnsFitTheSheet()
{
    QFETCH(int, sortBy);
    // The widest cells: an invoice number and an amount of many digits.
    Log log;
    // These values give the widest cells: a six-digit invoice number, 123,456.78 as the amount, a
    // four-digit rate and hours near 10,000.
    log.invNo = 123456;
    log.amount = 12345678;
    log.rate = 1234.5;
    log.hours = 9999.75;
    const TCaptureSink::Report r = printedReport(sortBy, {log});
    // Letter landscape, 11 inches wide, with a quarter inch kept free each side.
    const double left = 0.25, right = 11.0 - 0.25;
    QVERIFY(!r.drawn[0].isEmpty());
    for (const TDrawnItem &item : r.drawn[0]) {
        // On failure the item is printed as text to show which cell overran.
        QVERIFY2(item.x >= left - 1e-6, qPrintable(item.toString()));
        QVERIFY2(item.right() <= right + 1e-6, qPrintable(item.toString()));
    }
    const QStringList texts = r.texts(1);
    QVERIFY(texts.contains("123456"));
    QVERIFY(texts.contains("Number"));
}

void TestTimeLogsReport::rowsAddUpToTheirTotals_data()
{
    QTest::addColumn<int>("sortBy");
    for (int sortBy = 0; sortBy <= 7; ++sortBy)
        QTest::addRow("%s", qPrintable(TTimeLogsReport::LayoutFor(sortBy).title)) << sortBy;
}

void TestTimeLogsReport::rowsAddUpToTheirTotals()
{
    // A multi-currency company: a log of 2 hours at 110.00 euros (220.00),
    // worth 330.00 in the base currency, and one of 1 hour at 1.00 in the
    // base currency. Each row is printed as the view shows it, converted,
    // so that what the rows show adds up to every total.
    QFETCH(int, sortBy);
    Log euros;
    euros.hours = 2;
    euros.rate = 110;
    euros.amount = 220;
    euros.converted = 330;
    // The converted rate is 330 / 2 = 165. The second log has no converted values, so its own
    // figures are used.
    euros.convertedRate = 165;
    Log dollars;
    dollars.date = QDate(2024, 3, 5);
    dollars.hours = 1;
    dollars.rate = 1;
    dollars.amount = 1;
    const QStringList texts = allTexts(printedReport(sortBy, {euros, dollars}));
    QVERIFY2(containsRun(texts, regionalFigures({"Design", "2.00", "165.00", "330.00"})),
             qPrintable(texts.join(" | ")));
    QVERIFY2(containsRun(texts, regionalFigures({"Design", "1.00", "1.00", "1.00"})), qPrintable(texts.join(" | ")));
    // The euro figures 220.00 and 110.00 must not appear anywhere in the printed texts.
    QVERIFY2(!texts.contains(regional("220.00")) && !texts.contains(regional("110.00")), qPrintable(texts.join(" | ")));
    // The final total is 2 + 1 = 3.00 hours and 330 + 1 = 331.00.
    QVERIFY2(containsRun(texts, regionalFigures({"FINAL TOTALS:", "3.00", "331.00"})), qPrintable(texts.join(" | ")));
}

void TestTimeLogsReport::hoursPrintedAsUsedMultiplyOut_data()
{
    QTest::addColumn<int>("sortBy");
    for (int sortBy = 0; sortBy <= 7; ++sortBy)
        QTest::addRow("%s", qPrintable(TTimeLogsReport::LayoutFor(sortBy).title)) << sortBy;
}

void TestTimeLogsReport::hoursPrintedAsUsedMultiplyOut()
{
    // Time logs of the company, stored as worked out (a minute, 8 h 10 min,
    // 1 h 5 min, typed 1.234, half an hour), as the view selects them: each
    // prints its hours with the fewest decimals at which its hours times its
    // rate is its amount to the cent, four where they do and up to six where
    // four would miss a cent; the total of the hours, beside no rate, shows
    // up to four.
    QFETCH(int, sortBy);
    TestEnv env;
    SampleCompany sample(env.home());
    QVector<FigureLine> lines = FigureLines();
    // Two lines are added to the shared figure lines: 1.234 hours at 75 for 92.55, shown with
    // three decimals, and 0.5 hours at 0.67 for 0.34, shown as 0.50.
    lines << FigureLine{1.234, 75, "92.55", "1.234"} << FigureLine{0.5, 0.67, "0.34", "0.50"};
    QStringList shown, expected;
    int day = 0;
    for (const FigureLine &l : lines) {
        Money amount;
        // Group separators are removed from the amount text before it is parsed as a decimal.
        QVERIFY(Money::fromDecimalText(QString::fromLatin1(l.amount).remove(','), &amount));
        Record r;
        r.setValue("EmpID", 1);
        r.setValue("CltID", 1);
        r.setValue("JobID", 1);
        r.setValue("TaskID", 1);
        // Each log gets its own day in the same month, so the selection below covers exactly these
        // logs.
        r.setValue("LogDate", QDate(2030, 1, ++day));
        r.setValue("Descr", QStringLiteral("Item %1").arg(day));
        // The same hours go into all three hours fields, so whichever of them the view reads, the
        // value is the same.
        for (const char *f : {"NoHours", "NoHoursBilled", "EmpNoHours"})
            r.setValue(f, l.hours);
        r.setValue("BillingRate", l.rate);
        r.setValue("RateBilled", l.rate);
        r.setValue("BillingAmt", QVariant::fromValue(amount));
        r.setValue("AmtBilled", QVariant::fromValue(amount));
        r.setValue("Billed", false);
        r.setValue("BillingCurrencyId", 1);
        r.setValue("BillingExchangeRate", 1.0);
        sample.db().insert("TimeLog", r);
        // `shown` collects each regional hours text once, for CheckedFigureLines to look for.
        if (!shown.contains(regional(l.shown)))
            shown << regional(l.shown);
        // Each expected line reads "hours x rate = amount" in regional form. The list is sorted so
        // that the printed order does not matter.
        expected << QStringLiteral("%1 x %2 = %3").arg(regional(l.shown), FormatRate(l.rate), regional(l.amount));
    }
    expected.sort();
    AcctContext context;
    TTimeDM timeDM(sample.companyDatabase(), context);
    timeDM.SelectTimeLogs(0, 0, 0, QDate(2030, 1, 1), QDate(2030, 1, 31), false, false, false,
                          "CltName;JobName;EmpName;TaskDescr;LogDate");
    // The selection must return exactly the inserted logs.
    QCOMPARE(timeDM.TimeMem().count(), lines.size());

    std::unique_ptr<TTimeLogsRptForm> form(TTimeLogsRptForm::Create(sortBy, nullptr));
    form->Options = {QStringLiteral("Sample Company"), true, true};
    TCaptureSink sink;
    form->PrintTimeLogs(&timeDM);
    QStringList faults;
    // CheckedFigureLines returns the figure lines it found and fills `faults`; both must match
    // what is expected.
    const QStringList printed = CheckedFigureLines(sink.last(), shown, &faults);
    QCOMPARE(faults, QStringList());
    QCOMPARE(printed, expected);
    const QStringList texts = allTexts(sink.last());
    // None of these shorter roundings of the hours or rates may be printed anywhere.
    for (const char *rounded : {"8.17", "0.02", "1.08", "1.23", ".50", ".67"})
        QVERIFY2(!texts.contains(regional(rounded)), rounded);
    // 28.568 hours in all, beside the amounts' total.
    QVERIFY2(containsRun(texts, regionalFigures({"FINAL TOTALS:", "28.568", "5,783.38"})),
             qPrintable(texts.join(" | ")));
    // The page checks must report no faults on any printed page.
    QCOMPARE(PrintedPageFaults(sink.last()), QStringList());
}

QTEST_MAIN(TestTimeLogsReport)
#include "tst_timelogsreport.moc"
