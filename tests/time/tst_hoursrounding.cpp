/*
 * Tests the hour arithmetic behind time logs, outside any form. ApplyHoursRounding rounds decimal
 * hours by a billing and an employee rounding code, ComputeElapsedTime turns a start and an end
 * time into minutes, SumStartStopTimes totals pairs, and ComputeTimeLogDurationFromTimer takes a
 * timer's seconds through the same rounding and returns its debug lines. everyMinuteOfADayCounts
 * feeds each into the next, as a time log's pairs do. init resets the regional settings before
 * every test, since the hour texts are formatted under them.
 */
#include "platform/core/RegionalSettings.h"
#include "time/HoursRounding.h"

#include <QtTest>

namespace {
// Gives a null QTime when the text is not in HH:mm.
QTime hm(const QString &text)
{
    return QTime::fromString(text, "HH:mm");
}
} // namespace

class TestHoursRounding : public QObject
{
    Q_OBJECT
private slots:
    void init() { RegionalSettings::setCurrent(RegionalSettings()); }

    void applyHoursRounding_data();
    void applyHoursRounding();
    void nothingToRound();
    void everyMinuteOfADayCounts();
    void elapsedTime_data();
    void elapsedTime();
    void sumStartStopTimes_data();
    void sumStartStopTimes();
    void timerSeconds_data();
    void timerSeconds();
    void timerDebugLines_data();
    void timerDebugLines();
};

// As these rows show, codes 2 to 6 round up to the next 5, 10, 15, 30 and 60 minutes, and every
// other code leaves the hours as they are: code 4 takes 0:16 to 0:30, code 5 takes 2:15 to 2:30.
// The text shows two decimals where two hold the value exactly and four otherwise: 2.5 is "2.50",
// 1 1/12 is "1.0833".
void TestHoursRounding::applyHoursRounding_data()
{
    QTest::addColumn<int>("hours");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("empCode");
    QTest::addColumn<double>("noHours");
    QTest::addColumn<QString>("noHoursStr");
    QTest::addColumn<double>("empNoHours");
    QTest::newRow("code 2 to five") << 1 << 2 << 2 << 0 << 1 + 5 / 60.0 << "1.0833" << 1 + 2 / 60.0;
    // Under code 2, 1:58 rounds into the next hour, giving 2.00.
    QTest::newRow("code 2 to the hour") << 1 << 58 << 2 << 2 << 2.0 << "2.00" << 2.0;
    QTest::newRow("code 3") << 0 << 41 << 3 << 1 << 50 / 60.0 << "0.8333" << 41 / 60.0;
    QTest::newRow("code 4") << 0 << 16 << 4 << 4 << 0.5 << "0.50" << 0.5;
    // Billing and employee hours round apart: code 5 bills 2.5 while employee code 0 keeps 2.25.
    QTest::newRow("code 5 billing, 0 employee") << 2 << 15 << 5 << 0 << 2.5 << "2.50" << 2.25;
    QTest::newRow("code 6 next hour") << 1 << 1 << 6 << 6 << 2.0 << "2.00" << 2.0;
    // Code 6 leaves a whole number of hours as it is.
    QTest::newRow("code 6 whole hours kept") << 3 << 0 << 6 << 6 << 3.0 << "3.00" << 3.0;
    // Codes 0 and 1 and codes outside 2 to 6 change nothing.
    for (int code : {0, 1, 7, 8, 9, -1, 10})
        QTest::addRow("code %d unchanged", code) << 1 << 7 << code << code << 1 + 7 / 60.0 << "1.1167" << 1 + 7 / 60.0;
    // 09:00 to 10:01: truncating 0.01666... x 60 in floating point gives 0.
    QTest::newRow("one hour one minute") << 1 << 1 << 0 << 0 << 1 + 1 / 60.0 << "1.0167" << 1 + 1 / 60.0;
}

