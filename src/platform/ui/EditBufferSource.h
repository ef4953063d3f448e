#pragma once

#include "platform/db/EditBuffer.h"
#include "platform/ui/DataBinding.h"

// Lets bound controls show and edit the row a data module holds in edit.
class EditBufferSource : public ui::DataSource
{
    Q_OBJECT
public:
    EditBufferSource(db::EditBuffer &buffer, QObject *parent = nullptr) : ui::DataSource(parent), m_buffer(buffer) {}

    QVariant value(const QString &field) const override { return m_buffer.value(field); }
    void setValue(const QString &field, const QVariant &value) override
    {
        if (Record::sameValue(m_buffer.value(field), db::toStorage(value)))
            return;
        m_buffer.setValue(field, value);
        emit changed(field);
    }

private:
    db::EditBuffer &m_buffer;
};
