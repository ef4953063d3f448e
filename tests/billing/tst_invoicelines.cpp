/*
 * Tests loading a client's unbilled time and expense lines into the invoice being built, and the
 * overrides applied to them afterwards. Each test seeds rows through an InvoiceFixture's database,
 * creates a data module with newDM, calls LoadUnbilledTimeLogs and LoadUnbilledExpenses, then
 * checks the loaded lines in InvTimeLogMem and InvExpensesMem and the totals in the header buffer
 * InvHdrMem. Data-driven tests pair a _data method, which declares columns and rows, with the test
 * that reads them through QFETCH. Seeding has to finish before newDM and the loads, and overrides
 * through SetTimeLogField and SetExpenseField only act on lines already loaded.
 */
#include "InvoiceFixture.h"

#include <QtTest>

// Loading a client's unbilled lines into the invoice being built, in the
// client's currency, and the overrides on them.
class TestInvoiceLines : public QObject
{
    Q_OBJECT
private slots:
    void convertsIntoClientCurrency_data();
    void convertsIntoClientCurrency();
    void overrideExtendsAmountAndTax();
    void projectAndCutoffChooseLines_data();
    void projectAndCutoffChooseLines();
    void headerTotalsAddUp();
    void sortedByTaskUnassignedFirst();
};

// Worked example for the first row: the rate ratio is 1.5 / 0.75 = 2, so the rate 100 becomes 200,
// the amount 100.00 becomes 200.00 and the tax 6.00 becomes 12.00.
void TestInvoiceLines::convertsIntoClientCurrency_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("lineCurrency");
    QTest::addColumn<int>("clientCurrency");
    QTest::addColumn<bool>("clientActive");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("tax");
    QTest::addColumn<double>("expectedRate");
    QTest::addColumn<QString>("expectedAmount");
    QTest::addColumn<QString>("expectedTax");
    // Currencies: 2 at 1.5, 3 at 0.75, 4 at 1.2346, 5 at 0.5, 6 at 0.
    QTest::newRow("1.5 into 0.75") << true << 2 << 3 << true << 100.0 << "100.00" << "6.00" << 200.0 << "200.00" << "12.00";
    // The rate in one step and to the ten-thousandth, the amount worked out
    // from it: 24.692, and 1 h of it 24.69 (each converted and rounded on
    // its own would be 24.70 beside 24.70, through 12.35).
    QTest::newRow("rate to the ten-thousandth") << true << 4 << 5 << true << 10.0 << "10.00" << "0.00" << 24.692
                                                << "24.69" << "0.00";
    // Each row from here expects the line to load unchanged: multi-currency switched off, the line
    // already in the client's currency, a currency id that is not seeded, a client rate of 0, and
    // an inactive client.
    QTest::newRow("multi-currency off") << false << 2 << 3 << true << 100.0 << "100.00" << "6.00" << 100.0 << "100.00" << "6.00";
    QTest::newRow("client's own currency") << true << 2 << 2 << true << 100.0 << "100.00" << "6.00" << 100.0 << "100.00" << "6.00";
    // Id 99 is not among the seeded currencies, so its rate cannot be looked up.
    QTest::newRow("line currency unknown") << true << 99 << 3 << true << 100.0 << "100.00" << "6.00" << 100.0 << "100.00" << "6.00";
    QTest::newRow("client currency unknown") << true << 2 << 99 << true << 100.0 << "100.00" << "6.00" << 100.0 << "100.00" << "6.00";
    QTest::newRow("client rate 0") << true << 2 << 6 << true << 100.0 << "100.00" << "6.00" << 100.0 << "100.00" << "6.00";
    QTest::newRow("inactive client") << true << 2 << 3 << false << 100.0 << "100.00" << "6.00" << 100.0 << "100.00" << "6.00";
}

