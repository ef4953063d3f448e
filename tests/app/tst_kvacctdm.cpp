/*
 * Tests TKVAcctDM, the data module that on construction reads the settings file and the company
 * catalog, opens one company's data folder and loads its defaults, currencies and phrases, and
 * writes its settings back when it ends. The helpers build the catalog and the data folders on
 * disk, makeCatalog making a data folder for each company it lists, and write the settings text
 * whole. Each test then constructs a fresh module and checks what it opened, the StartupError it
 * reports, or the AppError a later OpenCompany, CreateCompany or StoreProgramVersion throws. Where
 * the module must leave files alone, the files are compared byte for byte before and after.
 */
#include "ReadOnlyFolder.h"
#include "TestEnv.h"
#include "app/CreateDM.h"
#include "app/DataFiles.h"
#include "app/KVAcctDM.h"
#include "app/schema/CatalogSchema.h"
#include "platform/core/Errors.h"
#include "platform/db/Database.h"
#include "platform/print/ReportCompany.h"

#include <QtTest>

namespace {

// The company list and data folders of these tests are files made by hand
// (or settings files written whole), so every test here keeps to a program
// folder of this computer (TestEnv::Where::Local) in either run; the same
// module on a server is tested by tst_servercompany and every screen test.
QString dataFolder(const TestEnv &env, int n)
{
    // Data folder of company n under the test's home, Data3 for n = 3; the module's DataFolderName
    // is compared with this same path.
    return env.path(QStringLiteral("Data%1").arg(n));
}

// A data folder with every company table, as a new company gets it.
void makeDataFolder(const QString &folder)
{
    // The folder must exist before the data file is created inside it.
    QDir().mkpath(folder);
    // The company data file is created in the folder first, then every table in it through
    // TCreateDM.
    db::FolderDatabase fd(datafiles::companyDataFileName());
    fd.createInFolder(folder);
    // The tests rely on the rows this writes: the program's own version and one base currency with
    // ID 1 and symbol USD.
    TCreateDM(fd).CreateAllTables();
}

// Opens a company's data file directly, so a test can change rows before the module reads them.
std::unique_ptr<db::Database> companyData(const QString &folder)
{
    return db::Database::open(datafiles::companyDataFile(folder));
}

// A catalog in `folder` with (ID, name) rows whose data folders exist.
void makeCatalog(const TestEnv &env, const QList<QPair<int, QString>> &companies)
{
    // A new catalog file in the test home, with the company catalog's tables.
    auto cat = db::Database::create(datafiles::catalogFile(env.home()));
    for (const QString &s : db::createTableStatements(companyCatalogTable()))
        cat->exec(s);
    // Each row gets an address line and tax rate derived from its name, which
    // opensTheCompanyOfTheSettings reads back, and its own data folder DataN, made on disk too.
    for (const auto &[id, name] : companies) {
        Record r;
        r.setValue("ID", id);
        r.setValue("CoName", name);
        r.setValue("Addr1", name + " Street 1");
        r.setValue("DataFolderName", dataFolder(env, id));
        r.setValue("TaxRate", 6.5);
        cat->insert("Company", r);
        makeDataFolder(dataFolder(env, id));
    }
}

// Replaces the settings file whole; a failed QVERIFY here returns only from this helper, not from
// the calling test.
void writeSettings(const TestEnv &env, const QByteArray &text)
{
    QFile f(env.path("KorvelBilling.INI"));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(text);
}

// Empty when the file cannot be opened, so a missing file compares as no bytes.
QByteArray fileBytes(const QString &path)
{
    QFile f(path);
    return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
}

} // namespace

// One slot per behaviour of TKVAcctDM; the slots share no state, since each builds its own
// environment and module.
class TestKVAcctDM : public QObject
{
    Q_OBJECT
private slots:
    void opensTheCompanyOfTheSettings_data();
    void opensTheCompanyOfTheSettings();
    void noCatalogMeansFirstRun();
    void unreadableCatalogIsReportedAndKept();
    void readOnlyFoldersAreNamedInWords_data();
    void readOnlyFoldersAreNamedInWords();
    void createCompanyInAnEmptyFolder();
    void nextDataFolderSkipsExistingFolders();
    void dataVersion_data();
    void dataVersion();
    void unreadableDataIsAnErrorNotAnOldCompany();
    void dataThatIsGoneSaysWhatToDo_data();
    void dataThatIsGoneSaysWhatToDo();
    void defaultsAndBaseCurrencyOfEachCompany();
    void singleEmployeeBecomesCurrent_data();
    void singleEmployeeBecomesCurrent();
    void languageTemplateInstallsWholeOrNotAtAll();
    void storeProgramVersion();
    void settingsAndEmailSettingsWrittenAtTheEnd();
    void corruptEmailSettingsDoNotStopStartUp();
    void deleteCompanyRecordKeepsTheFolder();
    void firstRunWithSampleData();
};

