/*
 * Tests TTimeDM, the time-log module, against a sample company: how setting one field of a time
 * log fills in the others, the master lists, saving with its billed and paid copies, refusals when
 * another user changed, deleted or holds a log, start and stop pairs, the timer, hours typed as
 * text, and the selection that lists logs with their filters, sort orders, converted amounts and
 * texts. Company builds a fresh environment and company and adds extra reference rows; init keeps
 * one Company across the rows of a read-only function and builds a new one otherwise. applySteps
 * feeds "Field=value;..." strings to setValue in order, so every step cascades before the next,
 * and verifyFields checks such strings against a record.
 */
#include "TestEngine.h"
#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"
#include "time/TimeDM.h"

#include <QtTest>
#include <memory>

namespace {

// The sample company plus the reference rows the rules need to show
// themselves: a taxable client in a second currency, a client whose currency
// is gone, a project without a rate, a closed project, a task with its own
// rate, a non-hourly task that is not flat-rate, an employee paid in the
// second currency.
struct Company
{
    // Declared before sample, whose initializer uses env.home(), so it is built first and
    // destroyed last.
    TestEnv env;
    SampleCompany sample{env.home()};

    // Writes straight into the sample's database, before any TTimeDM reads the masters.
    Company()
    {
        db::Database &db = sample.db();
        db.insert("Currency", rec({{"ID", 2}, {"Descr", "Euro"}, {"Symbol", "EUR"}, {"ExchangeRate", 1.5},
                                   {"BaseCurrencyFlag", false}}));
        // RoundingFlag 2 and DefaultCurrencyId 2 come back in cascades as the log's rounding code
        // and, with multi-currency on, its billing currency at 1.5.
        db.insert("Clients", rec({{"ID", 100}, {"CltName", "Taxable Trading"}, {"Active", true}, {"BillingRate", 40.0},
                                  {"RoundingFlag", 2}, {"Taxable", true}, {"DefaultCurrencyId", 2}}));
        // There is no Currency row 99, so this client's logs fall back to the base currency.
        db.insert("Clients", rec({{"ID", 101}, {"CltName", "Lost Currency Ltd"}, {"Active", true},
                                  {"BillingRate", 50.0}, {"DefaultCurrencyId", 99}}));
        db.insert("Jobs", rec({{"ID", 100}, {"CltID", 1}, {"JobName", "No Rate Project"}, {"BillingRate", 0.0},
                               {"Closed", false}}));
        db.insert("Jobs", rec({{"ID", 101}, {"CltID", 1}, {"JobName", "Closed Project"}, {"BillingRate", 60.0},
                               {"Closed", true}}));
        db.insert("TaskCode", rec({{"ID", 100}, {"Descr", "Rated Task"}, {"Rate", 12.5}}));
        db.insert("TaskCode", rec({{"ID", 101}, {"Descr", "Units"}, {"Rate", 20.0}, {"NonHourly", true},
                                   {"FlatRate", false}}));
        // Employee 3 is paid 30.00 in currency 2 under code 6, as the currency cascades use.
        db.insert("Employee", rec({{"ID", 3}, {"EmpName", "Foreign Hand"}, {"Active", true}, {"HourlyRate", 30.0},
                                   {"RoundingFlag", 6}, {"DefaultCurrencyId", 2}}));
    }

    // Builds a Record from name and value pairs, the names read as Latin-1.
    static Record rec(std::initializer_list<std::pair<const char *, QVariant>> fields)
    {
        Record r;
        for (const auto &[name, value] : fields)
            r.setValue(QString::fromLatin1(name), value);
        return r;
    }

    // Base currency 1 shown as "$", tax at 6.0 for taxable clients, and two currencies, the euro
    // at 1.5; multi-currency is off unless asked for. Tests change fields of the returned copy
    // before passing it on.
    static AcctContext context(bool multiCurrency = false)
    {
        AcctContext c;
        c.multiCurrency = multiCurrency;
        c.baseCurrencyId = 1;
        c.baseCurrencySymbol = "$";
        c.taxRate = 6.0;
        c.currencies = {{1, "U.S. Dollars", "USD", 1.0, ""}, {2, "Euro", "EUR", 1.5, "% EUR"}};
        return c;
    }

    // Dereferences the query result, so the id must be in TimeLog.
    Record row(int id) { return *sample.db().queryOne("SELECT * FROM TimeLog WHERE ID = ?", {id}); }
};

// Fields set and compared as Money rather than as doubles, matched without regard to case.
const QStringList kMoneyFields{"BillingAmt", "BillingTaxAmt", "EmpAmt", "AmtBilled", "TaxAmtBilled", "EmpAmtPaid"};

// Turns a step's text into the value setValue gets: a money field that parses becomes Money, text
// without a dot that parses as an integer becomes an int, other numbers a double, and anything
// else stays text. "250" for BillingAmt is Money, "1" for Billed an int, "2.5" a double, a date
// text stays a string.
QVariant stepValue(const QString &field, const QString &text)
{
    Money m;
    if (kMoneyFields.contains(field, Qt::CaseInsensitive) && Money::fromDecimalText(text, &m))
        return QVariant::fromValue(m);
    bool ok = false;
    if (!text.contains('.')) {
        const int i = text.toInt(&ok);
        if (ok)
            return i;
    }
    const double d = text.toDouble(&ok);
    return ok ? QVariant(d) : QVariant(text);
}

// Steps run in the order written and each setValue cascades at once, so a later step can override
// what an earlier one worked out, as "BillingRate=33;TaskID=1" does. Empty steps between
// semicolons are skipped.
void applySteps(TTimeDM &dm, const QString &steps)
{
    for (const QString &step : steps.split(';', Qt::SkipEmptyParts)) {
        const QString field = step.section('=', 0, 0);
        dm.setValue(field, stepValue(field, step.section('=', 1)));
    }
}

// Every "Field=value" of `expected` against the record: amounts exactly,
// numbers as numbers, anything else as text.
void verifyFields(const Record &r, const QString &expected)
{
    for (const QString &item : expected.split(';', Qt::SkipEmptyParts)) {
        const QString field = item.section('=', 0, 0);
        const QString want = item.section('=', 1);
        // Money is compared exactly; a failure shows the stored amount with four decimals.
        if (kMoneyFields.contains(field, Qt::CaseInsensitive)) {
            Money m;
            QVERIFY(Money::fromDecimalText(want, &m));
            QVERIFY2(r.money(field) == m, qPrintable(field + " is " + r.money(field).toPlainText(4)));
            continue;
        }
        bool isNumber = false;
        const double d = want.toDouble(&isNumber);
        // Numbers match within 1e-9, so a double printed with 17 digits compares as itself.
        if (isNumber)
            QVERIFY2(qAbs(r.real(field) - d) < 1e-9, qPrintable(field + " is " + r.value(field).toString()));
        else
            QCOMPARE(r.text(field), want);
    }
}

// Ids of a table's rows in their order, as text for joining.
QStringList ids(const db::MemTable &t)
{
    QStringList out;
    for (const db::Row &r : t)
        out << QString::number(r.integer("Id"));
    return out;
}

} // namespace

