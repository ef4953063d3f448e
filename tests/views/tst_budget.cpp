/*
 * Tests the budget-vs-actual data build in TJobTimeDM and the dialog that prints it, using the
 * sample company plus one added client with five projects. initTestCase inserts that client, its
 * projects' budgets, and time, employee expense and vendor expense rows, some of them billed.
 * Every later slot only reads this shared data, so each depends on it being inserted once
 * beforehand. The data-driven slots call BuildBudgetVsActual with a client, a project id (0 for
 * all) and an open-only flag, then check JobsRecapMem. The dialog test drives the form's combos
 * and buttons and inspects the reports that TCaptureSink collects.
 */
#include "SampleCompany.h"
#include "RegionalNumbers.h"
#include "TestEnv.h"
#include "app/FirstCompany.h"
#include "app/KVAcctDM.h"
#include "app/forms/ScreenRegistry.h"
#include "platform/core/Resources.h"
#include "platform/db/Database.h"
#include "platform/print/CaptureSink.h"
#include "views/JobTimeDM.h"
#include "views/forms/PrintJobsBudgetVsActualForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QPushButton>
#include <QtTest>


// Project budgets against recorded time and expenses, on the sample company
// with a client of known projects added.
class TestBudget : public QObject
{
    Q_OBJECT
private slots:
    void initTestCase();
    void projectsListedInPassOrder_data();
    void projectsListedInPassOrder();
    void amountsPerProject_data();
    void amountsPerProject();
    void dialogFiltersProjectsAndPrintsABlockPerProject();

private:
    db::Database &db() { return m_kv->KVAcctDatabase.db(); }
    // Budgets are stored in ten-thousandths, so a time budget of 1000 is written as 10,000,000.
    // The new id is read back as MAX(ID), which assumes ids only grow.
    int addJob(const QString &name, qint64 time, qint64 expenses, bool closed)
    {
        db().exec("INSERT INTO Jobs (CltId, JobName, BillingAmt, ExpenseAmt, Closed) VALUES (?, ?, ?, ?, ?)",
                  {m_clt, name, time * 10000, expenses * 10000, closed ? 1 : 0});
        return db().scalar("SELECT MAX(ID) FROM Jobs").toInt();
    }
    // The same insert serves TimeLog, Expenses and VenExps by table name. Every row is in
    // ForeignCurrency, and storedRate becomes the row's own exchange rate, which is 1.0 unless one
    // is given.
    void add(const QString &table, int job, qint64 amount, bool billed, double storedRate = 1.0)
    {
        db().exec(QString("INSERT INTO %1 (CltId, JobId, Billed, AmtBilled, BillingCurrencyId, BillingExchangeRate) "
                          "VALUES (?, ?, ?, ?, ?, ?)")
                      .arg(table),
                  {m_clt, job, billed ? 1 : 0, amount * 10000, ForeignCurrency, storedRate});
    }
    // Registers ForeignCurrency with a current rate of 1.1, so in multi-currency mode budgets
    // convert at 1.1 while rows keep their stored rates.
    AcctContext context(bool multi) const
    {
        AcctContext ctx = AcctContext::from(*m_kv);
        ctx.multiCurrency = multi;
        ctx.currencies.append(CurrencyInfo{ForeignCurrency, "Test", "TST", 1.1, "T%"});
        return ctx;
    }

    // The client's default currency and the currency of every seeded row; context() must register
    // it, or conversion would not find it.
    static constexpr int ForeignCurrency = 990;
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kv;
    int m_clt = 0;
    // Maps project name to its inserted id, so the data rows can name projects instead of ids.
    QMap<QString, int> m_jobs;
};

