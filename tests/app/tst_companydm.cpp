/*
 * Tests TCompanyDM through its effects on a TKVAcctDM: the wizard's first company, the copy that
 * installFirstCompany makes instead of it, and new, edited and deleted companies with their
 * refusals. Each test makes its own TestEnv and TKVAcctDM, wraps the TKVAcctDM in a TCompanyDM,
 * then reads the results back. It reads them through the TKVAcctDM's fields, its company list
 * (CompanyDatabase) and the open company's database (KVAcctDatabase). Installed runs
 * CreateFirstCompany while it is built, so a test that uses it starts with company 1 open. The two
 * helpers count rows and the company schema's tables that exist.
 */
#include "ReadOnlyFolder.h"
#include "SampleCompany.h"
#include "TestEngine.h"
#include "TestEnv.h"
#include "app/CompanyFiles.h"
#include "app/CreateDM.h"
#include "app/TableMaintenance.h"
#include "app/CompanyDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/schema/CompanySchema.h"
#include "platform/core/Errors.h"

#include <QImage>
#include <QtTest>

namespace {

// Returns the first value of the query's result as an int; the tests pass only count(*) queries.
int count(db::Database &d, const QString &sql)
{
    return d.scalar(sql).toInt();
}

// Counts the company schema's tables that exist in d; a company whose tables were all made gives
// the 31 the tests compare against.
int companyTables(db::Database &d)
{
    int n = 0;
    for (const db::TableDef &t : companySchema().tables())
        n += d.tableExists(t.name) ? 1 : 0;
    return n;
}

// A program folder whose first company was made by the wizard.
struct Installed
{
    // Declared first: members are built in declaration order, so env exists before kv and dm are
    // made.
    TestEnv env;
    TKVAcctDM kv;
    // Bound to kv, which is declared above it and so already built.
    TCompanyDM dm{kv};
    // The date is fixed so that dated settings come out the same in every run; sample picks sample
    // data over an empty company.
    explicit Installed(bool sample = false, TestEnv::Where where = TestEnv::Where::AsTheRun) : env(where)
    {
        dm.CreateFirstCompany(sample, QDate(2026, 6, 15));
    }
    // Holds only the two fields the tests set: the name and the data folder of a new or edited
    // company.
    Record companyRow(const QString &name, const QString &folder)
    {
        Record r;
        r.setValue("CoName", name);
        r.setValue("DataFolderName", folder);
        return r;
    }
};

} // namespace

class TestCompanyDM : public QObject
{
    Q_OBJECT

private slots:
    void firstCompanyOfTheWizard_data()
    {
        QTest::addColumn<bool>("sample");
        QTest::newRow("sample data") << true;
        QTest::newRow("setup your company") << false;
    }
    // For both wizard choices: one open company numbered 1 with every table, version 1.7.0, and
    // sample rows only when asked.
    void firstCompanyOfTheWizard()
    {
        QFETCH(bool, sample);
        TestEnv env;
        TKVAcctDM kv;
        // Precondition: a fresh environment has no company yet.
        QVERIFY(kv.NeedsFirstRun());
        // Kept so the empty-company case can check that the wizard leaves GettingStarted as it
        // found it.
        const bool gettingStartedBefore = kv.GettingStarted;
        TCompanyDM(kv).CreateFirstCompany(sample, QDate(2026, 6, 15));

        QVERIFY(kv.CompanyIsOpen());
        QCOMPARE(kv.CurrentCompany, 1);
        QCOMPARE(kv.Companies().size(), 1);
        // Only the empty company keeps the default name.
        QCOMPARE(kv.CoName == "New Company", !sample);
        db::Database &d = kv.KVAcctDatabase.db();
        QCOMPARE(companyTables(d), 31);
        QCOMPARE(count(d, "SELECT count(*) FROM Clients") > 0, sample);
        // Defaults holds exactly one row in either case.
        QCOMPARE(count(d, "SELECT count(*) FROM Defaults"), 1);
        QCOMPARE(d.scalar("SELECT VersionNo FROM Version").toString(), QString("1.7.0"));
        QCOMPARE(kv.DataVersion, QString("1.7.0"));
        // A server company's logo is kept on this computer.
        const QString logo = QDir(companyfiles::filesFolder(kv)).filePath("InvLogo.bmp");
        // Even on a server the logo path lies under this test's home.
        QVERIFY2(logo.startsWith(env.home() + "/"), qPrintable(logo));
        QCOMPARE(QFileInfo::exists(logo), sample);
        if (sample)
            QVERIFY(!QImage(logo).isNull());
        // Sample data turns GettingStarted on; an empty company leaves it as it was.
        QCOMPARE(kv.GettingStarted, sample ? true : gettingStartedBefore);
        // With 2026-06-15 passed in, each of these settings starts at 2026-01-01, the first day of
        // that year.
        for (const QDate &from : {kv.TimeLogSettings.FromDate, kv.ExpensesSettings.FromDate,
                                  kv.VenExpensesSettings.FromDate, kv.InvoicesSettings.FromDate})
            QCOMPARE(from, QDate(2026, 1, 1));
    }

