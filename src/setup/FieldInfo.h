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
    // The most decimals the field shows of a typed number (its pattern's),
    // which is all it keeps of one; -1 when it shows them all.
    int shownDecimals() const;
    // The stored value as the screens show it.
    QString displayText(const QVariant &stored) const;
};

using FieldList = QVector<FieldInfo>;

// The columns of a table as fields, with their types and widths, in column
// order, leaving out those named in `skip`.
FieldList tableFields(const db::TableDef &def, const QStringList &skip = {});
// One column of a table as a field, with `format` and `displayValues`.
FieldInfo columnField(const db::TableDef &def, const QString &name, const QString &format = QString(),
                      const QString &displayValues = QString());
// A field of a working copy or a calculated field of a query.
FieldInfo plainField(const QString &name, db::ColType type, int width = 0, const QString &format = QString(),
                     const QString &displayValues = QString());
// The field called `name` (any case); nullptr when there is none.
FieldInfo *findField(FieldList &fields, const QString &name);
const FieldInfo *findField(const FieldList &fields, const QString &name);

// A number shown through a pattern of '#', '0', ',' and '.': grouped when the
// pattern has a comma, with as many decimals as it has places after the
// point, halves away from zero, in the regional separators.
QString formatPattern(const QString &pattern, double value);
