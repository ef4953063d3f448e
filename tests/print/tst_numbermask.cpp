#include "print/NumberMask.h"

#include <QtTest>

class TestNumberMask : public QObject
{
    Q_OBJECT
private slots:
    void money_data();
    void money();
    void real_data();
    void real();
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

QTEST_MAIN(TestNumberMask)
#include "tst_numbermask.moc"
