/*
 * Tests, with QtTest, how typed text is read as numbers under a locale's separators, how Money
 * holds amounts exactly as ten-thousandths and refuses values out of range, how running totals
 * stay exact as values come and go, and how values are rounded to the decimals a field's pattern
 * or mask shows. Each data function builds rows that the matching test function fetches by column
 * name. Rows choose separators by name through settingsNamed, wrapped in ScopedRegionalSettings.
 * Before each call that can fail, its output is seeded with a sentinel so a refused input can be
 * shown to leave it as it was.
 */
#include "platform/core/Errors.h"
#include "platform/core/Formats.h"
#include "platform/core/Money.h"
#include "platform/core/MoneyTotal.h"
#include "platform/core/NumberMask.h"
#include "platform/core/NumberText.h"
#include "platform/core/RealTotal.h"
#include "platform/core/RegionalSettings.h"

#include <QtTest>

#include <limits>

namespace {
// Maps a row's locale name to separators: "de" reads a comma as the decimal and points between
// groups, and "fr" a comma decimal with narrow no-break space groups. Any other name, "en"
// included, returns default-constructed settings, which the en rows show read a point as the
// decimal and a comma between groups.
RegionalSettings settingsNamed(const QString &name)
{
    RegionalSettings s;
    if (name == "de") {
        s.decimalSeparator = ",";
        s.groupSeparator = ".";
    } else if (name == "fr") {
        s.decimalSeparator = ",";
        s.groupSeparator = QString(QChar(0x202F)); // a narrow no-break space
    }
    return s;
}
} // namespace

// The one grammar by which every hours, units, rate and amount field reads
// what a user types.
class TestNumberText : public QObject
{
    Q_OBJECT
private slots:
    void numbers_data();
    void numbers();
    void amountsAreExactAndInRange_data();
    void amountsAreExactAndInRange();
    void doublesOutOfRangeAreReported_data();
    void doublesOutOfRangeAreReported();
    void sumsPastTheRangeAreRefused_data();
    void sumsPastTheRangeAreRefused();
    void totalsKeptUpToDateReadAsSummedAfresh();
    void keptToTheDecimalsShown_data();
    void keptToTheDecimalsShown();
    void workedOutValuesKeptAsShown_data();
    void workedOutValuesKeptAsShown();
};

// Each row gives the locale name, the text as typed, whether it must parse, and the plain form
// expected, with a point decimal and no groups. Groups are strict: the first has one to three
// digits, each later one exactly three, and none may follow the decimal.
void TestNumberText::numbers_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<QString>("plain");

    QTest::newRow("whole") << "en" << "15" << true << "15";
    QTest::newRow("decimals") << "en" << "1.5" << true << "1.5";
    QTest::newRow("blanks around") << "en" << "  12.25 " << true << "12.25";
    QTest::newRow("negative") << "en" << "-0.5" << true << "-0.5";
    QTest::newRow("plus sign") << "en" << "+3" << true << "3";
    QTest::newRow("no whole part") << "en" << ".75" << true << "0.75";
    QTest::newRow("no decimals after the point") << "en" << "4." << true << "4";
    QTest::newRow("groups of three") << "en" << "1,234,567.89" << true << "1234567.89";
    QTest::newRow("short first group") << "en" << "12,345" << true << "12345";

    // Rejected rows carry an empty plain form that is never compared, since the output must keep
    // its sentinel.
    QTest::newRow("group separator as a decimal") << "en" << "1,5" << false << "";
    QTest::newRow("group of two") << "en" << "12,34" << false << "";
    QTest::newRow("group of four") << "en" << "1,2345" << false << "";
    QTest::newRow("long first group") << "en" << "1234,567" << false << "";
    QTest::newRow("group after the point") << "en" << "1.234,5" << false << "";
    QTest::newRow("leading separator") << "en" << ",500" << false << "";
    QTest::newRow("letters") << "en" << "abc" << false << "";
    QTest::newRow("letters after digits") << "en" << "12abc" << false << "";
    QTest::newRow("exponent") << "en" << "1e15" << false << "";
    QTest::newRow("currency sign") << "en" << "$12" << false << "";
    QTest::newRow("two points") << "en" << "1.2.3" << false << "";
    QTest::newRow("hours and minutes") << "en" << "1:30" << false << "";
    QTest::newRow("sign alone") << "en" << "-" << false << "";
    QTest::newRow("point alone") << "en" << "." << false << "";
    QTest::newRow("empty") << "en" << "" << false << "";
    QTest::newRow("inner blank") << "en" << "1 000" << false << "";

    // Under fr an ordinary space typed between groups is accepted, while under en the same blank
    // fails in the "inner blank" row.
    QTest::newRow("comma decimal") << "de" << "1,5" << true << "1.5";
    QTest::newRow("point groups") << "de" << "1.234,5" << true << "1234.5";
    QTest::newRow("point as a decimal") << "de" << "1.5" << false << "";
    QTest::newRow("blank groups, typed plainly") << "fr" << "1 234,5" << true << "1234.5";
    QTest::newRow("blank groups, as the locale writes them") << "fr" << QString("1") + QChar(0x202F) + "234" << true
                                                             << "1234";
}

