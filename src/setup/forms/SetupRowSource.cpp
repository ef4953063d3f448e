#include "setup/forms/SetupRowSource.h"

#include "app/KVAcctUtils.h"
#include "platform/db/Record.h"
#include "setup/SetupTable.h"

#include <QLineEdit>
#include <QWidget>

SetupRowSource::SetupRowSource(SetupTable &table, QObject *parent) : ui::DataSource(parent), m_table(table) {}

QVariant SetupRowSource::value(const QString &field) const
{
    return m_table.buffer().value(field);
}

QString SetupRowSource::displayText(const QString &field) const
{
    const FieldInfo *info = m_table.field(field);
    const QVariant v = value(field);
    return info ? info->displayText(v) : v.toString();
}

void SetupRowSource::setValue(const QString &field, const QVariant &typed)
{
    QVariant v = typed;
    const FieldInfo *info = m_table.field(field);
    if (info && typed.typeId() == QMetaType::QString) {
        const QString text = typed.toString();
        switch (info->type) {
        case db::ColType::Float:
            v = text.trimmed().isEmpty() ? QVariant() : QVariant(AmountFromText(text).toDouble());
            break;
        case db::ColType::Money:
            v = text.trimmed().isEmpty() ? QVariant() : QVariant::fromValue(AmountFromText(text));
            break;
        case db::ColType::Integer:
            v = text.trimmed().isEmpty() ? QVariant() : QVariant(text.trimmed().toLongLong());
            break;
        default:
            break;
        }
    }
    db::EditBuffer &buffer = m_table.buffer();
    if (Record::sameValue(buffer.value(field), db::toStorage(v))) {
        // The edit may still show the text as typed ("12.5" for 12.50).
        emit changed(field);
        return;
    }
    buffer.setValue(field, v);
    emit changed(field);
}

void SetupRowSource::takeTypedText(QWidget *form)
{
    for (QLineEdit *edit : form->findChildren<QLineEdit *>()) {
        if (!edit->isModified() || ui::boundSource(edit) != this)
            continue;
        setValue(ui::dataField(edit), edit->text());
        edit->setModified(false);
    }
}
