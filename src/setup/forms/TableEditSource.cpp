#include "setup/forms/TableEditSource.h"

#include "app/KVAcctUtils.h"
#include "platform/core/NumberText.h"
#include "platform/core/RegionalSettings.h"
#include "setup/SetupTable.h"

#include <QLocale>

bool ParseRegionalNumber(const QString &text, double *value)
{
    double v = 0;
    if (!NumberFromText(text, &v))
        return false;
    if (value)
        *value = v;
    return true;
}

QString MaskedDateFormat()
{
    QString out;
    const QString f = RegionalSettings::current().shortDateFormat;
    for (qsizetype i = 0; i < f.size();) {
        const QChar c = f[i];
        qsizetype n = 1;
        while (i + n < f.size() && f[i + n] == c)
            ++n;
        if (c == QLatin1Char('d') || c == QLatin1Char('M'))
            out += QString(2, c);
        else if (c == QLatin1Char('y'))
            out += QString(n >= 4 ? 4 : 2, c);
        else if (!out.endsWith(QLatin1Char('/')))
            out += QLatin1Char('/');
        i += n;
    }
    return out;
}

QString InputMaskOf(const QString &editMask)
{
    if (editMask.isEmpty())
        return QString();
    const QStringList parts = editMask.split(QLatin1Char(';'));
    QString mask = parts.value(0);
    if (mask.startsWith(QLatin1Char('!')))
        mask.remove(0, 1);
    const QString blank = parts.value(2);
    return blank.isEmpty() ? mask : mask + QLatin1Char(';') + blank.at(0);
}

QDate ParseTypedDate(const QString &text)
{
    const QString t = text.trimmed();
    QDate d = QLocale::c().toDate(t, QStringLiteral("dd-MMM-yyyy"));
    if (!d.isValid())
        d = QLocale::c().toDate(t, MaskedDateFormat());
    if (!d.isValid())
        d = QLocale::c().toDate(t, RegionalSettings::current().shortDateFormat);
    if (!d.isValid()) {
        // A two-digit year typed where the format has four.
        QString fmt = RegionalSettings::current().shortDateFormat;
        fmt.replace(QStringLiteral("yyyy"), QStringLiteral("yy"));
        d = QLocale::c().toDate(t, fmt);
        if (d.isValid() && d.year() < 1950)
            d = d.addYears(100);
    }
    return d;
}

TableEditSource::TableEditSource(SetupTable &table, QObject *parent) : ui::DataSource(parent), m_table(table) {}

QVariant TableEditSource::value(const QString &field) const
{
    const FieldInfo *f = m_table.field(field);
    if (f && f->calculated)
        return m_table.current().value(field);
    return m_table.isEditing() ? m_table.current().value(field) : QVariant();
}

QString TableEditSource::displayText(const QString &field) const
{
    const FieldInfo *f = m_table.field(field);
    if (f && f->type == db::ColType::Date && !f->editMask.isEmpty()) {
        // A masked edit shows the date in the mask's shape.
        const QDate d = value(field).toDate().isValid() ? value(field).toDate()
                                                        : db::dateFromText(value(field).toString());
        return d.isValid() ? QLocale::c().toString(d, MaskedDateFormat()) : QString();
    }
    return f ? f->displayText(value(field)) : value(field).toString();
}

QVariant TableEditSource::fromText(const QString &field, const QString &text) const
{
    const FieldInfo *f = m_table.field(field);
    QString bare = text;
    bare.remove(QLatin1Char('/')).remove(QLatin1Char('_'));
    if (f && f->type == db::ColType::Date && bare.trimmed().isEmpty())
        return QVariant(QMetaType::fromType<QString>()); // an empty masked edit
    if (text.trimmed().isEmpty() && (!f || f->type != db::ColType::Char))
        return QVariant(QMetaType::fromType<QString>()); // NULL
    if (!f)
        return text;
    switch (f->type) {
    case db::ColType::Money:
    case db::ColType::Float:
    case db::ColType::Integer:
        // Read the one way every number field reads; text that is no number
        // is refused by the error TypedValue raises.
        return TypedValue(f->type, text);
    case db::ColType::Date: {
        const QDate d = ParseTypedDate(text);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    default:
        return text;
    }
}

void TableEditSource::setValue(const QString &field, const QVariant &value)
{
    if (!m_table.isEditing())
        return;
    QVariant stored = value;
    if (value.typeId() == QMetaType::QString) {
        stored = fromText(field, value.toString());
        if (!stored.isValid()) {
            // Text that is no value of the field leaves the field as it was.
            emit changed(field);
            return;
        }
        if (stored.isNull())
            stored = QVariant();
    }
    const Record before = m_table.current();
    if (Record::sameValue(before.value(field), db::toStorage(stored)))
        return;
    m_table.buffer().setValue(field, stored);
    const Record after = m_table.current();
    emit changed(field);
    for (const QString &name : after.fieldNames()) {
        if (name.compare(field, Qt::CaseInsensitive) != 0 && !Record::sameValue(before.value(name), after.value(name)))
            emit changed(name);
    }
}