void TestKVAcctDM::opensTheCompanyOfTheSettings_data()
{
    QTest::addColumn<int>("requested");
    QTest::addColumn<int>("opened");
    QTest::addColumn<QString>("name");
    // A requested ID that exists is opened as is; -1, or an ID missing from the catalog, opens the
    // company first by name, Alpha, rather than the lowest ID, Zeta.
    QTest::newRow("by id") << 3 << 3 << "mid";
    QTest::newRow("-1 first by name") << -1 << 2 << "Alpha";
    QTest::newRow("missing id first by name") << 9 << 2 << "Alpha";
}

void TestKVAcctDM::opensTheCompanyOfTheSettings()
{
    QFETCH(int, requested);
    QFETCH(int, opened);
    QFETCH(QString, name);
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "Zeta"}, {2, "Alpha"}, {3, "mid"}});
    writeSettings(env, "[General]\r\nCurrentCompany=" + QByteArray::number(requested) + "\r\n");

    // Constructing the module alone reads the settings and opens the company.
    TKVAcctDM dm;
    QCOMPARE(dm.StartupError, QString());
    QVERIFY(dm.CompanyIsOpen());
    QVERIFY(!dm.NeedsFirstRun());
    QCOMPARE(dm.CurrentCompany, opened);
    QCOMPARE(dm.OpenCompanyId, opened);
    QCOMPARE(dm.CoName, name);
    QCOMPARE(dm.Addr1, name + " Street 1");
    QCOMPARE(dm.TaxRate, 6.5);
    QCOMPARE(dm.DataFolderName, dataFolder(env, opened));
    QCOMPARE(dm.KVAcctDatabase.folder(), dataFolder(env, opened));
    // Product and data versions agree because makeDataFolder stores the program's version.
    QCOMPARE(dm.ProductVersion, QString("1.7.0"));
    QCOMPARE(dm.DataVersion, QString("1.7.0"));
    // The version text split into its three numbers.
    QCOMPARE(QList<int>({dm.DataMajor, dm.DataMinor, dm.DataRelease}), QList<int>({1, 7, 0}));
    QCOMPARE(dm.BaseCurrencyId, 1);
    QVERIFY(!dm.NoBaseCurrency);
    QCOMPARE(dm.CurrencyMem.count(), 1);
    QCOMPARE(dm.CurrencyMem.find(1)->Symbol, QString("USD"));
    QCOMPARE(dm.InvoiceFontName, QString("Arial"));
    QCOMPARE(dm.Companies().size(), 3);
    // The module registers itself as the instance when constructed.
    QCOMPARE(TKVAcctDM::instance(), &dm);
    // The company name used on reports is the opened name in capitals.
    QCOMPARE(ReportCompanyName(), name.toUpper());
}

void TestKVAcctDM::noCatalogMeansFirstRun()
{
    TestEnv env(TestEnv::Where::Local);
    {
        // Scoped, so this module is destroyed before the second environment's module is built.
        TKVAcctDM dm;
        QCOMPARE(dm.CurrentCompany, -1);
        QCOMPARE(dm.OpenCompanyId, -1);
        QVERIFY(dm.NeedsFirstRun());
        QCOMPARE(dm.StartupError, QString());
        QCOMPARE(dm.DataVersion, QString());
        // A catalog file that so far holds only the phrase templates.
        dm.InstallLanguageTemplate();
        // Opening an ID in a catalog with no company rows still leaves the first run needed.
        dm.OpenCompany(1);
        QVERIFY(dm.NeedsFirstRun());
    }
    // An empty catalog is no company either.
    TestEnv env2;
    makeCatalog(env2, {});
    // A catalog with a Company table but no rows opens no company either.
    TKVAcctDM dm;
    QCOMPARE(dm.CurrentCompany, -1);
    QVERIFY(dm.NeedsFirstRun());
}

