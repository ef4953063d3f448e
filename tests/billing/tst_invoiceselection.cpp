/*
 * Exercises how TInvoiceDM builds the data an invoice is made from, working over the
 * InvoiceFixture sample company plus lines each test adds. BuildSelectionList fills SelInvMem with
 * one row per client and project, with totals. CheckSelectedJobs counts the rows the user ticked.
 * BuildWorkDetail fills WorkDtlMem with the lines to bill, in invoice order. BuildJobComments
 * reads the projects in that work detail into InvCmtsMem. One test ticks a single project and then
 * posts, to show that only the work detail built from ticked rows reaches the database.
 */
#include "InvoiceFixture.h"

#include <QtTest>

// The wizard's list of projects with unbilled work, the work detail in
// invoice order and the project comments.
class TestInvoiceSelection : public QObject
{
    Q_OBJECT
private slots:
    void listsOneRowPerProjectForOneClient();
    void listsEveryClientByNameThenProject();
    void cutoffLeavesLaterWorkOut();
    void countsTickedProjects();
    void workDetailInInvoiceOrder_data();
    void workDetailInInvoiceOrder();
    void workDetailOfTickedProjectsOnlyIsWhatGetsPosted();
    void commentsOfProjectsThatHaveOne();
};

namespace {
// Turns each selection row into "client|project|total", with the total to two decimals, so a whole
// list can be compared in one QCOMPARE.
QStringList selection(const TInvoiceDM &dm)
{
    QStringList out;
    for (const db::Row &r : dm.SelInvMem)
        out << QStringLiteral("%1|%2|%3").arg(r.text("CltName"), r.text("JobName"), r.money("TotalAmt").toPlainText(2));
    return out;
}
} // namespace

void TestInvoiceSelection::listsOneRowPerProjectForOneClient()
{
    InvoiceFixture f;
    // Client 1: project 1 has time logs 32 and 33 (431.25); the test adds
    // work without a project (time and both kinds of expense) and work on a
    // project that is no longer in Jobs.
    f.addTimeLog(1, 0, QDate(2008, 12, 19), 1.0, 90.0, 1, 10.0);
    // Project 0 and project -1 both land in the no-project row: 90.00 time, 9.00 tax, and 10.00 +
    // 5.00 of expenses make its 114.00.
    f.addExpense("Expenses", 1, 0, QDate(2008, 12, 19), 1, 10.0);
    f.addExpense("VenExps", 1, -1, QDate(2008, 12, 19), 1, 5.0);
    // Project 99 is not in Jobs, so its 50.00 gets its own row named UNKNOWN PROJECT.
    f.addTimeLog(1, 99, QDate(2008, 12, 19), 1.0, 50.0);
    // 2 × 7.5 adds 15.00 to project 1, taking it from 431.25 to 446.25.
    f.addExpense("VenExps", 1, 1, QDate(2008, 12, 19), 2, 7.5);
    auto dm = f.newDM();
    dm->BuildSelectionList(1, QDate());
    // The no-project row, with an empty name, sorts ahead of named projects.
    QCOMPARE(selection(*dm), QStringList({"||114.00", "|Inventory Control System|446.25", "|UNKNOWN PROJECT|50.00"}));
    const Record noJob = dm->SelInvMem.at(0).toRecord();
    QCOMPARE(noJob.integer("JobId"), 0);
    QCOMPARE(noJob.integer("CltId"), 1);
    QCOMPARE(noJob.money("TimeAmt"), f.money("90.00"));
    QCOMPARE(noJob.money("ExpensesAmt"), f.money("15.00"));
    QCOMPARE(noJob.money("TaxAmt"), f.money("9.00"));
    QVERIFY(!noJob.flag("Selected"));
    // Running numbers in the order the rows were made: time first.
    QCOMPARE(dm->SelInvMem.at(1).integer("Id"), 1);
    QCOMPARE(dm->SelInvMem.at(0).integer("Id"), 2);
    QCOMPARE(dm->SelInvMem.at(2).integer("Id"), 3);
}

void TestInvoiceSelection::listsEveryClientByNameThenProject()
{
    InvoiceFixture f;
    auto dm = f.newDM();
    // Client 0 asks for every client. Rows sort by client name even though client ids do not
    // follow that order: the second row is client 3 and the last is client 2.
    dm->BuildSelectionList(0, QDate());
    QCOMPARE(selection(*dm), QStringList({
                                 "Bluewater Printing|Job Costing Reports|593.75",
                                 "Granite Ridge Stone Co.||440.00",
                                 "Harbor Lumber & Supply|Inventory Control System|431.25",
                                 "Midland Parts Distributors|EDI Order Interface|210.00",
                                 "Whitfield & Kerr CPAs|Tax Season Network Upgrade|925.00",
                             }));
    QCOMPARE(dm->SelInvMem.at(1).integer("CltId"), 3);
    QCOMPARE(dm->SelInvMem.at(4).integer("CltId"), 2);
}

