/*
 * Checks that the client, employee and daily recaps built by TCltTimeDM and TEmpTimeDM agree with
 * figures summed here straight from the TimeLog table. The sample company is installed once in
 * initTestCase. cleanup runs after every test function and removes rows dated from 2030 on or with
 * ids above 800, so those dates and ids are where tests put their own rows. Each test builds a
 * data module with a context from context(), runs a Build call, then compares the MemTables row by
 * row: hours and amounts for Today, Month and Period, an optional TOTAL: row, and a one-row total
 * table.
 */
#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "views/CltTimeDM.h"
#include "views/EmpTimeDM.h"
#include "views/RecapBuilder.h"

#include <QtTest>
#include <map>

// The recaps over the sample company's time logs (August to December 2008)
// and over a few rows of our own in 2031, which no sample row reaches.
class TestRecapDM : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void cleanup();
    void clientFiguresMatchTheTimeLogs_data();
    void clientFiguresMatchTheTimeLogs();
    void spansCountAgainstTheThruDate_data();
    void spansCountAgainstTheThruDate();
    void emptyRangeLeavesBothTablesEmpty_data();
    void emptyRangeLeavesBothTablesEmpty();
    void convertedAmount_data();
    void convertedAmount();
    void sameNamedClientsAndEmployees_data();
    void sameNamedClientsAndEmployees();
    void employeeRecapAgreesWithDailyCompanyRows();
    void dailyRecapHasEveryDayOfEveryEmployee();
    void dailyRecapReadInStepsAsOneRead_data();
    void dailyRecapReadInStepsAsOneRead();

private:
    // Every helper and test reads and writes through the data module's database, so rows the tests
    // insert are the rows the builders read.
    db::Database &db() { return m_kv->KVAcctDatabase.db(); }
    AcctContext context(bool multi) const
    {
        // The context is copied from the data module and only multiCurrency is overridden, so both
        // modes see the same currencies and base currency.
        AcctContext c = AcctContext::from(*m_kv);
        c.multiCurrency = multi;
        return c;
    }
    // Days of March 2031, a month no sample row reaches, so logs found there are only the test's
    // own.
    static QDate day(int d) { return QDate(2031, 3, d); }
    void timeLog(int cltId, QDate d, double hours, qint64 amount, int empId = 1, bool billed = false,
                 int currencyId = 1, double rate = 1.0)
    {
        // JobId is always 0 here; the amount is raw ten-thousandths, so 1000000 is 100.00. Billed
        // and the stored rate are written as given so convertedAmount can tell the stored rate
        // from the current one.
        db().exec("INSERT INTO TimeLog (EmpId, CltId, JobId, LogDate, NoHoursBilled, AmtBilled, Billed, "
                  "BillingCurrencyId, BillingExchangeRate) VALUES (?, ?, 0, ?, ?, ?, ?, ?, ?)",
                  {empId, cltId, d.toString(Qt::ISODate), hours, amount, billed, currencyId, rate});
    }
    int client(const QString &name)
    {
        // Returns the id the insert produced, which timeLog then uses as the row's CltId.
        return int(db().insert("Clients", [&] {
            Record r;
            r.setValue("CltName", name);
            r.setValue("Active", true);
            return r;
        }()));
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kv;
};

void TestRecapDM::initTestCase()
{
    korvel::initCoreResources();
    m_env = std::make_unique<TestEnv>();
    m_kv = std::make_unique<TKVAcctDM>();
    installFirstCompany(*m_kv, true);
    // The figure tests depend on sample logs in August to December 2008; more than ten is required
    // before any test runs.
    QVERIFY(db().scalar("SELECT COUNT(*) FROM TimeLog WHERE LogDate BETWEEN '2008-08-01' AND '2008-12-31'").toInt()
            > 10);
}

void TestRecapDM::cleanup()
{
    // Qt Test calls cleanup after each test function, so a failed test's rows still go and the
    // next test starts from the sample data.
    db().exec("DELETE FROM TimeLog WHERE LogDate >= '2030-01-01' OR CltId > 800 OR EmpId > 800");
    db().exec("DELETE FROM Clients WHERE ID > 800");
    db().exec("DELETE FROM Employee WHERE ID > 800");
}

