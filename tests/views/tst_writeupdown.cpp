/*
 * Tests the client write up / write down report, which sets billed time against logged time.
 * initTestCase builds the sample company and adds six time logs for the first client, five in
 * March 2030 and one in April. Every test function reads those shared rows. Two tests drive the
 * TCltTimeDM query directly and check row values and selection filtering. The others work through
 * the report dialog and capture its previews with TCaptureSink to check pages and totals. The
 * same-name test renames a client and adds logs only for its capture, and undoes both before it
 * checks anything.
 */
#include "SampleCompany.h"
#include "RegionTyping.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "platform/core/Formats.h"
#include "app/ParamsDM.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/ui/DateEdit.h"
#include "platform/ui/Messages.h"
#include "platform/print/CaptureSink.h"
#include "views/CltTimeDM.h"
#include "views/forms/PrintClientWriteUpDownReportForm.h"

#include <QPushButton>
#include <QTableWidget>
#include <QtTest>


// Billed time against what was logged, on the sample company with a month
// of known time logs added where the sample has none.
class TestWriteUpDown : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void rowsCompareLoggedWithBilled_data();
    void rowsCompareLoggedWithBilled();
    void selectionListsFilterTheRows_data();
    void selectionListsFilterTheRows();
    void dialogPicksWithoutDuplicatesAndWarns();
    void printedReportHasAPagePerClientWithTotals_data();
    void printedReportHasAPagePerClientWithTotals();
    void sameNamedClientsPrintApart();

private:
    // Usable only after initTestCase has created m_kv. Every query and insert in these tests goes
    // through it.
    db::Database &db() { return m_kv->KVAcctDatabase.db(); }
    // Amounts are passed in whole units and stored times 10000, so 90 becomes 900000. Both rates
    // are fixed at 100. Every log goes to m_job in the base currency at exchange rate 1.5,
    // whichever client is given.
    void addLog(int clt, int emp, const QString &day, double hours, qint64 amount, double hoursBilled,
                qint64 amtBilled, bool billed, const QString &descr)
    {
        db().exec("INSERT INTO TimeLog (CltId, JobId, EmpId, LogDate, Descr, NoHours, BillingRate, BillingAmt, "
                  "NoHoursBilled, RateBilled, AmtBilled, Billed, BillingCurrencyId, BillingExchangeRate) "
                  "VALUES (?, ?, ?, ?, ?, ?, 100, ?, ?, 100, ?, ?, ?, 1.5)",
                  {clt, m_job, emp, day, descr, hours, amount * 10000, hoursBilled, amtBilled * 10000,
                   billed ? 1 : 0, m_kv->BaseCurrencyId});
    }
    // clients says how many of m_clt join the selection, in order, so 0 leaves it empty. The first
    // employee is always selected, and the second only when allEmployees is set. The object gets
    // this as parent, and callers also hold it in a unique_ptr.
    TParamsDM *params(bool allEmployees, int clients)
    {
        auto *p = new TParamsDM(m_kv->KVAcctDatabase, false, this);
        if (clients > 0)
            p->SelClientsMem.append(TParamsDM::selClient(m_clt[0], "a"));
        if (clients > 1)
            p->SelClientsMem.append(TParamsDM::selClient(m_clt[1], "b"));
        p->SelEmployeeMem.append(TParamsDM::selEmployee(m_emp[0], "x"));
        if (allEmployees)
            p->SelEmployeeMem.append(TParamsDM::selEmployee(m_emp[1], "y"));
        return p;
    }

    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kv;
    // The first two clients by CltName and the first two employees by EmpName, filled by
    // initTestCase.
    int m_clt[2] = {0, 0};
    int m_emp[2] = {0, 0};
    // A job of the first client, stored on every log whatever client the log names.
    int m_job = 0;
    // A period no sample log reaches (initTestCase checks this), so the report sees only the logs
    // added here.
    const QDate m_from{2030, 3, 1};
    const QDate m_thru{2030, 3, 31};
};

