/*
 * Checks the accounting helpers against table-driven cases: currency rounding, amount formatting
 * and parsing, hours parsing under rounding codes, start/end time text, date edit masks, the WHERE
 * clause builder, rounding names and regional settings read from a locale. Most helpers read
 * separators, date format and currency decimals from the shared current RegionalSettings, so each
 * test sets that value before calling them, and init puts English back before each test so nothing
 * leaks between rows. The WHERE builder works on the shared globals WhereClause, WhereParams and
 * SqlText, so every use clears them first. One test runs a built clause against a real database
 * file to show typed text is bound, not spliced.
 */
#include "TestEnv.h"
#include "app/KVAcctUtils.h"
#include "platform/core/Formats.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Database.h"

#include <QtTest>
#include <limits>

namespace {
// Default settings for every "en" row: point decimals, comma groups, a month-first short date and
// two currency decimals.
RegionalSettings english()
{
    RegionalSettings s;
    s.decimalSeparator = ".";
    s.groupSeparator = ",";
    s.shortDateFormat = "M/d/yyyy";
    s.currencyDecimals = 2;
    return s;
}

RegionalSettings german()
{
    // Starting from english keeps currencyDecimals at 2, so only the separators and the date
    // format differ.
    RegionalSettings s = english();
    s.decimalSeparator = ",";
    s.groupSeparator = ".";
    s.shortDateFormat = "dd.MM.yy";
    return s;
}

RegionalSettings settingsNamed(const QString &name)
{
    // Any name other than "de" yields English, so the tables only ever need "en" and "de".
    return name == "de" ? german() : english();
}

// Builds amounts from exact decimal text rather than doubles, so a table value like 12.345 carries
// no binary error; a bad table entry stops the whole run instead of quietly becoming zero.
Money money(const char *decimal)
{
    Money m;
    if (!Money::fromDecimalText(QString::fromLatin1(decimal), &m))
        qFatal("bad amount in test table: %s", decimal);
    return m;
}
} // namespace

class TestKVAcctUtils : public QObject
{
    Q_OBJECT
private slots:
    // Runs before each test, so a test that changes the current settings cannot affect the next
    // one.
    void init() { RegionalSettings::setCurrent(english()); }

    void roundCurrency_data();
    void roundCurrency();
    void formatAmount_data();
    void formatAmount();
    void parseAmount_data();
    void parseAmount();
    void amountFromNumberText_data();
    void amountFromNumberText();
    void parseHours_data();
    void parseHours();
    void startEndText_data();
    void startEndText();
    void dateEditMask_data();
    void dateEditMask();
    void whereClause_data();
    void whereClause();
    void whereParamsBindUserText();
    void roundingName_data();
    void roundingName();
    void fixedTexts();
    void regionalSettingsFromLocale_data();
    void regionalSettingsFromLocale();
};

void TestKVAcctUtils::roundCurrency_data()
{
    QTest::addColumn<Money>("amount");
    QTest::addColumn<int>("decimals");
    QTest::addColumn<Money>("expected");
    QTest::newRow("half up") << money("12.345") << 2 << money("12.35");
    QTest::newRow("negative half away from zero") << money("-12.345") << 2 << money("-12.35");
    QTest::newRow("just below half") << money("12.3449") << 2 << money("12.34");
    // 2.675 as a double is 2.67499999...; the product a caller rounds must
    // still come out as the decimal meant.
    QTest::newRow("from double 2.675") << Money::fromDouble(2.675) << 2 << money("2.68");
    // Like the row above, the decimal product 2.875 is computed in doubles and must still round up
    // to 2.88.
    QTest::newRow("rate times hours") << Money::fromDouble(1.15 * 2.5) << 2 << money("2.88");
    QTest::newRow("no decimals") << money("12.5") << 0 << money("13");
    QTest::newRow("no decimals negative") << money("-12.5") << 0 << money("-13");
    QTest::newRow("three decimals") << money("1.2345") << 3 << money("1.235");
    // Nothing to round up to at the ends of the range: the amount stays.
    QTest::newRow("top of the range") << Money::fromRaw(std::numeric_limits<qint64>::max()) << 0
                                      << Money::fromRaw(std::numeric_limits<qint64>::max());
    QTest::newRow("bottom of the range") << Money::fromRaw(std::numeric_limits<qint64>::min()) << 0
                                         << Money::fromRaw(std::numeric_limits<qint64>::min());
    // Rounding the largest raw value to whole hundredths drops its trailing 07 and lands 7 lower,
    // so rounding down near the top cannot overflow.
    QTest::newRow("top rounded down") << Money::fromRaw(std::numeric_limits<qint64>::max()) << 2
                                      << Money::fromRaw(std::numeric_limits<qint64>::max() - 7);
}

