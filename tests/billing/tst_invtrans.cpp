/*
 * Tests TInvTransDM, which tells whether an invoice is unpaid and voids or deletes a posted
 * invoice. It also tests the invoice data module's FixInvoiceOpenItems repair and the invoicecodes
 * document-number format. Each test starts from an InvoiceFixture database on the test server, and
 * postClient2 posts a fresh invoice so a void has an untouched invoice to reverse. Refusals are
 * checked by dumping the affected tables before the call and comparing them after, which shows
 * nothing was written. The repair tests delete ArOpen rows, run the repair, then read back the
 * rebuilt items and the debug lines it sends.
 */
#include "TestEngine.h"
#include "InvoiceFixture.h"

#include "billing/InvTransDM.h"
#include "billing/InvoiceCodes.h"
#include "platform/core/Errors.h"

#include <QtTest>

// Taking invoices back: the unpaid test, void and delete; and the repair
// that gives invoices their lost open items back.
class TestInvTrans : public QObject
{
    Q_OBJECT
private slots:
    // Every test here needs the database server; without it the whole class is skipped.
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void documentNumber_data();
    void documentNumber();
    void unpaid_data();
    void unpaid();
    void voidUnbillsLinesAndRemovesOpenItem();
    void voidOfPaidInvoiceIsRefused();
    void voidWithoutOpenItemAddsCredit();
    void voidLeavesCashOnAccountWithSameIdAlone();
    void deleteKeepsPaymentsCommentsAndNumbering();
    void repairRestoresLostOpenItems();
    void repairPassesOver_data();
    void repairPassesOver();
    void repairWritesNumberAndRoundedBalance_data();
    void repairWritesNumberAndRoundedBalance();
    void repairMakesItemLinesOnlyWhileLogging();
};

namespace {
// A fixed void date lets the written TransDate and VoidDate be compared exactly.
const QDate kVoidDate(2009, 2, 2);

// Posts client 2's four lines (925.00) as invoice 5011, with the hours of
// time log 12 raised to 2.5 on the invoice; returns its id.
int postClient2(InvoiceFixture &f)
{
    auto dm = f.newDM();
    dm->InvHdrMem.setValue("CltId", 2);
    dm->InvHdrMem.setValue("InvDate", QDate(2009, 1, 5));
    // Loads all of client 2's unbilled logs and expenses onto the new invoice before one billed
    // field is changed.
    dm->LoadUnbilledTimeLogs(2, 0, QDate(), false);
    dm->LoadUnbilledExpenses(2, 0, QDate());
    // Raising these hours lifts the posted total from 925.00 to 975.00, the amount the void later
    // reverses.
    dm->SetTimeLogField(1, "NoHoursBilled", 2.5);
    return dm->PostInvoice(1);
}
} // namespace

void TestInvTrans::documentNumber_data()
{
    QTest::addColumn<int>("invNo");
    QTest::addColumn<QString>("docNo");
    // Numbers are padded with leading zeros to six digits; a seven-digit number is left as it is.
    QTest::newRow("7") << 7 << "000007";
    QTest::newRow("5011") << 5011 << "005011";
    QTest::newRow("seven digits") << 1234567 << "1234567";
}

void TestInvTrans::documentNumber()
{
    QFETCH(int, invNo);
    QFETCH(QString, docNo);
    QCOMPARE(invoicecodes::DocumentNumber(invNo), docNo);
}

void TestInvTrans::unpaid_data()
{
    QTest::addColumn<int>("invId");
    QTest::addColumn<bool>("unpaid");
    QTest::newRow("5007 paid") << 1 << false;
    // Any payment counts, so a part-paid invoice is not unpaid.
    QTest::newRow("5009 part paid") << 3 << false;
    QTest::newRow("5010 open") << 4 << true;
    // An id with no invoice reports unpaid rather than failing.
    QTest::newRow("no such invoice") << 77 << true;
}

void TestInvTrans::unpaid()
{
    QFETCH(int, invId);
    QFETCH(bool, unpaid);
    InvoiceFixture f;
    TInvTransDM trans(f.company.companyDatabase());
    QCOMPARE(trans.IsInvoiceUnpaid(invId), unpaid);
}

