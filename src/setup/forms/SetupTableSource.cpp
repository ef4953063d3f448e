#include "setup/forms/SetupTableSource.h"

#include "app/KVAcctUtils.h"
#include "setup/SetupTable.h"

#include <QLineEdit>

SetupTableSource::SetupTableSource(SetupTable &table, QObject *parent) : ui::DataSource(parent), m_table(table) {}

QVariant SetupTableSource::value(const QString &field) const
{
    return m_table.buffer().value(field);
}

void SetupTableSource::setValue(const QString &field, const QVariant &value)
{
    QVariant stored = value;
    const FieldInfo *info = m_table.field(field);
    // Numbers are read the one way every number field reads them; text that
    // is none is refused by the error TypedValue raises.
    if (info && value.typeId() == QMetaType::QString)
        stored = TypedValue(info->type, value.toString(), info->shownDecimals());
    db::EditBuffer &buffer = m_table.buffer();
    if (Record::sameValue(buffer.value(field), db::toStorage(stored)))
        return;
    buffer.setValue(field, stored);
    emit changed(field);
}

QString SetupTableSource::displayText(const QString &field) const
{
    const QVariant v = value(field);
    const FieldInfo *info = m_table.field(field);
    if (!info || info->secret)
        return v.toString();
    return info->displayText(v);
}

void SetupTableSource::takeTypedText(QWidget *container)
{
    const QList<QLineEdit *> edits = container->findChildren<QLineEdit *>();
    for (QLineEdit *edit : edits) {
        // A refused entry stays on the screen; it is not the field's value.
        if (ui::boundSource(edit) != this || ui::entryRefused(edit))
            continue;
        const QString field = ui::dataField(edit);
        if (edit->text() == displayText(field))
            continue;
        try {
            setValue(field, edit->text());
        } catch (const std::exception &) {
            continue; // the commands refuse it where it was typed first
        }
    }
}

int SetupTableSource::textWidth(const QString &field) const
{
    return m_table.textWidth(field);
}