    // The tests' shortcut to an installed company (a copy of one made once,
    // on the server) must leave what the wizard leaves: the same rows in
    // the list and in every table, the same settings and files, and the
    // next company numbered after it.
    void installedFirstCompanyIsTheWizards_data() { firstCompanyOfTheWizard_data(); }
    // Makes one company with the wizard and one with installFirstCompany, each in its own
    // environment, then compares settings, every row of every table, the logo and the next folder.
    void installedFirstCompanyIsTheWizards()
    {
        QFETCH(bool, sample);
        // Paths in the program folder are told apart by the folder only.
        const auto everything = [](TKVAcctDM &kv, const TestEnv &env) {
            // Flattens everything stored into "Table.field=value" lines, so a QCOMPARE failure
            // names the differing field.
            QStringList out;
            db::Database &list = kv.CompanyDatabase.db();
            // Ordered by ID so both lists come out in the same order.
            for (const Record &r : list.query("SELECT * FROM Company ORDER BY ID"))
                for (const QString &f : r.fieldNames())
                    out << "Company." + f + "=" + r.text(f);
            db::Database &d = kv.KVAcctDatabase.db();
            // ORDER BY 1 sorts each table by its first column, so rows line up between the two
            // databases.
            for (const db::TableDef &t : companySchema().tables())
                for (const Record &r : d.query("SELECT * FROM " + t.name + " ORDER BY 1"))
                    for (const QString &f : r.fieldNames())
                        out << t.name + "." + f + "=" + r.text(f);
            // The two environments have different homes; writing "~" for each lets paths that
            // differ only by home compare equal.
            out.replaceInStrings(env.home(), "~");
            return out;
        };
        // Both companies get the same date, so dated values match.
        const QDate today(2026, 6, 15);
        TestEnv madeEnv;
        TKVAcctDM made;
        TCompanyDM(made).CreateFirstCompany(sample, today);
        TestEnv installedEnv;
        TKVAcctDM installed;
        installFirstCompany(installed, sample, today);

        QVERIFY(installed.CompanyIsOpen());
        QCOMPARE(installed.CurrentCompany, made.CurrentCompany);
        QCOMPARE(installed.CoName, made.CoName);
        QCOMPARE(installed.DataVersion, made.DataVersion);
        QCOMPARE(installed.GettingStarted, made.GettingStarted);
        QCOMPARE(installed.InvoicesSettings.FromDate, made.InvoicesSettings.FromDate);
        QCOMPARE(installed.TimeLogSettings.FromDate, made.TimeLogSettings.FromDate);
        const QStringList want = everything(made, madeEnv);
        // Guards against two empty lists passing as equal.
        QVERIFY(want.size() > 20);
        QCOMPARE(everything(installed, installedEnv), want);
        // Size of the logo file in the company's files folder; a missing file gives 0.
        const auto logo = [](const TKVAcctDM &kv) {
            return QFileInfo(QDir(companyfiles::filesFolder(kv)).filePath(TCompanyDM::logoFileName())).size();
        };
        QCOMPARE(logo(installed), logo(made));
        // Compared by name only, since the two homes differ.
        QCOMPARE(QFileInfo(installed.NextDataFolder()).fileName(), QFileInfo(made.NextDataFolder()).fileName());
        QCOMPARE(installed.Companies().size(), 1);
    }

