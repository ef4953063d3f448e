/*
 * Checks the client-payment module TArTransDM against a fresh sample company for each test. A test
 * starts a payment with NewPayment, fills the check header, loads the client's open items and sets
 * amounts on detail rows. It then posts or deletes, and reads ArPymt, ArOpen, ArActy and Invoices
 * to see what was written. Refusals arrive as AppError, and the tests compare table dumps taken
 * beforehand to show that nothing changed. The helpers below keep that call order in one place:
 * newDM starts the payment and enterCheck fills the header and loads the items.
 */
#include "TestEngine.h"
#include "InvoiceFixture.h"
#include "CompanyInvariants.h"

#include "app/DataFiles.h"
#include "billing/ArTransDM.h"
#include "billing/InvTransDM.h"
#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/FolderDatabase.h"

#include <QtTest>

// Client payments on the sample company: client 1 owes 819.65 on invoice
// 5009 (open item 3, invoice id 3); client 2 owes nothing.
class TestArTrans : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void rowArithmeticKeepsTotals();
    void payInvoice_data();
    void payInvoice();
    void cashOnAccount_data();
    void cashOnAccount();
    void nothingToWrite_data();
    void nothingToWrite();
    void failedPostingLeavesEverything();
    void paymentsNearTheMoneyLimit_data();
    void paymentsNearTheMoneyLimit();
    void twoUsersCannotPaySameItemTwice();
    void deleteGivesAmountsBack_data();
    void deleteGivesAmountsBack();
    void deleteOfCashOnAccountPayment();
    void deleteRestoresEverythingExactly_data();
    void deleteRestoresEverythingExactly();
    void voidCreditRoundTrip();
    void paymentBeforeTheVoidDeletedAfterIt();
    void oldAndNewPaymentsDeletedInEitherOrder_data();
    void oldAndNewPaymentsDeletedInEitherOrder();
    void refusedWithoutBankClientOrDate_data();
    void refusedWithoutBankClientOrDate();
    void multiCurrencyLimitsItemsAndCarriesRate();
    void reloadSaysTheBalancesAsTheRegionWritesThem_data();
    void reloadSaysTheBalancesAsTheRegionWritesThem();
};

namespace {
// Deposit date for every payment started through newDM; payInvoice expects it back as the posted
// ArPymt.TransDate.
const QDate kDeposit(2009, 1, 20);

// Opens the module on the fixture's company database, with a billing context read from the same
// db, and starts an empty payment. The unique_ptr lets a test hold several open payments at once,
// as twoUsersCannotPaySameItemTwice and reloadSaysTheBalancesAsTheRegionWritesThem do.
std::unique_ptr<TArTransDM> newDM(InvoiceFixture &f)
{
    auto dm = std::make_unique<TArTransDM>(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    dm->NewPayment(kDeposit);
    return dm;
}

// Fills the header for bank 1 and loads the client's open items into CashDtlMem. The second
// argument of LoadOpenItems is the currency: multiCurrencyLimitsItemsAndCarriesRate loads with 2
// and reads CurrencyId 2 back from the header. The default check number 2201 is what payInvoice
// expects in ArPymt.CheckNo and ArActy.DocNo.
void enterCheck(TArTransDM &dm, int cltId, const Money &amt, const QString &checkNo = QStringLiteral("2201"))
{
    dm.CashHdrMem.setValue("BankID", 1);
    dm.CashHdrMem.setValue("CltID", cltId);
    dm.CashHdrMem.setValue("CheckNo", checkNo);
    dm.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(amt));
    dm.LoadOpenItems(cltId, 1);
}

// QVariant::toInt gives 0 for a NULL result, so an empty query counts as 0.
int count(InvoiceFixture &f, const QString &sql, const QVariantList &params = {})
{
    return f.db().scalar(sql, params).toInt();
}

// Reads Invoices.Balance through db::moneyOf, the same way the tests read other money columns.
Money invoiceBalance(InvoiceFixture &f, int invId)
{
    return db::moneyOf(f.db().scalar("SELECT Balance FROM Invoices WHERE ID = ?", {invId}));
}
} // namespace

void TestArTrans::rowArithmeticKeepsTotals()
{
    InvoiceFixture f;
    auto dm = newDM(f);
    // Client 1 has one open item, invoice 5009 at 819.65. The check of 500.00 is not applied yet,
    // so all of it is Remaining.
    enterCheck(*dm, 1, f.money("500.00"));
    QCOMPARE(dm->CashDtlMem.count(), 1);
    QCOMPARE(dm->CashDtlMem.at(0).text("DocNo"), QString("005009"));
    QCOMPARE(dm->CashDtlMem.at(0).text("TypeTransDescr"), QString("Invoice"));
    QCOMPARE(dm->CashHdrMem.money("TotalOriginalBalance"), f.money("819.65"));
    QCOMPARE(dm->CashHdrMem.money("Remaining"), f.money("500.00"));

    dm->SetDetailAmount(0, "CashAmt", f.money("300.00"));
    dm->SetDetailAmount(0, "CashAmt", f.money("450.00")); // typed again: replaces, not adds
    dm->SetDetailAmount(0, "AdjAmt", f.money("19.65"));
    const Record row = dm->CashDtlMem.at(0).toRecord();
    // Balance is 819.65 - 450.00 cash - 19.65 adjustment = 350.00. Remaining is 500.00 - 450.00 =
    // 50.00, because the adjustment uses none of the check.
    QCOMPARE(row.money("Balance"), f.money("350.00"));
    QCOMPARE(dm->CashHdrMem.money("TotalCashAmt"), f.money("450.00"));
    QCOMPARE(dm->CashHdrMem.money("TotalAdjAmt"), f.money("19.65"));
    QCOMPARE(dm->CashHdrMem.money("TotalBalance"), f.money("350.00"));
    QCOMPARE(dm->CashHdrMem.money("Remaining"), f.money("50.00"));
    QVERIFY(!dm->IsCheckFullyApplied());

    // Changing the check amount alone refreshes Remaining: 450.00 - 450.00 = 0, and the check
    // counts as fully applied.
    dm->CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("450.00")));
    QCOMPARE(dm->CashHdrMem.money("Remaining"), Money());
    QVERIFY(dm->IsCheckFullyApplied());

    // Another client without items: every total back to zero.
    dm->LoadOpenItems(2, 1);
    QCOMPARE(dm->CashDtlMem.count(), 0);
    // Named f2 so that it does not hide the fixture f.
    for (const char *f2 : {"TotalCashAmt", "TotalAdjAmt", "TotalDiscAmt", "TotalBalance", "TotalOriginalBalance"})
        QCOMPARE(dm->CashHdrMem.money(f2), Money());
}

