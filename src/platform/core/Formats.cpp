#include "platform/core/Formats.h"

#include "platform/core/Errors.h"
#include "platform/core/NumberMask.h"
#include "platform/core/NumberText.h"
#include "platform/core/RegionalSettings.h"

#include <cmath>
#include <limits>

namespace {

// The format without its quoted literals, so that a literal such as 'de'
// cannot pass for a day letter.
QString withoutLiterals(const QString &format)
{
    QString out;
    bool quoted = false;
    for (const QChar c : format) {
        if (c == QLatin1Char('\''))
            quoted = !quoted;
        else if (!quoted)
            out += c;
    }
    return out;
}

QString twoDigits(int n)
{
    return QString::number(n).rightJustified(2, QLatin1Char('0'));
}
} // namespace

QString FormatAmount(const QString &currencyTemplate, Money amount)
{
    const QString number = FormatMoneyMask(amount, QStringLiteral("###,###,##0.00"));
    if (currencyTemplate.trimmed().isEmpty())
        return number;
    if (currencyTemplate.contains(QLatin1Char('%'))) {
        QString out = currencyTemplate;
        return out.replace(QLatin1Char('%'), number);
    }
    return currencyTemplate + number;
}

namespace {
// A template's literal text as a pattern: each run of blanks stands for
// one blank or more.
QString literalPattern(const QString &literal)
{
    QStringList words = literal.split(QRegularExpression(QStringLiteral("\\s+")));
    for (QString &word : words)
        word = QRegularExpression::escape(word);
    return words.join(QStringLiteral("\\s+"));
}
} // namespace

CurrencyTemplate::CurrencyTemplate(const QString &currencyTemplate) : m_template(currencyTemplate)
{
    if (currencyTemplate.trimmed().isEmpty())
        return;
    // A template without "%" goes before the number, blanks and all: "EUR "
    // shows "EUR 12.00". Blanks at the ends of what is shown are never
    // required.
    const QString withSlot = (currencyTemplate.contains(QLatin1Char('%')) ? currencyTemplate
                                                                          : currencyTemplate + QLatin1Char('%'))
                                 .trimmed();
    const RegionalSettings &rs = RegionalSettings::current();
    // "###,###,##0.00": an optional "-", grouped digits, the decimals. Which
    // grouping is right is left to AmountFromNumberText.
    const QString digits = rs.groupSeparator.isEmpty()
                               ? QStringLiteral("[0-9]+")
                               : QStringLiteral("[0-9](?:[0-9]|%1)*").arg(QRegularExpression::escape(rs.groupSeparator));
    const QString number = QStringLiteral("(-?%1(?:%2[0-9]+)?)").arg(digits, QRegularExpression::escape(rs.decimalSeparator));
    QStringList literals;
    for (const QString &literal : withSlot.split(QLatin1Char('%')))
        literals << literalPattern(literal);
    m_pattern = QRegularExpression(QStringLiteral("^\\s*") + literals.join(number) + QStringLiteral("\\s*$"),
                                   QRegularExpression::UseUnicodePropertiesOption);
}

bool CurrencyTemplate::read(const QString &shown, Money *amount, bool *inTemplate) const
{
    Money m;
    if (AmountFromNumberText(shown, &m)) {
        *amount = m;
        if (inTemplate)
            *inTemplate = false;
        return true;
    }
    if (m_pattern.pattern().isEmpty())
        return false;
    const QRegularExpressionMatch match = m_pattern.match(shown);
    if (!match.hasMatch() || !AmountFromNumberText(match.captured(1), &m))
        return false;
    // A template with the number twice shows one number twice.
    for (int i = 2; i <= match.lastCapturedIndex(); ++i)
        if (match.captured(i) != match.captured(1))
            return false;
    *amount = m;
    if (inTemplate)
        *inTemplate = true;
    return true;
}

QString CurrencyTemplate::currency() const
{
    QString shown = m_template;
    return shown.remove(QLatin1Char('%')).simplified();
}