void TestHoursRounding::applyHoursRounding()
{
    QFETCH(int, hours);
    QFETCH(int, minutes);
    QFETCH(int, code);
    QFETCH(int, empCode);
    QFETCH(double, noHours);
    QFETCH(QString, noHoursStr);
    QFETCH(double, empNoHours);
    // The total as the pairs give it: whole hours plus minutes / 60.
    const auto r = ApplyHoursRounding(hours + minutes / 60.0, code, empCode);
    // An empty result would mean nothing was rounded, as nothingToRound checks.
    QVERIFY(r);
    QCOMPARE(r->noHours, noHours);
    QCOMPARE(r->noHoursStr, noHoursStr);
    QCOMPARE(r->empNoHours, empNoHours);
}

void TestHoursRounding::nothingToRound()
{
    // No hours and zero hours both give no result, even under code 6, which would otherwise round
    // up to a full hour.
    QVERIFY(!ApplyHoursRounding(std::nullopt, 6, 6));
    QVERIFY(!ApplyHoursRounding(0.0, 6, 6));
}

void TestHoursRounding::everyMinuteOfADayCounts()
{
    // Through the whole chain a pair feeds: elapsed time, totals, rounding.
    for (int m = 1; m < 24 * 60; ++m) {
        // Every length from 1 to 1439 minutes, starting at midnight.
        const ElapsedTime e = ComputeElapsedTime(QTime(0, 0), QTime(0, 0).addSecs(m * 60));
        const StartStopTotals t = SumStartStopTimes({{e.decimalHours, e.duration}});
        const auto r = ApplyHoursRounding(t.totalHours, 0, 1);
        QVERIFY(r);
        // MinutesFromHours must give back the exact minute count for billing and pay alike, codes
        // 0 and 1 leaving the value unrounded.
        QCOMPARE(MinutesFromHours(r->noHours), m);
        QCOMPARE(MinutesFromHours(r->empNoHours), m);
        QCOMPARE(r->noHours, m / 60 + (m % 60) / 60.0);
    }
}

// Cases by example: 09:00 to 01:00 counts to 13:00, 240 minutes, and reports 13:00 as the
// corrected end; 22:00 to 02:00 counts past midnight, 240 minutes, with no correction; 12:30 to
// 12:10 becomes 12:30 to 00:10, 700 minutes. An empty correctedEnd means the end stands as given.
// The seconds row gives 0, not nearly a day.
void TestHoursRounding::elapsedTime_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<int>("minutes");
    QTest::addColumn<QTime>("correctedEnd");
    QTest::newRow("working day") << hm("09:00") << hm("17:30") << 510 << QTime();
    QTest::newRow("one minute past the hour") << hm("09:00") << hm("10:01") << 61 << QTime();
    QTest::newRow("same time") << hm("12:00") << hm("12:00") << 0 << QTime();
    QTest::newRow("past midnight") << hm("22:00") << hm("02:00") << 240 << QTime();
    QTest::newRow("half past eleven to half past midnight") << hm("23:30") << hm("00:30") << 60 << QTime();
    QTest::newRow("end read as afternoon") << hm("09:00") << hm("01:00") << 240 << hm("13:00");
    QTest::newRow("across noon") << hm("11:00") << hm("02:00") << 180 << hm("14:00");
    QTest::newRow("noon hour to earlier noon minute") << hm("12:30") << hm("12:10") << 700 << hm("00:10");
    QTest::newRow("noon to midnight") << hm("12:00") << hm("00:00") << 720 << QTime();
    QTest::newRow("noon hour to past midnight") << hm("12:30") << hm("00:10") << 700 << QTime();
    QTest::newRow("noon hour to later midnight minute") << hm("12:10") << hm("00:20") << 730 << QTime();
    QTest::newRow("afternoon to late morning") << hm("13:00") << hm("12:00") << 1380 << QTime();
    QTest::newRow("seconds ignored") << QTime(9, 0, 30) << QTime(9, 0, 10) << 0 << QTime();
}