void TestArTrans::payInvoice_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("adj");
    QTest::addColumn<QString>("balance");
    // Each row gives the cash and write-off entered on 5009 and the balance the invoice should be
    // left with.
    QTest::newRow("the rest, 819.65") << "819.65" << "0" << "0";
    QTest::newRow("part") << "300.00" << "0" << "519.65";
    QTest::newRow("part and write-off") << "800.00" << "19.65" << "0";
    // Overpaying leaves 819.65 - 900.00 = -80.35 on both the invoice and its open item, since the
    // item is not removed unless it is paid to zero.
    QTest::newRow("more than owed") << "900.00" << "0" << "-80.35";
    // 100.005 rounds to 100.01 when applied, so 819.65 - 100.01 = 719.64. ArPymt.Amt still keeps
    // the unrounded 100.005 (compared below with cashAmt).
    QTest::newRow("halves round away") << "100.005" << "0" << "719.64";
}

void TestArTrans::payInvoice()
{
    QFETCH(QString, cash);
    QFETCH(QString, adj);
    QFETCH(QString, balance);
    InvoiceFixture f;
    const Money cashAmt = f.money(qPrintable(cash));
    const Money adjAmt = f.money(qPrintable(adj));
    const Money left = f.money(qPrintable(balance));
    // Counted first so that the test can show exactly one payment row is added.
    const int payments = count(f, "SELECT count(*) FROM ArPymt");

    auto dm = newDM(f);
    enterCheck(*dm, 1, cashAmt);
    dm->SetDetailAmount(0, "CashAmt", cashAmt);
    dm->SetDetailAmount(0, "AdjAmt", adjAmt);
    // The check amount equals the cash entered, so nothing is left unapplied even when a write-off
    // is added.
    QVERIFY(dm->IsCheckFullyApplied());
    const int paymentId = dm->PostPayment();

    QCOMPARE(count(f, "SELECT count(*) FROM ArPymt"), payments + 1);
    // Dereferences the queryOne result without a check; the row for the returned id must exist.
    const Record pymt = *f.db().queryOne("SELECT * FROM ArPymt WHERE ID = ?", {paymentId});
    QCOMPARE(pymt.money("Amt"), cashAmt);
    QCOMPARE(pymt.text("CheckNo"), QString("2201"));
    QCOMPARE(pymt.date("TransDate"), kDeposit);
    QCOMPARE(invoiceBalance(f, 3), left);
    const auto item = f.db().queryOne("SELECT Balance FROM ArOpen WHERE ID = 3");
    // An item paid to exactly zero leaves the open items.
    QCOMPARE(bool(item), !left.isZero());
    if (item)
        QCOMPARE(item->money("Balance"), left);

    // Each payment on a single item writes one activity row, tied to the payment by ArPaymentID.
    const RecordSet acty = f.db().query("SELECT * FROM ArActy WHERE ArPaymentID = ?", {paymentId});
    QCOMPARE(acty.size(), 1);
    QCOMPARE(acty[0].id("TypeTrans"), 2);
    QCOMPARE(acty[0].id("ApplyToType"), 1);
    QCOMPARE(acty[0].id("ApplyToID"), 3);
    QCOMPARE(acty[0].id("OriginalID"), 3); // the open item it paid
    QCOMPARE(acty[0].text("DocNo"), QString("2201"));
    QCOMPARE(acty[0].text("ApplyToNo"), QString("005009"));
    // The activity amount is the rounded cash plus the write-off, negated. For the write-off row
    // this is -(800.00 + 19.65) = -819.65.
    QCOMPARE(acty[0].money("Amt"), -RoundCurrency(cashAmt + adjAmt));
    QCOMPARE(acty[0].money("CashAmt"), RoundCurrency(cashAmt));
    QCOMPARE(acty[0].money("AdjAmt"), adjAmt);
}

void TestArTrans::cashOnAccount_data()
{
    QTest::addColumn<int>("cltId");
    QTest::addColumn<QString>("check");
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("credit"); // balance of the credit item
    // Client 2 has no items, so all 250.00 goes on account as a credit of -250.00.
    QTest::newRow("no open items: all of it") << 2 << "250.00" << "0" << "-250.00";
    // 1000.00 - 819.65 cash leaves 180.35 on account, which becomes a credit item of -180.35.
    QTest::newRow("check over the cash") << 1 << "1000.00" << "819.65" << "-180.35";
    // A check under the cash applied leaves -319.65 remaining, so the item put on account is a
    // debit of +319.65.
    QTest::newRow("check under the cash") << 1 << "500.00" << "819.65" << "319.65";
}

