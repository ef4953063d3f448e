#include "TestEngine.h"
#include "CompanyInvariants.h"
#include "InvoiceFixture.h"
#include "RegionTyping.h"

#include "app/DataFiles.h"
#include "billing/ArTransDM.h"
#include "billing/InvTransDM.h"
#include "platform/core/Errors.h"
#include "platform/db/FolderDatabase.h"
#include "time/ExpensesDM.h"
#include "time/TimeDM.h"

#include <QtTest>

// Two users on one company, each with a connection of their own: one builds
// an invoice (or voids one) from what it read, the other changes, deletes,
// bills or pays the same rows in between. Whatever the order, the other
// user's change survives or the first user's operation is refused whole, and
// every invoice stays exactly its billed lines.
//
// Client 2 of the sample company has four unbilled time logs on project 6
// (4, 12, 23, 28; 12 is of 18-Nov-2008); the fixture adds one employee
// expense and one vendor purchase.
class TestSeveralUsers : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void sampleHoldsTheInvariants();
    void lineChangedAfterLoadingRefusesThePosting_data();
    void lineChangedAfterLoadingRefusesThePosting();
    void changeToALineLeftOffDoesNotStopThePosting();
    void lineDeletedAfterLoadingRefusesThePosting_data();
    void lineDeletedAfterLoadingRefusesThePosting();
    void billedWorkCannotBeDeleted_data();
    void billedWorkCannotBeDeleted();
    void voidOfInvoicePaidMeanwhileIsRefused();
    void lineOpenInAnEditorStopsPostingAndVoid_data();
    void lineOpenInAnEditorStopsPostingAndVoid();
    void cashOnAccountIsCheckedAgainstItsApplications();
};

namespace {

const QDate kInvDate(2009, 1, 5);

struct TwoUsers : InvoiceFixture
{
    // The other user's own connection to the company file.
    db::FolderDatabase other{datafiles::companyDataFileName()};
    int expenseId = 0;
    int purchaseId = 0;

    TwoUsers()
    {
        other.openFolder(company.folder());
        expenseId = addExpense("Expenses", 2, 6, QDate(2008, 12, 10), 2.0, 40.0);
        purchaseId = addExpense("VenExps", 2, 6, QDate(2008, 12, 11), 1.0, 60.0);
    }

    int idOf(const QString &table) const
    {
        return table == "TimeLog" ? 12 : table == "Expenses" ? expenseId : purchaseId;
    }

    // The line as the posting names it.
    QString lineName(const QString &table) const
    {
        if (table == "TimeLog")
            return regionalDates("Time log 12 of 18-Nov-2008");
        if (table == "Expenses")
            return regionalDates(QString("Employee expense %1 of 10-Dec-2008").arg(expenseId));
        return regionalDates(QString("Vendor expense %1 of 11-Dec-2008").arg(purchaseId));
    }

    // The other user corrects the quantity and the description through the
    // module that owns the row, and saves.
    void otherCorrects(const QString &table, int id) { corrects(other, table, id); }
    // The same made through `by`: the other user's connection, or the one
    // the invoice was loaded on (another screen of the same program).
    void corrects(db::FolderDatabase &by, const QString &table, int id)
    {
        if (table == "TimeLog") {
            TTimeDM dm(by, AcctContext());
            QVERIFY(dm.editTimeLog(id));
            dm.setValue("NoHours", 7.0);
            dm.setValue("Descr", "corrected to 7 hours");
            dm.SaveTimeLog();
            return;
        }
        const auto kind = table == "Expenses" ? TExpensesDM::Kind::Employee : TExpensesDM::Kind::Vendor;
        TExpensesDM dm(by, AcctContext());
        QVERIFY(dm.editRecord(kind, id));
        dm.setValue(kind, "NoUnits", 7.0);
        dm.setValue(kind, "Descr", "corrected to 7 units");
        kind == TExpensesDM::Kind::Employee ? dm.SaveExpense() : dm.SaveVendorExpense();
    }

    // The other user opens the line in its editor and types a correction,
    // holding the line's record lock until saveOrCancel().
    struct OpenEditor
    {
        std::unique_ptr<TTimeDM> time;
        std::unique_ptr<TExpensesDM> expenses;
        TExpensesDM::Kind kind = TExpensesDM::Kind::Employee;

