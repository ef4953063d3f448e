/*
 * Tests for posting an invoice and for what posting writes: the invoice number, the invoice row,
 * its open item and activity, and the billed copy of each selected time log and expense line. Each
 * test builds a fresh InvoiceFixture on the sample company, loads client lines through
 * startInvoice, adjusts selections or fields in memory, then calls PostInvoice with an invoice
 * type and checks the tables. Failure cases snapshot tables with dump before posting and compare
 * afterwards, so a refused or failed posting must leave every row exactly as it was. Several tests
 * open a second FolderDatabase on the same company folder to act as another program writing
 * between postings.
 */
#include "TestEngine.h"
#include "InvoiceFixture.h"
#include "RegionTyping.h"

#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/schema/CompanySchema.h"
#include "billing/ArTransDM.h"
#include "billing/InvTransDM.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"
#include "platform/db/RowUpdates.h"

#include <QtTest>

#include <sqlite3.h>

#include <limits>

// Client 2 of the sample company has four unbilled time logs on project 6:
// ids 4, 12, 23 and 28, 925.00 together.
class TestInvoicePosting : public QObject
{
    Q_OBJECT
private slots:
    // Every test needs the test server or database the macro checks for, so the whole case is
    // skipped without it.
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void postsNumberInvoiceReceivablesAndLines();
    void postingAfterAnotherStillRefusesPastTheLimit_data();
    void postingAfterAnotherStillRefusesPastTheLimit();
    void voidNearTheLimit_data();
    void voidNearTheLimit();
    void commitRightAfterAPostingIsCounted();
    void keptSumsFollowEveryWriter();
    void invoiceTakesClientCurrency_data();
    void invoiceTakesClientCurrency();
    void numbersFollowLastNumberUsed_data();
    void numbersFollowLastNumberUsed();
    void storedTypeFollowsTimeTax_data();
    void storedTypeFollowsTimeTax();
    void openItemFollowsPostedTotal_data();
    void openItemFollowsPostedTotal();
    void projectCommentsOnlyForMultiProjectInvoices_data();
    void projectCommentsOnlyForMultiProjectInvoices();
    void closesInvoicedProjectsWhenAsked();
    void headerAmountsKeptForType9();
    void failureAtThirdLineLeavesEverythingAsBefore();
    void lineBilledMeanwhileStopsThePosting();
    void linesOverSeveralStatements_data();
    void linesOverSeveralStatements();
    void numberPastTheHighestStopsThePosting_data();
    void numberPastTheHighestStopsThePosting();
    void nothingSelectedPostsNothing_data();
    void nothingSelectedPostsNothing();
    void postsOnTheOpenCompanyIntoTheDebugLog();
};

namespace {
// One posting date shared by every invoice, void and payment here; the billed lines' DateBilled
// and the open items' TransDate are compared against it.
const QDate kInvDate(2009, 1, 5);

// Sets the header fields every posting needs, then loads the client's unbilled time logs and
// expenses into the DM's memory tables; these loaded lines start out ticked, as the tests untick
// them to leave lines off. The tests pass jobId 0 when invoicing the whole client and a project id
// when invoicing one project.
void startInvoice(TInvoiceDM &dm, int cltId, int jobId = 0)
{
    dm.NewInvoiceHeader();
    dm.InvHdrMem.setValue("CltId", cltId);
    dm.InvHdrMem.setValue("JobId", jobId);
    dm.InvHdrMem.setValue("InvDate", kInvDate);
    dm.InvHdrMem.setValue("InvComments", QStringLiteral("Thank you."));
    dm.InvHdrMem.setValue("InvoiceTermsPhrase1", QStringLiteral("Net 30"));
    dm.LoadUnbilledTimeLogs(cltId, jobId, QDate(), false);
    dm.LoadUnbilledExpenses(cltId, jobId, QDate());
}

// Returns the memory-table row index of the line with this ID, so a test can address a line by its
// time log id rather than its position in invoice order.
int rowOf(const db::MemTable &t, int id)
{
    return t.find({db::SortKey{QStringLiteral("ID")}}, {id});
}
} // namespace

void TestInvoicePosting::postingAfterAnotherStillRefusesPastTheLimit_data()
{
    // Chooses which connection writes the large amount: the second FolderDatabase opened on the
    // same folder, or the fixture's own connection that also posts.
    QTest::addColumn<bool>("otherProgram"); // else this program's own connection
    QTest::addColumn<bool>("voidFirst");
    QTest::addColumn<bool>("rebuilt"); // the open items' table made anew first
    QTest::newRow("another program's amount") << true << false << false;
    QTest::newRow("this program's amount") << false << false << false;
    QTest::newRow("another program's amount, after a void") << true << true << false;
    QTest::newRow("another program's amount, the open items made anew") << true << false << true;
}

// What the file keeps of the company's totals spares a posting reading them
// all, but an amount of 900 trillion written meanwhile, by another program
// or by this one, after a void or after the open items' table was made
// anew, is still counted: a posting of 30 trillion more is refused and
// writes nothing.
void TestInvoicePosting::postingAfterAnotherStillRefusesPastTheLimit()
{
    // Each row ends the same way: the second posting must be refused, so only how the large amount
    // got into the file varies.
    QFETCH(bool, otherProgram);
    QFETCH(bool, voidFirst);
    QFETCH(bool, rebuilt);
    InvoiceFixture f;
    // Makes time log 32 bill 30 trillion; raw money here carries four decimals, so
    // 300000000000000000 raw is 30 trillion, with 1 hour at a rate of 30 trillion.
    f.db().exec("UPDATE TimeLog SET BillingAmt = 300000000000000000, NoHours = 1, BillingRate = 30000000000000 "
                "WHERE ID = 32");
    auto dm = f.newDM();
    startInvoice(*dm, 2, 6);
    // This first posting bills client 2's project 6 lines and stores what the file keeps of the
    // totals, so the later write has something to go out of date against.
    const int first = dm->PostInvoice(3);
    QVERIFY(first > 0);
    // The void is posted with the same number the first invoice got, through a separate
    // TInvTransDM on the company database.
    if (voidFirst)
        TInvTransDM(f.company.companyDatabase()).VoidInvoice(first, dm->postedInvoiceNo(), kInvDate);

    // A second connection to the same company data file, standing for another program.
    db::FolderDatabase other(datafiles::companyDataFileName());
    other.openFolder(f.company.folder());
    if (rebuilt) {
        // As an older program's table maintenance makes a table anew (what
        // the file kept of it goes with it), one item in it.
        other.db().replaceTable(companySchema().require("ArOpen"));
        // The new table is empty after replaceTable, so one row is inserted for the following
        // UPDATE to find by MIN(ID).
        other.db().exec("INSERT INTO ArOpen (CltID, Amt, Balance) VALUES (1, 0, 0)");
    }
    (otherProgram ? other.db() : f.db())
        .exec("UPDATE ArOpen SET Amt = 9000000000000000000 WHERE ID = (SELECT MIN(ID) FROM ArOpen)");
    // Snapshot taken after the large write, so the comparison below proves the refused posting
    // added nothing of its own.
    const RecordSet before[] = {f.dump("Invoices"), f.dump("ArOpen"), f.dump("ArActy"), f.dump("TimeLog")};
    startInvoice(*dm, 1, 1);
    // Client 1's invoice for project 1 would add 30 trillion to the 900 trillion written: 930
    // trillion passes the largest raw qint64 amount of about 922.3 trillion, so PostInvoice must
    // throw RefusedError before writing.
    try {
        dm->PostInvoice(3);
        QFAIL("posted");
    } catch (const RefusedError &e) {
        QVERIFY2(e.message().contains("Its amounts are too large"), qPrintable(e.message()));
    }
    const char *tables[] = {"Invoices", "ArOpen", "ArActy", "TimeLog"};
    // Table by table, so a failure names the table whose rows changed.
    for (int i = 0; i < 4; ++i)
        QVERIFY2(f.dump(tables[i]) == before[i], tables[i]);
}