void TestArTrans::cashOnAccount()
{
    QFETCH(int, cltId);
    QFETCH(QString, check);
    QFETCH(QString, cash);
    QFETCH(QString, credit);
    InvoiceFixture f;
    auto dm = newDM(f);
    enterCheck(*dm, cltId, f.money(qPrintable(check)), "9001");
    // Client 2 loads no rows, so there is no row 0 to set.
    if (!dm->CashDtlMem.isEmpty())
        dm->SetDetailAmount(0, "CashAmt", f.money(qPrintable(cash)));
    QVERIFY(!dm->IsCheckFullyApplied());
    // Turns the Remaining amount into a detail row of its own; failedPostingLeavesEverything sees
    // the row count go from 1 to 2.
    dm->AddCashOnAccount();
    QCOMPARE(dm->CashHdrMem.money("Remaining"), Money());
    QVERIFY(dm->IsCheckFullyApplied());
    const int paymentId = dm->PostPayment();

    const Record item = *f.db().queryOne("SELECT * FROM ArOpen WHERE ArPaymentID = ?", {paymentId});
    QCOMPARE(item.id("TypeTrans"), 2);
    QCOMPARE(item.id("ApplyToType"), 2);
    // A cash-on-account item applies to itself, and its activity row below points to the same id.
    QCOMPARE(item.id("ApplyToID"), item.id("ID"));
    QCOMPARE(item.text("DocNo"), QString("9001"));
    QCOMPARE(item.money("Balance"), f.money(qPrintable(credit)));
    QCOMPARE(item.money("Amt"), item.money("Balance"));
    QCOMPARE(item.text("Comments"), QString("Cash on Account"));

    const Record coa = *f.db().queryOne("SELECT * FROM ArActy WHERE ArPaymentID = ? AND ApplyToType = 2", {paymentId});
    QCOMPARE(coa.id("ApplyToID"), item.id("ID"));
    QCOMPARE(coa.id("OriginalID"), item.id("ID"));
    // The applications of a check add up to the check.
    QCOMPARE(f.db().scalar("SELECT sum(CashAmt) FROM ArActy WHERE ArPaymentID = ?", {paymentId}).toLongLong(),
             f.money(qPrintable(check)).raw());
}

void TestArTrans::nothingToWrite_data()
{
    QTest::addColumn<int>("cltId");
    QTest::addColumn<bool>("enteredAndTakenBack");
    QTest::newRow("no items, no check") << 2 << false;
    QTest::newRow("items, nothing entered") << 1 << false;
    QTest::newRow("items, an amount entered and taken back") << 1 << true;
}

// A payment with nothing in it would be a check with no activity behind it.
void TestArTrans::nothingToWrite()
{
    QFETCH(int, cltId);
    QFETCH(bool, enteredAndTakenBack);
    InvoiceFixture f;
    // Dumps are taken before the module is built, to prove that posting an empty payment changes
    // no table.
    const RecordSet pymts = f.dump("ArPymt");
    const RecordSet open = f.dump("ArOpen");
    const RecordSet acty = f.dump("ArActy");
    auto dm = newDM(f);
    // A check of zero, so Remaining is zero and the check counts as fully applied even though it
    // is empty.
    enterCheck(*dm, cltId, Money());
    if (enteredAndTakenBack) {
        dm->SetDetailAmount(0, "CashAmt", f.money("100.00"));
        // Any amount entered makes the payment non-empty; setting it back to zero empties it
        // again.
        QVERIFY(!dm->IsPaymentEmpty());
        dm->SetDetailAmount(0, "CashAmt", Money());
    }
    QVERIFY(dm->IsCheckFullyApplied());
    QVERIFY(dm->IsPaymentEmpty());
    // An empty payment posts as id 0 and writes nothing.
    QCOMPARE(dm->PostPayment(), 0);
    QCOMPARE(f.dump("ArPymt"), pymts);
    QCOMPARE(f.dump("ArOpen"), open);
    QCOMPARE(f.dump("ArActy"), acty);
}

void TestArTrans::failedPostingLeavesEverything()
{
    InvoiceFixture f;
    // Dumps of all four tables a posting touches, compared after the failure.
    const RecordSet tables[] = {f.dump("ArPymt"), f.dump("ArOpen"), f.dump("ArActy"), f.dump("Invoices")};
    auto dm = newDM(f);
    enterCheck(*dm, 1, f.money("1000.00"));
    dm->SetDetailAmount(0, "CashAmt", f.money("819.65"));
    dm->AddCashOnAccount();
    // The second activity row (the cash on account) cannot be written.
    testengine::addFailingTrigger(f.db(), "NoCredit", "BEFORE INSERT ON ArActy", "NEW.ApplyToType = 2", "disk full");
    try {
        dm->PostPayment();
        QFAIL("posting went through");
    } catch (const AppError &e) {
        // The message must start with the posting prefix and end with the trigger's text.
        QVERIFY2(e.message().startsWith("An error occurred posting this Payment.\r\n") && e.message().endsWith("disk full."),
                 qPrintable(e.message()));
    }
    QCOMPARE(f.dump("ArPymt"), tables[0]);
    QCOMPARE(f.dump("ArOpen"), tables[1]);
    QCOMPARE(f.dump("ArActy"), tables[2]);
    QCOMPARE(f.dump("Invoices"), tables[3]);
    // What was entered is kept, so OK can be pressed again.
    QCOMPARE(dm->CashDtlMem.count(), 2);
    testengine::dropTrigger(f.db(), "NoCredit", "ArActy");
    // The same module, with its rows still loaded, posts once the trigger is dropped. Both
    // activity rows are written and 5009 is paid to zero.
    const int paymentId = dm->PostPayment();
    QCOMPARE(count(f, "SELECT count(*) FROM ArActy WHERE ArPaymentID = ?", {paymentId}), 2);
    QCOMPARE(invoiceBalance(f, 3), Money());
}

