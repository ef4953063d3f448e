/*
 * Checks IniFile, which parses INI text and writes it back. Reads find sections and keys
 * regardless of case, trim blanks and strip quotes, and fall back to the given default when a
 * value is absent or will not parse. Writes change only the line they touch, so comments, unknown
 * keys and blank lines come back byte for byte. New keys go at the end of their section and new
 * sections at the end of the text. Save and load go through the disk, load also accepts
 * single-byte legacy text, and a failed save throws AppError.
 */
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/ini/IniFile.h"

#include <QtTest>

using ini::IniFile;

class TestIniFile : public QObject
{
    Q_OBJECT
private slots:
    void readsLikeTheProfileFunctions_data();
    void readsLikeTheProfileFunctions();
    void rewriteKeepsEverythingElse();
    void newKeysAndSections();
    void savesAtomicallyAndReportsFailure();
};

// Each row names a lookup and the string and integer it must give against the text parsed in the
// test; "dflt" and 99 are the defaults passed, so they mark a read that found nothing usable.
void TestIniFile::readsLikeTheProfileFunctions_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("integer");

    QTest::newRow("plain") << "General" << "Count" << "12" << 12;
    QTest::newRow("other case") << "GENERAL" << "count" << "12" << 12;
    // Blanks around key and value are trimmed: "  Spaced  =  -7  " reads as -7.
    QTest::newRow("blanks around") << "general" << "Spaced" << "-7" << -7;
    // The surrounding double quotes are stripped from the text, and "a b" is no number, so the
    // integer falls back to 99.
    QTest::newRow("quoted") << "General" << "Quoted" << "a b" << 99;
    // Trailing non-digits make the whole value fail as an integer rather than read as 12.
    QTest::newRow("not a number") << "General" << "Word" << "12abc" << 99;
    // An empty value comes back as empty text, not the default, yet gives no integer.
    QTest::newRow("empty value") << "General" << "Empty" << "" << 99;
    QTest::newRow("missing key") << "General" << "Nope" << "dflt" << 99;
    QTest::newRow("missing section") << "Other" << "Count" << "dflt" << 99;
    // [Second] holds ";Count=5" before "Count=3", and the result 3 shows the commented line is
    // skipped.
    QTest::newRow("second section") << "second" << "Count" << "3" << 3;
    QTest::newRow("comment is no key") << "Second" << ";Count" << "dflt" << 99;
}

void TestIniFile::readsLikeTheProfileFunctions()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(QString, text);
    QFETCH(int, integer);
    IniFile f;
    // CRLF line ends, a blank line before the second section and a commented duplicate key, all in
    // one text.
    f.parse("[General]\r\nCount=12\r\n  Spaced  =  -7  \r\nQuoted=\"a b\"\r\nWord=12abc\r\nEmpty=\r\n"
            "\r\n[Second]\r\n;Count=5\r\nCount=3\r\n");
    QCOMPARE(f.readString(section, key, "dflt"), text);
    QCOMPARE(f.readInteger(section, key, 99), integer);
}

void TestIniFile::rewriteKeepsEverythingElse()
{
    const QByteArray original = "; written by hand\r\n[General]\r\nUnknown=keep me\r\nHints=YES\r\n\r\n"
                                "[MainForm]\r\nTop=5\r\nExtra = x \r\n";
    IniFile f;
    f.parse(original);
    // Parsing and serialising without changes must return the input exactly, including the leading
    // comment and the spaces in "Extra = x ".
    QCOMPARE(f.toBytes(), original);

    // Names in other case find the existing entries, and the rewritten lines keep the file's
    // spelling "Hints" and "Top".
    f.writeString("general", "HINTS", "No");
    f.writeInteger("MAINFORM", "top", 7);
    QCOMPARE(f.toBytes(), QByteArray("; written by hand\r\n[General]\r\nUnknown=keep me\r\nHints=No\r\n\r\n"
                                     "[MainForm]\r\nTop=7\r\nExtra = x \r\n"));
    // keys() lists names in file order and in the file's spelling.
    QCOMPARE(f.keys("General"), QStringList({"Unknown", "Hints"}));
}

void TestIniFile::newKeysAndSections()
{
    IniFile f;
    f.parse("[A]\nOne=1\n\n[B]\nTwo=2\n");
    // A new key in an existing section goes after its last key, before the blank line that
    // separates [A] from [B]; with LF input the new lines use LF.
    f.writeInteger("a", "Three", 3);
    // An unknown section is appended at the end, and writeBool stores true as 1.
    f.writeBool("C", "Flag", true);
    f.writeFloat("C", "Day", 39508);
    QCOMPARE(f.toBytes(), QByteArray("[A]\nOne=1\nThree=3\n\n[B]\nTwo=2\n[C]\nFlag=1\nDay=39508\n"));
    QCOMPARE(f.sections(), QStringList({"A", "B", "C"}));
    QVERIFY(f.readBool("c", "flag", false));
    QCOMPARE(f.readFloat("C", "Day", 0), 39508.0);
    f.removeKey("A", "one");
    QVERIFY(!f.contains("A", "One"));

    IniFile empty;
    empty.writeString("General", "X", "y");
    // With nothing parsed, the written text uses CRLF.
    QCOMPARE(empty.toBytes(), QByteArray("[General]\r\nX=y\r\n"));
}

void TestIniFile::savesAtomicallyAndReportsFailure()
{
    TestEnv env;
    const QString path = env.path("a.ini");
    IniFile f;
    // Loading a file that does not exist returns false.
    QVERIFY(!f.load(path));
    f.writeString("S", "K", "Zürich");
    f.save(path);
    IniFile back;
    QVERIFY(back.load(path));
    QCOMPARE(back.readString("s", "k"), QString("Zürich"));
    // Only a.ini is left in the folder, so save leaves no temporary file behind.
    QCOMPARE(QDir(env.home()).entryList(QDir::Files), QStringList({"a.ini"}));

    // An old file in the Windows code page still reads.
    QFile latin(env.path("old.ini"));
    QVERIFY(latin.open(QIODevice::WriteOnly));
    // Raw bytes with a single byte for the accented letter instead of UTF-8; load must still
    // decode it to the text compared below.
    latin.write("[S]\r\nK=Z\xfcrich\r\n");
    latin.close();
    QVERIFY(back.load(env.path("old.ini")));
    QCOMPARE(back.readString("S", "K"), QString("Zürich"));

    // Saving into a folder that does not exist throws AppError rather than failing quietly.
    QVERIFY_THROWS_EXCEPTION(AppError, f.save(env.path("no/such/folder/a.ini")));
}

QTEST_GUILESS_MAIN(TestIniFile)
#include "tst_inifile.moc"