void TestInvoicePosting::voidNearTheLimit_data()
{
    QTest::addColumn<QString>("recorded"); // before the invoice is posted
    QTest::addColumn<bool>("voided");
    // An empty string means no statement is run before the invoice is posted.
    QTest::newRow("nothing large recorded") << QString() << true;
    QTest::newRow("a credit of 500 trillion recorded")
        << "UPDATE ArActy SET Amt = -5000000000000000000 WHERE ID = (SELECT MIN(ID) FROM ArActy)" << false;
}

// An invoice of 461.2 trillion, half the largest amount and a little more,
// then its void: the activity holds the invoice and its credit, and a total
// of it holds either or both, never twice the invoice. The void goes
// through, and a small invoice and a payment after it post. A void whose
// credit, beside a credit already recorded, no total could hold is refused
// in words and writes nothing; the small invoice and the payment post all
// the same.
void TestInvoicePosting::voidNearTheLimit()
{
    // recorded is an SQL statement run on the fixture before posting; voided says whether the void
    // is expected to go through.
    QFETCH(QString, recorded);
    QFETCH(bool, voided);
    InvoiceFixture f;
    if (!recorded.isEmpty())
        f.db().exec(recorded);
    // Time log 32 bills 461.2 trillion (4612000000000000000 raw at four decimals), just over half
    // the largest raw amount, so the invoice plus its own credit fit in separate totals but twice
    // the invoice would not.
    f.db().exec("UPDATE TimeLog SET BillingAmt = 4612000000000000000, NoHours = 1, BillingRate = 461200000000000 "
                "WHERE ID = 32");
    auto dm = f.newDM();
    startInvoice(*dm, 1, 1);
    // The large invoice itself must post: one amount of 461.2 trillion is still within the limit.
    const int large = dm->PostInvoice(3);
    QVERIFY(large > 0);
    const RecordSet before[] = {f.dump("Invoices"), f.dump("ArOpen"), f.dump("ArActy"), f.dump("TimeLog")};
    try {
        // With a 500 trillion credit already recorded, the void's credit of 461.2 trillion would
        // bring credits to 961.2 trillion, past the limit, so this row expects RefusedError.
        TInvTransDM(f.company.companyDatabase()).VoidInvoice(large, dm->postedInvoiceNo(), kInvDate);
        QVERIFY2(voided, "voided");
        QVERIFY(f.db().queryOne("SELECT Voided FROM Invoices WHERE ID = ?", {large})->flag("Voided"));
    } catch (const RefusedError &e) {
        QVERIFY2(!voided, qPrintable(e.message()));
        // The refusal message is the generic void prefix followed by TInvTransDM's own wording,
        // joined by a single newline.
        QCOMPARE(e.message(), "An error occurred Voiding Invoice.\n" + TInvTransDM::voidTooLargeMessage());
        const char *tables[] = {"Invoices", "ArOpen", "ArActy", "TimeLog"};
        for (int i = 0; i < 4; ++i)
            QVERIFY2(f.dump(tables[i]) == before[i], tables[i]);
    }

    // Reuses the same DM after the large invoice: client 2's four lines still post at 925.00
    // whether or not the void was refused.
    startInvoice(*dm, 2, 6);
    const int small = dm->PostInvoice(3);
    QVERIFY(small > 0);
    QCOMPARE(f.db().queryOne("SELECT Balance FROM Invoices WHERE ID = ?", {small})->money("Balance"),
             f.money("925.00"));
    // The payment takes its billing context from the company's own connection, like the DMs
    // created by the fixture.
    TArTransDM payments(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    payments.NewPayment(kInvDate);
    payments.CashHdrMem.setValue("BankID", 1);
    payments.CashHdrMem.setValue("CltID", 2);
    payments.CashHdrMem.setValue("CheckNo", "3301");
    payments.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("925.00")));
    // Client 2 has only the small invoice open, so exactly one detail row loads for the payment to
    // apply against.
    payments.LoadOpenItems(2, 1);
    QCOMPARE(payments.CashDtlMem.count(), 1);
    // Applying the full 925.00 check to that one detail must take the invoice's balance to zero.
    payments.SetDetailAmount(0, "CashAmt", f.money("925.00"));
    QVERIFY(payments.PostPayment() > 0);
    QCOMPARE(f.db().queryOne("SELECT Balance FROM Invoices WHERE ID = ?", {small})->money("Balance"), Money());
}

namespace {
// Runs `then` once, right after the next commit of a SQLite connection,
// with its write lock given up (SQLite's hook for what follows a commit).
struct AfterNextCommit
{
    // Connection whose commits are watched; null on a server, where no hook is installed and then
    // never runs.
    sqlite3 *handle;
    // Called at most once; emptied when it runs so later commits do nothing.
    std::function<void()> then;
    // Registers committed as the WAL hook, passing this object as the hook's user data, so the
    // object must outlive the commits it watches.
    explicit AfterNextCommit(sqlite3 *h, std::function<void()> f) : handle(h), then(std::move(f))
    {
        if (handle)
            sqlite3_wal_hook(handle, &AfterNextCommit::committed, this);
    }
    // sqlite3_wal_autocheckpoint itself installs a WAL hook, so this both restores automatic
    // checkpoints at 1000 pages and removes the hook that points at this object.
    ~AfterNextCommit()
    {
        if (handle)
            sqlite3_wal_autocheckpoint(handle, 1000);
    }
    // SQLite calls this after each commit in WAL mode, once the write lock is released, which lets
    // another connection write at that moment.
    static int committed(void *self, sqlite3 *, const char *, int)
    {
        auto *me = static_cast<AfterNextCommit *>(self);
        // std::exchange leaves then empty before calling it, so a commit made inside f, or any
        // later commit, does not run f again.
        if (auto f = std::exchange(me->then, {}))
            f();
        // Returning SQLITE_OK tells SQLite the hook raised no error, so the commit is reported as
        // successful.
        return SQLITE_OK;
    }
};
} // namespace

