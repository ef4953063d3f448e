#pragma once

#include "platform/db/Record.h"

#include <functional>

namespace db {

// The record being edited: its values as read, its working values, a
// modified flag, and change handlers. A handler runs on every assignment to
// its field, even of an equal value, in the order the handlers were added;
// a handler may assign other fields, whose handlers then run in turn.
class EditBuffer
{
public:
    using Handler = std::function<void(const QString &field)>;

    EditBuffer() = default;
    explicit EditBuffer(const Record &record) { load(record); }

    // Starts over on `record`: original and working values become it, the
    // modified flag clears; handlers stay and do not run.
    void load(const Record &record);

    const Record &record() const { return m_record; }
    const Record &original() const { return m_original; }
    QStringList fieldNames() const { return m_record.fieldNames(); }
    bool contains(const QString &field) const { return m_record.contains(field); }

    // Assigns a field of the record (an unknown field is a DbError), sets the
    // modified flag and runs the handlers of that field and the any-field
    // ones, all in the order they were added. When a handler throws, the
    // record and the flag are put back as they were before the assignment.
    void setValue(const QString &field, const QVariant &value);
    void setNull(const QString &field) { setValue(field, QVariant()); }
    // Assigns without running handlers or touching the modified flag (what
    // the layer itself writes back, such as a new row's id).
    void setValueSilently(const QString &field, const QVariant &value);

    QVariant value(const QString &field) const { return m_record.value(field); }
    bool isNull(const QString &field) const { return m_record.isNull(field); }
    Money money(const QString &field) const { return m_record.money(field); }
    QDate date(const QString &field) const { return m_record.date(field); }
    QTime time(const QString &field) const { return m_record.time(field); }
    bool flag(const QString &field) const { return m_record.flag(field); }
    QString text(const QString &field) const { return m_record.text(field); }
    double real(const QString &field) const { return m_record.real(field); }
    qint64 integer(const QString &field) const { return m_record.integer(field); }
    int id(const QString &field) const { return m_record.id(field); }

    bool isModified() const { return m_modified; }
    void setModified(bool modified) { m_modified = modified; }
    // Fields whose working value differs from the value read.
    QStringList changedFields() const;

    // Adds a handler for one field (case-insensitive), or for every field
    // when `field` is empty.
    void onChange(const QString &field, Handler handler);
    void clearHandlers() { m_handlers.clear(); }

private:
    void assign(const QString &field, const QVariant &value);

    struct Entry
    {
        QString field; // lower-cased; empty for any field
        Handler handler;
    };

    Record m_original;
    Record m_record;
    bool m_modified = false;
    int m_depth = 0;
    QVector<Entry> m_handlers;
};

} // namespace db