void TestKVAcctUtils::roundCurrency()
{
    QFETCH(Money, amount);
    QFETCH(int, decimals);
    QFETCH(Money, expected);
    RegionalSettings s = english();
    s.currencyDecimals = decimals;
    RegionalSettings::setCurrent(s);
    // Compares the raw stored integers, so the check is exact to the last stored unit.
    QCOMPARE(RoundCurrency(amount).raw(), expected.raw());
}

// In a template each '%' is replaced by the formatted number; text without '%' goes in front of
// the number, and an empty or blank template gives the bare number.
void TestKVAcctUtils::formatAmount_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<Money>("amount");
    QTest::addColumn<QString>("expected");
    QTest::newRow("dollar") << "en" << "$" << money("1234.5") << "$1,234.50";
    // The minus sign follows the symbol rather than coming before it.
    QTest::newRow("dollar negative") << "en" << "$" << money("-1") << "$-1.00";
    QTest::newRow("number then code") << "en" << "% USD" << money("1234.5") << "1,234.50 USD";
    QTest::newRow("empty") << "en" << "" << money("-1234.5") << "-1,234.50";
    QTest::newRow("blanks only") << "en" << "   " << money("0") << "0.00";
    QTest::newRow("percent alone") << "en" << "%" << money("0.5") << "0.50";
    QTest::newRow("number twice") << "en" << "% %" << money("7") << "7.00 7.00";
    QTest::newRow("letters and blank") << "en" << "USD " << money("12") << "USD 12.00";
    QTest::newRow("billions") << "en" << "" << money("1234567890.12") << "1,234,567,890.12";
    QTest::newRow("rounds half away") << "en" << "" << money("-0.005") << "-0.01";
    // -0.004 rounds to zero at two decimals, and zero is shown without a minus sign.
    QTest::newRow("no sign on zero") << "en" << "" << money("-0.004") << "0.00";
    QTest::newRow("comma decimals") << "de" << "% EUR" << money("1234.5") << "1.234,50 EUR";
}

void TestKVAcctUtils::formatAmount()
{
    QFETCH(QString, locale);
    QFETCH(QString, templ);
    QFETCH(Money, amount);
    QFETCH(QString, expected);
    RegionalSettings::setCurrent(settingsNamed(locale));
    QCOMPARE(FormatAmount(templ, amount), expected);
}

// ParseAmount returns formatted text, not a number: unreadable input becomes zero, then goes
// through the template like any amount.
void TestKVAcctUtils::parseAmount_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<QString>("templ");
    QTest::addColumn<QString>("expected");
    // Currency symbol and group separators are dropped before reading the number, and an empty
    // template gives the bare number.
    QTest::newRow("symbol and groups") << "en" << "$1,234.50" << "" << "1,234.50";
    QTest::newRow("letters only") << "en" << "abc" << "$" << "$0.00";
    QTest::newRow("two points") << "en" << "1.2.3" << "" << "0.00";
    QTest::newRow("empty") << "en" << "" << "" << "0.00";
    // A minus after the digits is not accepted, so the text counts as unreadable and gives zero.
    QTest::newRow("trailing minus") << "en" << "12-" << "" << "0.00";
    // The parsed amount is rounded to currency decimals before formatting.
    QTest::newRow("negative rounded") << "en" << "-12.345" << "$" << "$-12.35";
    QTest::newRow("comma decimal") << "de" << "12,50" << "" << "12,50";
    QTest::newRow("comma decimal with groups") << "de" << "1.234,50 EUR" << "% EUR" << "1.234,50 EUR";
}

void TestKVAcctUtils::parseAmount()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(QString, templ);
    QFETCH(QString, expected);
    RegionalSettings::setCurrent(settingsNamed(locale));
    QCOMPARE(ParseAmount(typed, templ), expected);
}