void TestInvTrans::voidUnbillsLinesAndRemovesOpenItem()
{
    InvoiceFixture f;
    const int invId = postClient2(f);
    TInvTransDM trans(f.company.companyDatabase());
    QVERIFY(trans.IsInvoiceUnpaid(invId));
    trans.VoidInvoice(invId, 5011, kVoidDate);

    // Each of client 2's logs is unbilled again, with every billed figure reset to the log's own,
    // so the 2.5 hours set at posting go back to NoHours.
    for (const Record &l : f.db().query("SELECT * FROM TimeLog WHERE CltID = 2")) {
        QVERIFY(!l.flag("Billed"));
        QCOMPARE(l.integer("InvID"), 0);
        QVERIFY(l.isNull("DateBilled"));
        QCOMPARE(l.real("NoHoursBilled"), l.real("NoHours"));
        QCOMPARE(l.real("RateBilled"), l.real("BillingRate"));
        QCOMPARE(l.money("AmtBilled"), l.money("BillingAmt"));
        QCOMPARE(l.money("TaxAmtBilled"), l.money("BillingTaxAmt"));
    }
    // The invoice's untouched open item (ApplyToType 1) is removed, not offset by a credit.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArOpen WHERE ApplyToID = ? AND ApplyToType = 1", {invId}).toInt(), 0);
    // A TypeTrans 3 activity row records the void as minus the posted 975.00, under the six-digit
    // document number.
    const Record voidRow = *f.db().queryOne("SELECT * FROM ArActy WHERE ApplyToID = ? AND TypeTrans = 3", {invId});
    QCOMPARE(voidRow.money("Amt"), -f.money("975.00"));
    QCOMPARE(voidRow.date("TransDate"), kVoidDate);
    QCOMPARE(voidRow.text("DocNo"), QString("005011"));
    const Record inv = *f.db().queryOne("SELECT * FROM Invoices WHERE ID = ?", {invId});
    QVERIFY(inv.flag("Voided"));
    QCOMPARE(inv.date("VoidDate"), kVoidDate);
    // Every stored amount on the voided invoice is zeroed.
    for (const char *col : {"TimeLogAmt", "TimeLogTaxAmt", "ExpensesAmt", "ExpensesTaxAmt", "InvAmt", "DepositAmt",
                            "TaxAmt", "Balance"})
        QCOMPARE(inv.money(col), Money());
    // After the void the invoice still tests unpaid, so the second void below is refused with the
    // already-voided message rather than the paid one.
    QVERIFY(trans.IsInvoiceUnpaid(invId));

    // A second void would take the first one's entries back: refused.
    const QStringList tables = {"Invoices", "ArOpen", "ArActy", "TimeLog"};
    // Snapshots the four tables a void touches, so the refusal can be shown to write nothing.
    QHash<QString, RecordSet> before;
    for (const QString &t : tables)
        before[t] = f.dump(t);
    try {
        trans.VoidInvoice(invId, 5011, kVoidDate.addDays(1));
        QFAIL("voided twice");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QString("Invoice 5011 has already been voided."));
    }
    for (const QString &t : tables)
        QVERIFY2(f.dump(t) == before[t], qPrintable(t));

    // The lines can be invoiced again.
    QCOMPARE(postClient2(f) > invId, true);
}

void TestInvTrans::voidOfPaidInvoiceIsRefused()
{
    InvoiceFixture f;
    // 5009 (id 3): 1819.65 with 1000.00 paid. The void asks for itself, not
    // only the screen before it.
    const QStringList tables = {"Invoices", "ArOpen", "ArActy", "TimeLog", "Expenses", "VenExps"};
    QHash<QString, RecordSet> before;
    for (const QString &t : tables)
        before[t] = f.dump(t);
    TInvTransDM trans(f.company.companyDatabase());
    try {
        trans.VoidInvoice(3, 5009, kVoidDate);
        QFAIL("a paid invoice was voided");
    } catch (const RefusedError &e) {
        QCOMPARE(e.message(), QString("This Invoice has been paid.\r\nPlease Void any Payments before Voiding this "
                                      "Invoice."));
    }
    // No table changed, so the refusal comes before any write.
    for (const QString &t : tables)
        QVERIFY2(f.dump(t) == before[t], qPrintable(t));
}