void TestRecapDM::clientFiguresMatchTheTimeLogs_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("thru");
    // The whole sample period, then a thru date in mid-month so Today, Month and Period all
    // differ, then a single month where Month equals Period.
    QTest::newRow("Aug-Dec") << QDate(2008, 8, 1) << QDate(2008, 12, 31);
    QTest::newRow("Sep 1 - Nov 20") << QDate(2008, 9, 1) << QDate(2008, 11, 20);
    QTest::newRow("December") << QDate(2008, 12, 1) << QDate(2008, 12, 31);
}

// Hours and billings per client, summed here straight from the time logs;
// a non-hourly task's quantity is no hours, as in the Time Logs view.
void TestRecapDM::clientFiguresMatchTheTimeLogs()
{
    QFETCH(QDate, from);
    QFETCH(QDate, thru);
    // Index 0 is the thru day, 1 the thru date's month and 2 the whole from-thru range; the "Ytd"
    // columns hold that whole range, not a calendar year.
    struct Sums { double h[3] = {0, 0, 0}; Money a[3]; };
    // std::map keeps the client names sorted, which is the order the recap rows are compared in.
    std::map<QString, Sums> expected;
    Sums grand;
    for (const Record &r : db().query("SELECT c.CltName, t.LogDate, t.NoHoursBilled, t.NonHourly, t.AmtBilled "
                                      "FROM TimeLog t JOIN Clients c ON c.ID = t.CltId")) {
        const QDate d = r.date("LogDate");
        if (d < from || d > thru)
            continue;
        // Month means the thru date's month and year, not the from date's. Example: thru
        // 2008-11-20 and a log on 2008-11-03 give {false, true, true}, so it counts in Month and
        // Period but not Today.
        const bool spans[3] = {d == thru, d.year() == thru.year() && d.month() == thru.month(), true};
        for (int i = 0; i < 3; ++i)
            if (spans[i]) {
                for (Sums *s : {&expected[r.text("CltName")], &grand}) {
                    // A non-hourly log adds no hours but still adds its amount.
                    s->h[i] += r.flag("NonHourly") ? 0.0 : r.real("NoHoursBilled");
                    s->a[i] += r.money("AmtBilled");
                }
            }
    }
    QVERIFY(!expected.empty());

    TCltTimeDM dm(db(), context(false));
    dm.BuildClientRecap(true, from, thru);
    // One line per client with time in the range plus the TOTAL: row; clients with no time in the
    // range get no line.
    QCOMPARE(dm.CltRecapMem.count(), int(expected.size()) + 1);
    const QStringList hours{"HoursToday", "HoursMtd", "HoursYtd"};
    const QStringList amounts{"AmtToday", "AmtMtd", "AmtYtd"};
    const QStringList texts{"AmtTodayStr", "AmtMtdStr", "AmtYtdStr"};
    int row = 0;
    for (const auto &[name, s] : expected) {
        const db::Row r = dm.CltRecapMem.at(row++);
        QCOMPARE(r.text("CltName"), name); // in name order
        for (int i = 0; i < 3; ++i) {
            QVERIFY2(qAbs(r.real(hours[i]) - s.h[i]) < 1e-9, qPrintable(name));
            QCOMPARE(r.money(amounts[i]), s.a[i]);
            // An empty symbol matches the single-currency context used for this module.
            QCOMPARE(r.text(texts[i]), FormatAmount(QString(), s.a[i]));
        }
    }
    const db::Row total = dm.CltRecapMem.at(row);
    QCOMPARE(total.text("CltName"), QString("TOTAL:"));
    QCOMPARE(dm.CltRecapTotalMem.count(), 1);
    for (int i = 0; i < 3; ++i) {
        QVERIFY(qAbs(total.real(hours[i]) - grand.h[i]) < 1e-9);
        QCOMPARE(total.money(amounts[i]), grand.a[i]);
        QCOMPARE(dm.CltRecapTotalMem.at(0).money(amounts[i]), grand.a[i]);
        QCOMPARE(dm.CltRecapTotalMem.at(0).text(texts[i]), total.text(texts[i]));
    }

    // Without the total row: the same clients, the totals only in their table.
    dm.BuildClientRecap(false, from, thru);
    QCOMPARE(dm.CltRecapMem.count(), int(expected.size()));
    QCOMPARE(dm.CltRecapTotalMem.at(0).money("AmtYtd"), grand.a[2]);
}