void TestArTrans::paymentsNearTheMoneyLimit_data()
{
    QTest::addColumn<int>("cltId"); // of the second check; the first is client 2's
    QTest::addColumn<QString>("second");
    QTest::addColumn<QString>("refusal"); // "" when it is posted
    // An amount holds up to 922,337,203,685,477.5807: 900 trillion and 22
    // trillion more can be added up, 900 trillion twice cannot. 900 trillion
    // and minus 900 trillion make totals from one to the other, all held.
    const QString posting = "An error occurred posting this Payment.\n"
                            "Its amounts are too large: with the payments already recorded, their totals could no "
                            "longer be worked out. Check the amounts entered.";
    // Client 2's 900 trillion on account plus client 3's 900 trillion is 1.8 quadrillion in the
    // company's totals, which is past the limit. It is refused when posting.
    QTest::newRow("another client's 900 trillion") << 3 << "900000000000000.00" << posting;
    // 900 trillion and minus 900 trillion total zero, and every partial total stays within the
    // limit.
    QTest::newRow("another client's minus 900 trillion") << 3 << "-900000000000000.00" << "";
    // 900 + 22 = 922 trillion, just under 922,337,203,685,477.5807.
    QTest::newRow("another client's 22 trillion") << 3 << "22000000000000.00" << "";
    // Client 2's credit becomes -922 trillion, which is still held.
    QTest::newRow("the same client's 22 trillion") << 2 << "22000000000000.00" << "";
    // The client's own balance would be past the limit as the check goes
    // on account: refused there already, at the check's amount.
    QTest::newRow("the same client's 900 trillion")
        << 2 << "900000000000000.00" << "This check cannot be put on account: with the client's balance of ";
}

// Two checks on account near the largest amount: the one that would make
// the company's totals of payments too large to be held is refused in
// words, and nothing of it is written.
void TestArTrans::paymentsNearTheMoneyLimit()
{
    QFETCH(int, cltId);
    QFETCH(QString, second);
    QFETCH(QString, refusal);
    InvoiceFixture f;
    auto dm = newDM(f);
    enterCheck(*dm, 2, f.money("900000000000000.00"), "9001");
    dm->AddCashOnAccount();
    // A positive id means the first check was posted.
    QVERIFY(dm->PostPayment() > 0);
    // Dumps taken after the first check, so a refused second check must leave exactly these
    // tables.
    const RecordSet tables[] = {f.dump("ArPymt"), f.dump("ArOpen"), f.dump("ArActy")};

    // The same module starts again with NewPayment instead of a new instance.
    dm->NewPayment(kDeposit);
    // enterCheck and AddCashOnAccount are inside the try because one row is refused before
    // PostPayment is reached.
    try {
        enterCheck(*dm, cltId, f.money(qPrintable(second)), "9002");
        dm->AddCashOnAccount();
        const int paymentId = dm->PostPayment();
        QVERIFY2(refusal.isEmpty(), "posting went through");
        // The credit item for a check put wholly on account has the check amount negated.
        QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM ArOpen WHERE ArPaymentID = ?", {paymentId})),
                 -f.money(qPrintable(second)));
        // Returns early so that the unchanged-table checks run only after a refusal.
        return;
    } catch (const AppError &e) {
        // An empty refusal means no throw was expected, so any AppError fails the row.
        QVERIFY2(!refusal.isEmpty() && e.message().startsWith(refusal), qPrintable(e.message()));
    }
    QCOMPARE(f.dump("ArPymt"), tables[0]);
    QCOMPARE(f.dump("ArOpen"), tables[1]);
    QCOMPARE(f.dump("ArActy"), tables[2]);
}

void TestArTrans::twoUsersCannotPaySameItemTwice()
{
    InvoiceFixture f;
    // A second FolderDatabase opened on the same folder gives a separate connection to the same
    // company.
    db::FolderDatabase other(datafiles::companyDataFileName());
    other.openFolder(f.company.folder());
    auto first = newDM(f);
    TArTransDM second(other, BillingContext::fromCompany(other.db()));
    second.NewPayment(kDeposit);
    // Both payments load 5009 at 819.65 and pay all of it before either one posts.
    for (TArTransDM *dm : {first.get(), &second}) {
        enterCheck(*dm, 1, f.money("819.65"));
        dm->SetDetailAmount(0, "CashAmt", f.money("819.65"));
    }
    first->PostPayment();
    const int payments = count(f, "SELECT count(*) FROM ArPymt");
    try {
        // The second payment's loaded balance no longer matches the item, so posting is refused
        // and names the invoice.
        second.PostPayment();
        QFAIL("the item was paid twice");
    } catch (const AppError &e) {
        QVERIFY2(e.message().startsWith("An error occurred posting this Payment.\nInvoice 005009 has been changed"),
                 qPrintable(e.message()));
    }
    // No payment row was added, and the invoice stays paid by the first payment only.
    QCOMPARE(count(f, "SELECT count(*) FROM ArPymt"), payments);
    QCOMPARE(invoiceBalance(f, 3), Money());

    // Loaded again, the item is gone and the check can only go on account.
    second.LoadOpenItems(1, 1);
    // The item was paid to zero, so it has left the open items.
    QCOMPARE(second.CashDtlMem.count(), 0);
}

void TestArTrans::deleteGivesAmountsBack_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<QString>("itemAmt"); // of the item afterwards
    // Amt is the item's original amount. After the delete it is 1819.65 in both rows, because the
    // sample's check had already paid 1000.00 of it.
    QTest::newRow("full payment: item made again as it was") << "819.65" << "1819.65";
    QTest::newRow("part payment: added back") << "300.00" << "1819.65";
}