void TestInvTrans::voidWithoutOpenItemAddsCredit()
{
    InvoiceFixture f;
    // 5010 (id 4), 1260.00 unpaid, has lost its open item: the void still
    // takes the invoice off the receivables, with a credit.
    f.db().exec("DELETE FROM ArOpen WHERE ApplyToID = 4 AND ApplyToType = 1");
    TInvTransDM trans(f.company.companyDatabase());
    trans.VoidInvoice(4, 5010, kVoidDate);
    // With no item to delete, the void posts a TypeTrans 3 open item of -1260.00 whose balance
    // stays open as a credit.
    const RecordSet open = f.db().query("SELECT * FROM ArOpen WHERE ApplyToID = 4 ORDER BY ID");
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].integer("TypeTrans"), 3);
    QCOMPARE(open[0].money("Amt"), -f.money("1260.00"));
    QCOMPARE(open[0].money("Balance"), -f.money("1260.00"));
    QCOMPARE(open[0].date("TransDate"), kVoidDate);
    // The void still unlinks every time log from the invoice.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM TimeLog WHERE InvID = 4").toInt(), 0);
}

void TestInvTrans::voidLeavesCashOnAccountWithSameIdAlone()
{
    InvoiceFixture f;
    // A payment's cash on account holds its own ArOpen id in ApplyToID; give
    // it the number the next invoice will get, ahead of that invoice's item.
    const int nextId = f.db().scalar("SELECT max(ID) FROM Invoices").toInt() + 1;
    // -500000 in ten-thousandths is -50.00 of cash on account, marked ApplyToType 2.
    f.db().exec("INSERT INTO ArOpen (ID, CltID, TypeTrans, DocNo, ApplyToID, ApplyToType, Amt, Balance) "
                "VALUES (?, 2, 2, '881', ?, 2, ?, ?)",
                {nextId, nextId, -500000LL, -500000LL});
    const int invId = postClient2(f);
    QCOMPARE(invId, nextId);
    TInvTransDM trans(f.company.companyDatabase());
    trans.VoidInvoice(invId, 5011, kVoidDate);
    const RecordSet open = f.db().query("SELECT * FROM ArOpen WHERE ApplyToID = ?", {invId});
    // Only the cash row remains: the void removed the invoice's own item and, because that item
    // existed, added no credit.
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].integer("ApplyToType"), 2);
    QCOMPARE(open[0].money("Balance"), -f.money("50.00"));
}

void TestInvTrans::deleteKeepsPaymentsCommentsAndNumbering()
{
    InvoiceFixture f;
    // A comment row for invoice 3 that the delete must keep.
    f.db().exec("INSERT INTO InvCmts (InvId, JobId, Comments) VALUES (3, 1, 'Kept.')");
    // 5009 is paid in part, so it cannot be voided today; files from before
    // that rule may hold such a void.
    f.db().exec("UPDATE Invoices SET Voided = 1, VoidDate = '2009-02-02' WHERE ID = 3");
    TInvTransDM trans(f.company.companyDatabase());
    trans.DeleteInvoice(3, 5009);
    QCOMPARE(f.db().scalar("SELECT count(*) FROM Invoices WHERE ID = 3").toInt(), 0);
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArOpen WHERE ApplyToID = 3").toInt(), 0);
    // Afterwards only one activity row, of TypeTrans 2, still refers to invoice 3.
    const RecordSet acty = f.db().query("SELECT TypeTrans FROM ArActy WHERE ApplyToID = 3");
    QCOMPARE(acty.size(), 1);
    QCOMPARE(acty[0].integer("TypeTrans"), 2);
    // Payments stay: ArPymt still holds three rows.
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArPymt").toInt(), 3);
    QCOMPARE(f.db().scalar("SELECT count(*) FROM InvCmts WHERE InvId = 3").toInt(), 1);
    // The numbering counter reads 5010 after the delete; removing 5009 does not set it back to
    // that number.
    QCOMPARE(f.db().scalar("SELECT NextInvNo FROM NextNums").toInt(), 5010);
}

