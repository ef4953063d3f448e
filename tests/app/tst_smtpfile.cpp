/*
 * Checks the scrambled record file behind the SMTP settings by reading its bytes back with helpers
 * of its own, so the layout is verified apart from TDataFile. Each record is an 80-byte header (a
 * 4-byte mark, 36-byte section and key names, and a 4-byte little-endian data length at offset 76)
 * followed by that many data bytes. The header and the data are each scrambled on their own. The
 * tests write through TDataFile or TSmtpSettings, then inspect, reopen or damage the file, and
 * check lookups, rewrites, short input, corrupt files and what Save keeps out of the file.
 */
#include "TestEnv.h"
#include "app/DataFile.h"
#include "app/KVAcctSettings.h"
#include "app/SmtpSettings.h"
#include "platform/core/Errors.h"

#include <QtTest>
#include <sys/stat.h>

// The records of a file, unscrambled independently of the code under test.
struct PlainRecord
{
    quint32 mark;
    QByteArray section, key, data;
};

// Leaves byte 0 of a part as it is and XORs each later byte i with key[(i - 1) % key.size()], so
// the key starts over for every header and every data part; the same call both scrambles and
// unscrambles.
static QByteArray unscrambled(QByteArray part, const QByteArray &key)
{
    for (int i = 1; i < part.size(); ++i)
        part[i] = char(part[i] ^ key[(i - 1) % key.size()]);
    return part;
}

// Walks the file header by header, using the length read at offset 76 of the unscrambled header to
// find the next one. The loop ends once fewer than 80 bytes remain, so a trailing partial header
// is dropped. The mark is returned as read and is not checked here.
static QList<PlainRecord> recordsOf(const QByteArray &file, const QByteArray &key)
{
    QList<PlainRecord> out;
    int pos = 0;
    while (pos + 80 <= file.size()) {
        const QByteArray h = unscrambled(file.mid(pos, 80), key);
        const qint32 len = qFromLittleEndian<qint32>(h.constData() + 76);
        out.append({qFromLittleEndian<quint32>(h.constData()), h.mid(4, 36), h.mid(40, 36),
                    unscrambled(file.mid(pos + 80, len), key)});
        pos += 80 + len;
    }
    return out;
}

// Pads a name with NULs to the 36 bytes a header gives it, for comparison with the raw section and
// key fields.
static QByteArray name36(const QByteArray &n)
{
    return n + QByteArray(36 - n.size(), '\0');
}

// The 4-byte little-endian form that an integer record holds as its data.
static QByteArray int32(qint32 v)
{
    QByteArray b(4, '\0');
    qToLittleEndian<qint32>(v, b.data());
    return b;
}

class TestSmtpFile : public QObject
{
    Q_OBJECT
private slots:
    void defaultsWriteTheExactFile();
    void lookupIgnoresCase_data();
    void lookupIgnoresCase();
    void rewriteMovesTheRecordToTheEnd();
    void shortRecordsAndFiles();
    void corruptFileIsLeftAloneUntilTheUserSaves();
    void passwordNeverReachesTheFile();

private:
    // The key given to every load, save and file here, as Latin-1 bytes to match the byte-wise
    // helpers.
    const QByteArray key = KVAcctSettings::defaultSmtpScrambleKey().toLatin1();
};