void TestBudget::initTestCase()
{
    korvel::initCoreResources();
    registerProgramScreens();
    m_env = std::make_unique<TestEnv>();
    m_kv = std::make_unique<TKVAcctDM>();
    installFirstCompany(*m_kv, true);
    db().exec("INSERT INTO Clients (CltName, DefaultCurrencyId) VALUES ('Budget Testing Co', ?)", {ForeignCurrency});
    m_clt = db().scalar("SELECT MAX(ID) FROM Clients").toInt();
    m_jobs["Alpha"] = addJob("Alpha", 1000, 0, false);
    m_jobs["Beta"] = addJob("Beta", 500, 100, true);
    m_jobs["Charlie"] = addJob("Charlie", 0, 200, false);
    // Delta has a budget but no time or expense rows, while Echo has rows but no budget. Together
    // they show that only projects with activity are listed.
    m_jobs["Delta"] = addJob("Delta", 300, 0, false);
    m_jobs["Echo"] = addJob("Echo", 0, 0, false);
    // Alpha's billed time alone carries a stored rate of 1.2, which is what separates the billed
    // and unbilled figures in multi-currency mode.
    add("TimeLog", m_jobs["Alpha"], 600, true, 1.2);
    add("TimeLog", m_jobs["Alpha"], 250, false);
    add("TimeLog", m_jobs["Beta"], 100, true);
    add("Expenses", m_jobs["Beta"], 40, false);
    add("VenExps", m_jobs["Beta"], 10, true);
    add("Expenses", m_jobs["Echo"], 30, true);
    add("VenExps", m_jobs["Charlie"], 70, true);
}

void TestBudget::projectsListedInPassOrder_data()
{
    QTest::addColumn<QString>("job");
    QTest::addColumn<bool>("openOnly");
    QTest::addColumn<bool>("otherClient");
    QTest::addColumn<QStringList>("expected");
    // The expected order is not id order: Echo comes before Charlie. Delta is missing because it
    // has no activity.
    QTest::newRow("all") << "" << false << false << QStringList{"Alpha", "Beta", "Echo", "Charlie"};
    QTest::newRow("open only") << "" << true << false << QStringList{"Alpha", "Echo", "Charlie"};
    // Asking for one project lists it even when it is closed and openOnly is set.
    QTest::newRow("closed one chosen") << "Beta" << true << false << QStringList{"Beta"};
    QTest::newRow("budget only") << "Delta" << false << false << QStringList{};
    QTest::newRow("another client's project") << "Alpha" << false << true << QStringList{};
}

void TestBudget::projectsListedInPassOrder()
{
    QFETCH(QString, job);
    QFETCH(bool, openOnly);
    QFETCH(bool, otherClient);
    QFETCH(QStringList, expected);
    TJobTimeDM dm(db(), context(false));
    // m_clt - 1 is taken as a different client's id, so Alpha's id matches none of that client's
    // projects.
    dm.BuildBudgetVsActual(otherClient ? m_clt - 1 : m_clt, job.isEmpty() ? 0 : m_jobs[job], openOnly);
    QStringList names;
    for (const db::Row &r : dm.JobsRecapMem)
        names << r.text("JobName");
    QCOMPARE(names, expected);
}

void TestBudget::amountsPerProject_data()
{
    QTest::addColumn<bool>("multi");
    QTest::addColumn<QString>("job");
    // Budget, billed, unbilled and over / under as "time/expenses/total".
    QTest::addColumn<QString>("budget");
    QTest::addColumn<QString>("billed");
    QTest::addColumn<QString>("unbilled");
    QTest::addColumn<QString>("variance");
    // Variance is budget minus billed minus unbilled: for Alpha, 1000 - 600 - 250 = 150. For Beta,
    // expenses give 100 - 10 - 40 = 50.
    QTest::newRow("time only") << false << "Alpha" << "1000/0/1000" << "600/0/600" << "250/0/250" << "150/0/150";
    QTest::newRow("time and both expenses") << false << "Beta" << "500/100/600" << "100/10/110" << "0/40/40"
                                            << "400/50/450";
    QTest::newRow("vendor only") << false << "Charlie" << "0/200/200" << "0/70/70" << "0/0/0" << "0/130/130";
    // Budget at today's rate 1.1; billed at its stored 1.2; unbilled time today's 1.1.
    QTest::newRow("multi time") << true << "Alpha" << "1100/0/1100" << "720/0/720" << "275/0/275" << "105/0/105";
    // Expenses always at their stored rate (1.0 here).
    QTest::newRow("multi expenses") << true << "Beta" << "550/110/660" << "100/10/110" << "0/40/40"
                                    << "450/60/510";
}