        void save()
        {
            if (time)
                time->SaveTimeLog();
            else
                kind == TExpensesDM::Kind::Employee ? expenses->SaveExpense() : expenses->SaveVendorExpense();
        }
        void cancel()
        {
            if (time)
                time->cancelTimeLog();
            else
                expenses->cancelRecord(kind);
        }
    };
    std::unique_ptr<OpenEditor> otherOpens(const QString &table, int id)
    {
        auto e = std::make_unique<OpenEditor>();
        if (table == "TimeLog") {
            e->time = std::make_unique<TTimeDM>(other, AcctContext());
            if (!e->time->editTimeLog(id))
                return nullptr;
            e->time->setValue("NoHours", 3.0);
            e->time->setValue("Descr", "three hours, with a note");
            return e;
        }
        e->kind = table == "Expenses" ? TExpensesDM::Kind::Employee : TExpensesDM::Kind::Vendor;
        e->expenses = std::make_unique<TExpensesDM>(other, AcctContext());
        if (!e->expenses->editRecord(e->kind, id))
            return nullptr;
        e->expenses->setValue(e->kind, "NoUnits", 3.0);
        e->expenses->setValue(e->kind, "Descr", "three units, with a note");
        return e;
    }

    void otherDeletes(const QString &table, int id)
    {
        if (table == "TimeLog") {
            TTimeDM(other, AcctContext()).DeleteTimeLog(id, "Marco Reyes");
        } else {
            TExpensesDM dm(other, AcctContext());
            table == "Expenses" ? dm.DeleteExpense(id, "Marco Reyes") : dm.DeleteVendorExpense(id, "Harbor Supply");
        }
    }

    std::unique_ptr<TInvoiceDM> loadClient2()
    {
        auto dm = newDM();
        dm->NewInvoiceHeader();
        dm->InvHdrMem.setValue("CltId", 2);
        dm->InvHdrMem.setValue("InvDate", kInvDate);
        dm->LoadUnbilledTimeLogs(2, 0, QDate(), false);
        dm->LoadUnbilledExpenses(2, 0, QDate());
        return dm;
    }

