/*
 * Tests TSalesDM loads against a sample company on a test server, grouping billed sales by client,
 * employee, task or client type over a date range. Before each test function a fresh TestEnv and
 * SampleCompany are built, and after it they are deleted, so rows one test inserts never reach
 * another. Helpers insert invoices and time logs through the sample's database. A TSalesDM built
 * on the company database, with several currencies on or off, is then loaded, and its SalesMem
 * rows are flattened into "name:id|...|amount" strings for comparison. The tests check group keys,
 * sums and order, empty ranges, per-row conversion and rounding, and that reading in stretches of
 * days matches one read.
 */
#include "TestEngine.h"
#include "SampleCompany.h"
#include "TestEnv.h"
#include "views/SalesDM.h"

#include "platform/db/Database.h"

#include <QtTest>

namespace {

// Builds a Record from literal field names and values as given, so a Money value must already be
// wrapped with QVariant::fromValue by the caller.
Record rec(std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    Record r;
    for (const auto &[name, value] : fields)
        r.setValue(QString::fromLatin1(name), value);
    return r;
}

// A null field reads "null" and any other reads as money with two decimals, so a missing sum and a
// zero sum never compare equal ("null" against "0.00").
QString amount(const db::Row &r, const char *field)
{
    return r.isNull(QString::fromLatin1(field)) ? QStringLiteral("null")
                                                 : r.money(QString::fromLatin1(field)).toPlainText(2);
}

// Each row as "first name:id|detail name:id|CvtTimeLogAmt".
QStringList groups(const TSalesDM &dm, const QStringList &levels)
{
    QStringList out;
    // Rows are taken in SalesMem's own order, so every comparison of these strings also checks the
    // order of the groups.
    for (const db::Row &r : dm.SalesMem) {
        QStringList parts;
        for (const QString &level : levels) {
            // Each level must be "nameField/idField" with a slash; the name is read as text and
            // the id as a value, giving e.g. "Dana Whitcomb:1".
            const QStringList f = level.split(QLatin1Char('/'));
            parts << r.text(f[0]) + QLatin1Char(':') + r.value(f[1]).toString();
        }
        // The converted time amount always comes last, e.g. "Dana Whitcomb:1|Bluewater
        // Printing:5|280.00".
        parts << amount(r, "CvtTimeLogAmt");
        out << parts.join(QLatin1Char('|'));
    }
    return out;
}

// August 1 to December 31, 2008: the range most tests load the sample over.
const QDate kAug(2008, 8, 1);
const QDate kDec(2008, 12, 31);

} // namespace

class TestSalesDM : public QObject
{
    Q_OBJECT

    TestEnv *env = nullptr;
    SampleCompany *sample = nullptr;
    // Dereferences sample, so it is usable only between init and cleanup.
    db::Database &db() { return sample->db(); }

    // The time amount fills both TimeLogAmt and InvAmt while every tax, expense and deposit is
    // zero, so the invoice's total is its time. Returns the new row's id.
    int invoice(QDate date, int cltId, const char *time, double rate = 1.0, bool voided = false)
    {
        Money t;
        Money::fromDecimalText(QString::fromLatin1(time), &t);
        return int(db().insert("Invoices", rec({{"InvDate", date}, {"CltId", cltId}, {"TimeLogAmt", QVariant::fromValue(t)},
                                                {"TimeLogTaxAmt", 0}, {"ExpensesAmt", 0}, {"ExpensesTaxAmt", 0},
                                                {"InvAmt", QVariant::fromValue(t)}, {"TaxAmt", 0}, {"DepositAmt", 0},
                                                {"ExchangeRate", rate}, {"Voided", voided}})));
    }
    // raw goes into AmtBilled unscaled: 10000 shows as 1.00, as the sums below bear out. The
    // exchange rate is always 1.0 here.
    void timeLog(QDate date, int empId, int cltId, int taskId, qint64 raw, bool billed = true)
    {
        db().insert("TimeLog", rec({{"EmpId", empId}, {"CltId", cltId}, {"TaskId", taskId}, {"LogDate", date},
                                    {"AmtBilled", raw}, {"Billed", billed}, {"BillingExchangeRate", 1.0}}));
    }

private slots:
    // Skips every test of the class when no test server is there.
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    void init()
    {
        env = new TestEnv;
        sample = new SampleCompany(env->home());
    }
    void cleanup()
    {
        delete sample;
        delete env;
    }

