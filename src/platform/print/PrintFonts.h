#pragma once

#include "platform/print/PrintTypes.h"

#include <QFont>

// Reports name Windows fonts; here they are drawn with the metric-compatible
// Liberation families so that layouts keep their widths.
QString MapFontFamily(const QString &name);

// The QFont for a report font: mapped family, the point size as the 96-dpi
// layout measures it, style, and no
// hinting or kerning so that widths are the same on every machine.
QFont MakePrintFont(const QString &name, int size, TFontStyles style);
