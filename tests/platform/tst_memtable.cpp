/*
 * Tests MemTable, an in-memory table of named columns whose rows hold QVariant values. compareText
 * is checked against SQLite's ORDER BY on the same words, and compareValues against per-type
 * rules, so in-memory sorts match the database. Most tests build a table, change it through
 * append, insert, update, setValue, remove and sort, then check it against an expectation built by
 * hand or with std::stable_sort over plain Records. A Seq column carries each row's first
 * position, so an order reads as the string seqs() builds.
 */
#include "TestEnv.h"
#include "platform/core/Errors.h"
#include "platform/db/Collation.h"
#include "platform/db/Database.h"
#include "platform/db/MemTable.h"

#include <QtTest>
#include <algorithm>
#include <numeric>

using namespace db;

namespace {
int sign(int v)
{
    // Reduces a comparison to -1, 0 or 1 so the tests depend only on its sign.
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
        // Every key uses ValueType::Auto, and names are not checked here, so an unknown column
        // reaches sort and throws there.
        keys.append({k, desc, ValueType::Auto});
    }
    return keys;
}

// Seq numbers the rows in the order they were added.
MemTable sample()
{
    // Six rows with ties on Amount (raw 500 three times, 1200 twice) and names differing only in
    // case, so sorts show both stability and case order.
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
        // The amount goes in through QVariant::fromValue, so the column holds Money rather than a
        // plain integer.
        rec.setValue("Amount", QVariant::fromValue(Money::fromRaw(r.amount)));
        rec.setValue("Day", QString::fromLatin1(r.day));
        t.append(rec);
    }
    return t;
}

// Joins the Seq text of every row in table order, e.g. "1,4,6,3,2,5".
QString seqs(const MemTable &t)
{
    QStringList out;
    for (const db::Row &r : t)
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
    void valuesReadBackAsStored_data();
    void valuesReadBackAsStored();
    void sortsAndFindsOverManyTexts();
    void changesByPositionKeepRowsTogether();
    void rowsPutInPlaceAmongMany_data();
    void rowsPutInPlaceAmongMany();
    void sortsInStepsAsInOne_data();
    void sortsInStepsAsInOne();
    void copiesAndRows();
};

void TestMemTable::compareText_data()
{
    QTest::addColumn<QString>("a");
    QTest::addColumn<QString>("b");
    QTest::addColumn<int>("expected");
    QTest::newRow("equal") << "Acme" << "Acme" << 0;
    // Capitals come before all lower case, so "Zeta" precedes "alpha", as in a binary comparison
    // of characters rather than dictionary order.
    QTest::newRow("capitals first") << "Zeta" << "alpha" << -1;
    QTest::newRow("case decides") << "acme" << "Acme" << 1;
    QTest::newRow("prefix first") << "Acme" << "Acme Co" << -1;
    QTest::newRow("empty first") << "" << "a" << -1;
    QTest::newRow("accented after z") << QString::fromUtf8("é") << "z" << 1;
    QTest::newRow("digits before letters") << "9" << "A" << -1;
    // Putting a character beyond the basic plane after U+FFFD shows comparison is by code point,
    // since its UTF-16 surrogates alone would sort below U+FFFD.
    QTest::newRow("beyond the basic plane after U+FFFD")
        << QString::fromUtf8("\xF0\x9F\x98\x80") << QString(QChar(0xFFFD)) << 1;
}

void TestMemTable::compareText()
{
    QFETCH(QString, a);
    QFETCH(QString, b);
    QFETCH(int, expected);
    QCOMPARE(sign(db::compareText(a, b)), expected);
    // Checking both argument orders proves the result is antisymmetric.
    QCOMPARE(sign(db::compareText(b, a)), -expected);
}