    // Everything a posting may write.
    QHash<QString, RecordSet> snapshot()
    {
        QHash<QString, RecordSet> s;
        for (const char *t : {"NextNums", "Invoices", "InvCmts", "ArOpen", "ArActy", "TimeLog", "Expenses", "VenExps",
                              "Jobs"})
            s[t] = dump(t);
        return s;
    }
};

#define VERIFY_INVARIANTS(db)                                                                                          \
    do {                                                                                                               \
        const QStringList breaches = companyInvariantBreaches(db);                                                     \
        QVERIFY2(breaches.isEmpty(), qPrintable(breaches.join('\n')));                                                 \
    } while (false)

// Every table a posting may write is as it was in `before`.
#define VERIFY_UNCHANGED(f, before)                                                                                    \
    do {                                                                                                               \
        for (auto it = (before).begin(); it != (before).end(); ++it)                                                   \
            QVERIFY2((f).dump(it.key()) == it.value(), qPrintable(it.key()));                                          \
    } while (false)

QString refusal(TInvoiceDM &dm)
{
    try {
        dm.PostInvoice(1);
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

QString voidRefusal(TInvTransDM &trans, int invId, int invNo)
{
    try {
        trans.VoidInvoice(invId, invNo, QDate(2009, 1, 20));
    } catch (const AppError &e) {
        return e.message();
    }
    return QString();
}

} // namespace

void TestSeveralUsers::sampleHoldsTheInvariants()
{
    TwoUsers f;
    VERIFY_INVARIANTS(f.db());
}

void TestSeveralUsers::lineChangedAfterLoadingRefusesThePosting_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("quantityField");
    QTest::addColumn<QString>("descr");
    QTest::addColumn<bool>("sameConnection"); // changed by another screen of the program that loaded it
    QTest::newRow("time log") << "TimeLog" << "NoHours" << "corrected to 7 hours" << false;
    QTest::newRow("employee expense") << "Expenses" << "NoUnits" << "corrected to 7 units" << false;
    QTest::newRow("vendor purchase") << "VenExps" << "NoUnits" << "corrected to 7 units" << false;
    QTest::newRow("time log, same connection") << "TimeLog" << "NoHours" << "corrected to 7 hours" << true;
    QTest::newRow("vendor purchase, same connection") << "VenExps" << "NoUnits" << "corrected to 7 units" << true;
}

void TestSeveralUsers::lineChangedAfterLoadingRefusesThePosting()
{
    QFETCH(QString, table);
    QFETCH(QString, quantityField);
    QFETCH(QString, descr);
    QFETCH(bool, sameConnection);
    TwoUsers f;
    const int id = f.idOf(table);
    auto dm = f.loadClient2();
    f.corrects(sameConnection ? f.company.companyDatabase() : f.other, table, id);
    const auto before = f.snapshot();

    QCOMPARE(refusal(*dm),
             "An error occurred posting New Invoice.\n" + f.lineName(table) + " has been changed meanwhile.");
    VERIFY_UNCHANGED(f, before);

    // Loaded again, the invoice bills the corrected line as it now stands.
    dm = f.loadClient2();
    const int invId = dm->PostInvoice(1);
    const Record line = *f.db().queryOne(QString("SELECT * FROM %1 WHERE ID = ?").arg(table), {id});
    QCOMPARE(line.real(quantityField), 7.0);
    QCOMPARE(line.real(quantityField + "Billed"), 7.0);
    QCOMPARE(line.text("Descr"), descr);
    QCOMPARE(line.integer("InvID"), invId);
    VERIFY_INVARIANTS(f.db());
}

void TestSeveralUsers::changeToALineLeftOffDoesNotStopThePosting()
{
    TwoUsers f;
    auto dm = f.loadClient2();
    const int row = dm->InvTimeLogMem.locate({"ID"}, {12});
    dm->InvTimeLogMem.setValue(row, "Selected", false);
    f.otherCorrects("TimeLog", 12);
    const int invId = dm->PostInvoice(1);

    const Record line = *f.db().queryOne("SELECT * FROM TimeLog WHERE ID = 12");
    QVERIFY(!line.flag("Billed"));
    QCOMPARE(line.real("NoHours"), 7.0);
    QCOMPARE(line.text("Descr"), QString("corrected to 7 hours"));
    QCOMPARE(f.db().scalar("SELECT count(*) FROM TimeLog WHERE InvID = ?", {invId}).toInt(), 3);
    VERIFY_INVARIANTS(f.db());
}

void TestSeveralUsers::lineDeletedAfterLoadingRefusesThePosting_data()
{
    QTest::addColumn<QString>("table");
    QTest::newRow("time log") << "TimeLog";
    QTest::newRow("employee expense") << "Expenses";
    QTest::newRow("vendor purchase") << "VenExps";
}

void TestSeveralUsers::lineDeletedAfterLoadingRefusesThePosting()
{
    QFETCH(QString, table);
    TwoUsers f;
    auto dm = f.loadClient2();
    f.otherDeletes(table, f.idOf(table));
    QVERIFY(!f.db().queryOne(QString("SELECT ID FROM %1 WHERE ID = ?").arg(table), {f.idOf(table)}));
    const auto before = f.snapshot();

    // The totals were summed from the lines as loaded: posting now would
    // bill work that is gone.
    QCOMPARE(refusal(*dm),
             "An error occurred posting New Invoice.\n" + f.lineName(table) + " has been deleted meanwhile.");
    VERIFY_UNCHANGED(f, before);

    dm = f.loadClient2();
    dm->PostInvoice(1);
    VERIFY_INVARIANTS(f.db());
}

void TestSeveralUsers::billedWorkCannotBeDeleted_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<bool>("sampleLine"); // else billed by the first user just now
    QTest::addColumn<QString>("message");
    QTest::newRow("time log 1 of invoice 5008") << "TimeLog" << true << "This Time Log has been BILLED.";
    QTest::newRow("time log billed meanwhile") << "TimeLog" << false << "This Time Log has been BILLED.";
    QTest::newRow("employee expense billed meanwhile") << "Expenses" << false << "This Expense has been BILLED.";
    QTest::newRow("vendor purchase billed meanwhile") << "VenExps" << false << "This Expense has been BILLED.";
}