void TestKVAcctDM::unreadableCatalogIsReportedAndKept()
{
    TestEnv env(TestEnv::Where::Local);
    const QByteArray garbage = QByteArray("this is not a company list ").repeated(200);
    QFile f(datafiles::catalogFile(env.home()));
    QVERIFY(f.open(QIODevice::WriteOnly));
    f.write(garbage);
    f.close();

    // The damage is reported in StartupError rather than thrown from the constructor.
    TKVAcctDM dm;
    QCOMPARE(dm.StartupError,
             "The list of companies could not be read from the file " + datafiles::catalogFile(env.home())
                 + ".\r\nThe file is damaged or is not a list of companies. It was left untouched.\r\n\r\n"
                   "Put back a copy of this file from your backups, then start the program again.");
    QCOMPARE(dm.CurrentCompany, -1);
    // Not first run: a catalog that exists but cannot be read must not lead to a new one made over
    // it.
    QVERIFY(!dm.NeedsFirstRun());
    // Creating and opening both refuse while the catalog cannot be read.
    QVERIFY_THROWS_EXCEPTION(AppError, dm.CreateCompany(env.home(), false));
    QVERIFY_THROWS_EXCEPTION(AppError, dm.OpenCompany(1));
    // The damaged file is unchanged, byte for byte.
    QCOMPARE(fileBytes(datafiles::catalogFile(env.home())), garbage);
}

void TestKVAcctDM::readOnlyFoldersAreNamedInWords_data()
{
    QTest::addColumn<bool>("catalog"); // else the company's data folder
    QTest::newRow("catalog folder") << true;
    QTest::newRow("data folder") << false;
}

void TestKVAcctDM::readOnlyFoldersAreNamedInWords()
{
    QFETCH(bool, catalog);
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}});
    // The catalog is read from a copy on a shelf of its own, so that the
    // program folder (settings) stays writable.
    const QString shelf = env.path("Shelf");
    QVERIFY(QDir().mkdir(shelf));
    QVERIFY(QFile::copy(datafiles::catalogFile(env.home()), datafiles::catalogFile(shelf)));
    // The folder made read-only: the shelf with the catalog copy, or company 1's data folder.
    const QString folder = catalog ? shelf : dataFolder(env, 1);
    TKVAcctDM dm;
    QVERIFY(dm.CompanyIsOpen());
    // Listed and read before the folder is made read-only, to show afterwards that no file was
    // added, removed or changed.
    const QStringList files = QDir(folder).entryList(QDir::Files | QDir::Hidden);
    const QByteArray before = fileBytes(catalog ? datafiles::catalogFile(shelf) : datafiles::companyDataFile(folder));
    // Points the module at the shelf after it opened the original, so the opens below read the
    // copy there.
    dm.CompanyFolderName = shelf;
    // The folder is read-only while this object lives; where that cannot be arranged the test is
    // skipped.
    ReadOnlyFolder readOnly(folder);
    if (!readOnly.ok())
        QSKIP(qPrintable("no read-only folder on this machine: " + readOnly.error()));

    const QString subject = catalog ? "The list of companies" : "The data of One";
    const QString expected = subject + " is in the folder " + folder
                             + ", which cannot be written to.\r\nThe folder may be on a read-only disk, or you may "
                               "not have permission to change it. Nothing in it was changed.\r\n\r\n"
                               "Copy the folder to a disk you can write to, or ask for permission to change it, "
                               "then start the program again.";
    try {
        dm.OpenCompany(1);
        QFAIL("opened a company in a folder that cannot be written");
    } catch (const AppError &e) {
        QCOMPARE(e.message(), expected);
    }
    // The failed open leaves no company open.
    QVERIFY(!dm.CompanyIsOpen());
    if (catalog) {
        // Making a company there says the same, not which table failed.
        QVERIFY_THROWS_EXCEPTION(AppError, dm.CreateCompany(shelf, false));
        // Called again only to read the message of the exception.
        try {
            dm.CreateCompany(shelf, false);
        } catch (const AppError &e) {
            QCOMPARE(e.message(), expected);
        }
    }
    // Nothing in the read-only folder was added or removed.
    QCOMPARE(QDir(folder).entryList(QDir::Files | QDir::Hidden), files);
    QCOMPARE(fileBytes(catalog ? datafiles::catalogFile(shelf) : datafiles::companyDataFile(folder)), before);
}

