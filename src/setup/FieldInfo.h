#pragma once

#include "platform/db/Schema.h"

#include <QString>
#include <QVariant>
#include <QVector>

// What a grid or an editor needs to know about one field of a data set: its
// heading, the number or date pattern it is shown with, and for flags the
// two words shown for true and false ("Yes;No").
struct FieldInfo
{
    QString name;
    QString label;         // display label; the field name when empty
    QString format;        // "###,##0.00", "dd-mmm-yyyy", ...
    QString displayValues; // "Yes;No"
    db::ColType type = db::ColType::Char;
    int width = 0;         // characters, for text
    bool calculated = false;
    bool secret = false;   // shown masked, never in clear
    QString editMask;      // date fields, when the date-mask preference is on

    QString displayLabel() const { return label.isEmpty() ? name : label; }
    // The stored value as the screens show it.
    QString displayText(const QVariant &stored) const;
};

using FieldList = QVector<FieldInfo>;

// A number shown through a pattern of '#', '0', ',' and '.': grouped when the
// pattern has a comma, with as many decimals as it has places after the
// point, halves away from zero, in the regional separators.
QString formatPattern(const QString &pattern, double value);