void TestInvoiceLines::convertsIntoClientCurrency()
{
    QFETCH(bool, multi);
    QFETCH(int, lineCurrency);
    QFETCH(int, clientCurrency);
    QFETCH(bool, clientActive);
    QFETCH(double, rate);
    QFETCH(QString, amount);
    QFETCH(QString, tax);
    QFETCH(double, expectedRate);
    QFETCH(QString, expectedAmount);
    QFETCH(QString, expectedTax);
    InvoiceFixture f;
    // These ids and rates match the comment in the data method, and none of them is flagged as the
    // base currency.
    const std::pair<int, double> currencies[] = {{2, 1.5}, {3, 0.75}, {4, 1.2346}, {5, 0.5}, {6, 0.0}};
    for (const auto &[id, xr] : currencies)
        f.db().exec("INSERT INTO Currency (ID, Descr, Symbol, ExchangeRate, BaseCurrencyFlag) VALUES (?, ?, ?, ?, 0)",
                    {id, QStringLiteral("Currency %1").arg(id), QStringLiteral("C%1").arg(id), xr});
    // The flag is set on every Defaults row, so it applies to the whole company.
    f.db().exec("UPDATE Defaults SET MultiCurrencyFlag = ?", {multi});
    // Only client 6 gets the row's currency and active state.
    f.db().exec("UPDATE Clients SET DefaultCurrencyId = ?, Active = ? WHERE ID = 6", {clientCurrency, clientActive});
    // The line is one hour at the row's rate, so its expected amount equals the expected rate.
    const int id = f.addTimeLog(6, 0, QDate(2008, 12, 1), 1.0, rate);
    Money amt, tx;
    Money::fromDecimalText(amount, &amt);
    Money::fromDecimalText(tax, &tx);
    // The currency and amounts are overwritten after the line is added, so the loader sees exactly
    // the row's values.
    f.db().exec("UPDATE TimeLog SET BillingCurrencyId = ?, BillingAmt = ?, BillingTaxAmt = ? WHERE ID = ?",
                {lineCurrency, QVariant::fromValue(amt), QVariant::fromValue(tx), id});

    auto dm = f.newDM();
    // Job 0 with an invalid date loads all of the client's unbilled lines with no cutoff, as
    // projectAndCutoffChooseLines shows.
    dm->LoadUnbilledTimeLogs(6, 0, QDate(), false);
    QCOMPARE(dm->InvTimeLogMem.count(), 1);
    const db::Row line = dm->InvTimeLogMem.at(0);
    QCOMPARE(line.real("RateBilled"), expectedRate);
    QCOMPARE(line.real("BillingRate"), expectedRate);
    QCOMPARE(line.money("AmtBilled").toPlainText(2), expectedAmount);
    QCOMPARE(line.money("BillingAmt").toPlainText(2), expectedAmount);
    QCOMPARE(line.money("TaxAmtBilled").toPlainText(2), expectedTax);
    QCOMPARE(line.real("NoHoursBilled"), 1.0);
    // With a single line, the header total equals that line's amount.
    QCOMPARE(dm->InvHdrMem.money("AmtBilled").toPlainText(2), expectedAmount);
}

// Worked numbers: 2.5 h at 110 gives 275.00, and 6 % of that is 16.50. A tax rate of 8 % gives
// 22.00, and BillingAmt keeps the loaded 2.5 × 100 = 250.00. The expense at 4.5 units × 10 gives
// 45.00, with 5 % tax of 2.25.
void TestInvoiceLines::overrideExtendsAmountAndTax()
{
    InvoiceFixture f;
    f.addTimeLog(6, 0, QDate(2008, 12, 1), 2.5, 100.0, 1, 6.0);
    f.addExpense("Expenses", 6, 0, QDate(2008, 12, 1), 3, 10.0, 5.0);
    auto dm = f.newDM();
    dm->LoadUnbilledTimeLogs(6, 0, QDate(), false);
    dm->LoadUnbilledExpenses(6, 0, QDate());
    dm->SetTimeLogField(0, "RateBilled", 110.0);
    QCOMPARE(dm->InvTimeLogMem.at(0).money("AmtBilled"), f.money("275.00"));
    QCOMPARE(dm->InvTimeLogMem.at(0).money("TaxAmtBilled"), f.money("16.50"));
    dm->SetTimeLogField(0, "TaxRateBilled", 8.0);
    QCOMPARE(dm->InvTimeLogMem.at(0).money("TaxAmtBilled"), f.money("22.00"));
    // What was loaded stays, to restore from.
    QCOMPARE(dm->InvTimeLogMem.at(0).money("BillingAmt"), f.money("250.00"));
    dm->SetExpenseField(0, "NoUnitsBilled", 4.5);
    QCOMPARE(dm->InvExpensesMem.at(0).money("AmtBilled"), f.money("45.00"));
    QCOMPARE(dm->InvExpensesMem.at(0).money("TaxAmtBilled"), f.money("2.25"));
    // Changing a field that takes no part in the amount leaves AmtBilled unchanged.
    dm->SetExpenseField(0, "Descr", QStringLiteral("Parking"));
    QCOMPARE(dm->InvExpensesMem.at(0).money("AmtBilled"), f.money("45.00"));
}

// The expected order follows the date: 32 on the 18th, the added line on the 19th, then 33 on the
// 20th. Job -1 picks only lines without a project, and a cutoff date includes lines on that day.
void TestInvoiceLines::projectAndCutoffChooseLines_data()
{
    // Client 1's unbilled time: 32 (project 1, 18-Dec-2008) and 33 (project
    // 1, 20-Dec-2008); the test adds one without a project on 19-Dec-2008.
    QTest::addColumn<int>("jobId");
    QTest::addColumn<QDate>("cutoff");
    QTest::addColumn<QList<int>>("ids"); // 0 stands for the added line
    QTest::newRow("all of the client") << 0 << QDate() << QList<int>{32, 0, 33};
    QTest::newRow("one project") << 1 << QDate() << QList<int>{32, 33};
    QTest::newRow("no project only") << -1 << QDate() << QList<int>{0};
    QTest::newRow("cutoff keeps its own day") << 0 << QDate(2008, 12, 18) << QList<int>{32};
    QTest::newRow("cutoff before all") << 0 << QDate(2008, 12, 17) << QList<int>{};
}