void TestKVAcctDM::createCompanyInAnEmptyFolder()
{
    TestEnv env(TestEnv::Where::Local);
    TKVAcctDM dm;
    const QString folder = env.path("Companies");
    // false gives a blank company row; true, further down, gives a row with sample values.
    dm.CreateCompany(folder, false);
    QCOMPARE(dm.CompanyFolderName, folder);
    QCOMPARE(dm.CurrentCompany, 1);
    QCOMPARE(dm.CoName, QString("New Company"));
    QCOMPARE(dm.DataFolderName, folder + "/Data1");
    QVERIFY(!QFileInfo::exists(dm.DataFolderName)); // made by the caller

    auto cat = db::Database::open(datafiles::catalogFile(folder));
    auto row = cat->queryOne("SELECT * FROM Company");
    QVERIFY(row);
    QCOMPARE(row->id("ID"), 1);
    QVERIFY(row->isNull("Addr3") && row->isNull("Addr4") && row->isNull("Addr5") && row->isNull("BeeperNo"));
    QCOMPARE(row->text("Addr1"), QString(""));
    // raw() is the stored money value, zero for a blank company.
    QCOMPARE(row->money("MileageRate").raw(), 0);
    QCOMPARE(row->text("TaxDescr"), QString(""));

    // The caller's step: the data folder must be made before the company opens.
    makeDataFolder(dm.DataFolderName);
    dm.OpenCompany(dm.CurrentCompany);
    QVERIFY(dm.CompanyIsOpen());
    QCOMPARE(dm.DataVersion, QString("1.7.0"));

    // A second company made in the same folder joins the list; nothing is lost.
    dm.CreateCompany(folder, true);
    QCOMPARE(dm.CurrentCompany, 2);
    QCOMPARE(dm.DataFolderName, folder + "/Data2");
    // cat, opened earlier, now counts the second row too.
    QCOMPARE(cat->scalar("SELECT count(*) FROM Company").toInt(), 2);
    auto sample = cat->queryOne("SELECT * FROM Company WHERE ID = 2");
    QCOMPARE(sample->money("MileageRate").raw(), 3000);
    // Phone and fax are compared with each other, so the check holds whatever the sample numbers
    // are.
    QVERIFY(!sample->text("CoName").isEmpty() && sample->text("PhoneNo") == sample->text("FaxNo"));
}

void TestKVAcctDM::nextDataFolderSkipsExistingFolders()
{
    TestEnv env(TestEnv::Where::Local);
    TKVAcctDM dm;
    // With no catalog there is no company to count from, so the first folder is Data1.
    QCOMPARE(dm.NextDataFolder(), env.home() + "/Data1");
    makeCatalog(env, {{1, "Zeta"}, {2, "Alpha"}});
    // Zeta is last by name: 1 + 1 = 2, and Data2 exists (as does Data1).
    QCOMPARE(dm.NextDataFolder(), env.home() + "/Data3");
    QDir().mkdir(env.path("Data3"));
    QDir().mkdir(env.path("Data5"));
    // Data3 now exists, so Data4 is next; Data5 does not matter, since the first free number is
    // taken.
    QCOMPARE(dm.NextDataFolder(), env.home() + "/Data4");
}

void TestKVAcctDM::dataVersion_data()
{
    QTest::addColumn<QString>("stored"); // "-" for a table without a row
    QTest::addColumn<QString>("text");
    QTest::addColumn<QList<int>>("numbers");
    // caches tells whether the currency and phrase caches get loaded: yes for 1.1 and later,
    // compared number by number so that 1.0.10 is older than 1.1, and no when the version is
    // unknown.
    QTest::addColumn<bool>("caches");
    // Three parts are kept as typed; a missing part counts as 0, so "1.1" gives 1, 1, 0 and "2"
    // gives 2, 0, 0.
    QTest::newRow("1.0.10") << "1.0.10" << "1.0.10" << QList<int>{1, 0, 10} << false;
    QTest::newRow("1.1") << "1.1" << "1.1" << QList<int>{1, 1, 0} << true;
    QTest::newRow("1.10.0") << "1.10.0" << "1.10.0" << QList<int>{1, 10, 0} << true;
    QTest::newRow("2") << "2" << "2" << QList<int>{2, 0, 0} << true;
    QTest::newRow("empty table") << "-" << "" << QList<int>{0, 0, 0} << false;
}