// Runs once before the other test functions. The logs it adds stay for all of them.
void TestWriteUpDown::initTestCase()
{
    korvel::initCoreResources();
    registerProgramScreens();
    m_env = std::make_unique<TestEnv>();
    m_kv = std::make_unique<TKVAcctDM>();
    installFirstCompany(*m_kv, true);
    const RecordSet clients = db().query("SELECT ID FROM Clients ORDER BY CltName LIMIT 2");
    const RecordSet emps = db().query("SELECT ID FROM Employee ORDER BY EmpName LIMIT 2");
    QCOMPARE(clients.size(), 2);
    QCOMPARE(emps.size(), 2);
    m_clt[0] = clients[0].id("ID");
    m_clt[1] = clients[1].id("ID");
    m_emp[0] = emps[0].id("ID");
    m_emp[1] = emps[1].id("ID");
    m_job = db().scalar("SELECT ID FROM Jobs WHERE CltId = ? LIMIT 1", {m_clt[0]}).toInt();
    // If the sample had time from 2030 on, the row counts and totals expected below would not
    // hold.
    QCOMPARE(db().scalar("SELECT COUNT(*) FROM TimeLog WHERE LogDate >= '2030-01-01'").toInt(), 0);
    // Day 10: one billed as logged, one written down; day 11: written up,
    // another employee, unbilled, and one outside the range.
    addLog(m_clt[0], m_emp[0], "2030-03-10", 2, 200, 2, 200, true, "as logged");
    addLog(m_clt[0], m_emp[0], "2030-03-10", 1, 100, 0.75, 90, true, "written down");
    addLog(m_clt[0], m_emp[0], "2030-03-11", 1, 100, 1.5, 150, true, "written up");
    // Billed 20 under logged, so this row pulls day 11's variance to 50 - 20 = 30.
    addLog(m_clt[0], m_emp[1], "2030-03-11", 3, 300, 3, 280, true, "other employee");
    // Unbilled, so it never appears among the report rows.
    addLog(m_clt[0], m_emp[0], "2030-03-12", 4, 400, 0, 0, false, "unbilled");
    // Falls after m_thru, so it is excluded by date, not by billing.
    addLog(m_clt[0], m_emp[0], "2030-04-01", 1, 100, 1, 50, true, "after the range");
}

void TestWriteUpDown::rowsCompareLoggedWithBilled_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("descr");
    QTest::addColumn<double>("hoursVariance");
    QTest::addColumn<QString>("logged");
    QTest::addColumn<QString>("billed");
    QTest::addColumn<QString>("variance");
    // Variance is billed less logged. For the written-down log that is 90 - 100 = -10 in amount
    // and 0.75 - 1 = -0.25 in hours.
    QTest::newRow("as logged") << false << "as logged" << 0.0 << "200" << "200" << "0";
    QTest::newRow("written down") << false << "written down" << -0.25 << "100" << "90" << "-10";
    QTest::newRow("written up") << false << "written up" << 0.5 << "100" << "150" << "50";
    // Converted at the rate stored on the log, not today's.
    QTest::newRow("multi written down") << true << "written down" << -0.25 << "150" << "135" << "-15";
    QTest::newRow("multi as logged") << true << "as logged" << 0.0 << "300" << "300" << "0";
}

