/*
 * Exercises TExpensesDM, the data module for employee expenses (Expenses table) and vendor
 * purchases (VenExps table), against a fresh sample company database built for each test. The
 * Company fixture adds a second currency, a client and an employee in that currency, and a vendor
 * whose currency id has no Currency row. applySteps and verifyFields turn "field=value;..."
 * strings into setValue calls and record checks. Together they cover field-derivation rules, save
 * and delete behaviour, selection filtering and currency conversion, display text, and date masks.
 * Each slot relies on init having built a new Company and reset the regional settings.
 */
#include "TestEngine.h"
#include "SampleCompany.h"
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"
#include "time/ExpensesDM.h"

#include <QtTest>
#include <memory>

using Kind = TExpensesDM::Kind;
// Registering Kind lets QTest data columns and QFETCH carry it.
Q_DECLARE_METATYPE(TExpensesDM::Kind)

namespace {

// Builds a Record from name/value pairs in the order given; names are read as Latin-1, so they
// must be plain ASCII.
Record rec(std::initializer_list<std::pair<const char *, QVariant>> fields)
{
    Record r;
    for (const auto &[name, value] : fields)
        r.setValue(QString::fromLatin1(name), value);
    return r;
}

// The sample company with a client and an employee in a second currency, and
// a vendor whose currency is gone.
struct Company
{
    // Declared before sample on purpose: members initialise in declaration order, and sample needs
    // env.home() to exist already.
    TestEnv env;
    SampleCompany sample{env.home()};

    Company()
    {
        // Vendor 3 points at currency 99, which is never inserted, so rows using it exercise the
        // missing-currency path; currency 2 carries rate 1.5 for the multi-currency cases.
        db::Database &db = sample.db();
        db.insert("Currency", rec({{"ID", 2}, {"Descr", "Euro"}, {"Symbol", "EUR"}, {"ExchangeRate", 1.5}}));
        db.insert("Clients", rec({{"ID", 100}, {"CltName", "Euro Client"}, {"Active", true}, {"DefaultCurrencyId", 2}}));
        db.insert("Employee", rec({{"ID", 3}, {"EmpName", "Euro Hand"}, {"Active", true}, {"DefaultCurrencyId", 2}}));
        db.insert("Vendors", rec({{"ID", 3}, {"VenName", "Lost Currency Supply"}, {"Active", true},
                                  {"DefaultCurrencyId", 99}}));
    }

    static AcctContext context(bool multiCurrency = false)
    {
        // Base currency is id 1 at rate 1.0; index 1 of currencies is the euro, which
        // selectionConvertsAmounts changes to 2.0 as today's rate.
        AcctContext c;
        c.multiCurrency = multiCurrency;
        c.baseCurrencyId = 1;
        c.baseCurrencySymbol = "$";
        c.currencies = {{1, "U.S. Dollars", "USD", 1.0, ""}, {2, "Euro", "EUR", 1.5, "% EUR"}};
        return c;
    }