void TestNumberText::numbers()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(QString, plain);
    ScopedRegionalSettings regional(settingsNamed(locale));
    // The sentinel text, and d seeded to -1 below, show that a rejected input leaves the output
    // unchanged.
    QString out = "untouched";
    QCOMPARE(PlainDecimalFromText(typed, &out), valid);
    QCOMPARE(out, valid ? plain : QString("untouched"));
    double d = -1;
    QCOMPARE(NumberFromText(typed, &d), valid);
    if (valid)
        QCOMPARE(d, plain.toDouble());
    else
        QCOMPARE(d, -1.0);
}

// Raw amounts count ten-thousandths: 1,234.56 becomes 12345600. The fifth decimal rounds away from
// zero, so -0.00005 gives -1. 900 trillion is 9e18 raw, under the qint64 maximum of about 9.22e18,
// while 1,000 trillion would need 1e19 and is refused.
void TestNumberText::amountsAreExactAndInRange_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("cents") << "1,234.56" << true << qint64(12345600);
    QTest::newRow("fifth decimal rounds away from zero") << "-0.00005" << true << qint64(-1);
    QTest::newRow("largest whole amount") << "900,000,000,000,000" << true << qint64(9000000000000000000);
    QTest::newRow("beyond the range") << "1,000,000,000,000,000" << false << qint64(0);
    QTest::newRow("no number") << "abc" << false << qint64(0);
}

void TestNumberText::amountsAreExactAndInRange()
{
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(qint64, raw);
    ScopedRegionalSettings regional(settingsNamed("en"));
    // Starting at raw 7 shows that refused text leaves the amount unchanged.
    Money m = Money::fromRaw(7);
    QCOMPARE(MoneyFromText(typed, &m), valid);
    QCOMPARE(m.raw(), valid ? raw : 7);
}

// 110 × 1.5 = 165 gives 1650000 raw. 1e15 × 110 would need 1.1e21 raw, NaN has no amount and
// HUGE_VAL is infinite, so none of these can be held.
void TestNumberText::doublesOutOfRangeAreReported_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<bool>("held");
    QTest::addColumn<qint64>("raw");
    QTest::newRow("an hour's pay") << 110.0 * 1.5 << true << qint64(1650000);
    QTest::newRow("near the end of the range") << 9.0e14 << true << qint64(9000000000000000000);
    QTest::newRow("hours of 1e15 at 110") << 1e15 * 110.0 << false << qint64(0);
    QTest::newRow("negative beyond") << -1e16 << false << qint64(0);
    QTest::newRow("no number") << std::nan("") << false << qint64(0);
    QTest::newRow("infinite") << HUGE_VAL << false << qint64(0);
}