// Another program writes an amount of 900 trillion right after a posting
// commits, before the posting has marked where the file stands: the next
// posting counts it still, and an invoice of 30 trillion more is refused.
void TestInvoicePosting::commitRightAfterAPostingIsCounted()
{
    // Same 30 trillion line as the other limit test, billed by the second invoice below.
    InvoiceFixture f;
    f.db().exec("UPDATE TimeLog SET BillingAmt = 300000000000000000, NoHours = 1, BillingRate = 30000000000000 "
                "WHERE ID = 32");
    db::FolderDatabase other(datafiles::companyDataFileName());
    other.openFolder(f.company.folder());
    bool written = false;
    // Writes 900 trillion through the second connection into the lowest open item; written records
    // whether it ran inside the hook.
    const auto write = [&] {
        other.db().exec("UPDATE ArOpen SET Amt = 9000000000000000000 WHERE ID = (SELECT MIN(ID) FROM ArOpen)");
        written = true;
    };
    auto dm = f.newDM();
    startInvoice(*dm, 2, 6);
    {
        // The hook fires when the posting's transaction commits, so the other program's write
        // lands between that commit and anything the posting does afterwards.
        AfterNextCommit after(f.db().sqliteHandle(), write);
        QVERIFY(dm->PostInvoice(3) > 0);
    }
    // A server gives no hook: the write follows the posting.
    if (!written)
        write();
    // Snapshot after the write, so the refusal below must change nothing beyond it.
    const RecordSet before[] = {f.dump("Invoices"), f.dump("ArOpen"), f.dump("ArActy"), f.dump("TimeLog")};
    // 900 trillion already in the file plus 30 trillion from this invoice passes the limit, so the
    // posting must be refused.
    startInvoice(*dm, 1, 1);
    try {
        dm->PostInvoice(3);
        QFAIL("posted");
    } catch (const RefusedError &e) {
        QVERIFY2(e.message().contains("Its amounts are too large"), qPrintable(e.message()));
    }
    const char *tables[] = {"Invoices", "ArOpen", "ArActy", "TimeLog"};
    for (int i = 0; i < 4; ++i)
        QVERIFY2(f.dump(tables[i]) == before[i], tables[i]);
}

// The sums of the company's amounts that a company keeps for the check
// equal what its tables hold after every kind of writer: postings, a void,
// a payment, and another program's rows inserted, changed and deleted by
// hand.
void TestInvoicePosting::keptSumsFollowEveryWriter()
{
    // Four kinds of writer follow: two postings, a void, a payment, then raw SQL from a second
    // connection.
    InvoiceFixture f;
    auto dm = f.newDM();
    startInvoice(*dm, 2, 6);
    // Client 2's invoice is the first posted, so it takes number 5011 after the sample's last
    // number 5010; the void below names that number.
    const int first = dm->PostInvoice(3);
    startInvoice(*dm, 1, 1);
    QVERIFY(dm->PostInvoice(3) > 0);
    TInvTransDM(f.company.companyDatabase()).VoidInvoice(first, 5011, kInvDate);
    // A 100.00 payment against client 1's first open item, as a third writer of amounts.
    TArTransDM payments(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    payments.NewPayment(kInvDate);
    payments.CashHdrMem.setValue("BankID", 1);
    payments.CashHdrMem.setValue("CltID", 1);
    payments.CashHdrMem.setValue("CheckNo", "3302");
    payments.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("100.00")));
    payments.LoadOpenItems(1, 1);
    payments.SetDetailAmount(0, "CashAmt", f.money("100.00"));
    QVERIFY(payments.PostPayment() > 0);
    // Hand edits through another connection: a changed sign with a NULL, a deleted open item, an
    // inserted invoice with a NULL balance.
    db::FolderDatabase other(datafiles::companyDataFileName());
    other.openFolder(f.company.folder());
    // Turns the first activity amount into its negative minus 12345 and sets AdjAmt to NULL, which
    // the sums count as 0.
    other.db().exec("UPDATE ArActy SET Amt = -Amt - 12345, AdjAmt = NULL WHERE ID = (SELECT MIN(ID) FROM ArActy)");
    other.db().exec("DELETE FROM ArOpen WHERE ID = (SELECT MAX(ID) FROM ArOpen)");
    // A negative TimeLogAmt and a positive TaxAmt in one new row, so both Above and Below must
    // move.
    other.db().exec("INSERT INTO Invoices (InvNo, TimeLogAmt, TaxAmt, Balance) VALUES (9999, -500000, 70000, NULL)");
    // InvCmts is not among the summed columns, so this text change must leave the kept sums as
    // they were.
    other.db().exec("UPDATE Invoices SET InvCmts = 'not an amount' WHERE InvNo = 9999");

    // Recomputed here from the tables: above is the total of positive raw amounts, below the total
    // of the magnitudes of negative ones.
    qint64 above = 0, below = 0;
    const struct
    {
        const char *table;
        QStringList columns;
    } tables[] = {{"Invoices", {"TimeLogAmt", "ExpensesAmt", "TaxAmt", "TimeLogTaxAmt", "ExpensesTaxAmt", "InvAmt",
                                "DepositAmt", "Balance"}},
                  {"ArOpen", {"Amt", "Balance"}},
                  {"ArActy", {"Amt", "CashAmt", "DiscAmt", "AdjAmt"}}};
    // Every money column of the three tables, one query per column, reading each value as raw
    // qint64 money.
    for (const auto &t : tables)
        for (const QString &c : t.columns)
            for (const Record &r : f.db().query(QString("SELECT %1 AS A FROM %2").arg(c, t.table))) {
                // NULL counts as 0, matching the NULL written into AdjAmt and Balance above.
                const qint64 v = r.isNull("A") ? 0 : r.money("A").raw();
                (v > 0 ? above : below) += v > 0 ? v : -v;
            }
    // Both sides must be nonzero, or the comparison below could pass on an empty table.
    QVERIFY(above > 0 && below > 0);
    // The company keeps its sums in row 1 of AmountSums; they must equal the recomputed totals
    // exactly.
    const auto kept = f.db().queryOne("SELECT Above, Below FROM AmountSums WHERE ID = 1");
    QVERIFY(kept);
    QCOMPARE(kept->value("Above").toLongLong(), above);
    QCOMPARE(kept->value("Below").toLongLong(), below);
}

