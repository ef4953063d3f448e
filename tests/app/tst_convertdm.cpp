/*
 * Tests the data upgrade (TConvertDM) by taking the sample company back to the shape of an older
 * release and then calling Upgrade. OldCompany builds that state: removeStepAdditions drops what
 * each numbered step added, as listed in addedBy, and setVersion rewrites the stored version or
 * removes the Version table. Each test compares what Upgrade returns with the steps expected. It
 * then checks the columns and indexes with verifyTodayShape, the stamped version, and the values
 * kValueChecks requires. Further tests cover steps run a second time, a step that throws, a group
 * that fails partway, and versions that cannot be read or are newer.
 */
#include "TestEngine.h"
#include "SampleCompany.h"
#include "TestEnv.h"
#include "app/ConvertDM.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"

#include <QtTest>

using namespace db;

namespace {

// What each release added, written out here from the release history rather
// than taken from the code under test: "Table.Column" adds a column, a bare
// name a whole table, "index:Table_Name" an index.
const QMap<int, QStringList> &addedBy()
{
    // Function-local static, so it is built on the first call and shared by every later one. Steps
    // 1 to 9 each have an entry.
    static const QMap<int, QStringList> m{
        {1, {"Invoices.VendorExpensesAmt", "Invoices.VendorExpensesTaxAmt", "index:Jobs_JobName"}},
        {2, {"Language", "Currency.ExchangeRate", "Currency.BaseCurrencyFlag", "index:Currency_Descr",
             "ArActy.CurrencyId", "ArActy.ExchangeRate", "ArOpen.CurrencyId", "ArOpen.ExchangeRate",
             "ArPymt.CurrencyId", "ArPymt.ExchangeRate", "BankAcct.CurrencyId", "Checks.CurrencyId",
             "Checks.ExchangeRate", "ChkDedct.CurrencyId", "ChkDedct.ExchangeRate", "Clients.DefaultCurrencyId",
             "Employee.DefaultCurrencyId", "Expenses.BillingCurrencyId", "Expenses.BillingExchangeRate",
             "Expenses.PaymentCurrencyId", "Expenses.PaymentExchangeRate", "Expenses.MemoCurrencyId",
             "Expenses.MemoExchangeRate", "Expenses.MemoAmt", "Invoices.CurrencyId", "Invoices.ExchangeRate",
             "Jobs.CurrencyId", "TimeLog.BillingCurrencyId", "TimeLog.BillingExchangeRate",
             "TimeLog.PaymentCurrencyId", "TimeLog.PaymentExchangeRate", "Vendors.DefaultCurrencyId",
             "VenExps.BillingCurrencyId", "VenExps.BillingExchangeRate", "VenExps.PaymentCurrencyId",
             "VenExps.PaymentExchangeRate", "VenExps.ExpenseCurrencyId", "VenExps.ExpenseExchangeRate"}},
        {3, {"Currency.CurrencySymbol", "ArPymt.Cleared", "Checks.Cleared"}},
        {4, {"InvDtl", "InvTypes", "MiscInv", "MiscPay", "Invoices.MiscAmt", "Invoices.MiscTaxAmt",
             "Invoices.InvTypeId", "Invoices.DueDate", "Checks.MiscPayAmt", "Defaults.InvoiceType",
             "Clients.DefaultDueDays"}},
        {5, {"Invoices.JobId"}},
        {6, {"TaskCode.Billable", "TaskCode.Rate", "TaskCode.NonHourly", "TaskCode.FlatRate",
             "TaskCode.UseAsDefaultDescr", "ExpCodes.Billable", "ExpCodes.Rate", "ExpCodes.FlatRate",
             "TimeLog.NonHourly", "Defaults.InvoiceTermsPhrase1", "Defaults.InvoiceTermsPhrase2",
             "Clients.InvoiceTermsPhrase1", "Clients.InvoiceTermsPhrase2", "Jobs.InvoiceTermsPhrase1",
             "Jobs.InvoiceTermsPhrase2", "Invoices.InvoiceTermsPhrase1", "Invoices.InvoiceTermsPhrase2"}},
        {7, {"InvCmts"}},
        {8, {"Defaults.TrackStartStopTimes", "Defaults.ShowStartStopTimesOnInvoice", "TimeLog.NonBillable",
             "TimeLog.DontShowOnInvoice", "TimeLog.StartTime2", "TimeLog.EndTime2", "TimeLog.StartTime3",
             "TimeLog.EndTime3", "TimeLog.StartTime4", "TimeLog.EndTime4", "TimeLog.StartTime5", "TimeLog.EndTime5",
             "Expenses.NonBillable", "Expenses.DontShowOnInvoice", "VenExps.NonBillable", "VenExps.DontShowOnInvoice"}},
        {9, {"Defaults.InvoiceFontName"}},
    };
    return m;
}

// What each step must have written: no row of the table may match.
struct ValueCheck
{
    // The check applies only when the upgrade under test ran this step.
    int step;
    // The table must also hold at least one row, so an empty table cannot pass the check.
    const char *table;
    // SQL condition placed after WHERE. IS DISTINCT FROM counts a NULL as wrong, where <> would
    // let the row through.
    const char *wrongRows;
};
// For example, after step 2 only the Currency row with ID 1 may have BaseCurrencyFlag 1. Row ID 2
// with flag 1 matches the condition and fails the test.
const ValueCheck kValueChecks[] = {
    {2, "Currency", "BaseCurrencyFlag IS DISTINCT FROM (CASE WHEN ID = 1 THEN 1 ELSE 0 END) OR ExchangeRate IS DISTINCT FROM 1"},
    {2, "TimeLog", "BillingCurrencyId IS DISTINCT FROM 1 OR PaymentExchangeRate IS DISTINCT FROM 1"},
    {2, "Expenses", "PaymentCurrencyId IS DISTINCT FROM 1 OR MemoAmt IS NOT NULL"},
    {2, "ArOpen", "CurrencyId IS DISTINCT FROM 1 OR ExchangeRate IS DISTINCT FROM 1"},
    {3, "ArPymt", "Cleared IS DISTINCT FROM 0"},
    {4, "Invoices", "DueDate IS DISTINCT FROM InvDate OR MiscAmt IS DISTINCT FROM 0 OR InvTypeId IS DISTINCT FROM 0"},
    {4, "Clients", "DefaultDueDays IS DISTINCT FROM 0"},
    {5, "Invoices", "JobId IS NULL"},
    {6, "TaskCode", "Billable IS DISTINCT FROM 1 OR Rate IS DISTINCT FROM 0 OR FlatRate IS DISTINCT FROM 0"},
    {6, "ExpCodes", "Billable IS DISTINCT FROM 1"},
    {8, "TimeLog", "NonBillable IS DISTINCT FROM 0 OR DontShowOnInvoice IS DISTINCT FROM 0"},
    {8, "VenExps", "NonBillable IS DISTINCT FROM 0"},
    {9, "Defaults", "InvoiceFontName IS DISTINCT FROM 'Arial'"},
};

// The sample company taken back to the shape of an older release.
struct OldCompany
{
    // Declared first so it is built before company, which takes env.home(); members are built in
    // declaration order.
    TestEnv env;
    SampleCompany company{env.home()};
    Database &db() { return company.db(); }
    TConvertDM dm{company.companyDatabase()};

