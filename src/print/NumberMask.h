#pragma once

#include "platform/core/Money.h"

#include <QString>

// Numbers through a display mask such as "###,###,##0.00" or
// "####0.00000000": a "," before the point groups thousands, the digits
// after the point give the decimals ("0" always shown, "#" only when not
// zero), "0"s before the point the least number of integer digits. Halves
// round away from zero; separators are the regional ones. Text before the
// first and after the last digit place is kept as it stands ("$#,##0.00").
QString FormatMoneyMask(Money amount, const QString &mask);
QString FormatRealMask(double value, const QString &mask);