void TestInvoiceSelection::cutoffLeavesLaterWorkOut()
{
    InvoiceFixture f;
    f.addExpense("Expenses", 1, 3, QDate(2008, 12, 19), 1, 10.0);
    auto dm = f.newDM();
    // Work dated on the cutoff is kept. 262.50 is log 32 alone, so 33's 168.75 is left out.
    dm->BuildSelectionList(1, QDate(2008, 12, 18));
    // 32 is dated on the cutoff; 33 and the expense come after it.
    QCOMPARE(selection(*dm), QStringList({"|Inventory Control System|262.50"}));
}

void TestInvoiceSelection::countsTickedProjects()
{
    InvoiceFixture f;
    f.addTimeLog(1, 0, QDate(2008, 12, 19), 1.0, 90.0);
    f.addTimeLog(1, 3, QDate(2008, 12, 19), 1.0, 90.0);
    auto dm = f.newDM();
    // The three rows are: no project, project 1 and project 3.
    dm->BuildSelectionList(1, QDate());
    QCOMPARE(dm->SelInvMem.count(), 3);
    dm->CheckSelectedJobs();
    QVERIFY(!dm->NoJobSelected);
    QCOMPARE(dm->SelectedJobCount, 0);
    for (int i = 0; i < 3; ++i)
        dm->SelInvMem.setValue(i, "Selected", true);
    dm->CheckSelectedJobs();
    // With all three ticked, the count covers only the two project rows; NoJobSelected reports
    // that the no-project row was ticked.
    QVERIFY(dm->NoJobSelected);
    QCOMPARE(dm->SelectedJobCount, 2);
}

void TestInvoiceSelection::workDetailInInvoiceOrder_data()
{
    QTest::addColumn<bool>("byTask");
    // Each row is "project|TypeRecord|date|task". TypeRecord 1 is time, 2 employee expenses and 3
    // vendor expenses, per the order the comment below gives.
    QTest::addColumn<QStringList>("rows");
    // Lines without a project first, then projects by name; time before
    // employee expenses before vendor expenses; then (task,) date and id.
    QTest::newRow("by date") << false
                             << QStringList({"|1|Dec 19|Programming", "Contractor Web Ordering|1|Dec 10|TASK NOT ASSIGNED",
                                             "Inventory Control System|1|Dec 16|Programming",
                                             "Inventory Control System|1|Dec 17|Design",
                                             "Inventory Control System|1|Dec 18|Programming",
                                             "Inventory Control System|1|Dec 20|Design",
                                             "Inventory Control System|2|Dec 01|",
                                             "Inventory Control System|3|Dec 01|"});
    // Sorting by task only reorders the time lines inside a project; Design comes before
    // Programming, then date breaks ties.
    QTest::newRow("by task") << true
                             << QStringList({"|1|Dec 19|Programming", "Contractor Web Ordering|1|Dec 10|TASK NOT ASSIGNED",
                                             "Inventory Control System|1|Dec 17|Design",
                                             "Inventory Control System|1|Dec 20|Design",
                                             "Inventory Control System|1|Dec 16|Programming",
                                             "Inventory Control System|1|Dec 18|Programming",
                                             "Inventory Control System|2|Dec 01|",
                                             "Inventory Control System|3|Dec 01|"});
}

void TestInvoiceSelection::workDetailInInvoiceOrder()
{
    QFETCH(bool, byTask);
    QFETCH(QStringList, rows);
    InvoiceFixture f;
    // Client 1 already has 32 (18 Dec, Programming) and 33 (20 Dec, Design)
    // on project 1. Added later, with higher ids: earlier dates.
    f.addExpense("VenExps", 1, 1, QDate(2008, 12, 1), 1, 5.0);
    f.addExpense("Expenses", 1, 1, QDate(2008, 12, 1), 1, 5.0);
    f.addTimeLog(1, 1, QDate(2008, 12, 17), 1.0, 75.0, 2);
    f.addTimeLog(1, 1, QDate(2008, 12, 16), 1.0, 75.0, 1);
    // Task 77 matches no task and prints as TASK NOT ASSIGNED.
    f.addTimeLog(1, 3, QDate(2008, 12, 10), 1.0, 80.0, 77);
    f.addTimeLog(1, 0, QDate(2008, 12, 19), 1.0, 90.0, 1);
    auto dm = f.newDM();
    // The second argument is false here, so every unbilled line of client 1 is listed, ticked or
    // not.
    dm->BuildWorkDetail(1, false, QDate(), byTask);
    QStringList got;
    for (const db::Row &w : dm->WorkDtlMem)
        got << QStringLiteral("%1|%2|%3|%4")
                   .arg(w.text("JobName"))
                   .arg(w.integer("TypeRecord"))
                   .arg(w.date("LogDate").toString("MMM dd"), w.text("TaskDescr"));
    QCOMPARE(got, rows);
    QCOMPARE(dm->WorkDtlMem.at(0).integer("JobNoJobFlag"), 0);
    QCOMPARE(dm->WorkDtlMem.at(0).text("Initials"), QString("DKW"));
    // The eighth row is a vendor expense, which carries no employee initials.
    QCOMPARE(dm->WorkDtlMem.at(7).text("Initials"), QString());
}