    // An "index:" item drops the named index (mid(6) skips the prefix). A "Table.Column" item
    // drops the schema's indexes on that column, then the column. A bare name drops the whole
    // table. Steps are undone in the order given.
    void removeStepAdditions(const QVector<int> &steps)
    {
        for (int step : steps) {
            for (const QString &item : addedBy().value(step)) {
                if (item.startsWith("index:")) {
                    db().exec(QString("DROP INDEX %1").arg(quoteIdentifier(item.mid(6))));
                } else if (item.contains('.')) {
                    const QString table = item.section('.', 0, 0);
                    const QString column = item.section('.', 1);
                    // Indexes the schema puts on the column are matched case-insensitively and
                    // dropped before the column. IF EXISTS lets an index already dropped by an
                    // earlier item pass.
                    for (const IndexDef &ix : companySchema().require(table).indexes)
                        if (ix.columns().contains(column, Qt::CaseInsensitive))
                            db().exec(QString("DROP INDEX IF EXISTS %1").arg(quoteIdentifier(sqliteIndexName(table, ix.name))));
                    db().exec(QString("ALTER TABLE %1 DROP COLUMN %2").arg(quoteIdentifier(table), quoteIdentifier(column)));
                } else {
                    db().exec(QString("DROP TABLE %1").arg(quoteIdentifier(item)));
                }
            }
        }
    }
    // An empty version means data with no Version table at all. Any other string, readable or not,
    // is written as it stands.
    void setVersion(const QString &version)
    {
        if (version.isEmpty())
            db().exec("DROP TABLE Version");
        else
            db().exec("UPDATE Version SET VersionNo = ?", {version});
    }
    // Each row becomes "Table.Field=value;" pairs and rows are sorted within a table, so two dumps
    // compare equal whenever the data is equal.
    QString dump()
    {
        QString out;
        // Rows in a stated order: a server keeps no insertion order.
        for (const TableDef &t : companySchema().tables()) {
            QStringList rows;
            for (const Record &r : db().query(QString("SELECT * FROM %1").arg(quoteIdentifier(t.name)))) {
                QString row;
                for (const QString &f : r.fieldNames())
                    row += t.name + "." + f + "=" + r.value(f).toString() + ";";
                rows << row;
            }
            rows.sort();
            out += rows.join(QString());
        }
        return out;
    }
};

// Column sets must match exactly, ignoring case and order. Schema indexes need only be present, so
// an extra index in the database does not fail the check.
void verifyTodayShape(Database &db)
{
    for (const TableDef &t : companySchema().tables()) {
        QStringList have = db.columnNames(t.name);
        QStringList want = t.columnNames();
        for (QStringList *s : {&have, &want})
            for (QString &n : *s)
                n = n.toLower();
        std::sort(have.begin(), have.end());
        std::sort(want.begin(), want.end());
        QCOMPARE(have, want);
        const QStringList indexes = db.indexNames(t.name);
        for (const IndexDef &ix : t.indexes)
            QVERIFY2(indexes.contains(sqliteIndexName(t.name, ix.name), Qt::CaseInsensitive),
                     qPrintable(sqliteIndexName(t.name, ix.name)));
    }
}

} // namespace