void TestArTrans::deleteGivesAmountsBack()
{
    QFETCH(QString, cash);
    QFETCH(QString, itemAmt);
    InvoiceFixture f;
    auto dm = newDM(f);
    enterCheck(*dm, 1, f.money(qPrintable(cash)));
    dm->SetDetailAmount(0, "CashAmt", f.money(qPrintable(cash)));
    const int paymentId = dm->PostPayment();

    // A fresh module with no payment loaded can delete a payment by id.
    TArTransDM(f.company.companyDatabase(), BillingContext::fromCompany(f.db())).DeletePayment(paymentId);
    QCOMPARE(invoiceBalance(f, 3), f.money("819.65"));
    const Record item = *f.db().queryOne("SELECT * FROM ArOpen WHERE ApplyToID = 3 AND ApplyToType = 1");
    // The balance is back to 819.65 whether the item had been removed (full payment) or only
    // reduced (part payment).
    QCOMPARE(item.money("Balance"), f.money("819.65"));
    QCOMPARE(item.money("Amt"), f.money(qPrintable(itemAmt)));
    QCOMPARE(item.text("DocNo"), QString("005009"));
    QCOMPARE(item.id("TypeTrans"), 1);
    QCOMPARE(count(f, "SELECT count(*) FROM ArPymt WHERE ID = ?", {paymentId}), 0);
    QCOMPARE(count(f, "SELECT count(*) FROM ArActy WHERE ArPaymentID = ?", {paymentId}), 0);

    // The sample's own check 10467 (1000.00 on 5009) goes the same way.
    TArTransDM(f.company.companyDatabase(), BillingContext::fromCompany(f.db())).DeletePayment(3);
    QCOMPARE(invoiceBalance(f, 3), f.money("1819.65"));
}

void TestArTrans::deleteOfCashOnAccountPayment()
{
    InvoiceFixture f;
    auto deposit = newDM(f);
    enterCheck(*deposit, 2, f.money("250.00"), "7001");
    deposit->AddCashOnAccount();
    const int depositId = deposit->PostPayment();
    // The on-account item is found through its ArPaymentID.
    const int creditId = f.db().scalar("SELECT ID FROM ArOpen WHERE ArPaymentID = ?", {depositId}).toInt();

    // A later zero check uses the whole credit against nothing else owed.
    auto use = newDM(f);
    enterCheck(*use, 2, Money(), "7002");
    // The only open item of client 2 is the credit itself, loaded as a row described as "Payment".
    QCOMPARE(use->CashDtlMem.count(), 1);
    QCOMPARE(use->CashDtlMem.at(0).text("TypeTransDescr"), QString("Payment"));
    // An adjustment of -250.00 uses the whole credit, so the credit item is removed when posting.
    use->SetDetailAmount(0, "AdjAmt", f.money("-250.00"));
    const int useId = use->PostPayment();
    QCOMPARE(count(f, "SELECT count(*) FROM ArOpen WHERE ID = ?", {creditId}), 0);

    // The credit is in use: the deposit cannot go.
    TArTransDM trans(f.company.companyDatabase(), BillingContext::fromCompany(f.db()));
    const RecordSet before = f.dump("ArActy");
    // The delete is refused while a later payment uses the credit, and no activity row is touched.
    QVERIFY_THROWS_EXCEPTION(AppError, trans.DeletePayment(depositId));
    QCOMPARE(f.dump("ArActy"), before);

    // The later payment goes first and gives the credit back under its id;
    // then the deposit and its credit go together.
    trans.DeletePayment(useId);
    // The credit comes back under its old id and still belongs to the deposit, so the deposit's
    // own delete can find it.
    const Record credit = *f.db().queryOne("SELECT * FROM ArOpen WHERE ID = ?", {creditId});
    QCOMPARE(credit.money("Balance"), f.money("-250.00"));
    QCOMPARE(credit.id("ArPaymentID"), depositId);
    trans.DeletePayment(depositId);
    // Client 2 had no items before the deposit, so none are left.
    QCOMPARE(count(f, "SELECT count(*) FROM ArOpen WHERE CltID = 2"), 0);
    QCOMPARE(count(f, "SELECT count(*) FROM ArActy WHERE ArPaymentID IN (?, ?)", {depositId, useId}), 0);
}

namespace {
// Each value chooses a payment set up in deleteRestoresEverythingExactly; the test passes it as an
// int through the data table.
enum Scenario { PartOfInvoice, InvoicePaidOff, InvoiceOverpaid, InvoiceAndCashOnAccount, CashOnAccountOnly,
                EarlierCreditInPart, EarlierCreditWhole, VoidedItemAndCredit, VoidCreditWholeAndItem };

// Dated before kDeposit, so the void comes before any payment entered after it.
const QDate kVoidDate(2009, 1, 15);

// 5009 is paid in part, which the program no longer lets a user void; files
// from before that rule hold such voids, and payments on what they left must
// still delete exactly. The invoice is made to look unpaid for the void only.
void voidInvoice5009(InvoiceFixture &f)
{
    // Sets Balance to the sum of the invoice's amount columns, so the void sees nothing paid on
    // it.
    f.db().exec("UPDATE Invoices SET Balance = TimeLogAmt + TimeLogTaxAmt + ExpensesAmt + ExpensesTaxAmt "
                "+ VendorExpensesAmt + VendorExpensesTaxAmt + MiscAmt + MiscTaxAmt WHERE ID = 3");
    // Voids invoice id 3, number 5009, on kVoidDate.
    TInvTransDM(f.company.companyDatabase()).VoidInvoice(3, 5009, kVoidDate);
}

// Check 7001 of Whitfield & Kerr (client 2): 250.00 on account.
int depositOnAccount(InvoiceFixture &f)
{
    auto dm = newDM(f);
    enterCheck(*dm, 2, f.money("250.00"), "7001");
    dm->AddCashOnAccount();
    return dm->PostPayment();
}

// One SetDetailAmount call: the field name and the amount as text for f.money. Both point to
// string literals.
struct Application
{
    const char *field;
    const char *amount;
};
} // namespace