// AmountFromNumberText is stricter: only blanks, a leading sign, digits, the locale's separators
// and groups of three are accepted, and anything else fails.
void TestKVAcctUtils::amountFromNumberText_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("typed");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<Money>("amount");
    QTest::newRow("plain") << "en" << "300" << true << money("300");
    QTest::newRow("blanks around") << "en" << "  -80.35 " << true << money("-80.35");
    // Three decimals are kept; this parse does not round to currency decimals.
    QTest::newRow("grouped") << "en" << "1,234,567.891" << true << money("1234567.891");
    QTest::newRow("point first") << "en" << ".5" << true << money("0.5");
    QTest::newRow("point last") << "en" << "12." << true << money("12");
    // Rounding happens at the fourth decimal, halves away from zero: -0.00005 becomes -0.0001.
    QTest::newRow("halves away from zero") << "en" << "-0.00005" << true << money("-0.0001");
    QTest::newRow("exponent") << "en" << "1e5" << false << Money();
    QTest::newRow("two points") << "en" << "1.2.3" << false << Money();
    QTest::newRow("groups of two") << "en" << "1,23,456" << false << Money();
    QTest::newRow("symbol") << "en" << "$12" << false << Money();
    QTest::newRow("letters after") << "en" << "12abc" << false << Money();
    QTest::newRow("sign only") << "en" << "-" << false << Money();
    QTest::newRow("point only") << "en" << "." << false << Money();
    QTest::newRow("trailing minus") << "en" << "12-" << false << Money();
    QTest::newRow("empty") << "en" << "" << false << Money();
    QTest::newRow("comma decimal") << "de" << "1.234,5" << true << money("1234.5");
    // Under German settings a point is a group separator, and "12.5" has a one-digit group, so it
    // fails.
    QTest::newRow("a point is a group there") << "de" << "12.5" << false << Money();
}

void TestKVAcctUtils::amountFromNumberText()
{
    QFETCH(QString, locale);
    QFETCH(QString, typed);
    QFETCH(bool, valid);
    QFETCH(Money, amount);
    RegionalSettings::setCurrent(settingsNamed(locale));
    // Seeded with 7 so a failing row proves the output is left untouched.
    Money got = money("7");
    QCOMPARE(AmountFromNumberText(typed, &got), valid);
    QCOMPARE(got, valid ? amount : money("7"));
}

void TestKVAcctUtils::parseHours_data()
{
    QTest::addColumn<QString>("locale");
    QTest::addColumn<QString>("text");
    QTest::addColumn<int>("code");
    QTest::addColumn<bool>("valid");
    QTest::addColumn<double>("hours");

    // One entry under every code: only 2 to 6 move the minutes.
    const int roundedSeven[] = {7, 7, 10, 10, 15, 30, 60, 7, 7, 7};
    for (int code = 0; code <= 9; ++code)
        QTest::addRow("1:07 code %d", code) << "en" << "1:07" << code << true << 1 + roundedSeven[code] / 60.0;
    // A code outside 0 to 9 leaves the minutes as typed, as code 0 does.
    QTest::newRow("unknown code") << "en" << "1:07" << 42 << true << 1 + 7 / 60.0;

    // Only hours:minutes text is rounded; a decimal number is taken as it stands even under code
    // 6.
    QTest::newRow("decimal never rounded") << "en" << "1.25" << 6 << true << 1.25;
    QTest::newRow("decimal negative") << "en" << "-2.5" << 4 << true << -2.5;
    QTest::newRow("decimal above a day") << "en" << "30" << 0 << true << 30.0;
    // Quarter-hour rounding takes 20 minutes up to 30, so 1:20 becomes 1.5 hours.
    QTest::newRow("1:20 quarter") << "en" << "1:20" << 4 << true << 1.5;
    QTest::newRow("1:00 next hour") << "en" << "1:00" << 6 << true << 1.0;
    // One minute past the hour already moves to the next hour, while 1:00 is a multiple and stays.
    QTest::newRow("1:01 next hour") << "en" << "1:01" << 6 << true << 2.0;
    QTest::newRow("1:02 five") << "en" << "1:02" << 2 << true << 1 + 5 / 60.0;
    // 58 minutes rounded to the next 5 gives 60, which carries into the hour: 2.0.
    QTest::newRow("1:58 five reaches the hour") << "en" << "1:58" << 2 << true << 2.0;
    QTest::newRow("multiple left alone") << "en" << "1:45" << 4 << true << 1.75;
    QTest::newRow("no hour part") << "en" << ":45" << 0 << true << 0.75;
    QTest::newRow("no minute part") << "en" << "2:" << 0 << true << 2.0;
    // The sign covers hours and minutes together: -1:30 is -(1 + 0.5), not -1 + 0.5.
    QTest::newRow("sign on the whole value") << "en" << "-1:30" << 0 << true << -1.5;
    QTest::newRow("sign on zero hours") << "en" << "-0:30" << 0 << true << -0.5;
    // Negative times are rounded away from zero: -1:20 becomes -1:30, that is -1.5.
    QTest::newRow("negative rounded away") << "en" << "-1:20" << 4 << true << -1.5;
    QTest::newRow("comma decimal") << "de" << "1,5" << 0 << true << 1.5;
    QTest::newRow("grouped thousands") << "en" << "1,234.5" << 0 << true << 1234.5;

    // Minutes must lie from 0 to 59; 60 or a negative count fails.
    QTest::newRow("minutes 60") << "en" << "1:60" << 0 << false << 0.0;
    QTest::newRow("minutes negative") << "en" << "1:-5" << 0 << false << 0.0;
    QTest::newRow("letter hour") << "en" << "a:30" << 0 << false << 0.0;
    QTest::newRow("seconds given") << "en" << "1:30:00" << 0 << false << 0.0;
    QTest::newRow("empty") << "en" << "" << 0 << false << 0.0;
    QTest::newRow("letters") << "en" << "abc" << 0 << false << 0.0;
    QTest::newRow("not a number") << "en" << "nan" << 0 << false << 0.0;
    // In English a comma is only a group separator, and "1,5" is not valid grouping, so it fails.
    QTest::newRow("foreign separator") << "en" << "1,5" << 0 << false << 0.0;
    QTest::newRow("exponent") << "en" << "1e15" << 0 << false << 0.0;
    QTest::newRow("letters after digits") << "en" << "2h" << 0 << false << 0.0;
    QTest::newRow("point under comma locale") << "de" << "1.5" << 0 << false << 0.0;
}