    // On the server the installed first company is a copy that replaces the
    // program folder's whole database: never over what was made there since
    // the folder was given (refused, and what is there kept), and the next
    // folder is empty again whatever this one was left with.
    void installedFirstCompanyNeverReplacesWhatIsThere_data()
    {
        QTest::addColumn<QString>("before");
        QTest::newRow("nothing") << QString();
        QTest::newRow("the wizard's company") << "wizard";
        QTest::newRow("an installed company") << "installed";
        QTest::newRow("a schema of a test's own") << "schema";
    }
    // Installs a sample copy over each prepared state of the same server database: it must succeed
    // only when nothing is there, and the next environment must start empty.
    void installedFirstCompanyNeverReplacesWhatIsThere()
    {
        QFETCH(QString, before);
        // Away from a server the copy is never made, so there is nothing to test.
        if (!testengine::onServer())
            QSKIP("A company file is made in its folder, never copied over one.");
        const QDate today(2026, 6, 15);
        {
            // The inner block ends env, first and second before the next environment below is
            // made.
            TestEnv env;
            TKVAcctDM first;
            if (before == "wizard")
                TCompanyDM(first).CreateFirstCompany(false, today);
            else if (before == "installed")
                installFirstCompany(first, false, today);
            else if (before == "schema")
                QVERIFY(testengine::runAsAdmin("CREATE SCHEMA korvel_stray", env.server().database));
            // A second TKVAcctDM on the same environment, which tries to install a sample company
            // over what first left.
            TKVAcctDM second;
            // Stays as it is only if installFirstCompany throws no KorvelError.
            QString refused = "no error";
            try {
                installFirstCompany(second, true, today);
            } catch (const KorvelError &e) {
                refused = e.message();
            }
            if (before.isEmpty()) {
                // With nothing there the copy goes in, with its sample invoices.
                QCOMPARE(refused, QString("no error"));
                QCOMPARE(second.Companies().size(), 1);
                QVERIFY(count(second.KVAcctDatabase.db(), "SELECT count(*) FROM Invoices") > 0);
            } else {
                // Refused with a message naming the database.
                QCOMPARE(refused, env.server().database + " is not empty: its first company cannot be a copy.");
                TKVAcctDM after;
                if (before == "schema") {
                    // Still there: a table can be made in it.
                    QVERIFY(!after.ConnectCompanyDatabase());
                    // CREATE TABLE in korvel_stray succeeds only if the schema survived the
                    // refused copy.
                    QVERIFY(testengine::runAsAdmin("CREATE TABLE korvel_stray.kept (n integer)", env.server().database));
                } else {
                    // The company made first, as it was: no sample rows.
                    QCOMPARE(after.Companies().size(), 1);
                    // The kept company was made without sample data, so it has no invoices.
                    after.OpenCompany(1);
                    QCOMPARE(count(after.KVAcctDatabase.db(), "SELECT count(*) FROM Invoices"), 0);
                }
            }
        }
        // The next test's folder: nothing of this one's, the schema neither.
        TestEnv next;
        // A TKVAcctDM on the next environment.
        TKVAcctDM fresh;
        QVERIFY(!fresh.ConnectCompanyDatabase());
        // CREATE SCHEMA fails on a schema that exists, so this succeeds only if korvel_stray did
        // not carry over into the next database.
        QVERIFY(testengine::runAsAdmin("CREATE SCHEMA korvel_stray", next.server().database));
    }