void TestArTrans::deleteRestoresEverythingExactly_data()
{
    QTest::addColumn<int>("scenario");
    QTest::newRow("part of an invoice, with a write-off") << int(PartOfInvoice);
    QTest::newRow("an invoice paid off: its item made again") << int(InvoicePaidOff);
    QTest::newRow("an invoice paid beyond its balance") << int(InvoiceOverpaid);
    QTest::newRow("an invoice and the rest on account") << int(InvoiceAndCashOnAccount);
    QTest::newRow("all of the check on account") << int(CashOnAccountOnly);
    QTest::newRow("an earlier check's credit, in part") << int(EarlierCreditInPart);
    QTest::newRow("an earlier check's credit, whole") << int(EarlierCreditWhole);
    QTest::newRow("a voided invoice's item and its void credit") << int(VoidedItemAndCredit);
    QTest::newRow("a void credit and its item, both paid off") << int(VoidCreditWholeAndItem);
}

// Whatever a payment paid, its delete brings every open item, invoice and
// activity row back to the cent, the items under their own ids.
void TestArTrans::deleteRestoresEverythingExactly()
{
    QFETCH(int, scenario);
    InvoiceFixture f;
    // Defaults used by the scenarios that do not set their own client or check.
    int cltId = 1;
    QString check = "500.00";
    QVector<QVector<Application>> rows; // what is entered on each loaded row
    bool onAccount = false;
    switch (Scenario(scenario)) {
    case PartOfInvoice:
        // 480.00 cash and 19.65 written off take 499.65 from 819.65, so the invoice is paid only
        // in part.
        rows = {{{"CashAmt", "480.00"}, {"AdjAmt", "19.65"}}};
        check = "480.00";
        break;
    case InvoicePaidOff:
        rows = {{{"CashAmt", "819.65"}}};
        check = "819.65";
        break;
    case InvoiceOverpaid:
        rows = {{{"CashAmt", "900.00"}}};
        check = "900.00";
        break;
    case InvoiceAndCashOnAccount:
        // 1000.00 - 819.65 leaves 180.35, which AddCashOnAccount puts on account.
        rows = {{{"CashAmt", "819.65"}}};
        check = "1000.00";
        onAccount = true;
        break;
    // Client 2 has no items, so rows stays empty and matches a CashDtlMem count of 0.
    case CashOnAccountOnly:
        cltId = 2;
        check = "250.00";
        onAccount = true;
        break;
    case EarlierCreditInPart:
    case EarlierCreditWhole:
        // Gives client 2 a credit of -250.00, which a zero check then uses in part or whole.
        depositOnAccount(f);
        cltId = 2;
        check = "0";
        rows = {{{"AdjAmt", scenario == EarlierCreditWhole ? "-250.00" : "-100.00"}}};
        break;
    case VoidedItemAndCredit:
        voidInvoice5009(f);
        // After the void, row 0 is the item of 819.65 and row 1 the void credit of -1819.65.
        // Paying +819.65 on one and -819.65 on the other nets to a check of 0.
        rows = {{{"CashAmt", "819.65"}}, {{"CashAmt", "-819.65"}}};
        check = "0";
        break;
    case VoidCreditWholeAndItem:
        voidInvoice5009(f);
        // The item is paid with 819.65 and the whole void credit of -1819.65 is adjusted away. The
        // check carries only the 819.65 in cash.
        rows = {{{"CashAmt", "819.65"}}, {{"AdjAmt", "-1819.65"}}};
        check = "819.65";
        break;
    }
    // Taken after each scenario's own setup, so only the payment under test must be undone. Index
    // 1 is ArOpen, as compared below.
    const QVector<RecordSet> before = f.dumpReceivables();

    auto dm = newDM(f);
    enterCheck(*dm, cltId, f.money(qPrintable(check)), "8800");
    QCOMPARE(dm->CashDtlMem.count(), rows.size());
    for (int i = 0; i < rows.size(); ++i)
        for (const Application &a : rows[i])
            dm->SetDetailAmount(i, a.field, f.money(a.amount));
    if (onAccount)
        dm->AddCashOnAccount();
    QVERIFY(dm->IsCheckFullyApplied());
    const int paymentId = dm->PostPayment();
    // Makes sure posting changed the open items, so the restore check below is not empty-handed.
    QVERIFY(f.dump("ArOpen") != before[1]);

    TArTransDM(f.company.companyDatabase(), BillingContext::fromCompany(f.db())).DeletePayment(paymentId);
    // An empty string means no table differs from before.
    QCOMPARE(f.receivablesChangedFrom(before), QString());
}