void TestNumberText::doublesOutOfRangeAreReported()
{
    QFETCH(double, value);
    QFETCH(bool, held);
    QFETCH(qint64, raw);
    Money m = Money::fromRaw(7);
    // The pointer overload reports failure by returning false and leaves m alone. The one-argument
    // overload, checked below, throws MoneyRangeError instead.
    QCOMPARE(Money::fromDouble(value, &m), held);
    QCOMPARE(m.raw(), held ? raw : 7);
    if (held)
        QCOMPARE(Money::fromDouble(value).raw(), raw);
    else
        QVERIFY_THROWS_EXCEPTION(MoneyRangeError, Money::fromDouble(value));
}

// Rows name an operation on two raw values. The top's opposite fits because -max is min + 1, but
// the bottom's opposite does not, since qint64 has one more negative value than positive. Twice
// 9e18 exceeds the maximum, while 123456 × 1000 = 123456000 is held.
void TestNumberText::sumsPastTheRangeAreRefused_data()
{
    QTest::addColumn<qint64>("a");
    QTest::addColumn<QString>("op");
    QTest::addColumn<qint64>("b");
    QTest::addColumn<bool>("held");
    QTest::addColumn<qint64>("result");
    const qint64 top = std::numeric_limits<qint64>::max(), bottom = std::numeric_limits<qint64>::min();
    const qint64 nineHundredTrillion = 9000000000000000000LL; // 900,000,000,000,000.0000
    QTest::newRow("two of 900 trillion") << nineHundredTrillion << "+" << nineHundredTrillion << false << qint64(0);
    QTest::newRow("up to the top") << top - 5 << "+" << qint64(5) << true << top;
    QTest::newRow("a ten-thousandth past the top") << top << "+" << qint64(1) << false << qint64(0);
    QTest::newRow("down to the bottom") << bottom + 5 << "-" << qint64(5) << true << bottom;
    QTest::newRow("below the bottom") << -nineHundredTrillion << "-" << nineHundredTrillion << false << qint64(0);
    QTest::newRow("added onto") << nineHundredTrillion << "+=" << nineHundredTrillion << false << qint64(0);
    QTest::newRow("taken from") << -nineHundredTrillion << "-=" << nineHundredTrillion << false << qint64(0);
    QTest::newRow("the bottom's opposite") << bottom << "neg" << qint64(0) << false << qint64(0);
    QTest::newRow("the top's opposite") << top << "neg" << qint64(0) << true << -top;
    QTest::newRow("so many alike") << nineHundredTrillion << "times" << qint64(2) << false << qint64(0);
    QTest::newRow("so many alike, held") << qint64(123456) << "times" << qint64(1000) << true << qint64(123456000);
}

// A total that cannot be held is refused in words, never wrapped round
// into another amount (two of 900 trillion once showed minus 44 trillion).
void TestNumberText::sumsPastTheRangeAreRefused()
{
    QFETCH(qint64, a);
    QFETCH(QString, op);
    QFETCH(qint64, b);
    QFETCH(bool, held);
    QFETCH(qint64, result);
    // Each call builds fresh amounts, so the compound forms change only their own copy x. Any
    // other op string, "times" here, multiplies by b.
    const auto work = [&] {
        Money x = Money::fromRaw(a);
        const Money y = Money::fromRaw(b);
        if (op == "+")
            return x + y;
        if (op == "-")
            return x - y;
        if (op == "+=")
            return x += y;
        if (op == "-=")
            return x -= y;
        if (op == "neg")
            return -x;
        return x.times(b);
    };
    if (held) {
        QCOMPARE(work().raw(), result);
        return;
    }
    // A refused operation must throw MoneyRangeError with a message that mentions "too large".
    // Returning any value fails the test.
    try {
        work();
        QFAIL("the sum was held");
    } catch (const MoneyRangeError &e) {
        QVERIFY2(e.message().contains("too large"), qPrintable(e.message()));
    }
}