void TestSeveralUsers::billedWorkCannotBeDeleted()
{
    QFETCH(QString, table);
    QFETCH(bool, sampleLine);
    QFETCH(QString, message);
    TwoUsers f;
    const int id = sampleLine ? 1 : f.idOf(table);
    // The other user's list was read while the line was unbilled (or the
    // other user never looked): only the stored row counts.
    if (!sampleLine)
        f.loadClient2()->PostInvoice(1);
    const auto before = f.snapshot();
    try {
        f.otherDeletes(table, id);
        QFAIL("billed work was deleted");
    } catch (const RefusedError &e) {
        QCOMPARE(e.message(), message);
    }
    VERIFY_UNCHANGED(f, before);
    VERIFY_INVARIANTS(f.db());
}

void TestSeveralUsers::voidOfInvoicePaidMeanwhileIsRefused()
{
    TwoUsers f;
    // The first user's screen has found 5010 (id 4, client 5) unpaid...
    TInvTransDM trans(f.company.companyDatabase());
    QVERIFY(trans.IsInvoiceUnpaid(4));
    // ...when the other user posts a payment of 500.00 on it.
    TArTransDM pay(f.other, BillingContext::fromCompany(f.other.db()));
    pay.CashHdrMem.setValue("BankID", 1);
    pay.CashHdrMem.setValue("CltID", 5);
    pay.CashHdrMem.setValue("CheckNo", "7001");
    pay.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("500.00")));
    pay.LoadOpenItems(5, 1);
    pay.SetDetailAmount(0, "CashAmt", f.money("500.00"));
    QVERIFY(pay.PostPayment() > 0);
    const auto before = f.snapshot();

    try {
        trans.VoidInvoice(4, 5010, QDate(2009, 1, 15));
        QFAIL("the void left a payment applied to nothing");
    } catch (const RefusedError &e) {
        QCOMPARE(e.message(), QString("This Invoice has been paid.\r\nPlease Void any Payments before Voiding this "
                                      "Invoice."));
    }
    VERIFY_UNCHANGED(f, before);
    QCOMPARE(f.db().queryOne("SELECT Balance FROM Invoices WHERE ID = 4")->money("Balance"), f.money("760.00"));
    VERIFY_INVARIANTS(f.db());
}

void TestSeveralUsers::lineOpenInAnEditorStopsPostingAndVoid_data()
{
    QTest::addColumn<QString>("table");
    QTest::addColumn<QString>("quantityField");
    QTest::newRow("time log") << "TimeLog" << "NoHours";
    QTest::newRow("employee expense") << "Expenses" << "NoUnits";
    QTest::newRow("vendor purchase") << "VenExps" << "NoUnits";
}

// The editor holds the line's record lock: posting and void wait for it as
// long as an editor waits for a lock, then give up naming the line, having
// written nothing; the editor's correction goes in, and the invoice then
// bills it.
void TestSeveralUsers::lineOpenInAnEditorStopsPostingAndVoid()
{
    QFETCH(QString, table);
    QFETCH(QString, quantityField);
    TwoUsers f;
    const int id = f.idOf(table);
    auto dm = f.loadClient2();
    auto editor = f.otherOpens(table, id);
    QVERIFY(editor);
    auto before = f.snapshot();
    QCOMPARE(refusal(*dm),
             "An error occurred posting New Invoice.\n" + f.lineName(table) + " is being edited by another user.");
    VERIFY_UNCHANGED(f, before);

    // The editor's OK stores the correction; the invoice, loaded again,
    // bills it.
    editor->save();
    dm = f.loadClient2();
    const int invId = dm->PostInvoice(1);
    const int invNo = dm->postedInvoiceNo();
    const QString select = QString("SELECT * FROM %1 WHERE ID = ?").arg(table);
    QCOMPARE(f.db().queryOne(select, {id})->real(quantityField + "Billed"), 3.0);
    QCOMPARE(f.db().queryOne(select, {id})->integer("InvID"), invId);

    // Opened again (a billed line is still opened, for its description),
    // the line keeps the void of its invoice off.
    editor = f.otherOpens(table, id);
    QVERIFY(editor);
    before = f.snapshot();
    TInvTransDM trans(f.company.companyDatabase());
    QCOMPARE(voidRefusal(trans, invId, invNo),
             "An error occurred Voiding Invoice.\n" + f.lineName(table) + " is being edited by another user.");
    VERIFY_UNCHANGED(f, before);

    // Once the editor is closed, the void goes through.
    editor->cancel();
    QCOMPARE(voidRefusal(trans, invId, invNo), QString());
    QVERIFY(!f.db().queryOne(select, {id})->flag("Billed"));
    VERIFY_INVARIANTS(f.db());
}