// Voiding 5009 (1,000.00 of it paid) leaves its item of 819.65 and a void
// credit of -1,819.65. A check of 0.00 pays the item and takes as much off
// the credit; deleting it gives back both, and the voided invoice owes
// nothing again.
void TestArTrans::voidCreditRoundTrip()
{
    InvoiceFixture f;
    voidInvoice5009(f);
    // The void's credit item for invoice id 3.
    const int creditId = f.db().scalar("SELECT ID FROM ArOpen WHERE TypeTrans = 3 AND ApplyToID = 3").toInt();
    QVERIFY(creditId > 0);
    // The void leaves the invoice owing nothing.
    QCOMPARE(invoiceBalance(f, 3), Money());

    auto dm = newDM(f);
    enterCheck(*dm, 1, Money(), "8900");
    // Row 0 is the item and row 1 the void credit.
    QCOMPARE(dm->CashDtlMem.count(), 2);
    dm->SetDetailAmount(0, "CashAmt", f.money("819.65"));
    dm->SetDetailAmount(1, "CashAmt", f.money("-819.65"));
    const int paymentId = dm->PostPayment();
    QCOMPARE(count(f, "SELECT count(*) FROM ArOpen WHERE ID = 3"), 0);
    // -1819.65 + 819.65 = -1000.00 is left on the credit, while the item is paid to zero and
    // removed.
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM ArOpen WHERE ID = ?", {creditId})), f.money("-1000.00"));
    // The invoice's balance, 0 after the void, drops by the 819.65 paid to -819.65.
    QCOMPARE(invoiceBalance(f, 3), f.money("-819.65"));

    TArTransDM(f.company.companyDatabase(), BillingContext::fromCompany(f.db())).DeletePayment(paymentId);
    QCOMPARE(invoiceBalance(f, 3), Money());
    const Record item = *f.db().queryOne("SELECT * FROM ArOpen WHERE ID = 3");
    QCOMPARE(item.id("TypeTrans"), 1);
    // The item is made again with its original amount and its balance of 819.65.
    QCOMPARE(item.money("Amt"), f.money("1819.65"));
    QCOMPARE(item.money("Balance"), f.money("819.65"));
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM ArOpen WHERE ID = ?", {creditId})), f.money("-1819.65"));
}

// The void set the invoice to 0 after the payment: deleting the payment
// gives the amount back to the item only, and the voided invoice owes the
// client what the sample's own check paid.
void TestArTrans::paymentBeforeTheVoidDeletedAfterIt()
{
    InvoiceFixture f;
    auto dm = newDM(f);
    enterCheck(*dm, 1, f.money("300.00"));
    dm->SetDetailAmount(0, "CashAmt", f.money("300.00"));
    // Pays 300.00 of 819.65 before the void, leaving the item at 519.65.
    const int paymentId = dm->PostPayment();
    voidInvoice5009(f);
    QCOMPARE(invoiceBalance(f, 3), Money());

    TArTransDM(f.company.companyDatabase(), BillingContext::fromCompany(f.db())).DeletePayment(paymentId);
    // The void already set the invoice to 0, and the delete leaves it there.
    QCOMPARE(invoiceBalance(f, 3), Money());
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT Balance FROM ArOpen WHERE ID = 3")), f.money("819.65"));
    // The item back at 819.65 plus the void credit of -1819.65 sum to -1000.00, the amount the
    // sample's check paid.
    QCOMPARE(db::moneyOf(f.db().scalar("SELECT sum(Balance) FROM ArOpen WHERE ApplyToID = 3 AND ApplyToType = 1")),
             f.money("-1000.00"));
}

void TestArTrans::oldAndNewPaymentsDeletedInEitherOrder_data()
{
    QTest::addColumn<QString>("cash");
    QTest::addColumn<bool>("newFirst");
    QTest::newRow("rest paid off, old check deleted first") << "819.65" << false;
    QTest::newRow("rest paid off, new check deleted first") << "819.65" << true;
    QTest::newRow("part paid, old check deleted first") << "300.00" << false;
    QTest::newRow("part paid, new check deleted first") << "300.00" << true;
}

// The sample's check 10467 paid 1,000.00 on 5009 before payments recorded
// the item they paid. A newer check pays the rest, or part of it; deleting
// both, in either order, leaves the invoice owing all of it through one
// open item, as before either was posted.
void TestArTrans::oldAndNewPaymentsDeletedInEitherOrder()
{
    QFETCH(QString, cash);
    QFETCH(bool, newFirst);
    InvoiceFixture f;
    auto dm = newDM(f);
    enterCheck(*dm, 1, f.money(qPrintable(cash)), "8950");
    dm->SetDetailAmount(0, "CashAmt", f.money(qPrintable(cash)));
    const int paymentId = dm->PostPayment();

    // A fresh module for each delete, so neither delete depends on state left by the other.
    const auto remove = [&f](int id) {
        TArTransDM(f.company.companyDatabase(), BillingContext::fromCompany(f.db())).DeletePayment(id);
    };
    // Id 3 is the sample's check 10467, which paid 1000.00 on 5009.
    remove(newFirst ? paymentId : 3);
    // Invariants are checked between the two deletes as well, not only at the end.
    QCOMPARE(companyInvariantBreaches(f.db()), QStringList());
    remove(newFirst ? 3 : paymentId);
    QCOMPARE(companyInvariantBreaches(f.db()), QStringList());
    // 819.65 + 1000.00 = 1819.65, the whole invoice.
    QCOMPARE(invoiceBalance(f, 3), f.money("1819.65"));
    const RecordSet items = f.db().query("SELECT * FROM ArOpen WHERE ApplyToID = 3 AND ApplyToType = 1");
    // A single open item must carry the whole balance, not one item per deleted payment.
    QCOMPARE(items.size(), 1);
    QCOMPARE(items.first().money("Balance"), f.money("1819.65"));
}

void TestArTrans::refusedWithoutBankClientOrDate_data()
{
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("value");
    QTest::addColumn<QString>("message");
    // The bank has the same refusal whether it is 0 or emptied to a null QVariant.
    QTest::newRow("no bank") << "BankID" << QVariant(0) << "Please select a Bank";
    QTest::newRow("bank emptied") << "BankID" << QVariant() << "Please select a Bank";
    QTest::newRow("no client") << "CltID" << QVariant(0) << "Please select a Client";
    QTest::newRow("no date") << "TransDate" << QVariant(QDate()) << "Please enter a Deposit Date";
    // db::zeroDate counts as no date, just as an invalid QDate does.
    QTest::newRow("the zero date") << "TransDate" << QVariant(db::zeroDate()) << "Please enter a Deposit Date";
}