class TestTimeDM : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        RegionalSettings::setCurrent(RegionalSettings());
        // The rows of a function that only reads the company and edits in
        // memory share one company: on a server making it costs far more
        // than such a row.
        const QString function = QString::fromLatin1(QTest::currentTestFunction());
        if (m_co && m_coFunction == function && rowsOnlyRead(function))
            return;
        // The old company is destroyed before the new one is made.
        m_co.reset();
        m_co = std::make_unique<Company>();
        m_coFunction = function;
    }
    // A read-only function keeps its company for its next row; any other function's company is
    // dropped after each row, so its writes never reach another row.
    void cleanup()
    {
        if (!rowsOnlyRead(QString::fromLatin1(QTest::currentTestFunction())))
            m_co.reset();
    }
    // Drops the company the last read-only function kept.
    void cleanupTestCase() { m_co.reset(); }

    void cascades_data();
    void cascades();
    void listsFollowTheClient();
    void listsHoldNamesAndReadTheCurrentRowWhole();
    void saveFreezesBilledCopiesWhileUnbilled();
    void hoursAreKeptAsEnteredOrWorkedOut();
    void billedLogKeepsBilledCopies();
    void changeOrDeletionByAnotherUserRefused_data();
    void changeOrDeletionByAnotherUserRefused();
    void otherSaveFailuresReportedAsTheyAre();
    void lockedLogCannotBeEditedOrDeleted();
    void deleteTimeLog();
    void startStopPairs_data();
    void startStopPairs();
    void pairTotalsAndRounding();
    void timerSeconds_data();
    void timerSeconds();
    void hoursText_data();
    void hoursText();
    void timerDescriptionIsOneLine();
    void selectionFilters_data();
    void selectionFilters();
    void selectionSortsOnSeveralKeys();
    void selectionTaskTextsAndInvoiceNumbers();
    void selectionOrderIsTheStableSortOfItsRows_data();
    void selectionOrderIsTheStableSortOfItsRows();
    void selectionConvertsAmounts_data();
    void selectionConvertsAmounts();
    void selectionAddsStartStopTexts();
    void fieldDisplays_data();
    void fieldDisplays();
    void dateMasks();
    void timerStepsGoToTheDebugLog();

private:
    // Functions whose rows write nothing to the company.
    static bool rowsOnlyRead(const QString &function)
    {
        // A function listed here whose rows wrote to the company would pass those writes to its
        // later rows.
        static const QStringList functions{"cascades", "startStopPairs", "timerSeconds", "hoursText",
                                           "fieldDisplays"};
        return functions.contains(function);
    }

    // The company in use, and the function it was made for, which init compares with the current
    // one.
    std::unique_ptr<Company> m_co;
    QString m_coFunction;
};

// Worked numbers: employee 1 at 40 and client 2 at 100 for 2.5 hours give 250 billed and 100 paid.
// For tax at 10 % on one hour at 12.345, the amount rounds to 12.35 first and the tax, 1.235, to
// 1.24; from the unrounded amount it would be 1.23.
void TestTimeDM::cascades_data()
{
    QTest::addColumn<bool>("multiCurrency");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

    QTest::newRow("employee and client defaults")
        << false << "EmpID=1;CltID=2;NoHours=2.5"
        << "BillingRate=100;BillingAmt=250;BillingTaxRate=0;BillingTaxAmt=0;RoundingFlag=4;JobID=0;"
           "EmpRate=40;EmpRoundingFlag=-1;EmpNoHours=2.5;EmpAmt=100";
    // Project 1's rate of 75 replaces client 1's 90.
    QTest::newRow("project rate replaces the client's")
        << false << "CltID=1;JobID=1;NoHours=2" << "BillingRate=75;BillingAmt=150";
    QTest::newRow("project without a rate keeps the client's")
        << false << "CltID=1;JobID=100;NoHours=2" << "BillingRate=90;BillingAmt=180";
    // Task 100's own rate, 12.5, wins over project and client: 2 hours give 25.
    QTest::newRow("task rate wins") << false << "CltID=1;JobID=1;TaskID=100;NoHours=2"
                                    << "BillingRate=12.5;BillingAmt=25";
    // A task without a rate puts back the project's rate or, without one, the client's, over the
    // typed 33.
    QTest::newRow("task without rate: project over client")
        << false << "CltID=1;JobID=1;BillingRate=33;TaskID=1" << "BillingRate=75";
    QTest::newRow("task without rate, project without rate: client")
        << false << "CltID=1;JobID=100;BillingRate=33;TaskID=1" << "BillingRate=90";
    QTest::newRow("taxable client") << false << "CltID=100;NoHours=2.5"
                                    << "BillingRate=40;BillingAmt=100;BillingTaxRate=6;BillingTaxAmt=6;RoundingFlag=2";
    QTest::newRow("tax follows the amount and the tax rate")
        << false << "CltID=100;NoHours=2.5;BillingTaxRate=8;BillingAmt=50" << "BillingTaxAmt=4";
    QTest::newRow("tax from the amount as rounded")
        << false << "CltID=100;BillingTaxRate=10;NoHours=1;BillingRate=12.345" << "BillingAmt=12.35;BillingTaxAmt=1.24";
    // Flat-rate task 14 sets one billed hour at 500, no pay hours and its own description,
    // whatever hours were typed.
    QTest::newRow("flat-rate task replaces entered hours")
        << false << "EmpID=1;CltID=4;JobID=7;NoHours=3;TaskID=14"
        << "NoHours=1;EmpNoHours=0;EmpAmt=0;BillingRate=500;BillingAmt=500;NonHourly=1;FlatRate=1;Descr=Monthly Support";
    // NoHours=3 before the task also sets the pay hours to 3; after the non-hourly task, NoHours=5
    // no longer reaches them, so pay is 3 × 40 = 120 and billing 5 × 20 = 100.
    QTest::newRow("non-hourly task keeps entered hours, pay hours stop following")
        << false << "EmpID=1;CltID=1;NoHours=3;TaskID=101;NoHours=5"
        << "NoHours=5;EmpNoHours=3;EmpAmt=120;BillingRate=20;BillingAmt=100;NonHourly=1;FlatRate=0";
    QTest::newRow("non-hourly task without hours counts one")
        << false << "CltID=1;TaskID=101" << "NoHours=1;EmpNoHours=0;BillingAmt=20";
    // A new client drops the old client's project and brings its own rate.
    QTest::newRow("another client drops the project") << false << "CltID=1;JobID=1;CltID=2"
                                                      << "JobID=0;BillingRate=100";
    QTest::newRow("single currency: base at 1.0")
        << false << "EmpID=3;CltID=100"
        << "BillingCurrencyId=1;BillingExchangeRate=1;PaymentCurrencyId=1;PaymentExchangeRate=1";
    QTest::newRow("multi-currency: the parties' currencies")
        << true << "EmpID=3;CltID=100"
        << "BillingCurrencyId=2;BillingExchangeRate=1.5;PaymentCurrencyId=2;PaymentExchangeRate=1.5;"
           "RoundingFlag=2;EmpRoundingFlag=6";
    QTest::newRow("multi-currency: a currency that is gone gives the base")
        << true << "CltID=101" << "BillingCurrencyId=1;BillingExchangeRate=1";
    // Once Billed is set, a new client's rate still comes through, 40, but the billing currency
    // stays the base one; Paid does the same for the payment currency.
    QTest::newRow("billed log keeps its billing currency")
        << true << "CltID=1;Billed=1;CltID=100" << "BillingCurrencyId=1;BillingExchangeRate=1;BillingRate=40";
    QTest::newRow("paid log keeps its payment currency")
        << true << "EmpID=1;Paid=1;EmpID=3" << "PaymentCurrencyId=1;PaymentExchangeRate=1;EmpRate=30";
}

