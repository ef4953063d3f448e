#pragma once

#include "platform/core/Money.h"

#include <QString>

// Numbers as a user types them into a field, read under the regional
// settings. One grammar for every hours, units, rate and amount field:
// blanks around the number are ignored; an optional leading "+" or "-";
// digits, where the regional group separator may stand only between groups
// of three digits (the first group one to three digits long: "1,234,567",
// never "1,5" or "12,34"); then the regional decimal separator and the
// decimals. Letters, symbols, exponents ("1e5"), a second separator and an
// empty text are no number.

// The number as plain decimal text ("-1234.5": '.' as separator, no
// grouping, no "+"); false when the text is no number.
bool PlainDecimalFromText(const QString &typed, QString *plain);
// The number as a double; false when the text is no number.
bool NumberFromText(const QString &typed, double *value);
// The same with at most `decimals` decimals, halves rounded away from zero
// on the digits as typed ("12.345" to two is 12.35), so that a field keeps
// no more than it shows.
bool NumberFromText(const QString &typed, int decimals, double *value);
// Plain decimal text ("-12.345") rounded to at most `decimals` decimals,
// halves away from zero, on its digits.
QString RoundPlainDecimal(const QString &plain, int decimals);
// How many decimals a number pattern of '#', '0', ',' and '.' shows at
// most ("##0.00##" four, "###,##0" none); -1 for an empty pattern.
int PatternDecimals(const QString &pattern);
// The number as an exact amount (decimals beyond four rounded half away
// from zero); false when the text is no number or beyond the range Money
// can hold.
bool MoneyFromText(const QString &typed, Money *amount);