class TestConvertDM : public QObject
{
    Q_OBJECT

private slots:
    void initTestCase() { KORVEL_SKIP_WITHOUT_TEST_SERVER(); }
    // 1.0.5 is unlisted and runs all nine steps; 1.4.1 runs from step 7, like 1.4.3. 1.0.10 must
    // compare numerically after 1.0.9, not as text. The short form "1.5" reads like 1.5.2. From
    // 1.6.4 or 1.7.0 no step runs.
    void upgradeRunsTheStepsAVersionNeeds_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QVector<int>>("steps");
        QTest::newRow("empty") << "" << QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("1.0.5 unlisted") << "1.0.5" << QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("1.0.9") << "1.0.9" << QVector<int>{2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("1.0.10 after 1.0.9") << "1.0.10" << QVector<int>{2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("1.2.5") << "1.2.5" << QVector<int>{3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("1.4.0") << "1.4.0" << QVector<int>{6, 7, 8, 9};
        QTest::newRow("1.4.1 unlisted") << "1.4.1" << QVector<int>{7, 8, 9};
        QTest::newRow("1.4.3") << "1.4.3" << QVector<int>{7, 8, 9};
        QTest::newRow("1.5.2") << "1.5.2" << QVector<int>{8, 9};
        QTest::newRow("1.5 short") << "1.5" << QVector<int>{8, 9};
        QTest::newRow("1.6.4") << "1.6.4" << QVector<int>{};
        QTest::newRow("1.7.0") << "1.7.0" << QVector<int>{};
    }
    // Only the expected steps' additions are removed, so any other returned list or any missing
    // column or index fails.
    void upgradeRunsTheStepsAVersionNeeds()
    {
        QFETCH(QString, version);
        QFETCH(QVector<int>, steps);
        OldCompany c;
        c.removeStepAdditions(steps);
        c.setVersion(version);
        QCOMPARE(c.dm.ReadDataVersion(), version);

        QCOMPARE(c.dm.Upgrade(), steps);

        verifyTodayShape(c.db());
        QCOMPARE(c.dm.ReadDataVersion(), QString("1.7.0"));
        // There is exactly one Version row afterwards, including the empty case where the table
        // had been dropped.
        QCOMPARE(c.db().scalar("SELECT count(*) FROM Version").toInt(), 1);
        for (const ValueCheck &check : kValueChecks) {
            if (!steps.contains(check.step))
                continue;
            // Without rows the count below would be zero and prove nothing.
            QVERIFY(c.db().scalar(QString("SELECT count(*) FROM %1").arg(check.table)).toInt() > 0);
            QCOMPARE(c.db().scalar(QString("SELECT count(*) FROM %1 WHERE %2").arg(check.table, check.wrongRows)).toInt(), 0);
        }
        if (steps.contains(2)) {
            // Defaults start again from their seed row.
            QCOMPARE(c.db().scalar("SELECT count(*) FROM Defaults").toInt(), 1);
            QCOMPARE(c.db().scalar("SELECT InvoiceTermsPhrase1 FROM Defaults").toString(),
                     QString("ALL Invoices are due upon Receipt"));
        }
    }

    // Edits values that steps 4, 8 and 9 set, then runs Upgrade and RunStep 3 to 9 again. The dump
    // must be unchanged, so rerun steps must not reset existing data.
    void stepsThatRunAgainWriteNothing()
    {
        OldCompany c;
        c.removeStepAdditions({8, 9});
        c.setVersion("1.5.2");
        c.dm.Upgrade();
        c.db().exec("UPDATE TimeLog SET NonBillable = 1");
        c.db().exec("UPDATE Defaults SET InvoiceFontName = 'Courier New'");
        c.db().exec("UPDATE Invoices SET MiscAmt = 5");
        const QString before = c.dump();

        QCOMPARE(c.dm.Upgrade(), QVector<int>{});
        for (int step = 3; step <= 9; ++step)
            c.dm.RunStep(step);
        const QString after = c.dump();
        // Names the first differing "Table.Field=value" pair. The final QCOMPARE also catches
        // dumps that differ only in length.
        if (after != before) {
            const QStringList a = after.split(';'), b = before.split(';');
            for (int i = 0; i < qMin(a.size(), b.size()); ++i)
                QVERIFY2(a[i] == b[i], qPrintable(a[i] + " <> " + b[i]));
        }
        QCOMPARE(after, before);
    }

    void failingStepLeavesTheVersionUnstamped_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QVector<int>>("steps");
        QTest::newRow("empty") << "" << QVector<int>{1, 2, 3, 4, 5, 6, 7, 8, 9};
        QTest::newRow("1.2.5") << "1.2.5" << QVector<int>{3, 4, 5, 6, 7, 8, 9};
    }
    // Both rows include steps that add Checks columns. The throw must leave the stored version, or
    // the missing Version table, as it was.
    void failingStepLeavesTheVersionUnstamped()
    {
        QFETCH(QString, version);
        QFETCH(QVector<int>, steps);
        OldCompany c;
        c.removeStepAdditions(steps);
        c.setVersion(version);
        // A table the steps alter is gone: not an "already exists" case.
        c.db().exec("ALTER TABLE Checks RENAME TO ChecksAside");

        QVERIFY_THROWS_EXCEPTION(AppError, c.dm.Upgrade());
        QCOMPARE(c.dm.ReadDataVersion(), version);
        QCOMPARE(c.db().tableExists("Version"), !version.isEmpty());

        // Once the table is back, the same update completes.
        c.db().exec("ALTER TABLE ChecksAside RENAME TO Checks");
        // The version was not stamped, so the same steps run again and must now finish.
        c.dm.Upgrade();
        verifyTodayShape(c.db());
        QCOMPARE(c.dm.ReadDataVersion(), QString("1.7.0"));
    }

    // Step 8's TimeLog group must be rolled back whole, leaving no NonBillable column. Its
    // Defaults column stays, and the version is not stamped.
    void groupLandsWholeOrNotAtAll()
    {
        OldCompany c;
        c.removeStepAdditions({8, 9});
        c.setVersion("1.5.2");
        // An update inside the TimeLog group fails after its columns were added.
        testengine::addFailingTrigger(c.db(), "refuse", "BEFORE UPDATE ON TimeLog", {}, "refused");
        QVERIFY_THROWS_EXCEPTION(AppError, c.dm.Upgrade());
        QVERIFY(!c.db().columnNames("TimeLog").contains("NonBillable", Qt::CaseInsensitive));
        QVERIFY(c.db().columnNames("Defaults").contains("TrackStartStopTimes", Qt::CaseInsensitive));
        QCOMPARE(c.dm.ReadDataVersion(), QString("1.5.2"));
    }

    // Any version above 1.7.0, even in its last part, counts as newer. A word or a four-part
    // version is unreadable.
    void unreadableOrNewerDataIsRefused_data()
    {
        QTest::addColumn<QString>("version");
        QTest::addColumn<QString>("message");
        QTest::newRow("newer release") << "1.7.1" << "newer than this program";
        QTest::newRow("newer major") << "2.0.0" << "newer than this program";
        QTest::newRow("garbage") << "one" << "cannot be read";
        QTest::newRow("four parts") << "1.5.2.1" << "cannot be read";
    }
    // The refusal must be an AppError with the given phrase, and the dump must be unchanged, so
    // nothing is written first.
    void unreadableOrNewerDataIsRefused()
    {
        QFETCH(QString, version);
        QFETCH(QString, message);
        OldCompany c;
        c.setVersion(version);
        const QString before = c.dump();
        try {
            c.dm.Upgrade();
            QFAIL("no refusal");
        } catch (const AppError &e) {
            QVERIFY2(e.message().contains(message), qPrintable(e.message()));
        }
        QCOMPARE(c.dump(), before);
    }
};

QTEST_GUILESS_MAIN(TestConvertDM)
#include "tst_convertdm.moc"