void TestTimeDM::cascades()
{
    QFETCH(bool, multiCurrency);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    // A new module for each row on the shared company; the masters are opened so the cascades can
    // read rates.
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context(multiCurrency));
    dm.openMasters();
    dm.newTimeLog();
    applySteps(dm, steps);
    verifyFields(dm.timeLog(), expected);
}

void TestTimeDM::listsFollowTheClient()
{
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.openMasters();
    dm.newTimeLog();
    // Setting the client is what restricts JobsTbl.
    dm.setValue("CltID", 1);
    QStringList names;
    for (const Record &r : dm.JobsTbl.rows())
        names << r.text("JobName");
    // Open projects of the client only.
    QCOMPARE(names, QStringList({"Contractor Web Ordering", "Inventory Control System", "No Rate Project"}));
    // With true, the closed project 101 joins the list, making four.
    dm.restrictJobs(1, true);
    QCOMPARE(dm.JobsTbl.rows().size(), 4);
}

// A list holds what it shows; the rules read the whole row of the one chosen,
// and a row deleted since the list was read still answers with its name.
void TestTimeDM::listsHoldNamesAndReadTheCurrentRowWhole()
{
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.openClients();
    // List rows carry only ID and CltName.
    QCOMPARE(dm.ClientsTbl.rows().first().fieldNames(), QStringList({"ID", "CltName"}));
    // locate makes the row current and reads it whole, BillingRate and RoundingFlag included.
    QVERIFY(dm.ClientsTbl.locate(100));
    QCOMPARE(dm.ClientsTbl.current().real("BillingRate"), 40.0);
    QCOMPARE(dm.ClientsTbl.current().integer("RoundingFlag"), 2);
    QVERIFY(dm.ClientsTbl.locate(101));
    // Deleted behind the module's back; the current row still answers with its name and id.
    m_co->sample.db().exec("DELETE FROM Clients WHERE ID = 101");
    QCOMPARE(dm.ClientsTbl.current().text("CltName"), QString("Lost Currency Ltd"));
    QCOMPARE(dm.ClientsTbl.currentId(), 101);
    dm.newTimeLog();
    dm.setValue("CltID", 100);
    // Setting the client on a log reads client 100's rate.
    QCOMPARE(dm.value("BillingRate").toDouble(), 40.0);
}

void TestTimeDM::saveFreezesBilledCopiesWhileUnbilled()
{
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.openMasters();
    dm.newTimeLog();
    applySteps(dm, "EmpID=1;CltID=100;LogDate=2009-01-05;NoHours=2.5");
    // SaveTimeLog returns the log's id and leaves the module in Browse.
    const int id = dm.SaveTimeLog();
    QCOMPARE(dm.state(), TTimeDM::State::Browse);
    // Copies of an unbilled log: 2.5 hours at 40 give 100, taxed at client 100's 6 % to 6.
    const QString copies = "NoHoursBilled=2.5;RateBilled=40;AmtBilled=100;TaxRateBilled=6;TaxAmtBilled=6;"
                           "EmpHoursPaid=2.5;EmpRatePaid=40;EmpAmtPaid=100";
    verifyFields(m_co->row(id), copies);

    // Each save of an unbilled log refreshes the copies.
    QVERIFY(dm.editTimeLog(id));
    dm.setValue("NoHours", 3.0);
    QCOMPARE(dm.SaveTimeLog(), id);
    // 3 × 40 = 120, and 6 % of 120 is 7.2.
    verifyFields(m_co->row(id), "NoHours=3;BillingAmt=120;NoHoursBilled=3;AmtBilled=120;TaxAmtBilled=7.2;"
                                "EmpHoursPaid=3;EmpAmtPaid=120");
}

void TestTimeDM::hoursAreKeptAsEnteredOrWorkedOut()
{
    // Client 100 and employee 1 both at 40.00, the client taxed at 6 %.
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.openMasters();
    dm.newTimeLog();
    applySteps(dm, "EmpID=1;CltID=100;LogDate=2009-01-05;RoundingFlag=0;EmpRoundingFlag=0");
    // Typed hours are taken as typed, every decimal.
    dm.setValue("NoHours", 1.234);
    // 1.234 × 40 = 49.36, whose 6 % is 2.9616, kept as 2.96; below, 0.996 × 40 = 39.84. Codes 0
    // leave the typed hours as they are.
    verifyFields(dm.timeLog(), "NoHours=1.234;BillingAmt=49.36;BillingTaxAmt=2.96;EmpNoHours=1.234;EmpAmt=49.36");
    dm.setValue("EmpNoHours", 0.996);
    verifyFields(dm.timeLog(), "EmpNoHours=0.996;EmpAmt=39.84");

    // Hours worked out from minutes are h + m / 60: 1:05 from the pairs,
    // unrounded, are 1 1/12 h, shown 1.0833.
    dm.setValue("StartTime", QTime(8, 0));
    dm.setValue("EndTime", QTime(9, 5));
    // loadStartStopTimes reads the pairs into the detail, and ApplyHoursRounding then puts their
    // 65 minutes into the hours: 65/60 × 40 = 43.333, kept as 43.33, with tax 2.5998, kept as
    // 2.60.
    dm.loadStartStopTimes();
    dm.ApplyHoursRounding();
    QCOMPARE(dm.timeDtl().text("NoHoursStr"), QString("1.0833"));
    const double hours = 1 + 5 / 60.0;
    // Printed with 17 significant digits so that the number read back is the same double.
    verifyFields(dm.timeLog(), QString("NoHours=%1;BillingAmt=43.33;EmpNoHours=%1;EmpAmt=43.33").arg(hours, 0, 'g', 17));
    const int id = dm.SaveTimeLog();
    verifyFields(m_co->row(id), QString("NoHours=%1;NoHoursBilled=%1;AmtBilled=43.33;TaxAmtBilled=2.60;"
                                        "EmpHoursPaid=%1;EmpAmtPaid=43.33")
                                    .arg(hours, 0, 'g', 17));

    // Logs stored before, with two decimals or more, keep their hours when
    // they are assigned again (as Save & More does).
    for (const double stored : {8.17, 1.234}) {
        // Writes the hours outside the module, as older logs hold them.
        m_co->sample.db().exec("UPDATE TimeLog SET NoHours = ?, EmpNoHours = ? WHERE ID = ?", {stored, stored, id});
        QVERIFY(dm.editTimeLog(id));
        QCOMPARE(dm.timeLog().real("NoHours"), stored);
        // The hours are assigned back to themselves and must come back unchanged in the saved row:
        // 8.17 × 40 = 326.80 and 1.234 × 40 = 49.36.
        dm.setValue("NoHours", dm.timeLog().real("NoHours"));
        QCOMPARE(dm.SaveTimeLog(), id);
        // The expected amount is the hours times 40, rounded to two decimals.
        const QString amount = Money::fromDouble(stored * 40).rounded(2).toPlainText(2);
        verifyFields(m_co->row(id), QString("NoHours=%1;NoHoursBilled=%1;AmtBilled=%2;EmpHoursPaid=%1;EmpAmtPaid=%2")
                                        .arg(stored)
                                        .arg(amount));
    }
}