namespace {
int rowOfDocument(const TArTransDM &dm, int typeTrans, const QString &docNo)
{
    for (int i = 0; i < dm.CashDtlMem.count(); ++i)
        if (dm.CashDtlMem.at(i).id("TypeTrans") == typeTrans && dm.CashDtlMem.at(i).text("DocNo") == docNo)
            return i;
    return -1;
}
} // namespace

// The shared invariants follow a check's cash on account through the
// payments that use it, and tell when its credit no longer matches them.
void TestSeveralUsers::cashOnAccountIsCheckedAgainstItsApplications()
{
    TwoUsers f;
    const BillingContext ctx = BillingContext::fromCompany(f.db());
    // Client 5 pays 500.00 on invoice 5010 with a check of 600.00.
    TArTransDM first(f.company.companyDatabase(), ctx);
    first.NewPayment(QDate(2009, 1, 10));
    first.CashHdrMem.setValue("BankID", 1);
    first.CashHdrMem.setValue("CltID", 5);
    first.CashHdrMem.setValue("CheckNo", "7001");
    first.LoadOpenItems(5, 1);
    first.SetDetailAmount(rowOfDocument(first, 1, "005010"), "CashAmt", f.money("500.00"));
    first.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("600.00")));
    first.AddCashOnAccount();
    QVERIFY(first.PostPayment() > 0);
    VERIFY_INVARIANTS(f.db());

    // A later check of 60.00 pays 100.00 of the invoice, 40.00 of it out
    // of the cash on account.
    TArTransDM second(f.other, BillingContext::fromCompany(f.other.db()));
    second.NewPayment(QDate(2009, 1, 20));
    second.CashHdrMem.setValue("BankID", 1);
    second.CashHdrMem.setValue("CltID", 5);
    second.CashHdrMem.setValue("CheckNo", "7002");
    second.LoadOpenItems(5, 1);
    const int credit = rowOfDocument(second, 2, "7001");
    QVERIFY(credit >= 0);
    second.SetDetailAmount(rowOfDocument(second, 1, "005010"), "CashAmt", f.money("100.00"));
    second.SetDetailAmount(credit, "CashAmt", -f.money("40.00"));
    second.CashHdrMem.setValue("CheckAmt", QVariant::fromValue(f.money("60.00")));
    QVERIFY(second.IsCheckFullyApplied());
    QVERIFY(second.PostPayment() > 0);
    QCOMPARE(f.db().queryOne("SELECT Balance FROM ArOpen WHERE TypeTrans = 2 AND ApplyToType = 2")->money("Balance"),
             -f.money("60.00"));
    VERIFY_INVARIANTS(f.db());

    f.db().exec("UPDATE ArOpen SET Balance = Balance + 100000 WHERE TypeTrans = 2 AND ApplyToType = 2");
    const QStringList breaches = companyInvariantBreaches(f.db());
    QCOMPARE(breaches.size(), 1);
    QVERIFY2(breaches.first().startsWith("cash on account ") && breaches.first().contains(" of check 7001 holds -50.00 "),
             qPrintable(breaches.first()));
    f.db().exec("DELETE FROM ArOpen WHERE TypeTrans = 2 AND ApplyToType = 2");
    QVERIFY2(companyInvariantBreaches(f.db()).value(0).contains(" has -60.00 left but no open item"),
             qPrintable(companyInvariantBreaches(f.db()).join('\n')));
}

QTEST_GUILESS_MAIN(TestSeveralUsers)
#include "tst_severalusers.moc"