    Record row(const QString &table, int id)
    {
        // Dereferences the query result without a check, so the caller must pass an id that exists
        // in the table.
        return *sample.db().queryOne(QString("SELECT * FROM %1 WHERE ID = ?").arg(table), {id});
    }
};

bool isMoneyField(const QString &field)
{
    // Matching is by suffix only: BillingTaxAmt matches "Amt", TaxAmtBilled matches "AmtBilled",
    // EmpAmtPaid matches "AmtPaid".
    return field.endsWith("Amt", Qt::CaseInsensitive) || field.endsWith("AmtPaid", Qt::CaseInsensitive)
        || field.endsWith("AmtBilled", Qt::CaseInsensitive);
}

void applySteps(TExpensesDM &dm, Kind kind, const QString &steps)
{
    // Steps run in the order written, which matters because later setValue calls see what earlier
    // ones derived; section(1) keeps everything after the first '='.
    for (const QString &step : steps.split(';', Qt::SkipEmptyParts)) {
        const QString field = step.section('=', 0, 0);
        const QString text = step.section('=', 1);
        Money m;
        bool isInt = false;
        const int i = text.toInt(&isInt);
        bool isNumber = false;
        const double d = text.toDouble(&isNumber);
        // Money fields get a Money value when the text parses; otherwise "3" becomes an int,
        // "12.5" a double, and text such as a date stays a string.
        if (isMoneyField(field) && Money::fromDecimalText(text, &m))
            dm.setValue(kind, field, QVariant::fromValue(m));
        else if (isInt)
            dm.setValue(kind, field, i);
        else if (isNumber)
            dm.setValue(kind, field, d);
        else
            dm.setValue(kind, field, text);
    }
}

void verifyFields(const Record &r, const QString &expected)
{
    for (const QString &item : expected.split(';', Qt::SkipEmptyParts)) {
        const QString field = item.section('=', 0, 0);
        const QString want = item.section('=', 1);
        if (isMoneyField(field)) {
            Money m;
            QVERIFY(Money::fromDecimalText(want, &m));
            // The failure message prints the actual amount with four decimals to show what was
            // stored.
            QVERIFY2(r.money(field) == m, qPrintable(field + " is " + r.money(field).toPlainText(4)));
            continue;
        }
        bool isNumber = false;
        const double d = want.toDouble(&isNumber);
        if (isNumber)
            QVERIFY2(qAbs(r.real(field) - d) < 1e-9, qPrintable(field + " is " + r.value(field).toString()));
        else
            QCOMPARE(r.text(field), want);
    }
}

} // namespace

class TestExpensesDM : public QObject
{
    Q_OBJECT
private slots:
    void init()
    {
        // Default regional settings are restored before every test so date and number display text
        // does not depend on an earlier test.
        RegionalSettings::setCurrent(RegionalSettings());
        m_co = std::make_unique<Company>();
    }
    // Dropping the fixture discards the company database between tests.
    void cleanup() { m_co.reset(); }

    void fieldRules_data();
    void fieldRules();
    void projectListFollowsTheClient();
    void saveFreezesBilledCopiesWhileUnbilled_data();
    void saveFreezesBilledCopiesWhileUnbilled();
    void billedExpenseKeepsBilledCopies();
    void changeByAnotherUserKeepsTheLayersMessage();
    void deleteExpense_data();
    void deleteExpense();
    void selectionFilters_data();
    void selectionFilters();
    void selectionConvertsAmounts_data();
    void selectionConvertsAmounts();
    void selectionRefusesForeignSortText();
    void fieldDisplays_data();
    void fieldDisplays();
    void dateMasks();

private:
    std::unique_ptr<Company> m_co;
};

