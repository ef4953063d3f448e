/*
 * Runs the posting code in separate child processes through ChildProcess, which re-enters
 * childMain, and checks the shared company database from the parent once they stop. Parent and
 * child keep in step by exchanging text lines: the child says a word with childSay, the parent
 * waits for it with waitForLine, and the parent's send is read by childHear. The first test kills
 * a poster either while it is updating a line or after its commit, then expects the database to
 * hold either none of the invoice or all of it. The second lets two posters bill client 2's lines
 * against each other. It then checks that each line ended on exactly one invoice and that invoice
 * numbers are distinct and match the NextNums counter.
 */
#include "TestEngine.h"
#include "ChildProcess.h"
#include "InvoiceFixture.h"

#include "app/DataFiles.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"

#include <QtTest>

// Posting seen from other processes: a poster killed half-way, and two
// posters working on one client's lines at once.
namespace {

// Both children date their invoice with this. The killed-poster test counts ArActy rows with this
// TransDate to find any trace of a half-done post.
const QDate kInvDate(2009, 1, 5);

// InvHdrMem must carry the client and date before posting. In the race, each call loads the
// client's unbilled lines again, so a round only sees what the other process has not yet billed.
void startInvoice(TInvoiceDM &dm, int cltId)
{
    dm.NewInvoiceHeader();
    dm.InvHdrMem.setValue("CltId", cltId);
    dm.InvHdrMem.setValue("InvDate", kInvDate);
    dm.LoadUnbilledTimeLogs(cltId, 0, QDate(), false);
    dm.LoadUnbilledExpenses(cltId, 0, QDate());
}

// "post <folder> <lineId>": posts client 2's invoice and, on reaching the
// update of that line, says "midway" and waits for a word from the parent
// before going on; says "posted" after the commit and waits to be ended.
// "race <folder>": says "ready", waits for "go", then posts the first two
// unbilled lines of client 2 again and again until none is left, and says
// "posted <n> refused <n>" and "done".
int childMain(const QStringList &args)
{
    db::FolderDatabase company(datafiles::companyDataFileName());
    company.openFolder(args.value(1));
    BillingContext ctx = BillingContext::fromCompany(company.db());
    if (args.value(0) == QLatin1String("post")) {
        // The parent passes "23", so the child stops when the debug line reads "Updating: 23".
        const QString pauseAt = QStringLiteral("Updating: ") + args.value(2);
        // childHear blocks here, inside PostInvoice. The parent can therefore kill the process
        // while the post is half done, or send a line to let it go on.
        ctx.debugLine = [&](const QString &line) {
            if (line == pauseAt) {
                childSay("midway");
                childHear();
            }
        };
        TInvoiceDM dm(company, ctx);
        startInvoice(dm, 2);
        dm.PostInvoice(1);
        childSay("posted");
        // Keeps reading until input ends, so the process is still alive after "posted" and the
        // parent's kill comes after the commit.
        while (!childHear().isEmpty()) {
        }
        return 0;
    }
    if (args.value(0) == QLatin1String("race")) {
        TInvoiceDM dm(company, ctx);
        childSay("ready");
        childHear();
        int posted = 0;
        int refused = 0;
        // The 500-round cap stops the loop even if lines never run out.
        for (int round = 0; round < 500; ++round) {
            startInvoice(dm, 2);
            if (dm.InvTimeLogMem.isEmpty())
                break;
            // Leaves only the first two loaded lines ticked, so the two processes keep reaching
            // for the same few lines.
            for (int i = 2; i < dm.InvTimeLogMem.count(); ++i)
                dm.InvTimeLogMem.setValue(i, "Selected", false);
            // A refused post is counted rather than fatal; the parent judges the outcome from the
            // database alone.
            try {
                dm.PostInvoice(1);
                ++posted;
            } catch (const AppError &) {
                ++refused;
            }
        }
        childSay(QStringLiteral("posted %1 refused %2").arg(posted).arg(refused).toLatin1().constData());
        childSay("done");
        return 0;
    }
    // An unknown command ends the child with exit code 2.
    return 2;
}

} // namespace

class TestInvoicePostingProcesses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void killedPosterLeavesNoneOrAll_data();
    void killedPosterLeavesNoneOrAll();
    void twoPostersGetDistinctNumbersAndBillEachLineOnce();
};

void TestInvoicePostingProcesses::killedPosterLeavesNoneOrAll_data()
{
    QTest::addColumn<bool>("letFinish");
    QTest::newRow("killed at the third line") << false;
    QTest::newRow("killed after the commit") << true;
}

