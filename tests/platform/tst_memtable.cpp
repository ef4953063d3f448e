#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/db/Collation.h"
#include "platform/db/Database.h"
#include "platform/db/MemTable.h"

#include <QtTest>
#include <algorithm>

using namespace db;

namespace {
int sign(int v)
{
    return v < 0 ? -1 : (v > 0 ? 1 : 0);
}

// "Name,-Amount" -> Name ascending, then Amount descending.
SortKeys keysFrom(const QString &text)
{
    SortKeys keys;
    for (QString k : text.split(QLatin1Char(','))) {
        const bool desc = k.startsWith(QLatin1Char('-'));
        if (desc)
            k.remove(0, 1);
        keys.append({k, desc, ValueType::Auto});
    }
    return keys;
}

// Seq numbers the rows in the order they were added.
MemTable sample()
{
    MemTable t({"Seq", "Name", "Amount", "Day"});
    const struct { const char *name; qint64 amount; const char *day; } rows[] = {
        {"beta", 500, "2008-03-01"},  {"Alpha", 1200, "2008-01-15"}, {"beta", 900, "2007-12-31"},
        {"alpha", 500, "2008-03-01"}, {"Alpha", 1200, "2008-02-01"}, {"beta", 500, "2008-01-02"},
    };
    int seq = 1;
    for (const auto &r : rows) {
        Record rec = t.newRecord();
        rec.setValue("Seq", seq++);
        rec.setValue("Name", QString::fromUtf8(r.name));
        rec.setValue("Amount", QVariant::fromValue(Money::fromRaw(r.amount)));
        rec.setValue("Day", QString::fromLatin1(r.day));
        t.append(rec);
    }
    return t;
}

QString seqs(const MemTable &t)
{
    QStringList out;
    for (const Record &r : t)
        out << r.text("Seq");
    return out.join(QLatin1Char(','));
}
} // namespace

class TestMemTable : public QObject
{
    Q_OBJECT
private slots:
    void compareText_data();
    void compareText();
    void memoryOrderIsSqliteOrder();
    void compareValues_data();
    void compareValues();
    void stableMultiKeySort_data();
    void stableMultiKeySort();
    void manyEqualRowsKeepTheirOrder();
    void findAndLocate();
    void filterAndFieldChecks();
};

void TestMemTable::compareText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("equal") << "Acme" << "Acme" << 0;
    QTest::newRow("capitals first") << "Zeta" << "alpha" << -1;
    QTest::newRow("case decides") << "acme" << "Acme" << 1;
    QTest::newRow("prefix first") << "Acme" << "Acme Co" << -1;
    QTest::newRow("empty first") << "" << "a" << -1;
    QTest::newRow("accented after z") << QString::fromUtf8("é") << "z" << 1;
    QTest::newRow("digits before letters") << "9" << "A" << -1;
    QTest::newRow("beyond the basic plane after U+FFFD")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << QString(QChar(0xFFFD)) << 1;
}

void TestMemTable::compareText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(sign(db::compareText(a, b)), expected);
    QCOMPARE(sign(db::compareText(b, a)), -expected);
}

void TestMemTable::memoryOrderIsSqliteOrder()
{
    const QStringList words = {"beta", "Beta", "alpha", "Alpha", "", " lead", "10", "9", "a-b", "a b", "ab",
                               QString::fromUtf8("Ärger"), QString::fromUtf8("zebra"), QString::fromUtf8("ñandú"),
                               QString::fromUtf8("\xF0\x9F\x98\x80"), QString(QChar(0xFFFD)), QString(QChar(0xE000)),
                               QString::fromUtf8("日本")};
    TestEnv env;
    auto db = Database::create(env.path("c.db"));
    db->exec("CREATE TABLE W (T TEXT)");
    for (const QString &w : words)
        db->exec("INSERT INTO W VALUES (?)", {w});
    QStringList bySql;
    for (const Record &r : db->query("SELECT T FROM W ORDER BY T"))
        bySql << r.text("T");

    QStringList inMemory = words;
    std::sort(inMemory.begin(), inMemory.end(),
              [](const QString &a, const QString &b) { return db::compareText(a, b) < 0; });
    QCOMPARE(inMemory, bySql);
}

void TestMemTable::compareValues_data()
{
    QTest::addColumn<QVariant>("a");
    QTest::addColumn<QVariant>("b");
    QTest::addColumn<int>("type");
    QTest::addColumn<int>("expected");
    const int Auto = int(ValueType::Auto);
    QTest::newRow("numbers by value") << QVariant(9) << QVariant(qint64(10)) << Auto << -1;
    QTest::newRow("integer against real") << QVariant(3) << QVariant(2.5) << Auto << 1;
    QTest::newRow("texts of digits as text") << QVariant("9") << QVariant("10") << Auto << 1;
    QTest::newRow("texts of digits as integers") << QVariant("9") << QVariant("10") << int(ValueType::Integer) << -1;
    QTest::newRow("NULL before zero") << QVariant() << QVariant(0) << Auto << -1;
    QTest::newRow("NULL equals NULL") << QVariant() << QVariant(QMetaType::fromType<QString>()) << Auto << 0;
    QTest::newRow("number before text") << QVariant(100) << QVariant("1") << Auto << -1;
    QTest::newRow("money to the ten-thousandth")
        << QVariant(qint64(9007199254740993LL)) << QVariant(qint64(9007199254740992LL)) << int(ValueType::Money) << 1;
    QTest::newRow("dates") << QVariant("2007-12-31") << QVariant("2008-01-01") << int(ValueType::Date) << -1;
    QTest::newRow("times") << QVariant("09:05:03") << QVariant("10:00:00") << int(ValueType::Time) << -1;
    QTest::newRow("flags") << QVariant(1) << QVariant() << int(ValueType::Boolean) << 1;
    QTest::newRow("false equals false") << QVariant(0) << QVariant("false") << int(ValueType::Boolean) << 0;
}