void TestWriteUpDown::rowsCompareLoggedWithBilled()
{
    QFETCH(bool, multi);
    QFETCH(QString, descr);
    QFETCH(double, hoursVariance);
    QFETCH(QString, logged);
    QFETCH(QString, billed);
    QFETCH(QString, variance);
    // A copy of the company's context with only the currency mode changed, so m_kv itself stays
    // single-currency.
    AcctContext ctx = AcctContext::from(*m_kv);
    ctx.multiCurrency = multi;
    TCltTimeDM dm(db(), ctx);
    std::unique_ptr<TParamsDM> p(params(true, 1));
    dm.OpenWriteUpDown(*p, m_from, m_thru);
    QStringList order;
    for (const Record &r : dm.ClientWriteUpDownQry)
        order << r.text("Descr");
    // Four of the six logs are billed and inside March. Day 10's logs come before day 11's.
    QCOMPARE(order, QStringList({"as logged", "written down", "written up", "other employee"}));
    const Record &r = dm.ClientWriteUpDownQry.at(order.indexOf(descr));
    QCOMPARE(r.real("HoursVariance"), hoursVariance);
    Money m;
    QVERIFY(Money::fromDecimalText(logged, &m));
    QCOMPARE(r.money("CvtBillingAmt"), m);
    QVERIFY(Money::fromDecimalText(billed, &m));
    QCOMPARE(r.money("CvtAmtBilled"), m);
    QVERIFY(Money::fromDecimalText(variance, &m));
    QCOMPARE(r.money("AmtVariance"), m);
    QVERIFY(r.flag("Billed"));
}

void TestWriteUpDown::selectionListsFilterTheRows_data()
{
    QTest::addColumn<bool>("allEmployees");
    QTest::addColumn<int>("clients");
    QTest::addColumn<int>("rows");
    // With one employee the other employee's log drops out, leaving 3 rows. Adding the second
    // client keeps 4 rows because it has no time in the range.
    QTest::newRow("both employees") << true << 1 << 4;
    QTest::newRow("one employee") << false << 1 << 3;
    QTest::newRow("no client") << true << 0 << 0;
    QTest::newRow("client without billed time") << true << 2 << 4;
}

void TestWriteUpDown::selectionListsFilterTheRows()
{
    QFETCH(bool, allEmployees);
    QFETCH(int, clients);
    QFETCH(int, rows);
    TCltTimeDM dm(*m_kv);
    std::unique_ptr<TParamsDM> p(params(allEmployees, clients));
    dm.OpenWriteUpDown(*p, m_from, m_thru);
    QCOMPARE(dm.ClientWriteUpDownQry.size(), rows);
    // With no employee selected the query returns no rows, even with clients selected.
    p->SelEmployeeMem.clear();
    dm.OpenWriteUpDown(*p, m_from, m_thru);
    QCOMPARE(dm.ClientWriteUpDownQry.size(), 0);
}

// The report dialog opens with this month's first day through today, every employee preselected
// and no client.
void TestWriteUpDown::dialogPicksWithoutDuplicatesAndWarns()
{
    auto *form = qobject_cast<TPrintClientWriteUpDownReportForm *>(
        ScreenRegistry::instance().create("TPrintClientWriteUpDownReportForm"));
    QVERIFY(form);
    std::unique_ptr<QWidget> guard(form);
    QCOMPARE(form->windowTitle(), QString("Client Write Up / Write Down Report"));
    const QDate today = QDate::currentDate();
    QCOMPARE(form->FromDateEdit->date(), QDate(today.year(), today.month(), 1));
    QCOMPARE(form->ThruDateEdit->date(), today);
    QCOMPARE(form->SelectedEmployeesGrid->rowCount(), form->EmployeesGrid->rowCount());
    QCOMPARE(form->SelectedClientsGrid->rowCount(), 0);
    // The lists are headed in words, as drawn over them.
    const std::pair<QTableWidget *, const char *> headed[] = {{form->ClientsGrid, "Client Name"},
                                                              {form->SelectedClientsGrid, "Client Name"},
                                                              {form->EmployeesGrid, "Employee Name"},
                                                              {form->SelectedEmployeesGrid, "Employee Name"}};
    for (const auto &[grid, heading] : headed)
        QCOMPARE(grid->model()->headerData(0, Qt::Horizontal, Qt::DisplayRole).toString(), QString(heading));

    ui::ScriptedMessages messages;
    TCaptureSink sink;
    // Viewing with no client selected gives the warning and no preview.
    form->ViewBtn->click();
    QCOMPARE(messages.count(), 1);
    QCOMPARE(messages.shown().at(0).text, QString("Please select at least one Employee and one Client."));
    QCOMPARE(messages.shown().at(0).title, QString("Warning"));

    form->ClientsGrid->setCurrentCell(1, 0);
    // Moving the same client twice keeps a single entry in the selection.
    form->ClientToSelectedBtn->click();
    form->ClientToSelectedBtn->click();
    QCOMPARE(form->ParamsDM.SelClientsMem.size(), 1);
    form->AllClientsToSelectedBtn->click();
    QCOMPARE(form->SelectedClientsGrid->rowCount(), form->ClientsGrid->rowCount());
    // Removes one client from a full selection, leaving one fewer row than the client list.
    form->ClientFromSelectedBtn->click();
    QCOMPARE(form->SelectedClientsGrid->rowCount(), form->ClientsGrid->rowCount() - 1);

    // Clients but no employee: still the warning, no report.
    form->AllEmployeesFromSelectedBtn->click();
    QCOMPARE(form->ParamsDM.SelEmployeeMem.size(), 0);
    form->ViewBtn->click();
    QCOMPARE(messages.count(), 2);
    QCOMPARE(sink.reports.size(), 0);
}

