/*
 * Tests TDebugDM, which keeps debug lines only while the data module's LoggingOn is set and lists
 * the company tables whose structure is off, followed by the version lines. The two forms show
 * these lists. makeCompany creates a complete company in the test environment so that a new
 * TKVAcctDM finds it open.
 */
#include "TestEnv.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/DebugDM.h"
#include "app/KVAcctDM.h"
#include "app/forms/ViewLogForm.h"
#include "app/schema/CatalogSchema.h"
#include "platform/db/Database.h"

#include <QPlainTextEdit>
#include <QPointer>
#include <QPushButton>
#include <QtTest>

class TestDebugDM : public QObject
{
    Q_OBJECT
private slots:
    void logsOnlyWhileLoggingIsOn();
    void tableCheck_data();
    void tableCheck();
    void screensShowTheLists();

private:
    // A program folder with one complete company, open.
    static void makeCompany(const TestEnv &env)
    {
        TKVAcctDM dm;
        dm.CreateCompany(env.home(), false);
        TCreateDM create(dm.KVAcctDatabase);
        create.CreateDataFolder(dm.DataLocation(dm.DataFolderName));
        create.CreateAllTables();
    }
};

void TestDebugDM::logsOnlyWhileLoggingIsOn()
{
    TestEnv env;
    TKVAcctDM dm;
    TDebugDM debug(dm);
    // Constructing a TDebugDM makes it the object instance() returns.
    QCOMPARE(TDebugDM::instance(), &debug);
    debug.AddDebugLine("Start Transaction");
    // Nothing is kept while logging is off. The line added after logging is switched off again is
    // also dropped.
    QVERIFY(debug.DebugLines.isEmpty());
    dm.LoggingOn = true;
    debug.AddDebugLine("Start Transaction");
    debug.AddDebugLine("Invoices Append");
    dm.LoggingOn = false;
    debug.AddDebugLine("Commit");
    QCOMPARE(debug.DebugLines, QStringList({"Start Transaction", "Invoices Append"}));
}

void TestDebugDM::tableCheck_data()
{
    QTest::addColumn<QStringList>("sql");
    QTest::addColumn<QStringList>("problems");
    const QString p = "Problem occured with table: ";
    // Even a freshly created company reports the start/stop-times table, so every row expects that
    // line last.
    QTest::newRow("complete company") << QStringList() << QStringList({p + "Time Log Detail Start/Stop Times"});
    QTest::newRow("tables of a changed data path")
        << QStringList({"DROP TABLE InvCmts", "DROP TABLE Language", "DROP TABLE MiscInv", "DROP TABLE MiscPay"})
        << QStringList({p + "Invoice Comments", p + "Language", p + "Misc. Invoice", p + "Misc. Payments",
                        p + "Time Log Detail Start/Stop Times"});
    // Rebuilds Currency with only ID and Descr, so the table exists but lacks columns.
    QTest::newRow("a column missing")
        << QStringList({"CREATE TABLE Old AS SELECT ID, Descr FROM Currency", "DROP TABLE Currency",
                        "ALTER TABLE Old RENAME TO Currency"})
        << QStringList({p + "Currency", p + "Time Log Detail Start/Stop Times"});
}

void TestDebugDM::tableCheck()
{
    QFETCH(QStringList, sql);
    QFETCH(QStringList, problems);
    TestEnv env;
    makeCompany(env);
    TKVAcctDM dm;
    QVERIFY(dm.CompanyIsOpen());
    for (const QString &s : sql)
        dm.KVAcctDatabase.db().exec(s);
    TDebugDM debug(dm);
    // The structure text is the problem lines followed by the two version lines.
    QCOMPARE(debug.TableStructureLines(), problems + QStringList({"        Version: 1.7.0", "Version on File: 1.7.0"}));
    QCOMPARE(debug.Problems, problems);
}

void TestDebugDM::screensShowTheLists()
{
    TestEnv env;
    makeCompany(env);
    TKVAcctDM dm;
    TDebugDM debug(dm);
    dm.LoggingOn = true;
    debug.AddDebugLine("one");
    debug.AddDebugLine("two");

    QPointer<TViewLogForm> log = new TViewLogForm(debug);
    QCOMPARE(log->windowTitle(), QString("Log"));
    QCOMPARE(log->findChild<QPlainTextEdit *>("InfoMemo")->toPlainText(), QString("one\ntwo"));
    QVERIFY(!log->findChild<QPushButton *>("EMailBtn")->isHidden());
    log->show();
    log->findChild<QPushButton *>("CloseBtn")->click();
    // The guarded pointer clears once Close has deleted the form, which the test waits for.
    QTRY_VERIFY(!log);

    QPointer<TViewTableStructuresForm> tables = new TViewTableStructuresForm(debug);
    QCOMPARE(tables->windowTitle(), QString("Table Structures"));
    // Only the log form offers e-mail.
    QVERIFY(tables->findChild<QPushButton *>("EMailBtn")->isHidden());
    QCOMPARE(tables->findChild<QPlainTextEdit *>("InfoMemo")->toPlainText(),
             QString("Problem occured with table: Time Log Detail Start/Stop Times\n"
                     "        Version: 1.7.0\nVersion on File: 1.7.0"));
    delete tables;
}

QTEST_MAIN(TestDebugDM)
#include "tst_debugdm.moc"
