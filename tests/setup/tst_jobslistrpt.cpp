/*
 * Tests for the printed projects list and the dialog that chooses what it prints, on the sample
 * company. `init` and `cleanup` give each test a fresh environment and data module with the first
 * company installed. Reports print into a `TCaptureSink`, which keeps each report's pages as lists
 * of printed text strings, and the tests compare those strings with queries on the same database.
 */
#include "SampleCompany.h"
#include "RegionalNumbers.h"
#include "TestEnv.h"
#include "app/CompanyDM.h"
#include "app/KVAcctDM.h"
#include "platform/db/Database.h"
#include "platform/print/CaptureSink.h"
#include "setup/forms/JobsListRptForm.h"
#include "setup/forms/PrintJobsListForm.h"

#include <QCheckBox>
#include <QComboBox>
#include <QtTest>

// The printed projects list and the dialog that picks what it prints, on
// the sample company.
class TestJobsListRpt : public QObject
{
    Q_OBJECT
private slots:
    void init();
    void cleanup();
    void everyProjectGroupedByClient();
    void budgetHoursMultiplyOut();
    void dialogPicksWhatPrints_data();
    void dialogPicksWhatPrints();

private:
    // Shortcut to the company database that the report and dialog read.
    db::Database &db() { return m_kv->KVAcctDatabase.db(); }
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<TKVAcctDM> m_kv;
};

namespace {
// Joins the texts of every page of the last captured report, with pages numbered from 1, so order
// checks can span page breaks.
QStringList allTexts(const TCaptureSink &sink)
{
    QStringList all;
    for (int p = 1; p <= sink.last().pageCount; ++p)
        all += sink.last().texts(p);
    return all;
}
} // namespace

void TestJobsListRpt::init()
{
    m_env = std::make_unique<TestEnv>();
    m_kv = std::make_unique<TKVAcctDM>();
    installFirstCompany(*m_kv, true);
}

void TestJobsListRpt::cleanup()
{
    // Released in the reverse order of `init`.
    m_kv.reset();
    m_env.reset();
}

void TestJobsListRpt::everyProjectGroupedByClient()
{
    // The first project is closed and given a comment. All the others get a blank comment, which
    // must print no Comments line.
    const int closedId = db().scalar("SELECT MIN(ID) FROM Jobs").toInt();
    db().exec("UPDATE Jobs SET Closed = 1, Comments = 'Finished early' WHERE ID = ?", {closedId});
    db().exec("UPDATE Jobs SET Comments = '  ' WHERE ID <> ?", {closedId});
    TCaptureSink sink;
    (new TJobsListRptForm(db(), "Sample Co"))->ShowReport(0, 0, false);
    QCOMPARE(sink.reports.size(), 1);
    const QStringList texts = allTexts(sink);
    QVERIFY(texts.contains("SAMPLE CO"));
    QVERIFY(texts.contains("PROJECTS LIST"));
    // Clients by name, each with its projects by name.
    int at = 0;
    QString clt;
    for (const Record &r : db().query("SELECT Clients.CltName, Jobs.JobName FROM Jobs "
                                      "LEFT JOIN Clients ON Jobs.CltID = Clients.ID "
                                      "ORDER BY Clients.CltName, Jobs.JobName")) {
        if (r.text("CltName") != clt) {
            clt = r.text("CltName");
            at = int(texts.indexOf(clt, at));
            QVERIFY2(at > 0 && texts.at(at - 1) == "CLIENT:", qPrintable(clt));
        }
        at = int(texts.indexOf(r.text("JobName"), at));
        QVERIFY2(at >= 0, qPrintable(r.text("JobName")));
    }
    QCOMPARE(texts.count("(CLOSED)"), 1);
    QCOMPARE(texts.count("Comments:"), 1); // blank comments print no line
    QVERIFY(texts.contains("Finished early"));
    const int projects = db().scalar("SELECT COUNT(*) FROM Jobs").toInt();
    // The label is matched with its exact padding, once per project.
    QCOMPARE(texts.count("  BILLING (BUDGET)   "), projects);
    QCOMPARE(texts.count("Requested By:"), projects);
}