    void newCompanyGetsAllTablesAndItsFlag_data()
    {
        QTest::addColumn<bool>("multiCurrency");
        QTest::addColumn<bool>("loadSample");
        QTest::newRow("single, empty") << false << false;
        QTest::newRow("multi, sample") << true << true;
    }
    // Creates a second company with every mix of multi-currency and sample, and checks that it is
    // opened with all its tables.
    void newCompanyGetsAllTablesAndItsFlag()
    {
        QFETCH(bool, multiCurrency);
        QFETCH(bool, loadSample);
        Installed c;
        // The folder the program proposes for the next company.
        const QString folder = c.kv.NextDataFolder();
        int asked = 0;
        // The name is padded with blanks; the callback counts how often it is asked whether to
        // load sample data and gives that row's answer.
        const int id = c.dm.CreateNewCompany(c.companyRow("  Second Ltd  ", folder), multiCurrency, [&] {
            ++asked;
            return loadSample;
        });
        // Asked exactly once.
        QCOMPARE(asked, 1);
        QCOMPARE(c.kv.CurrentCompany, id);
        // Compared through SameFolder, since the stored spelling of the path may differ.
        QVERIFY(TCompanyDM::SameFolder(c.kv.DataFolderName, folder));
        db::Database &d = c.kv.KVAcctDatabase.db();
        QCOMPARE(companyTables(d), 31);
        QCOMPARE(count(d, "SELECT count(*) FROM Clients") > 0, loadSample);
        QCOMPARE(d.scalar("SELECT VersionNo FROM Version").toString(), QString("1.7.0"));
        // The flag is checked only for an empty company.
        if (!loadSample)
            QCOMPARE(c.kv.MultiCurrencyFlag, multiCurrency);
    }

    // A failed creation adds no row to the company list and leaves company 1 open.
    void failedNewCompanyLeavesNoCatalogRow()
    {
        Installed c;
        // A plain file where the new folder would go, so the folder cannot be made there.
        const QString blocked = c.env.path("NotAFolder");
        QFile file(blocked);
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        // An empty callback: the creation fails before anything asks about sample data.
        QVERIFY_THROWS_EXCEPTION(AppError, c.dm.CreateNewCompany(c.companyRow("Broken", blocked), false, {}));
        QCOMPARE(c.kv.Companies().size(), 1);
        QCOMPARE(c.kv.CurrentCompany, 1);
        QVERIFY(c.kv.CompanyIsOpen());
    }

    void nameLongerThanItsColumnIsRefusedNotCut()
    {
        // 41 characters where the list keeps 40: refused by the new company
        // and by the edit, naming the field, and nothing stored cut.
        Installed c;
        // 40 'N's and an 'X' make 41 characters.
        const QString name = QString(40, 'N') + "X";
        try {
            c.dm.CreateNewCompany(c.companyRow(name, c.env.path("Data2")), false, {});
            QFAIL("created");
        } catch (const EntryRefusedError &e) {
            // The refusal names the field it found too long.
            QCOMPARE(e.field(), QString("CoName"));
        }
        QCOMPARE(c.kv.Companies().size(), 1);
        // Refused before its folder is made.
        QVERIFY(!QFileInfo::exists(c.env.path("Data2")));

        const QString was = c.kv.CoName;
        // The stored row of the open company, edited below with the long name.
        Record row = *c.kv.CompanyRecord(c.kv.CurrentCompany);
        const QString folder = row.text("DataFolderName");
        row.setValue("CoName", name);
        QVERIFY_THROWS_EXCEPTION(EntryRefusedError, c.dm.SaveCompanyEdit(row, false, folder));
        // The stored name is unchanged.
        QCOMPARE(c.kv.CompanyRecord(c.kv.CurrentCompany)->text("CoName"), was);
    }

