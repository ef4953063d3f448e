/*
 * Tests how KVAcctSettings loads and saves the program's INI file in the program folder. Each test
 * makes a fresh TestEnv and often writes a KorvelBilling.INI or legacy Tarvex.INI into its home.
 * It then calls LoadSettings with a fixed today and checks the public fields, and often calls
 * SaveSettings and reads the raw bytes back. The tests pin down two sets of defaults (no file at
 * all versus a file without the key), Yes/No flags derived from their texts, date keys stored as
 * day numbers, and unknown sections and keys surviving a save.
 */
#include "TestEnv.h"
#include "app/KVAcctSettings.h"
#include "platform/core/Errors.h"
#include "platform/core/ProgramFolder.h"

#include <QtTest>

// Each private slot is one test; a slot ending in _data feeds rows to the slot of the same name,
// which runs once per row.
class TestSettings : public QObject
{
    Q_OBJECT
private slots:
    void programFolderFollowsKorvelHome();
    void noFileGivesFirstRunValues();
    void keysMissingGiveTheirDefaults();
    void yesNoTextIsKeptAsRead_data();
    void yesNoTextIsKeptAsRead();
    void negativeFromDates();
    void expensesFromDateBelowZero_data();
    void expensesFromDateBelowZero();
    void legacyFileIsReadButNeverWritten();
    void everyKeyRoundTrips();
    void unwritableFolderIsReported();

private:
    // QVERIFY here can only return from this helper; a failed open is still recorded against the
    // calling test, which goes on with no file written.
    static void writeFile(const QString &path, const QByteArray &bytes)
    {
        QFile f(path);
        QVERIFY(f.open(QIODevice::WriteOnly));
        f.write(bytes);
    }
    // An absent or unreadable file gives empty bytes, so the comparisons that use it fail instead
    // of aborting the run.
    static QByteArray readFile(const QString &path)
    {
        QFile f(path);
        return f.open(QIODevice::ReadOnly) ? f.readAll() : QByteArray();
    }
    // Day numbers count from 1899-12-30 as day 0, as the Expenses rows show: 39509 loads as
    // 2008-03-02, one day past this one.
    const QDate today{2008, 3, 1}; // day number 39508
};

void TestSettings::programFolderFollowsKorvelHome()
{
    TestEnv env;
    // Under the TestEnv the program folder is the env's home; once KORVEL_HOME names another path,
    // that path is returned and, as the isDir check shows, the folder gets created though it did
    // not exist before.
    QCOMPARE(korvel::programFolder(), QDir(env.home()).absolutePath());
    qputenv("KORVEL_HOME", env.path("sub/folder").toLocal8Bit());
    QCOMPARE(korvel::programFolder(), env.path("sub/folder"));
    QVERIFY(QFileInfo(env.path("sub/folder")).isDir());
}

void TestSettings::noFileGivesFirstRunValues()
{
    TestEnv env;
    KVAcctSettings s;
    s.LoadSettings(env.home(), today);
    // An empty path means no file was found, so the first-run values below are in force; they
    // differ from the key-missing defaults that keysMissingGiveTheirDefaults checks.
    QCOMPARE(s.settingsReadFrom(), QString());
    QCOMPARE(s.CurrentEmpId, -1);
    QCOMPARE(s.CurrentCompany, 1);
    QCOMPARE(s.CompanyFolderName, env.home());
    QCOMPARE(s.DefaultView, 1);
    QCOMPARE(s.MainFormSettings.Top, 2);
    QCOMPARE(s.MainFormSettings.Left, 2);
    QCOMPARE(s.MainFormSettings.Height, 534);
    QCOMPARE(s.MainFormSettings.Width, 782);
    QVERIFY(s.GettingStarted && !s.OutlookBar && s.Hints && !s.LogoShrink && !s.DefaultEmpId && s.DateMask);
    QVERIFY(!s.EnterAsTab);
    QVERIFY(s.TimeLogSettings.ShowTaskInfo && s.TimeLogSettings.ShowDescr);
    QCOMPARE(s.ExpensesSettings.FromDate, today);
    QCOMPARE(s.InvoicesSettings.ThruDate, today);
    QCOMPARE(s.SmtpScrambleKey, KVAcctSettings::defaultSmtpScrambleKey());

    // Written in the order the keys are listed, Yes/No from their texts.
    s.SaveSettings(env.home());
    // Every line ends in CRLF and dates are written as day numbers, so 2008-03-01 appears as
    // 39508. The filter sections write booleans as 0 or 1, while the General and Preferences flags
    // are written as Yes or No.
    const QByteArray expected =
        "[General]\r\nCurrentEmpId=-1\r\nCurrentCompany=1\r\nCompanyFolderName=" + env.home().toUtf8() +
        "\r\nGettingStarted=Yes\r\nOutlookBar=No\r\nHints=Yes\r\nLogoShrink=No\r\nDefaultView=1\r\n"
        "[Preferences]\r\nDefaultEmpId=No\r\nDateMask=Yes\r\n"
        "[MainForm]\r\nWindowState=0\r\nTop=2\r\nLeft=2\r\nHeight=534\r\nWidth=782\r\n"
        "[TimeLog]\r\nFromDate=39508\r\nThruDate=39508\r\nEmpId=0\r\nCltId=0\r\nJobId=0\r\nSortBy=0\r\n"
        "BilledOnly=0\r\nUnbilledOnly=0\r\nIgnoreDates=0\r\nShowTaskInfo=1\r\nShowDescr=1\r\n"
        "[Expenses]\r\nFromDate=39508\r\nThruDate=39508\r\nEmpId=0\r\nCltId=0\r\nJobId=0\r\nSortBy=0\r\n"
        "BilledOnly=0\r\nUnbilledOnly=0\r\nIgnoreDates=0\r\n"
        "[VenExpenses]\r\nFromDate=39508\r\nThruDate=39508\r\nVenId=0\r\nCltId=0\r\nJobId=0\r\nSortBy=0\r\n"
        "BilledOnly=0\r\nUnbilledOnly=0\r\nIgnoreDates=0\r\n"
        "[Invoices]\r\nFromDate=39508\r\nThruDate=39508\r\nSortBy=0\r\n";
    QCOMPARE(readFile(env.path("KorvelBilling.INI")), expected);
}