void TestExpensesDM::fieldRules_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<bool>("multiCurrency");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("expected");

    const Kind E = Kind::Employee, V = Kind::Vendor;
    // 3 units at 12.5 gives 37.5; 8% tax on 37.5 gives 3; the employee side copies units, rate and
    // amount.
    QTest::newRow("units x rate, tax, employee side")
        << E << false << "NoUnits=3;BillingRate=12.5;BillingTaxRate=8"
        << "BillingAmt=37.5;BillingTaxAmt=3;EmpUnits=3;EmpRate=12.5;EmpAmt=37.5";
    // The second BillingRate recomputes billing to 3 x 10 = 30 with tax 2.4, but EmpRate keeps the
    // first 12.5 and EmpAmt stays 37.5.
    QTest::newRow("employee rate is taken from the billing rate once")
        << E << false << "NoUnits=3;BillingRate=12.5;BillingTaxRate=8;BillingRate=10"
        << "BillingAmt=30;BillingTaxAmt=2.4;EmpRate=12.5;EmpAmt=37.5";
    // Unlike the employee side, the vendor rate tracks every billing rate change, so VenAmt
    // follows to 30.
    QTest::newRow("vendor rate follows the billing rate")
        << V << false << "NoUnits=3;BillingRate=12.5;BillingTaxRate=8;BillingRate=10"
        << "BillingAmt=30;BillingTaxAmt=2.4;VenUnits=3;VenRate=10;VenAmt=30";
    QTest::newRow("vendor amount from a billing amount alone") << V << false << "BillingAmt=45.5" << "VenAmt=45.5";
    QTest::newRow("a vendor amount stands") << V << false << "VenAmt=20;BillingAmt=45.5" << "VenAmt=20";
    QTest::newRow("employee amount from a billing amount alone") << E << false << "BillingAmt=25" << "EmpAmt=25";
    // Only the first billing amount is copied; the later 30 leaves EmpAmt at 25.
    QTest::newRow("an employee amount stands") << E << false << "BillingAmt=25;BillingAmt=30" << "EmpAmt=25";
    QTest::newRow("a paid employee expense keeps its pay amount")
        << E << false << "Paid=1;BillingAmt=25" << "BillingAmt=25;EmpAmt=0";
    // 2 x 10 would give 20, but the typed 25 is kept because it is set after the units and rate.
    QTest::newRow("a typed amount stands until units or rate change")
        << E << false << "NoUnits=2;BillingRate=10;BillingAmt=25" << "BillingAmt=25";
    // 3 x 0.333 = 0.999 rounds to 1.00; tax of 7.5% on the rounded 1.00 gives 0.075, rounded to
    // 0.08, whereas tax on 0.999 would round to 0.07.
    QTest::newRow("amounts rounded to the currency")
        << E << false << "BillingTaxRate=7.5;NoUnits=3;BillingRate=0.333" << "BillingAmt=1;BillingTaxAmt=0.08;EmpAmt=1";
    QTest::newRow("a paid expense keeps its pay side")
        << E << false << "Paid=1;NoUnits=3;BillingRate=12.5" << "BillingAmt=37.5;EmpUnits=0;EmpRate=0;EmpAmt=0";
    // Expense code 3 replaces the typed description but leaves the rate at 7.
    QTest::newRow("expense code gives the description only")
        << E << false << "BillingRate=7;Descr=typed;ExpId=3" << "Descr=Gasoline;BillingRate=7";
    QTest::newRow("single currency: base at 1.0")
        << E << false << "EmpId=3;CltId=100"
        << "BillingCurrencyId=1;BillingExchangeRate=1;PaymentCurrencyId=1;PaymentExchangeRate=1";
    QTest::newRow("multi-currency: the parties' currencies")
        << E << true << "EmpId=3;CltId=100"
        << "BillingCurrencyId=2;BillingExchangeRate=1.5;PaymentCurrencyId=2;PaymentExchangeRate=1.5";
    // Vendor 3's currency 99 is not in the context list, so payment falls back to base 1 at 1.0
    // while billing still takes client 100's currency 2.
    QTest::newRow("multi-currency: a vendor currency that is gone gives the base")
        << V << true << "VenId=3;CltId=100"
        << "PaymentCurrencyId=1;PaymentExchangeRate=1;BillingCurrencyId=2";
    // Billing currency is set from client 1 (base) before Billed, so the later switch to client
    // 100 must not change it.
    QTest::newRow("a billed expense keeps its billing currency")
        << V << true << "CltId=1;Billed=1;CltId=100" << "BillingCurrencyId=1;BillingExchangeRate=1";
    QTest::newRow("a paid expense keeps its payment currency")
        << E << true << "EmpId=1;Paid=1;EmpId=3" << "PaymentCurrencyId=1;PaymentExchangeRate=1";
}

void TestExpensesDM::fieldRules()
{
    QFETCH(Kind, kind);
    QFETCH(bool, multiCurrency);
    QFETCH(QString, steps);
    QFETCH(QString, expected);
    // Only the multi-currency flag varies between rows; newRecord must precede setValue for the
    // chosen kind.
    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context(multiCurrency));
    dm.newRecord(kind);
    applySteps(dm, kind, steps);
    verifyFields(dm.record(kind), expected);
}