void TestRecapDM::spansCountAgainstTheThruDate_data()
{
    QTest::addColumn<QDate>("logged");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<int>("spans"); // 3 today+month+period, 2 month+period, 1 period, 0 none
    // Every row uses 2031-03-25 as the thru date, so only the logged and from dates vary.
    const QDate thru = day(25);
    QTest::newRow("on the thru date") << thru << QDate(2031, 1, 1) << 3;
    QTest::newRow("same month, earlier") << day(2) << QDate(2031, 1, 1) << 2;
    QTest::newRow("same day of another month") << QDate(2031, 2, 25) << QDate(2031, 1, 1) << 1;
    QTest::newRow("on the from date") << QDate(2031, 1, 1) << QDate(2031, 1, 1) << 1;
    QTest::newRow("before the from date") << day(19) << day(20) << 0;
    // A log on 2030-03-25 with thru 2031-03-25 matches the day and month but not the year, so it
    // counts only in Period.
    QTest::newRow("same day a year before") << QDate(2030, 3, 25) << QDate(2030, 1, 1) << 1;
}

void TestRecapDM::spansCountAgainstTheThruDate()
{
    QFETCH(QDate, logged);
    QFETCH(QDate, from);
    QFETCH(int, spans);
    // A new client, employee 1, 2.5 hours and 100.00, so each non-empty table has this line plus
    // TOTAL:.
    timeLog(client("Solo"), logged, 2.5, 1000000);
    TEmpTimeDM emp(db(), context(false));
    // Both recaps are built with the total row, which is why a table with one line counts 2.
    emp.BuildEmployeeRecap(true, from, day(25));
    TCltTimeDM dm(db(), context(false));
    dm.BuildClientRecap(true, from, day(25));
    if (spans == 0) {
        // A log outside the range leaves both tables empty, with no TOTAL: row either.
        QVERIFY(dm.CltRecapMem.isEmpty());
        QVERIFY(emp.EmpRecapMem.isEmpty());
        return;
    }
    for (const db::MemTable *t : {&dm.CltRecapMem, &emp.EmpRecapMem}) {
        QCOMPARE(t->count(), 2);
        const db::Row r = t->at(0);
        QCOMPARE(r.real("HoursYtd"), 2.5);
        QCOMPARE(r.real("HoursMtd"), spans >= 2 ? 2.5 : 0.0);
        QCOMPARE(r.real("HoursToday"), spans == 3 ? 2.5 : 0.0);
        QCOMPARE(r.text("AmtYtdStr"), FormatAmount(QString(), Money::fromUnits(100)));
        QCOMPARE(r.money("AmtToday"), spans == 3 ? Money::fromUnits(100) : Money());
    }
}

void TestRecapDM::emptyRangeLeavesBothTablesEmpty_data()
{
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("thru");
    QTest::newRow("no time in range") << QDate(2031, 6, 1) << QDate(2031, 6, 30);
    // A reversed range must give nothing, even though the sample has logs between the two dates.
    QTest::newRow("thru before from") << QDate(2008, 12, 31) << QDate(2008, 8, 1);
}

void TestRecapDM::emptyRangeLeavesBothTablesEmpty()
{
    QFETCH(QDate, from);
    QFETCH(QDate, thru);
    TCltTimeDM dm(db(), context(false));
    // The first build fills the table, so the checks after the second build show that a rebuild
    // clears old rows.
    dm.BuildClientRecap(true, QDate(2008, 8, 1), QDate(2008, 12, 31));
    QVERIFY(!dm.CltRecapMem.isEmpty());
    dm.BuildClientRecap(true, from, thru);
    QVERIFY(dm.CltRecapMem.isEmpty());
    QVERIFY(dm.CltRecapTotalMem.isEmpty());
    TEmpTimeDM emp(db(), context(false));
    emp.BuildDayRecap(from, thru);
    // The daily recap lists every day of every employee even with no time, so only a reversed
    // range must leave it empty.
    if (thru < from)
        QVERIFY(emp.DayRecapMem.isEmpty());
}