void TestKVAcctUtils::parseHours()
{
    QFETCH(QString, locale);
    QFETCH(QString, text);
    QFETCH(int, code);
    QFETCH(bool, valid);
    QFETCH(double, hours);
    RegionalSettings::setCurrent(settingsNamed(locale));
    // Seeded with 999 so a failing row proves the output is left untouched.
    double out = 999.0;
    QCOMPARE(ParseHours(text, code, &out), valid);
    QCOMPARE(out, valid ? hours : 999.0);
}

// Times are written on a 12-hour clock without AM or PM and with seconds; an invalid time shows as
// 00:00:00, and the text is empty when both times are invalid or both midnight.
void TestKVAcctUtils::startEndText_data()
{
    QTest::addColumn<QTime>("start");
    QTest::addColumn<QTime>("end");
    QTest::addColumn<QString>("expected");
    QTest::newRow("no times") << QTime() << QTime() << "";
    QTest::newRow("both midnight") << QTime(0, 0) << QTime(0, 0) << "";
    // Once either time is set, both parts are written, the missing one as zeros.
    QTest::newRow("no start") << QTime() << QTime(9, 5, 3) << "Start 00:00:00/End 09:05:03";
    QTest::newRow("afternoon") << QTime(13, 30) << QTime(16, 15, 20) << "Start 01:30:00/End 04:15:20";
    QTest::newRow("noon keeps 12") << QTime(12, 0) << QTime(12, 45, 9) << "Start 12:00:00/End 12:45:09";
    // The midnight hour prints as 00, while noon keeps 12 and 23:59:59 becomes 11:59:59.
    QTest::newRow("half past midnight") << QTime(0, 30) << QTime(23, 59, 59) << "Start 00:30:00/End 11:59:59";
    QTest::newRow("milliseconds dropped") << QTime(8, 0, 1, 999) << QTime() << "Start 08:00:01/End 00:00:00";
}

void TestKVAcctUtils::startEndText()
{
    QFETCH(QTime, start);
    QFETCH(QTime, end);
    QFETCH(QString, expected);
    QCOMPARE(StartEndText(start, end), expected);
}