// The main posting path: one invoice for client 2's project 6, checked field by field in Invoices,
// ArOpen, ArActy and TimeLog.
void TestInvoicePosting::postsNumberInvoiceReceivablesAndLines()
{
    InvoiceFixture f;
    auto dm = f.newDM();
    startInvoice(*dm, 2, 6);
    // An override on one line: the invoice bills what the line now says.
    dm->SetTimeLogField(rowOf(dm->InvTimeLogMem, 12), "NoHoursBilled", 2.5);
    // Type 3 invoices a single project, so the header keeps JobId 6.
    const int invId = dm->PostInvoice(3);

    // The sample's last used number is 5010, so the posting takes 5011 and stores it as the new
    // last number.
    QCOMPARE(dm->postedInvoiceNo(), 5011);
    QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5011);
    const Record inv = *f.db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {invId});
    QCOMPARE(inv.integer("InvNo"), 5011);
    QCOMPARE(inv.date("InvDate"), kInvDate);
    QCOMPARE(inv.integer("TypeInvoice"), 3);
    QCOMPARE(inv.integer("JobId"), 6);
    QCOMPARE(inv.money("TimeLogAmt"), f.money("975.00"));
    QCOMPARE(inv.money("InvAmt"), f.money("975.00"));
    QCOMPARE(inv.money("TaxAmt"), Money());
    QCOMPARE(inv.money("Balance"), inv.money("InvAmt") + inv.money("TaxAmt"));
    QCOMPARE(inv.text("InvCmts"), QString("Thank you."));
    QCOMPARE(inv.text("InvoiceTermsPhrase1"), QString("Net 30"));
    // No due date is given in the header, so DueDate is stored as the zero date.
    QCOMPARE(inv.date("DueDate"), db::zeroDate());
    QCOMPARE(inv.integer("CurrencyId"), 1);
    QCOMPARE(inv.real("ExchangeRate"), 1.0);
    QVERIFY(!inv.flag("Voided"));

    // ApplyToType 1 marks items applied to an invoice; a posted invoice with a nonzero balance
    // gets exactly one open item.
    const RecordSet open = f.db().query("SELECT * FROM ArOpen WHERE ApplyToID = ? AND ApplyToType = 1", {invId});
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].money("Amt"), inv.money("Balance"));
    QCOMPARE(open[0].money("Balance"), inv.money("Balance"));
    // The invoice number appears as six digits with leading zeros in both DocNo and ApplyToNo.
    QCOMPARE(open[0].text("DocNo"), QString("005011"));
    QCOMPARE(open[0].text("ApplyToNo"), QString("005011"));
    QCOMPARE(open[0].integer("TypeTrans"), 1);
    QCOMPARE(open[0].date("TransDate"), kInvDate);
    const RecordSet acty = f.db().query("SELECT * FROM ArActy WHERE ApplyToID = ? AND ApplyToType = 1", {invId});
    QCOMPARE(acty.size(), 1);
    QCOMPARE(acty[0].money("Amt"), inv.money("Balance"));
    QCOMPARE(acty[0].integer("TypeTrans"), 1);

    // All four of client 2's time logs are on project 6, so every one is billed to this invoice.
    const RecordSet lines = f.db().query("SELECT * FROM TimeLog WHERE CltID = 2 ORDER BY ID");
    QCOMPARE(lines.size(), 4);
    for (const Record &l : lines) {
        QVERIFY(l.flag("Billed"));
        QCOMPARE(l.integer("InvID"), invId);
        QCOMPARE(l.date("DateBilled"), kInvDate);
        QCOMPARE(l.integer("BillingCurrencyId"), 1);
        QCOMPARE(l.real("BillingExchangeRate"), 1.0);
        QCOMPARE(l.money("AmtBilled"), RoundCurrency(Money::fromDouble(l.real("NoHoursBilled") * 100.0)));
    }
    // The override reaches the billed copy; the hours worked stay as entered.
    const Record overridden = lines[1];
    QCOMPARE(overridden.integer("ID"), 12);
    QCOMPARE(overridden.real("NoHoursBilled"), 2.5);
    QCOMPARE(overridden.real("NoHours"), 2.0);
    QCOMPARE(overridden.money("AmtBilled"), f.money("250.00"));
}

// Each row gives the multi-currency setting, the client's currency, and the rate and balance the
// invoice must then carry.
void TestInvoicePosting::invoiceTakesClientCurrency_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("clientCurrency");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("balance");
    // Lines in the base currency (1.0) for a client billed in currency 3
    // (0.8): 925.00 becomes 1156.25 on the invoice.
    QTest::newRow("multi-currency") << true << 3 << 0.8 << "1156.25";
    // With multi-currency off the client's currency id is still stored, but the rate stays 1.0.
    QTest::newRow("multi-currency off") << false << 3 << 0.8 << "925.00";
    // Currency 9 is not in the Currency table, so the rate falls back to 1.0.
    QTest::newRow("currency not in the table") << false << 9 << 1.0 << "925.00";
}

// Checks that currency id and rate reach the invoice, its open item and each billed line, and
// appear in the debug lines.
void TestInvoicePosting::invoiceTakesClientCurrency()
{
    QFETCH(bool, multi);
    QFETCH(int, clientCurrency);
    QFETCH(double, rate);
    QFETCH(QString, balance);
    InvoiceFixture f;
    // Adds currency 3 at rate 0.8 for the rows that point the client at it.
    f.db().exec("INSERT INTO Currency (ID, Descr, Symbol, ExchangeRate, BaseCurrencyFlag) VALUES (3, 'Euro', 'EUR', 0.8, 0)");
    f.db().exec("UPDATE Defaults SET MultiCurrencyFlag = ?", {multi});
    f.db().exec("UPDATE Clients SET DefaultCurrencyId = ? WHERE ID = 2", {clientCurrency});
    auto dm = f.newDM();
    QStringList steps;
    // Captures each debug line written by the DM during posting.
    dm->context().debugLine = [&steps](const QString &line) { steps << line; };
    startInvoice(*dm, 2);
    const int invId = dm->PostInvoice(1);
    const Record inv = *f.db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {invId});
    QCOMPARE(inv.integer("CurrencyId"), clientCurrency);
    QCOMPARE(inv.real("ExchangeRate"), rate);
    QCOMPARE(inv.money("Balance").toPlainText(2), balance);
    const Record open = *f.db().queryOne("SELECT * FROM ArOpen WHERE ApplyToID = ? AND ApplyToType = 1", {invId});
    QCOMPARE(open.integer("CurrencyId"), clientCurrency);
    QCOMPARE(open.real("ExchangeRate"), rate);
    for (const Record &l : f.db().query("SELECT * FROM TimeLog WHERE InvID = ?", {invId})) {
        QCOMPARE(l.integer("BillingCurrencyId"), clientCurrency);
        QCOMPARE(l.real("BillingExchangeRate"), rate);
        // The billed amount in the line's billing currency equals BillingAmt on every billed line.
        QCOMPARE(l.money("BillingAmt"), l.money("AmtBilled"));
    }
    QVERIFY(steps.contains(QStringLiteral("CurrencyId=%1").arg(clientCurrency)));
    // The logged rate has eight decimals, so 0.8 appears as "Exchange Rate=0.80000000".
    QVERIFY(steps.contains(QStringLiteral("Exchange Rate=") + QString::number(rate, 'f', 8)));
}