void TestRecapDM::convertedAmount_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<bool>("billed");
    QTest::addColumn<int>("currencyId");
    QTest::addColumn<qint64>("amount");
    QTest::addColumn<double>("rateNow");
    QTest::addColumn<double>("storedRate");
    QTest::addColumn<qint64>("expected"); // ten-thousandths
    // 100.00 in a currency whose rate is 1.25 now and was 1.20 when stored.
    QTest::newRow("single currency, as read") << false << false << 77 << qint64(1000000) << 1.25 << 1.20
                                              << qint64(1000000);
    // Unbilled time in a known currency uses today's rate: 100.00 × 1.25 = 125.00, raw 1250000.
    QTest::newRow("unbilled at today's rate") << true << false << 77 << qint64(1000000) << 1.25 << 1.20
                                              << qint64(1250000);
    // Billed time keeps the rate stored on the log: 100.00 × 1.20 = 120.00.
    QTest::newRow("billed at the stored rate") << true << true << 77 << qint64(1000000) << 1.25 << 1.20
                                               << qint64(1200000);
    // Currency 78 is not in the context's list, so the stored 1.20 is used even though the log is
    // unbilled.
    QTest::newRow("currency gone: stored rate") << true << false << 78 << qint64(1000000) << 1.25 << 1.20
                                                << qint64(1200000);
    // Rates are real numbers: 1,000.00 at 1.234567 is 1,234.57, where a
    // rate cut to four decimals (1.2346) would give 1,234.60.
    QTest::newRow("today's rate of six decimals") << true << false << 77 << qint64(10000000) << 1.234567 << 1.0
                                                  << qint64(12345700);
    // The same six-decimal case through the billed path, so both rate sources keep full precision.
    QTest::newRow("stored rate of six decimals") << true << true << 77 << qint64(10000000) << 1.0 << 1.234567
                                                 << qint64(12345700);
}

void TestRecapDM::convertedAmount()
{
    QFETCH(bool, multi);
    QFETCH(bool, billed);
    QFETCH(int, currencyId);
    QFETCH(qint64, amount);
    QFETCH(double, rateNow);
    QFETCH(double, storedRate);
    QFETCH(qint64, expected);
    AcctContext ctx = context(multi);
    // Currency 77 is added only to this copy of the context, with rateNow as its current rate; the
    // database is not touched.
    ctx.currencies.append({77, "Test Dollar", "TSD", rateNow, "T$%"});
    timeLog(client("Converted"), day(10), 1, amount, 1, billed, currencyId, storedRate);
    TCltTimeDM dm(db(), ctx);
    // No total row, so the client's one line is the whole table.
    dm.BuildClientRecap(false, day(1), day(31));
    QCOMPARE(dm.CltRecapMem.count(), 1);
    QCOMPARE(dm.CltRecapMem.at(0).money("AmtYtd"), Money::fromRaw(expected));
    QCOMPARE(dm.CltRecapMem.at(0).text("AmtYtdStr"),
             FormatAmount(multi ? ctx.baseCurrencySymbol : QString(), Money::fromRaw(expected)));
    TEmpTimeDM emp(db(), ctx);
    emp.BuildDayRecap(day(10), day(10));
    // The company's rows come last in the daily recap, so the last row is the company's 10 March
    // total, which must be converted the same way.
    QCOMPARE(emp.DayRecapMem.at(emp.DayRecapMem.count() - 1).money("AmtBilled"), Money::fromRaw(expected));
}

void TestRecapDM::sameNamedClientsAndEmployees_data()
{
    QTest::addColumn<bool>("multi");
    QTest::newRow("single currency") << false;
    QTest::newRow("multi-currency") << true;
}