void TestExpensesDM::projectListFollowsTheClient()
{
    // Job 3 is closed beforehand, and the job list for client 1 must come back with exactly one
    // row.
    m_co->sample.db().exec("UPDATE Jobs SET Closed = 1 WHERE ID = 3");
    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.restrictJobs(0);
    dm.newRecord(Kind::Employee);
    dm.setValue(Kind::Employee, "CltId", 1);
    QCOMPARE(dm.JobsTbl.rows().size(), 1);
    QCOMPARE(dm.JobsTbl.rows().first().text("JobName"), QString("Inventory Control System"));
}

void TestExpensesDM::saveFreezesBilledCopiesWhileUnbilled_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("steps");
    QTest::addColumn<QString>("copies");
    // 2 x 10.25 = 20.5; 5% tax gives 1.025, rounded to 1.03; both the billed and paid copies must
    // hold these after the first save.
    QTest::newRow("employee") << Kind::Employee << "EmpId=1;CltId=1;ExpDate=2009-01-05;NoUnits=2;BillingRate=10.25;BillingTaxRate=5"
                              << "NoUnitsBilled=2;RateBilled=10.25;AmtBilled=20.5;TaxRateBilled=5;TaxAmtBilled=1.03;"
                                 "EmpUnitsPaid=2;EmpRatePaid=10.25;EmpAmtPaid=20.5;Billed=0;Paid=0";
    QTest::newRow("vendor") << Kind::Vendor << "VenId=1;CltId=1;ExpDate=2009-01-05;NoUnits=2;BillingRate=10.25;BillingTaxRate=5"
                            << "NoUnitsBilled=2;RateBilled=10.25;AmtBilled=20.5;TaxRateBilled=5;TaxAmtBilled=1.03;"
                               "VenUnitsPaid=2;VenRatePaid=10.25;VenAmtPaid=20.5;Billed=0;Paid=0";
}

void TestExpensesDM::saveFreezesBilledCopiesWhileUnbilled()
{
    QFETCH(Kind, kind);
    QFETCH(QString, steps);
    QFETCH(QString, copies);
    const QString table = kind == Kind::Vendor ? "VenExps" : "Expenses";
    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context());
    dm.newRecord(kind);
    applySteps(dm, kind, steps);
    // The save calls return the id of the saved row, which is used to reread it straight from the
    // database.
    const int id = kind == Kind::Vendor ? dm.SaveVendorExpense() : dm.SaveExpense();
    QCOMPARE(dm.state(kind), TExpensesDM::State::Browse);
    verifyFields(m_co->row(table, id), copies);

    QVERIFY(dm.editRecord(kind, id));
    // Because the row is still unbilled, saving again refreshes the billed copies: 4 x 10.25 = 41
    // with 5% tax 2.05.
    dm.setValue(kind, "NoUnits", 4.0);
    kind == Kind::Vendor ? dm.SaveVendorExpense() : dm.SaveExpense();
    verifyFields(m_co->row(table, id), "NoUnitsBilled=4;AmtBilled=41;TaxAmtBilled=2.05");
}

void TestExpensesDM::billedExpenseKeepsBilledCopies()
{
    // Expense 2 is on invoice 5009: 120 miles at 0.30.
    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context());
    // The new 150 units at 0.30 give BillingAmt 45, but since the row is billed, NoUnitsBilled and
    // AmtBilled keep 120 and 36 while the paid copies follow to 150 and 45.
    QVERIFY(dm.editRecord(Kind::Employee, 2));
    dm.setValue(Kind::Employee, "NoUnits", 150.0);
    dm.SaveExpense();
    verifyFields(m_co->row("Expenses", 2), "NoUnits=150;BillingAmt=45;NoUnitsBilled=120;AmtBilled=36;Billed=1;"
                                           "EmpUnitsPaid=150;EmpAmtPaid=45");
}

