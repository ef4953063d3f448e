#include "platform/db/EditBuffer.h"

#include "platform/core/Errors.h"

namespace db {

namespace {
// Handlers that assign each other's fields would otherwise recurse until the
// stack runs out.
constexpr int MaxHandlerDepth = 32;
} // namespace

void EditBuffer::load(const Record &record)
{
    m_original = record;
    m_record = record;
    m_modified = false;
}

void EditBuffer::setValueSilently(const QString &field, const QVariant &value)
{
    const int i = m_record.indexOf(field);
    if (i < 0)
        throw DbError(QStringLiteral("Field '%1' not found.").arg(field));
    m_record.setValue(i, value);
}

void EditBuffer::setValue(const QString &field, const QVariant &value)
{
    // An assignment whose rules fail (an amount out of range, a refused
    // value) leaves the record as it was before it, never half-changed.
    if (m_depth == 0) {
        const Record before = m_record;
        const bool wasModified = m_modified;
        try {
            assign(field, value);
        } catch (...) {
            m_record = before;
            m_modified = wasModified;
            throw;
        }
        return;
    }
    assign(field, value);
}

void EditBuffer::assign(const QString &field, const QVariant &value)
{
    setValueSilently(field, value);
    m_modified = true;
    if (m_depth >= MaxHandlerDepth)
        throw DbError(QStringLiteral("Change handlers of field '%1' keep assigning each other.").arg(field));
    ++m_depth;
    struct Leave { int &d; ~Leave() { --d; } } leave{m_depth};
    const QString key = field.toLower();
    // A copy: a handler may add handlers without upsetting this loop.
    const QVector<Entry> handlers = m_handlers;
    for (const Entry &e : handlers)
        if (e.field.isEmpty() || e.field == key)
            e.handler(field);
}

QStringList EditBuffer::changedFields() const
{
    QStringList out;
    for (int i = 0; i < m_record.count(); ++i) {
        const QString name = m_record.fieldName(i);
        if (!Record::sameValue(m_record.value(i), m_original.value(name)))
            out << name;
    }
    return out;
}

void EditBuffer::onChange(const QString &field, Handler handler)
{
    m_handlers.append({field.toLower(), std::move(handler)});
}

} // namespace db
