/*
 * Runs a payment posting in a child process, stops it at a chosen step, kills it, then reopens the
 * company file and checks that receivables are either untouched or carry the whole payment. The
 * child reports "midway" with childSay once the debug hook reaches the chosen occurrence of the
 * chosen log line, and then calls childHear. The parent waits for that line before killing it, so
 * the kill always lands at the named step. Each data row names the step, which occurrence of it to
 * stop at, and whether the commit has already run by then.
 */
#include "TestEngine.h"
#include "ChildProcess.h"
#include "InvoiceFixture.h"

#include "app/DataFiles.h"
#include "billing/ArTransDM.h"
#include "platform/db/FolderDatabase.h"

#include <QtTest>

// A client payment posted by another process that dies half-way: the
// company file holds all of the payment or none of it.
namespace {

// "post <folder> <step> <n>": posts check 6100 of Harbor Lumber (1,000.00:
// 819.65 on 5009, the rest on account) and, on reaching the n-th time the
// posting logs <step>, says "midway" and waits for a word from the parent;
// says "posted" after it and waits to be ended.
int childMain(const QStringList &args)
{
    db::FolderDatabase company(datafiles::companyDataFileName());
    company.openFolder(args.value(1));
    BillingContext ctx = BillingContext::fromCompany(company.db());
    const QString pauseAt = args.value(2);
    int left = args.value(3).toInt();
    // The countdown only runs on matching lines, because the `&&` skips `--left` otherwise. With
    // occurrence 2 of "A/R Acty Append", the first append (5009 paid off) passes and the second
    // (cash on account) pauses.
    ctx.debugLine = [&](const QString &line) {
        if (line == pauseAt && --left == 0) {
            childSay("midway");
            childHear();
        }
    };
    TArTransDM dm(company, ctx);
    dm.NewPayment(QDate(2009, 1, 20));
    dm.CashHdrMem.setValue("BankID", 1);
    dm.CashHdrMem.setValue("CltID", 1);
    dm.CashHdrMem.setValue("CheckNo", "6100");
    Money check;
    Money::fromDecimalText(QStringLiteral("1000.00"), &check);
    dm.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(check));
    dm.LoadOpenItems(1, 1);
    // Pays the first open item in full by copying its Balance into CashAmt, so 180.35 of the check
    // is left for AddCashOnAccount.
    dm.SetDetailAmount(0, "CashAmt", dm.CashDtlMem.at(0).money("Balance"));
    dm.AddCashOnAccount();
    dm.PostPayment();
    childSay("posted");
    // Loops until childHear returns an empty string, so after "posted" the child stays alive for
    // the parent to kill.
    while (!childHear().isEmpty()) {
    }
    return 0;
}

} // namespace

class TestPaymentPostingProcesses : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void killedPosterLeavesNoneOrAll_data();
    void killedPosterLeavesNoneOrAll();
};

void TestPaymentPostingProcesses::killedPosterLeavesNoneOrAll_data()
{
    QTest::addColumn<QString>("step");
    QTest::addColumn<int>("occurrence");
    QTest::addColumn<bool>("committed");
    QTest::newRow("killed with the payment row written") << "A/R Payment Posted" << 1 << false;
    QTest::newRow("killed with 5009 paid off") << "A/R Acty Append" << 1 << false;
    QTest::newRow("killed at the cash on account") << "A/R Acty Append" << 2 << false;
    QTest::newRow("killed after the commit") << "Commit" << 1 << true;
}

void TestPaymentPostingProcesses::killedPosterLeavesNoneOrAll()
{
    QFETCH(QString, step);
    QFETCH(int, occurrence);
    QFETCH(bool, committed);
    InvoiceFixture f;
    // Snapshot taken before the child starts; the uncommitted rows must match it exactly
    // afterwards.
    const QVector<RecordSet> before = f.dumpReceivables();

    ChildProcess child;
    QVERIFY(child.start({"post", f.company.folder(), step, QString::number(occurrence)}));
    // On failure the child's output is printed, which shows how far the posting got.
    QVERIFY2(child.waitForLine("midway"), qPrintable(child.output()));
    child.kill();
    child.waitForExit();

    // Closing and reopening the folder makes the checks below go through a fresh open made after
    // the kill.
    f.company.companyDatabase().close();
    f.company.companyDatabase().openFolder(f.company.folder());
    QCOMPARE(testengine::integrityCheck(f.db()), QString("ok"));
    if (!committed) {
        // An empty result means no receivables difference from the snapshot, i.e. none of the
        // payment survived.
        QCOMPARE(f.receivablesChangedFrom(before), QString());
        return;
    }
    const Record pymt = *f.db().queryOne("SELECT * FROM ArPymt WHERE CheckNo = '6100'");
    QCOMPARE(pymt.money("Amt"), f.money("1000.00"));
    // The invoice with ID 3 must be paid down to zero and have no ArOpen row left.
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = 3")), Money());
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArOpen WHERE ID = 3").toInt(), 0);
    // The unapplied part stays open against the payment as a credit: 1000.00 − 819.65 = 180.35,
    // stored as −180.35.
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM ArOpen WHERE ArPaymentID = ?", {pymt.id("ID")})),
             f.money("-180.35"));
    // One activity row per append (invoice payment and cash on account), together adding up to the
    // full check.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArActy WHERE ArPaymentID = ?", {pymt.id("ID")}).toInt(), 2);
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT sum(CashAmt) FROM ArActy WHERE ArPaymentID = ?", {pymt.id("ID")})),
             f.money("1000.00"));
}

KORVEL_TEST_MAIN_WITH_CHILD(TestPaymentPostingProcesses, childMain)
#include "tst_paymentpostingprocesses.moc"