// Each row gives the last number used and the number the next invoice must take.
void TestInvoicePosting::numbersFollowLastNumberUsed_data()
{
    // lastUsed is the value written into NextNums before posting, or INT_MIN to delete its row.
    QTest::addColumn<int>("lastUsed"); // INT_MIN: NextNums has no row
    QTest::addColumn<int>("expected");
    // The next number is the first one past the last used that no invoice holds.
    QTest::newRow("sample") << 5010 << 5011;
    QTest::newRow("forty-one") << 41 << 42;
    QTest::newRow("no row") << std::numeric_limits<int>::min() << 1;
    // Stored before the numbering dialog refused such numbers: invoice
    // numbers still start at 1.
    QTest::newRow("a last number below 0") << -5 << 1;
    QTest::newRow("zero") << 0 << 1;
    // The sample holds 5007 to 5010: a last number set below them goes on
    // past the numbers in use.
    QTest::newRow("set below numbers in use") << 5007 << 5011;
    QTest::newRow("set just below one in use") << 5009 << 5011;
    // 5001 is free, so the number goes no further than one past the last used.
    QTest::newRow("set below every invoice") << 5000 << 5001;
    // The highest int is still a valid invoice number; one past it is refused in
    // numberPastTheHighestStopsThePosting.
    QTest::newRow("the highest number") << 2147483646 << 2147483647;
}

void TestInvoicePosting::numbersFollowLastNumberUsed()
{
    QFETCH(int, lastUsed);
    QFETCH(int, expected);
    InvoiceFixture f;
    // INT_MIN is only a signal here; no row in NextNums is written with it.
    if (lastUsed == std::numeric_limits<int>::min())
        f.db().exec("DELETE FROM NextNums");
    else
        f.db().exec("UPDATE NextNums SET NextInvNo = ?", {lastUsed});
    auto dm = f.newDM();
    startInvoice(*dm, 2);
    const int invId = dm->PostInvoice(1);
    QCOMPARE(f.db().scalar("SELECT InvNo FROM Invoices WHERE ID = ?", {invId}).toInt(), expected);
    // After posting NextNums holds exactly one row, created if it was missing, with the number
    // just used.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM NextNums").toInt(), 1);
    QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), expected);
}

// Each row gives the type passed to PostInvoice, the tax rates on one time line and one expense,
// and the type that must be stored.
void TestInvoicePosting::storedTypeFollowsTimeTax_data()
{
    QTest::addColumn<int>("typePassed");
    QTest::addColumn<double>("timeTaxRate");
    QTest::addColumn<double>("expenseTaxRate");
    QTest::addColumn<int>("stored");
    // Time tax moves types 1, 3 and 20 up by one; expense tax alone changes nothing, and types 22
    // and 23 stay as passed.
    QTest::newRow("1 plain") << 1 << 0.0 << 0.0 << 1;
    QTest::newRow("1 time tax") << 1 << 6.0 << 0.0 << 2;
    QTest::newRow("3 time tax") << 3 << 6.0 << 0.0 << 4;
    QTest::newRow("3 expense tax only") << 3 << 0.0 << 6.0 << 3;
    QTest::newRow("20 time tax") << 20 << 6.0 << 6.0 << 21;
    QTest::newRow("22 time tax stays") << 22 << 6.0 << 0.0 << 22;
    QTest::newRow("23 plain") << 23 << 0.0 << 0.0 << 23;
}

// Checks the stored type, the split of tax between time and expenses, and that the expense line is
// billed with its tax.
void TestInvoicePosting::storedTypeFollowsTimeTax()
{
    QFETCH(int, typePassed);
    QFETCH(double, timeTaxRate);
    QFETCH(double, expenseTaxRate);
    QFETCH(int, stored);
    InvoiceFixture f;
    // One 40.00 expense for client 2's project 6, loaded as expense row 0.
    f.addExpense("Expenses", 2, 6, QDate(2008, 12, 20), 1, 40.0);
    auto dm = f.newDM();
    startInvoice(*dm, 2, 6);
    // Row 0 in invoice order is time log 4, which bills 150.00.
    dm->SetTimeLogField(0, "TaxRateBilled", timeTaxRate);
    dm->SetExpenseField(0, "TaxRateBilled", expenseTaxRate);
    const int invId = dm->PostInvoice(typePassed);
    const Record inv = *f.db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {invId});
    QCOMPARE(inv.integer("TypeInvoice"), stored);
    // Line 4 bills 150.00, the expense 40.00.
    QCOMPARE(inv.money("TimeLogTaxAmt"), RoundCurrency(Money::fromDouble(timeTaxRate * 1.5)));
    QCOMPARE(inv.money("ExpensesTaxAmt"), RoundCurrency(Money::fromDouble(expenseTaxRate * 0.4)));
    QCOMPARE(inv.money("TaxAmt"), inv.money("TimeLogTaxAmt") + inv.money("ExpensesTaxAmt"));
    QCOMPARE(inv.money("Balance"), inv.money("InvAmt") + inv.money("TaxAmt"));
    // Only types 3, 22 and 23 keep project 6 on the header; every other type is stored with JobId
    // 0.
    QCOMPARE(inv.integer("JobId"), typePassed == 3 || typePassed == 22 || typePassed == 23 ? 6 : 0);
    const Record exp = *f.db().queryOne("SELECT * FROM Expenses WHERE CltId = 2");
    QVERIFY(exp.flag("Billed"));
    QCOMPARE(exp.integer("InvID"), invId);
    QCOMPARE(exp.money("TaxAmtBilled"), inv.money("ExpensesTaxAmt"));
}

// Each row chooses whether a credit line exists and which lines are unticked, with the balance the
// invoice must post.
void TestInvoicePosting::openItemFollowsPostedTotal_data()
{
    QTest::addColumn<bool>("withCredit");  // a -925.00 credit line is loaded too
    QTest::addColumn<bool>("untickCredit");
    QTest::addColumn<bool>("untickWork");
    QTest::addColumn<QString>("balance");
    QTest::newRow("all ticked") << false << false << false << "925.00";
    // Nothing ticked at all posts nothing (nothingSelectedPostsNothing).
    QTest::newRow("all work left off, the credit ticked") << true << false << true << "-925.00";
    // The header sums every loaded line to 0; the invoice still owes 925.00.
    QTest::newRow("credit left off") << true << true << false << "925.00";
    QTest::newRow("credit evens out") << true << false << false << "0.00";
}