void TestHoursRounding::elapsedTime()
{
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(int, minutes);
    QFETCH(QTime, correctedEnd);
    const ElapsedTime e = ComputeElapsedTime(start, end);
    QCOMPARE(e.totalMinutes, minutes);
    // Duration as a QTime of hours and minutes, and decimal hours as whole hours plus the minutes
    // over 60.
    QCOMPARE(e.duration, QTime(minutes / 60, minutes % 60));
    QCOMPARE(e.decimalHours, minutes / 60 + (minutes % 60) / 60.0);
    QCOMPARE(e.correctedEnd.value_or(QTime()), correctedEnd);
    if (e.correctedEnd) {
        // Storing the corrected end and counting again changes nothing.
        const ElapsedTime again = ComputeElapsedTime(start, *e.correctedEnd);
        QCOMPARE(again.totalMinutes, minutes);
        QVERIFY(!again.correctedEnd || *again.correctedEnd == *e.correctedEnd);
    }
}

void TestHoursRounding::sumStartStopTimes_data()
{
    // Pairs as "start-end", comma-separated; an empty pair is one not set.
    QTest::addColumn<QString>("pairs");
    QTest::addColumn<double>("totalHours");
    QTest::addColumn<QString>("totalDuration");
    // Five empty pairs give zero hours and "00:00".
    QTest::newRow("none set") << ",,,," << 0.0 << "00:00";
    QTest::newRow("a day in two parts") << "08:00-12:00,13:00-17:15,,," << 8.25 << "08:15";
    QTest::newRow("minutes carry an hour") << "09:00-09:35,,10:00-10:30,," << 65 / 60.0 << "01:05";
    QTest::newRow("five pairs") << "08:00-08:05,09:00-09:10,10:00-10:15,11:00-11:20,12:00-12:30" << 80 / 60.0
                                << "01:20";
    // 13:01 to 13:00 counts 1439 minutes, a minute short of a day; five of them make 7195 minutes,
    // shown "119:55", past two digits of hours.
    QTest::newRow("hours past 99") << "13:01-13:00,13:01-13:00,13:01-13:00,13:01-13:00,13:01-13:00"
                                   << 5 * (1439 / 60.0) << "119:55";
    // Seven pairs are summed as well as five.
    QTest::newRow("hours past 99, more pairs")
        << "00:00-20:00,00:00-20:00,00:00-20:00,00:00-20:00,00:00-20:00,00:00-20:00,00:00-03:40" << 123 + 40 / 60.0
        << "123:40";
}

void TestHoursRounding::sumStartStopTimes()
{
    QFETCH(QString, pairs);
    QFETCH(double, totalHours);
    QFETCH(QString, totalDuration);
    QList<PairHours> list;
    for (const QString &pair : pairs.split(',')) {
        if (pair.isEmpty()) {
            // An unset pair goes in as a default PairHours, which must add nothing to either
            // total.
            list.append(PairHours());
            continue;
        }
        const ElapsedTime e = ComputeElapsedTime(hm(pair.section('-', 0, 0)), hm(pair.section('-', 1, 1)));
        list.append({e.decimalHours, e.duration});
    }
    const StartStopTotals t = SumStartStopTimes(list);
    QCOMPARE(t.totalHours, totalHours);
    QCOMPARE(t.totalDuration, totalDuration);
}