void TestExpensesDM::changeByAnotherUserKeepsTheLayersMessage()
{
    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context());
    QVERIFY(dm.editRecord(Kind::Vendor, 3));
    dm.setValue(Kind::Vendor, "NoUnits", 200.0);
    // A second connection to the same file changes the row after dm loaded it, so the save must
    // detect the change.
    auto other = testengine::openDatabase(m_co->sample.db().fileName());
    other->exec("UPDATE VenExps SET Descr = 'elsewhere' WHERE ID = 3");
    // After the refused save, dm stays in Edit and the stored NoUnits is still 150, so nothing
    // from the failed save was written.
    QVERIFY_THROWS_EXCEPTION(ChangedByOtherError, dm.SaveVendorExpense());
    QCOMPARE(dm.state(Kind::Vendor), TExpensesDM::State::Edit);
    QCOMPARE(m_co->row("VenExps", 3).real("NoUnits"), 150.0);
}

void TestExpensesDM::deleteExpense_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<QString>("message");
    // The expense is there, open in another editor: the refusal says so.
    QTest::newRow("employee") << Kind::Employee
                              << "This Expense is being edited by another user and cannot be deleted now.\r\n"
                                 "Please try again once it has been closed.";
    QTest::newRow("vendor") << Kind::Vendor
                            << "This Expense is being edited by another user and cannot be deleted now.\r\n"
                               "Please try again once it has been closed.";
}

void TestExpensesDM::deleteExpense()
{
    QFETCH(Kind, kind);
    QFETCH(QString, message);
    const QString table = kind == Kind::Vendor ? "VenExps" : "Expenses";
    // Picks the delete call for the row's kind; the user name is passed the same way for both.
    const auto remove = [kind](TExpensesDM &dm, int id) {
        kind == Kind::Vendor ? dm.DeleteVendorExpense(id, "Dana Whitcomb") : dm.DeleteExpense(id, "Dana Whitcomb");
    };
    // This instance holds row 1 open for editing for the rest of the test, which is what makes the
    // delete below refuse.
    TExpensesDM editing(m_co->sample.companyDatabase(), Company::context());
    QVERIFY(editing.editRecord(kind, 1));

    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context());
    // Reaching QFAIL means no RefusedError was thrown; the message must match the expected one
    // exactly, including the CRLF.
    try {
        remove(dm, 1);
        QFAIL("a locked expense was deleted");
    } catch (const RefusedError &e) {
        QCOMPARE(e.message(), message);
    }
    // Every sample expense is billed; only unbilled work can go.
    m_co->sample.db().exec(QString("UPDATE %1 SET Billed = 0, InvID = 0 WHERE ID = 2").arg(table));
    remove(dm, 2);
    // Deleting an id that no longer exists must not throw.
    remove(dm, 2); // already gone: no error
    // Rows 1 to 3 exist in both tables, so a count of 2 means exactly row 2 was removed and locked
    // row 1 survived.
    QCOMPARE(m_co->sample.db().scalar(QString("SELECT COUNT(*) FROM %1").arg(table)).toInt(), 2);
}

void TestExpensesDM::selectionFilters_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("partyId");
    QTest::addColumn<QDate>("from");
    QTest::addColumn<QDate>("thru");
    QTest::addColumn<bool>("billedOnly");
    QTest::addColumn<bool>("unbilledOnly");
    QTest::addColumn<bool>("ignoreDates");
    QTest::addColumn<QString>("orderBy");
    QTest::addColumn<QString>("expected");

    const Kind E = Kind::Employee, V = Kind::Vendor;
    // Expense 2 and purchase 3 have no Billed value at all: unbilled.
    QTest::newRow("employee, unbilled") << E << 0 << QDate() << QDate() << false << true << true << "ExpDate, ID" << "2,3";
    QTest::newRow("employee, billed") << E << 0 << QDate() << QDate() << true << false << true << "ExpDate" << "1";
    // Both flags set must return nothing, so they combine as "billed and unbilled" rather than
    // either one.
    QTest::newRow("employee, both filters") << E << 0 << QDate() << QDate() << true << true << true << "ExpDate" << "";
    QTest::newRow("vendor, unbilled") << V << 0 << QDate() << QDate() << false << true << true << "ExpDate" << "3";
    // The order text is passed through as given, so a descending date inside each vendor gives
    // 2,1,3.
    QTest::newRow("vendor, all, in the order given")
        << V << 0 << QDate() << QDate() << false << false << true << "VenName, ExpDate DESC" << "2,1,3";
    // With dates honoured, only vendor 2's purchase inside the range is returned.
    QTest::newRow("vendor, by vendor and dates")
        << V << 2 << QDate(2008, 12, 2) << QDate(2008, 12, 31) << false << false << false << "ExpDate" << "2";
}

