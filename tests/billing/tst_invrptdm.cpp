/*
 * Exercises TInvRptDM, which loads one invoice by id and fills InvDtlMem with its printable lines.
 * For the type-20 invoice in the project test it fills InvRptMem instead, with lines ordered by
 * project, and InvoicesQry holds the invoice header. Each test builds a fresh InvoicePrintFixture
 * database and may edit it with SQL or fixture helpers. It then constructs the data module with a
 * flag for start/stop time lines, calls LoadInvoice, and checks the order and fields of the rows
 * produced. rowsOf turns a table into "type:id" strings, so one comparison checks both which rows
 * exist and their order.
 */
#include "InvoicePrintFixture.h"
#include "billing/InvRptDM.h"

#include <QtTest>

// Gathering one posted invoice for printing.
class TestInvRptDM : public QObject
{
    Q_OBJECT
private slots:
    void sampleInvoiceInBillingOrder();
    void nothingToPrint_data();
    void nothingToPrint();
    void flatRateLineHasNoHoursOrRate();
    void startStopTimesAddLines_data();
    void startStopTimesAddLines();
    void multiProjectGroupsByProject();
    void taskInvoicesSortByTask_data();
    void taskInvoicesSortByTask();
};

namespace {
// "type:id" per row, in order.
QStringList rowsOf(const db::MemTable &t, const char *typeField)
{
    QStringList out;
    // Iterates in the table's own order, so the resulting list fails to compare when rows are
    // missing, extra or out of order.
    for (const db::Row &r : t)
        out << QStringLiteral("%1:%2").arg(r.id(typeField)).arg(r.id("ID"));
    return out;
}
} // namespace

void TestInvRptDM::sampleInvoiceInBillingOrder()
{
    InvoicePrintFixture f;
    // The second argument is the start/stop-times flag; false keeps each description to its own
    // text.
    TInvRptDM dm(f.db(), false);
    dm.LoadInvoice(3); // invoice 5009
    QCOMPARE(dm.InvoicesQry->id("InvNo"), 5009);
    // Time lines (type 1) come first by id, then types 2, 3 and 4; the single type 4 row has id 0
    // and sits last, at index 11.
    QCOMPARE(rowsOf(dm.InvDtlMem, "TypeDetail"),
             QStringList({"1:3", "1:8", "1:13", "1:18", "1:22", "1:27", "2:1", "2:2", "2:3", "3:1", "3:2", "4:0"}));
    Money time, expenses;
    for (const db::Row &r : dm.InvDtlMem)
        (r.id("TypeDetail") == 1 ? time : expenses) += r.money("AmtBilled");
    QCOMPARE(time, f.money("1443.75"));
    QCOMPARE(expenses, f.money("375.90"));
    const db::Row first = dm.InvDtlMem.at(0);
    QCOMPARE(first.text("JobName"), QString("Inventory Control System"));
    // The first line bills 4 hours at 75, i.e. 300.00 of the time total.
    QCOMPARE(first.real("NoHoursBilled"), 4.0);
    QCOMPARE(first.real("RateBilled"), 75.0);
    QCOMPARE(dm.InvDtlMem.at(6).real("NoHoursBilled"), 1.0); // units of an expense
    QVERIFY(dm.InvDtlMem.at(11).text("Descr").startsWith("Includes the label stock"));
    // Invoice 5009's lines go to InvDtlMem only; the project-ordered table is filled in the
    // multi-project test below.
    QVERIFY(dm.InvRptMem.isEmpty());
}

void TestInvRptDM::nothingToPrint_data()
{
    QTest::addColumn<QString>("comments");
    QTest::addColumn<bool>("exists");
    QTest::addColumn<int>("rows");
    // Id 999 is not in the fixture, so the header query finds nothing and no lines are produced.
    QTest::newRow("missing invoice") << QString() << false << 0;
    QTest::newRow("no items, no comments") << QString() << true << 0;
    // Whitespace and line breaks alone count as no comments, giving no row.
    QTest::newRow("blank comments") << QString(" \r\n  \n") << true << 0;
    // An invoice with no items but real comments still yields one printable row.
    QTest::newRow("comments only (voided)") << QString("Voided: wrong client") << true << 1;
}