// Seconds round up to whole minutes before any code applies: 45 and 60 s are one minute, 61 and
// 119 s two, 3599 s sixty. The billing and employee codes then round apart: 3601 s is 61 minutes,
// which code 5 bills as 90 and employee code 7 pays as 61.
void TestHoursRounding::timerSeconds_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<int>("code");
    QTest::addColumn<int>("empCode");
    QTest::addColumn<QString>("totalDuration");
    QTest::addColumn<int>("billedMinutes");
    QTest::addColumn<int>("empMinutes");
    QTest::addColumn<int>("durationMinutes");
    QTest::newRow("45 s, code 0") << qint64(45) << 0 << 0 << "00:01" << 1 << 1 << 1;
    QTest::newRow("45 s, code 2") << qint64(45) << 2 << 1 << "00:01" << 5 << 1 << 1;
    QTest::newRow("45 s, code 6") << qint64(45) << 6 << 6 << "00:01" << 60 << 60 << 1;
    QTest::newRow("60 s, code 3") << qint64(60) << 3 << 0 << "00:01" << 10 << 1 << 1;
    QTest::newRow("61 s") << qint64(61) << 0 << 0 << "00:02" << 2 << 2 << 2;
    QTest::newRow("119 s, code 4") << qint64(119) << 4 << 5 << "00:02" << 15 << 30 << 2;
    QTest::newRow("3599 s") << qint64(3599) << 0 << 6 << "01:00" << 60 << 60 << 60;
    // Exactly an hour under code 6 stays one hour.
    QTest::newRow("3600 s, code 6 gains nothing") << qint64(3600) << 6 << 6 << "01:00" << 60 << 60 << 60;
    QTest::newRow("3601 s, code 5") << qint64(3601) << 5 << 7 << "01:01" << 90 << 61 << 61;
    QTest::newRow("5400 s, code 4") << qint64(5400) << 4 << 0 << "01:30" << 90 << 90 << 90;
    QTest::newRow("5400 s, code 6") << qint64(5400) << 6 << 8 << "01:30" << 120 << 90 << 90;
    QTest::newRow("7200 s, code 2") << qint64(7200) << 2 << 9 << "02:00" << 120 << 120 << 120;
    // Codes outside 2 to 6 on either side leave 121 minutes as they are.
    QTest::newRow("unknown codes") << qint64(7201) << 42 << -3 << "02:01" << 121 << 121 << 121;
    // The duration text goes past 99 hours as "100:00".
    QTest::newRow("past 99 hours") << qint64(360000) << 0 << 0 << "100:00" << 6000 << 6000 << 6000;
}

void TestHoursRounding::timerSeconds()
{
    QFETCH(qint64, seconds);
    QFETCH(int, code);
    QFETCH(int, empCode);
    QFETCH(QString, totalDuration);
    QFETCH(int, billedMinutes);
    QFETCH(int, empMinutes);
    QFETCH(int, durationMinutes);
    const TimerDuration t = ComputeTimeLogDurationFromTimer(seconds, code, empCode);
    // Every row here has seconds, so hours must be set.
    QVERIFY(t.hoursSet);
    QCOMPARE(t.totalDuration, totalDuration);
    QCOMPARE(t.hours.noHours, billedMinutes / 60.0);
    QCOMPARE(t.hours.empNoHours, empMinutes / 60.0);
    QCOMPARE(t.durationMinutes, durationMinutes);
}

// With 0 seconds only the function name and the count are logged and no hours are set; otherwise
// the lines go on to hours, minutes, the duration text and the rounded hours text, 45 s giving the
// four-decimal "0.0167".
void TestHoursRounding::timerDebugLines_data()
{
    QTest::addColumn<qint64>("seconds");
    QTest::addColumn<QStringList>("lines");
    QTest::newRow("no seconds: nothing but the count")
        << qint64(0) << QStringList{"ComputeTimeLogDurationFromTimer", "#Seconds=0"};
    QTest::newRow("45 s shows 0.0167")
        << qint64(45)
        << QStringList{"ComputeTimeLogDurationFromTimer", "#Seconds=45", "#Hours=0", "#Minutes=1",
                       "TimeDtlMemTotalDuration.Value=00:01", "TimeDtlMemRoundedDuration.Value=0.0167"};
    QTest::newRow("5400 s")
        << qint64(5400)
        << QStringList{"ComputeTimeLogDurationFromTimer", "#Seconds=5400", "#Hours=1", "#Minutes=30",
                       "TimeDtlMemTotalDuration.Value=01:30", "TimeDtlMemRoundedDuration.Value=1.50"};
}

void TestHoursRounding::timerDebugLines()
{
    QFETCH(qint64, seconds);
    QFETCH(QStringList, lines);
    const TimerDuration t = ComputeTimeLogDurationFromTimer(seconds, 0, 0);
    QCOMPARE(t.debugLines, lines);
    // Hours are set exactly when there were seconds.
    QCOMPARE(t.hoursSet, seconds > 0);
    if (seconds == 0)
        QCOMPARE(t.durationMinutes, 0);
}

// No widgets here, so QTEST_GUILESS_MAIN with a QCoreApplication is enough.
QTEST_GUILESS_MAIN(TestHoursRounding)
#include "tst_hoursrounding.moc"
