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
    if (info && value.typeId() == QMetaType::QString) {
        const QString typed = value.toString().trimmed();
        switch (info->type) {
        case db::ColType::Float:
            stored = typed.isEmpty() ? QVariant() : QVariant(AmountFromText(typed).toDouble());
            break;
        case db::ColType::Money:
            stored = typed.isEmpty() ? QVariant() : QVariant::fromValue(AmountFromText(typed));
            break;
        case db::ColType::Integer:
            stored = typed.isEmpty() ? QVariant() : QVariant(typed.toLongLong());
            break;
        default:
            break;
        }
    }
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
        if (ui::boundSource(edit) != this)
            continue;
        const QString field = ui::dataField(edit);
        if (edit->text() != displayText(field))
            setValue(field, edit->text());
    }
}