void TestKVAcctDM::dataVersion()
{
    QFETCH(QString, stored);
    QFETCH(QString, text);
    QFETCH(QList<int>, numbers);
    QFETCH(bool, caches);
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}});
    {
        // Scoped, so this connection closes before the module opens the same file.
        auto d = companyData(dataFolder(env, 1));
        if (stored == "-")
            d->exec("DELETE FROM Version");
        else
            d->exec("UPDATE Version SET VersionNo = ?", {stored});
        // One phrase with label 20, so a loaded phrase cache can be checked by that label.
        d->exec("INSERT INTO Language (LanguageId, Language, LabelId, Caption) VALUES (1, 'English', 20, 'Total Due:')");
    }
    TKVAcctDM dm;
    QVERIFY(dm.CompanyIsOpen());
    QCOMPARE(dm.DataVersion, text);
    QCOMPARE(QList<int>({dm.DataMajor, dm.DataMinor, dm.DataRelease}), numbers);
    // Both caches are filled, or both left empty, by the same version test.
    QCOMPARE(!dm.CurrencyMem.isEmpty(), caches);
    QCOMPARE(!dm.LanguageMem.isEmpty(), caches);
    if (caches)
        QCOMPARE(dm.LanguageMem.find(20)->Caption, QString("Total Due:"));
}

void TestKVAcctDM::unreadableDataIsAnErrorNotAnOldCompany()
{
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}, {2, "Two"}});
    // Company 2's data loses its Version table, and company 1's data folder is removed entirely.
    companyData(dataFolder(env, 2))->exec("DROP TABLE Version");
    QDir(dataFolder(env, 1)).removeRecursively();

    writeSettings(env, "[General]\r\nCurrentCompany=1\r\n");
    {
        TKVAcctDM dm;
        // The start names the company whose data is missing.
        QVERIFY(dm.StartupError.contains("One"));
        QVERIFY(!dm.CompanyIsOpen());
        QVERIFY(!dm.NeedsFirstRun());
        QCOMPARE(dm.CurrentCompany, 1); // kept for the next start

        // Company 2 fails for the missing table, and the reason is kept for LastOpenError.
        QVERIFY_THROWS_EXCEPTION(AppError, dm.OpenCompany(2));
        QVERIFY(!dm.CompanyIsOpen());
        QVERIFY(dm.LastOpenError().contains("Version"));
        // Empty, since no company data was read.
        QCOMPARE(dm.DataVersion, QString());
    }
    QVERIFY(!QFileInfo::exists(dataFolder(env, 1))); // never created behind the user's back
}

void TestKVAcctDM::dataThatIsGoneSaysWhatToDo_data()
{
    QTest::addColumn<bool>("folderGone"); // else only its data file
    QTest::newRow("the folder") << true;
    QTest::newRow("the data file") << false;
}

// The list names a data folder that is gone (a disk not connected, a
// folder moved) or a folder whose data file is gone: the start and a switch
// to it say so with what to do, nothing is made in its place, and a
// switch keeps the company open before.
void TestKVAcctDM::dataThatIsGoneSaysWhatToDo()
{
    QFETCH(bool, folderGone);
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}, {2, "Two"}});
    const QString file = datafiles::companyDataFile(dataFolder(env, 2));
    // The path in the message uses the platform's native separators.
    const QString gone = QDir::toNativeSeparators(folderGone ? dataFolder(env, 2) : file);
    if (folderGone)
        QVERIFY(QDir(dataFolder(env, 2)).removeRecursively());
    else
        QVERIFY(QFile::remove(file));
    const QString expected =
        folderGone ? "The data of Two could not be found: the folder " + gone
                         + " does not exist.\r\n\r\nIf it is on a disk that is not connected now (a USB disk, a "
                           "network drive), connect it; if the folder was moved or renamed, put it back where it was. "
                           "Then open the company again (File > Select a Company)."
                   : "The data of Two could not be found: the file " + gone
                         + " is not there.\r\n\r\nPut back a copy of this file from the company's Backup folder or "
                           "from your own backups, then open the company again.";

    // Company 1 opens at the start; a switch to company 2 is then tried.
    writeSettings(env, "[General]\r\nCurrentCompany=1\r\n");
    {
        TKVAcctDM dm;
        QVERIFY(dm.CompanyIsOpen());
        try {
            dm.OpenCompany(2);
            QFAIL("opened a company whose data is gone");
        } catch (const AppError &e) {
            QCOMPARE(e.message(), expected);
        }
        // The company open before the failed switch stays open.
        QVERIFY(dm.CompanyIsOpen());
        QCOMPARE(dm.CoName, QString("One"));
    }
    // This start asks for company 2 directly, and the same message becomes StartupError.
    writeSettings(env, "[General]\r\nCurrentCompany=2\r\n");
    {
        TKVAcctDM dm;
        QVERIFY(!dm.CompanyIsOpen());
        QVERIFY(!dm.NeedsFirstRun());
        QCOMPARE(dm.StartupError, expected);
    }
    // Neither the folder nor the file was made again.
    QCOMPARE(QFileInfo::exists(folderGone ? dataFolder(env, 2) : file), false);
}

