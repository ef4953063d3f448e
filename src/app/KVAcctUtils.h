#pragma once

#include "platform/core/Money.h"
#include "platform/db/Schema.h"

#include <QDate>
#include <QString>
#include <QTime>
#include <QVariantList>

// Shared formatting, parsing and SQL-criteria helpers. Every view, report and
// data module turns money, hours and dates into text through these, so their
// texts must not change shape. Numbers follow RegionalSettings::current().

// The statement a view or report builds at run time: base SELECT, then
// WhereClause, then its ORDER BY. Built and handed to its query before any
// other builder starts (everything runs on the GUI thread).
extern QString SqlText;
// Empty, or " WHERE " followed by criteria joined by " AND ".
extern QString WhereClause;
// Values for the "?" placeholders that AddWhereParam put into WhereClause,
// in order; bind them when running SqlText.
extern QVariantList WhereParams;

// amount as "###,###,##0.00" placed into a currency template: each "%" stands
// for the number, a template without "%" goes before it, a blank one gives
// the bare number.
QString FormatAmount(const QString &currencyTemplate, Money amount);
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
// InvalidNumberMessage, an amount beyond Money's range MoneyRangeError.
double TypedNumber(const QString &typed);
// The same kept to the decimals its field shows (halves away from zero), so
// that what is stored and used is what the field shows; -1 keeps them all.
double TypedNumber(const QString &typed, int shownDecimals);
Money TypedAmount(const QString &typed);
// Typed text as a value of a column of `type`: Float, Money and Integer read
// as above (a whole number for Integer, a Float kept to `shownDecimals`), an
// empty text NULL; any other type keeps the text.
QVariant TypedValue(db::ColType type, const QString &typed, int shownDecimals = -1);
// The typed amount formatted again by FormatAmount.
QString ParseAmount(const QString &typed, const QString &currencyTemplate);
// Decimal hours (read as TypedNumber reads numbers) are taken as typed;
// "h:mm" (minutes 0 to 59, an empty part counts 0) has its minutes rounded
// up by the rounding code. Sets *hours only when the text is valid.
bool ParseHours(const QString &text, int roundingCode, double *hours);
// Whole minutes rounded up by an hour-rounding code (codes 2 to 6 change a
// value, 6 to the next whole hour). Negative counts round away from zero.
int RoundMinutes(int minutes, int roundingCode);
// "Start hh:mm:ss/End hh:mm:ss" on a 12-hour clock without am/pm; empty when
// neither time is set. A null QTime or midnight counts as no time.
QString StartEndText(QTime start, QTime end);
QString HtmlBold(const QString &text);
QString HtmlRightBold(const QString &text);
// The date edit mask that fits the regional short date format, or the
// current mask when that format lacks a year, month or day.
QString DateEditMask(const QString &currentMask);

void ClearWhereClause();
// For values fixed in the program's own code only ("true", a literal status):
// the value goes into the SQL text as given, quoted by the caller.
void AddWhereCondition(const QString &column, const QString &op, const QString &value);
// Typed values whose text cannot carry anything but digits, so they may be
// written into the SQL. An invalid date is the zero date 1899-12-30.
void AddWhereDate(const QString &column, const QString &op, QDate date);
void AddWhereInteger(const QString &column, const QString &op, qint64 value);
// Anything typed by a user or read from a record: written as a "?"
// placeholder and its value kept in WhereParams, so that no outside text
// ever becomes SQL.
void AddWhereParam(const QString &column, const QString &op, const QVariant &value);

QString SpacesToZeros(const QString &text);
// Rounded to the regional currency decimals, halves away from zero.
Money RoundCurrency(Money amount);
// The same rounding as an SQL expression over `amount`, an integer
// expression of ten-thousandths (a money column), for set-based writes.
QString RoundCurrencySql(const QString &amount);
QString RoundingName(int roundingCode);
// Hours as "##0.00" with the regional decimal separator, halves away from zero.
QString FormatHours(double hours);