void TestTimeDM::billedLogKeepsBilledCopies()
{
    // Log 1 is on invoice 5008: 2.5 hours at 80.
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.openMasters();
    // editTimeLog returns true once the log is open for edit.
    QVERIFY(dm.editTimeLog(1));
    dm.setValue("NoHours", 4.0);
    dm.setValue("Descr", "Changed after billing");
    dm.SaveTimeLog();
    // Hours and amount follow the change, 4 × 80 = 320, while the billed copies keep 2.5 hours, 80
    // and 200.
    verifyFields(m_co->row(1), "NoHours=4;BillingAmt=320;NoHoursBilled=2.5;RateBilled=80;AmtBilled=200;"
                               "TaxAmtBilled=0;Billed=1;Descr=Changed after billing");
}

void TestTimeDM::changeOrDeletionByAnotherUserRefused_data()
{
    QTest::addColumn<QString>("otherUser");
    QTest::newRow("changed") << "UPDATE TimeLog SET NoHours = 9 WHERE ID = 4";
    QTest::newRow("deleted") << "DELETE FROM TimeLog WHERE ID = 4";
}

void TestTimeDM::changeOrDeletionByAnotherUserRefused()
{
    QFETCH(QString, otherUser);
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    QVERIFY(dm.editTimeLog(4));
    dm.setValue("NoHours", 2.0);

    // A second connection to the company file, the other user, changes or deletes log 4 while it
    // is in edit here.
    auto other = testengine::openDatabase(m_co->sample.db().fileName());
    other->exec(otherUser);

    try {
        // The save must see that the row is no longer what was read and throw AppError with this
        // message.
        dm.SaveTimeLog();
        QFAIL("the save went through");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), QString("Another user has Changed this Time Log entry\r\nwhile you were working with it.\r\n"
                                      "Please try again later."));
    }
    // Nothing was overwritten and the row stays in edit with what was typed.
    QCOMPARE(dm.state(), TTimeDM::State::Edit);
    QCOMPARE(dm.timeLog().real("NoHours"), 2.0);
    const auto row = other->queryOne("SELECT NoHours FROM TimeLog WHERE ID = 4");
    // The other user's change is still there, or the row is still gone.
    QVERIFY(!row || row->real("NoHours") == 9.0);
}

void TestTimeDM::otherSaveFailuresReportedAsTheyAre()
{
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    QVERIFY(dm.editTimeLog(4));
    dm.setValue("NoHours", 2.0);
    auto other = testengine::openDatabase(m_co->sample.db().fileName());
    // Dropping the table makes the save fail for a reason that is no change by another user.
    other->exec("DROP TABLE TimeLog");
    // That failure must come as DbError; an AppError would wrongly blame another user.
    try {
        dm.SaveTimeLog();
        QFAIL("the save went through");
    } catch (const AppError &) {
        QFAIL("a failure that is no change by another user was reported as one");
    } catch (const DbError &) {
    }
}

void TestTimeDM::lockedLogCannotBeEditedOrDeleted()
{
    TTimeDM first(m_co->sample.companyDatabase(), Company::context());
    // editTimeLog holds the log for this module until it is saved.
    QVERIFY(first.editTimeLog(4));

    TTimeDM second(m_co->sample.companyDatabase(), Company::context());
    // A second module on the same company cannot open the held log: it throws LockError.
    QVERIFY_THROWS_EXCEPTION(LockError, second.editTimeLog(4));
    try {
        // Deleting it is refused with RefusedError, and the row stays.
        second.DeleteTimeLog(4, "Marco Reyes");
        QFAIL("a locked log was deleted");
    } catch (const RefusedError &e) {
        // It is there, open in another editor: the refusal says so.
        QCOMPARE(e.message(), QString("This Time Log is being edited by another user and cannot be deleted now.\r\n"
                                      "Please try again once it has been closed."));
    }
    QVERIFY(m_co->sample.db().queryOne("SELECT ID FROM TimeLog WHERE ID = 4"));

    // Saving gives the lock back.
    first.SaveTimeLog();
    QVERIFY(second.editTimeLog(4));
}

void TestTimeDM::deleteTimeLog()
{
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    // Deletes log 4 by id.
    dm.DeleteTimeLog(4, "Marco Reyes");
    QVERIFY(!m_co->sample.db().queryOne("SELECT ID FROM TimeLog WHERE ID = 4"));
    // An id already gone deletes nothing and says nothing.
    dm.DeleteTimeLog(4, "Marco Reyes");
    // Only log 4 went: 30 rows remain.
    QCOMPARE(m_co->sample.db().scalar("SELECT COUNT(*) FROM TimeLog").toInt(), 30);
    // editTimeLog returns false for an id that is gone.
    QVERIFY(!dm.editTimeLog(4));
}

// pair runs 1 to 5; storedEnd is the end as kept in the detail, moved to the afternoon where the
// pair read it so.
void TestTimeDM::startStopPairs_data()
{
    QTest::addColumn<int>("pair");
    QTest::addColumn<QString>("start");
    QTest::addColumn<QString>("end");
    QTest::addColumn<QString>("duration");
    QTest::addColumn<double>("hours");
    QTest::addColumn<QString>("storedEnd");

    QTest::newRow("a working day") << 1 << "09:00" << "17:30" << "08:30" << 8.5 << "17:30";
    QTest::newRow("one minute past the hour") << 2 << "09:00" << "10:01" << "01:01" << 1 + 1 / 60.0 << "10:01";
    QTest::newRow("past midnight") << 3 << "22:00" << "02:00" << "04:00" << 4.0 << "02:00";
    QTest::newRow("an hour over midnight") << 4 << "23:30" << "00:30" << "01:00" << 1.0 << "00:30";
    QTest::newRow("afternoon end, first pair") << 1 << "09:00" << "01:00" << "04:00" << 4.0 << "13:00";
    QTest::newRow("afternoon end, later pair") << 5 << "11:00" << "02:00" << "03:00" << 3.0 << "14:00";
    QTest::newRow("from half past noon past midnight") << 2 << "12:30" << "00:10" << "11:40" << 11 + 40 / 60.0 << "00:10";
    QTest::newRow("same time") << 1 << "12:00" << "12:00" << "00:00" << 0.0 << "12:00";
}