    void clientBillingsOfTheSample()
    {
        // The second argument turns several currencies off, so converted amounts equal plain ones.
        TSalesDM dm(sample->companyDatabase(), false);
        dm.LoadClientBillings(kAug, kDec);
        QCOMPARE(groups(dm, {"CltName/CltId"}),
                 QStringList({"Bluewater Printing:5|1260.00", "Harbor Lumber & Supply:1|2683.75",
                              "Midland Parts Distributors:4|500.00"}));
        // Client 1: invoices 5008 and 5009 together.
        const db::Row harbor = dm.SalesMem.at(1);
        QCOMPARE(amount(harbor, "TimeLogAmt"), QStringLiteral("2683.75"));
        QCOMPARE(amount(harbor, "ExpensesAmt"), QStringLiteral("398.40"));
        // 2683.75 of time plus 398.40 of expenses gives 3082.15.
        QCOMPARE(amount(harbor, "InvAmt"), QStringLiteral("3082.15"));
        QCOMPARE(amount(harbor, "TotalDue"), QStringLiteral("3082.15"));
        QCOMPARE(amount(harbor, "CvtTotalDue"), QStringLiteral("3082.15"));
        QCOMPARE(amount(harbor, "CvtExpensesAmt"), QStringLiteral("398.40"));
        // A client load leaves the fields of the other groupings null.
        QVERIFY(harbor.isNull("EmpName") && harbor.isNull("TaskId") && harbor.isNull("CltTypeId"));

        // The December invoices only, and one day: the 22nd is inside.
        dm.LoadClientBillings(QDate(2008, 12, 22), QDate(2008, 12, 22));
        QCOMPARE(groups(dm, {"CltName/CltId"}),
                 QStringList({"Bluewater Printing:5|1260.00", "Harbor Lumber & Supply:1|2683.75"}));
    }