void TestKVAcctDM::defaultsAndBaseCurrencyOfEachCompany()
{
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}, {2, "Two"}});
    {
        auto d = companyData(dataFolder(env, 1));
        // Company 1 gets every flag set and a second currency, Euro, as the base with USD's base
        // flag cleared; company 2 loses its Defaults row and has no base currency at all.
        d->exec("UPDATE Defaults SET MultiCurrencyFlag = 1, InvoiceType = 2, TrackStartStopTimes = 1, "
                "ShowStartStopTimesOnInvoice = 1, InvoiceFontName = 'Verdana'");
        d->exec("INSERT INTO Currency (Descr, Symbol, ExchangeRate, BaseCurrencyFlag, CurrencySymbol) "
                "VALUES ('Euro', 'EUR', 1.1, 1, '€%')");
        d->exec("UPDATE Currency SET BaseCurrencyFlag = 0 WHERE ID = 1");
        auto d2 = companyData(dataFolder(env, 2));
        d2->exec("DELETE FROM Defaults");
        d2->exec("UPDATE Currency SET BaseCurrencyFlag = 0");
    }
    writeSettings(env, "[General]\r\nCurrentCompany=1\r\n");
    TKVAcctDM dm;
    QVERIFY(dm.MultiCurrencyFlag && dm.TrackStartStopTimes && dm.ShowStartStopTimesOnInvoice);
    QCOMPARE(dm.InvoiceType, 2);
    QCOMPARE(dm.InvoiceFontName, QString("Verdana"));
    // The new currency got ID 2, after USD's 1.
    QCOMPARE(dm.BaseCurrencyId, 2);
    QCOMPARE(dm.BaseCurrencySymbol, QString("€%"));
    QVERIFY(dm.CurrencyMem.Locate(2));
    QCOMPARE(dm.CurrencyMem.current()->Descr, QString("Euro"));
    // Locate returns false for an ID that is not in the cache.
    QVERIFY(!dm.CurrencyMem.Locate(7));
    QCOMPARE(dm.CurrencyMem.current()->Id, 2); // a failed search stays put

    dm.OpenCompany(2);
    // Without a Defaults row the flags are off, the invoice type is 0 and the font is Arial.
    QVERIFY(!dm.MultiCurrencyFlag && !dm.TrackStartStopTimes && !dm.ShowStartStopTimesOnInvoice);
    QCOMPARE(dm.InvoiceType, 0);
    QCOMPARE(dm.InvoiceFontName, QString("Arial"));
    // With no currency flagged as base, the base ID falls back to 1 with an empty symbol and
    // NoBaseCurrency set.
    QCOMPARE(dm.BaseCurrencyId, 1);
    QCOMPARE(dm.BaseCurrencySymbol, QString());
    QVERIFY(dm.NoBaseCurrency);
    QCOMPARE(dm.CurrencyMem.count(), 1);
    QCOMPARE(dm.CoName, QString("Two"));

    // A Defaults row whose font name is empty still gives Arial once read again.
    companyData(dataFolder(env, 2))->exec("INSERT INTO Defaults (InvoiceFontName) VALUES ('')");
    dm.ReadDefaults();
    QCOMPARE(dm.InvoiceFontName, QString("Arial"));
}

void TestKVAcctDM::singleEmployeeBecomesCurrent_data()
{
    QTest::addColumn<int>("employees");
    QTest::addColumn<int>("current");
    // Exactly one employee becomes current, ID 1, over the settings' 7; with two employees or
    // none, the settings' ID stays.
    QTest::newRow("one") << 1 << 1;
    QTest::newRow("two") << 2 << 7;
    QTest::newRow("none") << 0 << 7;
}

void TestKVAcctDM::singleEmployeeBecomesCurrent()
{
    QFETCH(int, employees);
    QFETCH(int, current);
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}});
    {
        auto d = companyData(dataFolder(env, 1));
        for (int i = 0; i < employees; ++i)
            d->exec("INSERT INTO Employee (EmpName) VALUES (?)", {QString("Emp %1").arg(i)});
    }
    writeSettings(env, "[General]\r\nCurrentEmpId=7\r\n");
    TKVAcctDM dm;
    QCOMPARE(dm.CurrentEmpId, current);
}