void TestTimeDM::startStopPairs()
{
    QFETCH(int, pair);
    QFETCH(QString, start);
    QFETCH(QString, end);
    QFETCH(QString, duration);
    QFETCH(double, hours);
    QFETCH(QString, storedEnd);
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    // Pair 1's fields have no suffix; pairs 2 to 5 end in their number.
    const QString suffix = pair > 1 ? QString::number(pair) : QString();
    dm.setDtlValue("StartTime" + suffix, QTime::fromString(start, "HH:mm"));
    // One time alone changes nothing.
    QVERIFY(dm.timeDtl().isNull("Duration" + suffix));
    dm.setDtlValue("EndTime" + suffix, QTime::fromString(end, "HH:mm"));
    // Setting the end of a pair fills its duration, its decimal hours and the total over all
    // pairs.
    QCOMPARE(dm.timeDtl().time("Duration" + suffix).toString("HH:mm"), duration);
    QVERIFY(qAbs(dm.timeDtl().real("NoHours" + suffix) - hours) < 1e-9);
    QCOMPARE(dm.timeDtl().time("EndTime" + suffix).toString("HH:mm"), storedEnd);
    QCOMPARE(dm.timeDtl().text("TotalDuration"), duration);
    // Either time emptied again: the pair counts no time, and no total is left.
    dm.setDtlValue((pair % 2 ? "EndTime" : "StartTime") + suffix, QVariant());
    QVERIFY(dm.timeDtl().isNull("Duration" + suffix));
    QVERIFY(dm.timeDtl().isNull("NoHours" + suffix));
    // With the only set pair emptied, no total is left: TotalHours is null and TotalDuration
    // empty.
    QVERIFY(dm.timeDtl().isNull("TotalHours"));
    QCOMPARE(dm.timeDtl().text("TotalDuration"), QString());
}

void TestTimeDM::pairTotalsAndRounding()
{
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.openMasters();
    dm.newTimeLog();
    // Client 2 at 100 and employee 1 at 40, with 6 hours typed.
    applySteps(dm, "EmpID=1;CltID=2;NoHours=6");
    dm.setValue("StartTime", QTime(8, 0));
    dm.setValue("EndTime", QTime(12, 0));
    dm.setValue("StartTime2", QTime(13, 0));
    dm.setValue("EndTime2", QTime(17, 10));
    // The pairs total 4:00 + 4:10 = 8:10.
    dm.loadStartStopTimes();
    QCOMPARE(dm.timeDtl().text("TotalDuration"), QString("08:10"));
    QVERIFY(qAbs(dm.timeDtl().real("TotalHours") - (8 + 10 / 60.0)) < 1e-9);

    // Typed hours stand until a rounding code is applied to the total.
    QCOMPARE(dm.timeLog().real("NoHours"), 6.0);
    dm.setValue("EmpRoundingFlag", 0);
    // Code 5 rounds 8:10 up to 8.5 hours, 850 billed; pay code 0 keeps 8 1/6 hours, 326.67.
    dm.setValue("RoundingFlag", 5); // next half hour
    // Without rounding 8:10 are 8 1/6 hours, and paid as such.
    verifyFields(dm.timeLog(), QString("NoHours=8.5;BillingAmt=850;EmpNoHours=%1;EmpAmt=326.67")
                                   .arg(8 + 10 / 60.0, 0, 'g', 17));
    QCOMPARE(dm.timeDtl().text("NoHoursStr"), QString("8.50"));
    dm.setValue("EmpRoundingFlag", 6);
    // Code 6 rounds the pay hours up to 9, giving 360.
    verifyFields(dm.timeLog(), "EmpNoHours=9;EmpAmt=360");
}

// Seconds are a double, as the Duration field takes them.
void TestTimeDM::timerSeconds_data()
{
    QTest::addColumn<double>("seconds");
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("shown");
    QTest::addColumn<double>("hours");
    QTest::addColumn<int>("minutes");

    // Minutes become hours as m / 60: one minute is 1/60 h.
    QTest::newRow("45 s, no rounding") << 45.0 << 0 << "00:01" << 1 / 60.0 << 1;
    QTest::newRow("45 s, next 5 minutes") << 45.0 << 2 << "00:01" << 5 / 60.0 << 1;
    QTest::newRow("45 s, next hour") << 45.0 << 6 << "00:01" << 1.0 << 1;
    QTest::newRow("60 s") << 60.0 << 0 << "00:01" << 1 / 60.0 << 1;
    QTest::newRow("119 s") << 119.0 << 0 << "00:02" << 2 / 60.0 << 2;
    QTest::newRow("3599 s") << 3599.0 << 0 << "01:00" << 1.0 << 60;
    QTest::newRow("3600 s, next hour") << 3600.0 << 6 << "01:00" << 1.0 << 60;
    QTest::newRow("5400 s, next quarter") << 5400.0 << 4 << "01:30" << 1.5 << 90;
    QTest::newRow("5400 s, next 10 minutes") << 5400.0 << 3 << "01:30" << 1.5 << 90;
    QTest::newRow("7200 s, next half hour") << 7200.0 << 5 << "02:00" << 2.0 << 120;
    // 7201 s is 121 minutes, which code 5 rounds up to 2.5 hours.
    QTest::newRow("7201 s, next half hour") << 7201.0 << 5 << "02:01" << 2.5 << 121;
}

void TestTimeDM::timerSeconds()
{
    QFETCH(double, seconds);
    QFETCH(int, code);
    QFETCH(QString, shown);
    QFETCH(double, hours);
    QFETCH(int, minutes);
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.newTimeLog();
    dm.setValue("RoundingFlag", code);
    dm.setValue("EmpRoundingFlag", code);
    // Duration holds the timer's seconds going in; after ComputeTimeLogDurationFromTimer it holds
    // whole minutes.
    dm.setValue("Duration", seconds);
    dm.ComputeTimeLogDurationFromTimer();
    QCOMPARE(dm.timeDtl().text("TotalDuration"), shown);
    QVERIFY(qAbs(dm.timeLog().real("NoHours") - hours) < 1e-9);
    QVERIFY(qAbs(dm.timeLog().real("EmpNoHours") - hours) < 1e-9);
    QCOMPARE(dm.timeLog().integer("Duration"), qint64(minutes));
}

// Client 1 rounds to the next quarter hour, so "1:20" becomes 1.5, while decimal text is kept as
// typed.
void TestTimeDM::hoursText_data()
{
    QTest::addColumn<QString>("text");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("hours");

    QTest::newRow("h:mm rounded by the client's code") << "1:20" << true << 1.5;
    QTest::newRow("decimal as typed") << "1.2" << true << 1.2;
    QTest::newRow("minutes only") << ":45" << true << 0.75;
    // Sixty is not accepted as the minutes of h:mm.
    QTest::newRow("sixty minutes") << "1:60" << false << 0.0;
    QTest::newRow("letters") << "abc" << false << 0.0;
}