void TestSmtpFile::defaultsWriteTheExactFile()
{
    TestEnv env;
    TSmtpSettings s;
    QCOMPARE(s.Load(env.home(), key), QString());
    QCOMPARE(s.EMailType, 2);
    QCOMPARE(s.Port, 25);
    QCOMPARE(s.ServerAddr, QString());
    QCOMPARE(s.SendersName, QString("Your Name"));
    QCOMPARE(s.SendersEMailAddr, TSmtpSettings::sampleAddress());
    s.Save(env.home(), key);

    QFile f(env.path("SMTP.INI"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray file = f.readAll();
    // Eight headers plus each record's data in the order of expected below: three 4-byte integers,
    // and strings stored with a trailing NUL, so "Your Name" takes 10 bytes and the empty server
    // address takes 1.
    QCOMPARE(file.size(), 8 * 80 + 4 + 1 + 4 + 4 + 1 + 1 + 10 + 16);
    QCOMPARE(file.at(0), char(0x12)); // first byte of a header stands plain
    // The mark 274 is 0x112, stored as 12 01 00 00. Byte 0 is left plain and reads 0x12, while
    // bytes 1 to 3 are scrambled and so must differ from 01 00 00.
    QVERIFY(file.mid(1, 3) != QByteArray("\x01\0\0", 3));

    const QList<QPair<QByteArray, QByteArray>> expected = {
        {"EMailType", int32(2)}, {"ServerAddr", QByteArray("", 1)}, {"Port", int32(25)},
        {"AuthType", int32(0)}, {"UserId", QByteArray("", 1)}, {"Password", QByteArray("", 1)},
        {"SendersName", QByteArray("Your Name", 10)}, {"SendersEMailAddr", QByteArray("you@example.com", 16)}};
    const QList<PlainRecord> records = recordsOf(file, key);
    QCOMPARE(records.size(), expected.size());
    for (int i = 0; i < records.size(); ++i) {
        // Every record carries the same mark and the section name as written, padded to 36 bytes.
        QCOMPARE(records[i].mark, 274u);
        QCOMPARE(records[i].section, name36("SMTP"));
        QCOMPARE(records[i].key, name36(expected[i].first));
        QCOMPARE(records[i].data, expected[i].second);
    }

    // A second object reading the saved file must see the same sample address, so Save and Load
    // agree on the layout.
    TSmtpSettings back;
    QCOMPARE(back.Load(env.home(), key), QString());
    QCOMPARE(back.SendersEMailAddr, TSmtpSettings::sampleAddress());
}

void TestSmtpFile::lookupIgnoresCase_data()
{
    QTest::addColumn<QString>("section");
    QTest::addColumn<QString>("key");
    QTest::addColumn<int>("value");
    QTest::newRow("as written") << "smtp" << "PORT" << 587;
    QTest::newRow("other case") << "SMTP" << "Port" << 587;
    // Key "$test" is expected to resolve to the first record written in the section, PORT, and so
    // to return 587.
    QTest::newRow("first of section") << "Smtp" << "$test" << 587;
    QTest::newRow("other section") << "POP" << "Port" << -1;
    QTest::newRow("other key") << "SMTP" << "Ports" << -1;
}

void TestSmtpFile::lookupIgnoresCase()
{
    QFETCH(QString, section);
    QFETCH(QString, key);
    QFETCH(int, value);
    TestEnv env;
    TDataFile f(env.path("x.dat"), this->key);
    f.WriteInteger("smtp", "PORT", 587);
    f.WriteString("smtp", "Server", "host");
    // g opens the path afresh, so the lookups below run on what flush put in the file.
    f.flush();
    TDataFile g(env.path("x.dat"), this->key);
    QCOMPARE(g.ReadInteger(section, key, -1), value);
    // A record counts as found exactly when ReadInteger does not fall back to -1.
    QCOMPARE(g.FindRecord(section, key), value != -1);
}

void TestSmtpFile::rewriteMovesTheRecordToTheEnd()
{
    TestEnv env;
    TDataFile f(env.path("x.dat"), key);
    f.WriteString("S", "A", "first");
    f.WriteString("S", "B", "b");
    // "a" matches "A" regardless of case, so it replaces that record instead of adding a third.
    // The old record is removed and the new one, under the new spelling of the key, is appended
    // after B.
    f.WriteString("S", "a", "second value");
    const QList<PlainRecord> records = recordsOf(f.bytes(), key);
    QCOMPARE(records.size(), 2);
    QCOMPARE(records[0].key, name36("B"));
    QCOMPARE(records[1].key, name36("a"));
    QCOMPARE(f.ReadString("s", "A", ""), QString("second value"));
    // B's data is "b" plus a NUL (2 bytes) and the moved record's is "second value" plus a NUL (13
    // bytes); nothing is left where the first A stood.
    QCOMPARE(f.bytes().size(), 80 + 2 + 80 + 13);
    // Deletion ignores case too, and deleting an absent key leaves the records as they were.
    f.DeleteRecord("S", "b");
    QCOMPARE(recordsOf(f.bytes(), key).size(), 1);
    f.DeleteRecord("S", "nothing");
    QCOMPARE(recordsOf(f.bytes(), key).size(), 1);
}

void TestSmtpFile::shortRecordsAndFiles()
{
    TestEnv env;
    TDataFile f(env.path("x.dat"), key);
    f.WriteData("SMTP", "Port", QByteArray("\x01\x02", 2));
    f.WriteData("SMTP", "Name", QByteArray("no nul"));
    // Two bytes are too few for an integer, so the default 25 comes back.
    QCOMPARE(f.ReadInteger("SMTP", "Port", 25), 25);
    // String data without a trailing NUL is read in full.
    QCOMPARE(f.ReadString("SMTP", "Name", ""), QString("no nul"));
    QByteArray data;
    QCOMPARE(f.ReadData("SMTP", "None", &data), -1);
    QBuffer stream;
    stream.open(QIODevice::ReadWrite);
    stream.write("old contents that are longer");
    // ReadStream returns the byte count and replaces the buffer's older, longer text. Afterwards
    // the position is back at 0 and only the six bytes remain.
    QCOMPARE(f.ReadStream("smtp", "name", &stream), 6);
    QCOMPARE(stream.pos(), 0);
    QCOMPARE(stream.readAll(), QByteArray("no nul"));
    f.flush();

    // A file cut inside a header holds the records before the cut only.
    QFile cut(env.path("x.dat"));
    QVERIFY(cut.open(QIODevice::ReadWrite));
    // Keeps the first record whole (an 80-byte header plus 2 data bytes) but only 40 bytes of the
    // second header, fewer than a header needs.
    cut.resize(80 + 2 + 40);
    cut.close();
    TDataFile g(env.path("x.dat"), key);
    QVERIFY(g.FindRecord("SMTP", "Port"));
    QVERIFY(!g.FindRecord("SMTP", "Name"));
}

void TestSmtpFile::corruptFileIsLeftAloneUntilTheUserSaves()
{
    TestEnv env;
    TSmtpSettings s;
    s.Load(env.home(), key);
    s.Save(env.home(), key);
    QFile f(env.path("SMTP.INI"));
    QVERIFY(f.open(QIODevice::ReadWrite));
    QByteArray bytes = f.readAll();
    bytes[1] = char(bytes[1] ^ 0x40); // break the mark of the first header
    f.seek(0);
    f.write(bytes);
    f.close();

    TDataFile raw(env.path("SMTP.INI"), key);
    // Reading the damaged file directly throws AppError.
    QVERIFY_THROWS_EXCEPTION(AppError, raw.FindRecord("SMTP", "Port"));

    TSmtpSettings t;
    // Load instead returns the problem as a warning, marks the file unreadable and keeps the
    // defaults.
    const QString warning = t.Load(env.home(), key);
    QVERIFY(warning.contains("Invalid file format."));
    QVERIFY(t.fileUnreadable());
    QCOMPARE(t.EMailType, 2);
    QCOMPARE(t.ServerAddr, QString());
    // A Save while ChangedByUser is unset leaves the unreadable file exactly as it was, byte for
    // byte.
    t.Save(env.home(), key);
    QVERIFY(f.open(QIODevice::ReadOnly));
    QCOMPARE(f.readAll(), bytes);
    f.close();

    t.ServerAddr = "smtp.example.org";
    t.ChangedByUser = true;
    // With ChangedByUser set, Save replaces the damaged file, and a fresh Load reads it without a
    // warning.
    t.Save(env.home(), key);
    TSmtpSettings u;
    QCOMPARE(u.Load(env.home(), key), QString());
    QCOMPARE(u.ServerAddr, QString("smtp.example.org"));

    // Another scramble key makes the same file unreadable: the key matters.
    TSmtpSettings v;
    QVERIFY(!v.Load(env.home(), "0123456789ABCDEF0123456789ABCDEF").isEmpty());
}

void TestSmtpFile::passwordNeverReachesTheFile()
{
    TestEnv env;
    // A file of an older version holding a password: used for the run.
    TDataFile old(env.path("SMTP.INI"), key);
    // Written directly through TDataFile, with no ServerAddr record.
    old.WriteString("SMTP", "Password", "s3cret!");
    old.WriteInteger("SMTP", "EMailType", 1);
    old.flush();
    // Mode 0644, which the stat check below expects to survive the Save.
    QFile::setPermissions(env.path("SMTP.INI"), QFileDevice::ReadOwner | QFileDevice::WriteOwner
                                                    | QFileDevice::ReadGroup | QFileDevice::ReadOther);

    TSmtpSettings s;
    // The password from the file is used for this run even though Save will not write it.
    QCOMPARE(s.Load(env.home(), key), QString());
    QCOMPARE(s.Password, QString("s3cret!"));
    QCOMPARE(s.EMailType, 1);
    QCOMPARE(s.ServerAddr, TSmtpSettings::sampleServer()); // key missing
    s.Save(env.home(), key);

    // Nothing secret is left in it: a replaced file keeps its bits, and a
    // new one gets what the umask allows, as the settings file does (so
    // that the accounts sharing a program folder read the same settings).
    struct stat st;
    QCOMPARE(::stat(QFile::encodeName(env.path("SMTP.INI")).constData(), &st), 0);
    // Replacing the file kept its mode bits.
    QCOMPARE(st.st_mode & 0777, 0644u);
    QVERIFY(QDir().mkdir(env.path("Other")));
    {
        // With umask 002 the new file is expected at 0664, that is 0666 with the others' write bit
        // cleared. The old mask is put back right after the Save.
        const mode_t before = ::umask(002);
        TSmtpSettings fresh;
        fresh.Save(env.path("Other"), key);
        ::umask(before);
    }
    QCOMPARE(::stat(QFile::encodeName(env.path("Other/SMTP.INI")).constData(), &st), 0);
    QCOMPARE(st.st_mode & 0777, 0664u);
    QFile f(env.path("SMTP.INI"));
    QVERIFY(f.open(QIODevice::ReadOnly));
    const QByteArray bytes = f.readAll();
    // After Save, the data of every record, the password's included, is free of the secret.
    for (const PlainRecord &r : recordsOf(bytes, key))
        QVERIFY(!r.data.contains("s3cret"));
    TSmtpSettings back;
    back.Load(env.home(), key);
    // On reload the password is empty while the other saved values remain.
    QCOMPARE(back.Password, QString());
    QCOMPARE(back.EMailType, 1);
}

QTEST_GUILESS_MAIN(TestSmtpFile)
#include "tst_smtpfile.moc"