void TestInvoiceSelection::workDetailOfTickedProjectsOnlyIsWhatGetsPosted()
{
    InvoiceFixture f;
    const int noJob = f.addTimeLog(1, 0, QDate(2008, 12, 19), 1.0, 90.0);
    const int project3 = f.addTimeLog(1, 3, QDate(2008, 12, 19), 2.0, 80.0, 1, 5.0);
    const int expense3 = f.addExpense("Expenses", 1, 3, QDate(2008, 12, 19), 1, 20.0);
    auto dm = f.newDM();
    dm->BuildSelectionList(1, QDate());
    for (int i = 0; i < dm->SelInvMem.count(); ++i)
        dm->SelInvMem.setValue(i, "Selected", dm->SelInvMem.at(i).integer("JobId") == 3);
    dm->NewInvoiceHeader();
    dm->InvHdrMem.setValue("CltId", 1);
    dm->InvHdrMem.setValue("InvDate", QDate(2009, 1, 5));
    // With true, only ticked rows feed the work detail and the header totals. Those are 2 h × 80 =
    // 160.00 time, 8.00 tax and 20.00 expense. InvAmt 180.00 leaves the tax out.
    dm->BuildWorkDetail(1, true, QDate(), false);
    QCOMPARE(dm->WorkDtlMem.count(), 2);
    QCOMPARE(dm->InvHdrMem.money("AmtBilled"), f.money("160.00"));
    QCOMPARE(dm->InvHdrMem.money("TaxAmtBilled"), f.money("8.00"));
    QCOMPARE(dm->InvHdrMem.money("ExpAmtBilled"), f.money("20.00"));
    QCOMPARE(dm->InvHdrMem.money("InvAmt"), f.money("180.00"));
    QCOMPARE(dm->InvHdrMem.real("NoHoursBilled"), 2.0);

    const int invId = dm->PostInvoice(20);
    QCOMPARE(f.db().scalar("SELECT TypeInvoice FROM Invoices WHERE ID = ?", {invId}).toInt(), 21);
    // The stored balance adds the tax: 180.00 + 8.00 = 188.00.
    QCOMPARE(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = ?", {invId}).toLongLong(), f.money("188.00").raw());
    const RecordSet billed = f.db().query("SELECT ID FROM TimeLog WHERE InvID = ? ORDER BY ID", {invId});
    QCOMPARE(billed.size(), 1);
    QCOMPARE(billed[0].integer("ID"), project3);
    QCOMPARE(f.db().scalar("SELECT InvID FROM Expenses WHERE ID = ?", {expense3}).toInt(), invId);
    for (int id : {32, 33, noJob})
        QVERIFY(!f.db().queryOne("SELECT Billed FROM TimeLog WHERE ID = ?", {id})->flag("Billed"));
}

void TestInvoiceSelection::commentsOfProjectsThatHaveOne()
{
    InvoiceFixture f;
    f.db().exec("UPDATE Jobs SET InvComments = 'Reorder module delivered.' WHERE ID = 1");
    // Project 3's empty comment gives no row, so only project 1 is expected below.
    f.db().exec("UPDATE Jobs SET InvComments = '' WHERE ID = 3");
    f.addTimeLog(1, 3, QDate(2008, 12, 19), 1.0, 80.0);
    f.addExpense("VenExps", 1, 1, QDate(2008, 12, 19), 1, 5.0);
    auto dm = f.newDM();
    dm->BuildJobComments();
    QCOMPARE(dm->InvCmtsMem.count(), 0); // no work detail yet
    // Comments come from the projects present in the work detail, so it must be built first.
    dm->BuildWorkDetail(1, false, QDate(), false);
    dm->BuildJobComments();
    QCOMPARE(dm->InvCmtsMem.count(), 1);
    const Record c = dm->InvCmtsMem.at(0).toRecord();
    QCOMPARE(c.integer("JobId"), 1);
    QVERIFY(c.flag("Selected"));
    QCOMPARE(c.text("Comments"), QString("Reorder module delivered."));
    QCOMPARE(c.text("OrgComments"), QString("Reorder module delivered."));
}

QTEST_GUILESS_MAIN(TestInvoiceSelection)
#include "tst_invoiceselection.moc"