void TestTimeDM::hoursText()
{
    QFETCH(QString, text);
    QFETCH(bool, valid);
    QFETCH(double, hours);
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.openMasters();
    QVERIFY(dm.ClientsTbl.locate(1)); // next quarter hour
    // Empty text clears the hours.
    dm.setDtlValue("NoHoursStr", "");
    QVERIFY(dm.timeDtl().isNull("NoHours"));
    if (valid) {
        dm.setDtlValue("NoHoursStr", text);
        QVERIFY(qAbs(dm.timeDtl().real("NoHours") - hours) < 1e-9);
        QCOMPARE(dm.timeDtl().text("NoHoursStr"), text);
    } else {
        try {
            dm.setDtlValue("NoHoursStr", text);
            QFAIL("invalid hours accepted");
        } catch (const AppError &e) {
            // Refused text is not kept: the field reads empty afterwards.
            QCOMPARE(e.message(), QString("Invalid Entry for Hours"));
        }
        QCOMPARE(dm.timeDtl().text("NoHoursStr"), QString());
    }
}

void TestTimeDM::timerDescriptionIsOneLine()
{
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.setDtlValue("Descr", "Called the client\r\nabout the server\nand the backups");
    // Each CRLF or LF becomes ". ".
    QCOMPARE(dm.timeDtl().text("Descr"), QString("Called the client. about the server. and the backups"));
}

void TestTimeDM::selectionFilters_data()
{
    QTest::addColumn<int>("empId");
    QTest::addColumn<int>("cltId");
    QTest::addColumn<int>("jobId");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("thru");
    QTest::addColumn<bool>("billedOnly");
    QTest::addColumn<bool>("unbilledOnly");
    QTest::addColumn<bool>("ignoreDates");
    QTest::addColumn<QString>("expected");

    const QDate nov1(2008, 11, 1), nov30(2008, 11, 30), dec1(2008, 12, 1), dec31(2008, 12, 31);
    // Logs 4 and 30 have no Billed value at all: they count as unbilled.
    QTest::newRow("unbilled, all dates") << 0 << 0 << 0 << QDate() << QDate() << false << true << true
                                         << "4,6,9,12,17,19,23,24,26,28,30,31,32,33";
    QTest::newRow("billed, all dates") << 0 << 0 << 0 << QDate() << QDate() << true << false << true
                                       << "1,2,3,5,7,8,11,13,14,16,18,36,20,21,22,25,27";
    // Billed only and unbilled only together select nothing.
    QTest::newRow("both filters select nothing") << 0 << 0 << 0 << QDate() << QDate() << true << true << true << "";
    QTest::newRow("client, unbilled, December") << 0 << 1 << 0 << dec1 << dec31 << false << true << false << "32,33";
    // Employee, client, project and dates all narrow the same selection.
    QTest::newRow("employee and project, November")
        << 1 << 1 << 1 << nov1 << nov30 << false << false << false << "3,8,13,18";
    QTest::newRow("employee, billed, November")
        << 2 << 0 << 0 << nov1 << nov30 << true << false << false << "2,14";
    QTest::newRow("an empty range") << 0 << 0 << 0 << QDate(2009, 1, 1) << QDate(2009, 1, 31) << false << false
                                    << false << "";
}

void TestTimeDM::selectionFilters()
{
    QFETCH(int, empId);
    QFETCH(int, cltId);
    QFETCH(int, jobId);
    QFETCH(QDate, from);
    QFETCH(QDate, thru);
    QFETCH(bool, billedOnly);
    QFETCH(bool, unbilledOnly);
    QFETCH(bool, ignoreDates);
    QFETCH(QString, expected);
    // A NULL Billed must count as unbilled.
    m_co->sample.db().exec("UPDATE TimeLog SET Billed = NULL WHERE ID IN (4, 30)");
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    // Sorted by date: the query's own order (date, then id) is kept for
    // logs of the same day.
    dm.SelectTimeLogs(empId, cltId, jobId, from, thru, billedOnly, unbilledOnly, ignoreDates, "LogDate");
    // Ids in selection order joined with commas; "" means no rows.
    QCOMPARE(ids(dm.TimeMem()).join(','), expected);
}

void TestTimeDM::selectionSortsOnSeveralKeys()
{
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    // SelectFromHeader selects with the header's dates and its ";"-separated SortByStr, here
    // client, employee and date.
    dm.setHdrValue("FromDate", QDate(2008, 12, 1));
    dm.setHdrValue("ThruDate", QDate(2008, 12, 12));
    dm.setHdrValue("SortByStr", "CltName;EmpName;LogDate");
    dm.SelectFromHeader();
    QStringList got;
    // Each row as client/initials/month-day.
    for (const db::Row &r : dm.TimeMem())
        got << QString("%1/%2/%3").arg(r.text("CltName"), r.text("Initials"), r.date("LogDate").toString("MM-dd"));
    QCOMPARE(got, QStringList({"Bluewater Printing/DKW/12-08", "Bluewater Printing/MAR/12-03",
                               "Harbor Lumber & Supply/DKW/12-02", "Harbor Lumber & Supply/DKW/12-04",
                               "Harbor Lumber & Supply/DKW/12-09", "Harbor Lumber & Supply/DKW/12-11",
                               "Midland Parts Distributors/DKW/12-01", "Midland Parts Distributors/MAR/12-01",
                               "Midland Parts Distributors/MAR/12-10", "Whitfield & Kerr CPAs/MAR/12-05",
                               "Whitfield & Kerr CPAs/MAR/12-12"}));
}

void TestTimeDM::selectionTaskTextsAndInvoiceNumbers()
{
    db::Database &db = m_co->sample.db();
    // Removes task 6 and invoice 4 and leaves log 9 with no task.
    db.exec("DELETE FROM TaskCode WHERE ID = 6");
    db.exec("DELETE FROM Invoices WHERE ID = 4");
    db.exec("UPDATE TimeLog SET TaskID = 0 WHERE ID = 9");
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.SelectTimeLogs(0, 0, 0, QDate(), QDate(), false, false, true, "LogDate");
    QHash<int, Record> byId;
    for (const db::Row &r : dm.TimeMem())
        byId.insert(r.id("Id"), r.toRecord());
    QCOMPARE(byId.size(), 31);
    // A log whose task is gone shows "TASK NOT ASSIGNED", one with task 0 shows nothing, and a log
    // whose invoice is gone or that is unbilled has InvNo 0.
    QCOMPARE(byId[1].text("TaskDescr"), QString("TASK NOT ASSIGNED")); // task 6 deleted
    QCOMPARE(byId[3].text("TaskDescr"), QString("Design"));
    QCOMPARE(byId[9].text("TaskDescr"), QString());
    QCOMPARE(byId[1].integer("InvNo"), qint64(5008));
    QCOMPARE(byId[2].integer("InvNo"), qint64(0)); // its invoice was deleted
    QCOMPARE(byId[4].integer("InvNo"), qint64(0));
    QCOMPARE(byId[3].text("CltName"), QString("Harbor Lumber & Supply"));
    QCOMPARE(byId[3].text("JobName"), QString("Inventory Control System"));
    QCOMPARE(byId[3].text("EmpName"), QString("Dana Whitcomb"));
}