// The mask follows the order of day, month and year in the short date format: 99 for day and
// month, 0000 for the year, slashes between them and "!" and ";1;_" around.
void TestKVAcctUtils::dateEditMask_data()
{
    QTest::addColumn<QString>("format");
    QTest::addColumn<QString>("expected");
    QTest::newRow("US") << "M/d/yyyy" << "!99/99/0000;1;_";
    // A short format's two-digit year still gives four places: a mask keeps
    // only the places it has, and a year typed whole would be cut.
    QTest::newRow("German short year") << "dd.MM.yy" << "!99/99/0000;1;_";
    QTest::newRow("ISO") << "yyyy-MM-dd" << "!0000/99/99;1;_";
    QTest::newRow("year first short") << "yy/MM/dd" << "!0000/99/99;1;_";
    QTest::newRow("year in the middle") << "d/yyyy/MM" << "!99/0000/99;1;_";
    QTest::newRow("year in the middle short") << "MM-yy-dd" << "!99/0000/99;1;_";
    // A format with no day or no year returns the argument unchanged.
    QTest::newRow("no day") << "MM/yyyy" << "current";
    QTest::newRow("no year") << "dd/MM" << "current";
    // Letters inside quotes are not read as day, month or year.
    QTest::newRow("quoted letters skipped") << "'Today' dd/MM/yy" << "!99/99/0000;1;_";
}

void TestKVAcctUtils::dateEditMask()
{
    QFETCH(QString, format);
    QFETCH(QString, expected);
    RegionalSettings s = english();
    s.shortDateFormat = format;
    RegionalSettings::setCurrent(s);
    QCOMPARE(DateEditMask("current"), expected);
}

void TestKVAcctUtils::whereClause_data()
{
    // Each step: kind (c condition, d date, i integer, p parameter), column,
    // operator, value.
    QTest::addColumn<QStringList>("steps");
    QTest::addColumn<QString>("expected");
    QTest::addColumn<QVariantList>("params");
    QTest::newRow("nothing") << QStringList() << "" << QVariantList();
    // The first piece is led by WHERE and each later one by AND, and the spacing around pieces
    // gives the double blanks.
    QTest::newRow("condition and integer")
        << QStringList{"c|Jobs.Closed|<>|true", "i|Jobs.Id|=|5"}
        << " WHERE Jobs.Closed <> true  AND Jobs.Id = 5 " << QVariantList();
    QTest::newRow("date") << QStringList{"d|TimeLog.LogDate|>=|2008-03-01"}
                          << " WHERE TimeLog.LogDate >= '2008-03-01' " << QVariantList();
    // An invalid date, from the empty value in this step, is written as '1899-12-30'.
    QTest::newRow("no date is the zero date") << QStringList{"d|TimeLog.LogDate|>=|"}
                                              << " WHERE TimeLog.LogDate >= '1899-12-30' " << QVariantList();
    QTest::newRow("negative integer") << QStringList{"i|A.B|<|-12"} << " WHERE A.B < -12 " << QVariantList();
    // Parameter steps leave a ? in the clause and append their value to WhereParams in order;
    // dates are written inline and add no parameter.
    QTest::newRow("parameters in order")
        << QStringList{"p|Clients.CltName|=|O'Brien", "d|TimeLog.LogDate|<=|2008-03-31", "p|TimeLog.Descr|LIKE|%x%"}
        << " WHERE Clients.CltName = ?  AND TimeLog.LogDate <= '2008-03-31'  AND TimeLog.Descr LIKE ? "
        << QVariantList{"O'Brien", "%x%"};
}

void TestKVAcctUtils::whereClause()
{
    QFETCH(QStringList, steps);
    QFETCH(QString, expected);
    QFETCH(QVariantList, params);
    // Left over from an earlier statement: cleared first, as every builder does.
    AddWhereParam("Old.Column", "=", 1);
    ClearWhereClause();
    for (const QString &step : steps) {
        // Steps are split on '|', so no value in these tables can contain one.
        const QStringList p = step.split('|');
        // Any kind other than c, d or i is treated as a parameter.
        if (p[0] == "c")
            AddWhereCondition(p[1], p[2], p[3]);
        else if (p[0] == "d")
            AddWhereDate(p[1], p[2], QDate::fromString(p[3], Qt::ISODate));
        else if (p[0] == "i")
            AddWhereInteger(p[1], p[2], p[3].toLongLong());
        else
            AddWhereParam(p[1], p[2], p[3]);
    }
    QCOMPARE(WhereClause, expected);
    QCOMPARE(WhereParams, params);
}