// Totals a list keeps up to date as rows come and go: a row taken out leaves
// the very total of the rows left, in whatever order they came, and a total
// past what can be held says so until the row at fault goes again.
void TestNumberText::totalsKeptUpToDateReadAsSummedAfresh()
{
    // Thirds and tenths: summed as doubles, in two orders, and with one
    // taken out again, their last bits would differ.
    const double hours[] = {1.0 / 3, 0.1, 0.2, 8.25, 1.0 / 60, 1e9, 13.0 / 12, 0.7};
    // Three totals of the same hours: one in forward order, one in reverse, and one forward with a
    // value added and then removed. All three must read the same.
    RealTotal forward, backward, withOneMore;
    for (double h : hours)
        forward += h;
    for (int i = int(std::size(hours)) - 1; i >= 0; --i)
        backward += hours[i];
    withOneMore = forward;
    withOneMore += 123456.789;
    withOneMore -= 123456.789;
    QCOMPARE(backward.value(), forward.value());
    QCOMPARE(withOneMore.value(), forward.value());
    RealTotal tenths;
    for (int i = 0; i < 3; ++i)
        tenths += 0.1;
    QCOMPARE(tenths.value(), 0.3); // as doubles added: 0.30000000000000004
    // Taking out 1e9 must leave exactly what summing the other seven hours gives.
    withOneMore -= 1e9;
    RealTotal without;
    for (double h : hours)
        if (h != 1e9)
            without += h;
    QCOMPARE(withOneMore.value(), without.value());
    // Adding 1e12 takes the total past what can be held, so it reads 0 and reports tooLarge.
    // Removing the same value brings back the forward total exactly.
    RealTotal huge = forward;
    huge += 1e12;
    QVERIFY(huge.tooLarge());
    QCOMPARE(huge.value(), 0.0);
    huge -= 1e12;
    QVERIFY(!huge.tooLarge());
    QCOMPARE(huge.value(), forward.value());

    // The same rules hold for amounts. 9e18 + 1234 is held, and a second 9e18 puts the total out
    // of range, so it reads as an empty Money. Taking that 9e18 out again restores 9e18 + 1234.
    const qint64 nineHundredTrillion = 9000000000000000000LL;
    MoneyTotal amounts;
    amounts += Money::fromRaw(nineHundredTrillion);
    amounts += Money::fromRaw(1234);
    QCOMPARE(amounts.value(), Money::fromRaw(nineHundredTrillion + 1234));
    amounts += Money::fromRaw(nineHundredTrillion);
    QVERIFY(amounts.tooLarge());
    QCOMPARE(amounts.value(), Money());
    amounts -= Money::fromRaw(nineHundredTrillion);
    QVERIFY(!amounts.tooLarge());
    QCOMPARE(amounts.value(), Money::fromRaw(nineHundredTrillion + 1234));
    // Going below works the same way: two subtractions of 9e18 give -1.8e19, past the qint64
    // minimum. Adding the amounts total brings it back in range at 1234 - 9e18.
    MoneyTotal below;
    below -= Money::fromRaw(nineHundredTrillion);
    below -= Money::fromRaw(nineHundredTrillion);
    QVERIFY(below.tooLarge());
    below += amounts;
    QCOMPARE(below.value(), Money::fromRaw(1234 - nineHundredTrillion));
}

// The pattern's decimals set how many places are kept: two for "##0.00", four for "##0.00##", none
// for "###,##0", and every digit for an empty pattern. Rounding works on the typed digits, so
// 9.995 carries through to 10.00, shorter input such as 12.5 is not padded, and -0.004 rounds to
// 0.00 with no sign.
void TestNumberText::keptToTheDecimalsShown_data()
{
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("pattern"); // of the field the number is typed into
    QTest::addColumn<QString>("kept");    // plain decimal text
    QTest::addColumn<double>("value");
    // Halves away from zero, on the digits as typed (12.345 is no exact double).
    QTest::newRow("a half up") << "12.345" << "##0.00" << "12.35" << 12.35;
    QTest::newRow("just under a half") << "12.34499" << "##0.00" << "12.34" << 12.34;
    QTest::newRow("negative half") << "-12.345" << "##0.00" << "-12.35" << -12.35;
    QTest::newRow("carries over") << "9.995" << "##0.00" << "10.00" << 10.0;
    QTest::newRow("four shown") << "12.34567" << "##0.00##" << "12.3457" << 12.3457;
    QTest::newRow("fewer than shown") << "12.5" << "##0.00##" << "12.5" << 12.5;
    QTest::newRow("none shown") << "12.5" << "###,##0" << "13" << 13.0;
    QTest::newRow("small negative to nothing") << "-0.004" << "##0.00" << "0.00" << 0.0;
    QTest::newRow("no pattern keeps all") << "1.23456789" << "" << "1.23456789" << 1.23456789;
}

