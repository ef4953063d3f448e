/*
 * Tests the list reports' data and printing. It checks TListsDM's computed phone strings and
 * job-list selection, then previews the client billing, client phone and task code report forms
 * with a TCaptureSink present and inspects the captured text and the positions of drawn items.
 * Each test slot gets a fresh TestEnv and a SampleCompany built in its home from init, and cleanup
 * releases both. Data-driven slots pair a _data table with the slot that fetches its columns by
 * the same names.
 */
#include "SampleCompany.h"
#include "TestEnv.h"
#include "platform/db/Database.h"
#include "platform/print/CaptureSink.h"
#include "setup/ListsDM.h"
#include "setup/forms/ClientsBillingRptForm.h"
#include "setup/forms/ClientsBillingWithCurrencyRptForm.h"
#include "setup/forms/ClientsRptForm.h"
#include "setup/forms/EmployeesRptForm.h"
#include "setup/forms/TaskCodesRptForm.h"

#include <QtTest>

class TestListReports : public QObject
{
    Q_OBJECT
private slots:
    void init() { m_env = std::make_unique<TestEnv>(); m_sample = std::make_unique<SampleCompany>(m_env->home()); }
    // Released in the reverse of init's order, so the company built in the environment's home goes
    // before the environment.
    void cleanup() { m_sample.reset(); m_env.reset(); }
    void calculatedPhones_data();
    void calculatedPhones();
    void jobsListSelection_data();
    void jobsListSelection();
    void billingListHasItsColumns_data();
    void billingListHasItsColumns();
    void clientWithoutExtraPhonesPrintsOneEmptyLine();
    void codeListsSpaceEveryThirdRowOfAPage();

private:
    db::Database &db() { return m_sample->db(); }
    std::unique_ptr<TestEnv> m_env;
    std::unique_ptr<SampleCompany> m_sample;
};

void TestListReports::calculatedPhones_data()
{
    QTest::addColumn<QString>("phone");
    QTest::addColumn<QString>("fax");
    QTest::addColumn<QString>("cell");
    QTest::addColumn<QString>("phoneFax");
    QTest::addColumn<QString>("phones");
    // PhoneFaxNo puts "FAX: " and the fax on a second line after the phone, and Phones ends every
    // line with a newline.
    QTest::newRow("phone only") << "555-1000" << "" << "" << "555-1000" << "555-1000\n";
    QTest::newRow("phone and fax") << "555-1000" << "555-2000" << "" << "555-1000\nFAX: 555-2000"
                                   << "555-1000\nFAX: 555-2000\n";
    // A fax of one blank counts as none, and the cell number appears only in Phones, under "CELL:
    // ".
    QTest::newRow("cell only") << "" << " " << "555-3000" << "" << "CELL: 555-3000\n";
}

void TestListReports::calculatedPhones()
{
    QFETCH(QString, phone);
    QFETCH(QString, fax);
    QFETCH(QString, cell);
    QFETCH(QString, phoneFax);
    QFETCH(QString, phones);
    Record r;
    r.setValue("PhoneNo", phone);
    r.setValue("FaxNo", fax);
    r.setValue("CellNo", cell);
    QCOMPARE(TListsDM::PhoneFaxNo(r), phoneFax);
    QCOMPARE(TListsDM::Phones(r), phones);
}

void TestListReports::jobsListSelection_data()
{
    QTest::addColumn<int>("cltId");
    QTest::addColumn<int>("jobId");
    QTest::addColumn<bool>("openOnly");
    QTest::addColumn<QString>("where");
    // The where column is the SQL filter that counts the rows expected; a cltId and jobId of 0
    // filter nothing.
    QTest::newRow("all") << 0 << 0 << false << "1 = 1";
    QTest::newRow("open, flag never set counts as open") << 0 << 0 << true << "COALESCE(Closed, 0) = 0";
    QTest::newRow("one client") << 1 << 0 << false << "CltID = 1";
    // A job ID overrides the client. Client 2 with job 1 expects only the row with ID = 1.
    QTest::newRow("a project whatever the client") << 2 << 1 << false << "ID = 1";
}

void TestListReports::jobsListSelection()
{
    QFETCH(int, cltId);
    QFETCH(int, jobId);
    QFETCH(bool, openOnly);
    QFETCH(QString, where);
    // A NULL Closed flag on job 1 lets the open-only row show that NULL counts as open, as the
    // COALESCE filter does.
    db().exec("UPDATE Jobs SET Closed = NULL WHERE ID = 1");
    // A closed job with billing 100 and expenses 25 gives the ClosedStr and BudgetAmt checks a
    // closed row to cover.
    db().insert("Jobs", [] {
        Record r;
        r.setValue("CltID", 1);
        r.setValue("JobName", "AAA Closed");
        r.setValue("Closed", true);
        r.setValue("BillingAmt", QVariant::fromValue(Money::fromUnits(100)));
        r.setValue("ExpenseAmt", QVariant::fromValue(Money::fromUnits(25)));
        return r;
    }());
    const RecordSet rows = TListsDM(db()).SelectJobsList(cltId, jobId, openOnly);
    const int expected = db().scalar("SELECT COUNT(*) FROM Jobs WHERE " + where).toInt();
    // Guards against a vacuous pass when the filter matches no rows.
    QVERIFY(expected > 0);
    QCOMPARE(rows.size(), expected);
    for (int i = 1; i < rows.size(); ++i) {
        // Joining with a control character below every printable one makes one string comparison
        // order rows by client name first, then job name.
        const QString a = rows[i - 1].text("CltName") + '\x01' + rows[i - 1].text("JobName");
        QVERIFY(a <= rows[i].text("CltName") + '\x01' + rows[i].text("JobName"));
    }
    for (const Record &r : rows) {
        QCOMPARE(r.text("ClosedStr"), r.flag("Closed") ? QString("(CLOSED)") : QString());
        // The budget is billing plus expenses. For the added closed job that is 100 + 25 = 125.
        QCOMPARE(r.money("BudgetAmt"), r.money("BillingAmt") + r.money("ExpenseAmt"));
        if (r.text("JobName") == "AAA Closed")
            QCOMPARE(r.money("BudgetAmt"), Money::fromUnits(125));
    }
}