void TestKVAcctUtils::whereParamsBindUserText()
{
    TestEnv env;
    auto db = db::Database::create(env.path("w.db"));
    db->exec("CREATE TABLE Clients (CltName TEXT, Closed INTEGER)");
    // In SQL text a doubled quote stores one quote, so the middle row's name equals the typed text
    // exactly.
    db->exec("INSERT INTO Clients VALUES ('Acme', 0), ('O''Brien'' OR 1=1 --', 0), ('Zed', 1)");

    const QString typed = "O'Brien' OR 1=1 --";
    // SqlText holds the statement before the clause; the clause and the ORDER BY are appended
    // after the conditions are added.
    SqlText = "SELECT CltName FROM Clients";
    ClearWhereClause();
    AddWhereCondition("Closed", "=", "0");
    AddWhereParam("CltName", "=", typed);
    SqlText = SqlText + WhereClause + " ORDER BY CltName";
    // The parameters bind to the ? marks in the order they were added.
    const RecordSet rows = db->query(SqlText, WhereParams);
    // Only the middle row matches: Zed is closed and Acme differs. Had the text been spliced in,
    // its quote would end the literal and the OR would match more rows.
    QCOMPARE(rows.size(), 1);
    QCOMPARE(rows[0].text("CltName"), typed);
}

// Codes 0 to 9 map to names in table order, and any other code gives "Unknown".
void TestKVAcctUtils::roundingName_data()
{
    QTest::addColumn<int>("code");
    QTest::addColumn<QString>("name");
    const char *names[] = {"No Rounding", "Next Minute", "Next 5 Minutes", "Next 10 Minutes", "Next 1/4 Hour",
                           "Next 1/2 Hour", "Next Hour", "Next 2 Hours", "Next 4 Hours", "Next 8 Hours"};
    for (int code = 0; code <= 9; ++code)
        QTest::addRow("%d", code) << code << QString(names[code]);
    QTest::newRow("10") << 10 << "Unknown";
    QTest::newRow("-1") << -1 << "Unknown";
}

void TestKVAcctUtils::roundingName()
{
    QFETCH(int, code);
    QFETCH(QString, name);
    QCOMPARE(RoundingName(code), name);
}

void TestKVAcctUtils::fixedTexts()
{
    // The ampersand is left as it is; HtmlBold only wraps the text in tags.
    QCOMPARE(HtmlBold("A & B"), QString("<b>A & B</b>"));
    QCOMPARE(HtmlRightBold("1,234.50"), QString("<p align=\"right\"><b>1,234.50</b></p>"));
    // rightJustified(6) pads "1234" to two blanks plus the digits, and each blank becomes a zero.
    QCOMPARE(SpacesToZeros(QString::number(1234).rightJustified(6)), QString("001234"));
}

// Separators and currency decimals come from the locale; Japan expects no currency decimals.
void TestKVAcctUtils::regionalSettingsFromLocale_data()
{
    QTest::addColumn<QLocale>("locale");
    QTest::addColumn<QString>("decimal");
    QTest::addColumn<QString>("group");
    QTest::addColumn<int>("currencyDecimals");
    QTest::newRow("US") << QLocale(QLocale::English, QLocale::UnitedStates) << "." << "," << 2;
    QTest::newRow("Germany") << QLocale(QLocale::German, QLocale::Germany) << "," << "." << 2;
    QTest::newRow("Japan") << QLocale(QLocale::Japanese, QLocale::Japan) << "." << "," << 0;
}

void TestKVAcctUtils::regionalSettingsFromLocale()
{
    QFETCH(QLocale, locale);
    QFETCH(QString, decimal);
    QFETCH(QString, group);
    QFETCH(int, currencyDecimals);
    const RegionalSettings s = RegionalSettings::fromLocale(locale);
    QCOMPARE(s.decimalSeparator, decimal);
    QCOMPARE(s.groupSeparator, group);
    QCOMPARE(s.currencyDecimals, currencyDecimals);
    // The short date format is expected to be the locale's own short format, with nothing changed.
    QCOMPARE(s.shortDateFormat, locale.dateFormat(QLocale::ShortFormat));
}

// Runs the tests without a GUI application; the moc include is needed because the Q_OBJECT class
// is defined in this file.
QTEST_GUILESS_MAIN(TestKVAcctUtils)
#include "tst_kvacctutils.moc"