// Each row is one sort order, its keys separated by ";".
void TestTimeDM::selectionOrderIsTheStableSortOfItsRows_data()
{
    QTest::addColumn<QString>("fields");
    for (const char *f : {"EmpName;LogDate", "CltName;LogDate", "CltName;EmpName;LogDate", "CltName;JobName;LogDate",
                          "CltName;JobName;EmpName;LogDate", "CltName;JobName;TaskDescr;LogDate",
                          "CltName;JobName;EmpName;TaskDescr;LogDate", "LogDate", "Initials;Id",
                          // Fields only the module knows: sorted in memory.
                          "AmtBilledStr;CltName", "Descr"})
        QTest::newRow(f) << QString::fromLatin1(f);
}

// The database orders the rows; they must come as a stable sort of the rows
// in date and id order puts them, names that tie, are missing or differ in
// case and accents included.
void TestTimeDM::selectionOrderIsTheStableSortOfItsRows()
{
    QFETCH(QString, fields);
    db::Database &db = m_co->sample.db();
    db.insert("Clients", Company::rec({{"ID", 200}, {"CltName", "Harbor Lumber & Supply"}, {"Active", true}}));
    db.insert("Clients", Company::rec({{"ID", 201}, {"CltName", "harbor lumber"}, {"Active", true}}));
    db.insert("Clients", Company::rec({{"ID", 202}, {"CltName", QString::fromUtf8("\xc3\x89mile Ltd")}, {"Active", true}}));
    db.insert("Clients", Company::rec({{"ID", 203}, {"Active", true}}));
    db.insert("Jobs", Company::rec({{"ID", 200}, {"CltID", 200}, {"JobName", "Inventory Control System"}}));
    db.insert("TaskCode", Company::rec({{"ID", 200}, {"Descr", "Design"}}));
    db.insert("Employee", Company::rec({{"ID", 200}, {"EmpName", "Dana Whitcomb"}, {"Initials", "DW"}}));
    // Work on days the sample has too: clients, projects, tasks and
    // employees that tie on their names, a project and a task code that are
    // gone, no task, a client without a name, one that is gone.
    const struct { int clt, job, task, emp; const char *day; } logs[] = {
        {200, 200, 200, 200, "2008-12-03"}, {200, 200, 6, 1, "2008-12-03"}, {201, 0, 0, 2, "2008-12-04"},
        {202, 999, 999, 200, "2008-12-01"}, {203, 0, 200, 1, "2008-12-08"}, {999, 0, 0, 999, "2008-12-08"},
        {200, 200, 200, 200, "2008-12-01"}, {1, 0, 200, 200, "2008-12-03"}};
    // Eight logs, each on a day the sample has as well.
    for (const auto &l : logs)
        db.insert("TimeLog", Company::rec({{"CltId", l.clt}, {"JobId", l.job}, {"TaskId", l.task}, {"EmpId", l.emp},
                                           {"LogDate", l.day}, {"Descr", "Added"}, {"NoHoursBilled", 1.0},
                                           {"AmtBilled", 10000}, {"Billed", false}}));

    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    // Selected in date and id order, then sorted in memory on the row's keys; that in-memory order
    // is what the selection by those keys must match.
    dm.SelectTimeLogs(0, 0, 0, QDate(), QDate(), false, false, true, "LogDate;Id");
    db::MemTable expected = dm.TimeMem();
    db::SortKeys keys;
    for (const QString &f : fields.split(';'))
        keys.append({f});
    expected.sort(keys);
    dm.SelectTimeLogs(0, 0, 0, QDate(), QDate(), false, false, true, fields);
    QList<int> want, got;
    for (const db::Row &r : expected)
        want << r.id("Id");
    for (const db::Row &r : dm.TimeMem())
        got << r.id("Id");
    // 39 rows: the sample's 31 and the 8 added.
    QCOMPARE(got.size(), 39);
    QCOMPARE(got, want);
}

void TestTimeDM::selectionConvertsAmounts_data()
{
    QTest::addColumn<bool>("multiCurrency");
    QTest::addColumn<int>("id");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QString>("text");
    QTest::addColumn<QString>("symbol");
    QTest::addColumn<double>("rateFactor"); // the rate in the base currency: the billed rate times this

    // Log 1 (billed) and log 4 (unbilled) hold 200.00 and 150.00 in euros,
    // stored at 1.5; the euro stands at 2.0 today.
    QTest::newRow("billed at its stored rate") << true << 1 << "300" << "$300.00" << "EUR" << 1.5;
    QTest::newRow("unbilled at today's rate") << true << 4 << "300" << "$300.00" << "EUR" << 2.0;
    QTest::newRow("single currency: as billed") << false << 1 << "200" << "200.00" << "" << 1.0;
}

void TestTimeDM::selectionConvertsAmounts()
{
    QFETCH(bool, multiCurrency);
    QFETCH(int, id);
    QFETCH(QString, converted);
    QFETCH(QString, text);
    QFETCH(QString, symbol);
    QFETCH(double, rateFactor);
    // Logs 1 and 4 billed in currency 2 at 1.5.
    m_co->sample.db().exec("UPDATE TimeLog SET BillingCurrencyId = 2, BillingExchangeRate = 1.5 WHERE ID IN (1, 4)");
    AcctContext ctx = Company::context(multiCurrency);
    // currencies[1] is currency 2, the euro, moved to 2.0.
    ctx.currencies[1].exchangeRate = 2.0;
    TTimeDM dm(m_co->sample.companyDatabase(), ctx);
    dm.SelectTimeLogs(0, 0, 0, QDate(), QDate(), false, false, true, "LogDate");
    const int row = dm.TimeMem().locate({"Id"}, {id});
    QVERIFY(row >= 0);
    const Record r = dm.TimeMem().at(row).toRecord();
    Money m;
    QVERIFY(Money::fromDecimalText(converted, &m));
    // Billed 200 at its stored 1.5 and unbilled 150 at today's 2.0 both give 300 in the base
    // currency; with multi-currency off the amount stays as billed. The text carries "$" only with
    // multi-currency on.
    QCOMPARE(r.money("CvtAmtBilled"), m);
    QCOMPARE(r.text("AmtBilledStr"), text);
    QCOMPARE(r.text("CurrencySymbol"), symbol);
    QVERIFY(r.real("RateBilled") > 0);
    // The converted rate uses the same factor as the amount.
    QCOMPARE(r.real("CvtRateBilled"), r.real("RateBilled") * rateFactor);
}