void TestSettings::keysMissingGiveTheirDefaults()
{
    TestEnv env;
    // The file exists but lacks every key the settings use, so each field takes its key-missing
    // default rather than its first-run value. GettingStarted, OutlookBar and DefaultEmpId come
    // out opposite to the no-file case, and the window geometry reads -1000 and -1.
    writeFile(env.path("KorvelBilling.INI"), "[Other]\r\nX=1\r\n");
    KVAcctSettings s;
    s.LoadSettings(env.home(), today);
    QCOMPARE(s.CurrentEmpId, -1);
    QCOMPARE(s.CurrentCompany, 1);
    QCOMPARE(s.CompanyFolderName, env.home());
    QCOMPARE(s.GettingStartedText, QString("No"));
    QCOMPARE(s.OutlookBarText, QString("Yes"));
    QCOMPARE(s.HintsText, QString("Yes"));
    QCOMPARE(s.LogoShrinkText, QString("No"));
    QCOMPARE(s.DefaultEmpIdText, QString("Yes"));
    QCOMPARE(s.DateMaskText, QString("Yes"));
    QVERIFY(!s.GettingStarted && s.OutlookBar && s.Hints && !s.LogoShrink && s.DefaultEmpId && s.DateMask);
    QCOMPARE(s.DefaultView, 1);
    QCOMPARE(s.MainFormSettings.WindowState, 0);
    QCOMPARE(s.MainFormSettings.Top, -1000);
    QCOMPARE(s.MainFormSettings.Left, -1000);
    QCOMPARE(s.MainFormSettings.Height, -1);
    QCOMPARE(s.MainFormSettings.Width, -1);
    QCOMPARE(s.TimeLogSettings.FromDate, today);
    QVERIFY(s.TimeLogSettings.ShowTaskInfo && s.TimeLogSettings.ShowDescr);
    QVERIFY(!s.TimeLogSettings.BilledOnly && !s.ExpensesSettings.IgnoreDates);
    QCOMPARE(s.VenExpensesSettings.FromDate, today);
    QCOMPARE(s.InvoicesSettings.SortBy, 0);

    s.SaveSettings(env.home());
    // The unknown section is kept and written first, with the known sections appended after it.
    QVERIFY(readFile(env.path("KorvelBilling.INI")).startsWith("[Other]\r\nX=1\r\n[General]\r\n"));
}

void TestSettings::yesNoTextIsKeptAsRead_data()
{
    QTest::addColumn<QByteArray>("text");
    QTest::addColumn<bool>("on");
    QTest::newRow("YES") << QByteArray("YES") << true;
    QTest::newRow("yes") << QByteArray("yes") << true;
    // Only a case-insensitive yes turns the flag on; 1, true and Y all read as off, yet their text
    // is kept.
    QTest::newRow("1") << QByteArray("1") << false;
    QTest::newRow("true") << QByteArray("true") << false;
    QTest::newRow("Y") << QByteArray("Y") << false;
}