void TestExpensesDM::selectionFilters()
{
    QFETCH(Kind, kind);
    QFETCH(int, partyId);
    QFETCH(QDate, from);
    QFETCH(QDate, thru);
    QFETCH(bool, billedOnly);
    QFETCH(bool, unbilledOnly);
    QFETCH(bool, ignoreDates);
    QFETCH(QString, orderBy);
    QFETCH(QString, expected);
    db::Database &db = m_co->sample.db();
    // Setup: expense 2 gets NULL billing, expense 3 gets 0, and purchase 3 gets NULL, giving the
    // unbilled mix the rows above expect.
    db.exec("UPDATE Expenses SET Billed = NULL, InvID = NULL WHERE ID = 2");
    db.exec("UPDATE Expenses SET Billed = 0, InvID = 0 WHERE ID = 3");
    db.exec("UPDATE VenExps SET Billed = NULL, InvID = NULL WHERE ID = 3");
    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context());
    RecordSet rows;
    if (kind == Kind::Vendor) {
        dm.SelectVendorExpenses(partyId, 0, 0, from, thru, billedOnly, unbilledOnly, ignoreDates, orderBy);
        rows = dm.SelectVenExpsQry();
    } else {
        dm.SelectExpenses(partyId, 0, 0, from, thru, billedOnly, unbilledOnly, ignoreDates, orderBy);
        rows = dm.SelectExpensesQry();
    }
    QStringList got;
    for (const Record &r : rows)
        got << QString::number(r.integer("ID"));
    QCOMPARE(got.join(','), expected);
    // Each selected row must show invoice number 5009 when billed and 0 otherwise, and DescrStr
    // must equal Descr.
    for (const Record &r : rows) {
        QCOMPARE(r.integer("InvNo"), r.flag("Billed") ? qint64(5009) : qint64(0));
        QCOMPARE(r.text("DescrStr"), r.text("Descr"));
    }
}

void TestExpensesDM::selectionConvertsAmounts_data()
{
    QTest::addColumn<Kind>("kind");
    QTest::addColumn<int>("id");
    QTest::addColumn<bool>("multiCurrency");
    QTest::addColumn<QString>("converted");
    QTest::addColumn<QString>("text");

    // Stored at 1.5; the euro stands at 2.0 today. Expense 2 (36.00) and
    // purchase 3 (22.50) are unbilled, purchase 1 (25.00) is billed.
    QTest::newRow("unbilled employee expense at its stored rate") << Kind::Employee << 2 << true << "54" << "$54.00";
    // Unbilled purchase 3 uses today's 2.0: 22.50 x 2.0 = 45, while billed purchase 1 keeps its
    // stored 1.5: 25.00 x 1.5 = 37.50.
    QTest::newRow("unbilled purchase at today's rate") << Kind::Vendor << 3 << true << "45" << "$45.00";
    QTest::newRow("billed purchase at its stored rate") << Kind::Vendor << 1 << true << "37.5" << "$37.50";
    QTest::newRow("purchase in a currency that is gone") << Kind::Vendor << 2 << true << "300" << "$300.00";
    QTest::newRow("single currency") << Kind::Employee << 2 << false << "36" << "36.00";
}