void TestMemTable::memoryOrderIsSqliteOrder()
{
    // Words covering case, leading blanks, digits, punctuation, accents, private use and
    // characters beyond the basic plane; SQLite's ORDER BY on a TEXT column gives the reference
    // order.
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
    // All the words differ, so std::sort's instability cannot affect the result and the order must
    // equal SQLite's exactly.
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
    // Under Auto, numbers compare by value across int, qint64 and double.
    QTest::newRow("numbers by value") << QVariant(9) << QVariant(qint64(10)) << Auto << -1;
    QTest::newRow("integer against real") << QVariant(3) << QVariant(2.5) << Auto << 1;
    // Under Auto, texts compare as text, so "9" follows "10"; forcing Integer compares them as
    // numbers.
    QTest::newRow("texts of digits as text") << QVariant("9") << QVariant("10") << Auto << 1;
    QTest::newRow("texts of digits as integers") << QVariant("9") << QVariant("10") << int(ValueType::Integer) << -1;
    // NULL comes before every value, and an invalid QVariant and a null-typed QString both count
    // as NULL.
    QTest::newRow("NULL before zero") << QVariant() << QVariant(0) << Auto << -1;
    QTest::newRow("NULL equals NULL") << QVariant() << QVariant(QMetaType::fromType<QString>()) << Auto << 0;
    // Any number comes before any text, as in SQLite.
    QTest::newRow("number before text") << QVariant(100) << QVariant("1") << Auto << -1;
    // 9007199254740993 is 2^53+1, which a double rounds to 2^53, so getting 1 requires the
    // comparison to stay in integers.
    QTest::newRow("money to the ten-thousandth")
        << QVariant(qint64(9007199254740993LL)) << QVariant(qint64(9007199254740992LL)) << int(ValueType::Money) << 1;
    // Dates and times as ISO text compare in calendar and clock order.
    QTest::newRow("dates") << QVariant("2007-12-31") << QVariant("2008-01-01") << int(ValueType::Date) << -1;
    QTest::newRow("times") << QVariant("09:05:03") << QVariant("10:00:00") << int(ValueType::Time) << -1;
    QTest::newRow("flags") << QVariant(1) << QVariant() << int(ValueType::Boolean) << 1;
    // Under Boolean, 0 and the text "false" are the same flag.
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
    // By Amount: the raw 500 rows 1, 4, 6 keep their order, then 900 (3), then 1200 (2, 5).
    QTest::newRow("one key, ties keep their order") << "Amount" << "1,4,6,3,2,5";
    QTest::newRow("descending, ties keep their order") << "-Amount" << "2,5,3,1,4,6";
    // Alpha (2, 5) before alpha (4) before beta; among the betas, Amount down gives 900 (3), then
    // the two 500s in first order (1, 6).
    QTest::newRow("name then amount down") << "Name,-Amount" << "2,5,4,3,1,6";
    QTest::newRow("name then date") << "Name,Day" << "2,5,4,3,6,1";
    // The 2008-03-01 rows are 1 and 4, and Name puts alpha (4) before beta (1); then 5, 2, 6 and 3
    // by date down.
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
    // (i*7)%5 spreads the 500 rows over five interleaved groups of 100, since 7 and 5 share no
    // factor.
    for (int i = 0; i < 500; ++i) {
        Record r = t.newRecord();
        r.setValue("Seq", i);
        r.setValue("Group", (i * 7) % 5);
        t.append(r);
    }
    t.sort(keysFrom("-Group"));
    // Groups must fall and, within a group, Seq must rise, which is the stability check.
    for (int i = 1; i < t.count(); ++i) {
        const db::Row a = t.at(i - 1);
        const db::Row b = t.at(i);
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
    // Alpha 2, 5; alpha 4; beta's 500 rows 1, 6; then beta's 900 at row 3.
    QCOMPARE(seqs(t), QString("2,5,4,1,6,3"));

    const Money fiveHundred = Money::fromRaw(500);
    // find returns the first matching row at or after the start: 3 (Seq 1), then 4 (Seq 6) from 4,
    // and -1 from 5.
    QCOMPARE(t.find(byNameAmount, {"beta", QVariant::fromValue(fiveHundred)}), 3);
    QCOMPARE(t.find(byNameAmount, {"beta", QVariant::fromValue(fiveHundred)}, 4), 4);
    QCOMPARE(t.find(byNameAmount, {"beta", QVariant::fromValue(fiveHundred)}, 5), -1);
    // Matching follows compareText, so "Beta" finds no "beta".
    QCOMPARE(t.find(keysFrom("Name"), {"Beta"}), -1);
    // With fewer values than keys only the leading keys compare, so "alpha" lands at 2, after both
    // Alpha rows.
    QCOMPARE(t.lowerBound(byNameAmount, {"alpha"}), 2);
    // Beta at 600 falls after the 500s at 3 and 4 and before the 900 at 5.
    QCOMPARE(t.lowerBound(byNameAmount, {"beta", QVariant::fromValue(Money::fromRaw(600))}), 5);
    // A key beyond every row gives count().
    QCOMPARE(t.lowerBound(byNameAmount, {"zz"}), t.count());

    // locate scans by field names without using the sort order, and by default matches exactly.
    QCOMPARE(t.locate({"Name"}, {"ALPHA"}), -1);
    QCOMPARE(t.locate({"Name"}, {"ALPHA"}, MemTable::CaseInsensitive), 0);
    // PartialKey lets "be" match as a prefix of the name; row 5 is Seq 3, beta dated 2007-12-31.
    QCOMPARE(t.locate({"Name", "Day"}, {"be", QDate(2007, 12, 31)}, MemTable::PartialKey), 5);
    QCOMPARE(t.locate({"Seq"}, {6}), 4);
}

void TestMemTable::filterAndFieldChecks()
{
    MemTable t = sample();
    // filtered returns a new table with the same fields and the chosen rows in order, leaving t
    // with all six.
    const MemTable betas = t.filtered([](const db::Row &r) { return r.text("Name") == "beta"; });
    QCOMPARE(betas.fields(), t.fields());
    QCOMPARE(seqs(betas), QString("1,3,6"));
    // removeIf returns how many rows it removed: the three 500 rows, Seq 1, 4 and 6.
    QCOMPARE(t.removeIf([](const db::Row &r) { return r.money("Amount").raw() == 500; }), 3);
    QCOMPARE(seqs(t), QString("2,3,5"));

    Record partial;
    // Record field names match columns regardless of case ("name" fills Name, "AMOUNT" below sets
    // Amount), and the fields a record lacks become NULL.
    partial.setValue("name", "gamma");
    const int row = t.append(partial);
    QCOMPARE(t.at(row).fieldNames(), t.fields());
    QVERIFY(t.at(row).isNull("Amount"));
    t.setValue(row, "AMOUNT", QVariant::fromValue(Money::fromUnits(3)));
    QCOMPARE(t.at(row).money("Amount"), Money::fromUnits(3));

    Record stray;
    stray.setValue("Colour", "red");
    // A record with a field the table lacks is refused with DbError, as is sorting by an unknown
    // column.
    QVERIFY_THROWS_EXCEPTION(DbError, t.append(stray));
    QVERIFY_THROWS_EXCEPTION(DbError, t.sort(keysFrom("Colour")));
}

void TestMemTable::valuesReadBackAsStored_data()
{
    // The values one column is given, row after row: each reads back as a
    // Record would hold it, of the same type, whatever else the column holds.
    QTest::addColumn<QVariantList>("values");
    QTest::newRow("integers") << QVariantList{QVariant(5), QVariant(), QVariant(-7)};
    QTest::newRow("64-bit integers") << QVariantList{QVariant(qint64(1) << 40), QVariant(qint64(-3))};
    // Mixing int and qint64 in one column must not turn the int rows into qint64.
    QTest::newRow("int and 64-bit integers") << QVariantList{QVariant(qint64(9)), QVariant(9), QVariant(), QVariant(qint64(10))};
    QTest::newRow("reals") << QVariantList{QVariant(2.5), QVariant(), QVariant(-0.0), QVariant(1e9 + 0.25)};
    QTest::newRow("integers and reals") << QVariantList{QVariant(3), QVariant(2.5), QVariant(qint64(4))};
    // A null QString and an empty one must stay apart.
    QTest::newRow("texts, null and empty apart")
        << QVariantList{QVariant(QString()), QVariant(QString("")), QVariant("x"), QVariant(), QVariant(QString())};
    QTest::newRow("texts and numbers") << QVariantList{QVariant("10"), QVariant(10), QVariant(10.5), QVariant("a")};
    QTest::newRow("stored forms") << QVariantList{QVariant(true), QVariant(QDate(2008, 2, 29)),
                                                  QVariant::fromValue(Money::fromRaw(12345)), QVariant(QTime(9, 5))};
    QTest::newRow("bytes") << QVariantList{QVariant(QByteArray("\x01\x02", 2)), QVariant("text")};
    QTest::newRow("only NULL") << QVariantList{QVariant(), QVariant(QMetaType::fromType<QString>())};
}

void TestMemTable::valuesReadBackAsStored()
{
    QFETCH(QVariantList, values);
    // Same metatype and equal value, and for texts the same null-ness, because QVariant's ==
    // treats a null and an empty QString alike.
    const auto same = [](const QVariant &got, const QVariant &stored) {
        if (!stored.isValid())
            return !got.isValid();
        if (got.metaType() != stored.metaType() || got != stored)
            return false;
        return stored.metaType().id() != QMetaType::QString || got.toString().isNull() == stored.toString().isNull();
    };
    // Appended, set in place and inserted before the others.
    MemTable t({"Seq", "V"});
    for (int i = 0; i < values.size(); ++i) {
        Record r = t.newRecord();
        r.setValue("Seq", i);
        r.setValue("V", values[i]);
        t.append(r);
    }
    MemTable set({"Seq", "V"});
    for (int i = 0; i < values.size(); ++i) {
        // appendRow adds a row of NULLs; only V is then set by name, so Seq stays NULL.
        const int row = set.appendRow();
        set.setValue(row, "V", values[i]);
    }
    MemTable inserted({"V"});
    // Inserting each value at 0 from last to first leaves them in input order, so row i matches
    // values[i].
    for (int i = values.size() - 1; i >= 0; --i) {
        Record r = inserted.newRecord();
        r.setValue("V", values[i]);
        inserted.insert(0, r);
    }
    for (int i = 0; i < values.size(); ++i) {
        // The reference is the input passed through toStorage, the form a Record keeps.
        const QVariant stored = toStorage(values[i]);
        QVERIFY2(same(t.at(i).value("V"), stored), qPrintable(QString("appended row %1").arg(i)));
        QVERIFY2(same(t.at(i).toRecord().value("V"), stored), qPrintable(QString("record of row %1").arg(i)));
        QVERIFY2(same(set.at(i).value(1), stored), qPrintable(QString("set row %1").arg(i)));
        QVERIFY2(same(inserted.at(i).value(0), stored), qPrintable(QString("inserted row %1").arg(i)));
        QCOMPARE(t.at(i).isNull("V"), !stored.isValid());
        // Each typed reader must agree with the plain conversion of the stored value, and flag and
        // money with flagOf and moneyOf.
        QCOMPARE(t.at(i).text("V"), stored.toString());
        QCOMPARE(t.at(i).real("V"), stored.toDouble());
        QCOMPARE(t.at(i).integer("V"), stored.toLongLong());
        QCOMPARE(t.at(i).flag("V"), flagOf(stored));
        QCOMPARE(t.at(i).money("V"), moneyOf(stored));
    }
}

void TestMemTable::sortsAndFindsOverManyTexts()
{
    // Enough distinct texts that the table stops looking for repeats, among
    // texts given again as copies, NULLs and empty texts.
    MemTable t({"Seq", "Text", "Amount"});
    const QString shared = QStringLiteral("shared name");
    QVector<QVariant> texts;
    // Six kinds in turn: one shared string, digit strings, NULL, empty text, a unique "note i" and
    // "Note j" repeated over 50 values.
    for (int i = 0; i < 12000; ++i) {
        QVariant text;
        switch (i % 6) {
        case 0: text = shared; break;
        case 1: text = QString::number((i * 7919) % 10007); break;
        case 2: text = QVariant(); break;
        case 3: text = QString(""); break;
        case 4: text = QStringLiteral("note %1").arg(i); break;
        default: text = QStringLiteral("Note %1").arg(i % 50); break;
        }
        texts << text;
        const int row = t.appendRow();
        t.setValue(row, 0, i);
        t.setValue(row, 1, text);
        t.setValue(row, 2, qint64((i * 31) % 97));
    }
    for (int i = 0; i < t.count(); ++i)
        QCOMPARE(t.at(i).value(1), texts[i]);

    // The order compareValues gives, ties in their first order.
    QVector<int> expected(t.count());
    std::iota(expected.begin(), expected.end(), 0);
    std::stable_sort(expected.begin(), expected.end(), [&](int a, int b) {
        // Arguments swapped give Text descending; ties fall to Amount ascending, which (a*31)%97
        // recomputes, and stable_sort keeps any remaining ties in row order.
        const int c = db::compareValues(texts[b], texts[a]);
        if (c != 0)
            return c < 0; // Text descending
        return (a * 31) % 97 < (b * 31) % 97;
    });
    t.sort(keysFrom("-Text,Amount"));
    for (int i = 0; i < t.count(); ++i)
        QCOMPARE(t.at(i).integer(0), qint64(expected[i]));
    QCOMPARE(t.locate({"Text"}, {"NOTE 4"}), -1);
    // Case-insensitive locate finds the one row holding "note 4", row i = 4 with 4 % 6 == 4.
    QCOMPARE(t.at(t.locate({"Text"}, {"NOTE 4"}, MemTable::CaseInsensitive)).text("Text"), QString("note 4"));
}

void TestMemTable::changesByPositionKeepRowsTogether()
{
    MemTable t = sample();
    Record r = t.newRecord();
    r.setValue("Seq", 7);
    r.setValue("Name", "gamma");
    // insert(2) moves the old rows 2 to 5 down one, and the fields r lacks are NULL.
    t.insert(2, r);
    QCOMPARE(seqs(t), QString("1,2,7,3,4,5,6"));
    QVERIFY(t.at(2).isNull("Amount"));
    // Row 3 is now Seq 3 with the raw 900 amount.
    QCOMPARE(t.at(3).money("Amount"), Money::fromRaw(900));

    Record partial;
    partial.setValue("Seq", 8);
    t.update(3, partial); // the fields it lacks become NULL
    QCOMPARE(t.at(3).integer("Seq"), 8);
    QVERIFY(t.at(3).isNull("Name"));
    QVERIFY(t.at(3).isNull("Day"));
    QCOMPARE(t.at(4).text("Name"), QString("alpha"));

    // remove(0) drops Seq 1, and each later row's values move up with it: Seq 2 keeps its day
    // 2008-01-15.
    t.remove(0);
    QCOMPARE(seqs(t), QString("2,7,8,4,5,6"));
    QCOMPARE(t.at(0).text("Day"), QString("2008-01-15"));
    // Removes Seq 8, the row update left without a Name.
    t.removeIf([](const db::Row &row) { return row.isNull("Name"); });
    QCOMPARE(seqs(t), QString("2,7,4,5,6"));
    t.clear();
    QCOMPARE(t.count(), 0);
    // After clear the fields remain, and append returns the new row's index, 0.
    QCOMPARE(t.append(r), 0);
    QCOMPARE(t.at(0).text("Name"), QString("gamma"));
}

namespace {
// A table of many rows beside the same rows as records: every field read
// back must agree.
void compareRows(const MemTable &t, const QVector<Record> &expected, const char *where)
{
    // Compares each field by column index against the record's value of that name, reporting the
    // first mismatch with row, field and both values.
    QCOMPARE(t.count(), int(expected.size()));
    for (int i = 0; i < t.count(); ++i)
        for (int f = 0; f < t.fields().size(); ++f)
            if (t.at(i).value(f) != expected[i].value(t.fields()[f]))
                QFAIL(qPrintable(QStringLiteral("%1: row %2, %3 reads %4 for %5")
                                     .arg(QString::fromLatin1(where))
                                     .arg(i)
                                     .arg(t.fields()[f], t.at(i).value(f).toString(),
                                          expected[i].value(t.fields()[f]).toString())));
}
} // namespace

void TestMemTable::rowsPutInPlaceAmongMany_data()
{
    // Whether keepOrderApart runs before the changes or the table makes that order itself at the
    // first row put in place.
    QTest::addColumn<bool>("orderFirst");
    QTest::newRow("order made at the first row put in place") << false;
    QTest::newRow("order made before") << true;
}

void TestMemTable::rowsPutInPlaceAmongMany()
{
    QFETCH(bool, orderFirst);
    // Rows inserted among and removed from tens of thousands, as a view of
    // years keeps a saved log in its place: every row reads as a table
    // built in that order would, through every way of reading and changing
    // it, and a copy taken on the way stays as it was.
    MemTable t({"Seq", "Name", "Amount", "Note"});
    QVector<Record> expected;
    const auto make = [&](int seq, const QVariant &name, const QVariant &amount, const QVariant &note) {
        Record r = t.newRecord();
        r.setValue("Seq", seq);
        r.setValue("Name", name);
        r.setValue("Amount", amount);
        r.setValue("Note", note);
        return r;
    };
    const QStringList names{"beta", "Alpha", "gamma", "alpha", "Delta"};
    // 20000 rows with repeated names, amounts from (i*37)%1001 and a Note column of only NULLs.
    for (int i = 0; i < 20000; ++i) {
        const Record r = make(i, names[i % names.size()], qint64((i * 37) % 1001), QVariant());
        t.append(r);
        expected.append(r);
    }
    if (orderFirst) {
        // Making the order apart must leave every value reading as before.
        t.keepOrderApart();
        compareRows(t, expected, "order made");
    }
    quint32 seed = 12345;
    // A fixed linear congruential generator makes the 400 steps the same on every run; the shift
    // drops the low bits, which cycle quickly in such a recurrence.
    const auto next = [&seed](int below) {
        seed = seed * 1103515245u + 12345u;
        return int((seed >> 8) % quint32(below));
    };
    MemTable copy;
    QVector<Record> copied;
    int seq = 20000;
    for (int step = 0; step < 400; ++step) {
        // at is drawn below count(), so it always names an existing row for remove, update and
        // setValue.
        const int at = next(t.count());
        // Steps cycle through two inserts, a remove, an update and a setValue, so the table grows
        // by one row every five steps.
        switch (step % 5) {
        case 0:
        case 1: {
            // A Note column of NULLs until now takes texts, and an amount
            // once comes as a text (the column then holds both).
            const QVariant amount = step == 6 ? QVariant(QStringLiteral("n/a")) : QVariant(qint64(next(5000)));
            const Record r = make(seq++, names[next(names.size())], amount,
                                  step > 100 ? QVariant(QStringLiteral("note %1").arg(step)) : QVariant());
            t.insert(at, r);
            expected.insert(at, r);
            break;
        }
        case 2:
            t.remove(at);
            expected.remove(at);
            break;
        case 3: {
            const Record r = make(seq++, QStringLiteral("changed"), qint64(step), QVariant());
            t.update(at, r);
            expected[at] = r;
            break;
        }
        default:
            t.setValue(at, "Name", QStringLiteral("set %1").arg(step));
            expected[at].setValue("Name", QStringLiteral("set %1").arg(step));
            // Name is set by name and Amount by its index 2, so both ways of setting are
            // exercised.
            t.setValue(at, 2, qint64(-step));
            expected[at].setValue("Amount", qint64(-step));
            break;
        }
        if (step == 200) {
            // The copy taken at step 200 must keep its values through the changes that follow to
            // t.
            copy = t;
            copied = expected;
        }
        // At step 300 a row goes on the end and the first is dropped, shifting every position by
        // one.
        if (step == 300) {
            const Record r = make(seq++, QStringLiteral("last"), qint64(1), QVariant());
            t.append(r);
            expected.append(r);
            t.remove(0);
            expected.removeFirst();
        }
    }
    compareRows(t, expected, "changed");
    compareRows(copy, copied, "copy");
    const int seqField = t.fieldIndex("Seq");
    // Seq values are unique, so findInteger and locate must both give the row's position, at both
    // ends and in the middle.
    for (const int i : {0, 1, 777, t.count() / 2, t.count() - 1}) {
        const qint64 wanted = expected[i].integer("Seq");
        QCOMPARE(t.findInteger(seqField, wanted), i);
        QCOMPARE(t.locate({"Seq"}, {wanted}), i);
        QCOMPARE(t.at(i).integer(seqField), wanted);
        QCOMPARE(t.at(i).toRecord().value("Name"), expected[i].value("Name"));
    }
    // No row has Seq -1.
    QCOMPARE(t.findInteger(seqField, -1), -1);

    // Filtered and sorted, the rows go by the order they were put in.
    const auto kept = [](const QVariant &name) { return name.toString().startsWith(QLatin1Char('s')); };
    QVector<Record> some;
    for (const Record &r : std::as_const(expected))
        if (kept(r.value("Name")))
            some.append(r);
    compareRows(t.filtered([&](const db::Row &r) { return kept(r.value("Name")); }), some, "filtered");
    // Sorting a copy must leave t in its order, checked again below.
    MemTable sorted = t;
    QVector<Record> inOrder = expected;
    std::stable_sort(inOrder.begin(), inOrder.end(),
                     [](const Record &a, const Record &b) { return compareRecords(a, b, keysFrom("Name")) < 0; });
    sorted.sort(keysFrom("Name"));
    compareRows(sorted, inOrder, "sorted");
    compareRows(t, expected, "left unsorted");
    // A row put among the sorted rows, and the rows dropped by a test.
    const Record r = make(seq++, QStringLiteral("Alpha"), qint64(0), QVariant());
    // insert into a sorted table goes at the given index, not into sort order.
    sorted.insert(5, r);
    inOrder.insert(5, r);
    compareRows(sorted, inOrder, "sorted, one more");
    // The count removed is the number of rows whose name does not start with 's'.
    QCOMPARE(t.removeIf([&](const db::Row &row) { return !kept(row.value("Name")); }), int(expected.size() - some.size()));
    compareRows(t, some, "removed");
    t.insert(1, r);
    some.insert(1, r);
    compareRows(t, some, "removed, one more");
}

void TestMemTable::sortsInStepsAsInOne_data()
{
    QTest::addColumn<QString>("keys");
    QTest::newRow("texts") << "Name,Day";
    QTest::newRow("texts, one descending") << "-Name,Day";
    QTest::newRow("a text and a number") << "Name,-Amount";
    QTest::newRow("a number alone") << "Amount";
}

void TestMemTable::sortsInStepsAsInOne()
{
    // More rows than one step of the sort takes, unevenly, with NULLs and
    // texts alike but for their case, in the order records compare.
    QFETCH(QString, keys);
    MemTable t({"Seq", "Name", "Amount", "Day"});
    QVector<Record> expected;
    const QStringList names{"beta", "Alpha", "alpha", "", "Gamma"};
    for (int i = 0; i < 100003; ++i) {
        Record r = t.newRecord();
        r.setValue("Seq", i);
        // Every eleventh name is NULL; the rest cycle over five names, including empty text and
        // two that differ only in case.
        r.setValue("Name", i % 11 == 0 ? QVariant() : QVariant(names[(i * 7) % names.size()]));
        r.setValue("Amount", qint64((i * 7919) % 101));
        // Days as ISO text, so text order is date order.
        r.setValue("Day", QDate(2020, 1, 1).addDays((i * 31) % 400).toString(Qt::ISODate));
        t.append(r);
        expected.append(r);
    }
    const SortKeys sortKeys = keysFrom(keys);
    std::stable_sort(expected.begin(), expected.end(),
                     [&](const Record &a, const Record &b) { return compareRecords(a, b, sortKeys) < 0; });
    // The callback counts the pauses between steps; at least three shows the sort ran in steps,
    // and both tables must end in the stable_sort reference order.
    int breaths = 0;
    MemTable inOne = t;
    t.sort(sortKeys, [&breaths] { ++breaths; });
    inOne.sort(sortKeys);
    QVERIFY2(breaths >= 3, qPrintable(QString::number(breaths)));
    for (int i = 0; i < t.count(); ++i) {
        QCOMPARE(t.at(i).integer("Seq"), expected[i].integer("Seq"));
        QCOMPARE(inOne.at(i).integer("Seq"), expected[i].integer("Seq"));
    }
}

void TestMemTable::copiesAndRows()
{
    MemTable t = sample();
    const MemTable copy = t;
    // toRecord takes the values as they are now, while the Row keeps reading the table's row 1.
    const Record before = t.at(1).toRecord();
    const db::Row row = t.at(1);
    t.setValue(1, "Name", "changed");
    // A copy of the table and a record taken from it stay as they were; a
    // row reads the table as it is.
    QCOMPARE(copy.at(1).text("Name"), QString("Alpha"));
    QCOMPARE(before.text("Name"), QString("Alpha"));
    QCOMPARE(row.text("Name"), QString("changed"));
    QCOMPARE(row.fieldNames(), t.fields());
    QCOMPARE(t.records().at(1).text("Name"), QString("changed"));
    // copy still has six records, and fromRecords rebuilds a table whose last row is Seq 6 with
    // raw amount 500.
    QCOMPARE(copy.records().size(), 6);
    QCOMPARE(MemTable::fromRecords(copy.records()).at(5).money("Amount"), Money::fromRaw(500));
}

QTEST_GUILESS_MAIN(TestMemTable)
#include "tst_memtable.moc"