void TestSettings::yesNoTextIsKeptAsRead()
{
    QFETCH(QByteArray, text);
    QFETCH(bool, on);
    TestEnv env;
    writeFile(env.path("KorvelBilling.INI"), "[General]\r\nLogoShrink=" + text + "\r\n");
    KVAcctSettings s;
    s.LoadSettings(env.home(), today);
    QCOMPARE(s.LogoShrink, on);
    s.LogoShrink = !on; // a flag changed without its text does not last
    s.SaveSettings(env.home());
    // The saved key repeats the text as it was read, because the save writes the text field and
    // not the flag.
    QVERIFY(readFile(env.path("KorvelBilling.INI")).contains("\r\nLogoShrink=" + text + "\r\n"));
}

void TestSettings::negativeFromDates()
{
    TestEnv env;
    writeFile(env.path("KorvelBilling.INI"),
              "[TimeLog]\r\nFromDate=-5\r\nThruDate=40000\r\n[Expenses]\r\nFromDate=-5\r\n[Invoices]\r\nFromDate=junk\r\n");
    KVAcctSettings s;
    s.LoadSettings(env.home(), today);
    // -5 is five days before day 0 (1899-12-30), so the time-log From date accepts a negative
    // number, unlike the Expenses From date checked next.
    QCOMPARE(s.TimeLogSettings.FromDate, QDate(1899, 12, 25));
    // The stored 40000 is ignored: this Thru date loads as today, and the save writes today's
    // number 39508 back in its place.
    QCOMPARE(s.TimeLogSettings.ThruDate, today);
    // An Expenses From date below zero and an Invoices From date that is not a number both fall
    // back to today.
    QCOMPARE(s.ExpensesSettings.FromDate, today);
    QCOMPARE(s.InvoicesSettings.FromDate, today);
    s.SaveSettings(env.home());
    // The time-log From date is written back as the same -5 it was read as.
    QVERIFY(readFile(env.path("KorvelBilling.INI")).startsWith("[TimeLog]\r\nFromDate=-5\r\nThruDate=39508\r\n"));
}

void TestSettings::expensesFromDateBelowZero_data()
{
    QTest::addColumn<QByteArray>("stored");
    QTest::addColumn<QDate>("expected"); // invalid: today
    QTest::newRow("whole days below") << QByteArray("-5") << QDate();
    // A fraction below zero counts as below zero too, so -0.5 also gives today.
    QTest::newRow("part of a day below") << QByteArray("-0.5") << QDate();
    // Zero is the earliest accepted day, 1899-12-30.
    QTest::newRow("zero") << QByteArray("0") << QDate(1899, 12, 30);
    QTest::newRow("a date") << QByteArray("39509") << QDate(2008, 3, 2);
    QTest::newRow("not a number") << QByteArray("junk") << QDate();
}

void TestSettings::expensesFromDateBelowZero()
{
    QFETCH(QByteArray, stored);
    QFETCH(QDate, expected);
    TestEnv env;
    writeFile(env.path("KorvelBilling.INI"), "[Expenses]\r\nFromDate=" + stored + "\r\n");
    KVAcctSettings s;
    s.LoadSettings(env.home(), today);
    QCOMPARE(s.ExpensesSettings.FromDate, expected.isValid() ? expected : today);
}

void TestSettings::legacyFileIsReadButNeverWritten()
{
    TestEnv env;
    const QByteArray legacy = "[General]\r\nCurrentCompany=4\r\nMyOwnKey=kept\r\n[Addin]\r\nA=b\r\n";
    writeFile(env.path("Tarvex.INI"), legacy);
    KVAcctSettings s;
    s.LoadSettings(env.home(), today);
    // With no KorvelBilling.INI present, the legacy Tarvex.INI in the same folder is read and its
    // path reported.
    QCOMPARE(s.settingsReadFrom(), env.path("Tarvex.INI"));
    QCOMPARE(s.CurrentCompany, 4);
    QCOMPARE(s.GettingStartedText, QString("No")); // a file was there: key-missing defaults
    s.SaveSettings(env.home());

    // The save leaves the legacy file byte for byte as it was and writes KorvelBilling.INI
    // instead. It carries over keys and sections the settings do not know, such as MyOwnKey and
    // [Addin].
    QCOMPARE(readFile(env.path("Tarvex.INI")), legacy);
    ini::IniFile written;
    QVERIFY(written.load(env.path("KorvelBilling.INI")));
    QCOMPARE(written.readInteger("General", "CurrentCompany", 0), 4);
    QCOMPARE(written.readString("General", "MyOwnKey"), QString("kept"));
    QCOMPARE(written.readString("Addin", "A"), QString("b"));

    // Once the new file exists the old one is no longer read.
    writeFile(env.path("Tarvex.INI"), "[General]\r\nCurrentCompany=9\r\n");
    s.LoadSettings(env.home(), today);
    QCOMPARE(s.CurrentCompany, 4);
}