void TestExpensesDM::selectionConvertsAmounts()
{
    QFETCH(Kind, kind);
    QFETCH(int, id);
    QFETCH(bool, multiCurrency);
    QFETCH(QString, converted);
    QFETCH(QString, text);
    db::Database &db = m_co->sample.db();
    db.exec("UPDATE Expenses SET BillingCurrencyId = 2, BillingExchangeRate = 1.5, Billed = 0 WHERE ID = 2");
    db.exec("UPDATE VenExps SET BillingCurrencyId = 2, BillingExchangeRate = 1.5 WHERE ID IN (1, 3)");
    db.exec("UPDATE VenExps SET Billed = 0 WHERE ID IN (2, 3)");
    // Purchase 2 gets currency 99, which the context does not list.
    db.exec("UPDATE VenExps SET BillingCurrencyId = 99, BillingExchangeRate = 1.5 WHERE ID = 2");
    AcctContext ctx = Company::context(multiCurrency);
    // Index 1 is the euro, so this is the rate that unbilled rows are expected to use instead of
    // the stored 1.5.
    ctx.currencies[1].exchangeRate = 2.0;
    TExpensesDM dm(m_co->sample.companyDatabase(), ctx);
    dm.SelectExpenses(0, 0, 0, QDate(), QDate(), false, false, true, "ID");
    dm.SelectVendorExpenses(0, 0, 0, QDate(), QDate(), false, false, true, "ID");
    const RecordSet &rows = kind == Kind::Vendor ? dm.SelectVenExpsQry() : dm.SelectExpensesQry();
    // Both selections are ordered by ID with no filters, so row id sits at index id - 1; the next
    // line checks this.
    const Record &r = rows.at(id - 1);
    QCOMPARE(r.integer("ID"), qint64(id));
    Money m;
    QVERIFY(Money::fromDecimalText(converted, &m));
    QCOMPARE(r.money("CvtAmtBilled"), m);
    QCOMPARE(r.text("AmtBilledStr"), text);
}

void TestExpensesDM::selectionRefusesForeignSortText()
{
    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context());
    // Order text with extra statements, or naming a column from another table (EmpName in the
    // vendor selection), must raise DbError before anything runs, so the Expenses table still
    // exists.
    QVERIFY_THROWS_EXCEPTION(DbError, dm.SelectExpenses(0, 0, 0, QDate(), QDate(), false, false, true,
                                                        "ExpDate; DROP TABLE Expenses"));
    QVERIFY_THROWS_EXCEPTION(DbError, dm.SelectVendorExpenses(0, 0, 0, QDate(), QDate(), false, false, true,
                                                              "EmpName"));
    QVERIFY(m_co->sample.db().tableExists("Expenses"));
}

void TestExpensesDM::fieldDisplays_data()
{
    QTest::addColumn<QString>("dataset");
    QTest::addColumn<QString>("field");
    QTest::addColumn<QVariant>("stored");
    QTest::addColumn<QString>("text");

    // Dates stored as ISO text or as a QDate are both shown in day-month-year form with a month
    // abbreviation.
    QTest::newRow("expense date") << "ExpensesTbl" << "ExpDate" << QVariant("2009-01-05") << "05-Jan-2009";
    QTest::newRow("purchase date") << "VenExpsTbl" << "ExpDate" << QVariant("2009-12-31") << "31-Dec-2009";
    QTest::newRow("view thru date") << "ExpHdrMem" << "ThruDate" << QVariant(QDate(2009, 2, 28)) << "28-Feb-2009";
    QTest::newRow("selected date") << "SelectExpensesQry" << "ExpDate" << QVariant("2009-01-05") << "05-Jan-2009";
    QTest::newRow("billed") << "SelectExpensesQry" << "Billed" << QVariant(1) << "Yes";
    // Billed shows blank for NULL, "No" for 0 and "Yes" for 1.
    QTest::newRow("not billed") << "SelectVenExpsQry" << "Billed" << QVariant() << "";
    QTest::newRow("unbilled") << "SelectVenExpsQry" << "Billed" << QVariant(0) << "No";
    // The raw integers are read in ten-thousandths: 123456780 shows as 12,345.68 and -5000 as
    // -0.50.
    QTest::newRow("converted") << "SelectExpensesQry" << "CvtAmtBilled" << QVariant(qint64(123456780))
                               << "12,345.68";
    QTest::newRow("purchase converted") << "SelectVenExpsQry" << "CvtAmtBilled" << QVariant(qint64(-5000))
                                        << "-0.50";
}