void TestKVAcctDM::languageTemplateInstallsWholeOrNotAtAll()
{
    TestEnv env(TestEnv::Where::Local);
    TKVAcctDM dm;
    dm.InstallLanguageTemplate();
    auto cat = db::Database::open(datafiles::catalogFile(env.home()));
    // Labels 1 to 21 and 23 in each of the seven languages.
    QCOMPARE(cat->scalar("SELECT count(*) FROM LanTempl").toInt(), 7 * 22);
    // Language 4, as a sample, holds 22 distinct labels.
    QCOMPARE(cat->scalar("SELECT count(DISTINCT LabelId) FROM LanTempl WHERE LanguageId = 4").toInt(), 22);
    QCOMPARE(cat->scalar("SELECT Caption FROM LanTempl WHERE LanguageId = 1 AND LabelId = 23").toString(),
             QString("Non Hourly Item"));
    QCOMPARE(cat->scalar("SELECT Caption FROM LanTempl WHERE LanguageId = 2 AND LabelId = 1").toString(),
             QString("FACTURE"));
    QCOMPARE(cat->scalar("SELECT Caption FROM LanTempl WHERE LanguageId = 3 AND LabelId = 20").toString(),
             QString("Fälliger Betrag:"));
    QCOMPARE(cat->scalar("SELECT Label FROM LanTempl WHERE LanguageId = 7 AND LabelId = 21").toString(),
             QString("TaxableItemLbl"));
    // No caption is longer than 32 characters.
    QCOMPARE(cat->scalar("SELECT max(length(Caption)) <= 32 FROM LanTempl").toInt(), 1);

    // A template the user edited, on a file that cannot grow: the install
    // fails and the edited template is still there.
    dm.CreateLanTemplTable();
    cat->exec("INSERT INTO LanTempl (LanguageId, Language, LabelId, Caption) VALUES (1, 'English', 1, 'BILL')");
    // The log is folded into the main file and the file compacted, so page_count gives its real
    // size.
    cat->exec("PRAGMA wal_checkpoint(TRUNCATE)");
    dm.CompanyDatabase.db().exec("VACUUM");
    const int pages = dm.CompanyDatabase.db().scalar("PRAGMA page_count").toInt();
    // Capping the page count at the current size leaves the file no room to grow, so inserting the
    // template must fail.
    dm.CompanyDatabase.db().exec(QString("PRAGMA max_page_count = %1").arg(pages));
    // The install fails as a whole, leaving the single edited row and no part of the template.
    QVERIFY_THROWS_EXCEPTION(AppError, dm.InstallLanguageTemplate());
    QCOMPARE(cat->scalar("SELECT group_concat(Caption) FROM LanTempl").toString(), QString("BILL"));
}

void TestKVAcctDM::storeProgramVersion()
{
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}});
    // An older version in the data, which the module reports as read.
    companyData(dataFolder(env, 1))->exec("UPDATE Version SET VersionNo = '1.6.2'");
    TKVAcctDM dm;
    QCOMPARE(dm.DataVersion, QString("1.6.2"));
    // Writes the program's version over it and updates DataVersion and its numbers.
    dm.StoreProgramVersion();
    QCOMPARE(dm.DataVersion, QString("1.7.0"));
    QCOMPARE(dm.DataMinor, 7);
    auto d = companyData(dataFolder(env, 1));
    QCOMPARE(d->scalar("SELECT group_concat(VersionNo) FROM Version").toString(), QString("1.7.0"));
    d->exec("DELETE FROM Version");
    // With the table emptied, the version is inserted as its one row.
    dm.StoreProgramVersion();
    QCOMPARE(d->scalar("SELECT group_concat(VersionNo) FROM Version").toString(), QString("1.7.0"));
    d->exec("DROP TABLE Version");
    // With no table at all it throws AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, dm.StoreProgramVersion());
}