// Checks that the invoice balance and its open item come from the ticked lines only, not from the
// header's sum of every loaded line.
void TestInvoicePosting::openItemFollowsPostedTotal()
{
    QFETCH(bool, withCredit);
    QFETCH(bool, untickCredit);
    QFETCH(bool, untickWork);
    QFETCH(QString, balance);
    InvoiceFixture f;
    // A -9.25 hour line at 100.00 is a -925.00 credit on project 6, exactly matching the four work
    // lines.
    const int credit = withCredit ? f.addTimeLog(2, 6, QDate(2008, 12, 30), -9.25, 100.0) : 0;
    auto dm = f.newDM();
    startInvoice(*dm, 2);
    // Unticks by ID, since the credit's position among the loaded lines is not fixed by the test.
    for (int i = 0; i < dm->InvTimeLogMem.count(); ++i) {
        const bool isCredit = dm->InvTimeLogMem.at(i).id("ID") == credit;
        if ((isCredit && untickCredit) || (!isCredit && untickWork))
            dm->InvTimeLogMem.setValue(i, "Selected", false);
    }
    const int invId = dm->PostInvoice(1);
    Money expected;
    Money::fromDecimalText(balance, &expected);
    QCOMPARE(f.db().queryOne("SELECT Balance FROM Invoices WHERE ID = ?", {invId})->money("Balance"), expected);
    const RecordSet open = f.db().query("SELECT Amt, Balance FROM ArOpen WHERE ApplyToID = ? AND ApplyToType = 1",
                                        {invId});
    // A zero balance writes no open item, while the activity row below is written either way.
    QCOMPARE(open.size(), expected.isZero() ? 0 : 1);
    if (!open.isEmpty())
        QCOMPARE(open[0].money("Balance"), expected);
    // Every posted invoice has one activity row, even when its balance is zero.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArActy WHERE ApplyToID = ? AND ApplyToType = 1", {invId}).toInt(), 1);
    if (untickCredit)
        QVERIFY(!f.db().queryOne("SELECT Billed FROM TimeLog WHERE ID = ?", {credit})->flag("Billed"));
    if (untickWork)
        QCOMPARE(f.db().scalar("SELECT count(*) FROM TimeLog WHERE CltID = 2 AND Billed = 1 AND ID <> ?", {credit}).toInt(), 0);
}

// Each row gives the invoice type and how many InvCmts rows it must write.
void TestInvoicePosting::projectCommentsOnlyForMultiProjectInvoices_data()
{
    QTest::addColumn<int>("typePassed");
    QTest::addColumn<int>("rows");
    QTest::newRow("20") << 20 << 1;
    QTest::newRow("21") << 21 << 1;
    QTest::newRow("1") << 1 << 0;
    QTest::newRow("3") << 3 << 0;
}

// Builds the work detail and project comments in memory, edits the comment, and checks where the
// edited text goes.
void TestInvoicePosting::projectCommentsOnlyForMultiProjectInvoices()
{
    QFETCH(int, typePassed);
    QFETCH(int, rows);
    InvoiceFixture f;
    f.db().exec("UPDATE Jobs SET InvComments = 'Phase one of the upgrade.' WHERE ID = 6");
    auto dm = f.newDM();
    startInvoice(*dm, 2);
    // Work detail must be built before BuildJobComments, which here yields one comment row for
    // project 6 from its InvComments.
    dm->BuildWorkDetail(2, false, QDate(), false);
    dm->BuildJobComments();
    QCOMPARE(dm->InvCmtsMem.count(), 1);
    // The stored comment must be this edited text, not the project's own.
    dm->InvCmtsMem.setValue(0, "Comments", QStringLiteral("Phase one, as agreed."));
    const int invId = dm->PostInvoice(typePassed);
    const RecordSet cmts = f.db().query("SELECT * FROM InvCmts WHERE InvId = ?", {invId});
    // Only types 20 and 21 write project comments; types 1 and 3 write none even with a comment
    // loaded.
    QCOMPARE(cmts.size(), rows);
    if (rows) {
        QCOMPARE(cmts[0].integer("JobId"), 6);
        QCOMPARE(cmts[0].text("Comments"), QString("Phase one, as agreed."));
    }
}

// With CloseJobs set, each project billed by a time log or an expense is closed.
void TestInvoicePosting::closesInvoicedProjectsWhenAsked()
{
    InvoiceFixture f;
    f.addTimeLog(2, 0, QDate(2008, 12, 29), 1, 100.0);      // no project: closes nothing
    f.addExpense("VenExps", 2, 3, QDate(2008, 12, 29), 1, 10.0); // project 3 by an expense line
    auto dm = f.newDM();
    dm->CloseJobs = true;
    startInvoice(*dm, 2);
    dm->PostInvoice(1);
    const RecordSet closed = f.db().query("SELECT ID FROM Jobs WHERE Closed = 1 ORDER BY ID");
    // Exactly two projects close: 3 by the expense line and 6 by the time logs; the line without a
    // project adds none.
    QCOMPARE(closed.size(), 2);
    QCOMPARE(closed[0].integer("ID"), 3);
    QCOMPARE(closed[1].integer("ID"), 6);
}

// Type 9 posts the header's AmtBilled as the invoice amount instead of summing the lines.
void TestInvoicePosting::headerAmountsKeptForType9()
{
    InvoiceFixture f;
    auto dm = f.newDM();
    startInvoice(*dm, 2);
    // With three time lines still ticked, 1000.00 must come from the header alone.
    dm->InvTimeLogMem.setValue(0, "Selected", false);
    dm->InvHdrMem.setValue("AmtBilled", QVariant::fromValue(f.money("1000.00")));
    const int invId = dm->PostInvoice(9);
    const Record inv = *f.db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {invId});
    QCOMPARE(inv.integer("TypeInvoice"), 9);
    QCOMPARE(inv.money("TimeLogAmt"), f.money("1000.00"));
    QCOMPARE(inv.money("Balance"), f.money("1000.00"));
}

// A trigger fails the third time-log update; the posting must roll back every table it touched,
// NextNums and Jobs included.
void TestInvoicePosting::failureAtThirdLineLeavesEverythingAsBefore()
{
    InvoiceFixture f;
    // Snapshots come before the trigger is added, so the trigger itself is not part of what is
    // compared.
    const QStringList tables = {"NextNums", "Invoices", "InvCmts", "ArOpen", "ArActy", "TimeLog", "Jobs"};
    QHash<QString, RecordSet> before;
    for (const QString &t : tables)
        before[t] = f.dump(t);
    // The third line in invoice order is time log 23.
    testengine::addFailingTrigger(f.db(), "FailThird", "BEFORE UPDATE ON TimeLog", "OLD.ID = 23", "disk full");
    QStringList steps;
    auto dm = f.newDM();
    // Debug lines show how far posting got before the failure.
    dm->context().debugLine = [&steps](const QString &line) { steps << line; };
    // CloseJobs is set so Jobs would change too if the rollback left anything behind.
    dm->CloseJobs = true;
    startInvoice(*dm, 2);
    try {
        dm->PostInvoice(1);
        QFAIL("posted");
    } catch (const AppError &e) {
        // What failed, never another user.
        QVERIFY2(e.message().startsWith("An error occurred posting New Invoice.\r\n") && e.message().endsWith("disk full."),
                 qPrintable(e.message()));
    }
    // On a server line 12 goes in 23's statement: it is not posted either.
    QCOMPARE(steps.contains("Posted: 12"), !f.db().isServer());
    QVERIFY(steps.contains("Updating: 23"));
    QVERIFY(!steps.contains("Posted: 23"));
    for (const QString &t : tables)
        QVERIFY2(f.dump(t) == before[t], qPrintable(t));
}