    void newCompanyWhoseFolderCannotBeMadeSaysWhy_data()
    {
        QTest::addColumn<bool>("readOnlyParent");
        QTest::newRow("the folder it goes in is missing") << false;
        QTest::newRow("the folder it goes in cannot be written") << true;
    }
    // A new company's folder that cannot be made, because its parent is missing or read-only: the
    // error says which, and the open company is kept.
    void newCompanyWhoseFolderCannotBeMadeSaysWhy()
    {
        QFETCH(bool, readOnlyParent);
        // Folders of this computer, in either run.
        Installed c(true, TestEnv::Where::Local);
        // Only "Locked" is made below, so "Missing" stays absent.
        const QString parent = c.env.path(readOnlyParent ? "Locked" : "Missing");
        const QString folder = QDir(parent).filePath("Data2");
        // Kept for the whole test, so the parent stays read-only until the end.
        std::unique_ptr<ReadOnlyFolder> locked;
        if (readOnlyParent) {
            QVERIFY(QDir().mkpath(parent));
            locked = std::make_unique<ReadOnlyFolder>(parent);
            // Skips when this machine cannot give a read-only folder.
            if (!locked->ok())
                QSKIP(qPrintable("no read-only folder on this machine: " + locked->error()));
        }
        // Name and client count, to show below that the open company was not touched.
        const QString name = c.kv.CoName;
        const int clients = count(c.kv.KVAcctDatabase.db(), "SELECT count(*) FROM Clients");
        try {
            c.dm.CreateNewCompany(c.companyRow("Second Ltd", folder), false, {});
            QFAIL("created");
        } catch (const AppError &e) {
            // The reason, with the parent path in native separators.
            const QString why = QString(readOnlyParent ? "the folder %1 it would go in cannot be written to."
                                                       : "the folder %1 it would go in does not exist.")
                                    .arg(QDir::toNativeSeparators(parent));
            // The whole message: the company's name, the folder in native separators and the
            // reason, joined by \r\n.
            QCOMPARE(e.message(), QString("The company \"Second Ltd\" could not be created.\r\nThe folder %1 could "
                                          "not be made: %2")
                                      .arg(QDir::toNativeSeparators(folder), why));
        }
        // The company that was open stays open, whole: its name, its data,
        // and a rebuild of its tables.
        QCOMPARE(c.kv.Companies().size(), 1);
        QCOMPARE(c.kv.CurrentCompany, 1);
        QVERIFY(c.kv.CompanyIsOpen());
        QCOMPARE(c.kv.CoName, name);
        QCOMPARE(count(c.kv.KVAcctDatabase.db(), "SELECT count(*) FROM Clients"), clients);
        // A rebuild over the open company's database must run through without throwing.
        TCreateDM create(c.kv.KVAcctDatabase);
        TableMaintenance run(create, {});
        run.RunRebuild(false);
        // The folder was never made.
        QVERIFY(!QFileInfo::exists(folder));
    }

    void sameFolderIgnoresSpelling_data()
    {
        QTest::addColumn<QString>("other");
        QTest::addColumn<bool>("same");
        QTest::newRow("identical") << "Data1" << true;
        QTest::newRow("trailing separator") << "Data1/" << true;
        QTest::newRow("dot segment") << "./Data1" << true;
        QTest::newRow("symlink") << "Link1" << true;
        QTest::newRow("another folder") << "Data2" << false;
        QTest::newRow("not yet made") << "Data9" << false;
    }
    // SameFolder compares paths as folders: Data1 against its trailing-separator, dot-segment and
    // symlinked spellings is the same, against Data2 or an unmade Data9 it is not.
    void sameFolderIgnoresSpelling()
    {
        QFETCH(QString, other);
        QFETCH(bool, same);
        TestEnv env;
        // Data1 and Data2 exist; Data9 is never made.
        QDir(env.home()).mkdir("Data1");
        QDir(env.home()).mkdir("Data2");
        QVERIFY(QFile::link(env.path("Data1"), env.path("Link1")));
        // Every case compares Data1 with home + "/" + the row's path.
        QCOMPARE(TCompanyDM::SameFolder(env.path("Data1"), env.home() + "/" + other), same);
    }