void TestExpensesDM::fieldDisplays()
{
    QFETCH(QString, dataset);
    QFETCH(QString, field);
    QFETCH(QVariant, stored);
    QFETCH(QString, text);
    TExpensesDM dm(m_co->sample.companyDatabase(), Company::context());
    // Maps dataset names to the field lists; a name missing from the map gives a null pointer,
    // which the next line dereferences, so each test row must use one of these five names.
    const QHash<QString, const FieldList *> lists = {{"ExpensesTbl", &dm.ExpensesTblFields},
                                                     {"VenExpsTbl", &dm.VenExpsTblFields},
                                                     {"ExpHdrMem", &dm.ExpHdrMemFields},
                                                     {"SelectExpensesQry", &dm.SelectExpensesQryFields},
                                                     {"SelectVenExpsQry", &dm.SelectVenExpsQryFields}};
    const FieldInfo *f = findField(*lists.value(dataset), field);
    QVERIFY(f);
    QCOMPARE(f->displayText(stored), text);
}

void TestExpensesDM::dateMasks()
{
    RegionalSettings yearFirst;
    yearFirst.shortDateFormat = "yyyy-MM-dd";
    // The year-first short date format stays in force only for the lifetime of this scope object.
    ScopedRegionalSettings regional{yearFirst};
    AcctContext context = Company::context();
    context.dateMask = true;
    TExpensesDM masked(m_co->sample.companyDatabase(), context);
    context.dateMask = false;
    TExpensesDM typed(m_co->sample.companyDatabase(), context);
    // Pointers to members let one loop check the same fields on both instances; every date field
    // in the three lists is covered.
    for (const auto &[list, field] : {std::pair{&TExpensesDM::ExpensesTblFields, "ExpDate"},
                                      std::pair{&TExpensesDM::VenExpsTblFields, "ExpDate"},
                                      std::pair{&TExpensesDM::ExpHdrMemFields, "ExpDate"},
                                      std::pair{&TExpensesDM::ExpHdrMemFields, "FromDate"},
                                      std::pair{&TExpensesDM::ExpHdrMemFields, "ThruDate"}}) {
        // With dateMask on, the edit mask must follow the year-first layout set above; with it
        // off, the mask is empty.
        QCOMPARE(findField(masked.*list, field)->editMask, "!0000/99/99;1;_");
        QCOMPARE(findField(typed.*list, field)->editMask, "");
    }

    // The fields of a selection are the columns it returns, in order.
    typed.SelectVendorExpenses(0, 0, 0, QDate(), QDate(), false, false, true, "ExpDate");
    // A selection with no filters must return rows before its columns can be compared with the
    // field list.
    QVERIFY(!typed.SelectVenExpsQry().isEmpty());
    const Record &row = typed.SelectVenExpsQry().first();
    for (const FieldInfo &f : typed.SelectVenExpsQryFields)
        QVERIFY2(row.contains(f.name), qPrintable(f.name));
    // Subtracting the list's start from the found field gives the field's index, which must equal
    // VenName's column position in the row.
    QCOMPARE(row.indexOf("VenName"), findField(typed.SelectVenExpsQryFields, "VenName")
                                         - typed.SelectVenExpsQryFields.constData());
}

// The test runs without a GUI application; the moc include is needed because Q_OBJECT is declared
// in this .cpp.
QTEST_GUILESS_MAIN(TestExpensesDM)
#include "tst_expensesdm.moc"