Money AmountFromText(const QString &typed)
{
    // Keep the locale's own decimal separator (not a fixed "."), so that a
    // comma-decimal user's "12,50" is 12.50 and not 1250.
    const QString sep = RegionalSettings::current().decimalSeparator;
    QString kept;
    for (qsizetype i = 0; i < typed.size();) {
        if (!sep.isEmpty() && QStringView(typed).mid(i).startsWith(sep)) {
            kept += QLatin1Char('.');
            i += sep.size();
            continue;
        }
        const QChar c = typed[i++];
        if (c == QLatin1Char('-') || (c >= QLatin1Char('0') && c <= QLatin1Char('9')))
            kept += c;
    }
    Money amount;
    if (kept.isEmpty() || !Money::fromDecimalText(kept, &amount))
        return Money();
    return amount;
}

bool AmountFromNumberText(const QString &typed, Money *amount)
{
    QString plain;
    return PlainDecimalFromText(typed, &plain) && Money::fromDecimalText(plain, amount);
}

QString InvalidNumberMessage(const QString &typed)
{
    return QStringLiteral("\"%1\" is not a valid number.").arg(typed.trimmed());
}

double TypedNumber(const QString &typed)
{
    double value = 0;
    if (!NumberFromText(typed, &value))
        throw AppError(InvalidNumberMessage(typed));
    if (!WithinLargestAmount(value))
        throw MoneyRangeError();
    return value;
}

double TypedNumber(const QString &typed, int shownDecimals)
{
    double value = 0;
    if (!NumberFromText(typed, shownDecimals, &value))
        throw AppError(InvalidNumberMessage(typed));
    if (!WithinLargestAmount(value))
        throw MoneyRangeError();
    return value;
}

bool WithinLargestAmount(double value)
{
    Money held;
    return Money::fromDouble(value, &held);
}

Money TypedAmount(const QString &typed)
{
    QString plain;
    if (!PlainDecimalFromText(typed, &plain))
        throw AppError(InvalidNumberMessage(typed));
    Money amount;
    if (!Money::fromDecimalText(plain, &amount))
        throw MoneyRangeError();
    return amount;
}

QString LargestAmountText()
{
    constexpr qint64 largest = std::numeric_limits<qint64>::max();
    return FormatAmount(Money::fromRaw(largest - largest % 100));
}

QString ParseAmount(const QString &typed, const QString &currencyTemplate)
{
    return FormatAmount(currencyTemplate, AmountFromText(typed));
}

bool TimeFromText(const QString &typed, QTime *time)
{
    static const QRegularExpression clock(
        QStringLiteral("^(\\d{1,2})(?:[:.h](\\d{2})|(\\d{2})|h)?\\s*(?:(a|p)\\.?(?:m\\.?)?)?$"),
        QRegularExpression::CaseInsensitiveOption);
    const QRegularExpressionMatch m = clock.match(typed.simplified());
    if (!m.hasMatch())
        return false;
    int hour = m.captured(1).toInt();
    const QString minutes = m.captured(2).isEmpty() ? m.captured(3) : m.captured(2);
    const int minute = minutes.toInt();
    const QString half = m.captured(4).toLower();
    if (!half.isEmpty()) {
        // 12:30 AM is half past midnight, 12:30 PM half past noon.
        if (hour < 1 || hour > 12)
            return false;
        hour = hour % 12 + (half == QLatin1String("p") ? 12 : 0);
    }
    if (hour > 23 || minute > 59)
        return false;
    *time = QTime(hour, minute);
    return true;
}

QString InvalidTimeMessage(const QString &typed)
{
    return QStringLiteral("\"%1\" is not a valid time. Type the hours and the minutes, as 13:30 or 1:30 PM.")
        .arg(typed.trimmed());
}

QString StartEndText(QTime start, QTime end)
{
    const auto isNoTime = [](QTime t) { return !t.isValid() || t == QTime(0, 0); };
    if (isNoTime(start) && isNoTime(end))
        return QString();
    const auto clock = [](QTime t) {
        if (!t.isValid())
            t = QTime(0, 0);
        const int h = t.hour() > 12 ? t.hour() - 12 : t.hour();
        return twoDigits(h) + QLatin1Char(':') + twoDigits(t.minute()) + QLatin1Char(':')
               + twoDigits(t.second());
    };
    return QStringLiteral("Start ") + clock(start) + QStringLiteral("/End ") + clock(end);
}

