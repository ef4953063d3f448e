#pragma once

#include "platform/core/Money.h"

#include <QRegularExpression>
#include <QString>
#include <QTime>

// Money, hours and dates as the user reads and types them. Every view,
// report and data module turns them into text through these, so their
// texts must not change shape. Numbers follow RegionalSettings::current().

// amount as "###,###,##0.00" placed into a currency template: each "%" stands
// for the number, a template without "%" goes before it, a blank one gives
// the bare number.
QString FormatAmount(const QString &currencyTemplate, Money amount);
// The bare number, as in a grid's amount column.
inline QString FormatAmount(Money amount)
{
    return FormatAmount(QString(), amount);
}
// A currency template read backwards: the amount a text shows, as
// FormatAmount puts it into this template, or as the bare number. Only the
// template's own text is set aside around the number (blanks in it may be
// collapsed, as rich text collapses them); anything else is no amount. Made
// under the regional settings in force, whose separators it expects.
class CurrencyTemplate
{
public:
    explicit CurrencyTemplate(const QString &currencyTemplate = QString());
    // False, and *amount untouched, for a text that is no amount of this
    // template; *inTemplate tells whether the template stood around it.
    bool read(const QString &shown, Money *amount, bool *inTemplate = nullptr) const;
    // What the template shows besides the number, blanks trimmed: "CHF" for
    // "CHF", "EUR" for "EUR%", "€" for "% €"; empty for a blank template.
    QString currency() const;

private:
    QString m_template;
    QRegularExpression m_pattern; // empty for a blank template
};
// The amount in typed text: digits, "-" and the regional decimal separator
// count, everything else (symbols, group separators, blanks) is dropped;
// text that is no number gives 0. For turning any text into an amount to
// show; a field a user types into reads its text with TypedAmount.
Money AmountFromText(const QString &typed);
// The amount in typed text that is a number and nothing else: an optional
// "-", digits (grouped in threes by the regional group separator, or not
// grouped at all) and at most one regional decimal separator, blanks around.
// False for anything else ("1e5", "1.2.3", "12abc"), and *amount untouched.
bool AmountFromNumberText(const QString &typed, Money *amount);
// What a number field says of typed text that is no number.
QString InvalidNumberMessage(const QString &typed);
// Text typed into a units, rate or amount field, read by the one grammar of
// platform/core/NumberText.h: text that is no number raises AppError with
// InvalidNumberMessage, a number beyond Money's range MoneyRangeError (no
// rate, hours or units figure goes past the largest amount: what it is
// multiplied with could never be held).
double TypedNumber(const QString &typed);
// The same kept to the decimals its field shows (halves away from zero), so
// that what is stored and used is what the field shows; -1 keeps them all.
double TypedNumber(const QString &typed, int shownDecimals);
Money TypedAmount(const QString &typed);
// The largest amount a field, a sum or a balance holds, as FormatAmount
// writes it (to the cent, never rounded past what can be held): what a
// refusal of a larger one names.
QString LargestAmountText();
// Whether a number lies within the largest amount (either sign), the
// bound of every number field; false for one that is no number at all.
bool WithinLargestAmount(double value);
// The typed amount formatted again by FormatAmount.
QString ParseAmount(const QString &typed, const QString &currencyTemplate);
// Rounded to the regional currency decimals, halves away from zero.
Money RoundCurrency(Money amount);
// Quantity (hours, units) times rate, an amount times an exchange rate, and a
// tax rate's percent of an amount, each rounded as RoundCurrency rounds.
Money ExtendAmount(double quantity, double rate);
Money AmountAtRate(Money amount, double rate);
Money PercentOf(double percent, Money amount);
// The same rounding as an SQL expression over `amount`, an integer
// expression of ten-thousandths (a money column), for set-based writes.
QString RoundCurrencySql(const QString &amount);
// Hours show the decimals they are used with, two and up to four ("8.25",
// "8.1667" for 8 h 10 min, "0.0167" for a minute), with the regional decimal
// separator, halves away from zero. Hours are stored as they were entered or
// worked out, so hours times rate is the amount beside them to the cent.
// Grouped in thousands ("1,234.5") where totals of hours run long.
QString HoursMask(bool grouped = false);
QString FormatHours(double hours, bool grouped = false);
// Every rate field (billing, pay and tax rates, at the masters, on time
// logs, expenses and invoice lines) follows one rule: it shows the decimals
// the rate is used with, two and up to RateDecimals where it carries them
// ("12.345", a tax rate of "8.875"), and a typed rate keeps no more than
// that. The amount worked out from a rate is then always the shown rate's.
constexpr int RateDecimals = 4;
// The mask of a rate field, "###0.00##": grouped or not as `grouped` says.
QString RateMask(bool grouped = false);
QString FormatRate(double rate);
// A typed rate as TypedNumber reads it, kept to RateDecimals.
double TypedRate(const QString &typed);
// Units follow the same rule: they are kept to the decimals their fields
// show wherever they come from (typed, an invoice override), two and up to
// UnitsDecimals, so that units times rate is the amount shown beside them.
// Hours are not cut so: they keep what they were typed or worked out with
// (8 h 10 min are 8 1/6 h) and show up to four decimals (HoursMask above).
constexpr int UnitsDecimals = 4;
// `value` kept to `decimals` (0 to 4) places, halves away from zero: the
// number a field that shows that many decimals shows. A value too large for
// any amount is returned as it is.
double KeepDecimals(double value, int decimals);
// The mask of a units field: the hours' mask, "##0.00##".
QString UnitsMask();
QString FormatUnits(double units);
// Typed units as TypedNumber reads them, kept to UnitsDecimals.
double TypedUnits(const QString &typed);
// A line's hours or units beside its rate and amount show the fewest
// decimals, two and up to QuantityDecimals, at which they times the rate as
// FormatRate shows it, rounded as RoundCurrency rounds, come to the amount
// as shown: so that a person can check the line. 1/60 h at 95.00 for 1.58
// shows "0.01667" (0.0167 gives 1.59), at 90.00 for 1.50 "0.0167"; 8 1/6 h
// at 450.00 for 3,675.00 "8.16667", 8.25 h "8.25". A line worth a half cent
// that none of them fits shows the six-decimal value on the quantity's
// other side, between which and the rounded one it lies: 1 h 5 min at
// 127.50, billed 138.13 for 138.125, "1.083334". A line that still does
// not fit (no rate, an amount typed over) shows them as FormatHours does.
constexpr int QuantityDecimals = 6;
// The decimals so found; -1 when none fit.
int DecimalsAtRate(double quantity, double rate, Money amount);
QString FormatHoursAt(double hours, double rate, Money amount, bool grouped = false);
QString FormatUnitsAt(double units, double rate, Money amount);
// A time of day as a person types it: hours and minutes on a 24-hour clock
// ("13:30", "13.30", "13h30" and "13h" as the French write them, the digits
// alone as "1330"), or on a 12-hour one with
// AM or PM ("1:30 PM", "1:30pm", "1 p.m."), taken as meant. False, and
// *time untouched, for text that is no time.
bool TimeFromText(const QString &typed, QTime *time);
// What a time field says of typed text that is no time.
QString InvalidTimeMessage(const QString &typed);
// "Start hh:mm:ss/End hh:mm:ss" on a 12-hour clock without am/pm; empty when
// neither time is set. A null QTime or midnight counts as no time.
QString StartEndText(QTime start, QTime end);
// The date edit mask that fits the order of the regional short date format,
// with a four-digit year whatever that format's year; the current mask, its
// year widened to four digits, when that format lacks a year, month or day.
QString DateEditMask(const QString &currentMask);