void TestNumberText::keptToTheDecimalsShown()
{
    QFETCH(QString, typed);
    QFETCH(QString, pattern);
    QFETCH(QString, kept);
    QFETCH(double, value);
    // These are the default settings, the same ones the en rows get, so a point is read as the
    // decimal.
    ScopedRegionalSettings regional(RegionalSettings{});
    QString plain;
    QVERIFY(PlainDecimalFromText(typed, &plain));
    // Both routes must agree: rounding the plain text, and the NumberFromText overload that takes
    // the decimals and yields a double.
    QCOMPARE(RoundPlainDecimal(plain, PatternDecimals(pattern)), kept);
    double v = 0;
    QVERIFY(NumberFromText(typed, PatternDecimals(pattern), &v));
    QCOMPARE(v, value);
}

void TestNumberText::workedOutValuesKeptAsShown_data()
{
    QTest::addColumn<double>("value"); // worked out, not typed: products, sums
    QTest::addColumn<int>("decimals");
    QTest::addColumn<QString>("mask"); // of the field that shows it
    QTest::addColumn<double>("kept");
    QTest::newRow("units past four") << 2.34567 << UnitsDecimals << "##0.00##" << 2.3457;
    QTest::newRow("units of two") << 2.5 << UnitsDecimals << "##0.00##" << 2.5;
    QTest::newRow("a third of a unit") << 1 / 3.0 << UnitsDecimals << "##0.00##" << 0.3333;
    QTest::newRow("units below zero") << -2.34567 << UnitsDecimals << "##0.00##" << -2.3457;
    QTest::newRow("two places: a sixtieth") << 1 / 60.0 << 2 << "##0.00" << 0.02;
    QTest::newRow("two places: a quarter stands") << 0.25 << 2 << "##0.00" << 0.25;
    QTest::newRow("two places: a half below zero") << -0.125 << 2 << "##0.00" << -0.13;
    QTest::newRow("two places: no exact double of a half") << 1.005 << 2 << "##0.00" << 1.01;
    QTest::newRow("beyond any amount") << 1e300 << UnitsDecimals << "" << 1e300;
}

void TestNumberText::workedOutValuesKeptAsShown()
{
    QFETCH(double, value);
    QFETCH(int, decimals);
    QFETCH(QString, mask);
    QFETCH(double, kept);
    ScopedRegionalSettings regional(RegionalSettings{});
    // Keeping decimals a second time must change nothing, so a kept value stays stable if worked
    // on again.
    QCOMPARE(KeepDecimals(value, decimals), kept);
    QCOMPARE(KeepDecimals(kept, decimals), kept);
    // The number kept is the one the field shows, and what it shows reads
    // back as that number.
    if (!mask.isEmpty()) {
        // The raw value and the kept value must show the same text through the mask, and that text
        // must read back as the kept number. For example, 1/60 shows as 0.02 and reads as 0.02.
        QCOMPARE(FormatRealMask(kept, mask), FormatRealMask(value, mask));
        double read = 0;
        QVERIFY(NumberFromText(FormatRealMask(value, mask), &read));
        QCOMPARE(read, kept);
    }
}

// Runs the slots without constructing an application object. The moc output included below
// supplies the Q_OBJECT code for the class declared in this .cpp file.
QTEST_APPLESS_MAIN(TestNumberText)
#include "tst_numbertext.moc"