void TestMemTable::compareValues()
{
    QFETCH(QVariant, a);
    QFETCH(QVariant, b);
    QFETCH(int, type);
    QFETCH(int, expected);
    QCOMPARE(sign(db::compareValues(a, b, ValueType(type))), expected);
    QCOMPARE(sign(db::compareValues(b, a, ValueType(type))), -expected);
}

void TestMemTable::stableMultiKeySort_data()
{
    QTest::addColumn<QString>("keys");
    QTest::addColumn<QString>("order");
    QTest::newRow("one key, ties keep their order") << "Amount" << "1,4,6,3,2,5";
    QTest::newRow("descending, ties keep their order") << "-Amount" << "2,5,3,1,4,6";
    QTest::newRow("name then amount down") << "Name,-Amount" << "2,5,4,3,1,6";
    QTest::newRow("name then date") << "Name,Day" << "2,5,4,3,6,1";
    QTest::newRow("date down then name") << "-Day,Name" << "4,1,5,2,6,3";
}

void TestMemTable::stableMultiKeySort()
{
    QFETCH(QString, keys);
    QFETCH(QString, order);
    MemTable t = sample();
    t.sort(keysFrom(keys));
    QCOMPARE(seqs(t), order);
}

void TestMemTable::manyEqualRowsKeepTheirOrder()
{
    // Enough rows that an unstable sort would shuffle the ties.
    MemTable t({"Seq", "Group"});
    for (int i = 0; i < 500; ++i) {
        Record r = t.newRecord();
        r.setValue("Seq", i);
        r.setValue("Group", (i * 7) % 5);
        t.append(r);
    }
    t.sort(keysFrom("-Group"));
    for (int i = 1; i < t.count(); ++i) {
        const Record &a = t.at(i - 1);
        const Record &b = t.at(i);
        QVERIFY(a.integer("Group") >= b.integer("Group"));
        if (a.integer("Group") == b.integer("Group"))
            QVERIFY(a.integer("Seq") < b.integer("Seq"));
    }
}

void TestMemTable::findAndLocate()
{
    MemTable t = sample();
    const SortKeys byNameAmount = keysFrom("Name,Amount");
    t.sort(byNameAmount);
    QCOMPARE(seqs(t), QString("2,5,4,1,6,3"));

    const Money fiveHundred = Money::fromRaw(500);
    QCOMPARE(t.find(byNameAmount, {"beta", QVariant::fromValue(fiveHundred)}), 3);
    QCOMPARE(t.find(byNameAmount, {"beta", QVariant::fromValue(fiveHundred)}, 4), 4);
    QCOMPARE(t.find(byNameAmount, {"beta", QVariant::fromValue(fiveHundred)}, 5), -1);
    QCOMPARE(t.find(keysFrom("Name"), {"Beta"}), -1);
    QCOMPARE(t.lowerBound(byNameAmount, {"alpha"}), 2);
    QCOMPARE(t.lowerBound(byNameAmount, {"beta", QVariant::fromValue(Money::fromRaw(600))}), 5);
    QCOMPARE(t.lowerBound(byNameAmount, {"zz"}), t.count());

    QCOMPARE(t.locate({"Name"}, {"ALPHA"}), -1);
    QCOMPARE(t.locate({"Name"}, {"ALPHA"}, MemTable::CaseInsensitive), 0);
    QCOMPARE(t.locate({"Name", "Day"}, {"be", QDate(2007, 12, 31)}, MemTable::PartialKey), 5);
    QCOMPARE(t.locate({"Seq"}, {6}), 4);
}

void TestMemTable::filterAndFieldChecks()
{
    MemTable t = sample();
    const MemTable betas = t.filtered([](const Record &r) { return r.text("Name") == "beta"; });
    QCOMPARE(betas.fields(), t.fields());
    QCOMPARE(seqs(betas), QString("1,3,6"));
    QCOMPARE(t.removeIf([](const Record &r) { return r.money("Amount").raw() == 500; }), 3);
    QCOMPARE(seqs(t), QString("2,3,5"));

    Record partial;
    partial.setValue("name", "gamma");
    const int row = t.append(partial);
    QCOMPARE(t.at(row).fieldNames(), t.fields());
    QVERIFY(t.at(row).isNull("Amount"));
    t.setValue(row, "AMOUNT", QVariant::fromValue(Money::fromUnits(3)));
    QCOMPARE(t.at(row).money("Amount"), Money::fromUnits(3));

    Record stray;
    stray.setValue("Colour", "red");
    QVERIFY_THROWS_EXCEPTION(DbError, t.append(stray));
    QVERIFY_THROWS_EXCEPTION(DbError, t.sort(keysFrom("Colour")));
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