// A second "Bluewater Printing" and a second "Dana Whitcomb" working on the
// days the sample ones worked: each keeps its own line and its own day rows.
void TestRecapDM::sameNamedClientsAndEmployees()
{
    QFETCH(bool, multi);
    const QDate from(2008, 8, 1), thru(2008, 12, 31);
    // Ids 901 and 902 are above 800, so cleanup removes them and their logs.
    db().exec("INSERT INTO Clients (ID, CltName, Active) VALUES (901, 'Bluewater Printing', 1)");
    db().exec("INSERT INTO Employee (ID, EmpName, Active) VALUES (902, 'Dana Whitcomb', 1)");
    // The first two days on which sample client 5 and employee 1 logged time are reused, so each
    // duplicate works on the same days as a sample row.
    const RecordSet cltDays = db().query("SELECT DISTINCT LogDate FROM TimeLog WHERE CltId = 5 ORDER BY LogDate");
    const RecordSet empDays = db().query("SELECT DISTINCT LogDate FROM TimeLog WHERE EmpId = 1 ORDER BY LogDate");
    QVERIFY(cltDays.size() >= 2 && empDays.size() >= 2);
    for (int i = 0; i < 2; ++i) {
        // Client 901 is worked by employee 2, and employee 902 works for client 3, so each
        // duplicate shares days with its namesake but no log rows.
        timeLog(901, cltDays[i].date("LogDate"), 1.5, 750000, 2);
        timeLog(3, empDays[i].date("LogDate"), 0.25, 12500, 902);
    }
    // Both duplicates log time on the thru date, so their Today columns are non-zero.
    timeLog(901, thru, 2, 1000000, 902); // the other two together, on a day of their own
    // A non-hourly task's quantity is no hours, as in the Time Logs view.
    const QString hoursOf = QStringLiteral("CASE WHEN COALESCE(NonHourly, 0) <> 0 THEN 0 ELSE NoHoursBilled END");

    // The lines of one name, in id order, against the time logs summed per id.
    const auto check = [&](const db::MemTable &recap, const QString &nameField, const QString &name,
                           const QString &idColumn) {
        // %1 is the id column, %2 its table, %3 the name column and %4 the hours expression. The
        // parameters bind thru for Today, then from and thru. Grouping by id in id order means the
        // recap must list same-named lines by id.
        const RecordSet expected =
            db().query(QString("SELECT %1 AS Id, SUM(%4) AS Hours, SUM(AmtBilled) AS Amt, "
                               "COALESCE(SUM(CASE WHEN LogDate = ? THEN %4 END), 0) AS Today FROM TimeLog "
                               "WHERE LogDate BETWEEN ? AND ? AND %1 IN (SELECT ID FROM %2 WHERE %3 = ?) "
                               "GROUP BY %1 ORDER BY %1")
                           .arg(idColumn, idColumn == "CltId" ? "Clients" : "Employee", nameField, hoursOf),
                       {thru.toString(Qt::ISODate), from.toString(Qt::ISODate), thru.toString(Qt::ISODate),
                        name});
        // Exactly two ids with this name must have time in the range: the sample one and the
        // duplicate.
        QCOMPARE(expected.size(), 2);
        QVector<Record> lines;
        // Lines are matched by name in recap order, so a merged or misordered pair fails the
        // per-index comparison.
        for (const db::Row &r : recap)
            if (r.text(nameField) == name)
                lines << r.toRecord();
        QCOMPARE(lines.size(), 2);
        for (int i = 0; i < 2; ++i) {
            QVERIFY2(qAbs(lines[i].real("HoursYtd") - expected[i].real("Hours")) < 1e-9, qPrintable(name));
            QCOMPARE(lines[i].money("AmtYtd"), expected[i].money("Amt"));
            QVERIFY2(qAbs(lines[i].real("HoursToday") - expected[i].real("Today")) < 1e-9, qPrintable(name));
        }
    };
    TCltTimeDM clients(db(), context(multi));
    clients.BuildClientRecap(true, from, thru);
    check(clients.CltRecapMem, "CltName", "Bluewater Printing", "CltId");
    TEmpTimeDM employees(db(), context(multi));
    employees.BuildEmployeeRecap(true, from, thru);
    check(employees.EmpRecapMem, "EmpName", "Dana Whitcomb", "EmpId");

    // Every day row of both employees holds that employee's own time.
    employees.BuildDayRecap(from, thru);
    int checked = 0;
    for (const db::Row &r : employees.DayRecapMem) {
        const int emp = r.id("EmpId");
        if (emp != 1 && emp != 902)
            continue;
        // Both employees show the same name; only EmpId tells their rows apart.
        QCOMPARE(r.text("EmpName"), QString("Dana Whitcomb"));
        const Record day = *db().queryOne("SELECT COALESCE(SUM(" + hoursOf + "), 0) AS Hours, "
                                          "COALESCE(SUM(AmtBilled), 0) AS Amt FROM TimeLog WHERE EmpId = ? AND LogDate = ?",
                                          {emp, r.date("LogDate").toString(Qt::ISODate)});
        QVERIFY2(qAbs(r.real("NoHoursBilled") - day.real("Hours")) < 1e-9,
                 qPrintable(r.date("LogDate").toString(Qt::ISODate)));
        QCOMPARE(r.money("AmtBilled"), Money::fromRaw(qint64(day.real("Amt"))));
        ++checked;
    }
    // Every day of both employees has a row: 1 August to 31 December is 153 days (daysTo 152, plus
    // 1), so 306 rows are checked.
    QCOMPARE(checked, 2 * int(from.daysTo(thru) + 1));
}

