/*
 * Checks the functions that turn Money and doubles into text through a picture mask, and those
 * that choose how many decimals hours, units and rates show, alone or beside a rate and an amount.
 * Each check is a Qt data-driven pair: the _data slot lists rows of input and expected text, and
 * the slot of the same name fetches one row and compares. Mask results are compared with
 * regional(text). The figure checks instead pass a formatter to showsUnderBothSeparators, which
 * runs it twice: once under default settings, once with comma decimals and dot grouping.
 */
#include "RegionalNumbers.h"
#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"
#include "platform/core/RegionalSettings.h"

#include <QtTest>
#include <functional>

namespace {
// `shown` gives `text` under plain settings, and the same digits with the
// separators of a comma-decimal user.
void showsUnderBothSeparators(const std::function<QString()> &shown, const QString &text)
{
    {
        ScopedRegionalSettings plain{RegionalSettings()};
        QCOMPARE(shown(), text);
    }
    // Built only after the braces above have closed the plain scope, so the two
    // ScopedRegionalSettings never overlap.
    RegionalSettings comma;
    comma.decimalSeparator = QStringLiteral(",");
    comma.groupSeparator = QStringLiteral(".");
    ScopedRegionalSettings scoped(comma);
    QString expected = text;
    // Swaps the two separators through '#' as a holding mark: "1,234.6667" becomes "1,234#6667",
    // then "1.234#6667", then "1.234,6667". Replacing '.' with ',' directly would merge the two
    // into one.
    expected.replace('.', '#').replace(',', '.').replace('#', ',');
    QCOMPARE(shown(), expected);
}
} // namespace

class TestNumberMask : public QObject
{
    Q_OBJECT
private slots:
    void money_data();
    void money();
    void real_data();
    void real();
    void figures_data();
    void figures();
    void figuresAtRate_data();
    void figuresAtRate();
};

void TestNumberMask::money_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    // In these rows raw reads as ten-thousandths: 12345000 is 1234.5, shown with the mask's two
    // decimals.
    QTest::newRow("grouped") << qint64(12345000) << "###,###,##0.00" << "1,234.50";
    QTest::newRow("negative") << qint64(-12345000) << "###,###,##0.00" << "-1,234.50";
    // 123450 is 12.345; its third decimal 5 rounds up to 12.35, and -12.345 rounds down to -12.35.
    QTest::newRow("half away from zero") << qint64(123450) << "##,##0.00" << "12.35";
    QTest::newRow("negative half away") << qint64(-123450) << "##,##0.00" << "-12.35";
    // -40 is -0.004, which rounds to 0.00 and must lose its sign.
    QTest::newRow("rounds to zero, no minus") << qint64(-40) << "#,##0.00" << "0.00";
    QTest::newRow("zero") << qint64(0) << "###,##0.00" << "0.00";
    QTest::newRow("no grouping") << qint64(12345678900) << "###0.00" << "1234567.89";
    // Decimals written as '#' are optional, so 1.5 drops its trailing zero; with no decimals, 12.5
    // rounds half away to 13.
    QTest::newRow("optional decimals") << qint64(15000) << "#,##0.##" << "1.5";
    QTest::newRow("whole units") << qint64(125000) << "#,##0" << "13";
    QTest::newRow("currency text kept") << qint64(12345000) << "$#,##0.00" << "$1,234.50";
}

void TestNumberMask::money()
{
    QFETCH(qint64, raw);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QCOMPARE(FormatMoneyMask(Money::fromRaw(raw), mask), regional(text));
}

void TestNumberMask::real_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("exchange rate") << 1.25 << "####0.00000000" << "1.25000000";
    QTest::newRow("rate rounded") << 0.123456789 << "####0.00000000" << "0.12345679";
    // Rounding to eight decimals carries into a new whole digit.
    QTest::newRow("rate carries") << 9.999999999 << "####0.00000000" << "10.00000000";
    // As a double, 2.675 lies just under 2.675, yet the row expects 2.68.
    QTest::newRow("hours") << 2.675 << "##,##0.00" << "2.68";
    QTest::newRow("negative hours") << -1234.5 << "##,##0.00" << "-1,234.50";
}

void TestNumberMask::real()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QCOMPARE(FormatRealMask(value, mask), regional(text));
}