void TestKVAcctDM::settingsAndEmailSettingsWrittenAtTheEnd()
{
    TestEnv env(TestEnv::Where::Local);
    {
        // Values set on this module are written when it is destroyed at the end of the block.
        TKVAcctDM dm;
        // 25 when no e-mail settings were saved yet.
        QCOMPARE(dm.SmtpSettings.Port, 25);
        dm.CurrentCompany = 5;
        dm.MainFormSettings.Width = 1000;
        dm.SmtpSettings.ServerAddr = "smtp.example.org";
    }
    ini::IniFile f;
    QVERIFY(f.load(env.path("KorvelBilling.INI")));
    QCOMPARE(f.readInteger("General", "CurrentCompany", 0), 5);
    QCOMPARE(f.readInteger("MainForm", "Width", 0), 1000);
    TSmtpSettings s;
    // Load returns an empty text when it reads the file without a problem.
    QCOMPARE(s.Load(env.home(), KVAcctSettings::defaultSmtpScrambleKey()), QString());
    QCOMPARE(s.ServerAddr, QString("smtp.example.org"));

    // A settings file that cannot be written is reported, and the e-mail
    // settings are then left as they were.
    TKVAcctDM dm;
    dm.SmtpSettings.ServerAddr = "other";
    // Folders take the place of the settings file and of its .tmp name, so the write fails whether
    // it writes the file directly or through the temporary name.
    QDir().mkdir(env.path("KorvelBilling.INI.tmp"));
    QFile::remove(env.path("KorvelBilling.INI"));
    QDir().mkdir(env.path("KorvelBilling.INI"));
    // Called directly, so the AppError it throws can be caught here.
    QVERIFY_THROWS_EXCEPTION(AppError, dm.DataModuleDestroy());
    s.Load(env.home(), KVAcctSettings::defaultSmtpScrambleKey());
    QCOMPARE(s.ServerAddr, QString("smtp.example.org"));
}

void TestKVAcctDM::corruptEmailSettingsDoNotStopStartUp()
{
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}});
    writeSettings(env, "[General]\r\nCurrentCompany=1\r\n");
    // A header whose mark is not the record mark.
    const QByteArray corrupt = QByteArray(80, '\x55') + QByteArray("data");
    {
        QFile f(env.path("SMTP.INI"));
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(corrupt);
    }
    {
        TKVAcctDM dm;
        QVERIFY(dm.CompanyIsOpen());
        QCOMPARE(dm.CoName, QString("One"));
        // The damaged file gives a warning, not a start-up error, and the defaults apply: type 2
        // and port 25.
        QVERIFY(dm.SmtpSettings.loadWarning().contains("Invalid file format."));
        QCOMPARE(dm.SmtpSettings.EMailType, 2);
        QCOMPARE(dm.SmtpSettings.Port, 25);
    }
    // The damaged file is not rewritten.
    QCOMPARE(fileBytes(env.path("SMTP.INI")), corrupt);
    // The settings file is still written at the end.
    QVERIFY(QFileInfo::exists(env.path("KorvelBilling.INI")));
}

void TestKVAcctDM::deleteCompanyRecordKeepsTheFolder()
{
    TestEnv env(TestEnv::Where::Local);
    makeCatalog(env, {{1, "One"}, {2, "Two"}});
    TKVAcctDM dm;
    dm.DeleteCompanyRecord(2, "Two");
    // An ID not in the catalog is ignored without an error.
    dm.DeleteCompanyRecord(9, "None");
    QCOMPARE(dm.Companies().size(), 1);
    // Only the catalog row goes; the data file stays.
    QVERIFY(QFileInfo::exists(datafiles::companyDataFile(dataFolder(env, 2))));
}

void TestKVAcctDM::firstRunWithSampleData()
{
    TestEnv env(TestEnv::Where::Local);
    {
        TKVAcctDM dm;
        QVERIFY(dm.NeedsFirstRun());
        // With sample values; the data folder, tables and sample rows are made after it by
        // TCreateDM, as the caller's steps.
        dm.CreateCompany(dm.CompanyFolderName, true);
        TCreateDM create(dm.KVAcctDatabase);
        create.CreateDataFolder(dm.DataFolderName);
        create.CreateAllTables();
        create.LoadSampleData();
        dm.OpenCompany(dm.CurrentCompany);
        QVERIFY(dm.CompanyIsOpen());
        QCOMPARE(dm.DataVersion, dm.ProductVersion);
    }
    // The next start opens it; with two employees the settings' one stays.
    TKVAcctDM dm;
    QCOMPARE(dm.StartupError, QString());
    QVERIFY(dm.CompanyIsOpen());
    QCOMPARE(dm.CurrentCompany, 1);
    QCOMPARE(dm.CurrentEmpId, -1);
    QCOMPARE(dm.DataFolderName, env.home() + "/Data1");
    // Reopened at the next start with the one currency the new data holds.
    QCOMPARE(dm.CurrencyMem.count(), 1);
}

QTEST_GUILESS_MAIN(TestKVAcctDM)
#include "tst_kvacctdm.moc"
