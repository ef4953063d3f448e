/*
 * Binds controls to the current row of a SetupTable in edit or insert. value and displayText read
 * the row; setValue turns typed text into a stored value through fromText, writes it to the
 * table's edit buffer and announces the field and every other field that changed as a result.
 * Outside edit or insert, controls read only calculated fields and writes are dropped without a
 * signal.
 */
#include "setup/forms/TableEditSource.h"

#include "app/KVAcctUtils.h"
#include "platform/core/DateEntry.h"
#include "platform/core/NumberText.h"
#include "platform/core/RegionalSettings.h"
#include "setup/SetupTable.h"

#include <QLocale>

// Writes *value only on success, and value may be null to test the text alone.
bool ParseRegionalNumber(const QString &text, double *value)
{
    double v = 0;
    if (!NumberFromText(text, &v))
        return false;
    if (value)
        *value = v;
    return true;
}

TableEditSource::TableEditSource(SetupTable &table, QObject *parent) : ui::DataSource(parent), m_table(table) {}

// Calculated fields are read from the current row even when the table is not editing; every other
// field reads as an invalid QVariant then.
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
    // A date may sit in the row as a QDate or as text; text is read with db::dateFromText before
    // it is put into the mask's shape.
    if (f && f->type == db::ColType::Date && !f->editMask.isEmpty()) {
        // A masked edit shows the date in the mask's shape.
        const QDate d = value(field).toDate().isValid() ? value(field).toDate()
                                                        : db::dateFromText(value(field).toString());
        return dateentry::editText(d, f->editMask);
    }
    return f ? f->displayText(value(field)) : value(field).toString();
}

// Returns a null string QVariant for NULL and an invalid QVariant for unreadable text, which
// setValue tells apart. Blank text is NULL for every type but Char, so a Char field keeps typed
// spaces; a date text that dateentry::parse rejects yields invalid.
QVariant TableEditSource::fromText(const QString &field, const QString &text) const
{
    const FieldInfo *f = m_table.field(field);
    if (f && f->type == db::ColType::Date && dateentry::isBlank(text))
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
        return TypedValue(f->type, text, f->shownDecimals());
    case db::ColType::Date: {
        const QDate d = dateentry::parse(text, f->editMask);
        return d.isValid() ? QVariant(d) : QVariant();
    }
    default:
        return text;
    }
}

// Text that fromText cannot read makes the control redraw the old value and stores nothing; an
// exception from TypedValue passes out of setValue. A value equal by Record::sameValue to the
// stored one is not written and raises no signal.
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
    // The row is captured before and after the write, so fields the table recalculates from this
    // one are announced too, each once, after the edited field.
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

int TableEditSource::textWidth(const QString &field) const
{
    return m_table.textWidth(field);
}