void TestSettings::everyKeyRoundTrips()
{
    TestEnv env;
    KVAcctSettings a;
    a.LoadSettings(env.home(), today);
    a.CurrentEmpId = 3;
    a.CurrentCompany = 7;
    a.CompanyFolderName = env.path("companies");
    a.GettingStartedText = "No";
    a.OutlookBarText = "Yes";
    a.HintsText = "no";
    // Texts keep their own case: "no" reads back as off and "YES" as on, as the flag check below
    // shows.
    a.LogoShrinkText = "YES";
    a.DefaultView = 5;
    a.DefaultEmpIdText = "Yes";
    a.DateMaskText = "No";
    // Brace order is WindowState, Top, Left, Height, Width, per the checks below; a negative Top
    // such as -20 survives the round trip.
    a.MainFormSettings = {2, -20, 30, 600, 900};
    a.TimeLogSettings = {QDate(2008, 1, 2), QDate(2008, 2, 3), 1, 2, 3, 4, true, true, true, false, false};
    a.ExpensesSettings = {QDate(2007, 5, 6), QDate(2009, 1, 1), 5, 6, 7, 8, true, false, true};
    a.VenExpensesSettings = {QDate(2006, 7, 8), QDate(2009, 1, 1), 9, 10, 11, 12, false, true, true};
    a.InvoicesSettings = {QDate(2005, 9, 10), QDate(2009, 1, 1), 13};
    a.SaveSettings(env.home());

    KVAcctSettings b;
    b.LoadSettings(env.home(), today);
    QCOMPARE(b.CurrentEmpId, 3);
    QCOMPARE(b.CurrentCompany, 7);
    QCOMPARE(b.CompanyFolderName, env.path("companies"));
    QCOMPARE(b.GettingStartedText, QString("No"));
    QCOMPARE(b.OutlookBarText, QString("Yes"));
    QCOMPARE(b.HintsText, QString("no"));
    QCOMPARE(b.LogoShrinkText, QString("YES"));
    QVERIFY(!b.GettingStarted && b.OutlookBar && !b.Hints && b.LogoShrink && b.DefaultEmpId && !b.DateMask);
    QCOMPARE(b.DefaultView, 5);
    QCOMPARE(b.DefaultEmpIdText, QString("Yes"));
    QCOMPARE(b.DateMaskText, QString("No"));
    QCOMPARE(b.MainFormSettings.WindowState, 2);
    QCOMPARE(b.MainFormSettings.Top, -20);
    QCOMPARE(b.MainFormSettings.Left, 30);
    QCOMPARE(b.MainFormSettings.Height, 600);
    QCOMPARE(b.MainFormSettings.Width, 900);

    const TTimeLogSettings &t = b.TimeLogSettings;
    QCOMPARE(t.FromDate, QDate(2008, 1, 2));
    // The Thru dates set above (2008-02-03 and 2009-01-01) do not survive; each Thru date checked
    // here reloads as today.
    QCOMPARE(t.ThruDate, today);
    QCOMPARE(QList<int>({t.EmpId, t.CltId, t.JobId, t.SortBy}), QList<int>({1, 2, 3, 4}));
    QCOMPARE(QList<bool>({t.BilledOnly, t.UnbilledOnly, t.IgnoreDates, t.ShowTaskInfo, t.ShowDescr}),
             QList<bool>({true, true, true, false, false}));
    const TExpensesSettings &e = b.ExpensesSettings;
    QCOMPARE(e.FromDate, QDate(2007, 5, 6));
    QCOMPARE(e.ThruDate, today);
    QCOMPARE(QList<int>({e.EmpId, e.CltId, e.JobId, e.SortBy}), QList<int>({5, 6, 7, 8}));
    QCOMPARE(QList<bool>({e.BilledOnly, e.UnbilledOnly, e.IgnoreDates}), QList<bool>({true, false, true}));
    const TVenExpensesSettings &v = b.VenExpensesSettings;
    QCOMPARE(v.FromDate, QDate(2006, 7, 8));
    QCOMPARE(QList<int>({v.VenId, v.CltId, v.JobId, v.SortBy}), QList<int>({9, 10, 11, 12}));
    QCOMPARE(QList<bool>({v.BilledOnly, v.UnbilledOnly, v.IgnoreDates}), QList<bool>({false, true, true}));
    QCOMPARE(b.InvoicesSettings.FromDate, QDate(2005, 9, 10));
    QCOMPARE(b.InvoicesSettings.ThruDate, today);
    QCOMPARE(b.InvoicesSettings.SortBy, 13);
}

void TestSettings::unwritableFolderIsReported()
{
    TestEnv env;
    KVAcctSettings s;
    s.LoadSettings(env.home(), today);
    // SaveSettings into a folder that does not exist throws AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, s.SaveSettings(env.path("missing")));
}

// Runs the tests under a QCoreApplication, so no display is needed.
QTEST_GUILESS_MAIN(TestSettings)
#include "tst_settings.moc"