void TestNumberMask::figures_data()
{
    // Hours, units and rates show the decimals they are used with, two and
    // up to four, always with a leading zero; totals of hours may group.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("quarter hours") << "hours" << 8.25 << "8.25";
    // 8 + 1/6 is 8.1666..., cut to four decimals at most and rounded: 8.1667.
    QTest::newRow("8 h 10 min") << "hours" << 8 + 1.0 / 6 << "8.1667";
    QTest::newRow("a minute") << "hours" << 1.0 / 60 << "0.0167";
    QTest::newRow("1 h 5 min") << "hours" << 13.0 / 12 << "1.0833";
    // Trailing zeros are dropped, but never below two decimals: 1.234 keeps three, and 0.5 shows
    // 0.50.
    QTest::newRow("typed 1.234") << "hours" << 1.234 << "1.234";
    QTest::newRow("half an hour") << "hours" << 0.5 << "0.50";
    QTest::newRow("whole hours") << "hours" << 8.0 << "8.00";
    QTest::newRow("no hours") << "hours" << 0.0 << "0.00";
    QTest::newRow("45 s, a fifth decimal") << "hours" << 0.0125 << "0.0125";
    QTest::newRow("fifth decimal, half away") << "hours" << 0.00005 << "0.0001";
    QTest::newRow("negative minute") << "hours" << -1.0 / 60 << "-0.0167";
    QTest::newRow("hours ungrouped") << "hours" << 1234.5 << "1234.50";
    // Only "total", which calls FormatHours with true, groups the thousands.
    QTest::newRow("total grouped") << "total" << 1234.5 + 1.0 / 6 << "1,234.6667";
    QTest::newRow("total of halves") << "total" << 0.5 << "0.50";
    QTest::newRow("units") << "units" << 2.3457 << "2.3457";
    QTest::newRow("half a unit") << "units" << 0.5 << "0.50";
    QTest::newRow("rate below one") << "rate" << 0.67 << "0.67";
    QTest::newRow("rate of a mile") << "rate" << 0.305 << "0.305";
    QTest::newRow("rate") << "rate" << 90.0 << "90.00";
}

void TestNumberMask::figures()
{
    QFETCH(QString, kind);
    QFETCH(double, value);
    QFETCH(QString, text);
    // kind picks the formatter; any kind other than the three named falls to FormatRate.
    const auto shown = [&] {
        return kind == "hours"   ? FormatHours(value)
               : kind == "total" ? FormatHours(value, true)
               : kind == "units" ? FormatUnits(value)
                                 : FormatRate(value);
    };
    showsUnderBothSeparators(shown, text);
}