void TestWriteUpDown::printedReportHasAPagePerClientWithTotals_data()
{
    QTest::addColumn<bool>("multi");
    QTest::newRow("single currency") << false;
    QTest::newRow("multi-currency") << true;
}

void TestWriteUpDown::printedReportHasAPagePerClientWithTotals()
{
    QFETCH(bool, multi);
    // The flag is set while the form is built and while it previews, then cleared. The other tests
    // therefore always see a single-currency company.
    m_kv->MultiCurrencyFlag = multi;
    auto *form = new TPrintClientWriteUpDownReportForm(*m_kv);
    m_kv->MultiCurrencyFlag = false;
    std::unique_ptr<QWidget> guard(form);
    form->FromDateEdit->setDate(m_from);
    form->ThruDateEdit->setDate(m_thru);
    form->ParamsDM.SelClientsMem = {TParamsDM::selClient(m_clt[0], "a"), TParamsDM::selClient(m_clt[1], "b")};
    m_kv->MultiCurrencyFlag = multi;
    TCaptureSink sink;
    form->ViewBtn->click();
    form->ViewBtn->click(); // the dialog stays for another preview
    m_kv->MultiCurrencyFlag = false;
    // Each click yields one captured report, and the checks use the last one.
    QCOMPARE(sink.reports.size(), 2);
    const TCaptureSink::Report &r = sink.last();
    QCOMPARE(r.pageCount, 1); // the second client has no billed time
    const QStringList texts = r.texts(1);
    QVERIFY(texts.contains("CLIENT WRITE UP / WRITE DOWN REPORT"));
    QVERIFY(texts.contains(m_kv->CoName.toUpper()));
    QVERIFY(texts.contains(regionalDates("From: 01-Mar-2030 Thru: 31-Mar-2030")));
    QVERIFY(texts.contains("Amount**"));
    QVERIFY(texts.contains("written down"));
    QVERIFY(!texts.contains("unbilled"));
    QVERIFY(!texts.contains("after the range"));
    QCOMPARE(texts.count("Totals for Log Date:"), 2);
    QCOMPARE(texts.count("Client Totals:"), 1);
    QCOMPARE(texts.count("Report Totals:"), 1);
    // Only the multi-currency report puts the base currency symbol on amounts.
    const QString tmpl = multi ? m_kv->BaseCurrencySymbol : QString();
    const auto amount = [&](qint64 units) { return FormatAmount(tmpl, Money::fromUnits(units)); };
    const int scale = multi ? 3 : 2; // amounts shown at the stored rate 1.5, doubled to stay whole
    // Day 10 variance -10 (-15 converted); report variance -10 + 50 - 20 = 20 (30).
    QVERIFY2(texts.contains(amount(-10 * scale / 2)), qPrintable(texts.join('|')));
    QVERIFY(texts.count(amount(20 * scale / 2)) >= 2); // client and report totals
    // The written-down row's hours variance is printed in the regional number format.
    QVERIFY(texts.contains(regional("-0.25")));
}

