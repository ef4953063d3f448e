/*
 * Describes table columns for display and turns stored values into screen text. tableFields and
 * columnField build FieldInfo entries from a table definition, plainField builds one from given
 * parts, and findField looks one up by name regardless of case. displayText puts the stored value
 * into a one-field Record, then formats it by the field's type, format pattern and display words,
 * and masks secret fields.
 */
#include "setup/FieldInfo.h"

#include "platform/core/DateEntry.h"
#include "platform/core/Money.h"
#include "platform/core/NumberMask.h"
#include "platform/core/NumberText.h"
#include "platform/core/RegionalSettings.h"
#include "platform/db/Record.h"

#include <QLocale>

namespace {

// Example: "dd-mmm-yyyy" becomes "dd-MMM-yyyy". Every 'm' is changed, so a date pattern passed
// here cannot hold minutes.
QString qtDatePattern(const QString &pattern)
{
    // Day-month-year patterns of the screens use lower-case 'm' for months.
    QString p = pattern;
    p.replace(QLatin1Char('m'), QLatin1Char('M'));
    return p;
}

} // namespace


int FieldInfo::shownDecimals() const
{
    // Only Float fields have shown decimals, read from the format pattern; every other type gives
    // -1.
    return type == db::ColType::Float ? PatternDecimals(format) : -1;
}

QString FieldInfo::displayText(const QVariant &stored) const
{
    // Invalid or null values show as empty text, before any type or secret handling.
    if (!stored.isValid() || stored.isNull())
        return QString();
    Record r;
    r.setValue(name, stored);
    // A secret field shows one '*' per character of its text form, so "abc" shows "***".
    if (secret)
        return QString(r.text(name).size(), QLatin1Char('*'));
    switch (type) {
    case db::ColType::Boolean: {
        // With displayValues "Yes;No", true shows "Yes" and false shows "No"; any other number of
        // parts falls back to True/False.
        const QStringList words = displayValues.split(QLatin1Char(';'));
        if (words.size() == 2)
            return r.flag(name) ? words.at(0) : words.at(1);
        return r.flag(name) ? QStringLiteral("True") : QStringLiteral("False");
    }
    case db::ColType::Money:
        return FormatMoneyMask(r.money(name), format.isEmpty() ? QStringLiteral("###,###,##0.00") : format);
    case db::ColType::Float:
        // Without a format: plain decimals in the regional form, never an
        // exponent, so what an edit shows reads back as the same number.
        return FormatRealMask(r.real(name), format.isEmpty() ? QStringLiteral("0.##########") : format);
    case db::ColType::Time: {
        const QTime t = r.time(name);
        if (!t.isValid())
            return QString();
        // "hh:nn:ss": 'n' is the minute.
        QString pattern = format.isEmpty() ? QStringLiteral("hh:nn:ss") : format;
        // The default "hh:nn:ss" becomes "hh:mm:ss" for Qt; the C locale keeps the digits and
        // separators fixed whatever the regional settings.
        pattern.replace(QLatin1Char('n'), QLatin1Char('m'));
        return QLocale::c().toString(t, pattern);
    }
    case db::ColType::Date: {
        const QDate d = r.date(name);
        if (!d.isValid())
            return QString();
        return dateentry::toText(d, qtDatePattern(format.isEmpty() ? QStringLiteral("dd-mmm-yyyy") : format));
    }
    default:
        return r.text(name);
    }
}

FieldList tableFields(const db::TableDef &def, const QStringList &skip)
{
    FieldList out;
    for (const db::ColumnDef &c : def.columns) {
        // Columns keep the definition's order; format and display values stay empty.
        if (skip.contains(c.name, Qt::CaseInsensitive))
            continue;
        FieldInfo f;
        f.name = c.name;
        f.type = c.type;
        f.width = c.width;
        f.secret = c.secret;
        out.append(f);
    }
    return out;
}

FieldInfo columnField(const db::TableDef &def, const QString &name, const QString &format,
                      const QString &displayValues)
{
    const db::ColumnDef *c = def.column(name);
    // A name not in the definition still gives a Char field of width 0 under the given name. A
    // name that is found takes the definition's spelling.
    FieldInfo f = plainField(c ? c->name : name, c ? c->type : db::ColType::Char, c ? c->width : 0, format,
                             displayValues);
    f.secret = c && c->secret;
    return f;
}

FieldInfo plainField(const QString &name, db::ColType type, int width, const QString &format,
                     const QString &displayValues)
{
    FieldInfo f;
    f.name = name;
    f.type = type;
    f.width = width;
    f.format = format;
    f.displayValues = displayValues;
    return f;
}

// Returns the first match by case-insensitive name, or null when there is none. The pointer points
// into the list.
const FieldInfo *findField(const FieldList &fields, const QString &name)
{
    for (const FieldInfo &f : fields) {
        if (f.name.compare(name, Qt::CaseInsensitive) == 0)
            return &f;
    }
    return nullptr;
}

FieldInfo *findField(FieldList &fields, const QString &name)
{
    // The non-const list makes casting away the const of the shared lookup's result sound.
    return const_cast<FieldInfo *>(findField(std::as_const(fields), name));
}