void TestListReports::billingListHasItsColumns_data()
{
    QTest::addColumn<bool>("currency");
    QTest::newRow("plain") << false;
    QTest::newRow("multi-currency") << true;
}

void TestListReports::billingListHasItsColumns()
{
    QFETCH(bool, currency);
    // The sink must exist before Preview so that the report is captured; it is checked for exactly
    // one.
    TCaptureSink sink;
    // The cast gives both branches of the conditional the common base type.
    TListRptForm *form = currency ? static_cast<TListRptForm *>(new TClientsBillingWithCurrencyRptForm(db(), "Sample Co"))
                                  : new TClientsBillingRptForm(db(), "Sample Co");
    QMetaObject::invokeMethod(form, "Preview");
    QCOMPARE(sink.reports.size(), 1);
    const TCaptureSink::Report &r = sink.last();
    QCOMPARE(r.style, TPreviewStyle::Designer);
    // The texts of page 1.
    const QStringList texts = r.texts(1);
    QVERIFY(texts.contains("SAMPLE CO"));
    // The two forms title the list in different case.
    QVERIFY(texts.contains(currency ? "CLIENT BILLING LIST" : "Client Billing List"));
    QVERIFY(texts.contains("Page: 1"));
    for (const char *h : {"CLIENT NAME", "ACTIVE?", "BILLING", "RATE", "ROUND TO", "P/O NUMBERS", "TAXABLE?"})
        QVERIFY2(texts.contains(h), h);
    // Only the multi-currency list has a CURRENCY column.
    QCOMPARE(texts.contains("CURRENCY"), currency);
    for (const Record &c : db().query("SELECT CltName FROM Clients"))
        QVERIFY(texts.contains(c.text("CltName")));
    // Landscape for the wider list.
    double right = 0;
    // Takes the widest right edge drawn on the first page. Only the multi-currency list reaches
    // past 8.5.
    for (const TDrawnItem &i : r.drawn[0])
        right = std::max(right, i.x2);
    QCOMPARE(right > 8.5, currency);
}

void TestListReports::clientWithoutExtraPhonesPrintsOneEmptyLine()
{
    // Clears every extra phone so that the two inserted for one client are the only ones.
    db().exec("DELETE FROM CltPhone");
    const int id = db().scalar("SELECT MIN(ID) FROM Clients").toInt();
    db().exec("INSERT INTO CltPhone (CltId, PhoneNo) VALUES (?, '555-7777')", {id});
    db().exec("INSERT INTO CltPhone (CltId, PhoneNo) VALUES (?, '555-8888')", {id});
    const int clients = db().scalar("SELECT COUNT(*) FROM Clients").toInt();
    const RecordSet rows = TListsDM(db()).CltPhoneQry();
    QCOMPARE(rows.size(), clients + 1); // one row each, two for the client with two numbers
    TCaptureSink sink;
    (new TClientsRptForm(db(), "Sample Co"))->Preview();
    QStringList all;
    // Gathers the text of every page, because the list can run past one.
    for (int p = 1; p <= sink.last().pageCount; ++p)
        all += sink.last().texts(p);
    QVERIFY(all.contains("CLIENT PHONE LIST"));
    // Each extra number is printed exactly once.
    QCOMPARE(all.count("555-7777"), 1);
    QCOMPARE(all.count("555-8888"), 1);
}

void TestListReports::codeListsSpaceEveryThirdRowOfAPage()
{
    db().exec("DELETE FROM TaskCode");
    // Seven codes give rows 0 to 6, so a spacer is expected after row 2 and after row 5.
    for (int i = 0; i < 7; ++i)
        db().exec("INSERT INTO TaskCode (Descr) VALUES (?)", {QString("Task %1").arg(i)});
    TCaptureSink sink;
    (new TTaskCodesRptForm(db(), "Sample Co"))->Preview();
    QVector<double> ys;
    for (const TDrawnItem &i : sink.last().drawn[0])
        if (i.text.startsWith("Task "))
            ys << i.y;
    QCOMPARE(ys.size(), 7);
    // The row step is taken from the first pair. The 0.02 tolerance allows for rounding of
    // positions.
    const double step = ys[1] - ys[0];
    QVERIFY(qAbs(ys[2] - ys[1] - step) < 0.02);
    QVERIFY(ys[3] - ys[2] > step + 0.1); // the spacer after the third row
    QVERIFY(qAbs(ys[5] - ys[4] - step) < 0.02);
    QVERIFY(ys[6] - ys[5] > step + 0.1);
}

QTEST_MAIN(TestListReports)
#include "tst_listreports.moc"