    void editKeepsOrFindsTheData_data()
    {
        QTest::addColumn<QString>("newFolder");
        QTest::addColumn<bool>("keepsRows");
        QTest::newRow("same folder, trailing separator") << "Data1/" << true;
        QTest::newRow("same folder through a link") << "Link1" << true;
        QTest::newRow("folder holding that company's copy") << "Copy" << true;
        QTest::newRow("new folder") << "Fresh" << false;
    }
    // Moves a sample company to another folder: the same folder spelled otherwise, or one holding
    // its copy, keeps its clients, while a new folder gets empty tables.
    void editKeepsOrFindsTheData()
    {
        QFETCH(QString, newFolder);
        QFETCH(bool, keepsRows);
        // Folders of this computer, in either run.
        Installed c(true, TestEnv::Where::Local);
        const QString oldFolder = c.kv.DataFolderName;
        // Link1 points at the company's own folder.
        QVERIFY(QFile::link(oldFolder, c.env.path("Link1")));
        QDir().mkpath(c.env.path("Copy"));
        // SQLite's VACUUM INTO writes a copy of the open database into the data file of the Copy
        // folder.
        c.kv.KVAcctDatabase.db().exec("VACUUM INTO ?", {datafiles::companyDataFile(c.env.path("Copy"))});
        // Sample clients, to compare after the move.
        const int clients = count(c.kv.KVAcctDatabase.db(), "SELECT count(*) FROM Clients");

        Record row = *c.kv.CompanyRecord(c.kv.CurrentCompany);
        row.setValue("DataFolderName", c.env.home() + "/" + newFolder);
        row.setValue("CoName", "Renamed");
        // Saved with multi-currency on, from the folder the company was in.
        c.dm.SaveCompanyEdit(row, true, oldFolder);

        // Trimmed, since the stored name may carry padding.
        QCOMPARE(c.kv.CoName.trimmed(), QString("Renamed"));
        db::Database &d = c.kv.KVAcctDatabase.db();
        QCOMPARE(companyTables(d), 31);
        // A fresh folder gets all 31 tables but no clients.
        QCOMPARE(count(d, "SELECT count(*) FROM Clients"), keepsRows ? clients : 0);
        // The multi-currency flag saved by the edit reads back true both through the data module
        // and on kv.
        QVERIFY(c.dm.MultiCurrencyFlag(false));
        QVERIFY(c.kv.MultiCurrencyFlag);
    }

    // An edit that points the company at a file fails and leaves it where it was, open and with
    // its sample data.
    void editToAFolderThatCannotBeMadeKeepsTheCompany()
    {
        Installed c(true);
        const QString oldFolder = c.kv.DataFolderName;
        // A plain file where the folder would be made.
        QFile file(c.env.path("AFile"));
        QVERIFY(file.open(QIODevice::WriteOnly));
        file.close();
        Record row = *c.kv.CompanyRecord(c.kv.CurrentCompany);
        row.setValue("DataFolderName", c.env.path("AFile"));
        QVERIFY_THROWS_EXCEPTION(AppError, c.dm.SaveCompanyEdit(row, false, oldFolder));
        // The stored row keeps the old folder.
        QCOMPARE(c.kv.CompanyRecord(c.kv.CurrentCompany)->text("DataFolderName"), oldFolder);
        QVERIFY(c.kv.CompanyIsOpen());
        QVERIFY(count(c.kv.KVAcctDatabase.db(), "SELECT count(*) FROM Clients") > 0);
    }

