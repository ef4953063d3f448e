#include "platform/core/Formats.h"
#include "platform/core/NumberMask.h"
#include "platform/core/RegionalSettings.h"

#include <QtTest>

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
};

void TestNumberMask::money_data()
{
    QTest::addColumn<qint64>("raw");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("grouped") << qint64(12345000) << "###,###,##0.00" << "1,234.50";
    QTest::newRow("negative") << qint64(-12345000) << "###,###,##0.00" << "-1,234.50";
    QTest::newRow("half away from zero") << qint64(123450) << "##,##0.00" << "12.35";
    QTest::newRow("negative half away") << qint64(-123450) << "##,##0.00" << "-12.35";
    QTest::newRow("rounds to zero, no minus") << qint64(-40) << "#,##0.00" << "0.00";
    QTest::newRow("zero") << qint64(0) << "###,##0.00" << "0.00";
    QTest::newRow("no grouping") << qint64(12345678900) << "###0.00" << "1234567.89";
    QTest::newRow("optional decimals") << qint64(15000) << "#,##0.##" << "1.5";
    QTest::newRow("whole units") << qint64(125000) << "#,##0" << "13";
    QTest::newRow("currency text kept") << qint64(12345000) << "$#,##0.00" << "$1,234.50";
}

void TestNumberMask::money()
{
    QFETCH(qint64, raw);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QCOMPARE(FormatMoneyMask(Money::fromRaw(raw), mask), text);
}

void TestNumberMask::real_data()
{
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("mask");
    QTest::addColumn<QString>("text");
    QTest::newRow("exchange rate") << 1.25 << "####0.00000000" << "1.25000000";
    QTest::newRow("rate rounded") << 0.123456789 << "####0.00000000" << "0.12345679";
    QTest::newRow("rate carries") << 9.999999999 << "####0.00000000" << "10.00000000";
    QTest::newRow("hours") << 2.675 << "##,##0.00" << "2.68";
    QTest::newRow("negative hours") << -1234.5 << "##,##0.00" << "-1,234.50";
}

void TestNumberMask::real()
{
    QFETCH(double, value);
    QFETCH(QString, mask);
    QFETCH(QString, text);
    QCOMPARE(FormatRealMask(value, mask), text);
}

void TestNumberMask::figures_data()
{
    // Hours, units and rates show the decimals they are used with, two and
    // up to four, always with a leading zero; totals of hours may group.
    QTest::addColumn<QString>("kind");
    QTest::addColumn<double>("value");
    QTest::addColumn<QString>("text");
    QTest::newRow("quarter hours") << "hours" << 8.25 << "8.25";
    QTest::newRow("8 h 10 min") << "hours" << 8 + 1.0 / 6 << "8.1667";
    QTest::newRow("a minute") << "hours" << 1.0 / 60 << "0.0167";
    QTest::newRow("1 h 5 min") << "hours" << 13.0 / 12 << "1.0833";
    QTest::newRow("typed 1.234") << "hours" << 1.234 << "1.234";
    QTest::newRow("half an hour") << "hours" << 0.5 << "0.50";
    QTest::newRow("whole hours") << "hours" << 8.0 << "8.00";
    QTest::newRow("no hours") << "hours" << 0.0 << "0.00";
    QTest::newRow("45 s, a fifth decimal") << "hours" << 0.0125 << "0.0125";
    QTest::newRow("fifth decimal, half away") << "hours" << 0.00005 << "0.0001";
    QTest::newRow("negative minute") << "hours" << -1.0 / 60 << "-0.0167";
    QTest::newRow("hours ungrouped") << "hours" << 1234.5 << "1234.50";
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
    const auto shown = [&] {
        return kind == "hours"   ? FormatHours(value)
               : kind == "total" ? FormatHours(value, true)
               : kind == "units" ? FormatUnits(value)
                                 : FormatRate(value);
    };
    {
        ScopedRegionalSettings plain{RegionalSettings()};
        QCOMPARE(shown(), text);
    }
    // The regional separators, the same digits.
    RegionalSettings comma;
    comma.decimalSeparator = QStringLiteral(",");
    comma.groupSeparator = QStringLiteral(".");
    ScopedRegionalSettings scoped(comma);
    QString expected = text;
    expected.replace('.', '#').replace(',', '.').replace('#', ',');
    QCOMPARE(shown(), expected);
}

QTEST_MAIN(TestNumberMask)
#include "tst_numbermask.moc"
