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
// The number as an exact amount (decimals beyond four rounded half away
// from zero); false when the text is no number or beyond the range Money
// can hold.
bool MoneyFromText(const QString &typed, Money *amount);