QString DateEditMask(const QString &currentMask)
{
    // The year always has four places, whatever the width of the regional
    // format's year ("M/d/yy"): a mask keeps only the places it has, and a
    // year typed whole would lose its last two digits without a word. The
    // order of day, month and year is the region's.
    const QString format = withoutLiterals(RegionalSettings::current().shortDateFormat).toLower();
    const qsizetype y = format.indexOf(QLatin1Char('y'));
    const qsizetype m = format.indexOf(QLatin1Char('m'));
    const qsizetype d = format.indexOf(QLatin1Char('d'));
    if (y < 0 || m < 0 || d < 0) {
        QString mask = currentMask;
        static const QRegularExpression twoDigitYear(QStringLiteral("(?<![09])00(?![09])"));
        return mask.replace(twoDigitYear, QStringLiteral("0000"));
    }
    const int yearPosition = 1 + (m < y ? 1 : 0) + (d < y ? 1 : 0);
    switch (yearPosition) {
    case 1: return QStringLiteral("!0000/99/99;1;_");
    case 2: return QStringLiteral("!99/0000/99;1;_");
    default: return QStringLiteral("!99/99/0000;1;_");
    }
}

Money RoundCurrency(Money amount)
{
    return amount.rounded(RegionalSettings::current().currencyDecimals);
}

Money ExtendAmount(double quantity, double rate)
{
    return RoundCurrency(Money::fromDouble(quantity * rate));
}

Money AmountAtRate(Money amount, double rate)
{
    // On the ten-thousandths themselves, rounded once to the ten-thousandth
    // and then to the currency decimals: views convert thousands of amounts.
    const double raw = double(amount.raw()) * rate;
    if (!(std::fabs(raw) < 9.2e18))
        throw MoneyRangeError();
    return RoundCurrency(Money::fromRaw(std::llround(raw)));
}

Money PercentOf(double percent, Money amount)
{
    return RoundCurrency(Money::fromDouble(percent / 100.0 * amount.toDouble()));
}

QString RoundCurrencySql(const QString &amount)
{
    const int decimals = qBound(0, RegionalSettings::current().currencyDecimals, 4);
    qint64 unit = 1;
    for (int i = decimals; i < 4; ++i)
        unit *= 10;
    if (unit == 1)
        return QStringLiteral("(%1)").arg(amount);
    // Integer division cuts towards zero, so half a unit is added away
    // from zero first.
    return QStringLiteral("((CASE WHEN (%1) < 0 THEN (%1) - %2 ELSE (%1) + %2 END) / %3 * %3)")
        .arg(amount)
        .arg(unit / 2)
        .arg(unit);
}

QString HoursMask(bool grouped)
{
    return grouped ? QStringLiteral("###,##0.00##") : QStringLiteral("##0.00##");
}

QString FormatHours(double hours, bool grouped)
{
    return FormatRealMask(hours, HoursMask(grouped));
}

QString RateMask(bool grouped)
{
    return grouped ? QStringLiteral("###,##0.00##") : QStringLiteral("###0.00##");
}

QString FormatRate(double rate)
{
    return FormatRealMask(rate, RateMask());
}

double TypedRate(const QString &typed)
{
    return TypedNumber(typed, RateDecimals);
}

double KeepDecimals(double value, int decimals)
{
    // The way FormatRealMask rounds a mask of up to four decimals, so that
    // the number kept is the one the field shows.
    Money m;
    if (!Money::fromDouble(value, &m))
        return value;
    return m.rounded(qBound(0, decimals, 4)).toDouble();
}

QString UnitsMask()
{
    return HoursMask();
}

QString FormatUnits(double units)
{
    return FormatRealMask(units, UnitsMask());
}