void TestInvTrans::repairRestoresLostOpenItems()
{
    InvoiceFixture f;
    f.db().exec("DELETE FROM ArOpen"); // the items of 5009 and 5010
    // Cash on account whose own id equals 5010's invoice id: no item of it.
    f.db().exec("INSERT INTO ArOpen (ID, CltID, TypeTrans, ApplyToID, ApplyToType, Amt, Balance) "
                "VALUES (4, 5, 2, 4, 2, -10000, -10000)");
    // Renumbering 5010 to 7 shows that the rebuilt item takes its numbers and due date from the
    // invoice as it now stands.
    f.db().exec("UPDATE Invoices SET InvNo = 7, DueDate = '2009-01-21' WHERE ID = 4");
    auto dm = f.newDM();
    QStringList steps;
    dm->context().debugLine = [&steps](const QString &line) { steps << line; };
    // The repair must add an item for invoice 4 even though the cash row shares id 4, because that
    // row's ApplyToType is 2.
    dm->FixInvoiceOpenItems();
    const RecordSet open = f.db().query("SELECT * FROM ArOpen WHERE ApplyToType = 1 ORDER BY ApplyToID");
    QCOMPARE(open.size(), 2);
    QCOMPARE(open[0].integer("ApplyToID"), 3);
    // 819.65 is 5009's 1819.65 less the 1000.00 paid.
    QCOMPARE(open[0].money("Amt"), f.money("819.65"));
    QCOMPARE(open[0].money("Balance"), f.money("819.65"));
    QCOMPARE(open[0].text("DocNo"), QString("005009"));
    QCOMPARE(open[1].integer("ApplyToID"), 4);
    // DocNo and ApplyToNo both carry the padded number of the renumbered invoice.
    QCOMPARE(open[1].text("DocNo"), QString("000007"));
    QCOMPARE(open[1].text("ApplyToNo"), QString("000007"));
    QCOMPARE(open[1].integer("CltID"), 5);
    QCOMPARE(open[1].integer("TypeTrans"), 1);
    // The transaction date is the invoice's date; the due date is the one just set.
    QCOMPARE(open[1].date("TransDate"), QDate(2008, 12, 22));
    QCOMPARE(open[1].date("DueDate"), QDate(2009, 1, 21));
    QCOMPARE(open[1].money("Amt"), f.money("1260.00"));
    QCOMPARE(open[1].money("CashAmt"), Money());
    // The item is written in currency 1 at rate 1.0, with no cash applied.
    QCOMPARE(open[1].integer("CurrencyId"), 1);
    QCOMPARE(open[1].real("ExchangeRate"), 1.0);
    // One "A/R Open Append" line is sent for each rebuilt item.
    QCOMPARE(steps.count("A/R Open Append"), 2);

    const RecordSet before = f.dump("ArOpen");
    // A second run finds both items present and writes nothing.
    dm->FixInvoiceOpenItems();
    QCOMPARE(f.dump("ArOpen"), before);
}

void TestInvTrans::repairPassesOver_data()
{
    QTest::addColumn<QString>("change");
    // Client 5, invoice 5010's client, is made inactive.
    QTest::newRow("inactive client") << "UPDATE Clients SET Active = 0 WHERE ID = 5";
    QTest::newRow("no balance") << "UPDATE Invoices SET Balance = 0 WHERE ID = 4";
    // An empty change selects the void branch below instead of an SQL edit.
    QTest::newRow("voided") << "";
    // A TypeTrans 3 credit of -12600000, i.e. -1260.00, already against invoice 4 counts as its
    // item.
    QTest::newRow("void credit in place") << "INSERT INTO ArOpen (CltID, TypeTrans, ApplyToID, ApplyToType, Amt, "
                                             "Balance) VALUES (5, 3, 4, 1, -12600000, -12600000)";
}

void TestInvTrans::repairPassesOver()
{
    QFETCH(QString, change);
    InvoiceFixture f;
    if (change.isEmpty()) {
        TInvTransDM trans(f.company.companyDatabase());
        trans.VoidInvoice(4, 5010, kVoidDate); // removes 5010's untouched item
    } else {
        // Each SQL case first removes invoice 4's item, so only the change decides whether the
        // repair adds one.
        f.db().exec("DELETE FROM ArOpen WHERE ApplyToID = 4");
        f.db().exec(change);
    }
    const RecordSet before = f.dump("ArOpen");
    f.newDM()->FixInvoiceOpenItems();
    QCOMPARE(f.dump("ArOpen"), before);
}