void TestNumberMask::figuresAtRate_data()
{
    // A line's hours or units beside its rate and amount: the fewest
    // decimals, two to six, at which they times the rate as shown come to
    // the amount to the cent; none fitting, the decimals they carry, up to
    // four.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("quantity");
    QTest::addColumn<double>("rate");
    QTest::addColumn<QString>("amount");
    QTest::addColumn<QString>("text");
    // Traced: 0.02 * 95 = 1.90, 0.017 * 95 = 1.615 -> 1.62, 0.0167 * 95 = 1.5865 -> 1.59, 0.01667
    // * 95 = 1.58365 -> 1.58, so five decimals is the first that fits. At 90.00, 0.0167 * 90 =
    // 1.503 -> 1.50 already fits at four.
    QTest::newRow("a minute at 95.00") << "hours" << 1.0 / 60 << 95.0 << "1.58" << "0.01667";
    QTest::newRow("a minute at 90.00") << "hours" << 1.0 / 60 << 90.0 << "1.50" << "0.0167";
    QTest::newRow("a minute at 97.00") << "hours" << 1.0 / 60 << 97.0 << "1.62" << "0.0167";
    QTest::newRow("a minute at 450.00") << "hours" << 1.0 / 60 << 450.0 << "7.50" << "0.01667";
    QTest::newRow("a minute at 4500.00") << "hours" << 1.0 / 60 << 4500.0 << "75.00" << "0.016667";
    QTest::newRow("8 h 10 min at 90.00") << "hours" << 8 + 1.0 / 6 << 90.0 << "735.00" << "8.1667";
    QTest::newRow("8 h 10 min at 450.00") << "hours" << 8 + 1.0 / 6 << 450.0 << "3675.00" << "8.16667";
    QTest::newRow("quarter hours") << "hours" << 8.25 << 450.0 << "3712.50" << "8.25";
    QTest::newRow("1 h 5 min at 40.00") << "hours" << 13.0 / 12 << 40.0 << "43.33" << "1.0833";
    // Worth a half cent, billed away from zero: the six-decimal value on
    // the far side of the quantity is the one that multiplies out.
    QTest::newRow("1 h 5 min at 127.50, half a cent") << "hours" << 13.0 / 12 << 127.5 << "138.13" << "1.083334";
    // At 127.00, 1.083 * 127 = 137.541 -> 137.54, and 1.0833 * 127 = 137.5791 -> 137.58 fits, so
    // four decimals are enough.
    QTest::newRow("1 h 5 min at 127.00 beside it") << "hours" << 13.0 / 12 << 127.0 << "137.58" << "1.0833";
    QTest::newRow("11 min at 97.50, half a cent") << "hours" << 11.0 / 60 << 97.5 << "17.88" << "0.183334";
    QTest::newRow("2 h 53 min at 142.50, half a cent") << "hours" << 173.0 / 60 << 142.5 << "410.88" << "2.883334";
    QTest::newRow("2 h 53 min at 142.00 beside it") << "hours" << 173.0 / 60 << 142.0 << "409.43" << "2.8833";
    QTest::newRow("negative half a cent") << "hours" << -13.0 / 12 << 127.5 << "-138.13" << "-1.083334";
    // For 138.11, two to six decimals all give 138.12 or 138.13, never 138.11, so the quantity
    // falls back to its own four decimals.
    QTest::newRow("half a cent, amount typed a cent under") << "hours" << 13.0 / 12 << 127.5 << "138.11"
                                                             << "1.0833";
    QTest::newRow("half a cent grouped") << "grouped" << 1000 + 13.0 / 12 << 127.5 << "127638.13"
                                         << "1,001.083334";
    QTest::newRow("typed 1.234 at 90.00") << "hours" << 1.234 << 90.0 << "111.06" << "1.234";
    QTest::newRow("a rate of four decimals") << "hours" << 1.0 / 60 << 123.4567 << "2.06" << "0.0167";
    QTest::newRow("negative minute") << "hours" << -1.0 / 60 << 95.0 << "-1.58" << "-0.01667";
    QTest::newRow("no hours") << "hours" << 0.0 << 95.0 << "0.00" << "0.00";
    QTest::newRow("amount typed over") << "hours" << 1.0 / 60 << 95.0 << "2.00" << "0.0167";
    // With a rate of 0 the product is 0.00, so no count of decimals fits; the quantity shows the
    // decimals it carries, four at most.
    QTest::newRow("no rate") << "hours" << 8 + 1.0 / 6 << 0.0 << "100.00" << "8.1667";
    // Even at six decimals, 0.142857 * 1000000 = 142857.00, fourteen cents short of 142857.14, so
    // nothing fits.
    QTest::newRow("past six decimals") << "hours" << 1.0 / 7 << 1000000.0 << "142857.14" << "0.1429";
    QTest::newRow("grouped") << "grouped" << 1234 + 1.0 / 60 << 95.0 << "117231.58" << "1,234.01667";
    QTest::newRow("units") << "units" << 2.3457 << 100.0 << "234.57" << "2.3457";
    // 2.35 * 0.01 = 0.0235, which rounds to the 0.02 typed, so two decimals already fit.
    QTest::newRow("units, a cent's rate") << "units" << 2.3457 << 0.01 << "0.02" << "2.35";
}

void TestNumberMask::figuresAtRate()
{
    QFETCH(QString, kind);
    QFETCH(double, quantity);
    QFETCH(double, rate);
    QFETCH(QString, amount);
    QFETCH(QString, text);
    Money m;
    // The amount is parsed from text into Money, so a row whose text fails to parse fails here,
    // before any formatting.
    QVERIFY(Money::fromDecimalText(amount, &m));
    const auto shown = [&] {
        // Every kind but "units" goes to FormatHoursAt, and only "grouped" turns its grouping on.
        return kind == "units" ? FormatUnitsAt(quantity, rate, m) : FormatHoursAt(quantity, rate, m, kind == "grouped");
    };
    showsUnderBothSeparators(shown, text);
}

QTEST_MAIN(TestNumberMask)
#include "tst_numbermask.moc"