void TestRecapDM::employeeRecapAgreesWithDailyCompanyRows()
{
    const QDate from(2008, 10, 1), thru(2008, 12, 15);
    TEmpTimeDM dm(db(), context(false));
    dm.BuildEmployeeRecap(true, from, thru);
    dm.BuildDayRecap(from, thru);
    double hours = 0;
    Money amount;
    for (const db::Row &r : dm.DayRecapMem)
        if (r.id("EmpId") == 0) {
            hours += r.real("NoHoursBilled");
            amount += r.money("AmtBilled");
        }
    const db::Row total = dm.EmpRecapTotalMem.at(0);
    QVERIFY(qAbs(total.real("HoursYtd") - hours) < 1e-9);
    QCOMPARE(total.money("AmtYtd"), amount);
    // Built with true, so the last employee line is TOTAL:.
    QCOMPARE(dm.EmpRecapMem.at(dm.EmpRecapMem.count() - 1).text("EmpName"), QString("TOTAL:"));
}

void TestRecapDM::dailyRecapHasEveryDayOfEveryEmployee()
{
    // An employee with no time, who must still get a zero row for every day.
    db().exec("INSERT INTO Employee (ID, EmpName, Active) VALUES (901, 'Idle Person', 1)");
    timeLog(client("Daily"), day(3), 1.5, 15000, 1);
    // 1.5 + 2 hours and 15000 + 25000 raw fold into one row of 3.5 hours and 40000.
    timeLog(client("Daily2"), day(3), 2, 25000, 1); // same employee, same day: one row
    TEmpTimeDM dm(db(), context(true));
    dm.BuildDayRecap(day(1), day(7));
    const int employees = db().scalar("SELECT COUNT(*) FROM Employee").toInt();
    // Seven days for each employee plus seven company rows.
    QCOMPARE(dm.DayRecapMem.count(), (employees + 1) * 7);
    int idleDays = 0;
    for (const db::Row &r : dm.DayRecapMem) {
        // Only employee 1 and the company (EmpId 0) have time, and only on day 3; no sample log
        // falls in 2031, so every other row must be zero.
        const bool busy = r.date("LogDate") == day(3) && (r.id("EmpId") == 1 || r.id("EmpId") == 0);
        QCOMPARE(r.real("NoHoursBilled"), busy ? 3.5 : 0.0);
        QCOMPARE(r.money("AmtBilled"), busy ? Money::fromRaw(40000) : Money());
        if (r.id("EmpId") == 901)
            ++idleDays;
    }
    QCOMPARE(idleDays, 7);
    // The company's days come last, in order.
    QCOMPARE(dm.DayRecapMem.at(dm.DayRecapMem.count() - 7).id("EmpId"), 0);
    QCOMPARE(dm.DayRecapMem.at(dm.DayRecapMem.count() - 1).date("LogDate"), day(7));
}