void TestInvTrans::repairWritesNumberAndRoundedBalance_data()
{
    QTest::addColumn<QVariant>("invNo");
    QTest::addColumn<qint64>("balance"); // ten-thousandths
    QTest::addColumn<QString>("docNo");
    QTest::addColumn<qint64>("amt");
    QTest::newRow("short number, whole cents") << QVariant(7) << qint64(12600000) << "000007" << qint64(12600000);
    QTest::newRow("seven digits") << QVariant(1234567) << qint64(10000) << "1234567" << qint64(10000);
    // A null number reads as 0 and pads to six zeros.
    QTest::newRow("no number") << QVariant() << qint64(10000) << "000000" << qint64(10000);
    // Padding counts the minus sign, so -12 becomes "000-12".
    QTest::newRow("negative number") << QVariant(-12) << qint64(10000) << "000-12" << qint64(10000);
    // 819.6550 rounds up to 819.66; the next row's 819.6549 rounds down to 819.65.
    QTest::newRow("half a cent up") << QVariant(8) << qint64(8196550) << "000008" << qint64(8196600);
    QTest::newRow("under half a cent") << QVariant(8) << qint64(8196549) << "000008" << qint64(8196500);
    // Credits round away from zero at half a cent: -10.0050 becomes -10.01, while -10.0049 becomes
    // -10.00.
    QTest::newRow("credit, half a cent") << QVariant(9) << qint64(-100050) << "000009" << qint64(-100100);
    QTest::newRow("credit, under half") << QVariant(9) << qint64(-100049) << "000009" << qint64(-100000);
}

// The item put back carries the number and the amount that posting the
// invoice would have given it.
void TestInvTrans::repairWritesNumberAndRoundedBalance()
{
    QFETCH(QVariant, invNo);
    QFETCH(qint64, balance);
    QFETCH(QString, docNo);
    QFETCH(qint64, amt);
    InvoiceFixture f;
    f.db().exec("DELETE FROM ArOpen");
    // Sets 5010's number and raw balance for the case under test.
    f.db().exec("UPDATE Invoices SET InvNo = ?, Balance = ? WHERE ID = 4", {invNo, balance});
    // Zeroing every other balance leaves invoice 4 as the only one the repair acts on.
    f.db().exec("UPDATE Invoices SET Balance = 0 WHERE ID <> 4");
    f.newDM()->FixInvoiceOpenItems();
    const RecordSet open = f.db().query("SELECT * FROM ArOpen");
    QCOMPARE(open.size(), 1);
    QCOMPARE(open[0].integer("ApplyToID"), 4);
    QCOMPARE(open[0].text("DocNo"), docNo);
    QCOMPARE(open[0].text("ApplyToNo"), docNo);
    // Raw values compare the exact ten-thousandths after rounding.
    QCOMPARE(open[0].money("Amt").raw(), amt);
    QCOMPARE(open[0].money("Balance").raw(), amt);
    // Cross-checks the same row against DocumentNumber and RoundCurrency directly.
    QCOMPARE(open[0].text("DocNo"), invoicecodes::DocumentNumber(invNo.toInt()));
    QCOMPARE(open[0].money("Amt"), RoundCurrency(Money::fromRaw(balance)));
}

// The lines of each item are made for the log only while it keeps them.
void TestInvTrans::repairMakesItemLinesOnlyWhileLogging()
{
    InvoiceFixture f;
    f.db().exec("DELETE FROM ArOpen");
    auto dm = f.newDM();
    QStringList steps;
    bool logging = false;
    dm->context().debugLine = [&steps](const QString &line) { steps << line; };
    // debugLogging decides whether the per-item lines are built; the transaction line is sent
    // either way.
    dm->context().debugLogging = [&logging] { return logging; };
    dm->FixInvoiceOpenItems();
    QCOMPARE(f.db().scalar("SELECT count(*) FROM ArOpen").toInt(), 2);
    // With logging off both items are still written, but only the transaction line reaches
    // debugLine.
    QCOMPARE(steps, QStringList{"Start Transaction"});

    // Clearing ArOpen again gives the second run two items to rebuild.
    f.db().exec("DELETE FROM ArOpen");
    steps.clear();
    logging = true;
    dm->FixInvoiceOpenItems();
    // Each item now logs its append and then its post.
    QCOMPARE(steps, (QStringList{"Start Transaction", "A/R Open Append", "A/R Open Posted", "A/R Open Append",
                                 "A/R Open Posted"}));
}

QTEST_GUILESS_MAIN(TestInvTrans)
#include "tst_invtrans.moc"