    void groupings_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QStringList>("levels");
        QTest::addColumn<QStringList>("expected");
        // Dana's 280.00 and Marco's 980.00 at Bluewater add up to the 1260.00 of the client load.
        QTest::newRow("employee / client")
            << int(TBillingsBy::EmployeeClient) << QStringList{"EmpName/EmpId", "CltName/CltId"}
            << QStringList{"Dana Whitcomb:1|Bluewater Printing:5|280.00",
                           "Dana Whitcomb:1|Harbor Lumber & Supply:1|2683.75",
                           "Dana Whitcomb:1|Midland Parts Distributors:4|500.00",
                           "Marco Reyes:2|Bluewater Printing:5|980.00"};
        // These task totals add up to 4443.75, the same as the three client totals 1260.00 +
        // 2683.75 + 500.00.
        QTest::newRow("task") << int(TBillingsBy::Task) << QStringList{"Descr/TaskId"}
                              << QStringList{"Client Meetings:7|465.00", "Debugging:11|367.50",  "Design:2|300.00",
                                             "Documentation:12|726.25",  "Monthly Support:14|500.00",
                                             "Programming:1|1605.00",    "Systems Analysis:6|200.00",
                                             "Travel:8|280.00"};
        QTest::newRow("client type / client")
            << int(TBillingsBy::ClientTypeClient) << QStringList{"Descr/CltTypeId", "CltName/CltId"}
            << QStringList{"Building Materials:4|Harbor Lumber & Supply:1|2683.75",
                           "Distributors:6|Midland Parts Distributors:4|500.00",
                           "Printers:2|Bluewater Printing:5|1260.00"};
    }
    void groupings()
    {
        // The grouping travels through the data table as an int and is cast back to TBillingsBy
        // here.
        QFETCH(int, by);
        QFETCH(QStringList, levels);
        QFETCH(QStringList, expected);
        TSalesDM dm(sample->companyDatabase(), false);
        dm.Load(TBillingsBy(by), kAug, kDec);
        QCOMPARE(groups(dm, levels), expected);
    }

    void emptyRanges_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<QDate>("from");
        QTest::addColumn<QDate>("thru");
        QTest::newRow("client, no invoices") << int(TBillingsBy::Client) << QDate(2009, 1, 1) << QDate(2009, 12, 31);
        QTest::newRow("employee, no billed logs") << int(TBillingsBy::Employee) << QDate(2008, 12, 12) << QDate(2008, 12, 31);
        QTest::newRow("thru before from") << int(TBillingsBy::Task) << kDec << kAug;
    }
    void emptyRanges()
    {
        QFETCH(int, by);
        QFETCH(QDate, from);
        QFETCH(QDate, thru);
        TSalesDM dm(sample->companyDatabase(), false);
        // A nonempty load first, so the empty result below shows that a load clears the rows it
        // had, not only that nothing was ever read.
        dm.Load(TBillingsBy::Client, kAug, kDec);
        QVERIFY(!dm.SalesMem.isEmpty());
        dm.Load(TBillingsBy(by), from, thru);
        QVERIFY(dm.SalesMem.isEmpty());
    }

    // Two clients and two tasks of one name stay apart by id, even when
    // their rows would come interleaved by name; a log without a task is a
    // group of its own with id 0.
    void sameNamesAndMissingTask()
    {
        db().insert("Clients", rec({{"ID", 900}, {"CltName", "Acme"}}));
        db().insert("Clients", rec({{"ID", 901}, {"CltName", "Acme"}}));
        db().insert("TaskCode", rec({{"ID", 900}, {"Descr", "Design"}}));
        const QDate d(2031, 3, 1);
        // Client 900, task 900: 10000 + 160000 = 170000, shown as 17.00; the unbilled 320000 is
        // left out.
        timeLog(d, 1, 900, 900, 10000);
        timeLog(d, 1, 901, 900, 20000);
        timeLog(d, 1, 900, 2, 40000); // the sample's other "Design"
        timeLog(d, 1, 901, 0, 80000);
        timeLog(d, 1, 900, 900, 160000);
        timeLog(d, 1, 900, 900, 320000, false); // not billed

        TSalesDM dm(sample->companyDatabase(), false);
        dm.LoadClientTaskBillings(d, d);
        // Groups go by client name then id, then task name then id; the log with task 0 has no
        // name and comes as ":0".
        QCOMPARE(groups(dm, {"CltName/CltId", "Descr/TaskId"}),
                 QStringList({"Acme:900|Design:2|4.00", "Acme:900|Design:900|17.00", "Acme:901|:0|8.00",
                              "Acme:901|Design:900|2.00"}));
        dm.LoadTaskBillings(d, d);
        // Task 900 over both clients: 10000 + 20000 + 160000 gives 19.00. The nameless task sorts
        // first.
        QCOMPARE(groups(dm, {"Descr/TaskId"}), QStringList({":0|8.00", "Design:2|4.00", "Design:900|19.00"}));
        // Time loads leave TotalDue null.
        QVERIFY(dm.SalesMem.at(0).isNull("TotalDue"));
    }

    // A client without a type is a group of id 0; a voided invoice still
    // gives its client a row, of zero.
    void clientTypesAndVoids()
    {
        // Type 0 has no row of its own, so its name is empty; type 2 is the sample's "Printers".
        db().insert("Clients", rec({{"ID", 900}, {"CltName", "No Type"}, {"CltTypeID", 0}}));
        db().insert("Clients", rec({{"ID", 901}, {"CltName", "Voided Only"}, {"CltTypeID", 2}}));
        const QDate d(2031, 3, 1);
        invoice(d, 900, "10.00");
        invoice(d, 901, "0.00", 1.0, true);

        TSalesDM dm(sample->companyDatabase(), false);
        dm.LoadClientTypeBillings(d, d);
        QCOMPARE(groups(dm, {"Descr/CltTypeId"}), QStringList({":0|10.00", "Printers:2|0.00"}));
        QCOMPARE(amount(dm.SalesMem.at(0), "TotalDue"), QStringLiteral("10.00"));
        // The client type load fills TotalDue but leaves InvAmt null.
        QVERIFY(dm.SalesMem.at(0).isNull("InvAmt"));
        dm.LoadClientBillings(d, d);
        QCOMPARE(groups(dm, {"CltName/CltId"}), QStringList({"No Type:900|10.00", "Voided Only:901|0.00"}));
    }

    // Each row is converted and rounded before it is summed.
    void multiCurrency_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("converted");
        // Each 10.01 at 1.5 is 15.015, rounded to 15.02, and two give 30.04; converting the sum
        // 20.02 instead would give 30.03.
        QTest::newRow("on") << true << "20.02" << "30.04";
        QTest::newRow("off") << false << "20.02" << "20.02";
    }
    void multiCurrency()
    {
        QFETCH(bool, multi);
        QFETCH(QString, plain);
        QFETCH(QString, converted);
        const QDate d(2031, 3, 1);
        invoice(d, 1, "10.01", 1.5);
        invoice(d, 1, "10.01", 1.5);
        TSalesDM dm(sample->companyDatabase(), multi);
        dm.LoadClientBillings(d, d);
        // Both invoices are for client 1 on one day, so they make one group.
        QCOMPARE(dm.SalesMem.count(), 1);
        const db::Row r = dm.SalesMem.at(0);
        QCOMPARE(amount(r, "TimeLogAmt"), plain);
        QCOMPARE(amount(r, "CvtTimeLogAmt"), converted);
        QCOMPARE(amount(r, "CvtTotalDue"), converted);
    }

    // Billed time too: each time log converted and rounded, then summed
    // (three of 0.005 at 1.5 are 0.03, not 0.015 rounded).
    void multiCurrencyTime_data()
    {
        QTest::addColumn<bool>("multi");
        QTest::addColumn<QString>("plain");
        QTest::addColumn<QString>("converted");
        // Plain is 50+50+50+100000 = 100150, shown as 10.02. Converted, each 50 at 1.5 is 0.0075,
        // rounded to 0.01, so 0.03 plus 15.00 gives 15.03.
        QTest::newRow("on") << true << "10.02" << "15.03";
        QTest::newRow("off") << false << "10.02" << "10.02";
    }
    void multiCurrencyTime()
    {
        QFETCH(bool, multi);
        QFETCH(QString, plain);
        QFETCH(QString, converted);
        const QDate d(2031, 3, 1);
        // Inserted directly because the timeLog helper fixes the rate at 1.0.
        for (qint64 raw : {qint64(50), qint64(50), qint64(50), qint64(100000)})
            db().insert("TimeLog", rec({{"EmpId", 1}, {"CltId", 1}, {"TaskId", 1}, {"LogDate", d}, {"AmtBilled", raw},
                                        {"Billed", true}, {"BillingExchangeRate", 1.5}}));
        // One employee, client and task, so each of these groupings gives one row.
        for (const TBillingsBy by : {TBillingsBy::Employee, TBillingsBy::EmployeeClient, TBillingsBy::Task}) {
            TSalesDM dm(sample->companyDatabase(), multi);
            dm.Load(by, d, d);
            QCOMPARE(dm.SalesMem.count(), 1);
            const db::Row r = dm.SalesMem.at(0);
            QCOMPARE(amount(r, "TimeLogAmt"), plain);
            QCOMPARE(amount(r, "CvtTimeLogAmt"), converted);
        }
    }

    // Billed time is read a stretch of days at a time with a breath after
    // each, and comes to the groups, sums and order that the database gives
    // for the whole range at once: names in the one text order ("Zeta"
    // before "alpha"), a missing name first, two of one name apart by id.
    // With several currencies each log converted and rounded on its own.
    void readsInStepsAsOneRead_data()
    {
        QTest::addColumn<int>("by");
        QTest::addColumn<bool>("multi");
        QTest::addColumn<int>("days");
        for (const auto &[by, name] : {std::pair{TBillingsBy::ClientTask, "client / task"},
                                       std::pair{TBillingsBy::Employee, "employee"},
                                       std::pair{TBillingsBy::EmployeeClient, "employee / client"},
                                       std::pair{TBillingsBy::EmployeeTask, "employee / task"},
                                       std::pair{TBillingsBy::Task, "task"}})
            for (const bool multi : {false, true})
                for (const int days : {1, 7})
                    QTest::addRow("%s, %s, %d day(s) a read", name, multi ? "several currencies" : "one currency",
                                  days)
                        << int(by) << multi << days;
    }
    void readsInStepsAsOneRead()
    {
        QFETCH(int, by);
        QFETCH(bool, multi);
        QFETCH(int, days);
        // A lowercase "alpha" and an uppercase "Zeta" test the text order; two clients named
        // "Zeta" test that ids keep groups apart.
        db().insert("Clients", rec({{"ID", 900}, {"CltName", "alpha & Sons"}}));
        db().insert("Clients", rec({{"ID", 901}, {"CltName", "Zeta"}}));
        db().insert("Clients", rec({{"ID", 902}, {"CltName", "Zeta"}}));
        db().insert("Employee", rec({{"ID", 900}, {"EmpName", "Marco Reyes"}}));
        db().insert("TaskCode", rec({{"ID", 900}, {"Descr", "Design"}}));
        // Across the months, some of a day each; client 903 and task 901
        // are gone (no name); rates that round.
        const int clients[] = {900, 901, 902, 903, 1, 5};
        const int employees[] = {1, 2, 900};
        const int tasks[] = {2, 900, 901, 0, 7};
        for (int i = 0; i < 40; ++i) {
            // (i * 37) % 150 spreads the 40 logs over 150 days from August 1; for i = 5 it is 185
            // % 150 = 35 days, September 5.
            const QDate d = kAug.addDays((i * 37) % 150);
            // Logs with i a multiple of 9 (0, 9, 18, 27, 36) are unbilled; the rates alternate
            // between 1.3 and 0.7843.
            db().insert("TimeLog", rec({{"EmpId", employees[i % 3]}, {"CltId", clients[i % 6]}, {"TaskId", tasks[i % 5]},
                                        {"LogDate", d}, {"AmtBilled", qint64(12345 + 1111 * i)}, {"Billed", i % 9 != 0},
                                        {"BillingExchangeRate", i % 2 ? 0.7843 : 1.3}}));
        }
        TSalesDM whole(sample->companyDatabase(), multi);
        // A stretch this long covers the whole range in one read, giving the reference result.
        whole.setDaysPerRead(100000);
        whole.Load(TBillingsBy(by), kAug, kDec);
        TSalesDM steps(sample->companyDatabase(), multi);
        steps.setDaysPerRead(days);
        int breaths = 0;
        // The callback counts each breath taken after a stretch is read.
        steps.Load(TBillingsBy(by), kAug, kDec, [&] { ++breaths; });

        // Every sales field is compared, with nulls written "null", so the steps must match the
        // single read in all columns, not only the group keys and amounts.
        QStringList fields = TSalesDM::salesFields();
        const auto all = [&](const TSalesDM &dm) {
            QStringList out;
            for (const db::Row &r : dm.SalesMem) {
                QStringList values;
                for (const QString &f : fields)
                    values << (r.isNull(f) ? QStringLiteral("null") : r.value(f).toString());
                out << values.join(QLatin1Char('|'));
            }
            return out;
        };
        // At least three rows, so the comparison is not between near-empty results.
        QVERIFY(whole.SalesMem.count() >= 3);
        QCOMPARE(all(steps), all(whole));

        // One statement a stretch, each followed by a breath.
        const QVariant first = db().scalar("SELECT MIN(LogDate) FROM TimeLog WHERE LogDate >= ?", {kAug});
        const QVariant last = db().scalar("SELECT MAX(LogDate) FROM TimeLog WHERE LogDate <= ?", {kDec});
        const qint64 span = db::dateFromText(first.toString()).daysTo(db::dateFromText(last.toString())) + 1;
        // Breaths must be at least the number of stretches, span divided by days and rounded up;
        // e.g. a span of 150 days at 7 a read needs at least (150 + 6) / 7 = 22.
        QCOMPARE(breaths >= (span + days - 1) / days, true);

        // The SQL below sums raw unconverted amounts, so it serves as the reference with one
        // currency only.
        if (multi)
            return;
        // The order and sums the database gives, all at once.
        const bool twoLevels = by != int(TBillingsBy::Employee) && by != int(TBillingsBy::Task);
        const QString name1 = by == int(TBillingsBy::ClientTask) ? "Clients.CltName" : by == int(TBillingsBy::Task)
                                                                                              ? "TaskCode.Descr"
                                                                                              : "Employee.EmpName";
        const QString id1 = by == int(TBillingsBy::ClientTask) ? "TimeLog.CltId" : by == int(TBillingsBy::Task)
                                                                                        ? "TimeLog.TaskId"
                                                                                        : "TimeLog.EmpId";
        const QString name2 = by == int(TBillingsBy::EmployeeClient) ? "Clients.CltName" : "TaskCode.Descr";
        const QString id2 = by == int(TBillingsBy::EmployeeClient) ? "TimeLog.CltId" : "TimeLog.TaskId";
        // The same key list drives GROUP BY and ORDER BY, so the database's own text order is the
        // reference.
        const QString keys = twoLevels ? QStringList{name1, id1, name2, id2}.join(", ") : name1 + ", " + id1;
        QStringList expected;
        // Left joins keep logs whose client, employee or task has no row, with a null name.
        for (const Record &r : db().query(
                 "SELECT " + keys + ", SUM(TimeLog.AmtBilled) AS Amt FROM TimeLog "
                 "LEFT JOIN Clients ON TimeLog.CltId = Clients.ID LEFT JOIN Employee ON TimeLog.EmpId = Employee.ID "
                 "LEFT JOIN TaskCode ON TimeLog.TaskId = TaskCode.ID "
                 "WHERE TimeLog.LogDate >= ? AND TimeLog.LogDate <= ? AND TimeLog.Billed = 1 GROUP BY " + keys
                     + " ORDER BY " + keys,
                 {kAug, kDec})) {
            QStringList parts;
            // Columns come in name/id pairs, so c steps by two: one pair, or two for two levels.
            for (int c = 0; c < (twoLevels ? 4 : 2); c += 2)
                parts << r.value(c).toString() + QLatin1Char(':') + QString::number(r.value(c + 1).toLongLong());
            parts << r.money(QStringLiteral("Amt")).toPlainText(2);
            expected << parts.join(QLatin1Char('|'));
        }
        // The stepped load is checked here; the single load already matched it above.
        const TSalesDM &dm = steps;
        QStringList got;
        for (const db::Row &r : dm.SalesMem) {
            QStringList parts;
            const QStringList levelFields = by == int(TBillingsBy::ClientTask)      ? QStringList{"CltName", "CltId", "Descr", "TaskId"}
                                            : by == int(TBillingsBy::Employee)      ? QStringList{"EmpName", "EmpId"}
                                            : by == int(TBillingsBy::EmployeeClient) ? QStringList{"EmpName", "EmpId", "CltName", "CltId"}
                                            : by == int(TBillingsBy::EmployeeTask)   ? QStringList{"EmpName", "EmpId", "Descr", "TaskId"}
                                                                                     : QStringList{"Descr", "TaskId"};
            // Fields come in name/id pairs, matching the order of the SQL keys.
            for (int c = 0; c < levelFields.size(); c += 2)
                parts << r.text(levelFields[c]) + QLatin1Char(':') + QString::number(r.integer(levelFields[c + 1]));
            parts << amount(r, "CvtTimeLogAmt");
            got << parts.join(QLatin1Char('|'));
        }
        QCOMPARE(got, expected);
    }

    // A log worked in the range but billed on a later invoice counts by the
    // day worked, not in the client load of that range.
    void workedInRangeBilledAfter()
    {
        const QDate d(2031, 3, 1);
        // 5000 raw shows as 0.50.
        timeLog(d, 2, 1, 1, 5000);
        invoice(d.addMonths(1), 1, "0.50");
        TSalesDM dm(sample->companyDatabase(), false);
        // The employee load counts the log by the day it was worked.
        dm.LoadEmployeeBillings(d, d);
        QCOMPARE(groups(dm, {"EmpName/EmpId"}), QStringList({"Marco Reyes:2|0.50"}));
        dm.LoadClientBillings(d, d);
        // The client load counts invoices in the range, and this one is a month later, so the
        // range gives no row.
        QVERIFY(dm.SalesMem.isEmpty());
    }
};

// The data module tests need no window, so the main runs without a GUI.
QTEST_GUILESS_MAIN(TestSalesDM)
#include "tst_salesdm.moc"