void TestJobsListRpt::budgetHoursMultiplyOut()
{
    // A budget of a minute at 95.00 is 1.58 to bill: its hours print as
    // 0.01667, as 0.0167 would give 1.59.
    const int id = db().scalar("SELECT MIN(ID) FROM Jobs").toInt();
    db().exec("UPDATE Jobs SET NoHours = ?, BillingRate = 95, BillingAmt = 15833 WHERE ID = ?", {1.0 / 60, id});
    TCaptureSink sink;
    (new TJobsListRptForm(db(), "Sample Co"))->ShowReport(0, id, false);
    const QStringList texts = allTexts(sink);
    const int hours = int(texts.indexOf("Hours:"));
    QVERIFY(hours >= 0);
    QCOMPARE(texts.mid(hours, 6), regionalFigures({"Hours:", "0.01667", "Rate:", "95.00", "Time:", "1.58"}));
}

void TestJobsListRpt::dialogPicksWhatPrints_data()
{
    QTest::addColumn<bool>("openOnly");
    QTest::addColumn<bool>("pickClient");
    QTest::addColumn<bool>("pickProject");
    QTest::addColumn<QString>("where");
    QTest::newRow("open projects of every client") << true << false << false << "COALESCE(Closed, 0) = 0";
    QTest::newRow("every project") << false << false << false << "1 = 1";
    QTest::newRow("one client") << false << true << false << "CltID = :clt";
    // The project row picks a client too, yet expects only the project, whatever its client.
    QTest::newRow("a project whatever the client") << false << true << true << "ID = :job";
}

void TestJobsListRpt::dialogPicksWhatPrints()
{
    QFETCH(bool, openOnly);
    QFETCH(bool, pickClient);
    QFETCH(bool, pickProject);
    QFETCH(QString, where);
    // Closes the last project so "open only" and "every project" print different lists.
    db().exec("UPDATE Jobs SET Closed = 1 WHERE ID = (SELECT MAX(ID) FROM Jobs)");
    auto *form = new TPrintJobsListForm(*m_kv);
    QCOMPARE(form->windowTitle(), QString("Projects List"));
    QVERIFY(form->OpenOnlyCheckBox->isChecked());
    // The project list offers open projects only, after the blank choice.
    QCOMPARE(form->JobIDCombo->count(),
             db().scalar("SELECT COUNT(*) FROM Jobs WHERE COALESCE(Closed, 0) = 0").toInt() + 1);
    form->OpenOnlyCheckBox->setChecked(openOnly);
    int clt = 0, job = 0;
    if (pickClient) {
        // Index 0 is the blank choice, so 1 is the first real client.
        form->CltIDCombo->setCurrentIndex(1);
        clt = form->CltIDCombo->currentData().toInt();
    }
    if (pickProject) {
        // A project of another client than the one chosen.
        const int other = db().scalar("SELECT MIN(ID) FROM Jobs WHERE CltID <> ? AND COALESCE(Closed, 0) = 0",
                                      {clt}).toInt();
        form->JobIDCombo->setCurrentIndex(form->JobIDCombo->findData(other));
        job = other;
    }
    TCaptureSink sink;
    // Prints straight into the sink without closing the dialog.
    form->ViewBtnClick();
    QCOMPARE(sink.reports.size(), 1);
    const QStringList texts = allTexts(sink);
    QString sql = "SELECT JobName FROM Jobs WHERE " + where;
    // The row's placeholders take the ids chosen, or 0 when nothing was picked.
    sql.replace(":clt", QString::number(clt)).replace(":job", QString::number(job));
    const RecordSet expected = db().query(sql);
    QVERIFY(!expected.isEmpty());
    for (const Record &r : expected)
        QVERIFY2(texts.contains(r.text("JobName")), qPrintable(r.text("JobName")));
    // Each printed project has one "Requested By:" line, so an equal count shows no extra projects
    // printed.
    QCOMPARE(texts.count("Requested By:"), expected.size());
    // The dialog stays for another list.
    QVERIFY(form->OpenOnlyCheckBox);
    delete form;
}

QTEST_MAIN(TestJobsListRpt)
#include "tst_jobslistrpt.moc"