void TestArTrans::refusedWithoutBankClientOrDate()
{
    QFETCH(QString, field);
    QFETCH(QVariant, value);
    QFETCH(QString, message);
    InvoiceFixture f;
    const QVector<RecordSet> before = f.dumpReceivables();
    auto dm = newDM(f);
    enterCheck(*dm, 1, f.money("1000.00"));
    dm->SetDetailAmount(0, "CashAmt", f.money("819.65"));
    dm->AddCashOnAccount();
    // One header field is broken only after the payment is fully entered, so each refusal comes
    // from that field alone.
    dm->CashHdrMem.setValue(field, value);
    // MissingForPosting returns the text that posting then adds after its prefix.
    QCOMPARE(dm->MissingForPosting(), message);
    try {
        dm->PostPayment();
        QFAIL("posted");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), "An error occurred posting this Payment.\n" + message);
    }
    QCOMPARE(f.receivablesChangedFrom(before), QString());
    // Both entered rows, the invoice and the on-account row, stay in the module after the refusal.
    QCOMPARE(dm->CashDtlMem.count(), 2);
}

void TestArTrans::multiCurrencyLimitsItemsAndCarriesRate()
{
    InvoiceFixture f;
    BillingContext ctx = BillingContext::fromCompany(f.db());
    // A copy of the company's context, changed only for this test, with two currencies whose rate
    // for id 2 is 1.25.
    ctx.multiCurrency = true;
    ctx.CurrencyMem = {{1, "Dollar", "USD", "", 1.0, true, "$%"}, {2, "Euro", "EUR", "", 1.25, false, "%"}};
    TArTransDM dm(f.company.companyDatabase(), ctx);
    dm.NewPayment(kDeposit);
    // The sample's item is not in currency 2, so none load. The header takes currency 2 and its
    // rate from CurrencyMem.
    dm.LoadOpenItems(1, 2);
    QCOMPARE(dm.CashDtlMem.count(), 0);
    QCOMPARE(dm.CashHdrMem.id("CurrencyId"), 2);
    QCOMPARE(dm.CashHdrMem.real("ExchangeRate"), 1.25);

    // Invoice 5009 in euros: its open item and the activity row that made it.
    f.db().exec("UPDATE ArOpen SET CurrencyId = 2, ExchangeRate = 1.1 WHERE ID = 3");
    f.db().exec("UPDATE ArActy SET CurrencyId = 2, ExchangeRate = 1.1 WHERE ID = 4");
    dm.LoadOpenItems(1, 2);
    QCOMPARE(dm.CashDtlMem.count(), 1);
    // The header is filled by hand because enterCheck would load items for currency 1.
    dm.CashHdrMem.setValue("BankID", 1);
    dm.CashHdrMem.setValue("CltID", 1);
    dm.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("100.00")));
    dm.SetDetailAmount(0, "CashAmt", f.money("100.00"));
    const RecordSet open = f.dump("ArOpen");

    // Items loaded for one currency never take another's: a payment whose
    // currency changed since (another bank chosen) writes nothing.
    dm.CashHdrMem.setValue("CurrencyId", 1);
    try {
        dm.PostPayment();
        QFAIL("posted in another currency");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QString("An error occurred posting this Payment.\n"
                                      "Invoice 005009 is in another currency than this Payment."));
    }
    QCOMPARE(f.dump("ArOpen"), open);

    dm.CashHdrMem.setValue("CurrencyId", 2);
    // Back in currency 2, the same entered rows post.
    const int paymentId = dm.PostPayment();
    const Record item = *f.db().queryOne("SELECT * FROM ArOpen WHERE ID = 3");
    // 819.65 - 100.00 = 719.65, and the item now carries the payment's rate of 1.25 instead of its
    // own 1.1.
    QCOMPARE(item.money("Balance"), f.money("719.65"));
    QCOMPARE(item.real("ExchangeRate"), 1.25);

    // Deleted, the item has its own rate again.
    TArTransDM(f.company.companyDatabase(), ctx).DeletePayment(paymentId);
    // The delete restores both the balance and the rate of 1.1, so the dump matches the one taken
    // before posting.
    QCOMPARE(f.dump("ArOpen"), open);
}

// The balances an item was loaded with and has now, said as the payment's
// grid shows them in the region in force.
void TestArTrans::reloadSaysTheBalancesAsTheRegionWritesThem_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("said");
    QTest::newRow("United States")
        << "en_US" << "Invoice 005009 now has a balance of 519.65 (it was 819.65); what you entered on it is kept.";
    QTest::newRow("Germany")
        << "de_DE" << "Invoice 005009 now has a balance of 519,65 (it was 819,65); what you entered on it is kept.";
}

void TestArTrans::reloadSaysTheBalancesAsTheRegionWritesThem()
{
    QFETCH(QString, locale);
    QFETCH(QString, said);
    // The region stays in force for the whole test.
    ScopedRegionalSettings region(RegionalSettings::fromLocale(QLocale(locale)));
    InvoiceFixture f;
    auto dm = newDM(f);
    // dm loads 5009 at 819.65 and enters 200.00 on it without posting.
    enterCheck(*dm, 1, f.money("200.00"));
    dm->SetDetailAmount(0, "CashAmt", f.money("200.00"));
    auto other = newDM(f);
    enterCheck(*other, 1, f.money("300.00"), "8001");
    other->SetDetailAmount(0, "CashAmt", f.money("300.00"));
    // Another payment posts 300.00, leaving the item at 519.65 under dm's loaded rows.
    QVERIFY(other->PostPayment() > 0);
    // ReloadOpenItems returns one sentence per item whose balance changed, with the decimal
    // separator of the region.
    QCOMPARE(dm->ReloadOpenItems(), QStringList{said});
}

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestArTrans)
#include "tst_artrans.moc"
