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
    // Numbers are read the one way every number field reads them; text that
    // is none is refused by the error TypedValue raises.
    if (info && typed.typeId() == QMetaType::QString)
        v = TypedValue(info->type, typed.toString(), info->shownDecimals());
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
        // A refused entry stays on the screen; it is not the field's value.
        if (!edit->isModified() || ui::boundSource(edit) != this || ui::entryRefused(edit))
            continue;
        try {
            setValue(ui::dataField(edit), edit->text());
        } catch (const std::exception &) {
            continue; // the commands refuse it where it was typed first
        }
        edit->setModified(false);
    }
}

int SetupRowSource::textWidth(const QString &field) const
{
    return m_table.textWidth(field);
}