    void editWritesOntoTheRowAsReadOnly_data()
    {
        QTest::addColumn<QString>("meanwhile");
        QTest::addColumn<QString>("refusal");
        QTest::newRow("left alone") << "" << "";
        QTest::newRow("changed by a writer that took no lock")
            << "UPDATE Company SET TaxRate = 9.5"
            << "Another user has changed the company information of New Company while you were working with it.\r\n"
               "Nothing was saved. Cancel, then open Edit Current Company Info. again to see it as it is now.";
        QTest::newRow("deleted by a writer that took no lock")
            << "DELETE FROM Company"
            << "Another user has deleted New Company from the list of companies while you were working with "
               "it.\r\nNothing was saved.";
    }
    // Saving writes only the fields changed since EditCompany, as long as nobody changed or
    // deleted the row meanwhile; otherwise it is refused with a message and the list stays as it
    // was.
    void editWritesOntoTheRowAsReadOnly()
    {
        QFETCH(QString, meanwhile);
        QFETCH(QString, refusal);
        Installed c;
        // Reads the row and starts the edit; EditingCompany reports it as under way.
        std::optional<Record> row = c.dm.EditCompany(1);
        QVERIFY(row);
        QVERIFY(c.dm.EditingCompany());
        // Runs the row's statement straight on the list database, with no edit lock taken.
        if (!meanwhile.isEmpty())
            c.kv.CompanyDatabase.db().exec(meanwhile);
        // The list as it stands, to show a refused save changes nothing.
        const RecordSet before = c.kv.Companies();
        row->setValue("WebAddr", "www.mine.example");
        // An empty string in a field that was NULL.
        row->setValue("Addr3", QString("")); // an empty field, as the screen gives it
        if (refusal.isEmpty()) {
            c.dm.SaveCompanyEdit(*row, false, c.kv.DataFolderName);
            const Record stored = *c.kv.CompanyRecord(1);
            QCOMPARE(stored.text("WebAddr"), QString("www.mine.example"));
            // A field left as it showed is no change: NULL stays NULL.
            QVERIFY(stored.isNull("Addr3"));
            // A finished save ends the edit.
            QVERIFY(!c.dm.EditingCompany());
            return;
        }
        try {
            c.dm.SaveCompanyEdit(*row, false, c.kv.DataFolderName);
            QFAIL("saved over another user's change");
        } catch (const OtherUserError &e) {
            QCOMPARE(e.message(), refusal);
        }
        // A refused save writes nothing.
        QCOMPARE(c.kv.Companies(), before);
    }

    // One TCompanyDM editing company 1 blocks another from deleting it; once the edit is
    // cancelled, the delete succeeds.
    void companyOpenInEditIsNotDeleted()
    {
        Installed c;
        // A second data module on the same kv, playing the other user.
        TCompanyDM editor(c.kv);
        QVERIFY(editor.EditCompany(1));
        try {
            c.dm.DeleteCompany(1, "New Company");
            QFAIL("deleted under the editor");
        } catch (const OtherUserError &e) {
            QCOMPARE(e.message(), QString("New Company is being edited by another user and cannot be deleted "
                                          "now.\r\nPlease try again later."));
        }
        QCOMPARE(c.kv.Companies().size(), 1);
        // Cancelling ends the edit, so the delete below goes through.
        editor.CancelCompanyEdit();
        c.dm.DeleteCompany(1, "New Company");
        QCOMPARE(c.kv.Companies().size(), 0);
    }

    // Deleting a company removes only its row in the list; its data stays in place.
    void deleteRemovesOnlyTheCatalogRow()
    {
        Installed c;
        // Kept from before the delete.
        const QString folder = c.kv.DataFolderName;
        c.dm.DeleteCompany(1, "New Company");
        QCOMPARE(c.kv.Companies().size(), 0);
        // On a server the folder names a schema, which must still exist.
        if (c.env.onServer())
            QVERIFY(c.kv.CompanyDatabase.db().schemaExists(folder));
        else
            QVERIFY(TCompanyDM::FolderHoldsCompany(folder));
    }
};

// Runs the tests without a GUI application.
QTEST_GUILESS_MAIN(TestCompanyDM)
#include "tst_companydm.moc"