void TestInvoiceLines::projectAndCutoffChooseLines()
{
    QFETCH(int, jobId);
    QFETCH(QDate, cutoff);
    QFETCH(QList<int>, ids);
    InvoiceFixture f;
    // The added time line and the vendor expense both belong to client 1, have no project and are
    // dated 19-Dec-2008, so the same job and cutoff filters decide whether each is loaded.
    const int added = f.addTimeLog(1, 0, QDate(2008, 12, 19), 1.0, 90.0);
    const int addedExpense = f.addExpense("VenExps", 1, 0, QDate(2008, 12, 19), 1, 9.0);
    auto dm = f.newDM();
    dm->LoadUnbilledTimeLogs(1, jobId, cutoff, false);
    dm->LoadUnbilledExpenses(1, jobId, cutoff);
    QList<int> got;
    for (const db::Row &r : dm->InvTimeLogMem)
        got << (r.id("ID") == added ? 0 : r.id("ID"));
    QCOMPARE(got, ids);
    // The expense has no project, so it is expected for job 0 or -1 and never for job 1, and only
    // when there is no cutoff or the cutoff is on or after the 19th.
    const bool expenseIn = jobId <= 0 && (!cutoff.isValid() || cutoff >= QDate(2008, 12, 19));
    QCOMPARE(dm->InvExpensesMem.count(), expenseIn ? 1 : 0);
    if (expenseIn) {
        QCOMPARE(dm->InvExpensesMem.at(0).id("ID"), addedExpense);
        // A line added through VenExps loads with TypeExpense 3, and the expected name in EmpName
        // is checked alongside it.
        QCOMPARE(dm->InvExpensesMem.at(0).id("TypeExpense"), 3);
        QCOMPARE(dm->InvExpensesMem.at(0).text("EmpName"), QString("Tech Depot Computer Supply"));
    }
}

void TestInvoiceLines::headerTotalsAddUp()
{
    InvoiceFixture f;
    f.addExpense("Expenses", 2, 6, QDate(2008, 12, 2), 2, 12.5, 10.0);
    f.addExpense("VenExps", 2, 6, QDate(2008, 12, 1), 1, 30.0);
    auto dm = f.newDM();
    // Setting CltId on the header is what fills JobsTbl with that client's projects.
    dm->InvHdrMem.setValue("CltId", 2);
    QCOMPARE(dm->JobsTbl.count(), 1); // the client's projects
    dm->LoadUnbilledTimeLogs(2, 0, QDate(), false);
    dm->LoadUnbilledExpenses(2, 0, QDate());
    const db::EditBuffer &h = dm->InvHdrMem;
    QCOMPARE(h.real("NoHoursBilled"), 9.25);
    QCOMPARE(h.money("AmtBilled"), f.money("925.00"));
    QCOMPARE(h.money("ExpAmtBilled"), f.money("55.00"));
    QCOMPARE(h.money("ExpTaxAmtBilled"), f.money("2.50"));
    QCOMPARE(h.real("ExpNoUnitsBilled"), 3.0);
    QCOMPARE(h.money("InvAmt"), f.money("980.00"));
    QCOMPARE(h.money("TaxAmt"), f.money("2.50"));
    // Both kinds of expense in date order.
    QCOMPARE(dm->InvExpensesMem.at(0).id("TypeExpense"), 3);
    QCOMPARE(dm->InvExpensesMem.at(1).id("TypeExpense"), 2);
    QCOMPARE(dm->InvExpensesMem.at(1).text("Initials"), QString("DKW"));
}

// The last argument to addTimeLog is the task, with 0 meaning unassigned.
void TestInvoiceLines::sortedByTaskUnassignedFirst()
{
    InvoiceFixture f;
    // Client 6: tasks Travel (8), none, Design (2) twice at two rates.
    f.addTimeLog(6, 0, QDate(2008, 12, 1), 1, 90.0, 8);
    f.addTimeLog(6, 0, QDate(2008, 12, 2), 1, 90.0, 0);
    f.addTimeLog(6, 0, QDate(2008, 12, 3), 1, 95.0, 2);
    f.addTimeLog(6, 0, QDate(2008, 12, 3), 1, 85.0, 2);
    auto dm = f.newDM();
    // Passing true sorts by task description, with the empty one first, and then by rate within a
    // task, so Design 85 comes before Design 95.
    dm->LoadUnbilledTimeLogs(6, 0, QDate(), true);
    QStringList order;
    for (const db::Row &r : dm->InvTimeLogMem)
        order << QStringLiteral("%1 %2").arg(r.text("TaskDescr")).arg(r.real("RateBilled"));
    // An unassigned line has an empty TaskDescr, so its entry begins with a space.
    QCOMPARE(order, QStringList({" 90", "Design 85", "Design 95", "Travel 90"}));
}

// The tests need no GUI application object.
QTEST_GUILESS_MAIN(TestInvoiceLines)
#include "tst_invoicelines.moc"