void TestBudget::amountsPerProject()
{
    QFETCH(bool, multi);
    QFETCH(QString, job);
    TJobTimeDM dm(db(), context(multi));
    dm.BuildBudgetVsActual(m_clt, 0, false);
    const int row = dm.JobsRecapMem.locate({"JobName"}, {job});
    QVERIFY(row >= 0);
    const db::Row r = dm.JobsRecapMem.at(row);
    const auto amounts = [&](const QStringList &fields) {
        QStringList out;
        for (const QString &f : fields)
            out << QString::number(r.money(f).toDouble(), 'f', 0);
        return out.join('/');
    };
    QFETCH(QString, budget);
    QFETCH(QString, billed);
    QFETCH(QString, unbilled);
    QFETCH(QString, variance);
    QCOMPARE(amounts({"BudgetTimeAmt", "BudgetExpenses", "BudgetAmt"}), budget);
    QCOMPARE(amounts({"BilledTimeAmt", "BilledExpenses", "BilledAmt"}), billed);
    QCOMPARE(amounts({"UnbilledTimeAmt", "UnbilledExpenses", "UnbilledAmt"}), unbilled);
    QCOMPARE(amounts({"VarianceTimeAmt", "VarianceExpenses", "VarianceAmt"}), variance);
    // Checks that the totals agree: billed plus unbilled equals time plus expenses, and the time
    // amount splits into billed and unbilled time.
    QCOMPARE(r.money("BilledUnbilledAmt"), r.money("TimeAmt") + r.money("Expenses"));
    QCOMPARE(r.money("TimeAmt"), r.money("BilledTimeAmt") + r.money("UnbilledTimeAmt"));
}

void TestBudget::dialogFiltersProjectsAndPrintsABlockPerProject()
{
    auto *form = qobject_cast<TPrintJobsBudgetVsActualForm *>(
        ScreenRegistry::instance().create("TPrintJobsBudgetVsActualForm"));
    QVERIFY(form);
    std::unique_ptr<QWidget> guard(form);
    QCOMPARE(form->windowTitle(), QString("Projects Budget vs Actual"));
    // Before any client is chosen, the project combo holds only open projects, whatever their
    // client.
    QVERIFY(form->OpenJobsCheckBox->isChecked());
    QCOMPARE(form->JobIDCombo->findText("Beta"), -1); // closed
    QVERIFY(form->JobIDCombo->findText("Alpha") >= 0);

    form->CltIDCombo->setCurrentIndex(form->CltIDCombo->findData(m_clt));
    // Runs the client combo's exit handler, which refilters the projects. Four remain for this
    // client: Alpha, Charlie, Delta and Echo, with Beta left out because it is closed.
    form->suitempCltIDComboExit();
    QCOMPARE(form->JobIDCombo->count(), 4); // the client's open projects only
    form->OpenJobsCheckBox->click();
    QVERIFY(form->JobIDCombo->findText("Beta") >= 0);
    // Unchecking the open-only box brings back closed projects of every client, so more than this
    // client's five are listed.
    QVERIFY(form->JobIDCombo->count() > 5); // every client's projects again

    // Collects into sink.reports each report printed from here on; last() is the newest one.
    TCaptureSink sink;
    form->ViewBtn->click();
    form->ViewBtn->click(); // the dialog stays for another preview
    QCOMPARE(sink.reports.size(), 2);
    const QStringList texts = sink.last().texts(1);
    QVERIFY(texts.contains("PROJECT BUDGET vs ACTUAL"));
    QVERIFY(texts.contains("Budget Testing Co"));
    for (const char *name : {"Alpha", "Beta", "Echo", "Charlie"})
        QVERIFY2(texts.contains(name), name);
    QVERIFY(!texts.contains("Delta"));
    // One "Over / Under:" line for each of the four listed projects.
    QCOMPARE(texts.count("Over / Under:"), 4);
    // 1,000.00 is Alpha's budget and 450.00 Beta's total variance. regional() applies the test
    // locale's separators.
    QVERIFY(texts.contains(regional("1,000.00")));
    QVERIFY(texts.contains(regional("450.00")));

    // No client chosen: an empty report.
    form->CltIDCombo->setCurrentIndex(-1);
    // A second form, built directly with no client chosen, prints a report that contains no
    // project block.
    auto *other = new TPrintJobsBudgetVsActualForm(*m_kv);
    std::unique_ptr<QWidget> guard2(other);
    other->ViewBtn->click();
    QCOMPARE(sink.reports.size(), 3);
    QVERIFY(!sink.last().texts(1).contains("Over / Under:"));
}

QTEST_MAIN(TestBudget)
#include "tst_budget.moc"