// Each row gives the last number used, a number moved onto an existing invoice, and the text of
// the refused next number.
void TestInvoicePosting::numberPastTheHighestStopsThePosting_data()
{
    QTest::addColumn<int>("lastUsed");
    QTest::addColumn<int>("heldByAnInvoice"); // 0: none
    QTest::addColumn<QString>("next");
    // One past 2147483647 cannot be an int, so the message shows it as text.
    QTest::newRow("last number at the top") << 2147483647 << 0 << "2147483648";
    // The next number is taken, and the one after the taken run is past the top.
    QTest::newRow("the top number taken") << 2147483646 << 2147483647 << "2147483648";
}

// A next number past the highest int must stop the posting, with the message naming it and telling
// the user how to lower the last number.
void TestInvoicePosting::numberPastTheHighestStopsThePosting()
{
    QFETCH(int, lastUsed);
    QFETCH(int, heldByAnInvoice);
    QFETCH(QString, next);
    InvoiceFixture f;
    f.db().exec("UPDATE NextNums SET NextInvNo = ?", {lastUsed});
    if (heldByAnInvoice)
        f.db().exec("UPDATE Invoices SET InvNo = ? WHERE InvNo = 5010", {heldByAnInvoice});
    const QStringList tables = {"NextNums", "Invoices", "ArOpen", "ArActy", "TimeLog"};
    QHash<QString, RecordSet> before;
    for (const QString &t : tables)
        before[t] = f.dump(t);
    auto dm = f.newDM();
    startInvoice(*dm, 2);
    try {
        dm->PostInvoice(1);
        QFAIL("posted");
    } catch (const AppError &e) {
        // The message joins its parts with a single newline after the prefix, then CR LF before
        // the advice.
        QCOMPARE(e.message(), QString("An error occurred posting New Invoice.\nThe next Invoice Number would be %1, but "
                                      "invoice numbers go no higher than 2147483647.\r\nPlease set a lower last "
                                      "Invoice Number with \"Set Last Invoice Number\".")
                                  .arg(next));
    }
    for (const QString &t : tables)
        QVERIFY2(f.dump(t) == before[t], qPrintable(t));
    // Guards against the number wrapping round to a negative int and being stored.
    QVERIFY(f.db().scalar("SELECT count(*) FROM Invoices WHERE InvNo < 0").toInt() == 0);
}

// Each row gives an invoice type and the project it is loaded for.
void TestInvoicePosting::nothingSelectedPostsNothing_data()
{
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("jobId");
    QTest::newRow("whole client") << 1 << 0;
    QTest::newRow("one project") << 3 << 6;
    QTest::newRow("several projects") << 20 << 0;
    QTest::newRow("by task and date") << 22 << 6;
    QTest::newRow("by task") << 23 << 6;
    QTest::newRow("header amounts kept") << 9 << 0;
}

// Every line left off: no number used, no empty invoice, no activity, and
// the lines as they were.
void TestInvoicePosting::nothingSelectedPostsNothing()
{
    // Every type, including type 9 with a header amount, must refuse when nothing is ticked.
    QFETCH(int, type);
    QFETCH(int, jobId);
    InvoiceFixture f;
    // One expense in each of the two expense tables, so both memory expense rows load.
    f.addExpense("Expenses", 2, 6, QDate(2008, 12, 1), 2, 15.0);
    f.addExpense("VenExps", 2, 6, QDate(2008, 12, 2), 1, 40.0);
    const QStringList tables = {"NextNums", "Invoices", "InvCmts", "ArOpen", "ArActy", "TimeLog", "Expenses", "VenExps", "Jobs"};
    QHash<QString, RecordSet> before;
    for (const QString &t : tables)
        before[t] = f.dump(t);
    auto dm = f.newDM();
    startInvoice(*dm, 2, jobId);
    dm->CloseJobs = true;
    // Client 2's four time logs and the two expenses just added.
    QCOMPARE(dm->InvTimeLogMem.count(), 4);
    QCOMPARE(dm->InvExpensesMem.count(), 2);
    for (db::MemTable *lines : {&dm->InvTimeLogMem, &dm->InvExpensesMem})
        for (int i = 0; i < lines->count(); ++i)
            lines->setValue(i, "Selected", false);
    // Type 9 would otherwise post its header amount, so a header amount is set to show that
    // unticked lines still refuse.
    if (type == 9)
        dm->InvHdrMem.setValue("AmtBilled", QVariant::fromValue(f.money("100.00")));
    try {
        dm->PostInvoice(type);
        QFAIL("posted");
    } catch (const RefusedError &e) {
        // RefusedError carries only this message, with no posting prefix.
        QCOMPARE(e.message(), QString("There is nothing to Invoice for this Client."));
    }
    for (const QString &t : tables)
        QVERIFY2(f.dump(t) == before[t], qPrintable(t));

    // One line ticked again: the same invoice posts.
    dm->InvExpensesMem.setValue(0, "Selected", true);
    dm->PostInvoice(type);
    // The refused attempt used no number, so this posting still takes 5011.
    QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5011);
}

// Two DMs load the same lines; the first posts, and the second must fail on a line the first
// billed.
void TestInvoicePosting::lineBilledMeanwhileStopsThePosting()
{
    InvoiceFixture f;
    auto first = f.newDM();
    auto second = f.newDM();
    startInvoice(*first, 2);
    startInvoice(*second, 2);
    second->InvTimeLogMem.setValue(0, "Selected", false); // time log 4 left off
    first->InvTimeLogMem.setValue(3, "Selected", false);  // time log 28 left off
    // The first invoice bills time logs 4, 12 and 23, taking number 5011.
    const int firstId = first->PostInvoice(1);
    const RecordSet before = f.dump("TimeLog");
    try {
        second->PostInvoice(1);
        QFAIL("billed twice");
    } catch (const AppError &e) {
        QVERIFY2(e.message().startsWith("An error occurred posting New Invoice."), qPrintable(e.message()));
        // Time log 12 is the first of the second DM's lines already billed; the message names it
        // with its date in the regional format.
        QVERIFY2(e.message().contains(regionalDates("Time log 12 of 18-Nov-2008")), qPrintable(e.message()));
        QVERIFY2(e.message().contains("invoice 5011"), qPrintable(e.message()));
    }
    // The second posting wrote nothing: time logs, NextNums and Invoices are as the first posting
    // left them.
    QCOMPARE(f.dump("TimeLog"), before);
    QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5011);
    QCOMPARE(f.db().scalar("SELECT max(ID) FROM Invoices").toInt(), firstId);
    QCOMPARE(f.db().scalar("SELECT InvID FROM TimeLog WHERE ID = 12").toInt(), firstId);
}