// The rename and the added logs are undone straight after the capture, before any check. A failing
// check here therefore leaves the data as the other tests expect.
void TestWriteUpDown::sameNamedClientsPrintApart()
{
    // Two clients of one name, their billed days interleaved: each keeps its
    // own page and totals.
    const QString name = db().scalar("SELECT CltName FROM Clients WHERE ID = ?", {m_clt[0]}).toString();
    const QString otherName = db().scalar("SELECT CltName FROM Clients WHERE ID = ?", {m_clt[1]}).toString();
    db().exec("UPDATE Clients SET CltName = ? WHERE ID = ?", {name, m_clt[1]});
    // May 2031 lies outside the March 2030 range, so none of the earlier logs appear in this
    // report.
    const QDate from(2031, 5, 1), thru(2031, 5, 31);
    addLog(m_clt[0], m_emp[0], "2031-05-02", 2, 200, 2, 190, true, "first client, day 2");
    addLog(m_clt[1], m_emp[0], "2031-05-03", 1, 100, 1, 110, true, "second client, day 3");
    addLog(m_clt[0], m_emp[0], "2031-05-04", 1, 100, 1, 80, true, "first client, day 4");
    auto *form = new TPrintClientWriteUpDownReportForm(*m_kv);
    std::unique_ptr<QWidget> guard(form);
    form->FromDateEdit->setDate(from);
    form->ThruDateEdit->setDate(thru);
    form->ParamsDM.SelClientsMem = {TParamsDM::selClient(m_clt[0], "a"), TParamsDM::selClient(m_clt[1], "b")};
    TCaptureSink sink;
    form->ViewBtn->click();
    db().exec("UPDATE Clients SET CltName = ? WHERE ID = ?", {otherName, m_clt[1]});
    db().exec("DELETE FROM TimeLog WHERE LogDate >= '2031-01-01'");
    const TCaptureSink::Report &r = sink.last();
    QCOMPARE(r.pageCount, 2);
    const auto amount = [](qint64 units) { return FormatAmount(QString(), Money::fromUnits(units)); };
    // Page of each client: its rows, then its own totals (logged, billed,
    // variance) after the label.
    // The clients' pages come in id order; each holds only its own rows.
    const bool firstIsFirst = r.texts(1).contains("first client, day 2");
    // The page that holds the first client's day 2 is taken as the first client's, whichever page
    // number it has.
    const QStringList first = r.texts(firstIsFirst ? 1 : 2), second = r.texts(firstIsFirst ? 2 : 1);
    QVERIFY(first.contains("first client, day 2") && first.contains("first client, day 4"));
    QVERIFY(!first.contains("second client, day 3"));
    QVERIFY(second.contains("second client, day 3"));
    // Returns the three texts that follow the label, or an empty list if the label is missing. A
    // missing label then fails the compare instead of reading past the list.
    const auto totalsAfter = [](const QStringList &texts, const QString &label) {
        const qsizetype at = texts.indexOf(label);
        return at < 0 ? QStringList() : texts.mid(at + 1, 3);
    };
    // First client: logged 200 + 100 = 300, billed 190 + 80 = 270, variance -30. Second client:
    // 100 logged, 110 billed, variance +10.
    QCOMPARE(totalsAfter(first, "Client Totals:"), QStringList({amount(300), amount(270), amount(-30)}));
    QCOMPARE(totalsAfter(second, "Client Totals:"), QStringList({amount(100), amount(110), amount(10)}));
    // Report totals sit on the last page and sum both clients: 400 logged, 380 billed, -20
    // variance.
    QCOMPARE(totalsAfter(r.texts(2), "Report Totals:"), QStringList({amount(400), amount(380), amount(-20)}));
}

QTEST_MAIN(TestWriteUpDown)
#include "tst_writeupdown.moc"
