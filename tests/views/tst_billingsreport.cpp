/*
 * Tests the billings printout by building reports from in-memory sales rows and reading back the
 * texts captured for each page. salesRow fills one row's grouping id, name, optional detail and
 * raw amount. print lays the rows out through a previewing print object and returns the sink's
 * last report. body trims a page to the texts before the capitalised company name that opens the
 * page headings. The cases cover an empty table at one and two levels, a nameless group with id 0,
 * and a group that runs onto a second page.
 */
#include "RegionTyping.h"
#include "platform/print/CaptureSink.h"
#include "platform/print/PrintObject.h"
#include "views/BillingsReport.h"
#include "views/SalesDM.h"

#include <QtTest>

namespace {

const QDate kFrom(2031, 3, 1);
const QDate kThru(2031, 3, 31);

Record salesRow(const db::MemTable &t, const char *idField, int id, const char *nameField, const QString &name,
                const char *detailField, const QString &detail, qint64 raw)
{
    Record r = t.newRecord();
    r.setValue(QString::fromLatin1(idField), id);
    r.setValue(QString::fromLatin1(nameField), name);
    // A null detailField leaves the detail column unset.
    if (detailField)
        r.setValue(QString::fromLatin1(detailField), detail);
    // In these tests a raw 10000 prints as 1.00, so 20000 and 40000 make a 6.00 subtotal.
    r.setValue("CvtTimeLogAmt", raw);
    return r;
}

// Lays the rows out and returns what the one report showed.
TCaptureSink::Report print(TBillingsBy by, const db::MemTable &rows)
{
    // The sink is constructed before the print object, so it exists when EndReport finishes the
    // report and outlives the print object.
    TCaptureSink sink;
    TPrintObject prn;
    prn.Preview = true;
    prn.PrintPageNumbers = true;
    TBillingsReport report(prn, TBillingsLayout::For(by));
    report.Build(rows, kFrom, kThru, QStringLiteral("Acme Works"));
    prn.EndReport();
    return sink.last();
}

// The page's texts between the range line and the page headings.
QStringList body(const TCaptureSink::Report &report, int page)
{
    const QStringList texts = report.texts(page);
    // If the heading text is absent, indexOf gives -1 and mid(0, -1) keeps the whole list.
    const int end = int(texts.indexOf(QStringLiteral("ACME WORKS")));
    return texts.mid(0, end);
}

} // namespace

class TestBillingsReport : public QObject
{
    Q_OBJECT

private slots:
    void nothingLoaded_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("expected");
        QTest::newRow("one level") << int(TBillingsBy::Task)
                                   << QStringList{"From: 01-Mar-2031 Thru: 31-Mar-2031", "Task", "Time", "Billed",
                                                  "TOTAL BILLINGS:", "0.00"};
        QTest::newRow("two levels") << int(TBillingsBy::ClientTask)
                                    << QStringList{"From: 01-Mar-2031 Thru: 31-Mar-2031", "Client", "Task", "Time",
                                                   "Billed", "TOTAL BILLINGS:", "0.00"};
    }
    void nothingLoaded()
    {
        QFETCH(int, by);
        QFETCH(QStringList, expected);
        // An empty table with only the sales fields defined, so nothing is loaded.
        const TCaptureSink::Report report = print(TBillingsBy(by), db::MemTable(TSalesDM::salesFields()));
        QCOMPARE(report.pageCount, 1);
        // Even with no rows, the body keeps the range line, the column headings and a 0.00 grand
        // total.
        QCOMPARE(body(report, 1), regionalText(expected));
        QVERIFY(report.texts(1).contains(TBillingsLayout::For(TBillingsBy(by)).printTitle));
    }

    // A group of id 0 without a name prints like any other, with its own
    // subtotal; the next group's name starts its first line.
    void groupWithoutAName()
    {
        db::MemTable rows(TSalesDM::salesFields());
        rows.append(salesRow(rows, "CltTypeId", 0, "Descr", "", "CltName", "Loose Co", 10000));
        rows.append(salesRow(rows, "CltTypeId", 2, "Descr", "Printers", "CltName", "Ink Co", 20000));
        rows.append(salesRow(rows, "CltTypeId", 2, "Descr", "Printers", "CltName", "Press Co", 40000));
        const TCaptureSink::Report report = print(TBillingsBy::ClientTypeClient, rows);
        // mid(5) skips the range line and four column headings; the leading "" is the nameless
        // group's name cell, and the totals are 1.00, 2.00 + 4.00 = 6.00, and 7.00 overall.
        QCOMPARE(body(report, 1).mid(5),
                 regionalFigures(QStringList{"", "Loose Co", "1.00", "TOTAL CLIENT TYPE BILLINGS:", "1.00", "Printers",
                                             "Ink Co", "2.00", "Press Co", "4.00", "TOTAL CLIENT TYPE BILLINGS:",
                                             "6.00", "TOTAL BILLINGS:", "7.00"}));
    }

    // A group running over a page: the new page repeats the range and the
    // headings, and the group's name beside its first line there.
    void groupOverAPageBreak()
    {
        db::MemTable rows(TSalesDM::salesFields());
        // One employee with 100 lines of 1.00 each, enough to spill onto a second page.
        for (int i = 1; i <= 100; ++i)
            rows.append(salesRow(rows, "EmpId", 1, "EmpName", "Dana", "Descr", QStringLiteral("Task %1").arg(i), 10000));
        const TCaptureSink::Report report = print(TBillingsBy::EmployeeTask, rows);
        QCOMPARE(report.pageCount, 2);
        const QStringList first = body(report, 1);
        const QStringList second = body(report, 2);
        QCOMPARE(first.mid(0, 7), regionalDates(QStringList{"From: 01-Mar-2031 Thru: 31-Mar-2031", "Employee",
                                                            "Task", "Time", "Billed", "Dana", "Task 1"}));
        // On page 1 the group name appears only once, beside its first line.
        QCOMPARE(first.count("Dana"), 1);
        const int carried = int(second.indexOf("Dana"));
        QCOMPARE(second.mid(0, 5), regionalDates(QStringList{"From: 01-Mar-2031 Thru: 31-Mar-2031", "Employee",
                                                             "Task", "Time", "Billed"}));
        // Index 5 is the first text after the repeated range line and four headings.
        QCOMPARE(carried, 5);
        // The line after the last one of page 1.
        const QString lastOnFirst = first.at(first.size() - 2);
        QCOMPARE(second.at(carried + 1), QStringLiteral("Task %1").arg(lastOnFirst.mid(5).toInt() + 1));
        // The page ends with the group subtotal of 100 × 1.00 and an equal grand total.
        QCOMPARE(second.mid(second.size() - 4),
                 regionalFigures(QStringList{"TOTAL EMPLOYEE BILLINGS:", "100.00", "TOTAL BILLINGS:", "100.00"}));
    }
};

QTEST_MAIN(TestBillingsReport)
#include "tst_billingsreport.moc"