void TestRecapDM::dailyRecapReadInStepsAsOneRead_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<int>("days");
    // Four rows: single or multi-currency, each read one day or six days at a time.
    for (const bool multi : {false, true})
        for (const int days : {1, 6})
            QTest::addRow("%s, %d day(s) a read", multi ? "multi" : "single", days) << multi << days;
}

// The time logs of a long range are read a stretch of days at a time, a
// breath after each: every employee's day comes to what one read of the
// whole range gives.
void TestRecapDM::dailyRecapReadInStepsAsOneRead()
{
    QFETCH(bool, multi);
    QFETCH(int, days);
    // Work of a second employee of the same name, billed at a rate that
    // rounds, on days a stretch may end or start.
    db().exec("INSERT INTO Employee (ID, EmpName, Active) VALUES (902, 'Dana Whitcomb', 1)");
    db().exec("INSERT INTO Clients (ID, CltName, Active) VALUES (903, 'Steps', 1)");
    // Twelve logs five days apart from 1 September 2008, alternating between employees 902 and 1,
    // every third one billed, all at rate 0.7843, so converted amounts are not whole.
    for (int i = 0; i < 12; ++i)
        timeLog(903, QDate(2008, 9, 1).addDays(i * 5), 0.25 * (i + 1), 12345 + 777 * i, i % 2 ? 1 : 902, i % 3 == 0, 1,
                0.7843);
    const QDate from(2008, 8, 1), thru(2008, 12, 31);
    TEmpTimeDM whole(db(), context(multi));
    // A stretch far longer than the range makes one read, the reference that the stepped build
    // must match.
    whole.setDaysPerRead(100000);
    whole.BuildDayRecap(from, thru);
    TEmpTimeDM steps(db(), context(multi));
    steps.setDaysPerRead(days);
    int breaths = 0;
    // The callback counts each breath the stepped build takes.
    steps.BuildDayRecap(from, thru, [&] { ++breaths; });
    // Each row becomes one string of id, name, date, hours and raw amount, so a mismatch reports
    // the first row that differs.
    const auto all = [](const db::MemTable &t) {
        QStringList out;
        for (const db::Row &r : t)
            out << QStringLiteral("%1|%2|%3|%4|%5")
                       .arg(r.id("EmpId"))
                       .arg(r.text("EmpName"), r.date("LogDate").toString(Qt::ISODate))
                       .arg(r.real("NoHoursBilled"))
                       .arg(r.money("AmtBilled").raw());
        return out;
    };
    QCOMPARE(all(steps.DayRecapMem), all(whole.DayRecapMem));
    // Every day of every employee over 153 days, so the comparison covers a full table and not an
    // empty one.
    QVERIFY(whole.DayRecapMem.count() > 300);
    Money company;
    for (const db::Row &r : whole.DayRecapMem)
        if (r.id("EmpId") == 0)
            company += r.money("AmtBilled");
    // A non-zero company amount rules out both tables being equal only because they are all zero.
    QVERIFY(!company.isZero());
    // A breath after every stretch of the days with time logs at least.
    const QDate first = db::dateFromText(db().scalar("SELECT MIN(LogDate) FROM TimeLog WHERE LogDate >= ?", {from}).toString());
    const QDate last = db::dateFromText(db().scalar("SELECT MAX(LogDate) FROM TimeLog WHERE LogDate <= ?", {thru}).toString());
    // (days between + days) / days is the ceiling of the logged days over the stretch length.
    // Example: 152 days between and 6 days a read give 158 / 6 = 26 breaths at least.
    QVERIFY2(breaths >= (first.daysTo(last) + days) / days, qPrintable(QString::number(breaths)));
}

// The data modules need no widgets, so no GUI application is created.
QTEST_GUILESS_MAIN(TestRecapDM)
#include "tst_recapdm.moc"