double TypedUnits(const QString &typed)
{
    return TypedNumber(typed, UnitsDecimals);
}

namespace {

// The quantity a line shows at `decimals` places, as a whole number of
// them (8.1667 at four is 81667), rounded half away from zero on the
// decimal text Money::fromDouble reads a double by. False past 10^12.
// *beyond, where asked, tells on which side of the shown value the quantity
// itself lies: +1 further from zero, -1 nearer to it, 0 on it.
bool shownAt(double quantity, int decimals, qint64 *scaled, int *beyond = nullptr)
{
    if (!std::isfinite(quantity) || std::fabs(quantity) >= 1e12)
        return false;
    const QString text = QString::number(std::fabs(quantity), 'f', 10);
    const qsizetype point = text.indexOf(QLatin1Char('.'));
    qint64 n = (text.left(point) + text.mid(point + 1, decimals)).toLongLong();
    const bool up = text.at(point + 1 + decimals).digitValue() >= 5;
    if (up)
        ++n;
    if (beyond) {
        const bool exact = text.mid(point + 1 + decimals).count(QLatin1Char('0')) == 10 - decimals;
        *beyond = up ? -1 : exact ? 0 : 1;
    }
    *scaled = quantity < 0 ? -n : n;
    return true;
}

__int128 tenTo(int power)
{
    __int128 p = 1;
    while (power-- > 0)
        p *= 10;
    return p;
}

struct Fit
{
    int decimals = -1;
    qint64 scaled = 0;
};

Fit fitAtRate(double quantity, double rate, Money amount)
{
    // The rate as shown, in ten-thousandths; a line without one has nothing
    // to check.
    Money shownRate;
    if (!Money::fromDouble(rate, &shownRate) || shownRate.isZero())
        return {};
    const int currency = qBound(0, RegionalSettings::current().currencyDecimals, 4);
    const __int128 shownAmount = RoundCurrency(amount).raw() / qint64(tenTo(4 - currency));
    // Exact: units of 10^-(d + 4), rounded to the currency's, halves away
    // from zero.
    const auto comesTo = [&](qint64 q, int d) {
        const __int128 product = __int128(q) * shownRate.raw();
        const __int128 unit = tenTo(d + 4 - currency);
        return (product < 0 ? product - unit / 2 : product + unit / 2) / unit == shownAmount;
    };
    int beyond = 0;
    qint64 q = 0;
    for (int d = 2; d <= QuantityDecimals; ++d) {
        if (!shownAt(quantity, d, &q, &beyond))
            return {};
        if (comesTo(q, d))
            return {d, q};
    }
    // A line worth a half cent, billed rounded away from zero (1:05 at
    // 127.50 is 138.125, billed 138.13): no rounded hours give the amount,
    // but the last place's value on the quantity's other side does, and the
    // quantity lies between the two, so it is still true to its last place.
    if (beyond != 0) {
        const qint64 other = q + (q < 0 || (q == 0 && quantity < 0) ? -beyond : beyond);
        if (comesTo(other, QuantityDecimals))
            return {QuantityDecimals, other};
    }
    return {};
}

QString shownQuantity(const Fit &fit, bool grouped)
{
    const QString mask =
        (grouped ? QStringLiteral("###,##0.") : QStringLiteral("##0.")) + QString(fit.decimals, QLatin1Char('0'));
    return FormatRealMask(double(fit.scaled) / double(tenTo(fit.decimals)), mask);
}

} // namespace

int DecimalsAtRate(double quantity, double rate, Money amount)
{
    return fitAtRate(quantity, rate, amount).decimals;
}

QString FormatHoursAt(double hours, double rate, Money amount, bool grouped)
{
    const Fit fit = fitAtRate(hours, rate, amount);
    return fit.decimals < 0 ? FormatHours(hours, grouped) : shownQuantity(fit, grouped);
}

QString FormatUnitsAt(double units, double rate, Money amount)
{
    const Fit fit = fitAtRate(units, rate, amount);
    return fit.decimals < 0 ? FormatUnits(units) : shownQuantity(fit, false);
}