void TestInvoicePostingProcesses::killedPosterLeavesNoneOrAll()
{
    QFETCH(bool, letFinish);
    InvoiceFixture f;
    // Snapshots taken before the child runs, for the "killed at the third line" case to compare
    // against.
    const RecordSet timeLogs = f.dump("TimeLog");
    const int invoices = f.db().scalar("SELECT count(*) FROM Invoices").toInt();

    ChildProcess child;
    QVERIFY(child.start({"post", f.company.folder(), "23"}));
    QVERIFY2(child.waitForLine("midway"), qPrintable(child.output()));
    if (letFinish) {
        child.send("go on");
        QVERIFY2(child.waitForLine("posted"), qPrintable(child.output()));
    }
    child.kill();
    child.waitForExit();

    // The folder is reopened after the child has died, so the checks below run on a new
    // connection.
    f.company.companyDatabase().close();
    f.company.companyDatabase().openFolder(f.company.folder());
    QCOMPARE(testengine::integrityCheck(f.db()), QString("ok"));
    if (!letFinish) {
        QCOMPARE(f.dump("TimeLog"), timeLogs);
        // After the kill no invoice number may be used up: the counter stays 5010 and no invoice
        // or ArActy row is added.
        QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5010);
        QCOMPARE(f.db().scalar("SELECT count(*) FROM Invoices").toInt(), invoices);
        QCOMPARE(f.db().scalar("SELECT count(*) FROM ArActy WHERE TransDate = '2009-01-05'").toInt(), 0);
        return;
    }
    // After a finished post, the invoice takes number 5011 and the counter moves to 5011. Its
    // 925.00 balance is client 2's whole unbilled total.
    const Record inv = *f.db().queryOne("SELECT * FROM Invoices WHERE InvNo = 5011");
    QCOMPARE(inv.money("Balance"), f.money("925.00"));
    QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5011);
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArOpen WHERE ApplyToID = ? AND ApplyToType = 1", {inv.id("ID")}).toInt(), 1);
    QCOMPARE(f.db().scalar("SELECT count(*) FROM TimeLog WHERE CltID = 2 AND InvID = ?", {inv.id("ID")}).toInt(), 4);
}

void TestInvoicePostingProcesses::twoPostersGetDistinctNumbersAndBillEachLineOnce()
{
    InvoiceFixture f;
    // Adds 40 lines for client 2 with dates over 20 days, 1 to 4 hours and rates 100 to 139,
    // giving the race plenty of rounds.
    for (int i = 0; i < 40; ++i)
        f.addTimeLog(2, 6, QDate(2008, 12, 1).addDays(i % 20), 1.0 + i % 4, 100.0 + i);
    const int lines = f.db().scalar("SELECT count(*) FROM TimeLog WHERE CltID = 2").toInt();
    // Invoices with an ID from here on are the ones the two children made.
    const int firstNewInvoice = f.db().scalar("SELECT max(ID) FROM Invoices").toInt() + 1;

    ChildProcess a, b;
    QVERIFY(a.start({"race", f.company.folder()}));
    QVERIFY(b.start({"race", f.company.folder()}));
    QVERIFY2(a.waitForLine("ready"), qPrintable(a.output()));
    QVERIFY2(b.waitForLine("ready"), qPrintable(b.output()));
    a.send("go");
    b.send("go");
    QVERIFY2(a.waitForLine("done"), qPrintable(a.output()));
    QVERIFY2(b.waitForLine("done"), qPrintable(b.output()));
    QVERIFY(a.waitForExit());
    QVERIFY(b.waitForExit());
    qInfo("%s; %s", qPrintable(a.output()), qPrintable(b.output()));

    // Every line billed, each on an invoice whose amount is exactly its lines.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM TimeLog WHERE CltID = 2 AND Billed = 1").toInt(), lines);
    const RecordSet invs = f.db().query("SELECT ID, InvNo, TimeLogAmt, Balance FROM Invoices WHERE ID >= ? ORDER BY InvNo",
                                        {firstNewInvoice});
    QVERIFY(!invs.isEmpty());
    QSet<qint64> numbers;
    int billedLines = 0;
    for (const Record &inv : invs) {
        numbers.insert(inv.integer("InvNo"));
        const Record sum = *f.db().queryOne("SELECT count(*) AS N, coalesce(sum(AmtBilled), 0) AS Amt FROM TimeLog WHERE InvID = ?",
                                            {inv.id("ID")});
        QVERIFY(sum.integer("N") > 0);
        // The sum of AmtBilled is compared against the raw integer of the money value, so both are
        // read in the same stored unit.
        QCOMPARE(sum.integer("Amt"), inv.money("TimeLogAmt").raw());
        QCOMPARE(f.db().scalar("SELECT Balance FROM ArOpen WHERE ApplyToID = ? AND ApplyToType = 1", {inv.id("ID")})
                     .toLongLong(),
                 inv.money("Balance").raw());
        billedLines += int(sum.integer("N"));
    }
    QCOMPARE(billedLines, lines);
    QCOMPARE(numbers.size(), invs.size());
    QCOMPARE(*numbers.constBegin() >= 5011, true);
    // With n new invoices, both the counter and the highest InvNo must be 5010 + n, so numbers run
    // 5011..5010+n with no gap.
    QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5010 + int(invs.size()));
    QCOMPARE(f.db().scalar("SELECT max(InvNo) FROM Invoices").toInt(), 5010 + int(invs.size()));
}

KORVEL_TEST_MAIN_WITH_CHILD(TestInvoicePostingProcesses, childMain)
#include "tst_invoicepostingprocesses.moc"