void TestInvRptDM::nothingToPrint()
{
    QFETCH(QString, comments);
    QFETCH(bool, exists);
    QFETCH(int, rows);
    InvoicePrintFixture f;
    const int id = exists ? f.addInvoice(1, 7001, "0", "0", comments) : 999;
    TInvRptDM dm(f.db(), false);
    dm.LoadInvoice(id);
    QCOMPARE(dm.InvDtlMem.count(), rows);
    // InvoicesQry converts to true only when the invoice was found.
    QCOMPARE(bool(dm.InvoicesQry), exists);
}

void TestInvRptDM::flatRateLineHasNoHoursOrRate()
{
    InvoicePrintFixture f;
    TInvRptDM dm(f.db(), false);
    dm.LoadInvoice(1); // invoice 5007: the flat monthly support unit, 1 x 500
    QCOMPARE(dm.InvDtlMem.count(), 1);
    const db::Row r = dm.InvDtlMem.at(0);
    // A flat-rate unit prints with zero hours and a null rate, leaving the 500.00 amount as its
    // only figure.
    QCOMPARE(r.real("NoHoursBilled"), 0.0);
    QVERIFY(r.isNull("RateBilled"));
    QCOMPARE(r.money("AmtBilled"), f.money("500.00"));
}

void TestInvRptDM::startStopTimesAddLines_data()
{
    QTest::addColumn<bool>("show");
    QTest::addColumn<QStringList>("lines");
    // The description and each set pair are joined by "\r\n"; 13:15 and 15:00 print as 01:15:00
    // and 03:00:00, while 08:00, 12:00 and 12:45 stay as written.
    QTest::newRow("shown") << true
                           << QStringList({"Designed the stock and reorder tables.", "Start 08:00:00/End 12:30:00",
                                           "Start 01:15:00/End 03:00:00", "Start 12:00:00/End 12:45:00"});
    QTest::newRow("not shown") << false << QStringList({"Designed the stock and reorder tables."});
}

void TestInvRptDM::startStopTimesAddLines()
{
    QFETCH(bool, show);
    QFETCH(QStringList, lines);
    InvoicePrintFixture f;
    // Three pairs set; the fourth is two zero times and adds nothing.
    f.db().exec("UPDATE TimeLog SET StartTime = '08:00:00', EndTime = '12:30:00', StartTime2 = '13:15:00',"
                " EndTime2 = '15:00:00', StartTime3 = '00:00:00', EndTime3 = '00:00:00',"
                " StartTime4 = '12:00:00', EndTime4 = '12:45:00' WHERE ID = 3");
    TInvRptDM dm(f.db(), show);
    dm.LoadInvoice(3);
    // Splitting on "\r\n" compares the description's first line and every added time line in
    // order.
    QCOMPARE(dm.InvDtlMem.at(0).text("Descr").split("\r\n"), lines);
}