void TestTimeDM::selectionAddsStartStopTexts()
{
    m_co->sample.db().exec("UPDATE TimeLog SET StartTime = '13:30:00', EndTime = '16:15:20', "
                           "StartTime3 = '08:00:00', EndTime3 = '09:00:00' WHERE ID = 4");
    AcctContext ctx = Company::context();
    // Start and end texts are added only with trackStartStopTimes on.
    ctx.trackStartStopTimes = true;
    TTimeDM dm(m_co->sample.companyDatabase(), ctx);
    dm.SelectTimeLogs(0, 0, 0, QDate(), QDate(), false, false, true, "LogDate");
    const Record r = dm.TimeMem().at(dm.TimeMem().locate({"Id"}, {4})).toRecord();
    // Pair 1 shows 13:30:00 and 16:15:20 as 01:30:00 and 04:15:20, seconds kept; the empty pair 2
    // gives no text, and each non-empty pair's text is added to Descr after a CRLF.
    QCOMPARE(r.text("StartEndDescr"), QString("Start 01:30:00/End 04:15:20"));
    QCOMPARE(r.text("StartEndDescr2"), QString());
    QCOMPARE(r.text("Descr"), QString("Planning meeting for the server replacement.\r\nStart 01:30:00/End 04:15:20"
                                      "\r\nStart 08:00:00/End 09:00:00"));
}

// stored is the value as the dataset holds it: text, double, qint64, QDate or QTime.
void TestTimeDM::fieldDisplays_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");

    QTest::newRow("log date") << "TimeLogTbl" << "LogDate" << QVariant("2009-01-05") << "05-Jan-2009";
    QTest::newRow("start time") << "TimeLogTbl" << "StartTime" << QVariant("13:05:00") << "13:05:00";
    QTest::newRow("timer minutes") << "TimeLogTbl" << "Duration" << QVariant(1234.0) << "1234";
    // Hours show four decimals unless two hold them exactly.
    QTest::newRow("hours") << "TimeLogTbl" << "NoHours" << QVariant(1 + 1 / 60.0) << "1.0167";
    QTest::newRow("employee hours") << "TimeLogTbl" << "EmpNoHours" << QVariant(12.5) << "12.50";
    QTest::newRow("rate") << "TimeLogTbl" << "BillingRate" << QVariant(1234.5) << "1234.50";
    QTest::newRow("employee rate") << "TimeLogTbl" << "EmpRate" << QVariant(40.0) << "40.00";
    // BillingAmt shows a thousands separator; BillingTaxAmt, below, shows the same kind of value
    // without one.
    QTest::newRow("amount") << "TimeLogTbl" << "BillingAmt" << QVariant(qint64(123456780)) << "12,345.68";
    QTest::newRow("employee amount") << "TimeLogTbl" << "EmpAmt" << QVariant(qint64(10000000)) << "1,000.00";
    QTest::newRow("tax rate") << "TimeLogTbl" << "BillingTaxRate" << QVariant(6.0) << "6.00";
    QTest::newRow("tax") << "TimeLogTbl" << "BillingTaxAmt" << QVariant(qint64(123456780)) << "12345.68";
    QTest::newRow("view from date") << "TimeHdrMem" << "FromDate" << QVariant(QDate(2009, 2, 1)) << "01-Feb-2009";
    QTest::newRow("pair start") << "TimeDtlMem" << "StartTime3" << QVariant(QTime(8, 5)) << "08:05";
    QTest::newRow("pair duration") << "TimeDtlMem" << "Duration5" << QVariant(QTime(1, 30)) << "01:30";
    QTest::newRow("pair hours") << "TimeDtlMem" << "NoHours2" << QVariant(0.25) << "0.25";
    QTest::newRow("total hours") << "TimeDtlMem" << "TotalHours" << QVariant(8.25) << "8.25";
    QTest::newRow("selected date") << "TimeMem" << "LogDate" << QVariant("2009-01-05") << "05-Jan-2009";
}

void TestTimeDM::fieldDisplays()
{
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    const QHash<QString, const FieldList *> lists = {{"TimeLogTbl", &dm.TimeLogTblFields},
                                                     {"TimeHdrMem", &dm.TimeHdrMemFields},
                                                     {"TimeDtlMem", &dm.TimeDtlMemFields},
                                                     {"TimeMem", &dm.TimeMemFields}};
    // The field list is picked by dataset name; findField looks a field up by name and gives null
    // when it is absent.
    const FieldInfo *f = findField(*lists.value(dataset), field);
    QVERIFY(f);
    QCOMPARE(f->displayText(stored), text);
}

void TestTimeDM::dateMasks()
{
    RegionalSettings us;
    us.shortDateFormat = "M/d/yyyy";
    // M/d/yyyy for the rest of this test.
    ScopedRegionalSettings regional{us};
    AcctContext context = Company::context();
    context.dateMask = true;
    TTimeDM masked(m_co->sample.companyDatabase(), context);
    context.dateMask = false;
    TTimeDM typed(m_co->sample.companyDatabase(), context);
    // Pointers to members let one check run over both modules.
    for (const auto &[list, field] : {std::pair{&TTimeDM::TimeLogTblFields, "LogDate"},
                                      std::pair{&TTimeDM::TimeHdrMemFields, "FromDate"},
                                      std::pair{&TTimeDM::TimeHdrMemFields, "ThruDate"}}) {
        // With dateMask on the date fields get an edit mask; with it off they get none.
        QCOMPARE(findField(masked.*list, field)->editMask, "!99/99/0000;1;_");
        QCOMPARE(findField(typed.*list, field)->editMask, "");
    }
    // Start and end times keep their own mask either way.
    QCOMPARE(findField(typed.TimeDtlMemFields, "EndTime5")->editMask, "00:00;1;_");

    // Every column of the time log but OriginalID, and exactly the fields a
    // selection fills.
    QCOMPARE(typed.TimeLogTblFields.size(), m_co->sample.db().columnNames("TimeLog").size() - 1);
    // OriginalID is the one TimeLog column with no field.
    QVERIFY(!findField(typed.TimeLogTblFields, "OriginalID"));
    typed.SelectTimeLogs(0, 0, 0, QDate(), QDate(), false, false, true, "Id");
    QStringList names;
    for (const FieldInfo &f : typed.TimeMemFields)
        names << f.name;
    // TimeMemFields names match the selection's fields, in order.
    QCOMPARE(names, typed.TimeMem().fields());
}

void TestTimeDM::timerStepsGoToTheDebugLog()
{
    TKVAcctDM acct;
    // TDebugDM on acct collects the debug lines while LoggingOn is set.
    TDebugDM debug(acct);
    acct.LoggingOn = true;
    TTimeDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.openMasters();
    dm.newTimeLog();
    // Client 2's code 4, the next quarter hour, leaves 90 minutes at 1.50, as the last line shows.
    applySteps(dm, "EmpID=1;CltID=2;Duration=5400");
    const QStringList lines = dm.ComputeTimeLogDurationFromTimer();
    QCOMPARE(debug.DebugLines, lines);
    QCOMPARE(lines.last(), QString("TimeDtlMemRoundedDuration.Value=1.50"));
}

// No widgets here, so QTEST_GUILESS_MAIN is enough.
QTEST_GUILESS_MAIN(TestTimeDM)
#include "tst_timedm.moc"