// Each row gives how many time logs to add and which line, if any, to change before posting.
void TestInvoicePosting::linesOverSeveralStatements_data()
{
    // Lines are written kRowsPerStatement to a statement, so the rows straddle statement
    // boundaries.
    constexpr int kRows = db::RowUpdates::kRowsPerStatement;
    QTest::addColumn<int>("added"); // time logs added to client 2's four
    QTest::addColumn<int>("changedAt"); // line changed meanwhile, in invoice order; -1: none
    // kRows - 4 added plus client 2's four lines is exactly one full statement; one more spills
    // one line into a second.
    QTest::newRow("one statement full") << kRows - 4 << -1;
    QTest::newRow("one line into a second statement") << kRows - 3 << -1;
    QTest::newRow("three statements") << 2 * kRows + 1 << -1;
    // Line kRows + 7 lies in the second statement, so a change there is found after the first
    // statement has run.
    QTest::newRow("changed meanwhile in the second statement") << kRows + 20 << kRows + 7;
}

// Lines billed a few hundred to a statement on a server: each row gets its
// own values, texts exactly as typed, and a line found changed past the
// first statement still stops the posting with nothing written.
void TestInvoicePosting::linesOverSeveralStatements()
{
    // added time logs are created for client 2's project 6 before the DM loads.
    QFETCH(int, added);
    QFETCH(int, changedAt);
    InvoiceFixture f;
    QHash<int, QVariant> descr;
    {
        // One transaction for the inserts, so many lines are added in a single commit.
        db::Transaction tx(f.db());
        for (int i = 0; i < added; ++i) {
            // Dates cycle over 30 days and hours over 0.25 to 4.00, so rows differ in several
            // values.
            const int id = f.addTimeLog(2, 6, QDate(2008, 12, 1).addDays(i % 30), 0.25 * (i % 16 + 1), 100.0);
            // Texts the statement must carry as values, and a line without one.
            const QVariant text = i % 7 == 0 ? QVariant()
                                             : QVariant(QStringLiteral("It's line %1 -- ? $1 \\ \"q\"").arg(i));
            // Every seventh line gets NULL; the others carry quotes, a double hyphen, placeholders
            // and a backslash that must arrive as plain text.
            f.db().exec("UPDATE TimeLog SET Descr = ? WHERE ID = ?", {text, id});
            descr[id] = text;
        }
        tx.commit();
    }
    auto dm = f.newDM();
    startInvoice(*dm, 2);
    // The four sample lines load along with every added line.
    QCOMPARE(dm->InvTimeLogMem.count(), added + 4);
    // An override far into the list: the invoice bills what the line says.
    const int last = dm->InvTimeLogMem.count() - 1;
    const int overridden = int(dm->InvTimeLogMem.at(last).integer(QStringLiteral("ID")));
    // The last line in invoice order is far past the first statement, so its override must reach
    // the right row.
    dm->SetTimeLogField(last, "NoHoursBilled", 9.75);

    // The changed-line row checks the refusal and returns; the other rows post and check every
    // billed line.
    if (changedAt >= 0) {
        const int id = int(dm->InvTimeLogMem.at(changedAt).integer(QStringLiteral("ID")));
        const QDate date = dm->InvTimeLogMem.at(changedAt).date(QStringLiteral("LogDate"));
        // Changes the line in the file after loading, so the DM's copy no longer matches.
        f.db().exec("UPDATE TimeLog SET NoHours = 7 WHERE ID = ?", {id});
        const RecordSet before = f.dump("TimeLog");
        try {
            dm->PostInvoice(1);
            QFAIL("posted over a changed line");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), QString("An error occurred posting New Invoice.\n%1 has been changed meanwhile.")
                                      .arg(invoicecodes::BilledLineName("TimeLog", id, date)));
        }
        QCOMPARE(f.dump("TimeLog"), before);
        // The refused posting used no number: NextNums still holds the sample's 5010.
        QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5010);
        return;
    }

    const int invId = dm->PostInvoice(1);
    const RecordSet lines = f.db().query("SELECT * FROM TimeLog WHERE CltID = 2 ORDER BY ID");
    QCOMPARE(lines.size(), added + 4);
    Money sum;
    for (const Record &l : lines) {
        const int id = l.id("ID");
        QVERIFY2(l.flag("Billed"), qPrintable(QString::number(id)));
        QCOMPARE(l.integer("InvID"), invId);
        QCOMPARE(l.date("DateBilled"), kInvDate);
        QCOMPARE(l.real("NoHoursBilled"), id == overridden ? 9.75 : l.real("NoHours"));
        // Each line bills its billed hours at its billed rate, rounded; the override gives 9.75
        // hours at that line's rate.
        QCOMPARE(l.money("AmtBilled"), RoundCurrency(Money::fromDouble(l.real("NoHoursBilled") * l.real("RateBilled"))));
        if (descr.contains(id)) {
            QCOMPARE(l.isNull("Descr"), descr[id].isNull());
            QCOMPARE(l.text("Descr"), descr[id].toString());
        }
        sum += l.money("AmtBilled");
    }
    // The header's time amount is the sum of every billed line, proving no statement's rows were
    // lost or counted twice.
    QCOMPARE(f.db().queryOne("SELECT TimeLogAmt FROM Invoices WHERE ID = ?", {invId})->money("TimeLogAmt"), sum);
}

// Posts and voids through the application's own company objects rather than the fixture, with
// debug logging on.
void TestInvoicePosting::postsOnTheOpenCompanyIntoTheDebugLog()
{
    TestEnv env;
    TKVAcctDM kvacct;
    // Creates a company, its data folder, every table and the sample data before opening it.
    kvacct.CreateCompany(kvacct.CompanyFolderName, true);
    TCreateDM create(kvacct.KVAcctDatabase);
    create.CreateDataFolder(kvacct.DataLocation(kvacct.DataFolderName));
    create.CreateAllTables();
    create.LoadSampleData();
    kvacct.OpenCompany(kvacct.CurrentCompany);
    TDebugDM debug(kvacct);
    // Logging is switched on after TDebugDM is created, so its DebugLines collect the posting's
    // steps.
    kvacct.LoggingOn = true;

    TInvoiceDM dm(kvacct);
    startInvoice(dm, 2);
    const int invId = dm.PostInvoice(1);
    // The posting's first nine steps, in order: currency lookup, transaction start, number,
    // invoice, then open item.
    QCOMPARE(debug.DebugLines.mid(0, 9),
             QStringList({"Locate Currency", "CurrencyId=1", "Exchange Rate=1.00000000", "Start Transaction",
                          "Invoice=5011", "Invoices Append", "Invoices Posted", "A/R Open Append", "A/R Open Posted"}));
    QVERIFY(debug.DebugLines.contains("Updating: 23"));
    QCOMPARE(debug.DebugLines.last(), QString("Done Updating Time Logs"));

    TInvTransDM trans(kvacct);
    // The void takes the number the posting used and a later date, through a TInvTransDM on the
    // same open company.
    trans.VoidInvoice(invId, 5011, QDate(2009, 1, 6));
    QVERIFY(kvacct.KVAcctDatabase.db().queryOne("SELECT Voided FROM Invoices WHERE ID = ?", {invId})->flag("Voided"));
}

// Runs the test case without a GUI application object.
QTEST_GUILESS_MAIN(TestInvoicePosting)
#include "tst_invoiceposting.moc"