void TestInvRptDM::multiProjectGroupsByProject()
{
    InvoicePrintFixture f;
    const int inv = f.addInvoice(20, 7002, "0");
    // Job 40 shares job 3's name, so only the id can order the two groups.
    f.db().exec("INSERT INTO Jobs (ID, CltID, JobName) VALUES (40, 1, 'Contractor Web Ordering')"); // same name as 3
    const int purchase = f.billedExpense("VenExps", inv, 3, 2, 1, 10);
    const int late = f.billedLog(inv, 3, 9, 1, 80);
    const int early = f.billedLog(inv, 3, 3, 1, 80);
    const int none = f.billedLog(inv, 0, 5, 1, 80);
    const int twin = f.billedLog(inv, 40, 1, 1, 80);
    const int inventory = f.billedExpense("Expenses", inv, 1, 4, 1, 10);
    const int gone = f.billedLog(inv, 77, 1, 1, 80); // its project was deleted
    TInvRptDM dm(f.db(), false);
    // Traced: job 0 first, then deleted job 77, then job 3 (early day 3, late day 9, then the
    // purchase although it is dated day 2), then job 40 of the same name, and job 1 last despite
    // its lower id, because names sort before ids.
    dm.LoadInvoice(inv);
    // No project first, the deleted project (empty name) next, then by name
    // and id; inside a project hours, expenses, purchases by date.
    QCOMPARE(rowsOf(dm.InvRptMem, "TypeRecord"),
             QStringList({QString("1:%1").arg(none), QString("1:%1").arg(gone), QString("1:%1").arg(early),
                          QString("1:%1").arg(late), QString("3:%1").arg(purchase), QString("1:%1").arg(twin),
                          QString("2:%1").arg(inventory)}));
    const db::Row noJob = dm.InvRptMem.at(0);
    // A row without a project has both its project flag and its sort key at 0.
    QCOMPARE(noJob.id("JobNoJobFlag"), 0);
    QCOMPARE(noJob.id("SortJobNo"), 0);
    // The deleted project keeps its id as sort key but has no name.
    QCOMPARE(dm.InvRptMem.at(1).id("SortJobNo"), 77);
    QCOMPARE(dm.InvRptMem.at(1).text("JobName"), QString());
}

void TestInvRptDM::taskInvoicesSortByTask_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<QStringList>("order");
    // Logs a: task 2 (Design) day 5 at 80; b: task 1 (Programming) day 6 at
    // 90; c: task 1 day 3 at 90; d: task 99 (deleted) day 4; e: task 1 day 2
    // at 70; g: task 1 day 1 at 95; expense x.
    QTest::newRow("by task and date") << 22 << QStringList({"d", "a", "g", "e", "c", "b", "x"});
    // Task order is the same, but within Programming the order e, c, b, g follows the rates 70,
    // 90, 90, 95, with the two at 90 taken by day 3 then 6.
    QTest::newRow("by task") << 23 << QStringList({"d", "a", "e", "c", "b", "g", "x"});
}

void TestInvRptDM::taskInvoicesSortByTask()
{
    QFETCH(int, type);
    QFETCH(QStringList, order);
    InvoicePrintFixture f;
    const int inv = f.addInvoice(type, 7003, "0");
    QHash<int, QString> names;
    // billedLog's last argument is the task; names maps each returned log id to its letter.
    names.insert(f.billedLog(inv, 1, 5, 1, 80, 2), "a");
    names.insert(f.billedLog(inv, 1, 6, 1, 90, 1), "b");
    names.insert(f.billedLog(inv, 1, 3, 1, 90, 1), "c");
    names.insert(f.billedLog(inv, 1, 4, 1, 60, 99), "d");
    names.insert(f.billedLog(inv, 1, 2, 1, 70, 1), "e");
    names.insert(f.billedLog(inv, 1, 1, 1, 95, 1), "g");
    const int x = f.billedExpense("Expenses", inv, 1, 1, 1, 5);
    TInvRptDM dm(f.db(), false);
    dm.LoadInvoice(inv);
    QStringList got;
    for (const db::Row &r : dm.InvDtlMem)
        got << (r.id("TypeDetail") == 1 ? names.value(r.id("ID")) : r.id("ID") == x ? "x" : "?");
    QCOMPARE(got, order);
    // The deleted task's row carries an empty task description.
    QCOMPARE(dm.InvDtlMem.at(0).text("TaskDescr"), QString());
    QCOMPARE(dm.InvDtlMem.at(1).text("TaskDescr"), QString("Design"));
    QCOMPARE(dm.InvDtlMem.at(2).text("TaskDescr"), QString("Programming"));
}

QTEST_GUILESS_MAIN(TestInvRptDM)
#include "tst_invrptdm.moc"
